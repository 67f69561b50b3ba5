/*
 * Tracks a press from mouse down to mouse up and draws the outline to match. The press is
 * remembered only when it starts inside `buttonRect` of an enabled view, and the release decides
 * whether `buttonAction` runs.
 */
#include "views/QNBorderedView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

QNBorderedView::QNBorderedView(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void QNBorderedView::setEnable(bool enable)
{
    m_enable = enable;
    update();
}

QColor QNBorderedView::borderColor() const
{
    // Compares the direct parent's exact class name, so a subclass of it with its own Q_OBJECT
    // does not match.
    const bool inCollapsedBubble =
        parentWidget() && parentWidget()->metaObject()->className() == QByteArray("QNRightCellCollapseView");
    if (inCollapsedBubble) {
        if (m_mouseDownOnButton)
            return Qt::white;
        return QColor::fromRgbF(1, 1, 1, m_enable ? 0.6f : 0.4f);
    }
    return QColor::fromRgbF(0, 0, 0, m_enable ? 0.12f : 0.05f);
}

void QNBorderedView::drawBorder(QPainter &painter)
{
    painter.save();
    QPainterPath path;
    // The half-point inset centres the 1-point pen inside the widget, so its outer half is not
    // clipped.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColor(), 1));
    painter.drawPath(path);
    painter.restore();
}

void QNBorderedView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawBorder(painter);
}

void QNBorderedView::mousePressEvent(QMouseEvent *event)
{
    if (m_enable) {
        const bool inside = buttonRect().contains(event->position().toPoint());
        if (inside != m_mouseDownOnButton)
            m_mouseDownOnButton = inside;
        update();
    }
    // Accepted even when disabled, so the press does not travel on to the parent.
    event->accept();
}

void QNBorderedView::mouseReleaseEvent(QMouseEvent *event)
{
    // Decided before the flags are cleared; the action then runs last, with the view already back
    // in its released state.
    const bool fire = buttonRect().contains(event->position().toPoint()) && m_mouseDownOnButton;
    m_mouseDownOnButton = false;
    m_mouseHoverOnButton = false;
    update();
    event->accept();
    if (fire)
        buttonAction();
}

void QNBorderedView::enterEvent(QEnterEvent *)
{
    m_mouseHover = true;
}

void QNBorderedView::leaveEvent(QEvent *)
{
    m_mouseHover = false;
    m_mouseHoverOnButton = false;
}
