// The artwork of an album tile as it lands on screen: the picture inside
// its frame, the soft shadow around it and the hairline over its edge, at
// the screen's scale and at twice it, and drawn live when the tile does not
// sit on whole pixels.

#include "media/ZVAudioAlbumItemView.h"
#include "support/CaseName.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QColor Artwork(200, 40, 40);

QImage artwork()
{
    QImage image(180, 180, QImage::Format_RGB32);
    image.fill(Artwork);
    return image;
}

// The tile drawn over white at the given device scale and offset (in points).
QImage drawn(ZVAudioAlbumItemView &tile, qreal scale, QPointF offset = {})
{
    QImage canvas((QSizeF(tile.size()) * scale).toSize() + QSize(8, 8) * scale, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(scale);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.translate(offset);
    tile.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return canvas;
}

// The device pixel that holds the point.
QColor pixelAt(const QImage &image, qreal scale, QPointF point)
{
    return image.pixelColor(int(std::floor(point.x() * scale)), int(std::floor(point.y() * scale)));
}

int grey(const QColor &color)
{
    return qGray(color.rgb());
}

struct ScaleCase
{
    const char *label;
    qreal scale;
};

class MusicAlbumTileDrawingTest : public ::testing::TestWithParam<ScaleCase>
{
protected:
    void SetUp() override
    {
        tile.resize(182, 215);
        tile.setTitle(QStringLiteral("Album"));
        tile.setImage(artwork());
    }
    ZVAudioAlbumItemView tile;
};

TEST_P(MusicAlbumTileDrawingTest, ArtworkSitsInItsFrameWithAShadowOutsideAndAHairlineOnItsEdge)
{
    const qreal scale = GetParam().scale;
    const QImage image = drawn(tile, scale);
    const QRectF art = tile.imageRect();
    const qreal px = 1.0 / scale;

    // Inside: the picture itself.
    const QColor middle = pixelAt(image, scale, art.center());
    EXPECT_NEAR(middle.red(), Artwork.red(), 2);
    EXPECT_NEAR(middle.green(), Artwork.green(), 2);
    // The first pixel row inside the edge carries the hairline: darker than the picture.
    const QColor edge = pixelAt(image, scale, QPointF(art.center().x(), art.top() + px / 2));
    EXPECT_LT(edge.red(), middle.red() - 10);
    // Just outside: shadow, darker than the white under it; well outside: white.
    for (const QPointF outside :
         {QPointF(art.left() - px / 2, art.center().y()), QPointF(art.right() + px / 2, art.center().y()),
          QPointF(art.center().x(), art.bottom() + px / 2)}) {
        const int shade = grey(pixelAt(image, scale, outside));
        EXPECT_LT(shade, 250) << outside.x() << "," << outside.y();
        EXPECT_GT(shade, 180) << outside.x() << "," << outside.y();
    }
    EXPECT_EQ(grey(pixelAt(image, scale, QPointF(art.left() - 3, art.center().y()))), 255);
}

TEST_P(MusicAlbumTileDrawingTest, ATileOffWholePixelsStillShowsItsPictureAndShadow)
{
    const qreal scale = GetParam().scale;
    const QImage aligned = drawn(tile, scale);
    const QImage shifted = drawn(tile, scale, QPointF(0.25, 0.25));
    const QRectF art = tile.imageRect();
    EXPECT_EQ(pixelAt(shifted, scale, art.center() + QPointF(0.25, 0.25)), pixelAt(aligned, scale, art.center()));
    EXPECT_LT(grey(pixelAt(shifted, scale, QPointF(art.left() - 0.5, art.center().y()))), 250);
    EXPECT_EQ(grey(pixelAt(shifted, scale, QPointF(art.left() - 3, art.center().y()))), 255);
}

TEST_P(MusicAlbumTileDrawingTest, SelectingAndDeselectingComesBackToTheSameLook)
{
    const qreal scale = GetParam().scale;
    const QImage before = drawn(tile, scale);
    tile.setSelected(true);
    const QImage selected = drawn(tile, scale);
    tile.setSelected(false);
    EXPECT_NE(selected, before);
    EXPECT_EQ(drawn(tile, scale), before);
}

INSTANTIATE_TEST_SUITE_P(Scales, MusicAlbumTileDrawingTest,
                         ::testing::Values(ScaleCase{"ScreenScale", 1.0}, ScaleCase{"DoubleScale", 2.0}),
                         testsupport::CaseName());

} // namespace
