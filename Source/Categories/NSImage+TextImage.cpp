/*
 * Paints a text on a white canvas, optionally passes it through the thumbnail code's JPEG size
 * reduction, and writes a JPEG file. Font size follows the width and line height follows the
 * height, so the text grows with the picture.
 */
#include "Categories/NSImage+TextImage.h"

#include "Categories/NSImage+Thumbnail.h"
#include "Categories/NSString+Drawing.h"
#include "Categories/ZVAttributedString.h"

#include <QFontDatabase>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace NSImageTextImage {

bool generateImageWithTextWidthHeightCompressAtPath(const QString &text, qreal width, qreal height, bool compress,
                                                    const QString &path)
{
    // Truncation comes before the check, so a width of 0.8 becomes 0 and is refused.
    const int w = int(width);
    const int h = int(height);
    if (w <= 0 || h <= 0)
        return false;
    QImage canvas(w, h, QImage::Format_RGB32);
    // An opaque background: JPEG would otherwise turn the transparent ground
    // black and the black text unreadable.
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the canvas is copied or encoded below.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // QFont needs a pixel size above 0. A width of 200 gives 50, while a width of 1 rounds to
        // 0 and is raised to 1.
        font.setPixelSize(std::max(1, int(std::lround(width * 0.25))));
        ZVParagraphStyle style;
        style.alignment = Qt::AlignHCenter;
        style.minimumLineHeight = height * 0.25;
        const QVariantMap attributes{
            {NSFontAttributeName, QVariant::fromValue(font)},
            {NSForegroundColorAttributeName, QVariant::fromValue(QColor(Qt::black))},
            {NSParagraphStyleAttributeName, QVariant::fromValue(style)},
        };
        NSStringDrawing::zvDrawWithRectOptionsAttributes(text, painter, QRectF(0, 0, width, height),
                                                         NSStringDrawing::kZVDrawingOptions, attributes);
    }
    // The helper returns a decoded image, not its JPEG bytes, so the writer encodes the picture
    // again.
    const QImage image = compress ? NSImageThumbnail::compressUnderMegaBytes(canvas, 1.0 / 1024.0) : canvas;
    QImageWriter writer(path, "jpeg");
    return writer.write(image);
}

} // namespace NSImageTextImage
