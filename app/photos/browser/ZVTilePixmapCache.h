#pragma once
// One tile's drawing kept as a pixmap at the device scale it was painted at,
// so that repainting a tile whose look did not change (the grid scrolled, a
// neighbour was selected, the header slid over it) is a single blit instead of
// scaling the thumbnail, stroking its frame and laying out its caption again.
//
// The pixmap is remade whenever anything it shows may differ: the key (the
// caller puts in it the image's cache key and every other state the drawing
// depends on), the logical size of the target, or the painter's device scale
// (a window moved to a screen of another pixel ratio, or a render into an
// image of another ratio). A painter that rotates or shears gets the drawing
// live, as it would without the cache. The render function draws into a
// transparent pixmap whose logical rectangle is (0, 0, size); it must draw
// nothing outside that rectangle, since the blit shows nothing outside it.
// Main thread only (pixmaps are).

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

class QPainter;

class ZVTilePixmapCache
{
public:
    // Everything besides size and scale that the drawing depends on.
    struct Key
    {
        qint64 imageKey = 0;
        QString text;
        quint32 flags = 0;
        bool operator==(const Key &other) const = default;
    };
    using Render = std::function<void(QPainter &painter, const QRectF &rect)>;

    // The painter's device pixels per logical unit when its transform is a
    // plain uniform scale and translation; none otherwise.
    static std::optional<qreal> deviceScaleOf(const QPainter &painter);

    // Draws the tile part at `target`: from the kept pixmap when key, size and
    // scale match it, else after rendering it anew (or live, see above).
    void draw(QPainter &painter, const QRectF &target, const Key &key, const Render &render);
    // Forgets the pixmap (a tile going back to its pool keeps no picture).
    void clear();
    bool isEmpty() const { return m_pixmap.isNull(); }
    // How many times the pixmap was made; tests read it to see a blit was used.
    quint64 renderCount() const { return m_renderCount; }

private:
    QPixmap m_pixmap;
    Key m_key;
    QSizeF m_size;
    qreal m_scale = 0;
    quint64 m_renderCount = 0;
};
