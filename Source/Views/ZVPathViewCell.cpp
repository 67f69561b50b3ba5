#include "Views/ZVPathViewCell.h"

#include "Views/ZVListStyle.h"
#include "Views/ZVPathView.h"

#include <QPainter>

void ZVPathViewCell::drawWithFrame(QPainter *painter, const QRectF &frame, ZVPathView *bar) const
{
    painter->fillRect(frame, ZVListStyle::TDMasterSidebarBgColor());
    bar->drawComponents(painter);
    painter->fillRect(QRectF(0, frame.height() - 1, frame.width(), 1), ZVListStyle::TDMasterBottombarLineColor());
}
