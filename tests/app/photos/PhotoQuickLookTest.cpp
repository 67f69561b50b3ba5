// Quick Look from the computer page over the real library: Space opens the
// panel on the selected photo, shown from a copy taken out of the library;
// the arrow keys pressed in the panel move the grid's selection and the panel
// follows half a second after the last key; Escape still closes the panel.

#include "app/photos/PhotoGridTestSupport.h"
#include "app/photos/PhotoPageSyncTestSupport.h"
#include "app/support/PlantedTemporaryFolder.h"

#include "content/ZVQuickLookPanel.h"
#include "support/CaseName.h"

#include <QFile>
#include <QProgressBar>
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

// The copy for the panel is taken a moment after Space, into its own folder
// of the temporary folder; whatever was put in the temporary folder's place
// meanwhile (an eject empties it) gets nothing, and the user's own folder
// left open to others is closed before the copy goes in.
class PhotoQuickLookFolderTest : public PhotoQuickLookTest,
                                 public ::testing::WithParamInterface<apptest::PlantedTemporaryFolder::Kind>
{
};

TEST_P(PhotoQuickLookFolderTest, TheCopyGoesOnlyIntoAPrivateFolder)
{
    SyncHarness::putInLibrary(QStringLiteral("Picture/Trip/p0.jpg"), photoBytes(1));
    page = loadedComputerPage();
    showTab(*page, ZVPhotoViewController::FolderAlbum);
    page->doubleClickItem(albumNamed(*page, QStringLiteral("Trip")));
    testsupport::runQueuedEvents();
    ASSERT_NE(page->currentAlbumModel(), nullptr);
    const ZVViewModelPtr photo = page->currentAlbumModel()->itemlist().value(0);
    ASSERT_NE(photo, nullptr);
    const QString copy = ZVRightViewController::previewDownloadPathForItem(photo);

    photogridtest::GridDriver keys(page->gridView());
    keys.click(IBSectionIndexSet(0, 0));
    keys.key(Qt::Key_Space);
    QProgressBar *bar = ZVRightViewController::quickLookProgressBar();
    ASSERT_NE(bar->parentWidget(), nullptr) << "the copy is under way";
    apptest::PlantedTemporaryFolder planted(GetParam());
    if (!planted.planted())
        GTEST_SKIP() << "needs to give a folder to another user";
    ASSERT_TRUE(testsupport::waitFor([&] { return bar->parentWidget() == nullptr; }, 10000));

    EXPECT_TRUE(planted.elsewhereUntouched());
    if (apptest::PlantedTemporaryFolder::isRefused(GetParam())) {
        EXPECT_FALSE(QFileInfo::exists(copy));
        return;
    }
    EXPECT_TRUE(QFileInfo(copy).isFile());
    EXPECT_TRUE(apptest::PlantedTemporaryFolder::isPrivate(apptest::PlantedTemporaryFolder::folder()));
    EXPECT_TRUE(apptest::PlantedTemporaryFolder::isPrivate(QFileInfo(copy).absolutePath()));
}

INSTANTIATE_TEST_SUITE_P(Planted, PhotoQuickLookFolderTest,
                         ::testing::Values(apptest::PlantedTemporaryFolder::Link,
                                           apptest::PlantedTemporaryFolder::DanglingLink,
                                           apptest::PlantedTemporaryFolder::ForeignOwner,
                                           apptest::PlantedTemporaryFolder::OpenFolder),
                         testsupport::CaseName());

} // namespace
