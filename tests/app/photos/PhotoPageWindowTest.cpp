// Both photo pages in the real main window: a simulated phone of five albums
// and 300 dated photos, and a library of 200 photos on this computer laid out
// as the library device keeps it. The user clicks the sidebar rows, the
// tabs, albums and photos; the test reads what the page shows and writes a
// picture of each page into the build folder.

#include "app/photos/LocalPhotoLibraryTestSupport.h"
#include "app/photos/PhotoPageTestSupport.h"
#include "app/photos/PhotoWindowTestSupport.h"
#include "app/window/WindowTestSupport.h"

#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "photos/browser/ZVPhotoEmptyView.h"
#include "photos/browser/ZVPhotoItemView.h"
#include "photos/browser/ZVPhotoLocalViewController.h"
#include "photos/browser/ZVPhotoPhoneViewController.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/syncsettings/ZVPreferencePhotoController.h"
#include "preferences/ZVPreferenceController.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "window/TDViewControllerRegistry.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVUSBDeviceManager.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "platform/Localization.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace windowtest;

namespace {

const QString Serial = QStringLiteral("PHOTO-PAGE-1");
// The fixed date from which photo dates count back, so the week and month groups on the phone page
// do not depend on the day the tests run.
const QDateTime Newest(QDate(2026, 3, 30), QTime(10, 0));

struct PhoneAlbum
{
    // Relative to the storage root. Phone entries use real slashes, while computer entries write
    // "___" where the phone path has a slash, as in "Pictures___Holidays".
    const char *folder;
    int photos;
};
// Five albums, 300 photos.
constexpr PhoneAlbum kPhoneAlbums[] = {
    {"DCIM/Camera", 100},    {"Pictures/Screenshots", 40}, {"Pictures/Travel", 60},
    {"Pictures/Family", 50}, {"Pictures/Pets", 50},
};
// Three albums of the computer library, 200 photos.
constexpr PhoneAlbum kComputerAlbums[] = {
    {"DCIM___Camera", 80},
    {"Pictures___Holidays", 70},
    {"Pictures___Garden", 50},
};

// Steps of 37 degrees share no factor with 360, so hues repeat only after 360 photos and all 300
// phone photos differ. Photo 10, for example, gets hue 370 % 360 = 10.
QColor colourOf(int i)
{
    return QColor::fromHsv((i * 37) % 360, 140, 220);
}

// Every test starts with both sources filled and the phone opened, and then picks one through its
// sidebar row. The counts asserted in the tests are sums from the two album tables, so a change to
// a table means changing those numbers too.
class PhotoPageWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window fixture gives the photo rows page doubles; these are the real pages.
        photowindowtest::registerRealPhotoPages();
        // The computer library, as the library device lays it out.
        int n = 0;
        // `n` runs on across the albums, while `i` restarts in each. File names are therefore
        // unique in the whole library: IMG_80 is the first photo of Holidays.
        for (const PhoneAlbum &a : kComputerAlbums)
            for (int i = 0; i < a.photos; ++i, ++n) {
                const QDateTime taken = Newest.addDays(-i * 2);
                // The date is written into the JPEG in EXIF's own form, with colons between year,
                // month and day.
                const QString written = localphototest::putLibraryFile(
                    QStringLiteral("ROOT__DIR/%1/IMG_%2.jpg").arg(QString::fromUtf8(a.folder)).arg(n),
                    localphototest::jpeg(48, 36, colourOf(n), taken.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"))));
                // setFileTime needs an open file. ReadWrite keeps the picture just written, where
                // WriteOnly would truncate it.
                QFile file(written);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(file.setFileTime(taken, QFileDevice::FileModificationTime));
            }
        // The phone, complete before the window watches for phones.
        const QString path = f.makePhone(QStringLiteral("Photo Phone"), Serial, ZVPhoneFolder::TransportUSB);
        const QString storage = ZVPhoneFolder(path).storagePath();
        n = 0;
        for (const PhoneAlbum &a : kPhoneAlbums)
            for (int i = 0; i < a.photos; ++i, ++n) {
                const QString photo = storage + QStringLiteral("/%1/P_%2.jpg").arg(QString::fromUtf8(a.folder)).arg(n);
                // Photos of an album lie three days apart, and the `n` seconds keep photos of
                // different albums from sharing a time. The first Camera photo is at 10:00:00; the
                // first Screenshots photo, with n = 100, is at 09:58:20.
                const QDateTime taken = Newest.addDays(-i * 3).addSecs(-n);
                ASSERT_TRUE(ZVDemoPhone::writePhoto(photo, QSize(40, 30), taken, colourOf(n)));
                // The phone dates a photo by its file's time, as a camera leaves it.
                QFile file(photo);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(file.setFileTime(taken, QFileDevice::FileModificationTime));
            }
        f.startWatching();
        ASSERT_TRUE(f.waitOpened(Serial, 20000));
    }

    ZVPhotoViewController *open(const QString &url, int photos)
    {
        return photowindowtest::openPhotoPage(f, url, photos);
    }

    // Finds the segment by selecting each in turn until the tag matches, keeps its rectangle and
    // then clicks there with the mouse. A tag that no segment has yields an empty rectangle.
    static void selectTab(ZVPhotoViewController *page, qint64 tag)
    {
        ZVSegButton *tabs = page->folderButton();
        const QRectF frame = [&] {
            for (int i = 0; i < tabs->segmentCount(); ++i)
                if (tabs->setSelectedSegment(i), tabs->selectedTag() == tag)
                    return tabs->rectForSegment(i);
            return QRectF();
        }();
        // The search leaves the wanted segment selected, so the selection is cleared first;
        // otherwise the tag check below would pass even if the click did nothing.
        tabs->setSelectedSegment(-1);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, frame.center().toPoint());
        EXPECT_EQ(tabs->selectedTag(), tag);
        EXPECT_TRUE(testsupport::runQueuedEvents());
    }

    // A press and release at the centre of an item, in the grid's viewport.
    static void click(IBCollectionView *grid, const IBSectionIndexSet &pair, Qt::KeyboardModifiers modifiers = {},
                      bool twice = false)
    {
        // Kept between calls so that time never runs backwards. The jump of 10000 before each
        // click separates it from the previous one, so two single clicks in a row are not taken
        // for a double click.
        static ulong clock = 1000000;
        const QPointF local =
            grid->itemRectWithIndexSet(pair).center() - QPointF(0, grid->verticalScrollBar()->value());
        const auto send = [&](QEvent::Type type) {
            const Qt::MouseButtons buttons =
                type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(Qt::LeftButton);
            QMouseEvent event(type, local, grid->viewport()->mapToGlobal(local), Qt::LeftButton, buttons, modifiers);
            event.setTimestamp(clock += 5);
            QApplication::sendEvent(grid->viewport(), &event);
        };
        clock += 10000;
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
        // A double click follows a complete first click, giving Qt's usual order of press,
        // release, double click, release.
        if (twice) {
            send(QEvent::MouseButtonDblClick);
            send(QEvent::MouseButtonRelease);
        }
    }

    // The position in the model serves as the item number in section 0 of the album grid. It is -1
    // when no album has the name, so callers check it before clicking.
    static qint64 indexOfAlbum(ZVPhotoViewController *page, const QString &name)
    {
        const ZVPhotoAlbumViewModelList albums = page->pmodelAlbums()->itemlist();
        for (qint64 i = 0; i < albums.size(); ++i)
            if (albums.at(i)->displayname() == name)
                return i;
        return -1;
    }

    // Covers only the tiles now on screen. Views that are not album tiles are skipped, so a grid
    // of photos gives an empty list.
    static QStringList shownTileTitles(IBCollectionView *grid)
    {
        QStringList titles;
        for (IBCollectionItemView *view : grid->visibleItemViews())
            if (auto *tile = qobject_cast<ZVPhotoAlbumItemView *>(view))
                titles << tile->title();
        return titles;
    }

    // Every tile on screen has its picture (or has given up on it).
    static bool tilesHavePictures(IBCollectionView *grid)
    {
        // A tile with an error counts as settled, so one unreadable picture does not hold up the
        // wait. A grid without tiles counts as not ready, since it may not have been laid out yet.
        const QList<IBCollectionItemView *> tiles = grid->visibleItemViews();
        for (IBCollectionItemView *view : tiles) {
            if (auto *photo = qobject_cast<ZVPhotoItemView *>(view);
                photo && photo->image().isNull() && !photo->error())
                return false;
            if (auto *album = qobject_cast<ZVPhotoAlbumItemView *>(view);
                album && album->image().isNull() && !album->error())
                return false;
        }
        return !tiles.isEmpty();
    }

    // A timeout while waiting for pictures is recorded but the image is still saved, which shows
    // what the page looked like. A failed ASSERT in here leaves only this helper; the calling test
    // goes on.
    void screenshot(ZVPhotoViewController *page, const QString &name)
    {
        EXPECT_TRUE(testsupport::waitFor([&] { return tilesHavePictures(page->gridView()); }, 20000));
        ASSERT_TRUE(testsupport::runQueuedEvents());
        QWidget *window = f.window->window();
        ASSERT_NE(window, nullptr);
        const QString path = testsupport::buildDir() + QLatin1Char('/') + name;
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }

    WindowFixture f;
};

// Built from the same localization keys as the page's text, so the comparison holds in whatever
// language is active. Only a count of 1 takes the singular; 0 gives "items".
QString itemsText(qint64 count)
{
    return QStringLiteral("%1 %2").arg(count).arg(
        platform::L(count == 1 ? QStringLiteral("item") : QStringLiteral("items")));
}

TEST_F(PhotoPageWindowTest, ThePhonePageListsAlbumsGroupsPhotosAndNavigates)
{
    // The steps of this test build on one another: each leaves the page on the tab, album or
    // grouping that the next one starts from.
    ZVPhotoViewController *page = open(QStringLiteral("SidebarPhonePicture"), 300);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isPhoneDataProvider());
    IBCollectionView *grid = page->gridView();

    // The first view is the camera roll.
    EXPECT_EQ(page->folderButton()->selectedTag(), ZVPhotoViewController::FolderCamera);
    ASSERT_NE(page->currentAlbumModel(), nullptr);
    EXPECT_EQ(page->currentAlbumModel()->totalItemNumber(), 100);
    EXPECT_EQ(photopagetest::statusText(*page), itemsText(100));

    // All photos.
    selectTab(page, ZVPhotoViewController::FolderAll);
    EXPECT_EQ(page->currentAlbumModel(), page->pmodelAlbums()->entireAlbum());
    EXPECT_EQ(photopagetest::statusText(*page), itemsText(300));

    // The album list: the camera first, the screenshots next, then the
    // phone's other albums; each shown as a tile with its name.
    selectTab(page, ZVPhotoViewController::FolderAlbum);
    ASSERT_TRUE(page->isShowingAlbumList());
    const QStringList names = photopagetest::albumNames(page->pmodelAlbums());
    // Has to stop the test on failure, because names.at(1) and names.begin() + 2 below would reach
    // past the end of a shorter list.
    ASSERT_EQ(names.size(), 5) << names.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(page->pmodelAlbums()->itemForIndex(0), page->pmodelAlbums()->cameraAlbum());
    EXPECT_EQ(names.at(1), QStringLiteral("Screenshots"));
    // Compared as a set, so the order of the last three albums is left open; only the first two
    // places are fixed.
    EXPECT_EQ(QSet<QString>(names.begin() + 2, names.end()),
              (QSet<QString>{QStringLiteral("Travel"), QStringLiteral("Family"), QStringLiteral("Pets")}));
    EXPECT_EQ(grid->itemCountInSectionIndex(0), 5);
    EXPECT_EQ(photopagetest::statusText(*page), itemsText(5));
    EXPECT_TRUE(page->emptyView()->isHidden());
    EXPECT_TRUE(testsupport::waitFor([&] { return shownTileTitles(grid).size() == 5; }));
    screenshot(page, QStringLiteral("photo-page-phone.png"));
    // Each album shows a cover made from its photos, not the empty album's.
    const QImage emptyCover = ZVViewModel::albumCoverWithImageWithNumber(QImage(), 0);
    for (IBCollectionItemView *view : grid->visibleItemViews())
        if (auto *tile = qobject_cast<ZVPhotoAlbumItemView *>(view)) {
            // The wait in screenshot() also accepts a tile that gave up with an error, so a real
            // cover has to be asked for here.
            EXPECT_FALSE(tile->image().isNull()) << tile->title().toStdString();
            EXPECT_NE(tile->image(), emptyCover) << tile->title().toStdString();
        }

    // Double-clicking the Travel album opens it, grouped as the time control says.
    const qint64 travel = indexOfAlbum(page, QStringLiteral("Travel"));
    ASSERT_GE(travel, 0);
    click(grid, {0, travel}, {}, true);
    ASSERT_NE(page->pmodelOpenedAlbum(), nullptr);
    EXPECT_EQ(page->pmodelOpenedAlbum()->displayname(), QStringLiteral("Travel"));
    EXPECT_FALSE(page->backButton()->isHidden());
    EXPECT_EQ(photopagetest::statusText(*page), itemsText(60));

    // Week and month groups: dated sections, fewer by month.
    page->timeButton()->setSelectedSegment(1);
    // The segment was set in code, not by a click, so the button's action is called by hand to
    // regroup the grid.
    page->timeButtonAction(page->timeButton());
    const qint64 weeks = grid->sectionCount();
    EXPECT_EQ(weeks, page->currentAlbumModel()->sectionNumber());
    EXPECT_GT(weeks, 1);
    page->timeButton()->setSelectedSegment(2);
    page->timeButtonAction(page->timeButton());
    const qint64 months = grid->sectionCount();
    EXPECT_GT(months, 1);
    // Travel's 60 photos span 59 * 3 = 177 days, from early October to the end of March. That is
    // some 25 weeks but only six calendar months, which leaves a wide margin between the two
    // counts.
    EXPECT_LT(months, weeks);
    qint64 photos = 0;
    // Adding up the sections shows that grouping neither loses a photo nor lists one twice.
    for (qint64 s = 0; s < months; ++s)
        photos += grid->itemCountInSectionIndex(s);
    EXPECT_EQ(photos, 60);
    screenshot(page, QStringLiteral("photo-page-phone-album.png"));

    // Selecting by click and Ctrl-click is counted in the status.
    click(grid, {0, 0});
    // The month grouping is still on. With photos three days apart a month section holds several,
    // so item 1 of section 0 exists; the Ctrl modifier adds it to the selection instead of
    // replacing the first.
    click(grid, {0, 1}, Qt::ControlModifier);
    EXPECT_EQ(page->selectedViewModelItems().size(), 2);
    // With the keys left untranslated this reads "Selected 2 items (Total 60 items)". The 2 and
    // the 60 are plain text in the pattern, and %2 is filled in at both places.
    EXPECT_EQ(photopagetest::statusText(*page),
              QStringLiteral("%1 2 %2 (%3 60 %2)")
                  .arg(platform::L(QStringLiteral("Selected")), platform::L(QStringLiteral("items")),
                       platform::L(QStringLiteral("Total"))));

    // Back to the album list.
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    EXPECT_TRUE(page->isShowingAlbumList());
    EXPECT_EQ(page->pmodelOpenedAlbum(), nullptr);
    EXPECT_TRUE(page->backButton()->isHidden());
    EXPECT_EQ(photopagetest::statusText(*page), itemsText(5));
}

TEST_F(PhotoPageWindowTest, TheComputerPageShowsTheLibraryKeptOnThisComputer)
{
    ZVPhotoViewController *page = open(QStringLiteral("SidebarLocalPicture"), 200);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isLocalDataProvider());
    IBCollectionView *grid = page->gridView();

    // The 80 photos of DCIM___Camera: like the phone page, this one starts on the camera album and
    // not on all 200.
    EXPECT_EQ(page->currentAlbumModel()->totalItemNumber(), 80);
    selectTab(page, ZVPhotoViewController::FolderAlbum);
    ASSERT_TRUE(page->isShowingAlbumList());
    const QStringList names = photopagetest::albumNames(page->pmodelAlbums());
    ASSERT_EQ(names.size(), 3) << names.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(page->pmodelAlbums()->itemForIndex(0), page->pmodelAlbums()->cameraAlbum());
    // Adding an album belongs to the list of albums and time grouping to photos. The first is
    // checked again after Holidays opens, where the button must be gone.
    EXPECT_FALSE(page->addAlbumButton()->isHidden());
    EXPECT_FALSE(page->syncConfigButton()->isHidden());
    EXPECT_TRUE(page->timeButton()->isHidden());
    EXPECT_EQ(photopagetest::statusText(*page), itemsText(3));
    EXPECT_TRUE(testsupport::waitFor([&] { return shownTileTitles(grid).size() == 3; }));
    screenshot(page, QStringLiteral("photo-page-computer.png"));

    // The folder is "Pictures___Holidays", but the album shows only the part after the separator.
    const qint64 holidays = indexOfAlbum(page, QStringLiteral("Holidays"));
    ASSERT_GE(holidays, 0) << names.join(QLatin1Char(',')).toStdString();
    click(grid, {0, holidays}, {}, true);
    ASSERT_NE(page->pmodelOpenedAlbum(), nullptr);
    EXPECT_EQ(page->currentAlbumModel()->totalItemNumber(), 70);
    EXPECT_FALSE(page->pathView()->isHidden());
    EXPECT_TRUE(page->addAlbumButton()->isHidden());
    page->timeButton()->setSelectedSegment(1);
    page->timeButtonAction(page->timeButton());
    // The library dates its photos by when they were added to it: all today here.
    EXPECT_EQ(grid->sectionCount(), page->currentAlbumModel()->sectionNumber());
    // Just a lower bound, since these dates come from the day of the run and not from `Newest`;
    // the spread of dates given in SetUp does not show up as groups here.
    EXPECT_GE(grid->sectionCount(), 1);
    screenshot(page, QStringLiteral("photo-page-computer-album.png"));

    page->backButtonAction(page->backButton());
    EXPECT_TRUE(page->isShowingAlbumList());

    // The phone row still shows the phone's own page.
    auto *phone = open(QStringLiteral("SidebarPhonePicture"), 300);
    ASSERT_NE(phone, nullptr);
    // Each row has a controller of its own. Switching rows hides the computer page but does not
    // destroy it, so `page` can still be asked for its view.
    EXPECT_NE(phone, page);
    EXPECT_FALSE(page->view()->isVisible());
}

// The computer's bin holds a photo. The phone is unplugged and plugged in
// again, which drops the photo pages; the computer's page made anew lists
// "Recently Deleted" among its albums from its first load, not seconds later.
TEST_F(PhotoPageWindowTest, AfterARePlugTheComputerPageListsTheBinFromItsFirstLoad)
{
    const QString trashed = QStringLiteral("/ROOT__DIR/Trip/gone.jpg");
    // The bin needs both the file and a metadata record for it. Both are written before the photo
    // page is first opened, so that even its first load can find them.
    localphototest::putBinFile(ZVSyncFile::libraryRelativePathWithUniPath(trashed).value_or(QString()),
                               localphototest::jpeg(24, 24));
    auto dated = localphototest::record(trashed, 0, 9999);
    // Deleted an hour before the run, given in seconds since the epoch.
    dated->setRelatedFileDelTime(double(QDateTime::currentSecsSinceEpoch() - 3600));
    ASSERT_TRUE(localphototest::writeMetaData(ZVSyncGarbageDevice::sharedInstance(), {dated}).isNull());
    // Matches the bin by its uniPath and not by its displayed name, which depends on the language.
    // A page whose albums have not been built yet counts as not listing it.
    const auto binListed = [](ZVPhotoViewController *page) {
        if (!page->pmodelAlbums())
            return false;
        for (const ZVPhotoAlbumViewModelPtr &album : page->pmodelAlbums()->itemlist())
            if (album->zvfile() && album->zvfile()->uniPath() == ZVImageAlbumVirtualAlbum::garbageAlbumUniPath())
                return true;
        return false;
    };
    // Unplugging the phone destroys this page. The QPointer turns null when that happens, where a
    // raw pointer would dangle, and the test uses this to tell that the page is gone.
    QPointer<ZVPhotoViewController> first = open(QStringLiteral("SidebarLocalPicture"), 200);
    ASSERT_TRUE(first);
    // This page is given time to list the bin, which proves the bin data is readable before the
    // stricter check on the second page.
    ASSERT_TRUE(testsupport::waitFor([&] { return binListed(first); }, 20000));

    const ZVPhoneFolder phone(f.phones.filePath(QStringLiteral("Photo Phone")));
    ASSERT_TRUE(phone.setTransport(ZVPhoneFolder::TransportNone));
    ASSERT_TRUE(
        testsupport::waitFor([&] { return !ZVUSBDeviceManager::sharedInstance().deviceWithSerialNumber(Serial); }));
    // Waiting for the old page to go ensures that the sidebar click below gets a new one, whose
    // first load is still to come.
    ASSERT_TRUE(testsupport::waitFor([&] { return first.isNull(); }));
    ASSERT_TRUE(phone.setTransport(ZVPhoneFolder::TransportUSB));
    ASSERT_TRUE(f.waitOpened(Serial, 20000));

    // The row is clicked here directly instead of through open(), so the test can connect to
    // libraryLoaded as soon as it has the new page.
    ASSERT_TRUE(windowtest::clickSidebarRow(f.window, QStringLiteral("SidebarLocalPicture")));
    auto *page = qobject_cast<ZVPhotoViewController *>(
        f.window->managedViewControllerWithURL(QStringLiteral("SidebarLocalPicture")));
    ASSERT_NE(page, nullptr);
    // What the albums hold when the first load is shown.
    std::optional<bool> binAtFirstLoad;
    QObject::connect(page, &ZVPhotoViewController::libraryLoaded, page, [&] {
        // Only the first load is recorded; later ones may list the bin anyway and would hide a
        // late arrival. The optional also keeps "not loaded yet" apart from "loaded without the
        // bin".
        if (!binAtFirstLoad)
            binAtFirstLoad = binListed(page);
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return binAtFirstLoad.has_value(); }, 20000));
    EXPECT_TRUE(*binAtFirstLoad);
    // The Albums tab shows it as a tile beside the library's three albums.
    selectTab(page, ZVPhotoViewController::FolderAlbum);
    EXPECT_TRUE(binListed(page));
    // Three library albums plus the bin.
    EXPECT_EQ(page->gridView()->itemCountInSectionIndex(0), 4);
}

TEST_F(PhotoPageWindowTest, TheSyncSettingsButtonOpensThePreferencesAtThePhotoSyncPane)
{
    ZVPhotoViewController *page = open(QStringLiteral("SidebarLocalPicture"), 200);
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->syncConfigButton()->isHidden());
    // As the application does at start-up.
    ZVPreferencePhotoController::installInPreferences();
    QTest::mouseClick(page->syncConfigButton(), Qt::LeftButton);
    QMainWindow *preferences = ZVPreferenceController::sharedPrefsWindowController()->window();
    ASSERT_NE(preferences, nullptr);
    EXPECT_TRUE(testsupport::waitFor([&] {
        // Visibility alone would also hold for a window opened at some other pane; the title tells
        // which pane is showing.
        return preferences->isVisible() &&
               preferences->windowTitle() == platform::L(QStringLiteral("PreferenceSyncOption"));
    })) << preferences->isVisible()
        << " " << preferences->windowTitle().toStdString();
    // The preferences window and its page factory are shared by the whole process, so both are put
    // back for the tests that run after this one.
    preferences->hide();
    ZVPreferenceController::setPhotoSyncPageFactory({});
}

} // namespace
