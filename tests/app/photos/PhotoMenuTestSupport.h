#pragma once
// What the photo page's menu, drag-and-drop and move tests share: the
// computer page over the real library of the test's HOME with a simulated
// phone beside it, the scripted prompter answering its alerts, and opening
// an album as the user does (album tab, double click). The recycle bin and
// the smart albums are found by their uniPath: the list shows them under
// their localized names ("Recently Deleted", "Favourites").

#include "app/photos/PhotoPageSyncTestSupport.h"

#include <QApplication>

namespace photomenutest {

// Where the album list keeps the album of the uniPath; -1 when it has none.
inline qint64 indexOfAlbumAt(const ZVPhotoViewController &page, const QString &uniPath)
{
    const ZVPhotoAlbumsViewModelPtr albums = page.pmodelAlbums();
    return albums ? albums->indexForItem(albums->itemForAlbumUniPath(uniPath)) : -1;
}

class ComputerPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Prompter::setCurrent(&prompter);
        ZVSynchManager::waitingStartDelayMilliseconds() = 20;
    }
    void TearDown() override
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        page.reset();
        platform::Prompter::setCurrent(nullptr);
    }

    // The album tab, then the album's photos.
    void openAlbum(const QString &name)
    {
        photosynctest::showTab(*page, ZVPhotoViewController::FolderAlbum);
        const ZVPhotoAlbumViewModelPtr album = photosynctest::albumNamed(*page, name);
        ASSERT_NE(album, nullptr) << name.toStdString();
        page->doubleClickItem(album);
        testsupport::runQueuedEvents();
        ASSERT_EQ(page->currentAlbumModel(), album);
    }

    // The album tab, then the photos of the album the list keeps at the uniPath.
    void openAlbumAt(const QString &uniPath)
    {
        photosynctest::showTab(*page, ZVPhotoViewController::FolderAlbum);
        const ZVPhotoAlbumViewModelPtr album = page->pmodelAlbums()->itemForAlbumUniPath(uniPath);
        ASSERT_NE(album, nullptr) << uniPath.toStdString();
        page->doubleClickItem(album);
        testsupport::runQueuedEvents();
        ASSERT_EQ(page->currentAlbumModel(), album);
    }

    platform::ScriptedPrompter prompter;
    syncharness::SyncHarness h;
    std::unique_ptr<ZVPhotoViewController> page;
};

} // namespace photomenutest
