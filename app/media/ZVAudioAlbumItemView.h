#pragma once
// The album tile of the music albums grid: the photo album tile (title,
// song count, selection frame, rename) with a square artwork area of its
// own: a 180 x 180 frame centred at the top of the tile, the artwork inset
// by 5 inside it with a soft shadow and a hairline border, and the
// "audioAlbum" picture while the album has no artwork. A selected tile's
// shadow is lighter and tighter than an unselected one's.

#include "photos/browser/ZVPhotoAlbumItemView.h"

class ZVAudioAlbumItemView : public ZVPhotoAlbumItemView
{
    Q_OBJECT
public:
    static constexpr double ArtworkSide = 180;
    static constexpr double ArtworkInset = 5;

    struct Shadow
    {
        double blurRadius;
        double alpha;
    };
    static Shadow shadowForSelected(bool selected);

    Q_INVOKABLE explicit ZVAudioAlbumItemView(QWidget *parent = nullptr);

    QRectF imageFrameRect() const override;
    QRectF imageRect() const override;
    void drawImage(QPainter &painter) override;

private:
    // The artwork scaled once to its drawn size, so a scroll repaints
    // without scaling every picture again.
    QImage m_scaled;
    qint64 m_scaledFrom = 0;
};
