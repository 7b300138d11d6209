#pragma once

#include "CTransParentButton.h"

#include <QDialog>
#include <QIcon>
#include <QStringList>
#include <QTableWidget>

class QPainter;

// The main window: the document list, the output choices and the command buttons. Controls
// carry their numeric ids as object names so that other code finds them with control(id).
class CTessalyDlg : public QDialog {
    Q_OBJECT
public:
    CTessalyDlg();

    QWidget* control(int id) const;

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

    // Escape and the window's close box arrive here; they end where the Exit button does.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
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

    QIcon m_hIcon;
    QTableWidget m_fileList;
    CTransParentButton m_btnAdd;
    CTransParentButton m_btnRemove;
    CTransParentButton m_btnClear;
    CTransParentButton m_btnStart;
    CTransParentButton m_btnAbout;
    CTransParentButton m_btnChooseDir;
    CTransParentButton m_btnOpenDir;
    CTransParentButton m_btnExit;
    int m_busyStep = 0;
};
