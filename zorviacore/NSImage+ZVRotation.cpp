/*
 * Rotates an image about a normalized angle, with exact pixel mapping for quarter turns and
 * smoothing otherwise.
 */
#include "zorviacore/NSImage+ZVRotation.h"

#include <QTransform>
#include <cmath>

namespace NSImageZVRotation {

QImage imageRotatedByDegrees(const QImage &image, qreal degrees)
{
    if (image.isNull())
        return image;
    // fmod keeps the sign, so 360 is added and reduced again: -90 becomes 270, 450 becomes 90.
    const qreal normalized = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    if (normalized == 0.0)
        return image;
    QTransform transform;
    transform.rotate(normalized);
    const bool quarter = std::fmod(normalized, 90.0) == 0.0;
    return image.transformed(transform, quarter ? Qt::FastTransformation : Qt::SmoothTransformation);
}

} // namespace NSImageZVRotation
