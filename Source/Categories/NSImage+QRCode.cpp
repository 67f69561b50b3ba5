/*
 * Turns text into a QR picture in two steps: the encoder's matrix becomes a tiny image with one
 * pixel per module, and that image is then enlarged with smoothing off. The sized functions chain
 * these steps, and the icon variant paints a picture over the finished code. A null image from an
 * earlier step is passed straight on, so a caller need only test the final result.
 */
#include "Categories/NSImage+QRCode.h"

#include "platform/Geometry.h"

#include <QPainter>
#include <cmath>
#include <qrencode.h>

namespace NSImageQRCode {

QImage createQRForString(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QRcode *code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                                     QR_ECLEVEL_M);
    if (!code)
        return QImage();
    const int width = code->width;
    // The two extra pixels per axis become the border, because modules are written at offset 1: a
    // 21-module code gives a 23 × 23 image.
    QImage modules(width + 2, width + 2, QImage::Format_Grayscale8);
    modules.fill(255);
    for (int y = 0; y < width; ++y) {
        uchar *line = modules.scanLine(y + 1);
        // Bit 0 of each matrix byte is the colour, 1 for dark. The higher bits carry other encoder
        // data, so they must be masked off.
        for (int x = 0; x < width; ++x)
            line[x + 1] = (code->data[y * width + x] & 1) ? 0 : 255;
    }
    QRcode_free(code);
    return modules;
}

QImage createNonInterpolatedUIImageFormCIImage(const QImage &modules, qreal size)
{
    if (modules.isNull() || size <= 0)
        return QImage();
    const qreal scale = std::min(size / modules.width(), size / modules.height());
    const int width = int(std::trunc(modules.width() * scale));
    const int height = int(std::trunc(modules.height() * scale));
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(scale, scale);
    p.drawImage(0, 0, modules);
    return image;
}

QImage codeImageWithStringSize(const QString &text, qreal size)
{
    const QImage modules = createQRForString(text);
    if (modules.isNull())
        return QImage();
    return createNonInterpolatedUIImageFormCIImage(modules, size);
}

QImage codeImageWithStringSizeIconIconSize(const QString &text, qreal size, const QImage &icon, qreal iconSize)
{
    const QImage code = codeImageWithStringSize(text, size);
    if (code.isNull())
        return QImage();
    // A greyscale image could not hold the icon's colours, so the code is converted before
    // painting.
    QImage withIcon = code.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&withIcon);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Equal margins on both sides: size 200 with iconSize 40 gives an inset of 80, so the icon
    // spans 80 to 120.
    const qreal inset = (size - iconSize) / 2;
    // Placed from the bottom-left corner of the code image.
    p.drawImage(platform::Geometry::flipped(QRectF(inset, inset, iconSize, iconSize), withIcon.height()), icon);
    return withIcon;
}

} // namespace NSImageQRCode
