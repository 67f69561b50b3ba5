/*
 * Paints the bar back to front: background first, then the components, which the bar lays out
 * itself, and the bottom line last, over both.
 */
#include "Views/ZVPathViewCell.h"

#include "Categories/NSColor+TandemoTheme.h"

#include "Views/ZVPathView.h"

#include <QPainter>

void ZVPathViewCell::drawWithFrame(QPainter *painter, const QRectF &frame, ZVPathView *bar) const
{
    painter->fillRect(frame, NSColorTandemoTheme::TDMasterSidebarBgColor());
    bar->drawComponents(painter);
    painter->fillRect(QRectF(0, frame.height() - 1, frame.width(), 1),
                      NSColorTandemoTheme::TDMasterBottombarLineColor());
}
