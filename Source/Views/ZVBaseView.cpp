/*
 * Strokes an optional rounded outline inside the widget's bounds, as the base step of drawing that
 * subclasses extend.
 */
#include "Views/ZVBaseView.h"

#include "Categories/NSColor+Debug.h"
#include "Views/ZVViewDrawing.h"

#include <QPaintEvent>

ZVBaseView::ZVBaseView(QWidget *parent) : QWidget(parent) {}

void ZVBaseView::drawRect(QPainter &painter, const QRectF &)
{
    if (!m_debugLayout)
        return;
    // The colour is kept once valid; picking one at each repaint would make the outline change
    // colour all the time.
    if (!m_debugBorderColor.isValid())
        m_debugBorderColor = NSColorDebug::randomDebugColor();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    ZVViewDrawing::strokeInside(painter, ZVViewDrawing::roundedRectPath(QRectF(rect()), 8), m_debugBorderColor);
    painter.restore();
}

void ZVBaseView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    drawRect(painter, QRectF(event->rect()));
}
