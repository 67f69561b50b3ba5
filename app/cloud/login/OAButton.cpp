/*
 * Draws one of two pictures according to a hover flag that enterEvent and leaveEvent keep, and
 * runs a stored callback when the mouse button is released.
 */
#include "cloud/login/OAButton.h"

#include <QMouseEvent>
#include <QPainter>

OAButton::OAButton(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void OAButton::setNormalImage(const QImage &image)
{
    m_normalImage = image;
    update();
}

void OAButton::setHoverImage(const QImage &image)
{
    m_hoverImage = image;
    update();
}

void OAButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_mouseIn = true;
    update();
}

void OAButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_mouseIn = false;
    update();
}

void OAButton::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from passing on to the parent, as QWidget's default handling
    // would let it, and the matching release then comes here.
    event->accept();
}

void OAButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (m_clickBlk) {
        // The callback may replace this button's callback; run a copy.
        const std::function<void()> block = m_clickBlk;
        block();
    }
}

void OAButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage image = shownImage();
    // A state without a picture draws nothing; the other state's picture does not stand in.
    if (!image.isNull())
        painter.drawImage(QRectF(rect()), image);
}
