// The computer page as the delegate of its own photo preview, in the real
// main window over a library on disk: a double click on a photo opens the
// page's preview (not the window's), the arrows walk the album with their
// buttons enabled at the right ends, the preview's star reaches the library's
// record through the page, a delete asks first and shows the previous photo,
// and closing hands the window back to the grid.

#include "app/photos/LocalPhotoLibraryTestSupport.h"
#include "app/photos/PhotoGridTestSupport.h"
#include "app/window/WindowTestSupport.h"

#include "photos/browser/ZVPhotoLocalViewController.h"
#include "photos/preview/ZVPhotoPreviewController.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncMacDevice.h"
#include "window/TDViewControllerRegistry.h"

#include "Views/Buttons/ZVButton.h"
#include "platform/Localization.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using photogridtest::GridDriver;

// A photo file big enough to count as a photo (the library skips tiny files).
QByteArray noisyJpeg(int seed)
{
    // Random pixels hardly compress, which makes the file large for its 160 by 160 size. The seed
    // fixes the content, so each run writes the same picture for a number, and different numbers
    // give different pictures.
    QImage image(160, 160, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed) + 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

class PhotoPreviewDelegateTest : public ::testing::Test
{
protected:
    // The order counts: the page class is registered and the photos are on disk before the click
    // in the sidebar creates the page. The fatal checks keep a test body from running when the
    // page or the album never came.
    void SetUp() override
    {
        TDViewControllerRegistry::registerClass(QStringLiteral("ZVPhotoLocalViewController"),
                                                [] { return new ZVPhotoLocalViewController(); });
        for (int i = 0; i < 3; ++i)
            ASSERT_FALSE(localphototest::putLibraryFile(QStringLiteral("ROOT__DIR/Pictures___Trip/T_%1.jpg").arg(i),
                                                        noisyJpeg(i))
                             .isEmpty());
        ASSERT_TRUE(windowtest::clickSidebarRow(f.window, QStringLiteral("SidebarLocalPicture")));
        page = qobject_cast<ZVPhotoViewController *>(
            f.window->managedViewControllerWithURL(QStringLiteral("SidebarLocalPicture")));
        ASSERT_NE(page, nullptr);
        // The library is read in the background, so the album is waited for, up to 20 seconds.
        // trip finds it only once all three photos are counted, which keeps a half-read album out
        // of the tests.
        ASSERT_TRUE(testsupport::waitFor([&] { return trip() != nullptr; }, 20000));
        page->clickAlbumsItem(nullptr);
        testsupport::runQueuedEvents();
        ASSERT_TRUE(page->isShowingAlbumList());
        page->openAlbum(trip());
        testsupport::runQueuedEvents();
        // Confirms that the album is really open, since the tests address the photos by their
        // place in this grid.
        ASSERT_EQ(page->currentAlbumModel(), trip());
    }

    // Null until the page has albums and one named Trip holds exactly three photos. With any other
    // count it finds nothing, so the delete test has to read the photo list before it deletes.
    ZVPhotoAlbumViewModelPtr trip() const
    {
        if (page && page->pmodelAlbums())
            for (const ZVPhotoAlbumViewModelPtr &album : page->pmodelAlbums()->itemlist())
                if (album->displayname() == QStringLiteral("Trip") && album->totalItemNumber() == 3)
                    return album;
        return {};
    }

    // Gives null when the double click opened no preview, so the tests check the result first. The
    // index is the photo's place in section 0 of the grid, counted from 0.
    ZVPhotoPreviewController *openPreviewByDoubleClick(qint64 index)
    {
        GridDriver mouse(page->gridView());
        mouse.doubleClick(IBSectionIndexSet(0, index));
        testsupport::runQueuedEvents();
        return page->photoPreviewController();
    }

    windowtest::WindowFixture f;
    // Not owned here: the window manages the page, and the fixture only looks at it.
    ZVPhotoViewController *page = nullptr;
};

TEST_F(PhotoPreviewDelegateTest, ADoubleClickOpensThePagesPreviewAndTheArrowsWalkTheAlbum)
{
    ZVPhotoPreviewController *preview = openPreviewByDoubleClick(0);
    ASSERT_NE(preview, nullptr);
    // The cast turns the page pointer into one to its delegate part, so both sides of the
    // comparison have the same type.
    EXPECT_EQ(preview->delegate(), static_cast<ZVPhotoPreviewControllerDelegate *>(page));
    EXPECT_EQ(f.window->photoPreviewController(), nullptr);
    const ZVViewModelList photos = trip()->itemlist();
    EXPECT_EQ(preview->item(), photos.at(0));
    // The title counts from 1, while the grid and the list count from 0.
    EXPECT_EQ(preview->title(), QStringLiteral("1 / 3"));
    EXPECT_TRUE(preview->view()->isVisible());
    EXPECT_FALSE(preview->navBarPrevButton()->isEnabled());
    EXPECT_TRUE(preview->navBarNextButton()->isEnabled());

    preview->nextAction();
    testsupport::runQueuedEvents();
    EXPECT_EQ(preview->item(), photos.at(1));
    EXPECT_EQ(preview->title(), QStringLiteral("2 / 3"));
    EXPECT_TRUE(preview->navBarPrevButton()->isEnabled());
    preview->nextAction();
    testsupport::runQueuedEvents();
    EXPECT_EQ(preview->item(), photos.at(2));
    EXPECT_FALSE(preview->navBarNextButton()->isEnabled());
    // The grid's selection follows the preview and holds just the shown photo, not the ones passed
    // on the way.
    EXPECT_EQ(page->selectedViewModelItems(), ZVViewModelList{photos.at(2)});
    // Past the end nothing changes.
    preview->nextAction();
    testsupport::runQueuedEvents();
    EXPECT_EQ(preview->item(), photos.at(2));
    // One step back from the last photo must give the middle one. If the refused step had moved a
    // hidden position past the end, this would still show the last.
    preview->previousAction();
    testsupport::runQueuedEvents();
    EXPECT_EQ(preview->item(), photos.at(1));

    preview->closeAction();
    testsupport::runQueuedEvents();
    // The page has dropped its preview by now, so the local pointer must not be used after this
    // point.
    EXPECT_EQ(page->photoPreviewController(), nullptr);
    EXPECT_TRUE(page->gridView()->isVisible());
}

TEST_F(PhotoPreviewDelegateTest, ThePreviewsStarReachesTheLibraryThroughThePage)
{
    ZVPhotoPreviewController *preview = openPreviewByDoubleClick(1);
    ASSERT_NE(preview, nullptr);
    const ZVViewModelPtr shown = preview->item();
    ASSERT_NE(shown, nullptr);
    const QString uniPath = shown->zvfile()->uniPath();
    // Reads the records anew at each call, so it can be polled until the star arrives. A record
    // that is not there counts as not starred.
    const auto starredInLibrary = [&] {
        const ZVSyncDevice::MetaDataMap records = localphototest::readRecords(ZVSyncMacDevice::sharedInstance());
        // Records are keyed by the library's lower-case form, which keeps the root's own case.
        ZVSyncFileMetaDataPtr row = records.value(uniPath);
        if (!row)
            row = records.value(ZVSyncFile::lowerUniPathForUniPath(uniPath));
        return row && row->starred() == 1;
    };
    // Makes sure the photo starts without a star, so that the later success can only come from the
    // action.
    EXPECT_FALSE(starredInLibrary());
    preview->favoriteAction();
    ASSERT_TRUE(testsupport::waitFor(starredInLibrary, 20000));
    EXPECT_TRUE(preview->starButton() != nullptr);
}

TEST_F(PhotoPreviewDelegateTest, DeletingTheShownPhotoAsksThenShowsThePreviousOne)
{
    ZVPhotoPreviewController *preview = openPreviewByDoubleClick(2);
    ASSERT_NE(preview, nullptr);
    // The list and the path are taken before the delete, as the album then has fewer photos. The
    // expected previous photo is an entry of this copy.
    const ZVViewModelList photos = trip()->itemlist();
    const QString deleted = photos.at(2)->zvfile()->localAbsPath();

    // Cancel first: nothing changes.
    f.prompter.queueAlertAnswer(1);
    preview->deleteAction();
    testsupport::runQueuedEvents();
    EXPECT_TRUE(QFileInfo::exists(deleted));
    EXPECT_EQ(preview->item(), photos.at(2));

    f.prompter.queueAlertAnswer(0);
    preview->deleteAction();
    ASSERT_TRUE(testsupport::waitFor([&] { return preview->item() == photos.at(1); }, 20000));
    EXPECT_FALSE(QFileInfo::exists(deleted));
    // The third of three is gone, so the shown photo is the second of two.
    EXPECT_EQ(preview->title(), QStringLiteral("2 / 2"));
}

} // namespace
