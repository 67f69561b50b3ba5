/*
 * Fills the area to be repainted with one near-white colour, without calling the base class's
 * painting.
 */
#include "views/QNRightCellHeaderRowView.h"

#include <QPaintEvent>
#include <QPainter>

QNRightCellHeaderRowView::QNRightCellHeaderRowView(QWidget *parent) : QNTableRowView(parent) {}

void QNRightCellHeaderRowView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgbF(0.98f, 0.98f, 0.98f));
}
