// Quick Look from the computer page over the real library: Space opens the
// panel on the selected photo, shown from a copy taken out of the library;
// the arrow keys pressed in the panel move the grid's selection and the panel
// follows half a second after the last key; Escape still closes the panel.

#include "app/photos/PhotoGridTestSupport.h"
#include "app/photos/PhotoPageSyncTestSupport.h"

#include "content/ZVQuickLookPanel.h"

#include <QFile>
#include <QTest>

namespace {

using namespace photosynctest;
using syncharness::SyncHarness;

class PhotoQuickLookTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (ZVQuickLookPanel::sharedPreviewPanelExists())
            ZVQuickLookPanel::sharedPreviewPanel()->orderOut();
        page.reset();
    }

    // Space on the album's first photo, until the panel shows a copy of it
    // taken out of the library (the same bytes, another file).
    void openOnFirstPhoto(ZVQuickLookPanel **shownPanel, ZVViewModelList *shownPhotos)
    {
        for (int i = 0; i < 3; ++i)
            SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/p%1.jpg").arg(i), photoBytes(i + 1));
        page = loadedComputerPage();
        showTab(*page, ZVPhotoViewController::FolderAlbum);
        page->doubleClickItem(albumNamed(*page, QStringLiteral("Trip")));
        testsupport::runQueuedEvents();
        const ZVPhotoAlbumViewModelPtr trip = page->currentAlbumModel();
        ASSERT_NE(trip, nullptr);
        const ZVViewModelList photos = trip->itemlist();
        ASSERT_EQ(photos.size(), 3);
        *shownPhotos = photos;

        photogridtest::GridDriver keys(page->gridView());
        keys.click(IBSectionIndexSet(0, 0));
        keys.key(Qt::Key_Space);
        ZVQuickLookPanel *panel = ZVQuickLookPanel::sharedPreviewPanel();
        *shownPanel = panel;
        ASSERT_TRUE(testsupport::waitFor([&] { return panel->isVisible(); }, 5000));
        EXPECT_EQ(panel->currentPreviewItem(), photos.at(0));
        // The panel shows a copy taken out of the library, the same bytes.
        const QString library = photos.at(0)->zvfile()->localAbsPath();
        QFile original(library);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                QFile shown(panel->previewedFilePath());
                return panel->previewedFilePath() != library && shown.open(QIODevice::ReadOnly) &&
                       shown.readAll() == bytes;
            },
            10000));
    }

    SyncHarness h;
    std::unique_ptr<ZVPhotoViewController> page;
};

TEST_F(PhotoQuickLookTest, SpaceOpensTheSelectedPhotoFromACopyTakenOutOfTheLibrary)
{
    ZVQuickLookPanel *panel = nullptr;
    ZVViewModelList photos;
    openOnFirstPhoto(&panel, &photos);
    if (HasFatalFailure())
        return;
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(PhotoQuickLookTest, TheArrowsInThePanelMoveThroughTheAlbum)
{
    ZVQuickLookPanel *panel = nullptr;
    ZVViewModelList photos;
    openOnFirstPhoto(&panel, &photos);
    if (HasFatalFailure())
        return;
    QTest::keyClick(panel, Qt::Key_Right);
    EXPECT_EQ(page->selectedViewModelItems(), ZVViewModelList{photos.at(1)});
    ASSERT_TRUE(testsupport::waitFor([&] { return panel->currentPreviewItem() == photos.at(1); }, 5000));
    QTest::keyClick(panel, Qt::Key_Right);
    EXPECT_EQ(page->selectedViewModelItems(), ZVViewModelList{photos.at(2)});
    ASSERT_TRUE(testsupport::waitFor([&] { return panel->currentPreviewItem() == photos.at(2); }, 5000));
    EXPECT_EQ(page->currentQuickLookItemPath(), photos.at(2)->zvfile()->uniPath());

    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
