/*
 * Paints two discs over the slider handle, asking the current style for its rectangle at each
 * paint event, so no position is stored.
 */
#include "common/ZVSliderCell.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

ZVSliderCell::ZVSliderCell(Qt::Orientation orientation, QWidget *parent) : QSlider(orientation, parent) {}

QRect ZVSliderCell::knobRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void ZVSliderCell::drawKnob(QPainter &painter, const QRectF &knobRect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Widget y grows downwards, so "moved down by one point" is +1.
    painter.setBrush(Qt::white);
    // A knob 20 points wide gives a 12-point white disc, one point low, and a 9-point inner disc
    // that is not shifted.
    painter.drawEllipse(knobRect.adjusted(4, 4, -4, -4).translated(0, 1));
    const QColor inner = isSliderDown() ? QColor(Qt::black) : QColor::fromRgbF(0.446f, 0.446f, 0.446f, 1.0f);
    painter.setBrush(inner);
    painter.drawEllipse(knobRect.adjusted(5.5, 5.5, -5.5, -5.5));
    painter.restore();
}

void ZVSliderCell::paintEvent(QPaintEvent *event)
{
    // The standard slider goes first, or it would cover the discs.
    QSlider::paintEvent(event);
    QPainter painter(this);
    drawKnob(painter, QRectF(knobRect()));
}
