#pragma once
// Geometry that is described with the origin at the bottom left is computed in
// that space and converted exactly once, at the widget boundary, with these
// helpers. One point is one device-independent pixel.

#include <QPointF>
#include <QRectF>

namespace platform::Geometry {

// A rectangle in bottom-left space of a container of the given height, in top-left space (and back).
inline QRectF flipped(const QRectF &rect, qreal containerHeight)
{
    return QRectF(rect.x(), containerHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

inline QPointF flipped(const QPointF &point, qreal containerHeight)
{
    return QPointF(point.x(), containerHeight - point.y());
}

} // namespace platform::Geometry
