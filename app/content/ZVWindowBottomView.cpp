/*
 * Fills the whole bar first and draws the edge line over it, so the order of the two fills
 * matters.
 */
#include "content/ZVWindowBottomView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "platform/Geometry.h"

#include <QPainter>

ZVWindowBottomView::ZVWindowBottomView(QWidget *parent) : QWidget(parent) {}

void ZVWindowBottomView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    const QRectF bounds = rect();
    painter.fillRect(bounds, NSColorTandemoTheme::TDMasterSidebarBgColor());
    // The top edge in bottom-left terms: y = bounds height - 1.
    const QRectF line(0, bounds.height() - 1, bounds.width(), 1);
    // In a bar 30 high the line is at y 29 from the bottom, which flipped() turns into y 0 from
    // the top.
    painter.fillRect(platform::Geometry::flipped(line, bounds.height()),
                     NSColorTandemoTheme::TDMasterBottombarLineColor());
}
