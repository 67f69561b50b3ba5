#include "Categories/NSImage+Drawing.h"

#include "Categories/NSGradient+TandemoTheme.h"
#include "Categories/NSShadow+VTExtension.h"
#include "platform/Geometry.h"

#include <QBuffer>
#include <QColorSpace>
#include <QHash>
#include <QImageWriter>
#include <QMutex>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace NSImageDrawing {

namespace {

// Kept file bytes live beside the image, keyed by the identity of its pixel
// buffer, so that writing or scaling the image never carries them: a text
// entry would be embedded by every encoder and copied into every scaled copy.
// The buffer's own release removes the entry, so the bytes live exactly as
// long as some copy of the image.
struct KeptBytes
{
    QMutex mutex;
    QHash<qint64, QByteArray> bytes;
};

KeptBytes &keptBytes()
{
    // Never destroyed: images may outlive the other statics at exit.
    static KeptBytes *kept = new KeptBytes;
    return *kept;
}

// The serial number of the image's pixel buffer: shared by shallow copies,
// stable while the buffer lives, new for every deep copy.
qint64 bufferIdentity(const QImage &image)
{
    return image.cacheKey() >> 32;
}

struct KeptPixels
{
    uchar *pixels = nullptr;
    qint64 identity = 0;
};

void releaseKeptPixels(void *info)
{
    auto *kept = static_cast<KeptPixels *>(info);
    {
        QMutexLocker lock(&keptBytes().mutex);
        keptBytes().bytes.remove(kept->identity);
    }
    std::free(kept->pixels);
    delete kept;
}

// A copy of the image over a pixel buffer whose release we are told of.
QImage imageWithReleaseNotice(const QImage &image, KeptPixels *&notice)
{
    const qsizetype size = image.sizeInBytes();
    auto *pixels = static_cast<uchar *>(std::malloc(size_t(std::max<qsizetype>(size, 1))));
    if (!pixels)
        return QImage();
    std::memcpy(pixels, image.constBits(), size_t(size));
    notice = new KeptPixels{pixels, 0};
    QImage copy(pixels, image.width(), image.height(), image.bytesPerLine(), image.format(), releaseKeptPixels, notice);
    copy.setColorTable(image.colorTable());
    copy.setColorSpace(image.colorSpace());
    copy.setDotsPerMeterX(image.dotsPerMeterX());
    copy.setDotsPerMeterY(image.dotsPerMeterY());
    copy.setDevicePixelRatio(image.devicePixelRatio());
    copy.setOffset(image.offset());
    for (const QString &key : image.textKeys())
        copy.setText(key, image.text(key));
    return copy;
}

QImage newImage(const QSizeF &size)
{
    QImage image(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height()))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QByteArray encoded(const QImage &image, const char *format, int quality)
{
    if (image.isNull())
        return QByteArray();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return data;
}

// The shape's alpha drawn at (offset) into an image of the area's size.
QImage alphaLayer(const QImage &shape, const QSize &area, const QPointF &offset, const QSizeF &shapeSize)
{
    QImage layer(area, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(offset, shapeSize), shape);
    return layer;
}

// A shadow of the alpha layer, offset on screen and blurred, in the layer's frame.
QImage castShadow(const QImage &layer, const ZVShadow &shadow)
{
    const QImage blurred = NSShadowVTExtension::shadowImageOfShape(layer, shadow.shadowBlurRadius, shadow.shadowColor);
    const int margin = (blurred.width() - layer.width()) / 2;
    QImage out(layer.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // An upward offset moves the shadow up the screen.
    p.drawImage(QPointF(shadow.shadowOffset.width() - margin, -shadow.shadowOffset.height() - margin), blurred);
    return out;
}

} // namespace

QImage tintedImageWithColorWithSize(const QImage &image, const QColor &color, const QSizeF &size)
{
    QImage tinted = newImage(size);
    QPainter p(&tinted);
    p.fillRect(QRectF(QPointF(0, 0), size), color);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), size), image);
    return tinted;
}

void drawInRectWithGradientDropShadowInnerShadowRespectFlipped(
    QPainter &painter, const QImage &image, const QRectF &rect, const std::optional<QGradient> &gradient,
    const std::optional<ZVShadow> &dropShadow, const std::optional<ZVShadow> &innerShadow, bool /*respectFlipped*/)
{
    if (image.isNull() || rect.isEmpty())
        return;
    // The drawing area covers the shape and both shadows, in whole pixels.
    QRectF area = rect;
    if (dropShadow)
        area |= NSShadowVTExtension::shadowedRectFlipped(*dropShadow, rect, true);
    if (innerShadow)
        area |= NSShadowVTExtension::rectToCastInnerShadowFlipped(*innerShadow, rect, true);
    const QRect pixels = area.toAlignedRect();
    const QPointF shapeOffset = rect.topLeft() - QPointF(pixels.topLeft());
    const QImage shape = alphaLayer(image, pixels.size(), shapeOffset, rect.size());

    QImage result(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter out(&result);
    if (dropShadow) {
        // Only the part of the shadow outside the shape shows.
        QImage shadow = castShadow(shape, *dropShadow);
        QPainter p(&shadow);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.drawImage(0, 0, shape);
        p.end();
        out.drawImage(0, 0, shadow);
    }
    if (gradient || innerShadow) {
        QImage fill(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        fill.fill(Qt::transparent);
        QPainter p(&fill);
        if (gradient)
            NSGradientTandemoTheme::drawInRectAngle(p, *gradient, QRectF(shapeOffset, rect.size()), 270);
        if (innerShadow) {
            // The shadow of everything outside the shape falls inside it.
            QImage outside(pixels.size(), QImage::Format_ARGB32_Premultiplied);
            outside.fill(Qt::black);
            QPainter o(&outside);
            o.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            o.drawImage(0, 0, shape);
            o.end();
            p.drawImage(0, 0, castShadow(outside, *innerShadow));
        }
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, shape);
        p.end();
        out.drawImage(0, 0, fill);
    }
    out.end();
    painter.drawImage(pixels.topLeft(), result);
}

QByteArray jpegData(const QImage &image)
{
    return encoded(image, "jpeg", 90);
}

QByteArray pngData(const QImage &image)
{
    return encoded(image, "png", -1);
}

void setOriginalData(QImage &image, const std::optional<QByteArray> &data)
{
    if (!data || image.isNull())
        return;
    KeptBytes &kept = keptBytes();
    if (image.isDetached()) {
        // A buffer this value alone holds and whose release we hear of
        // takes the new bytes in place.
        QMutexLocker lock(&kept.mutex);
        const auto entry = kept.bytes.find(bufferIdentity(image));
        if (entry != kept.bytes.end()) {
            *entry = *data;
            return;
        }
    }
    // Otherwise this value gets a buffer of its own, so that other copies
    // keep what they had.
    KeptPixels *notice = nullptr;
    QImage copy = imageWithReleaseNotice(image, notice);
    if (copy.isNull())
        return;
    notice->identity = bufferIdentity(copy);
    {
        QMutexLocker lock(&kept.mutex);
        kept.bytes.insert(notice->identity, *data);
    }
    image = copy;
}

std::optional<QByteArray> originalData(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    KeptBytes &kept = keptBytes();
    QMutexLocker lock(&kept.mutex);
    const auto entry = kept.bytes.constFind(bufferIdentity(image));
    if (entry == kept.bytes.constEnd())
        return std::nullopt;
    return *entry;
}

QSizeF scaledSizeToFitSize(const QSizeF &size, const QSizeF &target)
{
    const qreal w = size.width();
    const qreal h = size.height();
    if (w <= 0 || h <= 0)
        return QSizeF(0, 0);
    if (h >= w)
        return QSizeF(w / h * target.height(), target.height());
    return QSizeF(target.width(), h / w * target.width());
}

QSizeF scaledSizeToFitSize(const QImage &image, const QSizeF &target)
{
    return scaledSizeToFitSize(QSizeF(image.size()), target);
}

QImage scaledImageToFitSize(const QImage &image, const QSizeF &target)
{
    return scaledImageToFitSizeWithInterpolation(image, target, 3);
}

QImage scaledImageToFitSizeWithInterpolation(const QImage &image, const QSizeF &target, int interpolation)
{
    if (image.isNull() || target.isEmpty())
        return QImage();
    const QSizeF s = scaledSizeToFitSize(image, target);
    QImage scaled = newImage(target);
    scaled.fill(Qt::white);
    QPainter p(&scaled);
    p.setRenderHint(QPainter::SmoothPixmapTransform, interpolation != 1);
    // The difference is truncated before halving, so half a pixel can remain.
    const qreal x = std::trunc(target.width() - s.width()) / 2;
    const qreal y = std::trunc(target.height() - s.height()) / 2;
    p.drawImage(platform::Geometry::flipped(QRectF(QPointF(x, y), s), target.height()), image);
    return scaled;
}

QImage imageByScalingProportionallyWithMaxSideLength(const QImage &image, uint length)
{
    if (length == 0 || image.isNull())
        return image;
    const qreal L = length;
    const int w = image.width();
    const int h = image.height();
    if (w < L || h < L)
        return scaledImageToFitSize(image, QSizeF(L, L));
    QSizeF size(L, L);
    if (w > h)
        size = QSizeF(w * L / h, L);
    else if (h > w)
        size = QSizeF(L, h * L / w);
    QImage scaled = newImage(size);
    QPainter p(&scaled);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), size), image);
    return scaled;
}

QImage stretchableImageWithSize(const QImage &image, const QSizeF &size)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    QImage stretched = newImage(size);
    QPainter p(&stretched);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), size), image);
    return stretched;
}

QImage stretchableImageWithSizeEdgeInsets(const QImage &image, const QSizeF &size, const QMarginsF &insets)
{
    if (image.isNull() || size.isEmpty())
        return QImage();
    // Nine pieces of a rectangle, top row first, in top-left geometry: the
    // top inset is the band along the top edge whatever the geometry.
    auto pieces = [&](const QSizeF &s) {
        const qreal l = insets.left(), r = insets.right(), t = insets.top(), b = insets.bottom();
        const qreal midW = s.width() - l - r, midH = s.height() - t - b;
        return std::array<QRectF, 9>{
            QRectF(0, 0, l, t),        QRectF(l, 0, midW, t),        QRectF(s.width() - r, 0, r, t),
            QRectF(0, t, l, midH),     QRectF(l, t, midW, midH),     QRectF(s.width() - r, t, r, midH),
            QRectF(0, t + midH, l, b), QRectF(l, t + midH, midW, b), QRectF(s.width() - r, t + midH, r, b),
        };
    };
    const auto source = pieces(QSizeF(image.size()));
    const auto target = pieces(size);
    QImage stretched = newImage(size);
    QPainter p(&stretched);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = 0; i < 9; ++i) {
        if (source[i].width() > 0 && source[i].height() > 0 && target[i].width() > 0 && target[i].height() > 0)
            p.drawImage(target[i], image, source[i]);
    }
    return stretched;
}

} // namespace NSImageDrawing
