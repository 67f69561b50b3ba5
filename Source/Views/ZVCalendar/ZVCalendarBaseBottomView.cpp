/*
 * Draws only the button bar's background, from its current size on each paint; the buttons are
 * child widgets that the panel creates and places on it.
 */
#include "Views/ZVCalendar/ZVCalendarBaseBottomView.h"

#include "Categories/NSColor+VTExtension.h"

#include <QPainter>
#include <QPainterPath>

ZVCalendarBaseBottomView::ZVCalendarBaseBottomView(QWidget *parent) : QWidget(parent) {}

QColor ZVCalendarBaseBottomView::gridColor()
{
    return NSColorVTExtension::colorWithHex(QStringLiteral("f0f0f0"));
}

void ZVCalendarBaseBottomView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const qreal radius = 6;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    // The square corner is the curve's control point, so the edge bends within 6 units of it.
    path.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
    path.lineTo(r.left() + radius, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - radius));
    path.closeSubpath();
    painter.fillPath(path, Qt::white);
    // Painted last, as the white fill would cover it.
    painter.fillRect(QRectF(0, 0, r.width(), 1), gridColor());
}
