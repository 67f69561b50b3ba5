/*
 * Turns mouse input on a self-drawn bar into zoom values and delegate calls. Geometry is computed
 * afresh from the widget size and the value, with hit testing and painting both starting from
 * barRect(), so a resize leaves nothing stale. A press records which part was hit, the drag and
 * release handlers act on that record, and the release clears it. Events are flipped to
 * bottom-left coordinates on the way in, shapes back on the way out.
 */
#include "photos/preview/ZVZoomSlider.h"

#include "Categories/NSBezierPath+VTExtension.h"
#include "Categories/NSColor+VTExtension.h"
#include "platform/Geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

using namespace NSColorVTExtension;

namespace {

constexpr qreal kBarX = 28;
constexpr qreal kBarHeight = 4;
constexpr qreal kDot = 12;

} // namespace

ZVZoomSlider::ZVZoomSlider(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(false);
}

void ZVZoomSlider::setMinValue(double value)
{
    m_minValue = value;
    update();
}

void ZVZoomSlider::setMaxValue(double value)
{
    m_maxValue = value;
    update();
}

void ZVZoomSlider::setCurrentValue(double value)
{
    // Setting the value doesn't call the delegate, so the owner may set it from inside a delegate
    // call without a loop.
    if (value == m_currentValue)
        return;
    m_currentValue = value;
    update();
}

// The 28-point margins leave room for the signs. Truncation keeps the bar on a whole point: a
// height of 21 gives 8.5, hence y = 8.
QRectF ZVZoomSlider::barRect() const
{
    return QRectF(kBarX, std::trunc((height() - kBarHeight) / 2), width() - 2 * kBarX, kBarHeight);
}

QRectF ZVZoomSlider::dotRect() const
{
    const QRectF bar = barRect();
    // Equal bounds have no range to spread the knob over: it rests at the
    // left end. A value outside the bounds is drawn where it falls, as the
    // value is not clamped.
    const double span = m_maxValue - m_minValue;
    // The knob's left edge travels the bar's width less the knob, so the knob stays on the bar at
    // both bounds. In a 156-wide slider the bar is 100 wide and the travel 88: with bounds 0 and
    // 1, the value 0.5 puts the knob at 28 + 44 = 72.
    const double ratio = span > 0 ? (m_currentValue - m_minValue) / span : 0;
    return QRectF(bar.x() + ratio * (bar.width() - kDot), bar.y() + bar.height() / 2 - kDot / 2, kDot, kDot);
}

QRectF ZVZoomSlider::minusClickRect() const
{
    const QRectF bar = barRect();
    // An 18-point square centred on the sign that drawMinus() paints; the two have to move
    // together.
    return QRectF(bar.x() - 20, bar.y() - 7, 18, 18);
}

QRectF ZVZoomSlider::plusClickRect() const
{
    const QRectF bar = barRect();
    return QRectF(bar.right() + 2, bar.y() - 7, 18, 18);
}

QColor ZVZoomSlider::iconColor()
{
    return colorWithHex(QStringLiteral("b7b7b7"));
}

void ZVZoomSlider::mouseDownAt(const QPointF &point)
{
    m_mouseDownOnMinus = m_mouseDownOnPlus = m_mouseDownOnDot = false;
    const QRectF dot = dotRect();
    // The knob is tested first: a value outside the bounds can draw it over a sign, and the knob
    // then wins.
    if (dot.contains(point)) {
        m_mouseDownOnDot = true;
        m_mouseDownOnDotPointX = point.x() - dot.x();
    } else if (minusClickRect().contains(point)) {
        m_mouseDownOnMinus = true;
    } else if (plusClickRect().contains(point)) {
        m_mouseDownOnPlus = true;
    } else {
        return;
    }
    update();
}

void ZVZoomSlider::mouseDraggedAt(const QPointF &point)
{
    if (!m_mouseDownOnDot)
        return;
    const QRectF bar = barRect();
    // Subtracting the grab offset keeps the knob from jumping under the pointer. With the knob at
    // 72 and a press at 76 the offset is 4; a drag to 98 gives left = 94 and, for bounds 0 and 1,
    // the value (94 - 28) / 88 = 0.75.
    const double left = point.x() - m_mouseDownOnDotPointX;
    double value;
    if (left < bar.x())
        value = m_minValue;
    else if (left > bar.x() + bar.width() - kDot)
        value = m_maxValue;
    else
        value = m_minValue + (m_maxValue - m_minValue) * (left - bar.x()) / (bar.width() - kDot);
    setCurrentValue(value);
    if (m_delegate)
        m_delegate->zoomAction(this);
}

void ZVZoomSlider::mouseUpAt(const QPointF &point)
{
    // A knob press reports on release wherever the pointer is, even with no drag in between.
    if (m_mouseDownOnDot) {
        if (m_delegate)
            m_delegate->zoomAction(this);
    } else if (m_mouseDownOnMinus && minusClickRect().contains(point)) {
        if (m_delegate)
            m_delegate->zoomOutAction(this);
    } else if (m_mouseDownOnPlus && plusClickRect().contains(point)) {
        if (m_delegate)
            m_delegate->zoomInAction(this);
    }
    m_mouseDownOnMinus = m_mouseDownOnPlus = m_mouseDownOnDot = false;
    m_mouseDownOnDotPointX = 0;
    update();
}

QPointF ZVZoomSlider::bottomLeft(const QPointF &widgetPoint) const
{
    return platform::Geometry::flipped(widgetPoint, height());
}

void ZVZoomSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseDownAt(bottomLeft(event->position()));
    event->accept();
}

void ZVZoomSlider::mouseMoveEvent(QMouseEvent *event)
{
    // In a move event button() is Qt::NoButton, so the held buttons are tested instead.
    if (event->buttons() & Qt::LeftButton)
        mouseDraggedAt(bottomLeft(event->position()));
    event->accept();
}

void ZVZoomSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseUpAt(bottomLeft(event->position()));
    event->accept();
}

void ZVZoomSlider::drawMinus(QPainter &painter)
{
    const QRectF bar = barRect();
    const QColor color = m_mouseDownOnMinus ? darkenBy(iconColor(), 0.1) : iconColor();
    painter.fillRect(platform::Geometry::flipped(QRectF(bar.x() - 15, bar.y() + 1, 8, 2), height()), color);
}

void ZVZoomSlider::drawPlus(QPainter &painter)
{
    const QRectF bar = barRect();
    const QColor color = m_mouseDownOnPlus ? darkenBy(iconColor(), 0.1) : iconColor();
    painter.fillRect(platform::Geometry::flipped(QRectF(bar.right() + 7, bar.y() + 1, 8, 2), height()), color);
    painter.fillRect(platform::Geometry::flipped(QRectF(bar.right() + 10, bar.y() - 2, 2, 8), height()), color);
}

void ZVZoomSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal h = height();
    const QRectF bar = platform::Geometry::flipped(barRect(), h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorWithHex(QStringLiteral("d1d1d1")));
    painter.drawRoundedRect(bar, 4, 4);
    // The lighter fill, inset by one point, leaves the first fill visible as a rim.
    painter.setBrush(colorWithHex(QStringLiteral("dcdcdc")));
    painter.drawRoundedRect(bar.adjusted(1, 1, -1, -1), 4, 4);
    drawMinus(painter);
    drawPlus(painter);
    // The knob sits on a soft shadow half a point below it.
    const QRectF dot = platform::Geometry::flipped(dotRect(), h);
    painter.setBrush(QColor(0, 0, 0, int(0.34 * 255 * 0.5)));
    painter.drawEllipse(dot.translated(0, 0.5).adjusted(-0.65, -0.65, 0.65, 0.65));
    const QColor knob = colorWithHex(QStringLiteral("fefefe"));
    painter.setBrush(m_mouseDownOnDot ? darkenBy(knob, 0.1) : knob);
    painter.drawEllipse(dot);
}
