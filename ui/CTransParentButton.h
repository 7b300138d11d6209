#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

// A flat push button with no face of its own: it shows the piece of its parent's background that
// lies under it, an edge only while hovered or pressed, and a caption that changes colour on
// hover and shifts one pixel down-right while pressed; a dotted frame inside it while it has the
// keyboard focus.
class CTransParentButton : public QPushButton {
    Q_OBJECT
public:
    enum State : int { STATE_HOVER = 0, STATE_NORMAL = 1, STATE_UP = 2, STATE_DOWN = 3 };

    explicit CTransParentButton(QWidget* parent = nullptr);
    CTransParentButton(const QString& text, QWidget* parent);

    int state() const { return m_state; }
    bool hovering() const { return m_hovering; }
    bool enabledLook() const { return m_enabled; }
    bool backgroundCaptured() const { return m_bgCaptured; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnTimer();
    void OnEraseBkgnd();
    void DrawButton();
    void PaintBackground(QPainter& painter) const;
    void DrawBorder(QPainter& painter) const;
    void DrawCaption(QPainter& painter) const;
    bool pointerInside() const;

    QPixmap m_bgDC;
    bool m_bgCaptured = false;
    bool m_hovering = false;
    bool m_enabled = true;
    QColor m_hoverTextColor;
    QColor m_normalTextColor;
    int m_state = STATE_NORMAL;
    // Leaving is found by polling: a leave notice does not come while another widget holds
    // the mouse, and the look must still fall back to normal then.
    QTimer m_hoverTimer;
};
