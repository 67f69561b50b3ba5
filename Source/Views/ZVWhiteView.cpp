/*
 * Draws through the base view after setting its background colour to white.
 */
#include "Views/ZVWhiteView.h"

ZVWhiteView::ZVWhiteView(QWidget *parent) : ZVColorView(parent) {}

void ZVWhiteView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    setBgColor(Qt::white);
    ZVColorView::drawRect(painter, dirtyRect);
}
