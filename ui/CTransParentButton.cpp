#include "ui/CTransParentButton.h"

#include "ui/FocusMark.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

CTransParentButton::CTransParentButton(QWidget* parent) : CTransParentButton(QString(), parent) {}

CTransParentButton::CTransParentButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_hoverTextColor(palette().color(QPalette::Highlight)),
      m_normalTextColor(palette().color(QPalette::WindowText)) {
    // Moves without a held button are what start the hover look.
    setMouseTracking(true);
    m_hoverTimer.setInterval(10);
    connect(&m_hoverTimer, &QTimer::timeout, this, &CTransParentButton::OnTimer);
}

void CTransParentButton::paintEvent(QPaintEvent*) {
    OnEraseBkgnd();
    QPainter painter(this);
    PaintBackground(painter);
    DrawBorder(painter);
    DrawCaption(painter);
    // Without an edge of its own, a focused button would look like any other: Enter and Space
    // go to it, so the keyboard user must see which it is.
    if (hasFocus())
        focus_mark::paint(painter, rect(), focus_mark::kButtonInset, palette());
}

// The snapshot is taken once, from the parent's own painting without its children, so that a
// hover or press repaints the button alone and the parent's background picture is never
// redrawn for it.
void CTransParentButton::OnEraseBkgnd() {
    if (m_bgCaptured)
        return;
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    QPixmap snapshot(size() * devicePixelRatioF());
    snapshot.setDevicePixelRatio(devicePixelRatioF());
    snapshot.fill(parent->palette().color(parent->backgroundRole()));
    parent->render(&snapshot, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    m_bgDC = snapshot;
    m_bgCaptured = true;
}

void CTransParentButton::PaintBackground(QPainter& painter) const {
    if (m_bgCaptured)
        painter.drawPixmap(0, 0, m_bgDC);
}

void CTransParentButton::DrawBorder(QPainter& painter) const {
    if (!m_enabled || m_state == STATE_NORMAL)
        return;
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const bool raised = m_state != STATE_DOWN;
    const QColor topLeft = raised ? light : dark;
    const QColor bottomRight = raised ? dark : light;
    const int w = width();
    const int h = height();
    painter.fillRect(0, 0, w - 1, 1, topLeft);
    painter.fillRect(0, 0, 1, h - 1, topLeft);
    painter.fillRect(w - 1, 0, 1, h, bottomRight);
    painter.fillRect(0, h - 1, w, 1, bottomRight);
}

void CTransParentButton::DrawCaption(QPainter& painter) const {
    const QString caption = text();
    if (caption.isEmpty())
        return;
    const QFontMetrics metrics(font());
    painter.setFont(font());
    // Integer division truncating toward zero: an over-wide caption is centred and cut on both
    // sides rather than shortened.
    int x = (width() - metrics.horizontalAdvance(caption)) / 2;
    int y = (height() - metrics.height()) / 2 + metrics.ascent();
    if (!m_enabled) {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(x + 1, y + 1, caption);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawText(x, y, caption);
        return;
    }
    const bool hoverColour = m_state == STATE_HOVER || m_state == STATE_UP;
    if (m_state == STATE_DOWN) {
        ++x;
        ++y;
    }
    painter.setPen(hoverColour ? m_hoverTextColor : m_normalTextColor);
    painter.drawText(x, y, caption);
}

void CTransParentButton::DrawButton() {
    repaint();
}

void CTransParentButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        m_enabled = isEnabled();
        if (!m_enabled)
            m_state = STATE_NORMAL;
        DrawButton();
    }
    QPushButton::changeEvent(event);
}

void CTransParentButton::mouseMoveEvent(QMouseEvent* event) {
    // A drag that began elsewhere must not light the button up.
    if (event->buttons() & Qt::LeftButton)
        return;
    if (!m_hovering && m_enabled) {
        m_hovering = true;
        m_state = STATE_HOVER;
        DrawButton();
        m_hoverTimer.start();
    }
    QPushButton::mouseMoveEvent(event);
}

void CTransParentButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_state = STATE_DOWN;
        DrawButton();
    }
    QPushButton::mousePressEvent(event);
}

// The release look is drawn before the click reaches the dialog, whose handler may open a modal
// box while the button keeps that look.
void CTransParentButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_state = STATE_UP;
        DrawButton();
    }
    QPushButton::mouseReleaseEvent(event);
}

bool CTransParentButton::pointerInside() const {
    return QRect(mapToGlobal(QPoint(0, 0)), size()).contains(QCursor::pos());
}

void CTransParentButton::OnTimer() {
    if (!pointerInside() && m_hovering && m_enabled) {
        m_hoverTimer.stop();
        m_state = STATE_NORMAL;
        m_hovering = false;
        DrawButton();
    }
}
