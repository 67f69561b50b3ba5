#pragma once
// New images made from existing ones: tinting, template drawing with a
// gradient and shadows, encoded data, file bytes kept with an image, scaling
// to fit and stretching (plain and nine-part). Every result is a new image;
// the receiver, which may be a cached image shared with others, is never
// changed (setOriginalData changes only the QImage value it is given).
//
// Rectangles and insets described in bottom-left geometry are noted as such
// and converted with platform::Geometry::flipped.

#include "Categories/ZVShadow.h"

#include <QByteArray>
#include <QGradient>
#include <QImage>
#include <QMarginsF>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace NSImageDrawing {

// The colour wherever the image is opaque (weighted by its alpha), transparent elsewhere.
QImage tintedImageWithColorWithSize(const QImage &image, const QColor &color, const QSizeF &size);

// Uses the image's alpha as a shape (a template): draws the drop shadow
// outside the shape, fills the shape with the gradient from top to bottom and
// casts the inner shadow inside it. The image's own colours are never drawn.
// Shadow offsets point up (y) and right (x), as in bottom-left geometry; the
// shape is drawn upright whatever the painter's transform, so respectFlipped
// only documents the caller's intent.
void drawInRectWithGradientDropShadowInnerShadowRespectFlipped(
    QPainter &painter, const QImage &image, const QRectF &rect, const std::optional<QGradient> &gradient,
    const std::optional<ZVShadow> &dropShadow, const std::optional<ZVShadow> &innerShadow, bool respectFlipped = true);

QByteArray jpegData(const QImage &image); // factor 0.9; empty for a null image
QByteArray pngData(const QImage &image);

// File bytes kept beside the image value and its copies, never inside the
// image: encoders and scaled copies do not see them, and a deep copy (what
// any change to shared pixels makes) starts without them. Setting none keeps
// what was there; setting gives this value its own pixel buffer, so other
// copies keep their bytes.
void setOriginalData(QImage &image, const std::optional<QByteArray> &data);
std::optional<QByteArray> originalData(const QImage &image);

// A tall or square size takes the target height, a wide one the target width.
// A size without area scales to the zero size.
QSizeF scaledSizeToFitSize(const QSizeF &size, const QSizeF &target);
QSizeF scaledSizeToFitSize(const QImage &image, const QSizeF &target);
// The image fitted by that rule and centred on white, at the target size.
QImage scaledImageToFitSize(const QImage &image, const QSizeF &target);
QImage scaledImageToFitSizeWithInterpolation(const QImage &image, const QSizeF &target, int interpolation);
// The shorter side becomes the length (images smaller than it are fitted on
// a white square); 0 or a null image gives the image itself.
QImage imageByScalingProportionallyWithMaxSideLength(const QImage &image, uint length);
QImage stretchableImageWithSize(const QImage &image, const QSizeF &size);
// Insets in the image's bottom-left geometry (top, left, bottom, right): the
// corners keep their size, the edges and the centre stretch.
QImage stretchableImageWithSizeEdgeInsets(const QImage &image, const QSizeF &size, const QMarginsF &insets);

} // namespace NSImageDrawing
