/*
 * Finds or paints the pictures of the voice views. image() is the way in: it looks in its cache,
 * then asks the bundle, and calls drawn() only when the bundle has nothing. drawn() picks a
 * painting function by name, and those functions share drawing(), which prepares the pixmap and
 * painter, so they work in points from the top left corner.
 */
#include "voice/QNVoiceArtwork.h"

#include "QNBundle.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

namespace {

constexpr qreal Scale = 2.0;
const QColor IconColor(0x55, 0x5a, 0x64);
const QColor BubbleTop(0x4d, 0x9a, 0xf8);
const QColor BubbleBottom(0x2f, 0x7d, 0xe8);

// A transparent image of that size in points, drawn by the function with
// anti-aliasing at twice the size.
QPixmap drawing(int width, int height, const std::function<void(QPainter &)> &draw)
{
    // A 14 by 14 drawing gets 28 by 28 pixels. The ratio is set before the painter opens, so the
    // drawing code keeps its coordinates in points.
    QPixmap pixmap(QSize(width, height) * Scale);
    pixmap.setDevicePixelRatio(Scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    return pixmap;
}

QPixmap play(qreal alpha)
{
    return drawing(14, 14, [&](QPainter &p) {
        p.setOpacity(alpha);
        QPainterPath triangle;
        triangle.moveTo(3.5, 2);
        triangle.lineTo(12, 7);
        triangle.lineTo(3.5, 12);
        triangle.closeSubpath();
        p.fillPath(triangle, IconColor);
    });
}

QPixmap pause()
{
    return drawing(14, 14, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(IconColor);
        p.drawRoundedRect(QRectF(3, 2, 3, 10), 1, 1);
        p.drawRoundedRect(QRectF(8, 2, 3, 10), 1, 1);
    });
}

// A short row of level bars: the recording is here.
QPixmap audio(qreal alpha)
{
    return drawing(34, 14, [&](QPainter &p) {
        p.setOpacity(alpha);
        p.setPen(Qt::NoPen);
        p.setBrush(IconColor);
        const int heights[] = {4, 8, 12, 6, 10, 14, 8, 4, 10, 6, 12, 4};
        for (int i = 0; i < 12; ++i) {
            // Each bar is centred vertically: a height of 14 runs from 0 to 14, a height of 4 from
            // 5 to 9. The last bar spans 31.25 to 32.75, inside the width of 34.
            const qreal h = heights[i];
            p.drawRoundedRect(QRectF(1 + i * 2.75, (14 - h) / 2, 1.5, h), 0.75, 0.75);
        }
    });
}

// An arrow onto a line: the recording is in the cloud only.
QPixmap notDownloaded()
{
    return drawing(14, 14, [&](QPainter &p) {
        p.setPen(QPen(IconColor, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(7, 1.5), QPointF(7, 9));
        p.drawPolyline(QPolygonF({QPointF(3.5, 6), QPointF(7, 9.5), QPointF(10.5, 6)}));
        p.drawLine(QPointF(2.5, 12.5), QPointF(11.5, 12.5));
    });
}

// Three quarters of a ring, turned by the player while it downloads.
QPixmap loading()
{
    return drawing(14, 14, [&](QPainter &p) {
        p.setPen(QPen(IconColor, 1.6, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This arc starts at the top and runs through the left and bottom to the right, leaving
        // the upper right quarter open. Its centre (7, 7) is the middle of the image, so it turns
        // without wobbling.
        p.drawArc(QRectF(2, 2, 10, 10), 90 * 16, 270 * 16);
    });
}

QPixmap bubbleBackground(int width, int height, qreal radius)
{
    return drawing(width, height, [&](QPainter &p) {
        QLinearGradient gradient(0, 0, 0, height);
        gradient.setColorAt(0, BubbleTop);
        gradient.setColorAt(1, BubbleBottom);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(QRectF(0, 0, width, height), radius, radius);
    });
}

QPixmap bubbleArrow()
{
    return drawing(18, 12, [&](QPainter &p) {
        QPainterPath arrow;
        arrow.moveTo(0, 0);
        arrow.lineTo(18, 0);
        arrow.lineTo(9, 11);
        arrow.closeSubpath();
        // The gradient's end colour makes the arrow match the lower edge of a bubble.
        p.fillPath(arrow, BubbleBottom);
    });
}

// A name without a branch here gives a null pixmap, so a new name needs one unless the bundle is
// sure to have its image.
QPixmap drawn(const QString &name)
{
    using namespace QNVoiceArtwork;
    if (name == PlayImage)
        return play(1.0);
    if (name == PlayDisabledImage)
        return play(0.35);
    if (name == PauseImage)
        return pause();
    if (name == AudioImage)
        return audio(1.0);
    if (name == AudioDisabledImage)
        return audio(0.35);
    if (name == NotDownloadedImage)
        return notDownloaded();
    if (name == LoadingImage)
        return loading();
    if (name == BubbleArrowImage)
        return bubbleArrow();
    if (name == BubbleCompactImage)
        return bubbleBackground(60, 40, 16);
    if (name == BubbleTallImage)
        return bubbleBackground(40, 40, 12);
    return {};
}

} // namespace

namespace QNVoiceArtwork {

// Null results are cached too, so an unknown name is looked up only once. An entry stays until the
// process ends, and the cache has no lock.
QPixmap image(const QString &name)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    QPixmap pixmap = QNBundle::image(name, Scale);
    if (pixmap.isNull())
        pixmap = drawn(name);
    cache.insert(name, pixmap);
    return pixmap;
}

} // namespace QNVoiceArtwork
