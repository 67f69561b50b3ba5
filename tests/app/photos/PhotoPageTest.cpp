// The photo page on its own, over providers whose fetches the test answers:
// how each source's page is built, the throttled load and its answers
// (late, failed, from another thread), re-finding the open album, the
// phone's change reports, tabs, grouping, navigation and the status text.

#include "app/photos/PhotoPageTestSupport.h"

#include "photos/browser/ZVPhotoEmptyView.h"
#include "photos/browser/ZVPhotoLocalViewController.h"
#include "photos/browser/ZVPhotoPhoneViewController.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/syncsettings/ZVPhotoSyncCoverView.h"
#include "support/CaseName.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVPathView.h"
#include "platform/Localization.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace photopagetest;

namespace {

namespace VA = ZVImageAlbumVirtualAlbum;

// Folder paths as the library reports them. The reload tests rely on an album keeping or changing
// its path between two answers, so the same constant must be used wherever an album is meant to
// stay the same one.
const QString Camera = QStringLiteral("/ROOT__DIR/DCIM/Camera/");
const QString Travel = QStringLiteral("/ROOT__DIR/Pictures/Travel/");
const QString Family = QStringLiteral("/ROOT__DIR/Pictures/Family/");

// A page of one source over a scripted provider, shown at a real size.
template <class Provider, class Config>
std::unique_ptr<ZVPhotoViewController> makePage(const std::shared_ptr<Fetches> &fetches)
{
    // The page gets a fresh configuration, but the provider shares the caller's Fetches, so the
    // test can count and answer the page's loads from outside, even after the page is destroyed.
    auto page =
        std::make_unique<ZVPhotoViewController>(new ScriptedProvider<Provider>(fetches), std::make_shared<Config>());
    // The construction test compares the status bar and the sync cover with the view's own
    // geometry, so the view needs a real size and a layout before the page is returned.
    page->view()->resize(900, 600);
    page->view()->show();
    return page;
}

// Fixture for tests that play the provider's part. A page's fetch stays pending until the test
// answers it: load() triggers the first one and waits for it to arrive, then answer() passes a
// library to the callback and waits until the page reports it loaded. The pages of one test share
// the same Fetches, so finish the load of one page before starting the next, or an answer may
// reach the wrong page.
class PhotoPageTest : public ::testing::Test
{
public:
    // The count in here runs on across the pages and reloads of a test. Compare it with an earlier
    // reading, or use a fixed number only where a single page has been loading.
    std::shared_ptr<Fetches> fetches = std::make_shared<Fetches>();

    std::unique_ptr<ZVPhotoViewController> computerPage()
    {
        return makePage<ZVPhotoLocalDataProvider, ZVPhotoLocalConfig>(fetches);
    }
    // The phone page makes its models for a phone: a simulated one.
    std::unique_ptr<ZVPhotoViewController> phonePage()
    {
        auto page = makePage<ZVPhotoPhoneDataProvider, ZVPhotoPhoneConfig>(fetches);
        // The client is set before the page is handed out, and so before load() can start a fetch
        // whose models need it.
        page->setClient(phone.client());
        return page;
    }
    // As a fixture member the phone outlives the pages, which are locals of the test bodies and
    // still refer to its client when they are destroyed.
    testsupport::SimulatedPhone phone;
    // Sets the page up and answers its first load with the library.
    void load(ZVPhotoViewController &page, const ZVFileListMap &result)
    {
        // Taken before the load starts, because earlier pages may already have raised the count.
        // In the monitor test the phone page's fetch makes it 1, so the computer page's load waits
        // for 2.
        const int before = fetches->asked();
        page.setDeviceDone();
        // The fetch is not expected to be there when setDeviceDone returns, so the event loop has
        // to run first. A failed ASSERT leaves this helper but not the calling test, which goes on
        // with an unloaded page.
        ASSERT_TRUE(testsupport::waitFor([&] { return fetches->asked() > before; }));
        answer(page, result);
    }
    void answer(ZVPhotoViewController &page, const ZVFileListMap &result)
    {
        bool loaded = false;
        QObject::connect(&page, &ZVPhotoViewController::libraryLoaded, &page, [&] { loaded = true; });
        // Takes the callback out of the pending list, which is why later tests can wait for that
        // list to fill again. Calling an empty std::function would throw, so it is checked before
        // use.
        ZVPhotoDataProvider::LibraryCallback callback = fetches->takeLast();
        ASSERT_TRUE(callback);
        // The second argument is the error, and an empty one marks the answer as a success.
        callback(result, {});
        ASSERT_TRUE(testsupport::waitFor([&] { return loaded; }));
        // Runs what was posted while the library was applied, so callers can check the grid,
        // buttons and status text straight away.
        ASSERT_TRUE(testsupport::runQueuedEvents());
    }
    // Finds a tab by its tag, since the position of a tag depends on the configuration: with
    // folder type 4 the album tag 2 sits in segment 1. An absent tag is not reported; the last
    // segment then stays selected and its action runs.
    static void selectTab(ZVPhotoViewController &page, qint64 tag)
    {
        ZVSegButton *tabs = page.folderButton();
        for (int i = 0; i < tabs->segmentCount(); ++i) {
            tabs->setSelectedSegment(i);
            if (tabs->selectedTag() == tag)
                break;
        }
        // The action is called once, after the search, for the segment the loop stopped on.
        page.folderAction(tabs);
    }
    static void openAlbumNamed(ZVPhotoViewController &page, const QString &name)
    {
        for (const ZVPhotoAlbumViewModelPtr &a : page.pmodelAlbums()->itemlist())
            if (a->displayname() == name) {
                // Opens the album the way a user does. Returning at once means the first of
                // several equal names wins, and the list is not walked further after the page has
                // changed.
                page.doubleClickItem(a);
                return;
            }
        // Records a failure without stopping the test, so callers that go on to use the opened
        // album assert that it exists.
        ADD_FAILURE() << "no album " << name.toStdString();
    }
};

// ---------------------------------------------------------------- construction

TEST_F(PhotoPageTest, EachSourceBuildsTheViewsOfItsConfiguration)
{
    // Neither page is loaded here, so what follows describes a page straight after construction,
    // before any library has arrived.
    const auto computer = computerPage();
    // This local hides the fixture's simulated phone of the same name; from here on phone means
    // the phone page.
    const auto phone = phonePage();
    for (ZVPhotoViewController *page : {computer.get(), phone.get()}) {
        SCOPED_TRACE(page->isLocalDataProvider() ? "computer page" : "phone page");
        ASSERT_NE(page->gridView(), nullptr);
        EXPECT_EQ(page->gridView()->objectName(), QStringLiteral("ZVPhotoViewGrid"));
        EXPECT_EQ(page->mainContentView(), page->gridView());
        ASSERT_NE(page->statusView(), nullptr);
        EXPECT_EQ(page->statusView()->height(), ZVPhotoViewController::StatusViewHeight);
        // QRect::bottom() is top plus height minus one, so in a view 600 high a bar touching the
        // lower edge ends at 599.
        EXPECT_EQ(page->statusView()->geometry().bottom(), page->view()->height() - 1);
        ASSERT_NE(page->emptyView(), nullptr);
        EXPECT_TRUE(page->emptyView()->isHidden());
        // At the top of the history the back button is disabled and hidden.
        ASSERT_NE(page->backButton(), nullptr);
        EXPECT_FALSE(page->backButton()->isEnabled());
        EXPECT_TRUE(page->backButton()->isHidden());
        ASSERT_NE(page->folderButton(), nullptr);
        EXPECT_EQ(page->folderButton()->selectedTag(), ZVPhotoViewController::FolderCamera);
        ASSERT_NE(page->timeButton(), nullptr);
        EXPECT_EQ(page->timeButton()->segmentCount(), 3);
        EXPECT_FALSE(page->deleteButton()->isHidden());
        EXPECT_EQ(page->zoomLevel(), 35.0);
    }
    // The computer page offers its own album folders and sync settings; the
    // phone page lies under the cover while a sync runs.
    EXPECT_FALSE(computer->addAlbumButton()->isHidden());
    EXPECT_FALSE(computer->syncConfigButton()->isHidden());
    EXPECT_NE(computer->clearButton(), nullptr);
    EXPECT_EQ(computer->syncCover(), nullptr);
    EXPECT_TRUE(phone->addAlbumButton()->isHidden());
    EXPECT_TRUE(phone->syncConfigButton()->isHidden());
    ASSERT_NE(phone->syncCover(), nullptr);
    EXPECT_TRUE(phone->syncCover()->isHidden());
    EXPECT_EQ(phone->syncCover()->geometry(), phone->view()->rect());
    // Qt stacks sibling widgets in the order of their parent's children, the last on top. The
    // cover must therefore stay the last child, or widgets added after it would show through and
    // take clicks during a sync.
    EXPECT_EQ(phone->syncCover()->parentWidget()->children().last(), phone->syncCover());
}

// One folder type with the tabs it should give: tags lists them in segment order, and an empty
// list means no tab control at all. In that case selectedTag is not looked at, hence the -1.
struct TabCase
{
    // Becomes part of the test's name through the name generator, so it must be unique within the
    // suite and made of characters GoogleTest accepts there.
    const char *name;
    qint64 folderType;
    QList<qint64> tags;
    qint64 selectedTag;
};

class PhotoPageTabsTest : public PhotoPageTest, public ::testing::WithParamInterface<TabCase>
{
};

TEST_P(PhotoPageTabsTest, TheFolderTypeGivesTheTabsAndTheFirstView)
{
    // The plain configuration is used instead of a computer or phone one, so the tabs follow from
    // the case's folder type and not from a source's own settings.
    auto config = std::make_shared<ZVPhotoConfig>();
    config->setFolderType(GetParam().folderType);
    config->setIsNavBarTimePopupItemVisable(true);
    ZVPhotoViewController page(new ScriptedProvider<ZVPhotoLocalDataProvider>(fetches), config);
    // Without tabs there is no button to inspect. The two calls then check that applying the
    // configuration and showing the tabs cope with a null button.
    if (GetParam().tags.isEmpty()) {
        EXPECT_EQ(page.folderButton(), nullptr);
        page.applyConfig();
        page.updateFolderButtonWithHidden(false);
        return;
    }
    page.applyConfig();
    ZVSegButton *tabs = page.folderButton();
    ASSERT_NE(tabs, nullptr);
    QList<qint64> tags;
    // Tags can be read only for the selected segment, so the loop selects each in turn and leaves
    // the last one selected.
    for (int i = 0; i < tabs->segmentCount(); ++i) {
        tabs->setSelectedSegment(i);
        tags << tabs->selectedTag();
    }
    EXPECT_EQ(tags, GetParam().tags);
    // Applied again because the loop above moved the selection. For folder type 6 it ended on tag
    // 2, and this call has to bring it back to tag 1.
    page.applyConfig();
    EXPECT_EQ(tabs->selectedTag(), GetParam().selectedTag);
}

// A tab's tag is the position of its bit: 1 is tag 0, 2 is tag 1 and 4 is tag 2. Type 4 still gets
// tag 0 although bit 1 is not set, and type 6, which is 2 + 4, starts on tag 1 instead of tag 0.
INSTANTIATE_TEST_SUITE_P(, PhotoPageTabsTest,
                         ::testing::Values(TabCase{"NoFolderBitBuildsNoTabs", 0, {}, -1},
                                           TabCase{"AllAlone", 1, {0}, 0},
                                           TabCase{"AlbumBitGivesAllAndAlbum", 4, {0, 2}, 0},
                                           TabCase{"CameraAndAlbumBitsGiveAllThree", 6, {0, 1, 2}, 1}),
                         testsupport::CaseName());

TEST_F(PhotoPageTest, APageWithoutTimeControlHasNoToolTipAreas)
{
    auto config = std::make_shared<ZVPhotoConfig>();
    // 7 sets the three folder bits, so the tabs are there and the time control is the one thing
    // missing.
    config->setFolderType(7);
    ZVPhotoViewController page(new ScriptedProvider<ZVPhotoLocalDataProvider>(fetches), config);
    EXPECT_EQ(page.timeButton(), nullptr);
    // With no time button, the tooltip lookup, the layout and the button's action must each cope
    // with null. The last two have no result to compare; getting through them is the check.
    EXPECT_TRUE(page.viewStringForToolTipPointUserData(nullptr, 0, {}, nullptr).isEmpty());
    page.layoutSubView();
    page.timeButtonAction(nullptr);

    const auto withTime = computerPage();
    EXPECT_EQ(withTime->viewStringForToolTipPointUserData(nullptr, withTime->weekToolTipTag(), {}, nullptr),
              platform::L(QStringLiteral("PhotoTabTimeWeek")));
    // 99 stands for a tag that belongs to no tooltip area; it must give an empty text, not that of
    // some other segment.
    EXPECT_TRUE(withTime->viewStringForToolTipPointUserData(nullptr, 99, {}, nullptr).isEmpty());
}

// ---------------------------------------------------------------- the throttled load

TEST_F(PhotoPageTest, ALoadWithinOneAndAHalfSecondsOfTheLastIsDropped)
{
    // Frozen before the page exists, so the first load falls on a known moment and time passes
    // only through advance(). Being declared first, the clock also outlives the page.
    testsupport::FrozenClock clock;
    const auto page = computerPage();
    page->setDeviceDone();
    ASSERT_TRUE(testsupport::waitFor([&] { return fetches->asked() == 1; }));

    clock.advance(1000);
    bool completed = false;
    page->reloadDataFromDeviceWithIgnoreCacheCompletion(true, [&] { completed = true; });
    // A load that was let through would reach the provider by way of the event loop. Running the
    // queue first gives it the chance to show up, so an unchanged count means it was dropped.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(fetches->asked(), 1);

    // 1000 + 499 puts this call at 1499 ms, the last moment that is still too early.
    clock.advance(499);
    page->reloadDataFromDevice();
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(fetches->asked(), 1);

    // Now exactly 1500 ms after the first load, which is enough. It also shows that dropped calls
    // do not restart the interval: counted from the attempt at 1499 ms, only 1 ms would have
    // passed.
    clock.advance(1);
    page->reloadDataFromDeviceWithIgnoreCacheCompletion(true, [&] { completed = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return fetches->asked() == 2; }));
    answer(*page, library({album(QStringLiteral("Camera"), Camera, 2)}));
    // Only the completion of the load that went through runs.
    EXPECT_TRUE(completed);
}

TEST_F(PhotoPageTest, AnAnswerAfterThePageWentAwayDoesNothing)
{
    auto page = computerPage();
    page->setDeviceDone();
    ASSERT_TRUE(testsupport::waitFor([&] { return fetches->asked() == 1; }));
    // The callback is held by the test and so survives the page, as it does when a provider is
    // still busy while the user closes the page.
    ZVPhotoDataProvider::LibraryCallback late = fetches->takeLast();
    QPointer<ZVPhotoViewController> watch(page.get());
    page.reset();
    ASSERT_TRUE(watch.isNull());

    // From the main thread and from a worker, as providers answer.
    late(library({album(QStringLiteral("Camera"), Camera, 2)}), {});
    // Joined at once, so the locals the thread captured by reference stay valid. The queue is run
    // afterwards because a worker's answer may be posted to the main thread and would meet the
    // missing page only there.
    std::thread([&] { late(library({album(QStringLiteral("Camera"), Camera, 3)}), {}); }).join();
    EXPECT_TRUE(testsupport::runQueuedEvents());
}

TEST_F(PhotoPageTest, AnAnswerFromAWorkerThreadReachesTheModelsOnTheMainThread)
{
    const auto page = phonePage();
    page->setDeviceDone();
    ASSERT_TRUE(testsupport::waitFor([&] { return fetches->asked() == 1; }));
    QThread *appliedOn = nullptr;
    // A direct connection runs the lambda on whichever thread emits the signal. The default
    // connection would move a worker's signal over to the page's thread, and the check below would
    // pass even if the models had been changed on the worker.
    QObject::connect(
        page.get(), &ZVPhotoViewController::libraryLoaded, page.get(), [&] { appliedOn = QThread::currentThread(); },
        Qt::DirectConnection);
    ZVPhotoDataProvider::LibraryCallback callback = fetches->takeLast();
    // The main thread blocks in join() until the callback returns, so the callback has to post its
    // work and return; waiting for the main thread here would deadlock.
    std::thread([&] { callback(library({album(QStringLiteral("Camera"), Camera, 4, 7)}), {}); }).join();
    ASSERT_TRUE(testsupport::waitFor([&] { return appliedOn != nullptr; }));
    EXPECT_EQ(appliedOn, QThread::currentThread());
    EXPECT_EQ(page->pmodelAlbums()->entireAlbum()->totalItemNumber(), 4);
}

TEST_F(PhotoPageTest, AFailedLoadLeavesTheAlbumsAndTheGridAsTheyWere)
{
    testsupport::FrozenClock clock;
    const auto page = computerPage();
    load(*page, library({album(QStringLiteral("Camera"), Camera, 2), album(QStringLiteral("Travel"), Travel, 3)}));
    const ZVPhotoAlbumsViewModelPtr albums = page->pmodelAlbums();
    const QStringList before = albumNames(albums);
    const QString status = statusText(*page);

    // Past the 1500 ms throttle; otherwise the reload would be dropped and there would be no fetch
    // to fail.
    clock.advance(2000);
    bool completed = false;
    page->reloadDataFromDeviceWithIgnoreCacheCompletion(true, [&] { completed = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return fetches->asked() == 2; }));
    // The error comes with an empty library. The page must go by the error, or it would take the
    // answer for a library without albums and clear what it shows.
    fetches->takeLast()(library({}), platform::Error(ZVPhotoDataProviderErrorDomain, ZVPhotoDataProviderErrorGeneral,
                                                     {{QStringLiteral("reason"), QStringLiteral("unreadable")}}));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_FALSE(completed);
    // Compares the model object itself as well as the names below, so a rebuilt list with equal
    // content would also fail.
    EXPECT_EQ(page->pmodelAlbums(), albums);
    EXPECT_EQ(albumNames(albums), before);
    EXPECT_EQ(statusText(*page), status);
}

// ---------------------------------------------------------------- re-finding the open album

TEST_F(PhotoPageTest, TheOpenAlbumIsFoundAgainByUniPathOnTheComputerAndByIdOnThePhone)
{
    struct Source
    {
        const char *name;
        // Takes the fixture as an argument so that each page is built inside the loop, after that
        // round's clock has been frozen.
        std::function<std::unique_ptr<ZVPhotoViewController>(PhotoPageTest &)> make;
        // The album after the reload: renamed on the phone (same id), same uniPath on the computer.
        ZVImageAlbumPtr reloaded;
    };
    // Each reloaded album keeps the key its source goes by and changes others. On the computer the
    // path stays while the id goes from 42 to 0; on the phone the id stays 42 while name and path
    // both change. Matching by the wrong key would lose the album.
    const QList<Source> sources = {
        {"computer", [](PhotoPageTest &t) { return t.computerPage(); }, album(QStringLiteral("Travel"), Travel, 5, 0)},
        {"phone", [](PhotoPageTest &t) { return t.phonePage(); },
         album(QStringLiteral("Journeys"), QStringLiteral("/ROOT__DIR/Pictures/Journeys/"), 5, 42)},
    };
    for (const Source &source : sources) {
        SCOPED_TRACE(source.name);
        testsupport::FrozenClock clock;
        const auto page = source.make(*this);
        load(*page,
             library({album(QStringLiteral("Camera"), Camera, 2, 1), album(QStringLiteral("Travel"), Travel, 3, 42)}));
        selectTab(*page, ZVPhotoViewController::FolderAlbum);
        openAlbumNamed(*page, QStringLiteral("Travel"));
        ASSERT_NE(page->pmodelOpenedAlbum(), nullptr);
        const ZVPhotoAlbumViewModelPtr before = page->pmodelOpenedAlbum();

        clock.advance(2000);
        page->reloadDataFromDevice();
        // Waits for a pending fetch instead of a fixed count, because the count runs on from the
        // first source to the second.
        ASSERT_TRUE(testsupport::waitFor([&] { return !fetches->pending.isEmpty(); }));
        answer(*page, library({album(QStringLiteral("Camera"), Camera, 2, 1), source.reloaded}));
        ASSERT_NE(page->pmodelOpenedAlbum(), nullptr);
        // The open album must be the model made from the new answer, not the old one kept alive;
        // its count therefore goes from 3 to 5, and the grid has to follow.
        EXPECT_NE(page->pmodelOpenedAlbum(), before);
        EXPECT_EQ(page->pmodelOpenedAlbum()->totalItemNumber(), 5);
        EXPECT_EQ(page->currentAlbumModel(), page->pmodelOpenedAlbum());
        EXPECT_EQ(page->gridView()->itemCountInSectionIndex(0), 5);
    }
}

TEST_F(PhotoPageTest, AnAlbumDeletedWhileOpenReturnsToTheAlbumList)
{
    testsupport::FrozenClock clock;
    const auto page = computerPage();
    load(*page, library({album(QStringLiteral("Camera"), Camera, 2), album(QStringLiteral("Travel"), Travel, 3)}));
    selectTab(*page, ZVPhotoViewController::FolderAlbum);
    openAlbumNamed(*page, QStringLiteral("Travel"));
    ASSERT_FALSE(page->backButton()->isHidden());

    clock.advance(2000);
    page->reloadDataFromDevice();
    ASSERT_TRUE(testsupport::waitFor([&] { return !fetches->pending.isEmpty(); }));
    // Travel is missing from this successful answer, which is what tells a deleted album apart
    // from a failed load.
    answer(*page, library({album(QStringLiteral("Camera"), Camera, 2)}));
    EXPECT_EQ(page->pmodelOpenedAlbum(), nullptr);
    EXPECT_TRUE(page->isShowingAlbumList());
    // The album list counts albums, not photos: only Camera is left, so this is 1 although Camera
    // holds 2 photos, and the status below takes the singular word.
    EXPECT_EQ(page->pmodelAlbums()->totalItemNumber(), 1);
    EXPECT_FALSE(albumNames(page->pmodelAlbums()).contains(QStringLiteral("Travel")));
    EXPECT_TRUE(page->backButton()->isHidden());
    EXPECT_EQ(statusText(*page), QStringLiteral("1 ") + platform::L(QStringLiteral("item")));
}

// ---------------------------------------------------------------- the phone's change reports

TEST_F(PhotoPageTest, ThePhoneMonitorAddsAndRemovesPhotosOnThePhonePageOnly)
{
    testsupport::FrozenClock clock;
    const auto page = phonePage();
    // Kept in a variable because its own photos are reported as deleted further down.
    const ZVImageAlbumPtr camera = album(QStringLiteral("Camera"), Camera, 3, 1);
    load(*page, library({camera}));
    ASSERT_EQ(page->lastFolderSelection(), ZVPhotoViewController::FolderCamera);
    ASSERT_EQ(page->currentAlbumModel()->totalItemNumber(), 3);
    const auto items = platform::L(QStringLiteral("items"));

    // The photo lies in the Camera folder, so a single report has to raise both the open camera
    // album and the album of the whole library from 3 to 4.
    const ZVFilePtr added = photo(Camera, QStringLiteral("new.jpg"), QDateTime(QDate(2026, 4, 2), QTime(9, 0)));
    page->deviceLibraryCallback({{QStringLiteral("added"), QVariant::fromValue(ZVFileList{added})},
                                 {QStringLiteral("deleted"), QVariant::fromValue(ZVFileList{})}});
    EXPECT_EQ(page->currentAlbumModel()->totalItemNumber(), 4);
    EXPECT_EQ(page->pmodelAlbums()->entireAlbum()->totalItemNumber(), 4);
    EXPECT_EQ(page->gridView()->itemCountInSectionIndex(0), 4);
    EXPECT_EQ(statusText(*page), QStringLiteral("4 ") + items);

    // Two of the original three photos go, leaving the third and the one just added: 4 - 2 = 2.
    const ZVFileList gone = {camera->children().at(0), camera->children().at(1)};
    page->deviceLibraryCallback({{QStringLiteral("added"), QVariant::fromValue(ZVFileList{})},
                                 {QStringLiteral("deleted"), QVariant::fromValue(gone)}});
    EXPECT_EQ(page->currentAlbumModel()->totalItemNumber(), 2);
    EXPECT_EQ(statusText(*page), QStringLiteral("2 ") + items);

    // The computer page does not follow the phone's library.
    const auto computer = computerPage();
    load(*computer, library({album(QStringLiteral("Camera"), Camera, 3)}));
    // The report carries the same photo that the phone page accepted, so an unchanged count of 3
    // comes from the kind of page and not from the data.
    computer->deviceLibraryCallback({{QStringLiteral("added"), QVariant::fromValue(ZVFileList{added})}});
    EXPECT_EQ(computer->currentAlbumModel()->totalItemNumber(), 3);
}

// ---------------------------------------------------------------- tabs, grouping and navigation

TEST_F(PhotoPageTest, TabsShowAllPhotosTheCameraAndTheAlbumList)
{
    const auto page = computerPage();
    load(*page, library({album(QStringLiteral("Camera"), Camera, 2), album(QStringLiteral("Travel"), Travel, 3),
                         album(QStringLiteral("Family"), Family, 4)}));
    EXPECT_EQ(page->currentAlbumModel(), page->pmodelAlbums()->totalCameraAlbum());
    EXPECT_FALSE(page->timeButton()->isHidden());
    EXPECT_TRUE(page->addAlbumButton()->isHidden());

    selectTab(*page, ZVPhotoViewController::FolderAll);
    EXPECT_EQ(page->currentAlbumModel(), page->pmodelAlbums()->entireAlbum());
    // 2 + 3 + 4 photos from the three folders.
    EXPECT_EQ(page->currentAlbumModel()->totalItemNumber(), 9);

    selectTab(*page, ZVPhotoViewController::FolderAlbum);
    EXPECT_TRUE(page->isShowingAlbumList());
    EXPECT_TRUE(page->timeButton()->isHidden());
    EXPECT_FALSE(page->addAlbumButton()->isHidden());
    // Camera has a tab of its own and is still listed as an album, so the grid shows 3 tiles and
    // not 2.
    EXPECT_EQ(page->gridView()->itemCountInSectionIndex(0), 3);
    EXPECT_EQ(statusText(*page), QStringLiteral("3 ") + platform::L(QStringLiteral("items")));
    // Nothing is drawn over the grid while it has albums.
    EXPECT_TRUE(page->emptyView()->isHidden());
}

// Regrouping moves photos to other sections and positions, so the selection has to be carried by
// the photos themselves. The test therefore compares the selected models and not their index
// pairs.
TEST_F(PhotoPageTest, GroupingByWeekAndMonthKeepsTheSelectionAndSetsTheTileSize)
{
    const auto page = computerPage();
    load(*page, library({album(QStringLiteral("Camera"), Camera, 40)}));
    const ZVPhotoAlbumViewModelPtr camera = page->currentAlbumModel();
    ASSERT_NE(camera, nullptr);
    page->gridView()->selectItemWithIndexSets({IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, 3)});
    const ZVViewModelList selected = page->selectedViewModelItems();
    ASSERT_EQ(selected.size(), 1);

    struct Step
    {
        int segment;
        double tile;
    };
    // Segment 0 comes last so that going back from a grouped view is checked too, including the
    // return to the large 154 tile.
    for (const Step step : {Step{1, 111}, Step{2, 64}, Step{0, 154}}) {
        SCOPED_TRACE(step.segment);
        page->timeButton()->setSelectedSegment(step.segment);
        page->timeButtonAction(page->timeButton());
        EXPECT_EQ(camera->groupType(), step.segment);
        EXPECT_EQ(page->lastTimegroupSelection(), step.segment);
        EXPECT_EQ(page->sectionLayoutManager()->itemSize(), QSizeF(step.tile, step.tile));
        EXPECT_EQ(page->selectedViewModelItems(), selected);
        // The grouped views must split the 40 photos into more than one section; for segment 0
        // nothing is asked about sections.
        if (step.segment != 0) {
            EXPECT_GT(page->gridView()->sectionCount(), 1);
        }
    }
}

TEST_F(PhotoPageTest, OpeningAnAlbumAndGoingBack)
{
    const auto page = computerPage();
    load(*page, library({album(QStringLiteral("Camera"), Camera, 2), album(QStringLiteral("Travel"), Travel, 3)}));
    selectTab(*page, ZVPhotoViewController::FolderAlbum);
    openAlbumNamed(*page, QStringLiteral("Travel"));
    EXPECT_EQ(page->currentAlbumModel(), page->pmodelOpenedAlbum());
    // The history holds the album list and the opened album. Going back removes one entry, and at
    // a count of 1 the back button hides again.
    EXPECT_EQ(page->pathHistoryStack().count(), 2);
    EXPECT_TRUE(page->backButton()->isEnabled());
    EXPECT_FALSE(page->backButton()->isHidden());
    EXPECT_TRUE(page->folderButton()->isHidden());
    EXPECT_FALSE(page->timeButton()->isHidden());
    EXPECT_EQ(page->toolbarTitle()->stringValue(), QStringLiteral("Travel"));
    EXPECT_EQ(page->pathView()->currentDirectory(), QStringLiteral("/Travel"));
    // The path bar lies above the grid, which is shorter by its height.
    EXPECT_LE(page->pathView()->geometry().bottom(), page->gridView()->geometry().top());
    EXPECT_EQ(statusText(*page), QStringLiteral("3 ") + platform::L(QStringLiteral("items")));

    page->backButtonAction(page->backButton());
    EXPECT_TRUE(page->isShowingAlbumList());
    EXPECT_EQ(page->pmodelOpenedAlbum(), nullptr);
    EXPECT_EQ(page->pathHistoryStack().count(), 1);
    EXPECT_TRUE(page->backButton()->isHidden());
    EXPECT_FALSE(page->folderButton()->isHidden());
    // The same words count something else now: 3 was the photos in Travel, 2 is the albums in the
    // list.
    EXPECT_EQ(statusText(*page), QStringLiteral("2 ") + platform::L(QStringLiteral("items")));
}

// ---------------------------------------------------------------- status and selection

struct StatusCase
{
    const char *name;
    int photos;
    int selected;
    // The placeholders are written in braces: {Selected}, {Total}, {items} and {item}. The test
    // swaps them for the localized words, so the cases hold in whatever language is loaded.
    const char *expected; // with %sel, %total, %item(s)
};

class PhotoPageStatusTest : public PhotoPageTest, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(PhotoPageStatusTest, TheStatusCountsWhatIsShownAndSelected)
{
    const auto page = computerPage();
    load(*page, library({album(QStringLiteral("Camera"), Camera, GetParam().photos)}));
    QList<IBSectionIndexSet> pairs;
    for (int i = 0; i < GetParam().selected; ++i)
        pairs << IBSectionIndexSet::sectionIndexSetWithSectionIndexItemIndex(0, i);
    page->gridView()->selectItemWithIndexSets(pairs);
    // Refreshes the text explicitly, so the check does not depend on when a selection change made
    // in code reaches the label.
    page->updateStatusLabel();
    QString expected = QString::fromUtf8(GetParam().expected);
    // The closing brace is part of each placeholder, so {item} does not match inside {items} and
    // the order of the replacements does not matter.
    expected.replace(QStringLiteral("{Selected}"), platform::L(QStringLiteral("Selected")))
        .replace(QStringLiteral("{Total}"), platform::L(QStringLiteral("Total")))
        .replace(QStringLiteral("{items}"), platform::L(QStringLiteral("items")))
        .replace(QStringLiteral("{item}"), platform::L(QStringLiteral("item")));
    EXPECT_EQ(statusText(*page), expected);
    EXPECT_EQ(page->bottomStatusText(), expected);
}

// Each number picks its own word: with 1 of 2 selected the first is singular and the second
// plural, and 0 counts as plural.
INSTANTIATE_TEST_SUITE_P(, PhotoPageStatusTest,
                         ::testing::Values(StatusCase{"OnePhoto", 1, 0, "1 {item}"},
                                           StatusCase{"NoPhotoTakesThePluralWord", 0, 0, "0 {items}"},
                                           StatusCase{"ThreeOfTen", 10, 3, "{Selected} 3 {items} ({Total} 10 {items})"},
                                           StatusCase{"OneOfTwo", 2, 1, "{Selected} 1 {item} ({Total} 2 {items})"}),
                         testsupport::CaseName());

TEST_F(PhotoPageTest, NeighboursOfAPhotoStopAtTheEndsAndAreFoundByUniPath)
{
    const auto page = computerPage();
    load(*page, library({album(QStringLiteral("Camera"), Camera, 3)}));
    const ZVViewModelList items = page->allViewModelItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(page->nextItemAfter(items.at(0)), items.at(1));
    EXPECT_EQ(page->nextItemAfter(items.at(2)), nullptr);
    EXPECT_EQ(page->previousItemBefore(items.at(0)), nullptr);
    EXPECT_EQ(page->previousItemBefore(items.at(2)), items.at(1));
    // Another object of the same photo is found by its uniPath.
    const ZVViewModelPtr copy = ZVViewModel::initWithZVFileWithClient(items.at(1)->zvfile()->copy(), nullptr);
    EXPECT_EQ(page->nextItemAfter(copy), items.at(2));
    EXPECT_EQ(page->previousItemBefore(copy), items.at(0));

    selectTab(*page, ZVPhotoViewController::FolderAlbum);
    // The album list shows no photos, so a photo that had neighbours a moment ago has none here.
    EXPECT_EQ(page->nextItemAfter(items.at(0)), nullptr);
    EXPECT_TRUE(page->allViewModelItems().isEmpty());
}

TEST_F(PhotoPageTest, TheImageFinderSkipsHiddenEntriesAndTrimsExtensions)
{
    testsupport::TempDir dir;
    const QDir root(dir.path());
    // Creates an empty file along with its folders. Empty is enough because the finder goes by
    // name and would have to accept these files without reading an image from them.
    const auto touch = [&](const QString &relative) {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    };
    touch(QStringLiteral("folder/a.jpg"));
    touch(QStringLiteral("folder/.hidden.jpg"));
    // The file's own name is ordinary; it must be left out because the folder around it is hidden.
    touch(QStringLiteral("folder/.Package/inside.png"));
    touch(QStringLiteral("folder/notes.txt"));
    touch(QStringLiteral("folder/sub/b.PNG"));
    // The trailing space is trimmed only to recognise the extension. The URL that comes back must
    // keep it, or it would name a file that does not exist.
    const QString spaced = touch(QStringLiteral("loose.JPEG "));
    const QString text = touch(QStringLiteral("loose.txt"));

    // The list mixes what a caller may pass: a folder to search, a file URL and plain paths. The
    // text file, the missing file and the number 42 must drop out without spoiling the rest.
    const QList<QUrl> found =
        ZVPhotoViewController::findAllImages({root.filePath(QStringLiteral("folder")), QUrl::fromLocalFile(spaced),
                                              text, root.filePath(QStringLiteral("missing.jpg")), 42});
    QStringList names;
    for (const QUrl &url : found)
        names << root.relativeFilePath(url.toLocalFile());
    // Sorted because the order in which a folder is listed is not fixed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QStringList{QStringLiteral("folder/a.jpg"), QStringLiteral("folder/sub/b.PNG"),
                                  QStringLiteral("loose.JPEG ")}));
}

TEST_F(PhotoPageTest, TheEmptyViewShowsTheConnectStyleOnAComputerPageWithoutPhone)
{
    // No client is set on this page, which is what makes it a computer page without a phone.
    const auto computer = computerPage();
    load(*computer, library({}));
    selectTab(*computer, ZVPhotoViewController::FolderAll);
    EXPECT_FALSE(computer->emptyView()->isHidden());
    EXPECT_EQ(computer->emptyView()->style(), 3);
    // The same empty page changes style with the tab: 3 under all photos, 0 under the camera. The
    // phone page below has a client and shows 0 even under all photos.
    selectTab(*computer, ZVPhotoViewController::FolderCamera);
    EXPECT_EQ(computer->emptyView()->style(), 0);

    const auto phone = phonePage();
    load(*phone, library({}));
    selectTab(*phone, ZVPhotoViewController::FolderAll);
    EXPECT_FALSE(phone->emptyView()->isHidden());
    EXPECT_EQ(phone->emptyView()->style(), 0);
}

} // namespace
