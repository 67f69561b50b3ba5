#include "Categories/NSImage+Drawing.h"

#include "Categories/NSGradient+TandemoTheme.h"
#include "Categories/NSShadow+VTExtension.h"
#include "platform/Geometry.h"

#include <QBuffer>
#include <QImageWriter>
#include <array>
#include <cmath>

namespace NSImageDrawing {

namespace {

const QString kOriginalDataKey = QStringLiteral("originalData");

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
    if (!data)
        return;
    // Latin-1 maps every byte to one character and back unchanged.
    image.setText(kOriginalDataKey, QString::fromLatin1(*data));
}

std::optional<QByteArray> originalData(const QImage &image)
{
    if (!image.textKeys().contains(kOriginalDataKey))
        return std::nullopt;
    return image.text(kOriginalDataKey).toLatin1();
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
