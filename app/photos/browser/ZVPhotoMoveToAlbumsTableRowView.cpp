/*
 * Paints the background first and the line over it, so a hover colour never hides the line. The
 * line takes the last point of the height, y 29 in a 30-point row.
 */
#include "photos/browser/ZVPhotoMoveToAlbumsTableRowView.h"

#include "Categories/NSColor+TandemoTheme.h"

#include <QPainter>

ZVPhotoMoveToAlbumsTableRowView::ZVPhotoMoveToAlbumsTableRowView(QWidget *parent)
    : QWidget(parent), m_backgroundColor(NSColorTandemoTheme::TDPhotoPopoverBgColor())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(202, 30);
}

void ZVPhotoMoveToAlbumsTableRowView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void ZVPhotoMoveToAlbumsTableRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_backgroundColor);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), NSColorTandemoTheme::TDPhotoPopoverLineColor());
}
