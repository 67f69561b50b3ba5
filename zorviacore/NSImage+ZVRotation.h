#pragma once
// Image rotation of the device framework: thumbnails arrive as stored on the
// phone and callers turn them upright.

#include <QImage>

namespace NSImageZVRotation {

// The image turned clockwise by the given degrees (any value; multiples of 90
// keep every pixel, others enlarge the canvas with transparent corners).
QImage imageRotatedByDegrees(const QImage &image, qreal degrees);

} // namespace NSImageZVRotation
