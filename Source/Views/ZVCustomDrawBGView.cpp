/*
 * Routes each paint event through the virtual drawRect, which a subclass overrides to change the
 * drawing; the painter lives only for that one event, so the function must not keep it.
 */
#include "Views/ZVCustomDrawBGView.h"

#include <QPaintEvent>

ZVCustomDrawBGView::ZVCustomDrawBGView(QWidget *parent) : QWidget(parent) {}

ZVCustomDrawBGView::~ZVCustomDrawBGView()
{
    setDrawBackgroundBlock(nullptr);
}

void ZVCustomDrawBGView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    if (m_backgroundColor.isValid())
        painter.fillRect(QRectF(rect()), m_backgroundColor);
    if (m_block)
        m_block(painter, dirtyRect, QRectF(rect()));
}

void ZVCustomDrawBGView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    drawRect(painter, QRectF(event->rect()));
}
