#include "media/ZVAudioAlbumItemView.h"

#include "Categories/NSImage+FinderImage.h"
#include "Views/ZVViewDrawing.h"
#include "photos/browser/ZVTilePixmapCache.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

ZVAudioAlbumItemView::ZVAudioAlbumItemView(QWidget *parent) : ZVPhotoAlbumItemView(parent) {}

ZVAudioAlbumItemView::Shadow ZVAudioAlbumItemView::shadowForSelected(bool selected)
{
    return selected ? Shadow{1.3, 0.18} : Shadow{1.8, 0.26};
}

QRectF ZVAudioAlbumItemView::imageFrameRect() const
{
    return QRectF(std::trunc((width() - ArtworkSide) * 0.5), 1, ArtworkSide, ArtworkSide);
}

QRectF ZVAudioAlbumItemView::imageRect() const
{
    return imageFrameRect().adjusted(ArtworkInset, ArtworkInset, -ArtworkInset, -ArtworkInset);
}

namespace {

// A soft shadow with no offset: rings that fade out over the blur radius.
void drawShadow(QPainter &painter, const QRectF &target, const ZVAudioAlbumItemView::Shadow &shadow)
{
    const int rings = int(std::ceil(shadow.blurRadius));
    for (int i = rings; i >= 1; --i) {
        const double grow = shadow.blurRadius * i / rings;
        QColor color(0, 0, 0);
        color.setAlphaF(shadow.alpha / (rings + 1));
        painter.fillRect(target.adjusted(-grow, -grow, grow, grow), color);
    }
}

void drawBorder(QPainter &painter, const QRectF &target)
{
    QPainterPath border;
    border.addRect(target);
    ZVViewDrawing::strokeInside(painter, border, QColor(0, 0, 0, qRound(0.14 * 255)), 1.0);
}

// The parts of the artwork frame that every tile draws alike: the shadow
// under the artwork and the hairline over it, rendered once per look and
// device scale. Drawn live they fill the whole frame several times per tile,
// and the raster engine hands fills that tall to its thread pool: on a
// scroll that hand-off cost more than the drawing. A layer is drawn where
// its pixels meet the device's, so the tile looks exactly as drawn live.
struct FrameLayers
{
    QImage under;
    QImage over;
    // Device pixels the layers reach beyond the artwork on each side.
    int margin = 0;
};

const FrameLayers &frameLayersFor(const ZVAudioAlbumItemView::Shadow &shadow, bool selected, const QSizeF &size,
                                  qreal scale, QPainter::RenderHints hints)
{
    struct Key
    {
        bool selected;
        QSizeF size;
        qreal scale;
        QPainter::RenderHints hints;
    };
    // Painting is on the main thread only; a handful of looks at most.
    static std::vector<std::pair<Key, FrameLayers>> made;
    for (const auto &[key, layers] : made)
        if (key.selected == selected && key.size == size && qFuzzyCompare(key.scale, scale) && key.hints == hints)
            return layers;
    FrameLayers layers;
    layers.margin = int(std::ceil(shadow.blurRadius * scale)) + 1;
    const QSize pixels = QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))) +
                         QSize(2 * layers.margin, 2 * layers.margin);
    const QRectF target(QPointF(layers.margin / scale, layers.margin / scale), size);
    const auto render = [&](const std::function<void(QPainter &)> &draw) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(hints);
        draw(painter);
        return image;
    };
    layers.under = render([&](QPainter &painter) { drawShadow(painter, target, shadow); });
    layers.over = render([&](QPainter &painter) { drawBorder(painter, target); });
    made.emplace_back(Key{selected, size, scale, hints}, layers);
    return made.back().second;
}

// Whether a point falls on a device pixel's corner under a plain scale and
// translation; the scale, when it does.
std::optional<qreal> pixelAlignedScale(const QPainter &painter, const QPointF &point)
{
    const std::optional<qreal> scale = ZVTilePixmapCache::deviceScaleOf(painter);
    if (!scale)
        return std::nullopt;
    const QPointF device = painter.deviceTransform().map(point);
    const auto whole = [](qreal value) { return std::abs(value - std::round(value)) < 1e-6; };
    return whole(device.x()) && whole(device.y()) ? scale : std::nullopt;
}

} // namespace

void ZVAudioAlbumItemView::drawImage(QPainter &painter)
{
    if (image().isNull())
        setImage(NSImageFinderImage::imageNamed(QStringLiteral("audioAlbum")));
    if (image().isNull())
        return;
    const QRectF target = imageRect();
    const Shadow shadow = shadowForSelected(selected());
    painter.save();
    const std::optional<qreal> aligned = pixelAlignedScale(painter, target.topLeft());
    const FrameLayers *layers =
        aligned ? &frameLayersFor(shadow, selected(), target.size(), *aligned, painter.renderHints()) : nullptr;
    // The layers and the scaled artwork have the device's pixels where they
    // are drawn: blits with nothing to filter. Without the smooth hint the
    // raster engine copies them itself instead of spreading each copy over
    // its thread pool.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    if (layers) {
        const qreal margin = layers->margin / *aligned;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target.topLeft() - QPointF(margin, margin), layers->under);
    } else {
        drawShadow(painter, target, shadow);
    }
    painter.setOpacity(1.0);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (target.size() * ratio).toSize();
    if (m_scaled.isNull() || m_scaledFrom != image().cacheKey() || m_scaled.size() != pixels) {
        m_scaled = image().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(ratio);
        m_scaledFrom = image().cacheKey();
    }
    // The artwork is a blit only where the painter's scale is the device's.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !layers || !qFuzzyCompare(*aligned, ratio) ? smooth : false);
    painter.drawImage(target.topLeft(), m_scaled);
    if (layers) {
        const qreal margin = layers->margin / *aligned;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target.topLeft() - QPointF(margin, margin), layers->over);
    } else {
        drawBorder(painter, target);
    }
    painter.restore();
}
