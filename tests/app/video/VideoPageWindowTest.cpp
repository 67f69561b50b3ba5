// The video page in the real main window, offscreen, over simulated phones
// with SD cards: the user clicks the Videos row of the maker's phone and of
// another phone, switches tabs and sort orders with the mouse, opens an
// album by double click and leaves it, imports by panel and paste, exports
// two albums, deletes a video, and sees videos copied onto the phone arrive
// through the window's change notices. Screenshots go under the build
// folder.

#include "app/photos/PhotoGridTestSupport.h"
#include "app/video/VideoPageTestSupport.h"
#include "app/window/WindowTestSupport.h"

#include "Views/ZVPathView.h"
#include "Views/ZVPathViewComponentCell.h"
#include "common/ZVSidebarRows.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

using photogridtest::GridDriver;

namespace {

// Each test calls open() first, which sets the folder and the page that the other helpers use. The
// helpers act on the window with mouse events and on the phone by writing into its folder, and the
// tests then wait for the page to follow.
class VideoPageWindowTest : public ::testing::Test
{
protected:
    // Connects a simulated phone, waits until the window has opened it, and reaches the page
    // through the sidebar. It returns void because the ASSERT macros return from the function they
    // stand in.
    void open(bool maker, const QString &serial)
    {
        f.startWatching();
        testsupport::SimulatedPhone::Options options;
        options.serialNumber = serial;
        options.sdcard = true;
        // The flag decides the tabs: three for the maker's phone, two for another.
        options.identity = {{QStringLiteral("isOrvelloDevice"), maker},
                            {QStringLiteral("serialNumber"), serial},
                            {QStringLiteral("phoneName"), maker ? QStringLiteral("Orvello") : QStringLiteral("Pixel")}};
        folder = ZVPhoneFolder(testsupport::SimulatedPhone::createFolder(
            f.phones.path(), maker ? QStringLiteral("Orvello") : QStringLiteral("Pixel"), options,
            ZVPhoneFolder::TransportUSB));
        // The clips are in place before the Videos row is clicked, so the page's first load can
        // list them.
        for (const videotest::Clip &clip : clips)
            write(clip);
        ASSERT_TRUE(f.waitOpened(serial));
        ASSERT_TRUE(windowtest::clickSidebarRow(f.window, ZVSidebarRows::SidebarVideo));
        // Null when the row led to another kind of page, hence the check before the first use.
        page = qobject_cast<ZVVideoViewController *>(f.window->currentViewController());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(testsupport::waitFor([&] { return page->libraryLoadCount() > 0; }, 20000));
        QCoreApplication::processEvents();
    }

    // Serves both for the first clips and for clips that appear while the page is open. The date
    // is set after the video has been written, as writing would set it to the present.
    void write(const videotest::Clip &clip) const
    {
        const QString local =
            (clip.onSDCard ? folder.sdcardPath() : folder.storagePath()) + QLatin1Char('/') + clip.path;
        QDir().mkpath(QFileInfo(local).absolutePath());
        // The hue comes from the path, so screenshots show different clips in different colours;
        // the remainder keeps it within 0 to 359, the range fromHsv accepts.
        ASSERT_TRUE(ZVDemoPhone::writeVideo(local, QColor::fromHsv(int(qHash(clip.path) % 360), 160, 200), clip.seconds,
                                            QSize(96, 64)));
        QFile file(local);
        // Qt sets file times only on an open file. ReadWrite leaves the content as it is, where
        // WriteOnly alone would empty it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Hours become seconds in the past: 5 hours ago is -18000.
        file.setFileTime(QDateTime::currentDateTime().addSecs(-3600LL * clip.hoursAgo),
                         QFileDevice::FileModificationTime);
    }

    // Full path of a file in internal storage; SD card files are not reached this way.
    QString phone(const QString &relative) const { return folder.storagePath() + QLatin1Char('/') + relative; }

    // Clicks the tab of the tag, or the sort segment, as the user does.
    void clickSegment(ZVSegButton *control, int segment)
    {
        // A real click in the middle of the segment makes the control do its own hit test and call
        // its action, which the page tests skip by calling the action directly.
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rectForSegment(segment).center().toPoint());
        QCoreApplication::processEvents();
    }
    // Finds the segment by trying each one, since the control tells the tag only of the selected
    // segment. Gives -1 when no segment has the tag.
    int segmentOfTag(qint64 tag)
    {
        ZVSegButton *tabs = page->folderButton();
        const int kept = tabs->selectedSegment();
        int found = -1;
        for (int s = 0; s < tabs->segmentCount() && found < 0; ++s) {
            tabs->setSelectedSegment(s);
            if (tabs->selectedTag() == tag)
                found = s;
        }
        // The old selection has to come back: with the wanted segment already selected, the click
        // that follows would be on the current tab, and that does nothing.
        tabs->setSelectedSegment(kept);
        return found;
    }

    QStringList shown() const { return videotest::shownNames(*page); }
    qint64 albumIndex(const QString &name) const { return videotest::albumIndex(*page, name); }

    void screenshot(const QString &name)
    {
        // Lets pending layout and painting finish, so the picture shows the current state.
        QCoreApplication::processEvents();
        const QString shots = testsupport::buildDir() + QStringLiteral("/screenshots");
        QDir().mkpath(shots);
        EXPECT_TRUE(f.window->window()->grab().save(shots + QLatin1Char('/') + name));
    }

    // Lengths and ages differ from clip to clip, so both sort orders are definite. Holiday is the
    // longest (12 s) and VID_20160510 the shortest (3 s); VID_20160601 is the newest (1 hour).
    QList<videotest::Clip> clips = {
        {QStringLiteral("DCIM/Camera/VID_20160510.mp4"), 3, 5},
        {QStringLiteral("DCIM/Camera/VID_20160601.mp4"), 8, 1},
        {QStringLiteral("DCIM/Camera/VID_SD_0001.mp4"), 5, 3, true},
        {QStringLiteral("Movies/Holiday.mp4"), 12, 10},
        {QStringLiteral("Movies/Beach.mkv"), 4, 2},
        {QStringLiteral("Trips/Coast.mp4"), 6, 4},
    };
    windowtest::WindowFixture f;
    ZVPhoneFolder folder{QString()};
    // Points to the window's current page after open(); the test does not delete it.
    ZVVideoViewController *page = nullptr;
};

} // namespace

// One walk through the page in the order a user might take; each step starts from the tab and sort
// order the step before left behind.
TEST_F(VideoPageWindowTest, MakersPhoneTabsSortingAlbumsAndExport)
{
    open(true, QStringLiteral("VIDEO-MAKER"));
    ZVSegButton *tabs = page->folderButton();
    ASSERT_EQ(tabs->segmentCount(), 3);
    EXPECT_EQ(tabs->selectedTag(), ZVVideoViewController::FolderCamera);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("VID_20160601.mp4"), QStringLiteral("VID_SD_0001.mp4"),
                                    QStringLiteral("VID_20160510.mp4")}))
        << "internal storage and SD card camera videos together";
    screenshot(QStringLiteral("video-camera-tab.png"));

    // All, sorted by duration with the sort control.
    clickSegment(tabs, segmentOfTag(ZVVideoViewController::FolderAll));
    EXPECT_EQ(tabs->selectedTag(), ZVVideoViewController::FolderAll);
    EXPECT_EQ(shown().size(), 6);
    clickSegment(page->sortButton(), 1);
    EXPECT_EQ(page->currentSortTag(), ZVVideoViewController::SortByDuration);
    EXPECT_EQ(shown().first(), QStringLiteral("Holiday.mp4"));
    EXPECT_EQ(shown().last(), QStringLiteral("VID_20160510.mp4"));
    screenshot(QStringLiteral("video-all-by-duration.png"));
    // Back to the date order, so the newest clip leads again and not the longest.
    clickSegment(page->sortButton(), 0);
    EXPECT_EQ(shown().first(), QStringLiteral("VID_20160601.mp4"));

    // Other: the album list, an album opened by double click, left by Back.
    clickSegment(tabs, segmentOfTag(ZVVideoViewController::FolderOther));
    ASSERT_TRUE(page->isShowingAlbumList());
    screenshot(QStringLiteral("video-albums.png"));
    GridDriver grid(page->gridView());
    // Albums are found by name each time, as the test relies on no order of the list.
    grid.doubleClick(IBSectionIndexSet(0, albumIndex(QStringLiteral("Movies"))));
    ASSERT_TRUE(page->currentAlbumModel());
    EXPECT_EQ(page->pathView()->pathComponentCells().last()->title(), QStringLiteral("Movies"));
    EXPECT_FALSE(page->backButton()->isHidden());
    screenshot(QStringLiteral("video-album-open.png"));
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    EXPECT_TRUE(page->isShowingAlbumList());

    // Two albums exported, each into its own folder.
    grid.click(IBSectionIndexSet(0, albumIndex(QStringLiteral("Movies"))));
    // The modifier adds Trips to the selection; a plain click would replace Movies.
    grid.click(IBSectionIndexSet(0, albumIndex(QStringLiteral("Trips"))), Qt::ControlModifier);
    ASSERT_EQ(page->selectedViewModelItems().size(), 2);
    testsupport::TempDir chosen;
    // The answer is queued before the action, because the panel asks for it while the action runs.
    f.prompter.queueFilePanelAnswer({chosen.path()});
    page->exportMenuAction(nullptr);
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            // Files can exist before the export has ended, so the wait also needs the page to
            // report that it is no longer exporting; the temporary folder must outlast the work.
            return QFileInfo::exists(chosen.filePath(QStringLiteral("Trips/Coast.mp4"))) &&
                   QFileInfo::exists(chosen.filePath(QStringLiteral("Movies/Holiday.mp4"))) &&
                   QFileInfo::exists(chosen.filePath(QStringLiteral("Movies/Beach.mkv"))) && !page->isExportingAlbums();
        },
        30000));
    // Holiday belongs to Movies; finding it under Trips would mean the albums had been mixed.
    EXPECT_FALSE(QFileInfo::exists(chosen.filePath(QStringLiteral("Trips/Holiday.mp4"))));
}

// Follows changes in both directions: from the page to the phone by import, paste and delete, and
// from the phone to the page by a file written into its folder.
TEST_F(VideoPageWindowTest, OtherPhoneImportPasteLiveChangesAndDelete)
{
    open(false, QStringLiteral("VIDEO-OTHER"));
    ZVSegButton *tabs = page->folderButton();
    ASSERT_EQ(tabs->segmentCount(), 2);
    EXPECT_EQ(tabs->selectedTag(), ZVVideoViewController::FolderAll);
    screenshot(QStringLiteral("video-other-phone-all.png"));

    // Import by panel at All: into the from-Mac folder, listed when the phone tells.
    testsupport::TempDir local;
    const QString clip = local.filePath(QStringLiteral("FromComputer.mp4"));
    ASSERT_TRUE(ZVVideoMedia::writeClip(clip, 2, QSize(64, 48), Qt::darkCyan));
    f.prompter.queueFilePanelAnswer({clip});
    page->importAction();
    // Two waits for two steps: first the file reaches the phone, then the phone's change notice
    // brings it into the list.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return QFileInfo::exists(phone(QStringLiteral("DCIM/FromMac/FromComputer.mp4"))); }, 20000));
    ASSERT_TRUE(testsupport::waitFor([&] { return shown().contains(QStringLiteral("FromComputer.mp4")); }, 20000));

    // Paste into an open album.
    clickSegment(tabs, segmentOfTag(ZVVideoViewController::FolderOther));
    ASSERT_TRUE(page->isShowingAlbumList());
    GridDriver grid(page->gridView());
    grid.doubleClick(IBSectionIndexSet(0, albumIndex(QStringLiteral("Trips"))));
    ASSERT_TRUE(page->currentAlbumModel());
    const QString pasted = local.filePath(QStringLiteral("Pasted.mp4"));
    ASSERT_TRUE(ZVVideoMedia::writeClip(pasted, 1, QSize(64, 48), Qt::darkMagenta));
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(pasted)});
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    // The key goes to the grid while Trips is open, and the open album decides where the file
    // lands.
    grid.key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(
        testsupport::waitFor([&] { return QFileInfo::exists(phone(QStringLiteral("Trips/Pasted.mp4"))); }, 20000));
    ASSERT_TRUE(testsupport::waitFor([&] { return shown().contains(QStringLiteral("Pasted.mp4")); }, 20000));

    // A video copied onto the phone arrives through the window.
    write({QStringLiteral("Trips/Sunset.mp4"), 2, 0});
    ASSERT_TRUE(testsupport::waitFor([&] { return shown().contains(QStringLiteral("Sunset.mp4")); }, 20000));
    screenshot(QStringLiteral("video-other-phone-album.png"));

    // Delete one video of the album.
    const qint64 index = shown().indexOf(QStringLiteral("Coast.mp4"));
    ASSERT_GE(index, 0);
    page->gridView()->selectItemWithIndexSets({IBSectionIndexSet(0, index)});
    // Queued first, as the delete action asks for confirmation before it removes anything.
    f.prompter.queueAlertAnswer(0);
    page->deleteMenuAction(nullptr);
    ASSERT_TRUE(
        testsupport::waitFor([&] { return !QFileInfo::exists(phone(QStringLiteral("Trips/Coast.mp4"))); }, 20000));
    // The file goes first and the list follows, so each gets its own wait.
    ASSERT_TRUE(testsupport::waitFor([&] { return !shown().contains(QStringLiteral("Coast.mp4")); }, 20000));
}
