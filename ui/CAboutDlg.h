#pragma once

#include <QDialog>

// The About box. It shows the product name for now; its skin and the maker's details come later.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
