// The file tile: its rectangles with the numbers a 140-point tile has, the
// name checks of a rename, renaming in place in a real grid (one rename at a
// time, Escape, refused names, deselection), the title click that asks for a
// rename, the download pie and copies.
#include "app/photos/PhotoTileTestSupport.h"
#include "support/CaseName.h"

#include "Categories/NSImage+FinderImage.h"
#include "Views/ZVViewDrawing.h"
#include "files/ZVFileItemView.h"
#include "photos/browser/ZVFileNameView.h"
#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDirectoryFile.h"

#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Tests ZVFileItemView from plain geometry up to renaming in a live grid. The geometry tests build
// a lone tile with `tileOfWidth` and compare its rectangles, and the name tests call the static
// `checkEditedName` without a widget. The rename tests use a fixture that fills a TileGrid with
// titled tiles and installs a scripted prompter, whose record of alerts they inspect. There a
// click selects a tile, `beginEditTitle` opens the editor that `renameEditor` returns, typed keys
// go to that editor, and the callback collects finished names in `Finishes`.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(30, 90, 200));
    return image;
}

// The height stays at 165, the same as the grid cells of the rename tests; the geometry tests vary
// just the width.
std::unique_ptr<ZVFileItemView> tileOfWidth(int width)
{
    auto tile = std::make_unique<ZVFileItemView>();
    tile->resize(width, 165);
    return tile;
}

} // namespace

TEST(FileItemGeometryTest, ATileOf140PointsHasTheImageFrameAndTitleRowsOfItsLayout)
{
    auto tile = tileOfWidth(140);
    // The numbers fit together: 140 less 11 on both sides leaves 118, and the image square is
    // inset by 7 more, giving x 18, y 10 and side 104. The title row starts 4 below the frame, at
    // 3 + 118 + 4 = 125.
    EXPECT_EQ(tile->imageFrameRect(), QRectF(11, 3, 118, 118));
    EXPECT_EQ(tile->maxTitleFrameRect(), QRectF(1, 125, 138, 20));
    EXPECT_EQ(tile->imageRect(), QRectF(18, 10, 104, 104)) << "no image: the square of side s, centred on the frame";
    const QRectF untitled = tile->titleFrameRect();
    // Centred on the tile: (140 - 10) / 2 = 65, and the height is 14 + 2 * 3 = 20.
    EXPECT_EQ(untitled, QRectF(65, 125, 10, 20)) << "no title: 10 x 14 grown by 3 above and below";
}

TEST(FileItemGeometryTest, TitleWidthGainsTwoAndAHalfPaddingsBelow138PointsAndFourFromThere)
{
    // A 140-point tile has a title row of 138, while a title past the threshold needs at least 138
    // + 4 * 6 = 162, so the tile has to be much wider here.
    auto tile = tileOfWidth(400);
    const qreal padding = tile->labelView()->paddingX();
    ASSERT_EQ(padding, 6);
    // Grow a title until it crosses 138 points of measured width.
    QString title = QStringLiteral("a");
    qreal measured = 0;
    qreal below = -1;
    QRectF belowFrame;
    while (true) {
        tile->setTitle(title);
        measured = ZVViewDrawing::attributedSize(tile->labelView()->attributedTitle()).width();
        if (measured >= 138)
            break;
        // Keeps the last title measured under 138, so one pass yields a frame from both sides of
        // the threshold, with titles one letter apart.
        below = measured;
        belowFrame = tile->titleFrameRect();
        title += QLatin1Char('a');
    }
    // The sum is cut to whole points, not rounded: a measured 130.6 gives 130.6 + 15 = 145.6 and a
    // width of 145.
    EXPECT_EQ(belowFrame.width(), std::trunc(below + 2.5 * padding));
    EXPECT_EQ(tile->titleFrameRect().width(), std::trunc(measured + 4 * padding));
}

struct ImageCase
{
    const char *label;
    int width;
    int height;
    bool shadow;
    // In the tile's coordinates; it may reach past the tile's edges, as the x of -34 in the scaled
    // case shows.
    QRectF expected;
};

class FileItemImageRectTest : public ::testing::TestWithParam<ImageCase>
{
};

// The square's side is 104 and its centre is (70, 62). A width of 133 is 29 off, so the picture
// keeps its size: x is 3.5 cut to 3, y is 62 - 30 = 32. A width of 134 is 30 off, so 134 x 67 is
// scaled until its height is 104, giving 208 x 104 at x 70 - 104 = -34. The 96 x 96 icon lands at
// 70 - 48 = 22 and 62 - 48 = 14. With the shadow on, the 300 x 200 picture's own proportions do
// not matter and the 104 square results.
TEST_P(FileItemImageRectTest, ImageRectFollowsThePictureOrTheBorder)
{
    const ImageCase &c = GetParam();
    auto tile = tileOfWidth(140);
    tile->setImage(picture(c.width, c.height));
    tile->setNeedIconShadow(c.shadow);
    EXPECT_EQ(tile->imageRect(), c.expected);
}

// s = 104 for a 140-point tile; the frame's middle is y = 62.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FileItemImageRectTest,
    ::testing::Values(ImageCase{"CloseToTheSideKeepsItsOwnSize", 133, 60, false, QRectF(3, 32, 133, 60)},
                      ImageCase{"ThirtyOffIsScaledToTheSide", 134, 67, false, QRectF(-34, 10, 208, 104)},
                      ImageCase{"SmallIconKeepsItsSize", 96, 96, false, QRectF(22, 14, 96, 96)},
                      ImageCase{"AThumbnailTakesTheBorderImagesSize", 300, 200, true, QRectF(18, 10, 104, 104)}),
    testsupport::CaseName());

TEST(FileItemGeometryTest, VideoBadgeAndPieSitOnTheImage)
{
    auto tile = tileOfWidth(140);
    const QRectF image = tile->imageRect();
    // The size in points, independent of the image's pixel density, because the tile's rectangles
    // are in points too.
    const QSizeF badge = NSImageFinderImage::imageNamed(QStringLiteral("videoIcon")).deviceIndependentSize();
    ASSERT_FALSE(badge.isEmpty());
    // A QRectF's bottom is y plus height, without the one-off of QRect. For the square at (18, 10)
    // with side 104 it is 114, so the badge stands at x 32, y 82.
    EXPECT_EQ(tile->videoRect(),
              QRectF(image.x() + 14, image.bottom() - 32, std::trunc(badge.width()), std::trunc(badge.height())));
    // The image's centre is (70, 62), so the pie is centred sideways at x 55 and its top lies 15
    // below the middle, at y 77.
    EXPECT_EQ(tile->pieFrame(), QRectF(image.center().x() - 15, image.center().y() + 15, 30, 30));
}

// Each test file has its own case type; the name alone would clash.
namespace {

struct NameCase
{
    const char *label;
    QString typed;
    // True for a confirmation the user did not ask for with Return, such as the one that follows
    // deselection.
    bool forced;
    ZVFileItemView::NameCheck::Outcome outcome;
    QString name; // when finished
    const char *informativeKey;
};

} // namespace

class FileItemNameCheckTest : public ::testing::TestWithParam<NameCase>
{
};

// The outcome and the alert key are checked separately because a name can finish and still need
// explaining: one that is too long, or an illegal one when forced, ends with the old title and an
// alert.
TEST_P(FileItemNameCheckTest, TypedNameEndsOrStaysOpenWithItsAlert)
{
    const NameCase &c = GetParam();
    const ZVFileItemView::NameCheck check =
        ZVFileItemView::checkEditedName(c.typed, QStringLiteral("old.txt"), c.forced);
    EXPECT_EQ(check.outcome, c.outcome);
    // A name that stays open has no result yet, so `name` is compared just for finished ones.
    if (c.outcome == ZVFileItemView::NameCheck::Finish) {
        EXPECT_EQ(check.name, c.name);
    }
    EXPECT_EQ(check.alertInformativeKey, QString::fromLatin1(c.informativeKey));
}

using Outcome = ZVFileItemView::NameCheck::Outcome;
// The length limit counts UTF-8 bytes, not characters: 254 letters pass, 255 revert, and 85
// characters of three bytes are also 255 and revert. Forcing turns an illegal character into a
// finish with the old name, but a leading dot stays open even then.
INSTANTIATE_TEST_SUITE_P(
    Names, FileItemNameCheckTest,
    ::testing::Values(NameCase{"AcceptedNameIsTrimmed", QStringLiteral("  new.txt \n"), false, Outcome::Finish,
                               QStringLiteral("new.txt"), ""},
                      NameCase{"UnchangedNameEndsWithIt", QStringLiteral("old.txt"), false, Outcome::Finish,
                               QStringLiteral("old.txt"), ""},
                      NameCase{"LeadingDotStaysOpen", QStringLiteral(".hidden"), false, Outcome::StayOpen, QString(),
                               "FileNameCannotHasDotPrefix"},
                      NameCase{"LeadingDotStaysOpenEvenForced", QStringLiteral(".hidden"), true, Outcome::StayOpen,
                               QString(), "FileNameCannotHasDotPrefix"},
                      NameCase{"IllegalCharacterStaysOpen", QStringLiteral("a/b"), false, Outcome::StayOpen, QString(),
                               "IllegalFileName"},
                      NameCase{"IllegalCharacterForcedRevertsToTheTitle", QStringLiteral("a*b"), true, Outcome::Finish,
                               QStringLiteral("old.txt"), "IllegalFileName"},
                      NameCase{"TwoHundredFiftyFourBytesAreAccepted", QString(254, QLatin1Char('x')), false,
                               Outcome::Finish, QString(254, QLatin1Char('x')), ""},
                      NameCase{"TwoHundredFiftyFiveBytesRevert", QString(255, QLatin1Char('x')), false, Outcome::Finish,
                               QStringLiteral("old.txt"), "FilenameIsTooLong"},
                      NameCase{"EightyFiveThreeByteCharactersRevert", QString(85, QChar(0x4E2D)), false,
                               Outcome::Finish, QStringLiteral("old.txt"), "FilenameIsTooLong"}),
    testsupport::CaseName());

namespace {

// A list instead of a single string, so that a callback made twice, or made when it should not be,
// shows up in the comparison.
struct Finishes
{
    QStringList names;
};

class FileItemRenameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The prompter is a member of this fixture, which is why TearDown takes the pointer back
        // before the member is destroyed.
        platform::Prompter::setCurrent(&prompter);
        grid = std::make_unique<phototile::TileGrid>(QSizeF(140, 165), [this](const IBSectionIndexSet &indexSet) {
            auto *tile = new ZVFileItemView;
            // Titles are looked up when a tile is built, so a test that adds one must also raise
            // the grid's count and reload. `value` gives an empty string for an index past the
            // end.
            const QString name = titles.value(int(indexSet.itemIndex()));
            tile->setRepresentedObject(ZVViewModel::initWithZVFileWithClient(
                ZVFile::fileWithPath(QStringLiteral("/storage/emulated/0/") + name), nullptr));
            tile->setTitle(name);
            // Item 2, `system.conf`, plays the system file whose title must not start a rename.
            tile->setIsKeyItem(indexSet.itemIndex() == 2);
            return tile;
        });
        grid->grid.reloadData();
    }
    void TearDown() override { platform::Prompter::setCurrent(nullptr); }

    ZVFileItemView *tile(int item) const { return grid->tile<ZVFileItemView>(item); }

    // Selects the tile by clicking at y 50, on the image and well above the title row at 125, so
    // the click does not count as one on the title. The callback keeps a reference to `finishes`,
    // which must therefore outlive the rename.
    ZVFileNameEditor *startRename(int item, Finishes &finishes)
    {
        grid->click(item, QPointF(70, 50));
        tile(item)->beginEditTitle([&finishes](const QString &name) { finishes.names << name; });
        return ZVFileItemView::renameEditor();
    }

    // One name with two dots, one without an extension and one for the system file; the tests
    // refer to them by index.
    QStringList titles{QStringLiteral("a.b.txt"), QStringLiteral("notes"), QStringLiteral("system.conf")};
    platform::ScriptedPrompter prompter;
    // Declared last so that it is destroyed first, while the `titles` and `prompter` its tiles may
    // use still exist.
    std::unique_ptr<phototile::TileGrid> grid;
};

} // namespace

TEST_F(FileItemRenameTest, EditorOpensWithTheNameWithoutItsExtensionSelected)
{
    Finishes finishes;
    ZVFileNameEditor *editor = startRename(0, finishes);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget(), tile(0));
    EXPECT_EQ(editor->text(), QStringLiteral("a.b.txt"));
    // Just the last dot separates the extension, so the stem of `a.b.txt` is `a.b`.
    EXPECT_EQ(editor->selectedText(), QStringLiteral("a.b"));
    EXPECT_TRUE(tile(0)->labelView()->isHidden());
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(finishes.names.isEmpty()) << "Escape never calls back";
    EXPECT_FALSE(tile(0)->labelView()->isHidden());

    ZVFileNameEditor *plain = startRename(1, finishes);
    EXPECT_EQ(plain->selectedText(), plain->text())
        << "a name without extension is selected whole, so typing replaces it";
}

namespace {

// Where a line edit shows its cursor, as an input method asks for it.
QRect cursorRectOf(const QLineEdit *editor)
{
    // The rectangle is in the editor's own coordinates, so a left edge beyond the editor's width
    // means that the cursor is out of view.
    return editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
}

} // namespace

TEST_F(FileItemRenameTest, ALongNameKeepsItsBeginningInViewWhileEditedAndNeverScrollsSideways)
{
    const QString name = QStringLiteral("holiday-pictures-from-the-summer-by-the-sea-in-2026.txt");
    titles << name;
    // The fixture's grid shows three items; the added title needs a fourth, and the reload builds
    // its tile.
    grid->count = 4;
    grid->grid.reloadData();
    Finishes finishes;
    ZVFileNameEditor *editor = startRename(3, finishes);
    ASSERT_NE(editor, nullptr);
    // With a name that fits, the cursor checks below would say nothing about scrolling.
    ASSERT_LT(editor->width(), QFontMetrics(editor->font()).horizontalAdvance(name)) << "longer than the field";
    // The cursor ends the selected stem, past the field's right edge: the
    // line did not scroll to it. (A line edit places its text when painted.)
    editor->grab();
    EXPECT_GT(cursorRectOf(editor).left(), editor->width());
    // Typing at the end does not scroll either.
    editor->end(false);
    QTest::keyClicks(editor, QStringLiteral("-copy"));
    editor->grab();
    EXPECT_EQ(editor->text(), name + QStringLiteral("-copy"));
    EXPECT_GT(cursorRectOf(editor).left(), editor->width());
    // The name's beginning is at the field's left edge.
    editor->home(false);
    editor->grab();
    EXPECT_LT(cursorRectOf(editor).left(), 10);

    // A name that fits stays centred in its field as before.
    QTest::keyClick(editor, Qt::Key_Escape);
    ZVFileNameEditor *shortName = startRename(1, finishes);
    shortName->end(false);
    shortName->grab();
    EXPECT_LT(cursorRectOf(shortName).right(), shortName->width());
}

TEST_F(FileItemRenameTest, BeginningASecondRenameEndsTheFirstWithoutCallingIt)
{
    Finishes first;
    Finishes second;
    ZVFileNameEditor *editor = startRename(0, first);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("typed-for-first"));
    // Called without `startRename`, whose click would deselect the first tile and so confirm its
    // typed name, calling `first`. Here the new rename itself has to end the old one.
    tile(1)->beginEditTitle([&second](const QString &name) { second.names << name; });
    EXPECT_TRUE(first.names.isEmpty()) << "the first tile's rename ended quietly";
    // The editor is fetched anew because the earlier pointer belongs to the rename that has just
    // ended.
    ZVFileNameEditor *next = ZVFileItemView::renameEditor();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->parentWidget(), tile(1));
    EXPECT_EQ(next->text(), QStringLiteral("notes")) << "the second editor starts from its own file's name";
    next->selectAll();
    QTest::keyClicks(next, QStringLiteral("renamed"));
    QTest::keyClick(next, Qt::Key_Return);
    EXPECT_TRUE(first.names.isEmpty());
    EXPECT_EQ(second.names, QStringList{QStringLiteral("renamed")});
}

TEST_F(FileItemRenameTest, AnIllegalNameStaysOpenThenDeselectionRevertsToTheOldTitle)
{
    Finishes finishes;
    ZVFileNameEditor *editor = startRename(1, finishes);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("bad|name"));
    // Return is the unforced confirmation: the illegal character brings up one alert and leaves
    // the editor open.
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    EXPECT_TRUE(finishes.names.isEmpty());
    EXPECT_TRUE(tile(1)->isRenaming());
    // Selecting another tile forces the end of the rename. The same name is checked again, hence
    // the second alert, and the callback receives the old title instead of the typed text.
    grid->click(0, QPointF(70, 50));
    EXPECT_EQ(prompter.askedAlerts().size(), 2) << "the forced confirmation explains again";
    EXPECT_EQ(finishes.names, QStringList{QStringLiteral("notes")});
    EXPECT_FALSE(tile(1)->isRenaming());
}

TEST_F(FileItemRenameTest, EscapeOnADotNameEndsQuietly)
{
    Finishes finishes;
    ZVFileNameEditor *editor = startRename(1, finishes);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral(".dot"));
    // Escape skips the name check. Any confirmation of `.dot`, even a forced one, would raise an
    // alert and keep the editor open.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(prompter.askedAlerts().isEmpty());
    EXPECT_TRUE(finishes.names.isEmpty());
    EXPECT_EQ(ZVFileItemView::renameEditor(), nullptr);
}

TEST_F(FileItemRenameTest, ASecondClickOnASelectedTitleAsksForOneRenameAndNeverForASystemFile)
{
    QList<QObject *> asked;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, ZVEditFileTitleNotification, nullptr,
        [&asked](const platform::Notification &note) { asked << note.object; });
    const QPointF title = tile(1)->titleFrameRect().center();
    // This click just selects the tile; a title click asks for a rename when the tile is already
    // selected.
    grid->click(1, QPointF(70, 50));
    grid->click(1, title);
    grid->click(1, title);
    ASSERT_TRUE(testsupport::waitFor([&] { return !asked.isEmpty(); }));
    // Waiting until nothing is pending gives a possible second request time to arrive, so the
    // comparison below would catch it.
    EXPECT_TRUE(testsupport::waitFor([&] { return !tile(1)->hasPendingTitleEdit(); }));
    EXPECT_EQ(asked, QList<QObject *>{tile(1)}) << "the second click restarted the wait";

    asked.clear();
    grid->click(2, QPointF(70, 50));
    grid->click(2, tile(2)->titleFrameRect().center());
    // The pending flag is read right after the click, so the check needs no wait for a delayed
    // request.
    EXPECT_FALSE(tile(2)->hasPendingTitleEdit()) << "a system file's name never starts a rename";
    EXPECT_TRUE(asked.isEmpty());
}

TEST(FileItemViewTest, PieShowsOnceAndCopiesCarryNoFile)
{
    auto tile = tileOfWidth(140);
    tile->setRepresentedObject(ZVViewModel::initWithZVFileWithClient(
        ZVFile::fileWithPath(QStringLiteral("/storage/emulated/0/a.jpg")), nullptr));
    tile->setTitle(QStringLiteral("a.jpg"));
    tile->setIsHiddenFile(true);
    tile->setDoubleValue(50);
    // The value 50 was set before any pie existed, and it must not create one.
    EXPECT_EQ(tile->pie(), nullptr) << "progress without a pie changes nothing";
    tile->startDownloadingAnimation(nullptr);
    ZVPieProgressBar *pie = tile->pie();
    tile->startDownloadingAnimation(nullptr);
    EXPECT_EQ(tile->pie(), pie) << "a second start keeps the first pie";
    tile->setMaxValue(100);
    tile->setDoubleValue(40);
    EXPECT_EQ(pie->doubleValue(), 40);
    // The pie lies in the tile's coordinates, and its fractional frame is rounded to whole pixels
    // for the widget.
    EXPECT_EQ(pie->geometry(), tile->pieFrame().toRect());
    tile->stopDownloadingAnimation(nullptr);
    EXPECT_EQ(tile->pie(), nullptr);

    // The copy comes back as a raw pointer that the caller owns, hence the unique_ptr. The title
    // and the hidden flag carry over, the represented object does not.
    std::unique_ptr<ZVFileItemView> copy(tile->copyItemView());
    EXPECT_EQ(copy->representedObject(), nullptr);
    EXPECT_EQ(copy->title(), QStringLiteral("a.jpg"));
    EXPECT_TRUE(copy->isHiddenFile());
}
