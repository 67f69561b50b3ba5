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
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(1.0);
    painter.drawImage(target, image());
    QPainterPath border;
    border.addRect(target);
    ZVViewDrawing::strokeInside(painter, border, QColor(0, 0, 0, qRound(0.14 * 255)), 1.0);
    painter.restore();
}
