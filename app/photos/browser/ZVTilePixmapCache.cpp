/*
 * Keeps one rendered picture and replays it while key, size and scale hold. Each draw first asks
 * deviceScaleOf whether the painter's transform can be served by a pixmap; if not, render runs
 * straight on the painter, moved so that it still sees a rectangle at (0, 0).
 */
#include "photos/browser/ZVTilePixmapCache.h"

#include <QPainter>
#include <cmath>

std::optional<qreal> ZVTilePixmapCache::deviceScaleOf(const QPainter &painter)
{
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale)
        return std::nullopt;
    const qreal scale = transform.m11();
    // A mirrored axis gives a negative factor and unequal axes differ here; both fall back to live
    // drawing.
    if (scale <= 0 || !qFuzzyCompare(scale, transform.m22()))
        return std::nullopt;
    return scale;
}

void ZVTilePixmapCache::draw(QPainter &painter, const QRectF &target, const Key &key, const Render &render)
{
    if (target.isEmpty())
        return;
    const std::optional<qreal> scale = deviceScaleOf(painter);
    if (!scale) {
        painter.save();
        painter.translate(target.topLeft());
        render(painter, QRectF(QPointF(0, 0), target.size()));
        painter.restore();
        return;
    }
    if (m_pixmap.isNull() || !(m_key == key) || m_size != target.size() || !qFuzzyCompare(m_scale, *scale)) {
        // Rounding up keeps a partly covered last pixel. The small subtraction absorbs
        // floating-point noise: 100 * 1.1 comes out just above 110 and would otherwise give 111.
        const QSize pixels(int(std::ceil(target.width() * *scale - 1e-6)),
                           int(std::ceil(target.height() * *scale - 1e-6)));
        QPixmap pixmap(pixels);
        pixmap.setDevicePixelRatio(*scale);
        pixmap.fill(Qt::transparent);
        {
            QPainter face(&pixmap);
            // A new painter starts with defaults, so hints and font are copied; render must set
            // its own pen and brush.
            face.setRenderHints(painter.renderHints());
            face.setFont(painter.font());
            render(face, QRectF(QPointF(0, 0), target.size()));
        }
        m_pixmap = pixmap;
        m_key = key;
        m_size = target.size();
        m_scale = *scale;
        ++m_renderCount;
    }
    // A blit: the pixmap already has the device's pixels, nothing to filter.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(target.topLeft(), m_pixmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void ZVTilePixmapCache::clear()
{
    // The render count survives clearing.
    m_pixmap = QPixmap();
    m_key = Key();
    m_size = QSizeF();
    m_scale = 0;
}
