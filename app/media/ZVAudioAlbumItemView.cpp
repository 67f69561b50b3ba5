#include "media/ZVAudioAlbumItemView.h"

#include "Categories/NSImage+FinderImage.h"
#include "Views/ZVViewDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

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

void ZVAudioAlbumItemView::drawImage(QPainter &painter)
{
    if (image().isNull())
        setImage(NSImageFinderImage::imageNamed(QStringLiteral("audioAlbum")));
    if (image().isNull())
        return;
    const QRectF target = imageRect();
    const Shadow shadow = shadowForSelected(selected());
    painter.save();
    // A soft shadow with no offset: rings that fade out over the blur radius.
    const int rings = int(std::ceil(shadow.blurRadius));
    for (int i = rings; i >= 1; --i) {
        const double grow = shadow.blurRadius * i / rings;
        QColor color(0, 0, 0);
        color.setAlphaF(shadow.alpha / (rings + 1));
        painter.fillRect(target.adjusted(-grow, -grow, grow, grow), color);
    }
    painter.setOpacity(1.0);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (target.size() * ratio).toSize();
    if (m_scaled.isNull() || m_scaledFrom != image().cacheKey() || m_scaled.size() != pixels) {
        m_scaled = image().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(ratio);
        m_scaledFrom = image().cacheKey();
    }
    painter.drawImage(target.topLeft(), m_scaled);
    QPainterPath border;
    border.addRect(target);
    ZVViewDrawing::strokeInside(painter, border, QColor(0, 0, 0, qRound(0.14 * 255)), 1.0);
    painter.restore();
}
