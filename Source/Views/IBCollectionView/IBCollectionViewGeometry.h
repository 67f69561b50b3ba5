#pragma once
// Rectangle rules that the grid's front and its private helpers (display,
// selection and mouse, expansion) all use, so that every job agrees on when an
// item is on screen or under the pointer. Internal to Views/IBCollectionView/.

#include <QRect>
#include <QRectF>
#include <cmath>

namespace IBCollectionViewGeometry {

// Two rectangles meet when both are non-empty and they overlap with some area.
inline bool rectsIntersect(const QRectF &a, const QRectF &b)
{
    return a.width() > 0 && a.height() > 0 && b.width() > 0 && b.height() > 0 && a.left() < b.right() &&
           b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

// Half-open containment: the left and top edges belong to the rectangle.
inline bool rectContainsPoint(const QRectF &r, const QPointF &p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

inline bool rectContainsRect(const QRectF &outer, const QRectF &inner)
{
    return !inner.isEmpty() && inner.left() >= outer.left() && inner.right() <= outer.right() &&
           inner.top() >= outer.top() && inner.bottom() <= outer.bottom();
}

inline bool isVisibleIn(const QRectF &itemRect, const QRectF &visible)
{
    return rectsIntersect(itemRect, visible) || rectContainsPoint(itemRect, visible.topLeft());
}

// The widget geometry of a layout rectangle: the origin rounds down, the size to the nearest point.
inline QRect widgetRect(const QRectF &r)
{
    return QRect(static_cast<int>(std::floor(r.x())), static_cast<int>(std::floor(r.y())),
                 static_cast<int>(std::lround(r.width())), static_cast<int>(std::lround(r.height())));
}

} // namespace IBCollectionViewGeometry
