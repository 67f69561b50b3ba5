/*
 * Encodes images as JPEG, at a given factor or shrunk until the data fits a capacity, and resizes
 * them. The capacity search alternates resizing and encoding, while the functions returning a
 * QImage decode the resulting bytes, so their pixels carry the JPEG loss. Null images give empty
 * data or a null image.
 */
#include "Categories/NSImage+Compress.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace NSImageCompress {

QByteArray imageDataWithOrigImageScale(const QImage &image, qreal factor)
{
    if (image.isNull())
        return QByteArray();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Clamping keeps the quality within 0 to 100, and rounding avoids losing a step to
    // floating-point error: 0.29 × 100 falls just below 29 and would truncate to 28.
    writer.setQuality(int(std::lround(std::clamp<qreal>(factor, 0, 1) * 100)));
    writer.write(image);
    return data;
}

QImage imageWithOrigImageScale(const QImage &image, qreal factor)
{
    return QImage::fromData(imageDataWithOrigImageScale(image, factor), "jpeg");
}

QByteArray imageDataWithOrigImageLimitingCapacity(const QImage &image, double megaBytes)
{
    if (image.isNull())
        return QByteArray();
    const double capacity = 1048576.0 * megaBytes;
    const double step = 1.0 / std::sqrt(2.0);
    double scale = 1.0;
    QImage resized = resizedImageWithContentModeBoundsInterpolationQuality(image, kContentModeFit, image.size(),
                                                                           kInterpolationDefault);
    QByteArray data = imageDataWithOrigImageScale(resized, 0.7);
    // Each side shrinks by 1/√2: 4000 × 3000 becomes 2828 × 2121, then 2000 × 1500. At one pixel
    // the loop stops even if the data is still too large, so the capacity is not guaranteed.
    while (double(data.size()) > capacity && (resized.width() > 1 || resized.height() > 1)) {
        scale *= step;
        // The floor of 1 keeps a long, thin image from getting a zero bound.
        const QSizeF size(std::max(1.0f, std::round(float(image.width() * scale))),
                          std::max(1.0f, std::round(float(image.height() * scale))));
        resized =
            resizedImageWithContentModeBoundsInterpolationQuality(image, kContentModeFit, size, kInterpolationDefault);
        data = imageDataWithOrigImageScale(resized, 0.7);
    }
    return data;
}

QImage imageWithOrigImageLimitingCapacity(const QImage &image, double megaBytes)
{
    return QImage::fromData(imageDataWithOrigImageLimitingCapacity(image, megaBytes), "jpeg");
}

QImage resizedImageWithContentModeBoundsInterpolationQuality(const QImage &image, int contentMode, const QSizeF &bounds,
                                                             int quality)
{
    // Checked before the image, so a bad mode throws even for a null one.
    if (contentMode != kContentModeFit && contentMode != kContentModeFill)
        throw std::invalid_argument(QStringLiteral("Unsupported content placement: %1").arg(contentMode).toStdString());
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return QImage();
    const qreal horizontal = bounds.width() / image.width();
    const qreal vertical = bounds.height() / image.height();
    // For 400 × 200 in 100 × 100 the ratios are 0.25 and 0.5: fit gives 100 × 50, fill 200 × 100,
    // uncropped. Ratios above 1 enlarge.
    const qreal ratio =
        contentMode == kContentModeFit ? std::min(horizontal, vertical) : std::max(horizontal, vertical);
    return resizedImageInterpolationQuality(image, QSizeF(image.width() * ratio, image.height() * ratio), quality);
}

// The 1e-9 absorbs rounding error, so 100.0000000001 stays 100 pixels while 100.2 becomes 101.
QImage resizedImageInterpolationQuality(const QImage &image, const QSizeF &newSize, int quality)
{
    if (image.isNull())
        return QImage();
    // Whole pixels covering the requested size, as an integral rectangle would.
    const QSize pixels(std::max(1, int(std::ceil(newSize.width() - 1e-9))),
                       std::max(1, int(std::ceil(newSize.height() - 1e-9))));
    // The proportions are the caller's choice, so the size is applied exactly. Every quality but
    // kInterpolationNone scales smoothly alike.
    return image.scaled(pixels, Qt::IgnoreAspectRatio,
                        quality == kInterpolationNone ? Qt::FastTransformation : Qt::SmoothTransformation);
}

} // namespace NSImageCompress
