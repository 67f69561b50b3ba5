/*
 * Paints one of three icon images over the whole widget and turns a mouse release inside it into
 * an action sent to the target. The press and release handlers only change the flags that painting
 * reads, so each change asks for a repaint.
 */
#include "views/QNRightCollapseVoiceImageView.h"

#include "views/QNRightCellArtwork.h"

#include <QMouseEvent>
#include <QPainter>

QNRightCollapseVoiceImageView::QNRightCollapseVoiceImageView(QWidget *parent) : QWidget(parent) {}

void QNRightCollapseVoiceImageView::setEnable(bool enable)
{
    m_enable = enable;
    update();
}

void QNRightCollapseVoiceImageView::clickAction()
{
    if (m_targetAction.targetAnswersAction())
        m_targetAction.sendFrom(this);
}

void QNRightCollapseVoiceImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Disabled wins over pressed: 2 when disabled, else 1 while held down, else 0.
    const int state = !m_enable ? 2 : m_mouseDown ? 1 : 0;
    painter.drawImage(QRectF(rect()), QNRightCellArtwork::voiceIconImage(state));
}

void QNRightCollapseVoiceImageView::mousePressEvent(QMouseEvent *event)
{
    if (rect().contains(event->position().toPoint())) {
        m_mouseDown = true;
        update();
    }
    event->accept();
}

void QNRightCollapseVoiceImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (rect().contains(event->position().toPoint()))
        clickAction();
    m_mouseDown = false;
    update();
    event->accept();
}
