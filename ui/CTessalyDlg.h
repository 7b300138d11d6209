#pragma once

#include "CTransParentButton.h"
#include "DocumentList.h"
#include "FailureReason.h"
#include "WindowNotifier.h"

#include <QBasicTimer>
#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QTableWidget>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>

class QPainter;

// The main window: the document list, the output choices and the command buttons. Controls
// carry their numeric ids as object names so that other code finds them with control(id).
class CTessalyDlg : public QDialog {
    Q_OBJECT
public:
    CTessalyDlg();
    // A batch still running is ended first, as when the dialog is closed.
    ~CTessalyDlg() override;

    QWidget* control(int id) const;
    bool batchRunning() const { return m_batchRunning; }

public slots:
    void OnAddFile();
    void OnRemoveFile();
    void OnClearList();
    // The paths of one drop, in the drop's order.
    void OnDropFiles(const QStringList& paths);
    void OnAbout();
    void OnSysCommand(int command);
    void OnStartConvert();
    void OnChooseFolder();
    void OnOpenFolder();
    void OnExit();
    void OnTimer();
    // `reason` says why a document failed (lParam kDocumentFailed), when it is known.
    void OnConvertProgress(std::intptr_t wParam, std::intptr_t lParam,
                           const FailureReason& reason = {});

    // Escape and the window's close box arrive here; they end where the Exit button does.
    void reject() override;
    // Every way of ending the dialog passes here, the hidden default button included, so a
    // running batch is always brought to an end before the program goes.
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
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
    int findRow(const QString& path) const;
    void insertDocumentRow(const QString& path);
    void setBatchControlsEnabled(bool enabled);
    void keepFocusOffBatchControls();
    void fillConversionRequest();
    void startWorker();
    void endOfficeWork();
    const QPixmap& skinForCurrentSize();

    QIcon m_hIcon;
    DocumentList m_fileList;
    CTransParentButton m_btnAdd;
    CTransParentButton m_btnRemove;
    CTransParentButton m_btnClear;
    CTransParentButton m_btnStart;
    CTransParentButton m_btnAbout;
    CTransParentButton m_btnChooseDir;
    CTransParentButton m_btnOpenDir;
    CTransParentButton m_btnExit;
    int m_busyStep = 0;

    QBasicTimer m_busyTimer;
    // What the indicator's area shows now, so that any repaint draws it again: the step last
    // drawn (0: none), or the clearing colour once a batch has ended.
    int m_drawnBusyStep = 0;
    bool m_indicatorCleared = false;
    QPixmap m_scaledSkin;

    bool m_batchRunning = false;
    std::atomic<bool> m_stopRequested{false};
    WindowNotifier m_notifier{this, m_stopRequested};
    std::unique_ptr<QThread> m_worker;
};
