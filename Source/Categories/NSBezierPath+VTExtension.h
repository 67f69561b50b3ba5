#pragma once
// Rounded-rectangle outlines with a chosen set of rounded corners, a stroke
// that stays inside its path, and an inner shadow: the outlines of every
// button, text box, toast, item view and badge.
//
// The paths work on the coordinates they are given and never ask which way y
// points: "minY" is the smaller y. Each operation rounds exactly the corners
// its comment names, as (x, y) extremes.

#include "Categories/ZVShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <optional>

namespace NSBezierPathVTExtension {

// Appends one closed subpath; an empty rectangle appends nothing, a radius not
// above 0 (or NaN) a plain rectangle; the radius is at most half the shorter side.
void appendBezierPathWithRoundedRectCornerRadius(QPainterPath &path, const QRectF &rect, float radius); // all four
void appendBezierPathWithTopRoundedRectCornerRadius(QPainterPath &path, const QRectF &rect,
                                                    float radius); // (minX, maxY), (maxX, maxY)
void appendBezierPathWithBottomRoundedRectCornerRadius(QPainterPath &path, const QRectF &rect,
                                                       float radius); // (minX, minY), (maxX, minY)
void appendBezierPathWithLeftRoundedRectCornerRadius(QPainterPath &path, const QRectF &rect,
                                                     float radius); // (minX, maxY), (minX, minY)
void appendBezierPathWithRightRoundedRectCornerRadius(QPainterPath &path, const QRectF &rect,
                                                      float radius); // (maxX, maxY), (maxX, minY)
void appendBezierPathWithRightBottomRoundedRectCornerRadius(QPainterPath &path, const QRectF &rect,
                                                            float radius); // (maxX, minY)
void appendBezierPathWithLeftBottomAndRightTopRoundedRectCornerRadius(QPainterPath &path, const QRectF &rect,
                                                                      float radius); // (maxX, minY), (minX, maxY)

// New paths; none for an empty rectangle.
std::optional<QPainterPath> bezierPathWithRoundedRectCornerRadius(const QRectF &rect, float radius);
std::optional<QPainterPath> bezierPathWithTopRoundedRectCornerRadius(const QRectF &rect, float radius);
std::optional<QPainterPath> bezierPathWithBottomRoundedRectCornerRadius(const QRectF &rect, float radius);
std::optional<QPainterPath> bezierPathWithLeftRoundedRectCornerRadius(const QRectF &rect, float radius);
std::optional<QPainterPath> bezierPathWithRightRoundedRectCornerRadius(const QRectF &rect, float radius);
std::optional<QPainterPath> bezierPathWithRightBottomRoundedRectCornerRadius(const QRectF &rect, float radius);
std::optional<QPainterPath> bezierPathWithLeftBottomAndRightTopRoundedRectCornerRadius(const QRectF &rect,
                                                                                       float radius);

// Appends an arc from the current point toward corner, turning toward next,
// with the radius (a sharp corner at radius 0), as PostScript's arct does.
void appendArcFromPointToPointRadius(QPainterPath &path, const QPointF &corner, const QPointF &next, qreal radius);

// Strokes the path with the painter's pen so that a line of the pen's width
// lies wholly inside the path; a clip rectangle with area limits it further.
// The painter's state is left as it was.
void strokeInside(QPainter &painter, const QPainterPath &path);
void strokeInsideWithinRect(QPainter &painter, const QPainterPath &path, const QRectF &clip);
// A shadow falling inward from the path's edge (offset y up, as in
// bottom-left geometry). The painter's state is left as it was.
void fillWithInnerShadow(QPainter &painter, const QPainterPath &path, const ZVShadow &shadow);

} // namespace NSBezierPathVTExtension
