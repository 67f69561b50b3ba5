/*
 * Paints a vertical scroll bar as a single rounded bar of fixed length, without groove or arrows.
 * The scroll position becomes a fraction, then a rectangle, which paintEvent fills.
 */
#include "photos/browser/ZVVerticalScroller.h"

#include "Categories/NSColor+TandemoTheme.h"

#include <QPainter>
#include <algorithm>

ZVVerticalScroller::ZVVerticalScroller(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(int(kWidth + kRightInset));
}

double ZVVerticalScroller::knobValue() const
{
    const int range = maximum() - minimum();
    // With minimum 0, maximum 200 and value 50 this gives 0.25; an empty range gives 0, avoiding a
    // division by zero.
    return range > 0 ? double(value() - minimum()) / double(range) : 0;
}

QRectF ZVVerticalScroller::rectForValueInHeight(double value, qreal height)
{
    // The fraction places the bar's top edge, so the clamp stops it running past the bottom near
    // 1.
    return QRectF(0, std::min(value * height, height - kBarLength), kWidth, kBarLength);
}

QRectF ZVVerticalScroller::rectForPart() const
{
    return rectForValueInHeight(knobValue(), height());
}

QSize ZVVerticalScroller::sizeHint() const
{
    return QSize(int(kWidth + kRightInset), QScrollBar::sizeHint().height());
}

void ZVVerticalScroller::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NSColorTandemoTheme::ZVVerticalScrollerFillColor());
    painter.drawRoundedRect(rectForPart(), 1.5, 1.5);
}
