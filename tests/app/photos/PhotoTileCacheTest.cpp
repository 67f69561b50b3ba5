// The photo and album tiles keep their drawing between paints; what they show
// must still follow every change a tile goes through in the grid: reuse for
// another photo, a thumbnail that arrives late or is replaced, a caption, an
// error, a new size, a screen of another pixel ratio. Each case compares the
// tile after its history with a tile made fresh in the final state, at the
// final pixel ratio.

#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "photos/browser/ZVPhotoItemView.h"

#include "content/ZVViewModel.h"
#include "support/CaseName.h"

#include <QApplication>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A single flat colour looks the same at whatever size it is drawn, so it suits the cases where
// the colour counts and not the scaling.
QImage solid(const QColor &colour, int side = 96)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// One-pixel black and white columns: smoothed to grey when the thumbnail is
// drawn at half its size, still striped when it is drawn pixel for pixel.
QImage stripes(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    // Even columns are black and odd ones white: column 92 is black, column 93 white. The test of
    // the drawing at the screen's pixels relies on this parity.
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            image.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// What the tile shows, drawn over white at the given pixel ratio.
QImage shot(QWidget &tile, qreal ratio)
{
    // The image is measured in device pixels, so a 150 px tile at ratio 2 gives 300 x 300. Setting
    // the ratio on it lets the tile go on painting in its own logical coordinates.
    QImage image((QSizeF(tile.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    // render() paints at once, without waiting for the event loop, so a call to shot() is a real
    // paint in the tile's history. DrawChildren without DrawWindowBackground leaves the widget's
    // background out, and pixels the tile does not paint stay white.
    tile.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Counts pixels that differ by any amount, with no tolerance. Images of different size give -1,
// which fails a check for 0 and passes a check for a difference.
qint64 differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    qint64 count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// The same object for the whole run, created on first use, so the tile with a history and the
// fresh tile stand for one and the same photo.
const ZVViewModelPtr &photoA()
{
    static const ZVViewModelPtr photo = ZVViewModel::create<ZVViewModel>();
    return photo;
}

// A second object, distinct from photoA(): setting it on a tile that holds photoA() is what counts
// as reuse for another photo.
const ZVViewModelPtr &photoB()
{
    static const ZVViewModelPtr photo = ZVViewModel::create<ZVViewModel>();
    return photo;
}

// A thumbnail its maker keeps drawing into and sets again.
QImage g_sharedThumbnail;

// A history in two steps: `before` and a paint at firstRatio, then `change` and a paint at
// finalRatio. `state` alone must bring a new tile to the same end as `before` and `change`
// together, or the test compares tiles that were never meant to match.
struct PhotoCacheCase
{
    const char *name;
    qreal firstRatio;
    // The tile's life before the last change, drawn once at firstRatio.
    std::function<void(ZVPhotoItemView &)> before;
    // Equal to firstRatio when the tile itself changes. Where it differs, the ratio is the change
    // under test and `change` is empty.
    qreal finalRatio;
    // The last change; a fresh tile gets `state` only.
    std::function<void(ZVPhotoItemView &)> change;
    std::function<void(ZVPhotoItemView &)> state;
};

class PhotoTileCacheTest : public ::testing::TestWithParam<PhotoCacheCase>
{
};

// The tile is shown before it has a photo, so the setters that follow act on a visible tile. The
// default side of 150 leaves 142 px for the image, half of stripes(284).
std::unique_ptr<ZVPhotoItemView> shownTile(int side = 150)
{
    auto tile = std::make_unique<ZVPhotoItemView>();
    tile->resize(side, side);
    tile->show();
    return tile;
}

TEST_P(PhotoTileCacheTest, tileAfterItsHistoryShowsWhatAFreshTileShows)
{
    const PhotoCacheCase c = GetParam();
    auto tile = shownTile();
    c.before(*tile);
    // This paint gives the tile a drawing to keep. Without it the change would meet a tile that
    // has nothing stale to show, and the case would prove nothing.
    const QImage first = shot(*tile, c.firstRatio);
    c.change(*tile);
    const QImage after = shot(*tile, c.finalRatio);

    // Made only now and painted once, at the final ratio, so no earlier drawing can reach the
    // expected image.
    auto fresh = shownTile();
    c.state(*fresh);
    const QImage expected = shot(*fresh, c.finalRatio);
    EXPECT_EQ(differingPixels(after, expected), 0);
    // The case changes what is seen, so a kept stale drawing would fail it.
    if (c.firstRatio == c.finalRatio) {
        // At unequal ratios the two images differ in size and the count is -1 whatever they show,
        // so the comparison is made only at equal ratios.
        EXPECT_NE(differingPixels(first, expected), 0);
    }
}

void showA(ZVPhotoItemView &tile, const QImage &image)
{
    // The photo goes first: setting a different photo clears the image, so in the reverse order
    // the thumbnail would be lost.
    tile.setRepresentedObject(photoA());
    tile.setImage(image);
}

// Flat colours serve the changes of content, stripes those of size and ratio, where a kept drawing
// merely stretched or shrunk would differ from one scaled afresh. The last two cases leave the
// tile alone and change the ratio, once up and once down.
INSTANTIATE_TEST_SUITE_P(
    Changes, PhotoTileCacheTest,
    ::testing::Values(
        PhotoCacheCase{"reusedForAnotherPhotoWithItsThumbnail", 1, [](auto &t) { showA(t, solid(Qt::red)); }, 1,
                       [](auto &t) {
                           t.setRepresentedObject(photoB());
                           t.setImage(solid(Qt::blue));
                       },
                       [](auto &t) {
                           t.setRepresentedObject(photoB());
                           t.setImage(solid(Qt::blue));
                       }},
        PhotoCacheCase{"reusedForAnotherPhotoBeforeItsThumbnailArrives", 1, [](auto &t) { showA(t, solid(Qt::red)); },
                       1, [](auto &t) { t.setRepresentedObject(photoB()); },
                       [](auto &t) { t.setRepresentedObject(photoB()); }},
        PhotoCacheCase{"thumbnailArrivesLater", 1, [](auto &t) { t.setRepresentedObject(photoA()); }, 1,
                       [](auto &t) { t.setImage(solid(Qt::red)); }, [](auto &t) { showA(t, solid(Qt::red)); }},
        PhotoCacheCase{"thumbnailReplaced", 1, [](auto &t) { showA(t, solid(Qt::red)); }, 1,
                       [](auto &t) { t.setImage(solid(Qt::blue)); }, [](auto &t) { showA(t, solid(Qt::blue)); }},
        PhotoCacheCase{"thumbnailRedrawnInPlaceAndSetAgain", 1,
                       [](auto &t) {
                           // Filled again at the start of the case, because the last step leaves
                           // the variable green and a repeated run must begin with red.
                           g_sharedThumbnail = solid(Qt::red);
                           showA(t, g_sharedThumbnail);
                       },
                       1,
                       [](auto &t) {
                           // QImage shares its pixels between copies until one is written to, so
                           // painting here leaves earlier copies red. The same variable then comes
                           // back with new pixels, and the tile has to notice that.
                           QPainter painter(&g_sharedThumbnail);
                           painter.fillRect(g_sharedThumbnail.rect(), Qt::green);
                           // Ends the painting before the image is handed on, so that no painter
                           // is still active on it when the tile receives it.
                           painter.end();
                           t.setImage(g_sharedThumbnail);
                       },
                       [](auto &t) { showA(t, solid(Qt::green)); }},
        PhotoCacheCase{"captionAppears", 1, [](auto &t) { showA(t, solid(Qt::red)); }, 1,
                       [](auto &t) { t.setImageLabel(QStringLiteral("Remain 3 days")); },
                       [](auto &t) {
                           showA(t, solid(Qt::red));
                           t.setImageLabel(QStringLiteral("Remain 3 days"));
                       }},
        PhotoCacheCase{"captionChanges", 1,
                       [](auto &t) {
                           showA(t, solid(Qt::red));
                           t.setImageLabel(QStringLiteral("Remain 3 days"));
                       },
                       1, [](auto &t) { t.setImageLabel(QStringLiteral("To delete")); },
                       [](auto &t) {
                           showA(t, solid(Qt::red));
                           t.setImageLabel(QStringLiteral("To delete"));
                       }},
        PhotoCacheCase{"captionGoes", 1,
                       [](auto &t) {
                           showA(t, solid(Qt::red));
                           t.setImageLabel(QStringLiteral("Remain 3 days"));
                       },
                       1, [](auto &t) { t.setImageLabel(QString()); }, [](auto &t) { showA(t, solid(Qt::red)); }},
        PhotoCacheCase{"thumbnailFails", 1, [](auto &t) { showA(t, solid(Qt::red)); }, 1,
                       [](auto &t) { t.setError(QStringLiteral("unreadable")); },
                       [](auto &t) {
                           // The thumbnail stays set beside the error, as in the history, so the
                           // tile must let the error decide what is drawn.
                           showA(t, solid(Qt::red));
                           t.setError(QStringLiteral("unreadable"));
                       }},
        PhotoCacheCase{"tileResized", 1, [](auto &t) { showA(t, stripes(284)); }, 1,
                       [](auto &t) {
                           // Two sizes with no paint in between: the drawing kept from 150 px must
                           // give way to one for 96 px, and the step at 100 px must leave no
                           // trace.
                           t.resize(100, 100);
                           t.resize(96, 96);
                       },
                       [](auto &t) {
                           t.resize(96, 96);
                           showA(t, stripes(284));
                       }},
        PhotoCacheCase{"screenOfTwiceThePixelRatio", 1, [](auto &t) { showA(t, stripes(284)); }, 2, [](auto &) {},
                       [](auto &t) { showA(t, stripes(284)); }},
        PhotoCacheCase{"backToTheFirstPixelRatio", 2, [](auto &t) { showA(t, stripes(284)); }, 1, [](auto &) {},
                       [](auto &t) { showA(t, stripes(284)); }}),
    testsupport::CaseName());

TEST(PhotoTileCacheDrawingTest, thumbnailIsDrawnAtTheScreensPixelsNotEnlargedFromASmallerDrawing)
{
    auto tile = shownTile();
    showA(*tile, stripes(284));
    const QImage single = shot(*tile, 1);
    // Painted second on the same tile, when a drawing for ratio 1 is already kept. Enlarging that
    // one would give grey, since its stripes are already averaged.
    const QImage twice = shot(*tile, 2);
    // 150 px tile, 4 px inset: the 284 px stripes fill 142 px at ratio 1
    // (averaged to grey) and 284 device pixels at ratio 2 (each stripe kept).
    const QRgb a = twice.pixel(100, 150);
    // At ratio 2 the inset is 8 device pixels, so x = 100 falls on thumbnail column 92 (black) and
    // x = 101 on column 93 (white): a grey difference near 255, well over the limit of 200.
    const QRgb b = twice.pixel(101, 150);
    EXPECT_GT(std::abs(qGray(a) - qGray(b)), 200) << qGray(a) << " " << qGray(b);
    EXPECT_LT(std::abs(qGray(single.pixel(50, 75)) - qGray(single.pixel(51, 75))), 60);
}

TEST(PhotoTileCacheDrawingTest, aTileThatOnlyMovesOrIsSelectedRepaintsFromItsKeptDrawing)
{
    auto tile = shownTile();
    showA(*tile, stripes(284));
    tile->setImageLabel(QStringLiteral("Remain 3 days"));
    const QImage first = shot(*tile, 1);
    // Photo, caption and first paint together cost one render. The count is the baseline for the
    // checks that follow.
    ASSERT_EQ(tile->faceCache().renderCount(), 1u);

    tile->move(300, 40);
    EXPECT_EQ(differingPixels(shot(*tile, 1), first), 0);
    tile->setSelected(true);
    const QImage selected = shot(*tile, 1);
    EXPECT_NE(differingPixels(selected, first), 0); // the ring is drawn
    tile->setSelected(false);
    EXPECT_EQ(differingPixels(shot(*tile, 1), first), 0);
    // Five paints and still one render: the ring changed the picture without a new render, so it
    // is drawn over the kept drawing and is not part of it.
    EXPECT_EQ(tile->faceCache().renderCount(), 1u);
}

TEST(PhotoTileCacheDrawingTest, aTileGoingBackToItsPoolDropsItsDrawingWithItsPhoto)
{
    auto tile = shownTile();
    showA(*tile, solid(Qt::red));
    shot(*tile, 1);
    ASSERT_FALSE(tile->faceCache().isEmpty());
    // No paint follows before the check, so it is the setter itself that empties the cache.
    tile->setRepresentedObject(photoB());
    EXPECT_TRUE(tile->faceCache().isEmpty());
}

// Unlike PhotoCacheCase this holds plain values, because the album cases vary only in cover, width
// and ratio, and the test applies them in a fixed order.
struct AlbumCacheCase
{
    const char *name;
    qreal firstRatio;
    QImage firstCover;
    qreal finalRatio;
    QImage finalCover;
    int finalWidth;
};

class PhotoTileAlbumCacheTest : public ::testing::TestWithParam<AlbumCacheCase>
{
};

// Height, title and number are the same for both tiles, so a difference can come only from the
// cover, the width or the ratio.
std::unique_ptr<ZVPhotoAlbumItemView> shownAlbumTile(int width)
{
    auto tile = std::make_unique<ZVPhotoAlbumItemView>();
    tile->resize(width, 150);
    tile->setTitle(QStringLiteral("Camera"));
    tile->setNumber(12);
    tile->show();
    return tile;
}

TEST_P(PhotoTileAlbumCacheTest, coverAfterItsHistoryShowsWhatAFreshTileShows)
{
    const AlbumCacheCase c = GetParam();
    auto tile = shownAlbumTile(120);
    tile->setImage(c.firstCover);
    // The picture is not needed; the call is there to make the tile paint and keep the first
    // cover's drawing.
    shot(*tile, c.firstRatio);
    // Applied in each case, even where it changes nothing: coverReplaced goes from 120 to 120,
    // tileWidened from 120 to 140.
    tile->resize(c.finalWidth, 150);
    tile->setImage(c.finalCover);
    const QImage after = shot(*tile, c.finalRatio);

    auto fresh = shownAlbumTile(c.finalWidth);
    fresh->setImage(c.finalCover);
    EXPECT_EQ(differingPixels(after, shot(*fresh, c.finalRatio)), 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, PhotoTileAlbumCacheTest,
                         ::testing::Values(AlbumCacheCase{"coverReplaced", 1, solid(Qt::red), 1, solid(Qt::blue), 120},
                                           AlbumCacheCase{"tileWidened", 1, stripes(200), 1, stripes(200), 140},
                                           AlbumCacheCase{"screenOfTwiceThePixelRatio", 1, stripes(200), 2,
                                                          stripes(200), 120}),
                         testsupport::CaseName());

} // namespace
