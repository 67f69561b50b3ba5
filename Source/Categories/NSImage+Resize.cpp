/*
 * Draws an image into a target rectangle, either cropping to fill it or scaling to fit inside it,
 * and builds the image-returning helpers on that one routine. The helpers make a transparent
 * canvas, open a painter on it and pass a method on; the cut-out alone bypasses the routine and
 * draws its rectangle directly. Crop offsets are worked out in the scaled image from its
 * bottom-left corner, then divided back to source pixels and flipped for QPainter.
 */
#include "Categories/NSImage+Resize.h"

#include "platform/Geometry.h"

#include <cmath>

namespace NSImageResize {

namespace {

// Half away from zero, in single precision as the layout is computed.
float roundf32(float value)
{
    return std::round(value);
}

QImage newImage(const QSizeF &size)
{
    // Partial pixels round up and each side is at least 1, so a size of 10.2 × 0 gives an 11 × 1
    // image instead of a null one.
    QImage image(std::max(1, int(std::ceil(size.width()))), std::max(1, int(std::ceil(size.height()))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

void drawInRectWithGravityRectOperationFractionMethod(QPainter &painter, const QImage &image, const QRectF &dest,
                                                      const QRectF &gravity, QPainter::CompositionMode operation,
                                                      float fraction, int method)
{
    const float sw = float(image.width());
    const float sh = float(image.height());
    const float tw = float(dest.width());
    const float th = float(dest.height());
    if (image.isNull() || sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return;
    // An unlisted method value also crops, with both offsets left at 0, the bottom-left corner.
    const bool cropping = method != ResizeScale;
    const float sr = sw / sh;
    const float tr = tw / th;
    // Cropping matches the side that leaves a surplus on the other axis; scaling makes the
    // opposite choice so that nothing sticks out. For a 400 × 200 image and a 100 × 100 target, sr
    // is 2 and tr is 1: cropping matches heights and gets 200 × 100, scaling matches widths and
    // gets 100 × 50.
    bool fitWidth = tr >= sr;
    if (!cropping)
        fitWidth = !fitWidth;
    float scaledWidth, scaledHeight;
    if (fitWidth) {
        scaledWidth = tw;
        scaledHeight = roundf32(tw * (1.0f / sr));
    } else {
        scaledWidth = roundf32(th * sr);
        scaledHeight = th;
    }
    // Target pixels per source pixel, 100 / 200 = 0.5 in the crop example. Dividing by it turns
    // scaled offsets back into source pixels.
    const float factor = scaledHeight / sh;

    painter.save();
    painter.setCompositionMode(operation);
    // Multiplies the opacity already set: a fraction of 0.5 on a painter at 0.5 draws at 0.25. The
    // restore at the end undoes this and the other settings.
    painter.setOpacity(painter.opacity() * fraction);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (cropping) {
        float x = 0, y = 0; // bottom-left geometry of the scaled image
        if (method == ResizeCrop) {
            // Half of the surplus is cut from each side. The 200 × 100 example gives x 50 and y 0,
            // so the source starts at pixel 100 and is 200 wide, the middle of the 400.
            x = roundf32((scaledWidth - tw) / 2);
            y = roundf32((scaledHeight - th) / 2);
            if (gravity.width() > 0 && gravity.height() > 0) {
                if (x > 0) {
                    x = roundf32(float(gravity.x()) + 0.5f * float(gravity.width()) - tw / 2);
                    if (x + tw > sw)
                        x = sw - tw;
                    if (x < 0)
                        x = 0;
                } else if (y > 0) {
                    y = roundf32(float(gravity.y()) + 0.5f * float(gravity.height()) - th / 2);
                    if (y + th > sh)
                        y = sh - th;
                    if (y < 0)
                        y = 0;
                }
            }
        } else if (method == ResizeCropStart) {
            if (fitWidth) {
                x = roundf32((scaledWidth - tw) / 2);
                // y counts from the bottom, so skipping the whole surplus keeps the top band: 100
                // × 150 in a 100 × 100 target gives y 50.
                y = roundf32(scaledHeight - th);
            } else {
                x = 0;
                y = roundf32((scaledHeight - th) / 2);
            }
        } else if (method == ResizeCropEnd) {
            if (fitWidth) {
                x = 0;
                y = 0;
            } else {
                x = roundf32(scaledWidth - tw);
                y = roundf32((scaledHeight - th) / 2);
            }
        }
        const QRectF source(x / factor, y / factor, tw / factor, th / factor);
        painter.drawImage(dest, image, platform::Geometry::flipped(source, sh));
    } else {
        // The unused space is split evenly, so the 100 × 50 result sits 25 below the target's top
        // edge.
        const QRectF scaled(dest.x() + (tw - scaledWidth) / 2, dest.y() + (th - scaledHeight) / 2, scaledWidth,
                            scaledHeight);
        painter.drawImage(scaled, image);
    }
    painter.restore();
}

QImage imageToFitSizeMethod(const QImage &image, const QSizeF &size, int method)
{
    QImage fitted = newImage(size);
    QPainter p(&fitted);
    drawInRectWithGravityRectOperationFractionMethod(p, image, QRectF(QPointF(0, 0), size), QRectF(),
                                                     QPainter::CompositionMode_SourceOver, 1.0f, method);
    return fitted;
}

QImage imageCroppedToFitSize(const QImage &image, const QSizeF &size)
{
    return imageToFitSizeMethod(image, size, ResizeCrop);
}

QImage imageScaledToFitSize(const QImage &image, const QSizeF &size)
{
    return imageToFitSizeMethod(image, size, ResizeScale);
}

QImage squareImage(const QImage &image)
{
    // A null image gives side 0, and the result is then one transparent pixel, not a null image.
    const int side = std::min(image.width(), image.height());
    return imageToFitSizeMethod(image, QSizeF(side, side), ResizeCrop);
}

QImage squareImageWithCenterRect(const QImage &image, const QRectF &gravity)
{
    const int side = std::min(image.width(), image.height());
    QImage square = newImage(QSizeF(side, side));
    QPainter p(&square);
    // Draws directly because imageToFitSizeMethod has no parameter for a gravity rectangle.
    drawInRectWithGravityRectOperationFractionMethod(p, image, QRectF(0, 0, side, side), gravity,
                                                     QPainter::CompositionMode_SourceOver, 1.0f, ResizeCrop);
    return square;
}

QImage croppedImageFromRect(const QImage &image, const QRectF &rect)
{
    if (rect.isEmpty())
        return QImage();
    QImage cut = newImage(rect.size());
    QPainter p(&cut);
    // The target keeps the exact cut-out size even where the canvas was rounded up, so the pixels
    // are not stretched: a width of 10.5 is drawn 10.5 wide on 11 pixels.
    p.drawImage(QRectF(QPointF(0, 0), rect.size()), image, platform::Geometry::flipped(rect, image.height()));
    return cut;
}

} // namespace NSImageResize
