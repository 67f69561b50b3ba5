#pragma once
// Drawing steps the controls share, in the shape the controls call them:
// rounded outlines (an empty path for an empty rectangle), a coloured stroke
// inside an outline, an inner shadow, gradients laid into an outline,
// measuring and drawing attributed text, and the one conversion of an outline
// drawn with the origin at the bottom left into widget coordinates. The
// geometry itself is the bezier-path and image extensions'.

#include "Categories/ZVAttributedString.h"
#include "Categories/ZVShadow.h"

#include <QSizeF>

#include <QColor>
#include <QGradient>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <cmath>

namespace ZVViewDrawing {

QPainterPath roundedRectPath(const QRectF &rect, float radius);
// Rounded on the two corners at minX only (left in either space).
QPainterPath leftRoundedRectPath(const QRectF &rect, float radius);
// Rounded on the two corners at maxX only.
QPainterPath rightRoundedRectPath(const QRectF &rect, float radius);

// Appends a line toward the corner `corner` and an arc of the radius turning
// toward `toward`; radius 0 gives a sharp corner.
void arcFromPointToPoint(QPainterPath &path, const QPointF &corner, const QPointF &toward, qreal radius);

// The path mirrored into the top-left space of a view of the given height.
QPainterPath flippedPath(const QPainterPath &path, qreal height);

// Strokes the path with a pen twice the width, clipped to the path itself, so
// a line of the given width lies wholly inside the outline.
void strokeInside(QPainter &painter, const QPainterPath &path, const QColor &color, qreal width = 1.0);

// A shadow that falls inward from the outline's edge. The shadow's offset has
// y pointing up on screen (a negative y falls down).
void fillWithInnerShadow(QPainter &painter, const QPainterPath &path, const ZVShadow &shadow);

// Fills the path with the gradient at an angle measured on screen
// (0: left to right, 90: bottom to top).
void fillPathWithGradient(QPainter &painter, const QPainterPath &path, const QGradient &gradient, qreal screenAngle);

// A two-stop gradient from one colour to the other.
QLinearGradient twoColorGradient(const QColor &start, const QColor &end);

// Rounds half away from zero, then truncates toward zero: the whole-point
// centring used across the controls.
inline qreal wholeRound(qreal value)
{
    return qreal(qint64(std::round(value)));
}
inline qreal whole(qreal value)
{
    return qreal(qint64(value));
}

} // namespace ZVViewDrawing

namespace ZVViewDrawing {

// The text's size on one unwrapped line per paragraph: widest line by the
// sum of the lines' typographic heights.
QSizeF attributedSize(const ZVAttributedString &text);
// The text's size wrapped at a width (the width reported is the widest line).
QSizeF attributedBoundingSize(const ZVAttributedString &text, qreal width);

} // namespace ZVViewDrawing

namespace ZVViewDrawing {

// Draws attributed text into a rectangle in widget coordinates with the
// fixed truncating layout; a shadow attribute on the text is drawn first as a
// copy in the shadow's colour at the shadow's offset (y up on screen).
void drawAttributedString(QPainter &painter, const ZVAttributedString &text, const QRectF &rect);

// The image drawn at the size in one colour, keeping its alpha.
QImage tintedImage(const QImage &image, const QColor &color, const QSize &size);

} // namespace ZVViewDrawing
