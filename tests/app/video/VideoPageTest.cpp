// The video page over a simulated phone with real clips, offscreen: the tabs
// of the maker's phone and of another phone, the camera lists of internal
// storage and SD card merged, one model per video, sorting by date added
// and by duration, albums opened and left (Back, the path bar's root,
// Command-Up), the status line, the 1.5 s reload guard (a reload it drops
// still runs later), live changes from the phone's folders, and a grid
// reload that a nested reload cannot deadlock.

#include "app/video/VideoPageTestSupport.h"

#include "Views/ZVPathView.h"
#include "Views/ZVPathViewComponentCell.h"
#include "content/ZVWindowBottomStatusView.h"
#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "video/ZVVideoItemView.h"
#include "zorviacore/ZVVideoAlbum.h"

#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

using videotest::Clip;
using videotest::VideoPageFixture;

namespace {

// Six clips: three camera clips (two on internal storage, one on the SD
// card) and three in the other folders Movies and Trips.
QList<Clip> library()
{
    // Hours ago (5, 1, 3, 10, 2, 4) and lengths in seconds (2, 6, 4, 9, 3, 5) differ from clip to
    // clip, so each sort order has exactly one right result. A new clip needs its own values in
    // both columns and a place in both lists below. The fourth value puts a clip on the SD card.
    return {
        {QStringLiteral("DCIM/Camera/VID_a.mp4"), 2, 5},
        {QStringLiteral("DCIM/Camera/VID_b.mp4"), 6, 1},
        {QStringLiteral("DCIM/Camera/VID_sd.mp4"), 4, 3, true},
        {QStringLiteral("Movies/Holiday.mp4"), 9, 10},
        {QStringLiteral("Movies/Beach.mkv"), 3, 2},
        {QStringLiteral("Trips/Coast.mp4"), 5, 4},
    };
}

// Newest first: added 1, 2, 3, 4, 5 and 10 hours ago.
const QStringList kAllByDate = {QStringLiteral("VID_b.mp4"),  QStringLiteral("Beach.mkv"),
                                QStringLiteral("VID_sd.mp4"), QStringLiteral("Coast.mp4"),
                                QStringLiteral("VID_a.mp4"),  QStringLiteral("Holiday.mp4")};
// Longest first: 9, 6, 5, 4, 3 and 2 seconds.
const QStringList kAllByDuration = {QStringLiteral("Holiday.mp4"), QStringLiteral("VID_b.mp4"),
                                    QStringLiteral("Coast.mp4"),   QStringLiteral("VID_sd.mp4"),
                                    QStringLiteral("Beach.mkv"),   QStringLiteral("VID_a.mp4")};

// Sorts its own copy of the names, for checks where the order of albums or videos is not what is
// being tested.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

} // namespace

// The fixture's second argument sets the maker's flag in the phone's identity, and the page takes
// its set of tabs from that flag.
TEST(VideoPageTest, MakersPhoneShowsThreeTabsStartingOnTheMergedCamera)
{
    VideoPageFixture f(library(), true);
    ZVSegButton *tabs = f.page->folderButton();
    ASSERT_EQ(tabs->segmentCount(), 3);
    EXPECT_EQ(tabs->labelForSegment(0), platform::L(QStringLiteral("VideoTabAll")));
    EXPECT_EQ(tabs->labelForSegment(1), platform::L(QStringLiteral("VideoTabCamera")));
    EXPECT_EQ(tabs->labelForSegment(2), platform::L(QStringLiteral("VideoTabOther")));
    EXPECT_EQ(tabs->selectedTag(), ZVVideoViewController::FolderCamera);
    // Internal storage and SD card together, in one date order.
    EXPECT_EQ(f.shownNames(),
              (QStringList{QStringLiteral("VID_b.mp4"), QStringLiteral("VID_sd.mp4"), QStringLiteral("VID_a.mp4")}));
    // The two separate camera lists still exist behind the merged one: 2 internal clips and 1 on
    // the SD card make the three names shown above.
    EXPECT_EQ(f.page->pmodelCamera()->totalItemNumber(), 2);
    EXPECT_EQ(f.page->pmodelSdcardCamera()->totalItemNumber(), 1);
    // A video is one model in every list.
    for (const ZVViewModelPtr &item : f.page->pmodelTotalCamera()->itemlist())
        EXPECT_EQ(item, f.page->pmodelAll()->itemForPath(item->path())) << item->path().toStdString();
    // The other folders are held as albums, so the check goes one level deeper, through the items
    // of each album.
    for (const ZVPhotoAlbumViewModelPtr &album : *f.page->pmodelOthers())
        for (const ZVViewModelPtr &item : album->itemlist())
            EXPECT_EQ(item, f.page->pmodelAll()->itemForPath(item->path()));
    EXPECT_FALSE(f.page->sortButton()->isHidden());
    // The bar exists on each tab; having no parent widget is what tells that it is not placed in
    // the page.
    EXPECT_EQ(f.page->pathView()->parentWidget(), nullptr) << "no path bar outside the Other tab";
}

// Without the maker's flag there is no Camera tab, so Other moves from segment 2 to segment 1.
// Code that took the segment number for the tag would go wrong here, which is why the tag is
// checked after the segment is set.
TEST(VideoPageTest, OtherPhoneShowsAllAndOtherWithTheirOwnTags)
{
    VideoPageFixture f(library(), false);
    ZVSegButton *tabs = f.page->folderButton();
    ASSERT_EQ(tabs->segmentCount(), 2);
    EXPECT_EQ(tabs->selectedTag(), ZVVideoViewController::FolderAll);
    EXPECT_EQ(f.shownNames(), kAllByDate);
    tabs->setSelectedSegment(1);
    EXPECT_EQ(tabs->selectedTag(), ZVVideoViewController::FolderOther);
    // The test hands the control to the page's action itself; the page reads the new tab from the
    // control's selection, so the segment has to be set first.
    f.page->folderAction(tabs);
    ASSERT_TRUE(f.page->isShowingAlbumList());
    EXPECT_EQ(sorted(f.shownNames()), (QStringList{QStringLiteral("Movies"), QStringLiteral("Trips")}));
    EXPECT_TRUE(f.page->sortButton()->isHidden()) << "the album list is not sorted";
    EXPECT_EQ(f.page->pathView()->parentWidget(), f.page->view());
    // The scroll offset of Other is kept under its segment, 1.
    EXPECT_TRUE(f.page->scrollViewOffsetCache().contains(1));
    // Segment 2 is where Other sits on the maker's phone. No entry there shows that the key is the
    // segment of this phone's own control.
    EXPECT_FALSE(f.page->scrollViewOffsetCache().contains(2));
}

// Segment 0 of the sort control is the date and segment 1 the duration. The order belongs to the
// page and not to one list, so it has to survive a change of tab and the opening of an album.
TEST(VideoPageTest, SortsByDateAddedAndByDuration)
{
    VideoPageFixture f(library(), false);
    EXPECT_EQ(f.shownNames(), kAllByDate);
    f.page->sortButton()->setSelectedSegment(1);
    f.page->sortButtonAction(f.page->sortButton());
    EXPECT_EQ(f.page->currentSortTag(), ZVVideoViewController::SortByDuration);
    EXPECT_EQ(f.shownNames(), kAllByDuration);
    // The tiles read the length of their video.
    QCoreApplication::processEvents();
    // After the sort the first tile is Holiday.mp4. The cast gives null if the grid made another
    // kind of tile, so it is checked before use.
    auto *first = qobject_cast<ZVVideoItemView *>(f.grid()->itemViewWithIndexSet(IBSectionIndexSet(0, 0)));
    ASSERT_NE(first, nullptr);
    // Holiday.mp4 lasts 9 seconds, hence "0:09". A tile without a duration compares as an empty
    // text and fails the check.
    EXPECT_EQ(first->duration().value_or(QString()).toStdString(), "0:09");
    // An album opened later is sorted the same way.
    f.selectTag(ZVVideoViewController::FolderOther);
    f.openAlbumNamed(QStringLiteral("Movies"));
    // Holiday is the longer clip (9 s against 3 s) but the older one (10 hours against 2), so the
    // two sort orders of this album are exact opposites.
    EXPECT_EQ(f.shownNames(), (QStringList{QStringLiteral("Holiday.mp4"), QStringLiteral("Beach.mkv")}));
    f.page->sortButton()->setSelectedSegment(0);
    f.page->sortButtonAction(f.page->sortButton());
    EXPECT_EQ(f.shownNames(), (QStringList{QStringLiteral("Beach.mkv"), QStringLiteral("Holiday.mp4")}));
}

// The album is left in three ways, one after the other. Each part opens an album again and relies
// on the part before having returned to the list.
TEST(VideoPageTest, AlbumOpensAndBackPathRootAndCommandUpReturnToTheList)
{
    VideoPageFixture f(library(), true);
    f.selectTag(ZVVideoViewController::FolderOther);
    ASSERT_TRUE(f.page->isShowingAlbumList());
    f.openAlbumNamed(QStringLiteral("Movies"));
    ASSERT_TRUE(f.page->currentAlbumModel());
    // Inside Other the current model is the opened album itself; leaving it must reset the album
    // model to null, as checked after each way back.
    EXPECT_EQ(f.page->currentAlbumModel(), f.page->pmodelAlbum());
    EXPECT_EQ(sorted(f.shownNames()), (QStringList{QStringLiteral("Beach.mkv"), QStringLiteral("Holiday.mp4")}));
    EXPECT_TRUE(f.page->folderButton()->isHidden());
    EXPECT_FALSE(f.page->backButton()->isHidden());
    // One cell for the root and one for Movies; the history stack grows in the same step.
    const QList<ZVPathViewComponentCell *> cells = f.page->pathView()->pathComponentCells();
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells.last()->title(), QStringLiteral("Movies"));
    EXPECT_EQ(f.page->pathHistoryStack().count(), 2);

    // Back.
    f.page->backButtonAction(f.page->backButton());
    EXPECT_TRUE(f.page->isShowingAlbumList());
    EXPECT_FALSE(f.page->folderButton()->isHidden());
    EXPECT_TRUE(f.page->backButton()->isHidden());
    EXPECT_EQ(f.page->pmodelAlbum(), nullptr);

    // Command-Up selects the album left.
    f.openAlbumNamed(QStringLiteral("Trips"));
    ASSERT_TRUE(f.page->currentAlbumModel());
    // Qt reports the Command key as ControlModifier on macOS. The event goes straight to the
    // page's handler, so the test needs no keyboard focus and can use the same event twice.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    f.page->collectionViewDidKeyDownEvent(f.grid(), &up);
    ASSERT_TRUE(f.page->isShowingAlbumList());
    // The place of Trips is looked up by name, since the test assumes no order of the albums.
    EXPECT_EQ(f.grid()->selectedItemIndexSets(),
              QList<IBSectionIndexSet>{IBSectionIndexSet(0, f.albumIndex(QStringLiteral("Trips")))});
    // In the list itself Command-Up does nothing.
    f.page->collectionViewDidKeyDownEvent(f.grid(), &up);
    EXPECT_TRUE(f.page->isShowingAlbumList());

    // The path bar's root.
    f.openAlbumNamed(QStringLiteral("Movies"));
    ZVPathView *bar = f.page->pathView();
    // The cells are fetched again because another album has been opened since the list above was
    // read.
    ZVPathViewComponentCell *root = bar->pathComponentCells().first();
    ASSERT_EQ(root->path(), QStringLiteral("/"));
    bar->repaint(); // the cells learn their frames when drawn
    // With an empty frame the click below would have no real target, so the test stops here
    // instead.
    ASSERT_FALSE(root->frame().isEmpty());
    // Three pixels in from the corner puts the click inside the cell and not on its edge.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, root->frame().topLeft().toPoint() + QPoint(3, 3));
    EXPECT_TRUE(f.page->isShowingAlbumList());
    EXPECT_EQ(f.page->pmodelAlbum(), nullptr);
}

// An album with the path "/" is the same place as the root of the path bar, which stands for the
// album list. It is built by hand and passed to openAlbum directly, because the library has no
// such album to double-click.
TEST(VideoPageTest, AlbumAtTheRootPathShowsTheAlbumList)
{
    VideoPageFixture f(library(), true);
    f.selectTag(ZVVideoViewController::FolderOther);
    auto rootFolder = std::make_shared<ZVVideoAlbum>();
    rootFolder->setPath(QStringLiteral("/"));
    const ZVPhotoAlbumViewModelPtr album =
        ZVPhotoAlbumViewModel::initWithZVFileWithClient(rootFolder, f.phone.client());
    f.page->openAlbum(album);
    EXPECT_TRUE(f.page->isShowingAlbumList()) << "never a grid without a model";
    EXPECT_EQ(f.page->pmodelAlbum(), nullptr);
    EXPECT_EQ(sorted(f.shownNames()), (QStringList{QStringLiteral("Movies"), QStringLiteral("Trips")}));
}

// Coast.mp4 is the only clip in Trips, so deleting it removes the album from the phone's answer
// while the page still has that album open.
TEST(VideoPageTest, OpenAlbumGoneAfterAReloadReturnsToTheWholeList)
{
    VideoPageFixture f(library(), true);
    f.selectTag(ZVVideoViewController::FolderOther);
    f.openAlbumNamed(QStringLiteral("Trips"));
    ASSERT_TRUE(f.page->currentAlbumModel());
    // A selection is made first, so that the status line check at the end can tell whether it
    // outlived the album.
    f.grid()->selectItemWithIndexSets({IBSectionIndexSet(0, 0)});
    // The phone's answer no longer holds Trips.
    ASSERT_TRUE(QFile::remove(f.phone.local(QStringLiteral("Trips/Coast.mp4"))));
    // The fixture moves the clock 5 s on, past the 1.5 s guard, and waits for one more finished
    // load.
    ASSERT_TRUE(f.reload());
    EXPECT_TRUE(f.page->isShowingAlbumList());
    EXPECT_EQ(f.page->pmodelAlbum(), nullptr);
    EXPECT_FALSE(f.page->folderButton()->isHidden());
    EXPECT_TRUE(f.page->backButton()->isHidden());
    EXPECT_TRUE(f.page->sortButton()->isHidden());
    EXPECT_EQ(f.shownNames(), QStringList{QStringLiteral("Movies")});
    // The status line has this word only while something is selected, so its absence shows that
    // the old selection is gone.
    EXPECT_FALSE(f.page->statusText().contains(platform::L(QStringLiteral("Selected"))));
}

// One row of the status line table: how many clips the phone holds, how many of them are selected
// from the front of the grid, and the line expected.
struct StatusCase
{
    const char *name;
    int videos;
    int selected;
    QString expected; // %S, %T, %i, %I: "Selected", "Total", "item", "items"
};

class VideoStatusLineTest : public ::testing::TestWithParam<StatusCase>
{
};

// Writes the clips, selects the first few and compares the whole line. The words come from the
// same localization lookup the page uses, so the test does not depend on the language it runs in.
TEST_P(VideoStatusLineTest, ReadsCountsAndSelection)
{
    const StatusCase &c = GetParam();
    QList<Clip> clips;
    for (int i = 0; i < c.videos; ++i)
        clips << Clip{QStringLiteral("Movies/clip%1.mp4").arg(i), 1, i};
    // This phone opens on the All tab, so the grid lists the videos at once and its indexes count
    // videos, not albums.
    VideoPageFixture f(clips, false);
    QList<IBSectionIndexSet> pairs;
    for (int i = 0; i < c.selected; ++i)
        pairs << IBSectionIndexSet(0, i);
    // With nothing to select the list of pairs is empty, and the line must then show the plain
    // count.
    f.grid()->selectItemWithIndexSets(pairs);
    QString expected = c.expected;
    expected.replace(QStringLiteral("%S"), platform::L(QStringLiteral("Selected")))
        .replace(QStringLiteral("%T"), platform::L(QStringLiteral("Total")))
        .replace(QStringLiteral("%I"), platform::L(QStringLiteral("items")))
        .replace(QStringLiteral("%i"), platform::L(QStringLiteral("item")));
    EXPECT_EQ(f.page->statusText(), expected);
}

// Zero takes the plural and one the singular. The selected count and the total choose their word
// separately, as the row with one of three shows.
INSTANTIATE_TEST_SUITE_P(Counts, VideoStatusLineTest,
                         ::testing::Values(StatusCase{"NoVideo", 0, 0, QStringLiteral("0 %I")},
                                           StatusCase{"OneVideo", 1, 0, QStringLiteral("1 %i")},
                                           StatusCase{"TwoVideos", 2, 0, QStringLiteral("2 %I")},
                                           StatusCase{"OneOfThreeSelected", 3, 1, QStringLiteral("%S 1 %i (%T 3 %I)")},
                                           StatusCase{"TwoOfTenSelected", 10, 2, QStringLiteral("%S 2 %I (%T 10 %I)")}),
                         testsupport::CaseName());

// An empty library still counts as loaded, otherwise the fixture would fail while waiting for its
// first load. The empty view takes the grid's place as main content, while the path bar stays
// attached because the tab is Other.
TEST(VideoPageTest, PhoneWithoutVideosShowsTheEmptyViewWithThePathBar)
{
    VideoPageFixture f({}, true);
    f.selectTag(ZVVideoViewController::FolderOther);
    ZVEmptyView *empty = f.page->emptyDataView();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(f.page->mainContentView(), empty);
    EXPECT_EQ(empty->title(), platform::L(QStringLiteral("No Video")));
    EXPECT_EQ(empty->subTitle(), platform::L(QStringLiteral("Videos in your phone storage will be displayed here")));
    EXPECT_NE(f.page->pathView()->parentWidget(), nullptr);
}

// The zoom level is kept as a value, but neither the video layout nor the album layout may follow
// it. The last check asks the grid for a real tile, in case the grid and its layout manager
// disagree.
TEST(VideoPageTest, ZoomLevelLeavesTheGridLayoutAlone)
{
    VideoPageFixture f(library(), false);
    f.page->setZoomLevel(80);
    EXPECT_EQ(f.page->zoomLevel(), 80);
    EXPECT_EQ(f.page->sectionLayoutManager()->itemSize(), QSizeF(155, 155));
    EXPECT_EQ(f.page->albumsectionLayoutManager()->itemSize(), QSizeF(180, 207));
    EXPECT_EQ(f.grid()->itemRectWithIndexSet(IBSectionIndexSet(0, 0)).size(), QSizeF(155, 155));
}

// Time stands still here except when the test advances it, so the guard's 1.5 s cannot run out on
// a slow machine.
TEST(VideoPageTest, ReloadDroppedByTheGuardRunsOnceItsTimeHasPassed)
{
    VideoPageFixture f(library(), false);
    testsupport::FrozenClock clock;
    // Five seconds put the fixture's own first load behind the guard, so the next reload is let
    // through.
    clock.advance(5000);
    // Counters are compared with their values at this point, because the fixture has already
    // caused a fetch and a load.
    const quint64 fetched = f.page->libraryFetchCount();
    const quint64 loaded = f.page->libraryLoadCount();
    f.page->reloadDataFromDevice();
    EXPECT_EQ(f.page->libraryFetchCount(), fetched + 1);
    // The first load has to finish here, so that the wait for two loads further down really means
    // the second one.
    ASSERT_TRUE(f.waitLoaded(loaded + 1));

    // Two more within 1.5 s: neither fetches now; one waits.
    f.page->reloadDataFromDevice();
    f.page->reloadDataFromDevice();
    EXPECT_EQ(f.page->libraryFetchCount(), fetched + 1);
    EXPECT_TRUE(f.page->hasPendingReload());

    // A video added meanwhile is listed once the guard's time has passed.
    ASSERT_TRUE(videotest::writeClip(f.phone, {QStringLiteral("Movies/Late.mp4"), 1, 0}));
    // 1600 ms is just past the 1500 ms guard. The test makes no further reload call: the waiting
    // one must start by itself, and the two dropped calls together may add only one fetch.
    clock.advance(1600);
    ASSERT_TRUE(testsupport::waitFor([&] { return f.page->libraryFetchCount() == fetched + 2; }, 10000));
    ASSERT_TRUE(f.waitLoaded(loaded + 2));
    EXPECT_TRUE(f.page->pmodelAll()->containsFilePath(f.page->pmodelAll()->itemlist().first()->path()));
    EXPECT_TRUE(f.shownNames().contains(QStringLiteral("Late.mp4")));
    EXPECT_FALSE(f.page->hasPendingReload());
}

// The clock is moved past the guard first. Otherwise the guard could be the reason for the
// unchanged count, and the last reload would be held back.
TEST(VideoPageTest, SameTabDoesNothingAndReloadCurrentViewDataFetchesAgain)
{
    VideoPageFixture f(library(), false);
    testsupport::FrozenClock clock;
    clock.advance(5000);
    const quint64 fetched = f.page->libraryFetchCount();
    f.page->folderAction(f.page->folderButton());
    EXPECT_EQ(f.page->libraryFetchCount(), fetched);
    f.page->reloadCurrentViewData();
    EXPECT_EQ(f.page->libraryFetchCount(), fetched + 1);
}

// Nothing here asks for a reload; the page learns of each change through the notices the fixture
// passes on. The waits are long because real files are being watched.
TEST(VideoPageTest, LiveChangesFromThePhonesFolders)
{
    VideoPageFixture f(library(), true);
    // The maker's phone opens on Camera, where a clip added to Trips would not be listed.
    f.selectTag(ZVVideoViewController::FolderAll);
    ASSERT_TRUE(videotest::writeClip(f.phone, {QStringLiteral("Trips/Harbour.mp4"), 2, 0}));
    ASSERT_TRUE(testsupport::waitFor([&] { return f.shownNames().contains(QStringLiteral("Harbour.mp4")); }, 20000));
    EXPECT_EQ(f.shownNames().first(), QStringLiteral("Harbour.mp4")) << "newest first";
    // The new video is selected where it arrived.
    EXPECT_TRUE(f.page->statusText().contains(QStringLiteral("7"))) << f.page->statusText().toStdString();

    // An album emptied on the phone closes.
    f.selectTag(ZVVideoViewController::FolderOther);
    f.openAlbumNamed(QStringLiteral("Trips"));
    ASSERT_TRUE(f.page->currentAlbumModel());
    // Coast and the new Harbour are both in the album, so both files must go before it is empty.
    ASSERT_EQ(f.page->currentAlbumModel()->totalItemNumber(), 2);
    ASSERT_TRUE(QFile::remove(f.phone.local(QStringLiteral("Trips/Coast.mp4"))));
    ASSERT_TRUE(QFile::remove(f.phone.local(QStringLiteral("Trips/Harbour.mp4"))));
    // Only the end state is awaited, since the two removals may arrive in one notice or in two.
    ASSERT_TRUE(testsupport::waitFor([&] { return f.page->isShowingAlbumList(); }, 20000));
    EXPECT_EQ(f.shownNames(), QStringList{QStringLiteral("Movies")});
    EXPECT_FALSE(f.page->folderButton()->isHidden());
}

namespace {

// A page whose grid, while it reloads, asks for one more reload, as a
// nested reload on the main thread does.
class NestingVideoPage : public ZVVideoViewController
{
public:
    // The grid asks for its item count while it reloads, which makes this the place to start a
    // second reload inside the first. The real count still comes from the base class.
    quint64 collectionViewItemCountSectionIndex(IBCollectionView *view, qint64 section) override
    {
        if (!m_nested) {
            // Set before the reload, which comes back into this method; set after it, the calls
            // would nest without end.
            m_nested = true;
            reloadGrid();
        }
        ++asked;
        return ZVVideoViewController::collectionViewItemCountSectionIndex(view, section);
    }
    // Counts the questions answered, so the test can show that the grid really went through this
    // override.
    int asked = 0;

private:
    bool m_nested = false;
};

} // namespace

// The shared fixture builds a plain page, so this test sets up its own phone and page. The page is
// declared after the phone and is therefore destroyed before it.
TEST(VideoPageTest, NestedGridReloadRunsAfterTheOuterOneWithoutBlocking)
{
    testsupport::SimulatedPhone phone(videotest::phoneOptions(false));
    ASSERT_TRUE(videotest::writeClip(phone, {QStringLiteral("Movies/One.mp4"), 1, 0}));
    NestingVideoPage page;
    page.view()->resize(800, 600);
    page.view()->show();
    page.setClient(phone.client());
    page.setDeviceDone();
    ASSERT_TRUE(testsupport::waitFor([&] { return page.libraryLoadCount() > 0; }, 20000));
    // A reload that waited for itself would hang in this call or in the load before it, and the
    // test would never reach the checks.
    page.reloadGrid();
    EXPECT_GT(page.asked, 0);
    // One clip gives exactly one tile, so the reloads neither lost nor doubled it.
    EXPECT_EQ(page.gridView()->visibleItemViews().size(), 1);
}
