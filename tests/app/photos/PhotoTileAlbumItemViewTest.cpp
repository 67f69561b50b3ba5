// The album tile as a user sees and uses it: cover and highlight geometry,
// the title with its count, the star mark, the delayed click that asks for a
// rename, and the rename editor driven by real key presses and grid clicks:
// accepted names, refused names (the tile's checks and the NUL, "." and ".."
// safety checks), Escape, deselection and removal.

#include "photos/browser/ZVPhotoAlbumItemView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSImage+FinderImage.h"
#include "photos/browser/ZVFileNameEditor.h"
#include "photos/browser/ZVFileNameView.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include "PhotoTileTestSupport.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using phototile::near;
using phototile::renderOverWhite;

namespace {

// One flat colour for each cover, so a test can sample whichever pixel of the cover suits it and
// compare it with this value.
const QColor kCoverColour(30, 90, 200);

// The default side of 90 is smaller than the 106-point frame of a 120-point tile, which leaves a
// strip of 8 points on either side where the highlight can be sampled.
QImage cover(int side = 90)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(kCoverColour);
    return image;
}

// The tile is shown before its cover, title and count are set, so the tests see a visible tile
// that has taken its content through its setters. The caller owns it; the default content reads
// "Camera (12)".
std::unique_ptr<ZVPhotoAlbumItemView> albumTile(int width = 120, int height = 150)
{
    auto tile = std::make_unique<ZVPhotoAlbumItemView>();
    tile->resize(width, height);
    tile->show();
    tile->setImage(cover());
    tile->setTitle(QStringLiteral("Camera"));
    tile->setNumber(12);
    return tile;
}

// Counts the pixels in the area that pass the test. The area is in image pixels; it is rounded and
// clipped to the image first, so an area partly outside is counted in part and one wholly outside
// gives 0.
int countPixels(const QImage &image, const QRectF &area, const std::function<bool(const QColor &)> &test)
{
    int count = 0;
    const QRect r = area.toRect().intersected(image.rect());
    // QRect::right() and bottom() are the last pixel inside the rectangle, hence the <= in both
    // loops. An empty intersection has right below left, and the loop doesn't run.
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            count += test(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// Builds the title by measuring it rather than by a fixed text, so it suits whatever font is in
// use. It grows by a whole word at a time and can overshoot the asked width, and the tile still
// adds its count; callers therefore check the final width themselves.
QString longTitleOfWidth(qreal atLeast)
{
    ZVFileNameView probe;
    QString title = QStringLiteral("Holiday");
    probe.setTitle(title);
    while (probe.attributedTitleSize().width() < atLeast) {
        title += QStringLiteral(" photos");
        probe.setTitle(title);
    }
    return title;
}

} // namespace

// For a width of 120 the frame is 120 - 14 = 106 square from x = 7, and a 90-point cover is
// centred at (120 - 90) / 2 = 15.
TEST(PhotoTileAlbumGeometryTest, coverFrameAndCoverFollowTheTileWidth)
{
    auto tile = albumTile(120);
    EXPECT_EQ(tile->imageFrameRect(), QRectF(7, 1, 106, 106));
    EXPECT_EQ(tile->imageRect(), QRectF(15, 0, 90, 90));
    tile->setImage(QImage());
    EXPECT_EQ(tile->imageRect(), QRectF(7, 0, 106, 106)) << "without a cover: W - 14 square";
    // 107 is the frame's lower edge, 1 + 106, so the title's frame starts at y = 111. It is
    // measured from the frame, not from the cover.
    EXPECT_EQ(tile->titleFrameRect().y(), 107 + 7 - 3);
}

// Walks through three widths: text below 138 gets 15 extra points, the longer text gets 24, and
// the tile's width less 2 is the limit. A text of 150 points would thus get 174 in the tile of
// 240, but only 118 in one of 120.
TEST(PhotoTileAlbumGeometryTest, titleGetsRoomByItsLengthButNeverMoreThanTheTile)
{
    auto tile = albumTile(240);
    const qreal shortText = tile->titleLabel()->attributedTitleSize().width();
    ASSERT_LT(shortText, 138);
    EXPECT_EQ(tile->titleFrameRect().width(), std::trunc(shortText + 15));
    EXPECT_EQ(tile->titleLabel()->geometry(), tile->titleFrameRect().toRect());

    tile->setTitle(longTitleOfWidth(140));
    const qreal longText = tile->titleLabel()->attributedTitleSize().width();
    ASSERT_GE(longText, 138);
    // Keeps the long title clear of the limit of 240 - 2 = 238; otherwise the next check would
    // measure the limit instead of the 24 points of padding.
    ASSERT_LT(longText + 24, 238);
    EXPECT_EQ(tile->titleFrameRect().width(), std::trunc(longText + 24));

    // Only the size changes here and the title isn't set again, so the new frame and label
    // geometry must come from the resize itself. The text of at least 138 points no longer fits,
    // and the limit of 120 - 2 applies.
    tile->resize(120, 150);
    EXPECT_EQ(tile->titleFrameRect().width(), 118);
    EXPECT_EQ(tile->titleLabel()->geometry(), tile->titleFrameRect().toRect()) << "the label follows a resize";
}

TEST(PhotoTileAlbumGeometryTest, aCountWithoutANameStillGetsRoomForAllOfIt)
{
    auto tile = albumTile(200, 230);
    tile->setTitle(QString());
    tile->setNumber(1);
    const qreal countWidth = tile->titleLabel()->attributedTitleSize().width();
    // Rules out an empty text, for which the two comparisons below would hold without showing
    // anything.
    ASSERT_GT(countWidth, 10);
    EXPECT_GE(tile->titleFrameRect().width(), countWidth);
    EXPECT_GE(tile->titleLabel()->width(), countWidth) << "the label is not cut to \"(1\"";
}

TEST(PhotoTileAlbumDrawingTest, titleShowsTheNameAndTheCountInGrey)
{
    auto tile = albumTile(200, 230);
    EXPECT_EQ(tile->titleLabel()->attributedTitle().string(), QStringLiteral("Camera (12)"));
    EXPECT_EQ(tile->titleLabel()->toolTip(), QStringLiteral("Camera"));

    // The two counts look for separate colours: the grey 0x99 has a lightness of 153, far above
    // the limit of 60 for the dark name, so neither part can stand in for the other. The minimum
    // counts are small because glyphs cover few pixels.
    const QImage shot = renderOverWhite(*tile);
    const QRectF title = tile->titleFrameRect();
    EXPECT_GT(countPixels(shot, title, [](const QColor &c) { return c.lightness() < 60; }), 10) << "dark name";
    EXPECT_GT(countPixels(shot, title, [](const QColor &c) { return near(c, QColor(0x99, 0x99, 0x99), 25); }), 5)
        << "grey count";

    tile->setNumber(3456);
    EXPECT_EQ(tile->titleLabel()->attributedTitle().string(), QStringLiteral("Camera (3456)"));
    // The string alone would not show that the tile repaints, so the new picture is compared with
    // the one taken before the count changed.
    EXPECT_NE(renderOverWhite(*tile), shot);
}

TEST(PhotoTileAlbumDrawingTest, selectionAndDropHighlightTheCoverFrame)
{
    auto tile = albumTile(120);
    // The frame starts at x = 7 and the cover at x = 15, so x = 10 shows the highlight alone. The
    // white reading before selection proves that the later grey comes from the highlight.
    const QPoint besideCover(10, 50); // inside the frame, outside the 90-point cover
    EXPECT_TRUE(near(renderOverWhite(*tile).pixelColor(besideCover), Qt::white, 2));
    EXPECT_TRUE(near(renderOverWhite(*tile).pixelColor(60, 45), kCoverColour));

    tile->setSelected(true);
    const QColor selected = renderOverWhite(*tile).pixelColor(besideCover);
    EXPECT_TRUE(near(selected, QColor(230, 230, 230), 4)) << selected.name().toStdString();

    // The selection is taken away first, so that the grey below can come only from the drop mark.
    tile->setSelected(false);
    tile->setDropOn(true);
    const QImage drop = renderOverWhite(*tile);
    EXPECT_TRUE(near(drop.pixelColor(besideCover), QColor(230, 230, 230), 4));
    const QRectF titleText = tile->titleTextRect();
    EXPECT_TRUE(near(drop.pixelColor(QPointF(titleText.left() - 2, titleText.center().y()).toPoint()),
                     QColor(230, 230, 230), 4))
        << "a drop on an unselected album also marks its title";
}

TEST(PhotoTileAlbumDrawingTest, failedOrMissingCoverShowsTheEmptyAlbumFrameAndTheVeilDarkens)
{
    auto tile = albumTile(180, 220);
    // The cover of 140 is centred at (180 - 140) / 2 = 20, which puts (90, 70) in its middle and
    // (23, 10) just 3 points inside its left edge.
    tile->setImage(cover(140));
    EXPECT_TRUE(near(renderOverWhite(*tile).pixelColor(90, 70), kCoverColour));

    // An error hides a cover that is still set. Clearing it further down brings the same cover
    // back without another setImage(), as the clear margin pixel shows.
    tile->setError(QStringLiteral("no cover"));
    const QImage frame = NSImageFinderImage::imageNamed(QStringLiteral("albumFrame1"));
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(near(renderOverWhite(*tile).pixelColor(90, 70), QColor(0xee, 0xee, 0xee), 3));

    tile->setError(std::nullopt);
    tile->setImageCoverVisable(true);
    const QImage veiled = renderOverWhite(*tile);
    EXPECT_LT(veiled.pixelColor(90, 70).lightness(), 60) << "the veil over the middle";
    EXPECT_TRUE(near(veiled.pixelColor(23, 10), kCoverColour)) << "the cover's margin stays clear";
}

TEST(PhotoTileAlbumStarTest, starShowsOnlyWhenTheTileMayShowIt)
{
    auto tile = albumTile(160, 200);
    tile->setIsStar(true);
    EXPECT_TRUE(tile->starImageView()->isHidden());

    // The star is set again after it has been allowed, so this test doesn't settle whether
    // allowing it would by itself bring out a star set earlier.
    tile->setIsStarButtonVisable(true);
    tile->setIsStar(true);
    EXPECT_FALSE(tile->starImageView()->isHidden());
    // The star is placed from the tile's lower edge: 200 - 52 - 39 = 109, which leaves 52 points
    // below it.
    EXPECT_EQ(tile->starImageView()->geometry(), QRect(20, 200 - 52 - 39, 40, 39));
    tile->setIsStar(false);
    EXPECT_TRUE(tile->starImageView()->isHidden());
}

TEST(PhotoTileAlbumHitTest, coverAndTitleTakeClicksAndBands)
{
    auto tile = albumTile(120);
    EXPECT_TRUE(tile->clickTest(QPointF(60, 45)));
    EXPECT_TRUE(tile->clickTest(tile->titleFrameRect().center()));
    // This point and the small band below lie left of the frame, which starts at x = 7. The
    // accepted band spans y from 100 to 120 and so crosses both the frame's end at 107 and the
    // title's start at 111.
    EXPECT_FALSE(tile->clickTest(QPointF(2, 100)));
    EXPECT_TRUE(tile->accpetSelectWithRect(QRectF(0, 100, 120, 20)));
    EXPECT_FALSE(tile->accpetSelectWithRect(QRectF(0, 140, 5, 5)));
}

TEST(PhotoTileAlbumGridTest, albumsInTheGridShowSelectionStarAndCardMark)
{
    phototile::TileGrid grid(QSizeF(160, 200), [](const IBSectionIndexSet &indexSet) {
        auto *tile = new ZVPhotoAlbumItemView;
        const qint64 item = indexSet.itemIndex();
        // Item 3 gets no cover, so the picture also contains an empty album; item 0 gets a larger
        // cover than the others.
        if (item != 3)
            tile->setImage(cover(item == 0 ? 140 : 120));
        tile->setTitle(QStringList{QStringLiteral("Camera"), QStringLiteral("Screenshots"),
                                   QStringLiteral("A rather long album name for the tile"),
                                   QStringLiteral("Empty")}[int(item)]);
        tile->setNumber(quint64(item * 37 + 1));
        tile->setShowSdcardIcon(item == 1);
        // The permission comes before the star itself, because setIsStar() leaves the star hidden
        // while the tile may not show it.
        tile->setIsStarButtonVisable(true);
        tile->setIsStar(item == 1);
        tile->setDropOn(item == 2);
        return tile;
    });
    grid.count = 4;
    grid.grid.reloadData();
    grid.click(0, QPointF(80, 50));

    const QImage shot = grid.grid.grab().toImage();
    // The picture is saved for looking at; only the saving is checked, not the file's content
    // against a reference.
    EXPECT_TRUE(shot.save(testsupport::buildDir() + QStringLiteral("/photo-album-tiles.png")));
    auto *selected = grid.tile<ZVPhotoAlbumItemView>(0);
    ASSERT_TRUE(selected->selected());
    const QRectF title = selected->titleFrameRect();
    // The title's rectangle is in tile coordinates, while the shot covers the whole grid widget.
    // The tile's origin is therefore mapped from the viewport to the grid before the rectangle is
    // moved by it.
    const QPointF origin = grid.grid.viewport()->mapTo(&grid.grid, grid.contentPoint(0, QPointF()).toPoint());
    const QRectF inShot = title.translated(origin);
    // A third of the title's area is enough, since the glyphs and their smoothed edges cover part
    // of the background.
    EXPECT_GT(
        countPixels(shot, inShot,
                    [](const QColor &c) { return near(c, NSColorTandemoTheme::TDItemViewSelectionBlueColor(), 12); }),
        int(title.width() * title.height() / 3))
        << "the selected album's title stands on the selection colour";
    EXPECT_FALSE(grid.tile<ZVPhotoAlbumItemView>(1)->starImageView()->isHidden());
    EXPECT_TRUE(grid.tile<ZVPhotoAlbumItemView>(0)->starImageView()->isHidden());
}

// ---- Renaming ----

namespace {

// Collects what the rename callback delivers, in order. The callback keeps a reference to it, so
// it must live for as long as the rename can still finish.
struct Finishes
{
    QStringList texts;
    int count() const { return int(texts.size()); }
};

// Three named albums in a grid, with a scripted prompter that records alerts. The open editor is
// reached through a static method of the tile class, not through one tile, so the tests can also
// check that no rename is open at all.
class PhotoTileRenameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Prompter::setCurrent(&prompter);
        grid = std::make_unique<phototile::TileGrid>(QSizeF(160, 200), [](const IBSectionIndexSet &indexSet) {
            auto *tile = new ZVPhotoAlbumItemView;
            tile->setImage(cover());
            tile->setTitle(QStringList{QStringLiteral("Summer"), QStringLiteral("Winter"),
                                       QStringLiteral("Spring")}[int(indexSet.itemIndex())]);
            tile->setNumber(7);
            return tile;
        });
    }
    // TearDown() runs before the fixture's members are destroyed, so the global setting never
    // points to a prompter that is gone.
    void TearDown() override { platform::Prompter::setCurrent(nullptr); }

    ZVPhotoAlbumItemView *tile(int item) const { return grid->tile<ZVPhotoAlbumItemView>(item); }

    // Selects the tile by a click on its cover and starts renaming it, as the page does.
    ZVFileNameEditor *startRename(int item, Finishes &finishes)
    {
        // The point is on the cover on purpose: a click on the title of a tile already selected
        // would also start the delayed request for a rename.
        grid->click(item, QPointF(80, 50));
        ZVPhotoAlbumItemView *album = tile(item);
        album->prepareInputUsingDefaultTitleListeningChangeCallback(
            album->title(), [&finishes](const QString &text) { finishes.texts << text; });
        return ZVPhotoAlbumItemView::renameEditor();
    }

    QStringList alertTexts() const
    {
        QStringList texts;
        for (const platform::AlertRequest &request : prompter.askedAlerts())
            texts << request.informative;
        return texts;
    }

    // Declared before the grid and therefore destroyed after it.
    platform::ScriptedPrompter prompter;
    std::unique_ptr<phototile::TileGrid> grid;
};

} // namespace

TEST_F(PhotoTileRenameTest, editorOpensOverTheTitleWithTheNameSelected)
{
    Finishes finishes;
    ZVFileNameEditor *editor = startRename(0, finishes);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget(), tile(0));
    EXPECT_TRUE(tile(0)->isRenaming());
    EXPECT_EQ(editor->text(), QStringLiteral("Summer"));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("Summer"));
    EXPECT_TRUE(tile(0)->titleLabel()->isHidden());
    EXPECT_TRUE(editor->hasFocus());

    // The old name is selected, so the first key replaces it instead of adding to it.
    QTest::keyClicks(editor, QStringLiteral("A much longer album name"));
    const int grownWidth = editor->width();
    EXPECT_LE(grownWidth, int(tile(0)->maxTitleFrameRect().width()));
    // 80 is the middle of the 160-point tile. The tolerance allows for the rounding of whole-pixel
    // geometry, where an even width has no exact middle pixel.
    EXPECT_NEAR(editor->geometry().center().x(), 80, 1.5) << "the editor grows around the tile's centre";
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Ab"));
    EXPECT_LT(editor->width(), grownWidth) << "and shrinks with the text";
}

TEST_F(PhotoTileRenameTest, extensionStaysOutOfTheFirstSelection)
{
    Finishes finishes;
    // The title must change before startRename(), which hands the tile's current title to the
    // editor. For "trip.2019" only "trip" is selected, so typing replaces the stem and keeps the
    // ending.
    tile(1)->setTitle(QStringLiteral("trip.2019"));
    ZVFileNameEditor *editor = startRename(1, finishes);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("trip"));
}

// One name that Return accepts: what is typed, and what the callback must then receive after
// trimming.
struct AcceptedName
{
    const char *name;
    QString typed;
    QString finished;
    // Committed by an input method, as Chinese is typed, rather than key by key.
    bool inputMethod = false;
};

class PhotoTileRenameAcceptTest : public PhotoTileRenameTest, public ::testing::WithParamInterface<AcceptedName>
{
};

TEST_P(PhotoTileRenameAcceptTest, returnFinishesWithTheTrimmedName)
{
    const AcceptedName c = GetParam();
    Finishes finishes;
    ZVFileNameEditor *editor = startRename(0, finishes);
    // The empty case depends on this key: it types nothing more, so Return would otherwise finish
    // with the old name still in the editor.
    QTest::keyClick(editor, Qt::Key_Backspace); // clears the selected old name
    if (c.inputMethod) {
        QInputMethodEvent commit;
        commit.setCommitString(c.typed);
        // sendEvent() delivers before it returns, so the committed text is in the editor when
        // Return is pressed.
        QApplication::sendEvent(editor, &commit);
    } else {
        QTest::keyClicks(editor, c.typed);
    }
    QTest::keyClick(editor, Qt::Key_Return);

    EXPECT_EQ(finishes.texts, QStringList{c.finished});
    EXPECT_TRUE(alertTexts().isEmpty());
    EXPECT_EQ(ZVPhotoAlbumItemView::renameEditor(), nullptr);
    EXPECT_FALSE(tile(0)->isRenaming());
    EXPECT_FALSE(tile(0)->titleLabel()->isHidden());
    // The rename is over at once, but the editor widget may outlive the key event that ended it,
    // so its removal from the tile is waited for.
    EXPECT_TRUE(testsupport::waitFor([&] { return tile(0)->findChildren<ZVFileNameEditor *>().isEmpty(); }));
}

// 85 characters is the longest length accepted here; the refused names below include 86. An
// unchanged name still reaches the callback, and the empty name arrives as one empty text with no
// alert, leaving the decision to the receiver.
INSTANTIATE_TEST_SUITE_P(
    Names, PhotoTileRenameAcceptTest,
    ::testing::Values(AcceptedName{"plain", QStringLiteral("Holiday 2024"), QStringLiteral("Holiday 2024")},
                      AcceptedName{"spaces_trimmed", QStringLiteral("  Beach  "), QStringLiteral("Beach")},
                      AcceptedName{"unchanged_with_spaces", QStringLiteral(" Summer "), QStringLiteral("Summer")},
                      AcceptedName{"chinese", QStringLiteral("夏天的海"), QStringLiteral("夏天的海"), true},
                      AcceptedName{"inner_dot", QStringLiteral("v1.2"), QStringLiteral("v1.2")},
                      AcceptedName{"length_85", QString(85, QLatin1Char('y')), QString(85, QLatin1Char('y'))},
                      AcceptedName{"empty_left_to_the_page", QString(), QString()}),
    testsupport::CaseName());

// One name that Return refuses, with the localization key of the alert that explains it and the
// state the rename is left in.
struct RefusedName
{
    const char *name;
    QString text;
    // Pasted rather than typed (a key press cannot carry it).
    bool pasted;
    QString alertKey;
    // Refused for good: the rename ends with the old name; otherwise the editor stays for a fix.
    bool endsWithOldName;
};

class PhotoTileRenameRefuseTest : public PhotoTileRenameTest, public ::testing::WithParamInterface<RefusedName>
{
};

TEST_P(PhotoTileRenameRefuseTest, refusedNameIsExplainedAndNeverReachesThePage)
{
    const RefusedName c = GetParam();
    Finishes finishes;
    ZVFileNameEditor *editor = startRename(0, finishes);
    // Both ways replace the selected old name, so the editor then holds exactly the case's text.
    if (c.pasted)
        editor->insert(c.text);
    else
        QTest::keyClicks(editor, c.text);
    // Makes sure that the whole text, the NUL included, arrived in the editor; otherwise the
    // refusal could concern a different name.
    ASSERT_EQ(editor->text(), c.text);
    QTest::keyClick(editor, Qt::Key_Return);

    // Puts the name where the message has a placeholder; a message without one stays as it is.
    const QString expected = platform::L(c.alertKey).replace(QStringLiteral("%@"), c.text);
    EXPECT_EQ(alertTexts(), QStringList{expected});
    EXPECT_EQ(tile(0)->title(), QStringLiteral("Summer"));
    if (c.endsWithOldName) {
        // Ending with the old name does run the callback, with "Summer" as its text. This differs
        // from Escape, which ends the rename without any call.
        EXPECT_EQ(finishes.texts, QStringList{QStringLiteral("Summer")});
        EXPECT_FALSE(tile(0)->isRenaming());
    } else {
        EXPECT_TRUE(finishes.texts.isEmpty());
        EXPECT_TRUE(tile(0)->isRenaming()) << "the editor stays open for a fix";
        EXPECT_EQ(editor->text(), c.text);
    }
}

// The names "." and ".." get the same message as other names with a leading dot. Only the name of
// 86 characters ends the rename; the others leave the editor open with the refused text.
INSTANTIATE_TEST_SUITE_P(
    Names, PhotoTileRenameRefuseTest,
    ::testing::Values(
        RefusedName{"leading_dot", QStringLiteral(".hidden"), false, QStringLiteral("FileNameCannotHasDotPrefix"),
                    false},
        RefusedName{"single_dot", QStringLiteral("."), false, QStringLiteral("FileNameCannotHasDotPrefix"), false},
        RefusedName{"double_dot", QStringLiteral(".."), false, QStringLiteral("FileNameCannotHasDotPrefix"), false},
        RefusedName{"slash", QStringLiteral("a/b"), false, QStringLiteral("IllegalFileName"), false},
        RefusedName{"backslash", QStringLiteral("a\\b"), false, QStringLiteral("IllegalFileName"), false},
        RefusedName{"question_mark", QStringLiteral("why?"), false, QStringLiteral("IllegalFileName"), false},
        RefusedName{"quote", QStringLiteral("say \"hi\""), false, QStringLiteral("IllegalFileName"), false},
        RefusedName{"angle_brackets", QStringLiteral("<b>"), false, QStringLiteral("IllegalFileName"), false},
        RefusedName{"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), true,
                    QStringLiteral("IllegalFileName"), false},
        RefusedName{"length_86", QString(86, QLatin1Char('x')), false, QStringLiteral("FilenameIsTooLong"), true}),
    testsupport::CaseName());

TEST_F(PhotoTileRenameTest, escapeKeepsTheOldNameWithoutCallingBack)
{
    Finishes finishes;
    ZVFileNameEditor *editor = startRename(0, finishes);
    QTest::keyClicks(editor, QStringLiteral("Other"));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(finishes.texts.isEmpty());
    EXPECT_FALSE(tile(0)->isRenaming());
    EXPECT_EQ(tile(0)->title(), QStringLiteral("Summer"));
    EXPECT_FALSE(tile(0)->titleLabel()->isHidden());
    EXPECT_TRUE(alertTexts().isEmpty());
}

// On Return a name such as ".trash" would be refused and the editor would stay. Escape has to skip
// the name checks, or the user could not get out of the rename.
TEST_F(PhotoTileRenameTest, escapeEndsEvenWhenTheOldNameWouldBeRefused)
{
    Finishes finishes;
    tile(0)->setTitle(QStringLiteral(".trash"));
    ZVFileNameEditor *editor = startRename(0, finishes);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(tile(0)->isRenaming());
    EXPECT_TRUE(alertTexts().isEmpty());
}

TEST_F(PhotoTileRenameTest, deselectingConfirmsAndAnIllegalNameEndsWithTheOldName)
{
    Finishes finishes;
    ZVFileNameEditor *editor = startRename(0, finishes);
    QTest::keyClicks(editor, QStringLiteral("a/b"));
    // Selecting tile 1 deselects tile 0, which confirms its name. After Return "a/b" would keep
    // the editor open; here the rename ends with one alert and the old name, and the selection
    // still moves.
    grid->click(1, QPointF(80, 50));
    EXPECT_EQ(grid->selection(), QList<IBSectionIndexSet>{IBSectionIndexSet(0, 1)});
    EXPECT_EQ(finishes.texts, QStringList{QStringLiteral("Summer")});
    EXPECT_EQ(alertTexts().size(), 1);
    EXPECT_FALSE(tile(0)->isRenaming());
}

TEST_F(PhotoTileRenameTest, deselectingWithAGoodNameFinishesWithIt)
{
    Finishes finishes;
    ZVFileNameEditor *editor = startRename(0, finishes);
    QTest::keyClicks(editor, QStringLiteral("Autumn"));
    grid->click(2, QPointF(80, 50));
    EXPECT_EQ(finishes.texts, QStringList{QStringLiteral("Autumn")});
}

// A leading dot is the exception among the names tried on deselection: the alert appears, but the
// rename stays open on a tile that is no longer selected.
TEST_F(PhotoTileRenameTest, dotNameKeepsTheEditorOpenAfterDeselection)
{
    Finishes finishes;
    ZVFileNameEditor *editor = startRename(0, finishes);
    QTest::keyClicks(editor, QStringLiteral(".x"));
    grid->click(1, QPointF(80, 50));
    EXPECT_TRUE(finishes.texts.isEmpty());
    EXPECT_TRUE(tile(0)->isRenaming());
    EXPECT_EQ(alertTexts(), QStringList{platform::L(QStringLiteral("FileNameCannotHasDotPrefix"))});
}

TEST_F(PhotoTileRenameTest, renameOnAnotherTileEndsTheOpenOneWithoutActingOnIt)
{
    Finishes first;
    ZVFileNameEditor *editor = startRename(0, first);
    QTest::keyClicks(editor, QStringLiteral(".x"));
    grid->click(1, QPointF(80, 50)); // the dot name keeps the first rename open

    Finishes second;
    // Tile 1 is already selected by the click above, so the rename is started directly. It must
    // first close the one on tile 0, dropping the text ".x" without a callback and showing the
    // label again.
    tile(1)->prepareInputUsingDefaultTitleListeningChangeCallback(
        tile(1)->title(), [&second](const QString &text) { second.texts << text; });
    EXPECT_FALSE(tile(0)->isRenaming());
    EXPECT_FALSE(tile(0)->titleLabel()->isHidden());
    ZVFileNameEditor *next = ZVPhotoAlbumItemView::renameEditor();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->parentWidget(), tile(1));
    QTest::keyClicks(next, QStringLiteral("Frost"));
    QTest::keyClick(next, Qt::Key_Return);

    EXPECT_TRUE(first.texts.isEmpty());
    EXPECT_EQ(second.texts, QStringList{QStringLiteral("Frost")});
    EXPECT_EQ(tile(0)->title(), QStringLiteral("Summer"));
}

TEST_F(PhotoTileRenameTest, tileLeavingTheGridCancelsItsRename)
{
    Finishes finishes;
    ZVFileNameEditor *editor = startRename(0, finishes);
    QTest::keyClicks(editor, QStringLiteral("Gone"));
    // The reload finds no items, so the tile leaves while its editor is open. The typed text is
    // dropped, and renameEditor() must return null rather than an editor whose tile has left.
    grid->count = 0;
    grid->grid.reloadData();
    EXPECT_TRUE(finishes.texts.isEmpty());
    EXPECT_EQ(ZVPhotoAlbumItemView::renameEditor(), nullptr);
}

TEST_F(PhotoTileRenameTest, focusGoesBackWhereItWasWhenTheRenameEnds)
{
    grid->grid.setFocus();
    // Focus may arrive only after the window has become active, so it is waited for; without it
    // there would be nothing to return to.
    ASSERT_TRUE(testsupport::waitFor([&] { return grid->grid.hasFocus(); }));
    Finishes finishes;
    ZVFileNameEditor *editor = startRename(0, finishes);
    EXPECT_TRUE(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(grid->grid.hasFocus());
}

// ---- The delayed click that asks for a rename ----

namespace {

// Records each request for a rename by the tile it names. A notification whose object is not an
// album tile would be recorded as null and fail the comparison.
class PhotoTileTitleClickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid = std::make_unique<phototile::TileGrid>(QSizeF(160, 200), [](const IBSectionIndexSet &) {
            auto *tile = new ZVPhotoAlbumItemView;
            tile->setImage(cover());
            tile->setTitle(QStringLiteral("Camera"));
            return tile;
        });
        platform::NotificationCenter::defaultCenter().addObserver(
            &owner, ZVEditFileTitleNotification, nullptr,
            [this](const platform::Notification &n) { asked << qobject_cast<ZVPhotoAlbumItemView *>(n.object); });
    }

    // Taken from the tile's present geometry, because the title's frame depends on the measured
    // text.
    QPointF titlePoint(int item) const { return grid->tile<ZVPhotoAlbumItemView>(item)->titleFrameRect().center(); }

    QObject owner;
    QList<ZVPhotoAlbumItemView *> asked;
    std::unique_ptr<phototile::TileGrid> grid;
};

} // namespace

TEST_F(PhotoTileTitleClickTest, secondClickOnASelectedTitleAsksForARenameOnce)
{
    auto *tile = grid->tile<ZVPhotoAlbumItemView>(0);
    grid->click(0, titlePoint(0));
    EXPECT_TRUE(tile->selected());
    EXPECT_FALSE(tile->hasPendingTitleEdit()) << "the click that selects starts no rename";

    grid->click(0, titlePoint(0));
    EXPECT_TRUE(tile->hasPendingTitleEdit());
    // Restarting the wait, rather than adding a second one, is what keeps three clicks down to a
    // single request.
    grid->click(0, titlePoint(0)); // within the wait: starts it again
    ASSERT_TRUE(testsupport::waitFor([&] { return !asked.isEmpty(); }));
    // The first request has arrived by now; this further wait gives a wrongly repeated one the
    // time to show up before the list is compared.
    ASSERT_TRUE(testsupport::waitBehindTimers(700));
    EXPECT_EQ(asked, QList<ZVPhotoAlbumItemView *>{tile});
}

// The first click selects the tile through its title, the second lands on the cover. Being
// selected is thus not enough: the later click must hit the title to start the wait.
TEST_F(PhotoTileTitleClickTest, clickOnTheCoverOfASelectedTileAsksNothing)
{
    auto *tile = grid->tile<ZVPhotoAlbumItemView>(1);
    grid->click(1, titlePoint(1));
    grid->click(1, QPointF(80, 50));
    EXPECT_FALSE(tile->hasPendingTitleEdit());
}
