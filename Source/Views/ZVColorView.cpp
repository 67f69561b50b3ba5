/*
 * Lays the colour over the base drawing by replacing the pixels there, so a translucent colour
 * keeps its own alpha.
 */
#include "Views/ZVColorView.h"

ZVColorView::ZVColorView(QWidget *parent) : ZVBaseView(parent) {}

void ZVColorView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    ZVBaseView::drawRect(painter, dirtyRect);
    if (!m_bgColor.isValid())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(dirtyRect, m_bgColor);
    painter.restore();
}
