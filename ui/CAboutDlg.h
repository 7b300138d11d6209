#pragma once

#include <QDialog>

class QLabel;
class QPainter;
class QPushButton;

// The About box: the maker's emblem on a pale ground, the product name with the maker's contact
// lines, the maker's name under the emblem, and a button that opens the maker's web site.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    static QString aboutText();

public slots:
    void OnVisitWebSite();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    void OnEraseBkgnd(QPainter& painter);
    void OnPaint(QPainter& painter);

private:
    QLabel* m_aboutLabel = nullptr;
    QPushButton* m_okButton = nullptr;
};
