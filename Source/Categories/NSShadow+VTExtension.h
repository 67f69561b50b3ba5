#pragma once
// Shadow geometry and drawing. Rectangles here are in bottom-left geometry
// unless a flipped flag says otherwise: a shadow offset's y points up.
// Qt has no shadow for arbitrary painting, so a shape's shadow is made from
// its alpha: blurred (three box passes, close to a Gaussian with sigma half
// the blur radius), tinted with the shadow colour and offset.

#include "Categories/ZVShadow.h"

#include <QImage>
#include <QRectF>

namespace NSShadowVTExtension {

// The area a drop shadow of a shape filling the rectangle covers.
QRectF shadowedRectFlipped(const ZVShadow &shadow, const QRectF &rect, bool flipped);
// The area the shadow must be cast from to show as an inner shadow of the rectangle.
QRectF rectToCastInnerShadowFlipped(const ZVShadow &shadow, const QRectF &rect, bool flipped);
// Offset (0, −1), no blur, black at alpha 0.1. A new value each call.
ZVShadow controlTextShadow();

// The shadow of a shape: the shape's alpha blurred by the radius and filled
// with the colour, in an image grown by the radius on every side (so the
// result's pixel (r, r) lies over the shape's pixel (0, 0)).
QImage shadowImageOfShape(const QImage &shape, qreal blurRadius, const QColor &color);
// Blurs the alpha channel of a premultiplied ARGB image in place.
void blurAlpha(QImage &image, qreal blurRadius);

} // namespace NSShadowVTExtension
