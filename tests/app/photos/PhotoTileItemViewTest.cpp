// The photo tile as a user sees and uses it: thumbnail or placeholder, the
// selection ring by tile size and window state, the star mark (shown, hovered,
// clicked through the real grid), the caption strip, the panorama mark and its
// tool tip, the download pie, and reuse for another photo.

#include "photos/browser/ZVPhotoItemView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Views/ZVPieProgressBar.h"
#include "content/ZVViewModel.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include "PhotoTileTestSupport.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <gtest/gtest.h>

using phototile::near;
using phototile::renderOverWhite;

namespace {

// Far from white, from the greys of ring and placeholder and from the star's yellow, so a single
// pixel tells which layer is on top.
const QColor kPhotoColour(200, 30, 40);
const QColor kStarYellow(0xff, 0xc2, 0x1a);

QImage solidImage(const QColor &colour, int side = 64)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A shown tile of the given side showing a red photo, in a window that is not active.
std::unique_ptr<ZVPhotoItemView> photoTile(int side = 128)
{
    auto tile = std::make_unique<ZVPhotoItemView>();
    tile->resize(side, side);
    tile->show();
    // The photo is set before the image, because setting another photo clears the image.
    tile->setRepresentedObject(ZVViewModel::create<ZVViewModel>());
    tile->setImage(solidImage(kPhotoColour));
    return tile;
}

// Taken from the mark's current geometry, so it stays right for whatever size the tile has. The
// result is in the tile's coordinates and serves both for reading pixels and for clicks.
QPoint starCentre(const ZVPhotoItemView &tile)
{
    return tile.starImageView()->geometry().center();
}

// Sends the event straight to the tile, so the result does not depend on where the real pointer
// is. A type other than Enter is sent as Leave.
void hover(ZVPhotoItemView &tile, QEvent::Type type)
{
    if (type == QEvent::Enter) {
        QEnterEvent event(QPointF(10, 10), tile.mapToGlobal(QPointF(10, 10)), tile.mapToGlobal(QPointF(10, 10)));
        QApplication::sendEvent(&tile, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&tile, &event);
    }
}

// A tile shown in its own active window, as the grid's tiles are.
std::unique_ptr<ZVPhotoItemView> shownActiveTile()
{
    auto tile = photoTile();
    tile->show();
    QApplication::setActiveWindow(tile.get());
    // Activation can arrive later through the event loop, hence the wait. EXPECT is used because
    // ASSERT returns without a value and so cannot stand in a function that returns the tile.
    EXPECT_TRUE(testsupport::waitFor([&] { return tile->isActiveWindow(); }));
    return tile;
}

} // namespace

// The numbers follow from inset and ring width: the image is the side less two insets, and the
// ring starts at inset minus ring width. For side 85 with inset 3 and ring 2 that is 85 - 6 = 79
// and 3 - 2 = 1.
struct RingCase
{
    const char *name;
    int tileSide;
    qreal imageWidth;
    // Where the ring begins, counted from the tile's left edge.
    int ringStart;
};

class PhotoTileRingTest : public ::testing::TestWithParam<RingCase>
{
};

TEST_P(PhotoTileRingTest, selectedTileDrawsItsRingAroundTheImageBySize)
{
    const RingCase c = GetParam();
    auto tile = photoTile(c.tileSide);
    QWidget other;
    other.show();
    // Another window takes the activation, so the ring is expected in grey; in the active window
    // it would be blue.
    QApplication::setActiveWindow(&other);
    tile->setSelected(true);
    EXPECT_EQ(tile->imageRect().width(), c.imageWidth);

    const QImage shot = renderOverWhite(*tile);
    // Halfway down the side the row crosses the ring's left edge away from the corners, and the
    // same value used for x hits the middle of the photo.
    const int middle = c.tileSide / 2;
    const QColor grey = NSColorTandemoTheme::TDItemViewSelectionGrayColor();
    EXPECT_TRUE(near(shot.pixelColor(c.ringStart, middle), grey))
        << shot.pixelColor(c.ringStart, middle).name().toStdString();
    // With a start of 0 there is no pixel to the left of the ring. Only side 85 has a gap, the
    // white column 0.
    if (c.ringStart > 0) {
        EXPECT_TRUE(near(shot.pixelColor(c.ringStart - 1, middle), Qt::white));
    }
    EXPECT_TRUE(near(shot.pixelColor(middle, middle), kPhotoColour));

    tile->setSelected(false);
    const QImage plain = renderOverWhite(*tile);
    // The same pixel is white again without the selection, which shows that it lies outside the
    // image and that the grey came from the ring.
    EXPECT_TRUE(near(plain.pixelColor(c.ringStart, middle), Qt::white));
}

// Sides 84 and 85 lie on either side of the step from inset 2 to 3. At 91 the ring is already 3
// wide where at 85 it is 2, and 128 shows the 4 px inset and ring that other tests here count on.
INSTANTIATE_TEST_SUITE_P(TileSizes, PhotoTileRingTest,
                         ::testing::Values(RingCase{"side84_inset2_ring2", 84, 80, 0},
                                           RingCase{"side85_inset3_ring2", 85, 79, 1},
                                           RingCase{"side91_inset3_ring3", 91, 85, 0},
                                           RingCase{"side128_inset4_ring4", 128, 120, 0}),
                         testsupport::CaseName());

TEST(PhotoTileDrawingTest, ringIsBlueInTheActiveWindowAndGreyOtherwise)
{
    auto inactive = photoTile();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // Both conditions are checked before the colour is: if the tile's window were still active, a
    // blue ring would be right and the failure would mislead.
    ASSERT_TRUE(testsupport::waitFor([&] { return other.isActiveWindow(); }));
    ASSERT_FALSE(inactive->isActiveWindow());
    inactive->setSelected(true);
    EXPECT_TRUE(
        near(renderOverWhite(*inactive).pixelColor(1, 64), NSColorTandemoTheme::TDItemViewSelectionGrayColor()));

    // This tile's window takes the activation from `other`. Column 1 lies inside the ring, which
    // covers columns 0 to 3 at side 128.
    auto active = shownActiveTile();
    active->setSelected(true);
    EXPECT_TRUE(near(renderOverWhite(*active).pixelColor(1, 64), NSColorTandemoTheme::TDItemViewSelectionBlueColor()));
}

TEST(PhotoTileDrawingTest, failedThumbnailShowsThePlaceholderNotTheImage)
{
    auto tile = photoTile();
    EXPECT_TRUE(near(renderOverWhite(*tile).pixelColor(64, 64), kPhotoColour));

    // The image from photoTile() is still set, so this shows that an error outranks an existing
    // thumbnail.
    tile->setError(QStringLiteral("decode failed"));
    const QImage shot = renderOverWhite(*tile);
    EXPECT_TRUE(near(shot.pixelColor(64, 64), QColor(249, 249, 249), 2));
    // The placeholder's frame, inside the image area.
    EXPECT_TRUE(near(shot.pixelColor(4, 64), QColor(225, 225, 225), 4));

    // The second way to the placeholder: the error is cleared first, so that the missing image
    // alone must bring it up.
    tile->setError(std::nullopt);
    tile->setImage(QImage());
    EXPECT_TRUE(near(renderOverWhite(*tile).pixelColor(64, 64), QColor(249, 249, 249), 2));
}

TEST(PhotoTileDrawingTest, captionStripDarkensTheBottomAndCarriesWhiteText)
{
    auto tile = photoTile();
    tile->setImage(solidImage(QColor(120, 200, 120)));
    const QImage without = renderOverWhite(*tile);
    // The label is set explicitly to an empty string, and the whole picture must equal the one
    // taken before any label was set.
    tile->setImageLabel(QString());
    EXPECT_EQ(renderOverWhite(*tile), without) << "an empty caption draws no strip";

    tile->setImageLabel(QStringLiteral("29 days"));
    const QImage with = renderOverWhite(*tile);
    const QRectF strip = tile->imageLabelBgRect();
    // The image area runs from 4 to 124, so a strip 30 high along its bottom starts at 124 - 30 =
    // 94 and is 120 wide.
    EXPECT_EQ(strip, QRectF(4, 94, 120, 30));
    // Close to the strip's left end and inside it. The photo's green is 200 there, so the strip
    // must bring it below 180.
    const QColor stripEdge = with.pixelColor(6, 110);
    EXPECT_LT(stripEdge.green(), 200 - 20) << "the strip darkens the photo";
    EXPECT_TRUE(near(with.pixelColor(64, 60), QColor(120, 200, 120))) << "above the strip the photo is untouched";
    // The bare photo (120, 200, 120) has a lightness of 160, and the strip makes it darker, so
    // pixels above 240 come from the text. The limit of 20 leaves room for differences between
    // fonts.
    int whitePixels = 0;
    for (int x = int(strip.left()); x < int(strip.right()); ++x)
        for (int y = int(strip.top()); y < int(strip.bottom()); ++y)
            whitePixels += with.pixelColor(x, y).lightness() > 240 ? 1 : 0;
    EXPECT_GT(whitePixels, 20) << "the caption's white text";
}

TEST(PhotoTileStarTest, starredTileShowsTheFilledStarOnlyWhenAllowed)
{
    auto tile = photoTile();
    tile->setIsFillStarButtonVisable(true);
    tile->setIsStar(true);
    EXPECT_TRUE(near(renderOverWhite(*tile).pixelColor(starCentre(*tile)), kStarYellow, 30));

    // The photo is starred here too, but the filled mark is not allowed, so the photo's colour
    // must show where the star would be.
    auto hidden = photoTile();
    hidden->setIsFillStarButtonVisable(false);
    hidden->setIsStar(true);
    EXPECT_TRUE(near(renderOverWhite(*hidden).pixelColor(starCentre(*hidden)), kPhotoColour));

    tile->setIsStar(false);
    EXPECT_TRUE(near(renderOverWhite(*tile).pixelColor(starCentre(*tile)), kPhotoColour)) << "unstarring hides it";
}

TEST(PhotoTileStarTest, starMarkSitsInTheLowerLeftAndScalesWithTheTile)
{
    auto tile = photoTile(200);
    // The mark keeps 5 px from the left and bottom edges. At side 200 it is 56 x 46 with its top
    // at 149; at side 100 it is half as large, 28 x 23, with its top at 72.
    EXPECT_EQ(tile->starImageView()->geometry(), QRectF(5, 200 - 5 - 46, 56, 46).toRect());
    tile->resize(100, 100);
    EXPECT_EQ(tile->starImageView()->geometry(), QRectF(5, 100 - 5 - 23, 28, 23).toRect());
}

// The outline needs both the permission and the pointer over the tile. A starred photo's mark must
// not depend on hovering, so the last part sends a Leave to a starred tile.
TEST(PhotoTileStarTest, outlinedStarShowsOnHoverOnlyWhenAllowedAndNeverMovesAStarredMark)
{
    auto tile = shownActiveTile();
    tile->setIsStrokeStarButtonVisable(true);
    tile->setIsStar(false);
    // Taken while no mark is shown; the outline is then recognised by the change at this point,
    // without fixing its colour.
    const QColor before = renderOverWhite(*tile).pixelColor(starCentre(*tile));
    hover(*tile, QEvent::Enter);
    EXPECT_TRUE(tile->starImageView()->isVisible());
    EXPECT_FALSE(near(renderOverWhite(*tile).pixelColor(starCentre(*tile)), before, 5)) << "the outline is drawn";
    hover(*tile, QEvent::Leave);
    EXPECT_FALSE(tile->starImageView()->isVisible());

    // Same hover as before with the permission withdrawn, so the permission alone explains that
    // the mark stays hidden.
    tile->setIsStrokeStarButtonVisable(false);
    hover(*tile, QEvent::Enter);
    EXPECT_FALSE(tile->starImageView()->isVisible());

    tile->setIsFillStarButtonVisable(true);
    tile->setIsStar(true);
    hover(*tile, QEvent::Leave);
    EXPECT_TRUE(tile->starImageView()->isVisible()) << "leaving does not hide a starred photo's mark";
}

namespace {

// A tile that stands for the video page's tile, known by its class name.
class ZVVideoItemView : public ZVPhotoItemView
{
    Q_OBJECT
public:
    using ZVPhotoItemView::ZVPhotoItemView;
};

// The two lists grow together: entry i in both belongs to the same click.
struct StarClicks
{
    QList<bool> values;
    QList<ZVPhotoItemView *> tiles;
};

// The tiles' actions keep a reference to `record`, so it must outlive the grid. The tests declare
// it before the grid, and locals are destroyed in reverse order.
std::unique_ptr<phototile::TileGrid> gridOfTiles(StarClicks &record, bool videos = false)
{
    return std::make_unique<phototile::TileGrid>(QSizeF(128, 128), [&record, videos](const IBSectionIndexSet &) {
        // Q_OBJECT gives the video subclass a class name of its own at run time. Without it the
        // metaobject would report ZVPhotoItemView and the two kinds could not be told apart by
        // name.
        ZVPhotoItemView *tile = videos ? new ZVVideoItemView : new ZVPhotoItemView;
        tile->setImage(solidImage(kPhotoColour));
        tile->setIsStrokeStarButtonVisable(true);
        tile->setIsFillStarButtonVisable(true);
        tile->setIsStar(false);
        // `isStar` is the state the click asks for, not the one the tile has. The action only
        // records it and leaves the tile's flag alone.
        tile->setStarChangedAction([&record](ZVPhotoItemView *itemView, bool isStar) {
            record.values << isStar;
            record.tiles << itemView;
        });
        return tile;
    });
}

} // namespace

TEST(PhotoTileStarTest, clickOnTheStarAsksThePageAndLeavesTheFlagToIt)
{
    StarClicks record;
    auto grid = gridOfTiles(record);
    auto *tile = grid->tile<ZVPhotoItemView>(1);
    ASSERT_NE(tile, nullptr);

    // An unstarred tile asks for true. The click also selects the tile like a click elsewhere, and
    // the flag stays false until setIsStar() is called.
    grid->click(1, QPointF(starCentre(*tile)));
    EXPECT_EQ(record.values, QList<bool>{true});
    EXPECT_EQ(record.tiles, QList<ZVPhotoItemView *>{tile});
    EXPECT_FALSE(tile->isStar()) << "the page sets the star, not the tile";
    EXPECT_EQ(grid->selection(), QList<IBSectionIndexSet>{IBSectionIndexSet(0, 1)});

    // The test plays the page's part here; now that the flag is set, the next click must ask for
    // false.
    tile->setIsStar(true);
    grid->click(1, QPointF(starCentre(*tile)));
    // The extra parentheses are needed: braces do not protect the comma in the list from the
    // macro, which would read it as a further argument.
    EXPECT_EQ(record.values, (QList<bool>{true, false}));
}

TEST(PhotoTileStarTest, clickAwayFromTheStarOnlySelects)
{
    StarClicks record;
    auto grid = gridOfTiles(record);
    // The point lies in the upper right, while the mark sits in the lower left corner.
    grid->click(2, QPointF(90, 30));
    EXPECT_TRUE(record.values.isEmpty());
    EXPECT_EQ(grid->selection(), QList<IBSectionIndexSet>{IBSectionIndexSet(0, 2)});
}

// The grid's tiles have both star permissions on, as in the other star tests, so it is the kind of
// tile alone that keeps the click from starring.
TEST(PhotoTileStarTest, clickOnTheCornerOfAVideoTileNeverStars)
{
    StarClicks record;
    auto grid = gridOfTiles(record, true);
    auto *tile = grid->tile<ZVPhotoItemView>(0);
    ASSERT_NE(tile, nullptr);
    grid->click(0, QPointF(starCentre(*tile)));
    EXPECT_TRUE(record.values.isEmpty());
    EXPECT_EQ(grid->selection(), QList<IBSectionIndexSet>{IBSectionIndexSet(0, 0)});
}

TEST(PhotoTileHitTest, clicksAndBandsCountOnlyOverTheImage)
{
    auto tile = photoTile(128);
    EXPECT_TRUE(tile->clickTest(QPointF(4, 4)));
    // The image covers 4 to 124 both ways: 123.5 is still inside, while x = 2 lies in the left
    // inset and y = 125 in the bottom one.
    EXPECT_TRUE(tile->clickTest(QPointF(123.5, 64)));
    EXPECT_FALSE(tile->clickTest(QPointF(2, 64)));
    EXPECT_FALSE(tile->clickTest(QPointF(64, 125)));
    // A band counts as soon as it overlaps the image: this one runs on to 130 but covers 100 to
    // 124. The next one ends at x = 3, short of the image.
    EXPECT_TRUE(tile->accpetSelectWithRect(QRectF(100, 100, 30, 30)));
    EXPECT_FALSE(tile->accpetSelectWithRect(QRectF(0, 0, 3, 128)));
}

TEST(PhotoTileReuseTest, anotherPhotoClearsTheImageAndErrorTheSamePhotoKeepsThem)
{
    auto tile = photoTile();
    const ZVViewModelPtr first = tile->representedObject();
    tile->setError(QStringLiteral("failed"));
    // Setting the same object again must change nothing, so a grid that hands a tile its own photo
    // once more does not lose the loaded thumbnail or the error.
    tile->setRepresentedObject(first);
    EXPECT_FALSE(tile->image().isNull());
    EXPECT_TRUE(tile->error().has_value());

    // A different object clears the image and the error together; a leftover error would otherwise
    // be shown for a photo that never failed.
    tile->setRepresentedObject(ZVViewModel::create<ZVViewModel>());
    EXPECT_TRUE(tile->image().isNull());
    EXPECT_FALSE(tile->error().has_value());
    EXPECT_TRUE(near(renderOverWhite(*tile).pixelColor(64, 64), QColor(249, 249, 249), 2))
        << "a reused tile never shows the previous photo";
}

TEST(PhotoTilePanoramaTest, panoramaMarkIsDrawnWithItsToolTip)
{
    auto tile = photoTile(160);
    tile->setImage(solidImage(QColor(20, 120, 20)));
    const QRectF mark = tile->panoramaRect();
    // At side 160 the image area ends at 156, so the mark is placed 14 px in from its left edge
    // and 32 px up from its bottom: (18, 124), 30 x 16.
    EXPECT_EQ(mark, QRectF(4 + 14, 156 - 32, 30, 16));
    const QImage plain = renderOverWhite(*tile);

    tile->setIsPanorama(true);
    EXPECT_NE(renderOverWhite(*tile), plain);
    const qint64 tag = tile->panoramaToolTipTag();
    // Zero stands for no tool tip, as the check after the mark is removed shows, so a real tag
    // must be something else.
    ASSERT_NE(tag, 0);
    EXPECT_EQ(tile->viewStringForToolTipPointUserData(tile.get(), tag, mark.center(), nullptr),
              platform::L(QStringLiteral("PanoramaPhotoItem")));
    // A tag that is not the tile's own gets no text, even at a point inside the mark.
    EXPECT_EQ(tile->viewStringForToolTipPointUserData(tile.get(), tag + 100, mark.center(), nullptr), std::nullopt);

    QHelpEvent overMark(QEvent::ToolTip, mark.center().toPoint(), tile->mapToGlobal(mark.center().toPoint()));
    QApplication::sendEvent(tile.get(), &overMark);
    EXPECT_EQ(QToolTip::text(), platform::L(QStringLiteral("PanoramaPhotoItem")));
    // The point (100, 40) lies well outside the mark, which spans x 18 to 48 and y 124 to 140. The
    // wait is there because a tip may stay up for a moment after it is told to hide.
    QHelpEvent elsewhere(QEvent::ToolTip, QPoint(100, 40), tile->mapToGlobal(QPoint(100, 40)));
    QApplication::sendEvent(tile.get(), &elsewhere);
    EXPECT_TRUE(testsupport::waitFor([] { return !QToolTip::isVisible(); })) << "no tip away from the mark";

    tile->setIsPanorama(false);
    EXPECT_EQ(tile->panoramaToolTipTag(), 0);
    // The very event that brought the tip up before must now bring none, since the mark is gone.
    QApplication::sendEvent(tile.get(), &overMark);
    EXPECT_TRUE(testsupport::waitFor([] { return !QToolTip::isVisible(); }));
    EXPECT_EQ(renderOverWhite(*tile), plain);
}

TEST(PhotoTileDownloadTest, oneCentredPieLivesFromStartToStop)
{
    auto tile = photoTile(128);
    // Progress may be reported before the pie exists; the value must neither create one nor fail.
    tile->setDoubleValue(5);
    EXPECT_EQ(tile->pie(), nullptr) << "a value without a pie does nothing";

    tile->startDownloadingAnimation(nullptr);
    // The second start must reuse the pie. Counting the children also finds a leftover that pie()
    // would not return.
    tile->startDownloadingAnimation(nullptr);
    EXPECT_EQ(tile->findChildren<ZVPieProgressBar *>().size(), 1);
    ASSERT_NE(tile->pie(), nullptr);
    // A 30 px pie in a 128 px tile starts at (128 - 30) / 2 = 49 both ways.
    EXPECT_EQ(tile->pie()->geometry(), QRect(49, 49, 30, 30));
    tile->setMaxValue(10);
    tile->setDoubleValue(4);
    EXPECT_EQ(tile->pie()->doubleValue(), 4);

    // pie() gives null as soon as the animation stops, but the widget may be destroyed only later.
    // QPointer turns null when that happens, so it shows that no hidden pie stays behind.
    QPointer<ZVPieProgressBar> pie = tile->pie();
    tile->stopDownloadingAnimation(nullptr);
    EXPECT_EQ(tile->pie(), nullptr);
    EXPECT_TRUE(testsupport::waitFor([&] { return pie.isNull(); }));
}

TEST(PhotoTileGridTest, tilesInTheGridShowTheirStatesAsTheUserSeesThem)
{
    // Each item carries one state: 0 the pie, 1 the selection, 2 the star, 3 the caption, 4 the
    // panorama mark and 5 the error. The hue grows by 50 per item, so neighbours are easy to tell
    // apart.
    phototile::TileGrid grid(QSizeF(128, 128), [](const IBSectionIndexSet &indexSet) {
        auto *tile = new ZVPhotoItemView;
        tile->setRepresentedObject(ZVViewModel::create<ZVViewModel>());
        tile->setImage(solidImage(QColor::fromHsv(int(indexSet.itemIndex()) * 50, 120, 220)));
        tile->setIsFillStarButtonVisable(true);
        tile->setIsStar(indexSet.itemIndex() == 2);
        if (indexSet.itemIndex() == 3)
            tile->setImageLabel(QStringLiteral("12 days"));
        tile->setIsPanorama(indexSet.itemIndex() == 4);
        if (indexSet.itemIndex() == 5)
            tile->setError(QStringLiteral("failed"));
        return tile;
    });
    grid.count = 6;
    grid.grid.reloadData();
    // The middle of the tile is away from the star mark, so the click selects and does nothing
    // else.
    grid.click(1, QPointF(64, 64));
    grid.tile<ZVPhotoItemView>(0)->startDownloadingAnimation(nullptr);
    grid.tile<ZVPhotoItemView>(0)->setMaxValue(100);
    grid.tile<ZVPhotoItemView>(0)->setDoubleValue(40);

    const QImage shot = grid.grid.grab().toImage();
    // The picture is kept in the build directory so that it can be looked at; the checks below
    // read it from memory.
    EXPECT_TRUE(shot.save(testsupport::buildDir() + QStringLiteral("/photo-tiles.png")));
    // Turns a point in a tile into a pixel of the picture. grab() covers the whole grid widget,
    // frame included, so the point has to be mapped from the viewport to the widget.
    auto inGrid = [&](qint64 item, const QPoint &inTile) {
        const QPointF content = grid.contentPoint(item, inTile);
        return shot.pixelColor(grid.grid.viewport()->mapTo(&grid.grid, content.toPoint()));
    };
    EXPECT_TRUE(near(inGrid(1, QPoint(1, 64)), NSColorTandemoTheme::TDItemViewSelectionBlueColor()))
        << "the selected tile's ring, blue in the active window";
    // Column 1 is where a ring would be; on an unselected tile the background must show through.
    EXPECT_TRUE(near(inGrid(0, QPoint(1, 64)), Qt::white, 30)) << "no ring on the others";
    auto *starred = grid.tile<ZVPhotoItemView>(2);
    EXPECT_TRUE(near(inGrid(2, starCentre(*starred)), kStarYellow, 30));
    EXPECT_TRUE(near(inGrid(5, QPoint(64, 64)), QColor(249, 249, 249), 2));
}

#include "PhotoTileItemViewTest.moc"
