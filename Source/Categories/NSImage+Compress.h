#pragma once
// JPEG data at a compression factor, shrinking an image until its JPEG fits
// a capacity, and resizing by content mode. Inputs are never changed.

#include <QByteArray>
#include <QImage>
#include <QSizeF>

namespace NSImageCompress {

// Content modes of resizedImageWithContentModeBoundsInterpolationQuality.
constexpr int kContentModeFit = 1;  // inside the bounds
constexpr int kContentModeFill = 2; // covering the bounds

// Interpolation qualities: 0 default, 1 none, 2 low, 3 high, 4 medium.
constexpr int kInterpolationDefault = 0;
constexpr int kInterpolationNone = 1;

// JPEG at a factor from 0 (smallest) to 1 (best).
QByteArray imageDataWithOrigImageScale(const QImage &image, qreal factor);
QImage imageWithOrigImageScale(const QImage &image, qreal factor);

// JPEG at factor 0.7, the pixel count halved step by step (always from the
// source image) until the data fits megaBytes. The steps end at a one-pixel
// image, so a capacity nothing can meet still returns.
QByteArray imageDataWithOrigImageLimitingCapacity(const QImage &image, double megaBytes);
QImage imageWithOrigImageLimitingCapacity(const QImage &image, double megaBytes);

// Scaled by the smaller (fit) or larger (fill) of the bounds' axis ratios.
// Throws std::invalid_argument "Unsupported content placement: <mode>" for
// another mode (a programming error). Null for an empty image.
QImage resizedImageWithContentModeBoundsInterpolationQuality(const QImage &image, int contentMode, const QSizeF &bounds,
                                                             int quality);
// Resized to the size rounded to whole pixels; null without pixels.
QImage resizedImageInterpolationQuality(const QImage &image, const QSizeF &newSize, int quality);

} // namespace NSImageCompress
