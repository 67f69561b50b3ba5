/*
 * Paints a vertical scroll bar as a bare translucent rounded knob, placed where the style computes
 * the slider from the current range and value.
 */
#include "cloud/login/ZVCountryScoller.h"

#include <QPainter>
#include <QStyleOptionSlider>

ZVCountryScoller::ZVCountryScoller(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    setAutoFillBackground(false);
    setFixedWidth(11);
}

void ZVCountryScoller::paintEvent(QPaintEvent *)
{
    // No track and no arrows: the list shows through beside the knob.
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect knob = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (knob.isEmpty() || maximum() <= minimum())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    // A slider spanning the fixed width of 11 leaves 11 - 3 - 2 = 6 points of knob, so the corner
    // radius is 3.
    const QRectF shape = QRectF(knob).adjusted(3, 2, -2, -2);
    painter.drawRoundedRect(shape, shape.width() / 2, shape.width() / 2);
}
