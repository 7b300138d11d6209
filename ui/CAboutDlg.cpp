#include "ui/CAboutDlg.h"

#include "common/ProductInfo.h"
#include "ui/ControlIds.h"
#include "ui/DialogFont.h"
#include "ui/DialogUnits.h"
#include "ui/EnterKey.h"
#include "ui/MakerInfo.h"
#include "ui/TessalyResources.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStringList>

namespace {

// The emblem and the caption are placed in pixels, not dialog units, so that they keep their
// size whatever the dialog font makes of the rest.
const QRect kEmblemArea(20, 35, 110, 110);
const QPoint kCaptionTopLeft(40, 145);

QColor aboutBackground() {
    return QColor(222, 233, 233);
}

QFont captionFont() {
    QFont font;
    font.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(14);
    return font;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于 Tessaly"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(dialogFont());
    QPalette pale = palette();
    pale.setColor(QPalette::Window, aboutBackground());
    setPalette(pale);

    const DialogBaseUnits base = dialogBaseUnits(font());
    const auto place = [base](QWidget* control, int x, int y, int width, int height) {
        control->setGeometry(dialogUnitsToPixels(QRect(x, y, width, height), base));
    };

    // Enter closes the box through the hidden default button, as Escape does through Cancel.
    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setObjectName(QString::number(IDOK));
    place(m_okButton, 178, 7, 50, 14);
    m_okButton->setDefault(true);
    m_okButton->hide();
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* visitButton = new QPushButton(QStringLiteral("访问官网"), this);
    visitButton->setObjectName(QStringLiteral("1001"));
    place(visitButton, 165, 99, 50, 14);
    // The box opens with the focus on this button, its only one that takes focus; Enter must
    // still close the box, so the button answers to the space bar and clicks only.
    visitButton->setAutoDefault(false);
    connect(visitButton, &QPushButton::clicked, this, &CAboutDlg::OnVisitWebSite);

    m_aboutLabel = new QLabel(aboutText(), this);
    m_aboutLabel->setObjectName(QStringLiteral("aboutText"));
    m_aboutLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_aboutLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    place(m_aboutLabel, 95, 32, 111, 48);

    setFixedSize(dialogUnitsToPixels(QRect(0, 0, 235, 120), base).size());
}

QString CAboutDlg::aboutText() {
    return productDisplayName() + u'\n' + maker_info::contactLines();
}

void CAboutDlg::OnVisitWebSite() {
    // The browser's own failure is its to report; the box stays open either way.
    QDesktopServices::openUrl(maker_info::webSite());
}

// Qt's dialog presses a default button only while it is visible; this one never is.
void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    if (isPlainEnter(*event)) {
        m_okButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CAboutDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    OnEraseBkgnd(painter);
    OnPaint(painter);
}

void CAboutDlg::OnEraseBkgnd(QPainter& painter) {
    painter.fillRect(rect(), aboutBackground());
    registerTessalyResources();
    const QImage emblem(QStringLiteral(":/skin/about-emblem.png"));
    if (emblem.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(kEmblemArea, emblem);
}

void CAboutDlg::OnPaint(QPainter& painter) {
    painter.setFont(captionFont());
    painter.setPen(palette().color(QPalette::WindowText));
    // The point is the caption's top-left corner; Qt's own point would be the baseline.
    painter.drawText(QRect(kCaptionTopLeft, size()), Qt::AlignLeft | Qt::AlignTop,
                     maker_info::caption());
}
