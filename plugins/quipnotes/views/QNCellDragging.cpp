/*
 * Makes the pictures shown under the pointer while notes are dragged, from an image of a cell. One
 * form lays the cell over a coloured stack of up to three notes, the other gives the cell alone a
 * shadow; both share the same shadow drawing. Sizes are in points, and each result keeps the
 * captured image's pixel ratio.
 */
#include "views/QNCellDragging.h"

#include "Categories/NSImage+Drawing.h"
#include "QNBundle.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace {

// A soft shadow of black at 20 % opacity, 6 points below and blurred over
// 12, drawn under a shape by painting its alpha in layers of growing spread.
void drawShadowed(QPainter &painter, const QImage &shape, const QPointF &at)
{
    // SourceIn keeps the shape's alpha and replaces its colours with black. The inner block ends
    // the painter before the silhouette is itself drawn.
    QImage silhouette = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&silhouette);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(silhouette.rect(), QColor(0, 0, 0));
    }
    const QPointF shadowAt = at + QPointF(0, 6);
    const int steps = 6;
    for (int i = steps; i >= 1; --i) {
        // The layers reach 6, 5, 4, 3, 2 and 1 points beyond the shape. Each has a sixth of the
        // opacity, so where all overlap the black adds up to about 18 %, fading outwards.
        const double spread = 12.0 * i / steps / 2;
        painter.setOpacity(0.2 / steps);
        const QRectF target(shadowAt.x() - spread, shadowAt.y() - spread,
                            shape.width() / shape.devicePixelRatio() + 2 * spread,
                            shape.height() / shape.devicePixelRatio() + 2 * spread);
        painter.drawImage(target, silhouette);
    }
    painter.setOpacity(1.0);
    painter.drawImage(at, shape);
}

QImage transparentImage(const QSize &size, qreal ratio)
{
    // Size in points times ratio: 40 by 20 at ratio 2 is 80 by 40 pixels. The fill is needed
    // because a new QImage holds uninitialised memory.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

QSize pointSize(const QImage &image)
{
    return (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
}

} // namespace

// The result must match the image resource's name exactly. Tags other than 1, 2, 3 and 5 give
// blue, and the count is held to 1 to 3: tag 5 with count 7 names the purple picture for three.
QString QNCellDragging::whiteBorderImageNameWithColorTagCount(qint64 colorTag, qint64 count)
{
    const char *colour = "蓝色";
    switch (colorTag) {
    case 1:
        colour = "红色";
        break;
    case 2:
        colour = "橙色";
        break;
    case 3:
        colour = "绿色";
        break;
    case 5:
        colour = "紫色";
        break;
    default:
        break;
    }
    return QStringLiteral("Tandemo_mac_%1个%2Quip拖拽背景")
        .arg(std::clamp<qint64>(count, 1, 3))
        .arg(QString::fromUtf8(colour));
}

QImage QNCellDragging::whiteBorderImageWithColorTagCount(qint64 colorTag, qint64 count)
{
    return QNBundle::image(whiteBorderImageNameWithColorTagCount(colorTag, count)).toImage();
}

// Null for no notes or no captured image. A 200 by 50 cell with count 5 gives k = 3, a stack of
// 208 by 66 and a result of 220 by 78. Drawn at x 6, the stack has 6 points free on each side and
// 12 below, just what the widest shadow layer takes. Without a background picture the cell is
// drawn alone, with no shadow.
QImage QNCellDragging::draggingImageWithColorTagCount(const QImage &captured, qint64 colorTag, qint64 count)
{
    if (count <= 0 || captured.isNull())
        return QImage();
    const int k = int(std::min<qint64>(count, 3));
    const QSize cell = pointSize(captured);
    const qreal ratio = captured.devicePixelRatio();
    const QSizeF stackSize(cell.width() + 8, cell.height() + 4 * k + 4);
    QImage result = transparentImage(QSize(cell.width() + 20, cell.height() + 4 * k + 16), ratio);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage background = whiteBorderImageWithColorTagCount(colorTag, k);
    if (!background.isNull()) {
        const QImage stack =
            NSImageDrawing::stretchableImageWithSizeEdgeInsets(background, stackSize, QMarginsF(27 + k, 4, 27 + k, 4));
        drawShadowed(painter, stack, QPointF(6, 0));
    }
    painter.drawImage(QPointF(kStackBubbleX, kStackBubbleY), captured);
    return result;
}

// The 12 extra points each way match the widest shadow layer: 6 beyond each side, and 6 of offset
// plus 6 of spread below.
QImage QNCellDragging::shadowDraggingImage(const QImage &captured)
{
    if (captured.isNull())
        return QImage();
    const QSize cell = pointSize(captured);
    QImage result = transparentImage(QSize(cell.width() + 12, cell.height() + 12), captured.devicePixelRatio());
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawShadowed(painter, captured, QPointF(kShadowCellX, kShadowCellY));
    return result;
}
