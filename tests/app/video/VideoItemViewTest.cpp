// The video tile: where its badge and duration text go for each tile size,
// the badge's own tool tip (and none elsewhere), no panorama badge, and the
// duration drawn only when there is one.

#include "content/ZVViewModel.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "video/ZVVideoItemView.h"

#include "Categories/NSImage+FinderImage.h"
#include "platform/Localization.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct TileCase
{
    const char *name;
    int side;
    qreal inset;
};

class VideoTileGeometryTest : public ::testing::TestWithParam<TileCase>
{
};

TEST_P(VideoTileGeometryTest, BadgeSitsInTheThumbnailsLowerLeftCorner)
{
    const TileCase &c = GetParam();
    ZVVideoItemView tile;
    tile.resize(c.side, c.side);
    const QImage icon = NSImageFinderImage::imageNamed(ZVVideoItemView::VideoIconName);
    ASSERT_FALSE(icon.isNull());
    const QSizeF iconSize = icon.deviceIndependentSize();
    const QRectF image(c.inset, c.inset, c.side - 2 * c.inset, c.side - 2 * c.inset);
    EXPECT_EQ(tile.imageRect(), image);
    const QRectF badge = tile.videoRect();
    EXPECT_EQ(badge,
              QRectF(image.x() + 14, image.bottom() - 32, std::trunc(iconSize.width()), std::trunc(iconSize.height())));
    // The text starts one point inside the badge's right edge, five below its top.
    EXPECT_EQ(tile.durationPoint(), QPointF(badge.right() - 1, badge.y() + 5));
    // The tool tip follows the tile's size.
    EXPECT_EQ(tile.toolTipAtPoint(badge.center()), platform::L(QStringLiteral("VideoItem")));
    EXPECT_EQ(tile.toolTipAtPoint(QPointF(c.side - 3, 3)), std::nullopt);
    EXPECT_EQ(tile.toolTipAtPoint(QPointF(badge.right() + 2, badge.center().y())), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Sizes, VideoTileGeometryTest,
                         ::testing::Values(TileCase{"Small", 80, 2}, TileCase{"Middle", 100, 3},
                                           TileCase{"Grid", 155, 4}, TileCase{"Large", 240, 4}),
                         testsupport::CaseName());

TEST(VideoItemViewTest, BadgeToolTipTagIsTheTilesOwn)
{
    ZVVideoItemView tile;
    ZVVideoItemView other;
    EXPECT_NE(tile.videoTooltipTag(), other.videoTooltipTag());
    EXPECT_EQ(tile.viewStringForToolTipPointUserData(&tile, tile.videoTooltipTag(), {}, nullptr),
              platform::L(QStringLiteral("VideoItem")));
    EXPECT_EQ(tile.viewStringForToolTipPointUserData(&tile, other.videoTooltipTag(), {}, nullptr), std::nullopt);
    // A panorama-shaped video keeps the photo tile's own tool-tip answer for its tag.
    tile.setIsPanorama(true);
    ASSERT_NE(tile.panoramaToolTipTag(), 0);
    EXPECT_TRUE(tile.viewStringForToolTipPointUserData(&tile, tile.panoramaToolTipTag(), {}, nullptr).has_value());
}

TEST(VideoItemViewTest, PanoramaVideoDrawsNoPanoramaBadge)
{
    ZVVideoItemView tile;
    tile.resize(155, 155);
    tile.setIsPanorama(true);
    QImage canvas(155, 155, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        tile.drawPanoramaIcon(painter);
    }
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            ASSERT_EQ(qAlpha(canvas.pixel(x, y)), 0) << x << "," << y;
}

// Counts the nearly white pixels right of the badge, where the text goes.
int whitePixelsRightOfBadge(ZVVideoItemView &tile)
{
    QImage black(150, 150, QImage::Format_RGB32);
    black.fill(Qt::black);
    tile.setImage(black);
    QImage canvas(tile.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        tile.drawRect(painter);
    }
    const QRectF badge = tile.videoRect();
    int white = 0;
    for (int y = int(badge.top()); y < int(badge.bottom()); ++y)
        for (int x = int(badge.right()); x < int(badge.right()) + 40 && x < canvas.width(); ++x) {
            const QRgb pixel = canvas.pixel(x, y);
            if (qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200)
                ++white;
        }
    return white;
}

TEST(VideoItemViewTest, DurationIsDrawnOnlyWhenSet)
{
    ZVVideoItemView tile;
    tile.resize(155, 155);
    EXPECT_EQ(whitePixelsRightOfBadge(tile), 0);
    tile.setDuration(QStringLiteral("12:34"));
    EXPECT_EQ(tile.duration(), QStringLiteral("12:34"));
    EXPECT_GT(whitePixelsRightOfBadge(tile), 10);
    tile.setDuration(std::nullopt);
    EXPECT_EQ(whitePixelsRightOfBadge(tile), 0);
}

} // namespace

namespace {

// A poster frame smaller than the tile, as phones keep them for videos: its
// square thumbnail fits it into white bands, never enlarges it to cover the
// square, and the tile's length keeps a dark backing of its own, so the white
// text reads on the white as on the picture.
struct PosterCase
{
    const char *name;
    QSize poster;
    QPoint band; // a point of the square thumbnail on a white band
};

class VideoTilePosterTest : public ::testing::TestWithParam<PosterCase>
{
};

int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST_P(VideoTilePosterTest, ThePosterIsFittedIntoWhiteAndTheLengthKeepsItsDarkBacking)
{
    const QColor picture(20, 40, 160);
    QImage poster(GetParam().poster, QImage::Format_RGB32);
    poster.fill(picture);
    const QImage square = ZVViewModel::squareImageWithImageFaceDetection(poster, false);
    ASSERT_EQ(square.size(), QSize(ZVViewModel::ThumbnailSide, ZVViewModel::ThumbnailSide));
    EXPECT_LT(distance(square.pixelColor(GetParam().band), Qt::white), 10) << "no white band";
    EXPECT_LT(distance(square.pixelColor(square.rect().center()), picture), 40);

    ZVVideoItemView tile;
    tile.resize(155, 155);
    tile.setImage(square);
    tile.setDuration(QStringLiteral("0:04"));
    const QImage shot = tile.grab().toImage();
    const QRectF backing = tile.durationBackingRect();
    ASSERT_FALSE(backing.isEmpty());
    // The thumbnail's own colour under a point of the tile.
    const QRectF image = tile.imageRect();
    const auto thumbnailAt = [&](const QPoint &at) {
        const QPointF inSquare = (QPointF(at) - image.topLeft()) * (square.width() / image.width());
        return square.pixelColor(inSquare.toPoint());
    };
    // Inside the backing right of the text it is dark, whatever lies under
    // it; just past it the thumbnail shows as it is.
    const QPoint inside(int(backing.right()) - 1, int(backing.center().y()));
    EXPECT_GT(distance(shot.pixelColor(inside), Qt::white), 300) << qPrintable(shot.pixelColor(inside).name());
    EXPECT_GT(distance(shot.pixelColor(inside), thumbnailAt(inside)), 60);
    const QPoint past(int(backing.right()) + 3, int(backing.center().y()));
    EXPECT_LT(distance(shot.pixelColor(past), thumbnailAt(past)), 40) << qPrintable(shot.pixelColor(past).name());
}

INSTANTIATE_TEST_SUITE_P(Posters, VideoTilePosterTest,
                         ::testing::Values(PosterCase{"Wide", QSize(160, 90), QPoint(75, 3)},
                                           PosterCase{"Tall", QSize(72, 128), QPoint(3, 75)},
                                           PosterCase{"Tiny", QSize(32, 18), QPoint(75, 3)}),
                         testsupport::CaseName());

} // namespace
