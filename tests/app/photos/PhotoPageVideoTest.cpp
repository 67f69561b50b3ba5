// A video among the phone's photos, opened from the photo page in the real
// main window: it plays in the preview window, as on the Videos page, and
// never in the photo preview, which shows pictures only.

#include "app/photos/PhotoWindowTestSupport.h"
#include "app/window/WindowTestSupport.h"

#include "content/ZVQuickLookPanel.h"
#include "photos/browser/ZVPhotoViewController.h"
#include "photos/preview/ZVPhotoPreviewController.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVPhoneFolder.h"

#include "Views/IBCollectionView/IBCollectionView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace windowtest;

namespace {

const QString Serial = QStringLiteral("PHOTO-VIDEO-1");

// SetUp leaves the page inside the Movies album with the video as its only item, so the grid's
// first tile and the `video` member are the same thing. The tests differ only in the gesture that
// opens it and share one check of the result.
class PhotoPageVideoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered before any page is opened, since the window fixture otherwise answers the
        // photo rows with page doubles.
        photowindowtest::registerRealPhotoPages();
        const QString path = f.makePhone(QStringLiteral("Video Phone"), Serial, ZVPhoneFolder::TransportUSB);
        const QString storage = ZVPhoneFolder(path).storagePath();
        ASSERT_TRUE(ZVDemoPhone::writePhoto(storage + QStringLiteral("/DCIM/Camera/P_1.jpg"), QSize(40, 30),
                                            QDateTime(QDate(2026, 3, 1), QTime(9, 0)), Qt::darkCyan));
        ASSERT_TRUE(ZVDemoPhone::writeVideo(storage + QStringLiteral("/Movies/Holiday.mp4"), Qt::darkRed, 1));
        f.startWatching();
        ASSERT_TRUE(f.waitOpened(Serial, 20000));
        // The expected 2 is the one photo plus the one video: the library counts both as items.
        page = photowindowtest::openPhotoPage(f, QStringLiteral("SidebarPhonePicture"), 2);
        ASSERT_NE(page, nullptr);
        video = openMoviesAlbum();
        ASSERT_NE(video, nullptr);
    }
    void TearDown() override
    {
        // The panel is shared between tests. Left open, it could satisfy the next test's isVisible
        // check without that test having opened anything.
        if (ZVQuickLookPanel::sharedPreviewPanelExists())
            ZVQuickLookPanel::sharedPreviewPanel()->orderOut();
    }

    // Gives null when no album is called Movies, or when that album holds anything but exactly one
    // video; SetUp then stops with a failed assertion.
    ZVViewModelPtr openMoviesAlbum()
    {
        page->clickAlbumsItem(nullptr);
        testsupport::runQueuedEvents();
        for (const ZVPhotoAlbumViewModelPtr &album : page->pmodelAlbums()->itemlist())
            if (album->displayname() == QStringLiteral("Movies")) {
                page->openAlbum(album);
                testsupport::runQueuedEvents();
                const ZVViewModelList items = album->itemlist();
                return items.size() == 1 && items.first()->isVideo() ? items.first() : ZVViewModelPtr();
            }
        return {};
    }

    // A double click at the centre of the first tile, in the grid's viewport.
    void doubleClickFirstTile()
    {
        IBCollectionView *grid = page->gridView();
        // Item rectangles are in content coordinates, so the scroll offset is taken off: a centre
        // at y 500 with the grid scrolled by 300 is at y 200 in the viewport.
        const QPointF local = grid->itemRectWithIndexSet(IBSectionIndexSet(0, 0)).center() -
                              QPointF(0, grid->verticalScrollBar()->value());
        // Static, so timestamps keep rising from call to call. Events of one gesture are 5 apart,
        // while the 10000 added before each gesture keeps two calls from being joined into one.
        static ulong clock = 5000000;
        const auto send = [&](QEvent::Type type) {
            const Qt::MouseButtons buttons =
                type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(Qt::LeftButton);
            // Qt's button state on a release no longer includes the released button, hence the
            // separate value for that event.
            QMouseEvent event(type, local, grid->viewport()->mapToGlobal(local), Qt::LeftButton, buttons, {});
            event.setTimestamp(clock += 5);
            QApplication::sendEvent(grid->viewport(), &event);
        };
        clock += 10000;
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
        send(QEvent::MouseButtonDblClick);
        send(QEvent::MouseButtonRelease);
        testsupport::runQueuedEvents();
    }

    void expectPlayedInThePreviewWindow()
    {
        // No empty photo preview over the page.
        ZVPhotoPreviewController *preview = page->photoPreviewController();
        EXPECT_TRUE(preview == nullptr || preview->view() == nullptr || !preview->view()->isVisible());
        ZVQuickLookPanel *panel = ZVQuickLookPanel::sharedPreviewPanel();
        // Asserted rather than expected, because the checks below read the panel's state and mean
        // nothing if it never opened.
        ASSERT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->controller(), page);
        // Fetched from the phone whole, then offered with its player.
        ASSERT_TRUE(
            testsupport::waitFor([&] { return panel->previewKind() == ZVQuickLookPanel::PreviewKind::Media; }, 20000));
        EXPECT_EQ(QFileInfo(panel->mediaPath()).fileName(), QStringLiteral("Holiday.mp4"));
        // The name alone would also match a half-copied file; equal sizes show that the whole
        // video arrived.
        EXPECT_EQ(QFileInfo(panel->mediaPath()).size(), video->filesize());
    }

    WindowFixture f;
    ZVPhotoViewController *page = nullptr;
    ZVViewModelPtr video;
};

} // namespace

TEST_F(PhotoPageVideoTest, ADoubleClickedVideoPlaysInThePreviewWindow)
{
    doubleClickFirstTile();
    expectPlayedInThePreviewWindow();
}

TEST_F(PhotoPageVideoTest, SpaceOnAVideoPlaysItInThePreviewWindow)
{
    // A key event carries no position, so the selection has to name the video before Space is
    // sent.
    page->selectItem(video);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(page->gridView(), &space);
    testsupport::runQueuedEvents();
    expectPlayedInThePreviewWindow();
}
