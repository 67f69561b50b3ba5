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

// A poster frame smaller than the tile, as phones keep them for videos:
// the tile's thumbnail made from it covers the tile, so the length is
// drawn on the picture and not on white bands around it.
struct PosterCase
{
    const char *name;
    QSize poster;
};

class VideoTilePosterTest : public ::testing::TestWithParam<PosterCase>
{
};

TEST_P(VideoTilePosterTest, TheLengthIsDrawnOnThePicture)
{
    const QColor picture(20, 40, 160);
    QImage poster(GetParam().poster, QImage::Format_RGB32);
    poster.fill(picture);
    ZVVideoItemView tile;
    tile.resize(155, 155);
    tile.setImage(ZVViewModel::squareImageWithImageFaceDetection(poster, false));
    tile.setDuration(QStringLiteral("0:04"));
    const QImage shot = tile.grab().toImage();
    const QFontMetricsF metrics(tile.durationAttribute().value(QStringLiteral("font")).value<QFont>());
    const QRectF label(tile.durationPoint(),
                       QSizeF(metrics.horizontalAdvance(QStringLiteral("0:04")), metrics.height()));
    // Right of the text, below it, and near each edge of the thumbnail.
    const QRectF image = tile.imageRect();
    const QPointF centre = image.center();
    for (const QPointF at :
         {QPointF(label.right() + 6, label.center().y()), QPointF(label.center().x(), label.bottom() + 2),
          QPointF(centre.x(), image.bottom() - 4), QPointF(centre.x(), image.top() + 4),
          QPointF(image.left() + 4, centre.y()), QPointF(image.right() - 4, centre.y())}) {
        const QColor seen = shot.pixelColor(at.toPoint());
        EXPECT_LT(std::abs(seen.red() - picture.red()) + std::abs(seen.green() - picture.green()) +
                      std::abs(seen.blue() - picture.blue()),
                  40)
            << "at " << at.x() << "," << at.y() << ": " << qPrintable(seen.name());
    }
}

INSTANTIATE_TEST_SUITE_P(Posters, VideoTilePosterTest,
                         ::testing::Values(PosterCase{"Wide", QSize(160, 90)}, PosterCase{"Tall", QSize(72, 128)},
                                           PosterCase{"Tiny", QSize(32, 18)}),
                         testsupport::CaseName());

} // namespace
