/*
 * Builds rectangle outlines with selected rounded corners and paints strokes and shadows that stay
 * inside a path. Each append function hands appendOutline a small builder that sets the start
 * point and lists the steps around the rectangle; appendOutline limits the radius and turns the
 * steps into lines and arcs. The functions that return a new path wrap the append functions
 * through newPath. The painting functions work by clipping to the path between a save and a
 * restore of the painter.
 */
#include "Categories/NSBezierPath+VTExtension.h"

#include "Categories/NSShadow+VTExtension.h"

#include <QList>
#include <QtMath>
#include <cmath>

namespace NSBezierPathVTExtension {

namespace {

// One step of an outline: an arc at a corner toward the next point (rounded
// or sharp), or a straight line.
struct Step
{
    enum Kind { Arc, Line } kind;
    // For an arc this is the corner point, which a rounded arc cuts off without touching; for a
    // line it is the end point.
    QPointF to;
    // Only the direction from the corner matters, not the distance, so the middle of an edge
    // serves as well as its far end. Lines do not use it.
    QPointF toward;
    bool rounded;
};

// The extremes of the rectangle, plus midX, a point on a horizontal edge that is clear of the
// rounding at both its ends.
struct Corners
{
    qreal minX, minY, maxX, maxY, midX;
    explicit Corners(const QRectF &r)
        : minX(r.left()), minY(r.top()), maxX(r.right()), maxY(r.bottom()), midX(r.left() + r.width() / 2)
    {}
};

// The outline shared by every variant: empty rectangles add nothing, a radius
// not above 0 adds the plain rectangle.
template <typename Build>
void appendOutline(QPainterPath &path, const QRectF &rect, float radius, Build build)
{
    // Written as a negated comparison so that a NaN size also returns here; the radius test below
    // catches NaN the same way.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return;
    if (!(radius > 0)) {
        path.addRect(rect);
        return;
    }
    // Half the shorter side is the most two arcs on one side can share: a 100 by 20 rectangle with
    // radius 15 gets r = 10.
    const float r = std::min(radius, float(std::min(rect.width(), rect.height()) / 2));
    const Corners c(rect);
    QPointF start;
    // build also sets start, so it has to run before moveTo.
    const QList<Step> steps = build(c, start);
    path.moveTo(start);
    for (const Step &step : steps) {
        if (step.kind == Step::Line)
            path.lineTo(step.to);
        else
            appendArcFromPointToPointRadius(path, step.to, step.toward, step.rounded ? r : 0);
    }
    // Draws the last edge back to start, which is why the step lists leave it out. QPainterPath
    // then stands at (0, 0), so whatever is appended next needs its own moveTo.
    path.closeSubpath();
}

// With rounded false the step keeps its place in the list but is drawn with radius 0, as a plain
// line to the corner.
Step arc(qreal x, qreal y, qreal tx, qreal ty, bool rounded = true)
{
    return {Step::Arc, QPointF(x, y), QPointF(tx, ty), rounded};
}

Step line(qreal x, qreal y)
{
    return {Step::Line, QPointF(x, y), QPointF(), false};
}

// Repeats the size test of appendOutline so that an empty rectangle gives nullopt rather than a
// path with nothing in it.
std::optional<QPainterPath> newPath(const QRectF &rect, float radius,
                                    void (*append)(QPainterPath &, const QRectF &, float))
{
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return std::nullopt;
    QPainterPath path;
    append(path, rect, radius);
    return path;
}

} // namespace

// Finds the two points where a circle of the radius touches the legs of the corner, draws a line
// to the first and an arc to the second. Example: from (10, 20) with corner (0, 20), next (0, 0)
// and radius 10, the angle is 90 degrees, the touch points are (10, 20) and (0, 10), and the
// centre is (10, 10). The path ends at the second touch point, not at next.
void appendArcFromPointToPointRadius(QPainterPath &path, const QPointF &corner, const QPointF &next, qreal radius)
{
    const QPointF current = path.currentPosition();
    const QPointF a = current - corner;
    const QPointF b = next - corner;
    const qreal la = std::hypot(a.x(), a.y());
    const qreal lb = std::hypot(b.x(), b.y());
    // A leg of length 0 has no direction and would divide by zero below, so the corner stays
    // sharp.
    if (radius <= 0 || la == 0 || lb == 0) {
        path.lineTo(corner);
        return;
    }
    const QPointF ua = a / la;
    const QPointF ub = b / lb;
    // Rounding can push the product slightly beyond 1 or -1, where acos would give NaN.
    const qreal cosine = std::clamp(ua.x() * ub.x() + ua.y() * ub.y(), -1.0, 1.0);
    const qreal angle = std::acos(cosine);
    // Legs that fold back or run straight on have no usable circle: the tangent would be near 0 in
    // the first case, the bisector in the second.
    if (angle < 1e-9 || M_PI - angle < 1e-9) {
        path.lineTo(corner);
        return;
    }
    const qreal distance = radius / std::tan(angle / 2);
    const QPointF t1 = corner + ua * distance;
    const QPointF t2 = corner + ub * distance;
    QPointF bisector = ua + ub;
    // The sum of two unit vectors is not a unit vector (its length is 1.414 at a right angle), so
    // it is scaled to 1 before it is used as a direction.
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = corner + bisector * (radius / std::sin(angle / 2));
    path.lineTo(t1);
    // QPainterPath angles run counter-clockwise with y pointing down the screen.
    const qreal startAngle = qRadiansToDegrees(std::atan2(-(t1.y() - centre.y()), t1.x() - centre.x()));
    const qreal endAngle = qRadiansToDegrees(std::atan2(-(t2.y() - centre.y()), t2.x() - centre.x()));
    // atan2 jumps between 180 and -180, so the plain difference may go the long way round. In the
    // example above the start is -90 and the end may come out as 180: 270 is reduced to -90, the
    // short turn.
    qreal sweep = endAngle - startAngle;
    while (sweep > 180)
        sweep -= 360;
    while (sweep < -180)
        sweep += 360;
    // arcTo takes the square around the full circle and joins the current point to the start of
    // the arc; the line to t1 has already brought the two together.
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), startAngle, sweep);
}

void appendBezierPathWithRoundedRectCornerRadius(QPainterPath &path, const QRectF &rect, float radius)
{
    // The builder needs the limited radius for its start point, so it is worked out here as in
    // appendOutline; the two formulas must stay the same. Starting r away from the corner puts the
    // start on the first arc's touch point, so the closing edge meets the arc smoothly.
    const float r = std::min(radius, float(std::min(rect.width(), rect.height()) / 2));
    appendOutline(path, rect, radius, [r](const Corners &c, QPointF &start) {
        start = QPointF(c.minX + r, c.maxY);
        return QList<Step>{arc(c.minX, c.maxY, c.minX, c.minY), arc(c.minX, c.minY, c.maxX, c.minY),
                           arc(c.maxX, c.minY, c.maxX, c.maxY), arc(c.maxX, c.maxY, c.minX, c.maxY)};
    });
}

// Both ends of the maxY edge are rounded, so the outline starts in the middle of it, on a point
// that neither arc cuts away.
void appendBezierPathWithTopRoundedRectCornerRadius(QPainterPath &path, const QRectF &rect, float radius)
{
    appendOutline(path, rect, radius, [](const Corners &c, QPointF &start) {
        start = QPointF(c.midX, c.maxY);
        return QList<Step>{arc(c.minX, c.maxY, c.minX, c.minY), arc(c.minX, c.minY, c.maxX, c.minY, false),
                           arc(c.maxX, c.minY, c.maxX, c.maxY, false), arc(c.maxX, c.maxY, c.minX, c.maxY)};
    });
}

// Starts on a sharp corner, which is part of the outline; the closing edge runs back along maxY.
void appendBezierPathWithBottomRoundedRectCornerRadius(QPainterPath &path, const QRectF &rect, float radius)
{
    appendOutline(path, rect, radius, [](const Corners &c, QPointF &start) {
        start = QPointF(c.minX, c.maxY);
        return QList<Step>{arc(c.minX, c.minY, c.midX, c.minY), arc(c.maxX, c.minY, c.maxX, c.maxY),
                           arc(c.maxX, c.maxY, c.minX, c.maxY, false)};
    });
}

void appendBezierPathWithLeftRoundedRectCornerRadius(QPainterPath &path, const QRectF &rect, float radius)
{
    appendOutline(path, rect, radius, [](const Corners &c, QPointF &start) {
        start = QPointF(c.maxX, c.maxY);
        return QList<Step>{arc(c.minX, c.maxY, c.minX, c.minY), arc(c.minX, c.minY, c.midX, c.minY),
                           line(c.maxX, c.minY)};
    });
}

void appendBezierPathWithRightRoundedRectCornerRadius(QPainterPath &path, const QRectF &rect, float radius)
{
    appendOutline(path, rect, radius, [](const Corners &c, QPointF &start) {
        start = QPointF(c.minX, c.maxY);
        return QList<Step>{arc(c.maxX, c.maxY, c.maxX, c.minY), arc(c.maxX, c.minY, c.midX, c.minY),
                           line(c.minX, c.minY)};
    });
}

// The two neighbouring corners are plain lines; the arc turns toward midX only for its direction,
// and the next line carries on to minX.
void appendBezierPathWithRightBottomRoundedRectCornerRadius(QPainterPath &path, const QRectF &rect, float radius)
{
    appendOutline(path, rect, radius, [](const Corners &c, QPointF &start) {
        start = QPointF(c.minX, c.maxY);
        return QList<Step>{line(c.maxX, c.maxY), arc(c.maxX, c.minY, c.midX, c.minY), line(c.minX, c.minY)};
    });
}

// Two opposite corners are rounded, and the start in the middle of the minY edge lies clear of the
// one at maxX.
void appendBezierPathWithLeftBottomAndRightTopRoundedRectCornerRadius(QPainterPath &path, const QRectF &rect,
                                                                      float radius)
{
    appendOutline(path, rect, radius, [](const Corners &c, QPointF &start) {
        start = QPointF(c.midX, c.minY);
        return QList<Step>{arc(c.maxX, c.minY, c.maxX, c.maxY), line(c.maxX, c.maxY),
                           arc(c.minX, c.maxY, c.minX, c.minY), line(c.minX, c.minY)};
    });
}

std::optional<QPainterPath> bezierPathWithRoundedRectCornerRadius(const QRectF &rect, float radius)
{
    return newPath(rect, radius, appendBezierPathWithRoundedRectCornerRadius);
}

std::optional<QPainterPath> bezierPathWithTopRoundedRectCornerRadius(const QRectF &rect, float radius)
{
    return newPath(rect, radius, appendBezierPathWithTopRoundedRectCornerRadius);
}

std::optional<QPainterPath> bezierPathWithBottomRoundedRectCornerRadius(const QRectF &rect, float radius)
{
    return newPath(rect, radius, appendBezierPathWithBottomRoundedRectCornerRadius);
}

std::optional<QPainterPath> bezierPathWithLeftRoundedRectCornerRadius(const QRectF &rect, float radius)
{
    return newPath(rect, radius, appendBezierPathWithLeftRoundedRectCornerRadius);
}

std::optional<QPainterPath> bezierPathWithRightRoundedRectCornerRadius(const QRectF &rect, float radius)
{
    return newPath(rect, radius, appendBezierPathWithRightRoundedRectCornerRadius);
}

std::optional<QPainterPath> bezierPathWithRightBottomRoundedRectCornerRadius(const QRectF &rect, float radius)
{
    return newPath(rect, radius, appendBezierPathWithRightBottomRoundedRectCornerRadius);
}

std::optional<QPainterPath> bezierPathWithLeftBottomAndRightTopRoundedRectCornerRadius(const QRectF &rect, float radius)
{
    return newPath(rect, radius, appendBezierPathWithLeftBottomAndRightTopRoundedRectCornerRadius);
}

// An empty QRectF has no area, so the second clip is skipped.
void strokeInside(QPainter &painter, const QPainterPath &path)
{
    strokeInsideWithinRect(painter, path, QRectF());
}

void strokeInsideWithinRect(QPainter &painter, const QPainterPath &path, const QRectF &clip)
{
    // A pen of width 0 is Qt's one-pixel cosmetic pen; it is treated as width 1, as doubling 0
    // would change nothing.
    const qreal width = painter.pen().widthF() > 0 ? painter.pen().widthF() : 1.0;
    painter.save();
    QPen pen = painter.pen();
    pen.setWidthF(2 * width); // half of it falls outside the path and is clipped away
    painter.setPen(pen);
    // Replacing a clip the caller had set would let the stroke show outside it, so an existing
    // clip is intersected instead.
    painter.setClipPath(path, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (clip.width() > 0 && clip.height() > 0)
        painter.setClipRect(clip, Qt::IntersectClip);
    // drawPath also fills with the current brush; without a brush only the stroke is painted.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

// Paints only the shadow, not the fill of the path: an image that is opaque everywhere but in the
// shape casts a shadow, and the part falling into the shape is kept.
void fillWithInnerShadow(QPainter &painter, const QPainterPath &path, const ZVShadow &shadow)
{
    const qreal dx = shadow.shadowOffset.width();
    const qreal dy = shadow.shadowOffset.height();
    const qreal b = shadow.shadowBlurRadius;
    const QRectF bounds = path.boundingRect();
    if (bounds.isEmpty())
        return;
    // A frame around the shape, wide enough for the offset and the blur, cast
    // as a shadow and kept only inside the shape.
    const QRectF frame =
        bounds.adjusted(-(std::abs(dx) + b) - 1, -(std::abs(dy) + b) - 1, std::abs(dx) + b + 1, std::abs(dy) + b + 1);
    // Grown to whole pixels so that the image has integer size and origin. With offset (0, -1) and
    // blur 2 the frame reaches 3 beyond the bounds at the sides and 4 above and below before this
    // rounding.
    const QRect pixels = frame.toAlignedRect();
    QImage outside(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    outside.fill(Qt::black);
    {
        // The block ends this painter before the image is read for the shadow.
        QPainter p(&outside);
        p.setRenderHint(QPainter::Antialiasing);
        // Clear mode sets the covered pixels to transparent, so the black passed to fillPath has
        // no effect on the result.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // Shifts the path so that the top left of the pixel rectangle falls on (0, 0) of the
        // image.
        p.translate(-pixels.topLeft());
        p.fillPath(path, Qt::black);
    }
    const QImage cast = NSShadowVTExtension::shadowImageOfShape(outside, b, shadow.shadowColor);
    // The shadow image may be larger than its source; half the extra width is taken as the margin
    // on every side, so 120 against 100 gives 10.
    const int margin = (cast.width() - outside.width()) / 2;
    painter.save();
    painter.setClipPath(path, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // Subtracting dy turns the upward offset into painter coordinates: a height of -1 draws the
    // shadow 1 lower. Removing the margin first lines the shadow up with the shape.
    painter.drawImage(QPointF(pixels.left() - margin + dx, pixels.top() - margin - dy), cast);
    painter.restore();
}

} // namespace NSBezierPathVTExtension
