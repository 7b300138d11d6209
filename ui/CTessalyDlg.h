#pragma once

#include "common/FailureReason.h"
#include "ui/BatchProgress.h"
#include "ui/CTransParentButton.h"
#include "ui/DocumentTable.h"
#include "ui/Prompter.h"
#include "ui/WindowChoices.h"
#include "ui/WindowNotifier.h"

#include <QBasicTimer>
#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QTableWidget>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>

namespace automation {
class ServerPool;
}

class QLabel;
class QMenu;
class QPainter;

// The main window: the document list, the output choices and the command buttons. Controls
// carry their numeric ids as object names so that other code finds them with control(id).
class CTessalyDlg : public QDialog {
    Q_OBJECT
public:
    // The documents are converted on `servers`, which the program made and which outlive the
    // dialog: one is kept warm while the dialog waits, as many as the batch runs at once while
    // it runs, and all are ended with the dialog. Every box and file dialog comes up through
    // `prompter`.
    CTessalyDlg(automation::ServerPool& servers, Prompter& prompter);
    // A batch still running is ended first, as when the dialog is closed.
    ~CTessalyDlg() override;

    QWidget* control(int id) const;
    // The choices to remember for the next run, and those remembered from the last.
    WindowChoices choices() const;
    void restoreChoices(const WindowChoices& remembered);
    // The document list's right-click menu for the row at `row` (-1: below the rows).
    std::unique_ptr<QMenu> listMenu(int row);
    bool batchRunning() const { return m_batchRunning; }

public slots:
    // Several documents at once, in the order chosen.
    void OnAddFile();
    // Every document of a folder and its subfolders.
    void OnAddFolder();
    void OnRemoveFile();
    void OnClearList();
    // The paths of one drop, in the drop's order; a folder brings the documents below it.
    void OnDropFiles(const QStringList& paths);
    void OnAbout();
    void OnSysCommand(int command);
    void OnStartConvert();
    // Stops the batch after the pictures being written; the rows not converted read "待处理".
    void OnStopConvert();
    // Converts again only the rows that read "失败".
    void OnRetryFailed();
    void OnChooseFolder();
    void OnOpenFolder();
    void OnExit();
    void OnTimer();
    // `reason` says why a document failed (lParam kDocumentFailed), when it is known.
    void OnConvertProgress(std::intptr_t wParam, std::intptr_t lParam,
                           const FailureReason& reason = {}, std::int32_t pages = 0,
                           const QString& folder = {});

    // Escape and the window's close box arrive here; they end where the Exit button does.
    void reject() override;
    // Every way of ending the dialog passes here, the hidden default button included, so a
    // running batch is always brought to an end before the program goes.
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void customEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    void OnEraseBkgnd(QPainter& painter);
    void OnPaint(QPainter& painter);

private:
    void createTemplateControls();
    void OnInitDialog();
    void addDocuments(const QStringList& paths);
    void insertDocumentRows(const QStringList& paths);
    QList<int> selectedRows() const;
    void setBatchControlsEnabled(bool enabled);
    void keepFocusOffBatchControls();
    void startBatch(const QList<int>& rows);
    void fillConversionRequest(const QList<int>& rows);
    void showDocumentOutcome(int row, bool converted, const FailureReason& reason,
                             std::int32_t pages, const QString& folder);
    void endBatch();
    int rowOfJob(std::intptr_t job) const;
    void showProgressText();
    void placeProgressText();
    void openFolder(const QString& folder);
    void openFolderOfRow(int row);
    QString outputFolder() const;
    QString imageFormat() const;
    std::int32_t imageSize() const;
    void startWorker();
    void endOfficeWork();
    const QPixmap& skinForCurrentSize();

    automation::ServerPool& m_servers;
    Prompter& m_prompter;
    QIcon m_hIcon;
    DocumentTable m_fileList;
    CTransParentButton m_btnAdd;
    CTransParentButton m_btnRemove;
    CTransParentButton m_btnClear;
    CTransParentButton m_btnStart;
    CTransParentButton m_btnAbout;
    CTransParentButton m_btnChooseDir;
    CTransParentButton m_btnOpenDir;
    CTransParentButton m_btnExit;
    CTransParentButton m_btnStop;
    CTransParentButton m_btnAddFolder;
    QLabel* m_progressText = nullptr;
    // Where the last documents were added from; the file dialogs start there.
    QString m_addFolder;
    int m_busyStep = 0;

    QBasicTimer m_busyTimer;
    // What the indicator's area shows now, so that any repaint draws it again: the step last
    // drawn (0: none), or the clearing colour once a batch has ended.
    int m_drawnBusyStep = 0;
    bool m_indicatorCleared = false;
    QPixmap m_scaledSkin;
    // The template's size and each control's place at that size; the window's layout follows
    // from them at any size.
    QSize m_templateSize;
    QHash<QWidget*, QRect> m_templateGeometry;
    bool m_fittedToScreen = false;

    bool m_batchRunning = false;
    // The rows of the running batch, by their place in it; the notices name that place.
    QList<int> m_batchRows;
    // Which of them a notice has come for.
    QList<bool> m_batchRowNoticed;
    BatchProgress m_progress;
    // Set once the dialog is ending: the end notice of a batch it stopped shows no summary.
    bool m_ending = false;
    std::atomic<bool> m_stopRequested{false};
    WindowNotifier m_notifier{this, m_prompter, m_stopRequested};
    std::unique_ptr<QThread> m_worker;
};
