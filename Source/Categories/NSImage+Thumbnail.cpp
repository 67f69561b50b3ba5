/*
 * Cuts centred thumbnails and writes them as JPEG files, and holds the loop that lowers the JPEG
 * factor until the data fits a limit. The width-only function derives a height and hands over to
 * the full one, which crops, draws on a canvas, runs the size reduction and writes the decoded
 * result.
 */
#include "Categories/NSImage+Thumbnail.h"

#include "Categories/NSImage+Compress.h"
#include "platform/Geometry.h"

#include <QImageWriter>
#include <QPainter>
#include <cmath>

namespace NSImageThumbnail {

bool generateThumbnailWithImageWidthAtPath(const QImage &image, qreal width, const QString &path)
{
    if (image.isNull() || image.width() <= 0)
        return false;
    // A 4000 × 3000 image at width 200 gets height 150; converting to qreal first avoids integer
    // division.
    return generateThumbnailWithImageWidthHeightAtPath(image, width, qreal(image.height()) * width / image.width(),
                                                       path);
}

bool generateThumbnailWithImageWidthHeightAtPath(const QImage &image, qreal width, qreal height, const QString &path)
{
    const int w = int(width);
    const int h = int(height);
    if (image.isNull() || w <= 0 || h <= 0)
        return false;
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Source mode copies pixels with their alpha instead of blending them with the canvas.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRectF crop = croppedRectWithOrigSizeAttemptSize(image.size(), QSizeF(width, height));
        painter.drawImage(QRectF(0, 0, w, h), image, platform::Geometry::flipped(crop, image.height()));
    }
    const QImage compressed = compressUnderMegaBytes(canvas, 1.0 / 1024.0);
    QImageWriter writer(path, "jpeg");
    return writer.write(compressed);
}

QRectF croppedRectWithOrigSizeAttemptSize(const QSizeF &originalSize, const QSizeF &attemptSize)
{
    const qreal W = originalSize.width();
    const qreal H = originalSize.height();
    const qreal w = attemptSize.width();
    const qreal h = attemptSize.height();
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return QRectF(0, 0, std::max<qreal>(W, 0), std::max<qreal>(H, 0));
    // A relatively wider target keeps the full width and trims the height: 400 × 300 for 200 × 100
    // gives a band of 200 at y 50. Otherwise the height is kept: for 100 × 100 the band is 300
    // wide at x 50.
    if (w / h > W / H) {
        const qreal band = W / w * h;
        return QRectF(0, std::abs(H - band) / 2, W, band);
    }
    const qreal band = H / h * w;
    return QRectF(std::abs(W - band) / 2, 0, band, H);
}

QByteArray compressedJPEGDataUnderMegaBytes(const QImage &image, double megaBytes, int *passes)
{
    const double limit = 1024.0 * megaBytes * 1024.0;
    double factor = 1.0;
    QByteArray data = NSImageCompress::imageDataWithOrigImageScale(image, factor);
    int count = 1;
    while (double(data.size()) > limit) {
        factor *= 0.9;
        data = NSImageCompress::imageDataWithOrigImageScale(image, factor);
        ++count;
        // Tested after encoding, so the last pass runs at 0.9 to the ninth power, about 0.387, and
        // its data is returned even if it is still over the limit.
        if (factor <= 0.4)
            break;
    }
    if (passes)
        *passes = count;
    return data;
}

QImage compressUnderMegaBytes(const QImage &image, double megaBytes)
{
    // Empty data from a failed encoding decodes to a null image.
    return QImage::fromData(compressedJPEGDataUnderMegaBytes(image, megaBytes), "jpeg");
}

} // namespace NSImageThumbnail
