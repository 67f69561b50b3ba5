// The album detail on its own, offscreen: the column-first positions of the
// songs with at least two columns, the arrow-key neighbours, the panel
// height, the rounded runs of selected songs, the menu without the player,
// and the requests of Command+C.

#include "Views/IBCollectionView/IBCollectionView.h"
#include "common/TDSettingsKeys.h"
#include "media/ZVAlbumListViewLayoutManager.h"
#include "media/ZVAudioAlbumDetailItemView.h"
#include "media/ZVAudioAlbumDetailView.h"
#include "media/ZVAudioViewController.h"
#include "media/ZVPlayButton.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVAudioAlbum.h"
#include "zorviacore/ZVAudioFile.h"

#include <QKeyEvent>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// A manager laid out like the detail's, with n songs at a width.
std::unique_ptr<ZVAlbumListViewLayoutManager> manager(qint64 songs, double width)
{
    auto m = std::make_unique<ZVAlbumListViewLayoutManager>();
    // Width 395 plus the spacing of 10 gives the 405-point step from one column to the next. With
    // no vertical spacing, margins, header or footer, a song's y is its row times 40.
    m->setItemSize(QSizeF(395, 40));
    m->setItemViewWSpacing(10);
    m->setItemViewHSpacing(0);
    m->setSectionHeaderViewHeight(0);
    m->setSectionBottomViewHeight(0);
    m->setItemViewMarginMaxY(0);
    m->setItemViewMarginMinY(0);
    m->setItemCount(songs);
    // Called for its layout, not for the height it returns. This is the only place the manager is
    // given a width, so it has to come after the setters and before any position is asked for.
    m->contentHeightWithLayoutWidth(width);
    return m;
}

// Fits two columns exactly: 10 + 2 × 405 + 10.
constexpr double TwoColumns = 830;

// Positions read as (column, row). Five songs in two columns make three rows, so indexes 0 to 2
// fill column 0 and index 3 starts column 1. Index 4 lands in column 1, row 1: x is 20 + 405 = 425
// and y is 1 × 40 = 40.
TEST(AlbumDetailLayout, SongsRunDownTheFirstColumnThenTheSecond)
{
    const auto m = manager(5, TwoColumns);
    EXPECT_EQ(m->itemPositionOfIndex(0), QPointF(0, 0));
    EXPECT_EQ(m->itemPositionOfIndex(2), QPointF(0, 2));
    EXPECT_EQ(m->itemPositionOfIndex(3), QPointF(1, 0));
    EXPECT_EQ(m->itemPositionOfIndex(4), QPointF(1, 1));
    EXPECT_EQ(m->itemRectOfIndex(0), QRectF(20, 0, 395, 40));
    EXPECT_EQ(m->itemRectOfIndex(4), QRectF(425, 40, 395, 40));
}

// A width of 300 is less than one 395-point item, yet two columns remain. Four songs then make two
// rows, so index 2 already heads the second column.
TEST(AlbumDetailLayout, ANarrowDetailStillHasTwoColumns)
{
    const auto m = manager(4, 300);
    EXPECT_EQ(m->columnsUsed(), 2);
    EXPECT_EQ(m->itemPositionOfIndex(2), QPointF(1, 0));
}

// Both from and to are zero-based song indexes; equal values mean the arrow has nowhere to go.
struct ArrowCase
{
    const char *name;
    qint64 from;
    int key;
    qint64 to;
};

class AlbumDetailArrowTest : public ::testing::TestWithParam<ArrowCase>
{
};

TEST_P(AlbumDetailArrowTest, ArrowKeysMoveWithinTheColumnFirstOrder)
{
    const ArrowCase &c = GetParam();
    const auto m = manager(5, TwoColumns);
    const IBSectionIndexSet from(0, c.from);
    IBSectionIndexSet to;
    switch (c.key) {
    case Qt::Key_Right:
        // No collection view is passed in any of the four calls, so the neighbour has to come from
        // the manager's own layout.
        to = m->rightIndexSetOfIndexSetWithCollectionView(from, nullptr);
        break;
    case Qt::Key_Left:
        to = m->leftIndexSetOfIndexSetWithCollectionView(from, nullptr);
        break;
    case Qt::Key_Up:
        to = m->aboveIndexSetOfIndexSetWithCollectionView(from, nullptr);
        break;
    // Stands for Key_Down, but any key not listed above ends up here too, so a case for another
    // key needs its own branch.
    default:
        to = m->belowIndexSetOfIndexSetWithCollectionView(from, nullptr);
        break;
    }
    EXPECT_EQ(to.itemIndex(), c.to);
}

// Songs are numbered from 1 in the names, the indexes from 0.
INSTANTIATE_TEST_SUITE_P(Arrows, AlbumDetailArrowTest,
                         ::testing::Values(ArrowCase{"right from song 3 stays", 2, Qt::Key_Right, 2},
                                           ArrowCase{"right from song 2 goes to song 5", 1, Qt::Key_Right, 4},
                                           ArrowCase{"left from song 5 goes to song 2", 4, Qt::Key_Left, 1},
                                           ArrowCase{"left from song 1 stays", 0, Qt::Key_Left, 0},
                                           ArrowCase{"down from song 3 stays", 2, Qt::Key_Down, 2},
                                           ArrowCase{"down from song 1 goes to song 2", 0, Qt::Key_Down, 1},
                                           ArrowCase{"up from song 4 stays", 3, Qt::Key_Up, 3},
                                           ArrowCase{"up from song 5 goes to song 4", 4, Qt::Key_Up, 3}),
                         testsupport::CaseName());

struct HeightCase
{
    const char *name;
    qint64 songs;
    double width;
    double height;
};

class AlbumDetailHeightTest : public ::testing::TestWithParam<HeightCase>
{
};

TEST_P(AlbumDetailHeightTest, ThePanelIsFortyPerRowOfTheFullestColumnPlusTheHeader)
{
    const HeightCase &c = GetParam();
    EXPECT_DOUBLE_EQ(ZVAudioAlbumDetailView::viewHeightForWidthNumberOfItems(c.width, c.songs), c.height);
}

// Each height is 40 per row plus a fixed 108. Five songs in two columns take three rows: 120 + 108
// = 228. A width of 1300 has room for three 405-point columns, so two rows are enough: 80 + 108 =
// 188. At 300 the two-column minimum applies and gives 228 again.
INSTANTIATE_TEST_SUITE_P(Heights, AlbumDetailHeightTest,
                         ::testing::Values(HeightCase{"one song", 1, TwoColumns, 148},
                                           HeightCase{"five songs in two columns", 5, TwoColumns, 228},
                                           HeightCase{"five songs in three columns", 5, 1300, 188},
                                           HeightCase{"narrow keeps two columns", 5, 300, 228}),
                         testsupport::CaseName());

// A detail of an album of n songs, shown at two columns.
class AlbumDetailViewTest : public ::testing::Test
{
protected:
    // Builds the album, its view model and the shown detail. Tests call it first, since album and
    // detail are null until then.
    void make(int songs, bool player = true)
    {
        // Set before the detail is built, so that the view sees the choice from its construction
        // on.
        platform::UserDefaults::standard().setBoolForKey(player, TDSettingsKeys::UseAudioPlayer);
        auto phoneAlbum = std::make_shared<ZVAudioAlbum>();
        phoneAlbum->setName(QStringLiteral("North"));
        ZVFileList children;
        for (int i = 0; i < songs; ++i) {
            auto file = std::make_shared<ZVAudioFile>(QStringLiteral("/storage/emulated/0/Music/%1.mp3").arg(i + 1));
            file->setTitle(QStringLiteral("Song %1").arg(i + 1));
            // Lengths grow by a second per song, so each row's text is distinct: song 5 gets 60 +
            // 4 = 64 seconds, shown as 1:04.
            file->setDuration(60 + i);
            file->setAlbum(phoneAlbum);
            children.append(file);
        }
        phoneAlbum->setChildren(children);
        album = ZVAudioAlbumViewModel::initWithAlbumFileWithClient(phoneAlbum, nullptr);
        // Taken from the view's own height rule, so the panel is exactly as tall as its rows and
        // header need.
        const double height = ZVAudioAlbumDetailView::viewHeightForWidthNumberOfItems(TwoColumns, songs);
        detail = std::make_unique<ZVAudioAlbumDetailView>(QRectF(0, 0, TwoColumns, height), album, nullptr);
        detail->resize(int(TwoColumns), int(height));
        detail->show();
        // Lets the pending show and layout events run before a test looks up rows or geometry.
        QCoreApplication::processEvents();
    }

    // The defaults are shared by the whole process; without the removal one test's player choice
    // would carry over into the next.
    void TearDown() override { platform::UserDefaults::standard().removeObjectForKey(TDSettingsKeys::UseAudioPlayer); }

    // Gives null when the grid has no view for the index or one of another type, so tests assert
    // on a row before reading from it.
    ZVAudioAlbumDetailItemView *row(qint64 index) const
    {
        return qobject_cast<ZVAudioAlbumDetailItemView *>(
            detail->gridView()->itemViewWithIndexSet(IBSectionIndexSet(0, index)));
    }

    ZVAudioAlbumViewModelPtr album;
    // Declared after album and therefore destroyed before it, so the fixture still holds the model
    // while the view goes away.
    std::unique_ptr<ZVAudioAlbumDetailView> detail;
};

TEST_F(AlbumDetailViewTest, TheSongsShowTheirNumbersTitlesAndLengths)
{
    make(5);
    ASSERT_NE(row(4), nullptr);
    EXPECT_EQ(row(0)->songNum(), QStringLiteral("1"));
    EXPECT_EQ(row(4)->songName(), QStringLiteral("Song 5"));
    EXPECT_EQ(row(4)->songDuration(), QStringLiteral("1:04"));
    EXPECT_EQ(detail->titleText()->text(), QStringLiteral("North"));
    // Song 4 heads the second column.
    EXPECT_EQ(row(3)->geometry().topLeft(), QPoint(425, 0));
}

TEST_F(AlbumDetailViewTest, SelectedRunsInAColumnRoundOnlyTheirOuterCorners)
{
    // Eight songs put indexes 0 to 3 in the first column. Selecting 0, 1 and 3 leaves a gap at 2,
    // which makes one run of two rows and one run of a single row.
    make(8);
    detail->gridView()->selectItemWithIndexSets(
        {IBSectionIndexSet(0, 0), IBSectionIndexSet(0, 1), IBSectionIndexSet(0, 3)});
    ASSERT_NE(row(3), nullptr);
    using Corners = ZVAudioAlbumDetailItemView::Corners;
    // The first two flags are the top corners and the last two the bottom ones: row 0 opens the
    // run and row 1 closes it.
    EXPECT_EQ(row(0)->roundedCorners(), (Corners{true, true, false, false}));
    EXPECT_EQ(row(1)->roundedCorners(), (Corners{false, false, true, true}));
    EXPECT_EQ(row(3)->roundedCorners(), (Corners{true, true, true, true}));
    EXPECT_EQ(album->selectedSongs().size(), 3);
}

TEST_F(AlbumDetailViewTest, ASingleSongIsRoundedAllRound)
{
    make(1);
    detail->gridView()->selectItemWithIndexSets({IBSectionIndexSet(0, 0)});
    using Corners = ZVAudioAlbumDetailItemView::Corners;
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(row(0)->roundedCorners(), (Corners{true, true, true, true}));
}

TEST_F(AlbumDetailViewTest, WithoutThePlayerTheMenuOffersOpenExportAndDelete)
{
    make(3, false);
    QStringList shown;
    for (QAction *item : detail->menuForSelection()->actions())
        shown << (item->isSeparator() ? QStringLiteral("-") : item->text());
    // Separators count among the five entries.
    EXPECT_EQ(shown.size(), 5);
    EXPECT_EQ(shown.at(1), QStringLiteral("-"));
    // A child of a hidden widget is never visible; as make() shows the detail, this result tells
    // about the button itself.
    EXPECT_FALSE(detail->shuffleButton()->isVisible());
}

TEST_F(AlbumDetailViewTest, WithoutThePlayerADoubleClickOpensTheSong)
{
    make(3, false);
    int opens = 0;
    QObject owner;
    // The block counts into a local by reference, so the notification must not reach it after the
    // test body ends.
    platform::NotificationCenter::defaultCenter().addObserver(&owner, DoOpenFromAlbumListViewNotification, nullptr,
                                                              [&](const platform::Notification &) { ++opens; });
    detail->gridView()->selectItemWithIndexSets({IBSectionIndexSet(0, 1)});
    detail->collectionViewDidDoubleClickItemView(detail->gridView(), IBSectionIndexSet(0, 1));
    EXPECT_EQ(opens, 1);
}

TEST_F(AlbumDetailViewTest, CommandCExportsOnlyWithASelection)
{
    make(3);
    int exports = 0;
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(&owner, DoExportFromAlbumListViewNotification, nullptr,
                                                              [&](const platform::Notification &) { ++exports; });
    // Qt reports the Command key as ControlModifier on macOS. The event goes straight to the
    // handler below, so keyboard focus plays no part.
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    detail->collectionViewDidKeyDownEvent(detail->gridView(), &copy);
    EXPECT_EQ(exports, 0);
    detail->gridView()->selectItemWithIndexSets({IBSectionIndexSet(0, 1)});
    detail->collectionViewDidKeyDownEvent(detail->gridView(), &copy);
    // The counter is not reset after the first press, so a total of 1 belongs to the second press
    // alone.
    EXPECT_EQ(exports, 1);
}

TEST_F(AlbumDetailViewTest, APlayerChangeKeepsTheSelection)
{
    make(4);
    detail->gridView()->selectItemWithIndexSets({IBSectionIndexSet(0, 2)});
    // Posted by hand in place of a real player. The selection is read straight afterwards, without
    // running the event loop in between.
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("AudioPlayActionNotification"));
    const QList<IBSectionIndexSet> selected = detail->gridView()->selectedItemIndexSets();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().itemIndex(), 2);
    ASSERT_NE(row(2), nullptr);
    EXPECT_TRUE(row(2)->iconName().isEmpty()) << "nothing plays";
}

} // namespace
