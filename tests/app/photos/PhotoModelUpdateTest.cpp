// The computer page's album models edited in place after files change:
// photos added by a sync into folders with and without an album, removed
// into the recycle bin and restored, stars and turns applied, photos and
// albums moved; the grid keeps its place and the selection.

#include "app/photos/PhotoPageTestSupport.h"

#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "zorviacore/ZVVisualFile.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "platform/Clock.h"

#include <QScrollBar>
#include <gtest/gtest.h>

using namespace photopagetest;

namespace {

namespace VA = ZVImageAlbumVirtualAlbum;

// The closing slash belongs to each path: the albums are looked up by exactly this text, and file
// names are appended to it without adding one.
const QString Camera = QStringLiteral("/ROOT__DIR/DCIM/Camera/");
const QString Travel = QStringLiteral("/ROOT__DIR/Pictures/Travel/");
const QString Family = QStringLiteral("/ROOT__DIR/Pictures/Family/");

// Describes a photo without creating a file. For Camera plus new.jpg the local path becomes
// /tmp/library/ROOT__DIR/DCIM/Camera/new.jpg. The dates are fixed, so the result does not depend
// on the day the test runs.
ZVSyncFilePtr syncFile(const QString &uniPath)
{
    auto file = std::make_shared<ZVSyncFile>();
    file->setUniPath(uniPath);
    file->setLocalAbsPath(QStringLiteral("/tmp/library") + uniPath);
    file->setType(ZVSyncFile::TypePhoto);
    file->setSize(2000);
    file->setCreatedDate(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    file->setModifiedDate(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    return file;
}

// A record can change one property and leave the other alone: -1 keeps the star and RotationUnset
// keeps the turn, while a star of 0 removes it.
ZVSyncFileMetaDataPtr record(const QString &uniPath, qint64 starred, quint64 rotation)
{
    auto meta = std::make_shared<ZVSyncFileMetaData>();
    meta->setUniPath(uniPath);
    meta->setStarred(starred);
    meta->setRotation(rotation);
    return meta;
}

// Builds a page whose library request is answered by the test itself, with 6 photos in Camera, 60
// in Travel and one of Travel's also in the star album. The tests then edit the loaded models and
// compare counts that start from these numbers.
class PhotoModelUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        page = std::make_unique<ZVPhotoViewController>(new ScriptedProvider<ZVPhotoLocalDataProvider>(fetches),
                                                       std::make_shared<ZVPhotoLocalConfig>());
        // The view is kept low so that Travel's 60 photos do not fit and the grid can be scrolled.
        page->view()->resize(900, 400);
        page->view()->show();
        ZVImageAlbumPtr camera = album(QStringLiteral("Camera"), Camera, 6);
        ZVImageAlbumPtr travel = album(QStringLiteral("Travel"), Travel, 60);
        // One starred photo in Travel, listed in the star album as the library lists it.
        const ZVFilePtr starred = travel->children().at(2);
        std::dynamic_pointer_cast<ZVVisualFile>(starred)->setStarred(true);
        ZVImageAlbumPtr star = album(QStringLiteral("Star"), VA::starAlbumUniPath(), 0);
        // The star album holds the same file object as Travel, not a second one, so the photo is
        // known by one path in both.
        star->setChildren({starred});
        page->setDeviceDone();
        // There must be a request waiting before takeLast can answer it.
        ASSERT_TRUE(testsupport::waitFor([&] { return fetches->asked() > 0; }));
        bool loaded = false;
        // Connected before the answer is given, so the signal cannot be missed.
        QObject::connect(page.get(), &ZVPhotoViewController::libraryLoaded, page.get(), [&] { loaded = true; });
        // The star album's photo is not added to the photo list again, which gives 6 + 60 = 66
        // photos in all.
        fetches->takeLast()({{ZVPhotoLibraryPhotosKey, camera->children() + travel->children()},
                             {ZVPhotoLibraryAlbumsKey, ZVFileList{camera, travel, star}}},
                            {});
        ASSERT_TRUE(testsupport::waitFor([&] { return loaded; }));
        ASSERT_TRUE(testsupport::runQueuedEvents());
        albums = page->pmodelAlbums();
        ASSERT_NE(albums, nullptr);
    }

    // Answers null and opens nothing when the list has no such album, so a caller that relies on
    // the album has to check.
    ZVPhotoAlbumViewModelPtr openAlbum(const QString &uniPath)
    {
        const ZVPhotoAlbumViewModelPtr found = albums->itemForAlbumUniPath(uniPath);
        if (found) {
            page->openAlbum(found);
            EXPECT_TRUE(testsupport::runQueuedEvents());
        }
        return found;
    }

    // Declared before the page, so it is made first and outlives the page that uses it.
    std::shared_ptr<Fetches> fetches = std::make_shared<Fetches>();
    std::unique_ptr<ZVPhotoViewController> page;
    ZVPhotoAlbumsViewModelPtr albums;
};

// One photo to add, the album it must end up in, and whether the album of all camera photos grows
// with it.
struct AddCase
{
    const char *name;
    QString uniPath;
    QString albumUniPath;
    bool inTotalCamera;
};

class PhotoModelUpdateAddTest : public PhotoModelUpdateTest, public ::testing::WithParamInterface<AddCase>
{
};

TEST_P(PhotoModelUpdateAddTest, ASyncedPhotoJoinsItsFolderAlbumAndTheSpecialAlbums)
{
    const AddCase &c = GetParam();
    // The counts are taken before the photo is added, so the checks below are about the
    // difference: 66 becomes 67, and the camera total goes from 6 to 7 or stays at 6.
    const qint64 all = albums->entireAlbum()->totalItemNumber();
    const qint64 total = albums->totalCameraAlbum()->totalItemNumber();
    page->addSyncFiles({syncFile(c.uniPath)});
    ASSERT_TRUE(testsupport::runQueuedEvents());
    const ZVPhotoAlbumViewModelPtr folder = albums->itemForAlbumUniPath(c.albumUniPath);
    ASSERT_NE(folder, nullptr) << albumNames(albums).join(QLatin1Char(',')).toStdString();
    EXPECT_GE(albums->indexForItem(folder), 0);
    // The photo may be found by its item path, by the album's record of file paths, or by going
    // through the items and comparing uniPath; one of the three is enough.
    EXPECT_TRUE(folder->itemForPath(c.uniPath) || folder->containsFilePath(c.uniPath) ||
                std::any_of(folder->itemlist().begin(), folder->itemlist().end(),
                            [&](const ZVViewModelPtr &item) { return item->zvfile()->uniPath() == c.uniPath; }));
    EXPECT_EQ(albums->entireAlbum()->totalItemNumber(), all + 1);
    EXPECT_EQ(albums->totalCameraAlbum()->totalItemNumber(), total + (c.inTotalCamera ? 1 : 0));
}

// The first folder has no album yet, so one has to be made and listed. The other two albums exist
// already, and of them only Camera counts towards the camera total.
INSTANTIATE_TEST_SUITE_P(
    , PhotoModelUpdateAddTest,
    ::testing::Values(AddCase{"IntoAFolderWithoutAnAlbum", QStringLiteral("/ROOT__DIR/Pictures/Zoo/lion.jpg"),
                              QStringLiteral("/ROOT__DIR/Pictures/Zoo/"), false},
                      AddCase{"IntoTheCameraFolder", Camera + QStringLiteral("new.jpg"), Camera, true},
                      AddCase{"IntoAnExistingAlbum", Travel + QStringLiteral("new.jpg"), Travel, false}),
    testsupport::CaseName());

TEST_F(PhotoModelUpdateTest, AddingWhileAnotherAlbumIsOpenLeavesTheGridAndKeepsTheSelectionForTheNextRedraw)
{
    const ZVPhotoAlbumViewModelPtr travel = openAlbum(Travel);
    ASSERT_NE(travel, nullptr);
    IBCollectionView *grid = page->gridView();
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2);
    const int scrolled = grid->verticalScrollBar()->value();
    // At the top, keeping the place would prove nothing, since a grid that was reset would also
    // stand at 0.
    ASSERT_GT(scrolled, 0);
    const ZVViewModelPtr chosen = travel->itemlist().at(30);
    grid->selectItemWithIndexSets({*travel->indexSetForItem(chosen)});

    // Camera is not the open album, so the grid is not redrawn. The selection is set aside in
    // lastSelectedViewModelItems until a redraw takes it up.
    page->addSyncFiles({syncFile(Camera + QStringLiteral("elsewhere.jpg"))});
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(page->lastSelectedViewModelItems(), ZVViewModelList{chosen});

    // A photo of the open album redraws, keeping the place and the selection.
    page->addSyncFiles({syncFile(Travel + QStringLiteral("here.jpg"))});
    ASSERT_TRUE(testsupport::runQueuedEvents());
    // Just here.jpg is counted, 60 + 1, because elsewhere.jpg went into Camera.
    EXPECT_EQ(travel->totalItemNumber(), 61);
    EXPECT_EQ(grid->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(page->selectedViewModelItems(), ZVViewModelList{chosen});
    // The redraw has used up the selection set aside earlier, so it cannot be applied a second
    // time.
    EXPECT_TRUE(page->lastSelectedViewModelItems().isEmpty());
}

TEST_F(PhotoModelUpdateTest, UnstarringTheLastStarredPhotoDropsTheOpenStarAlbumAndGoesBack)
{
    const ZVPhotoAlbumViewModelPtr star = albums->starAlbum();
    ASSERT_NE(star, nullptr);
    ASSERT_EQ(star->totalItemNumber(), 1);
    page->openAlbum(star);
    ASSERT_EQ(page->currentAlbumModel(), star);
    // The path is copied now because the album will be empty after the second update.
    const QString uniPath = star->itemlist().first()->zvfile()->uniPath();

    // Star -1 and rotation 9999 change nothing.
    page->updateMetaDatas({record(uniPath, -1, ZVSyncFileMetaData::RotationUnset)});
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(star->totalItemNumber(), 1);
    EXPECT_EQ(page->currentAlbumModel(), star);

    page->updateMetaDatas({record(uniPath, 0, ZVSyncFileMetaData::RotationUnset)});
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(star->totalItemNumber(), 0);
    // The list gives a negative index for an album it no longer holds. The test's own pointer
    // keeps the model alive, so it can still be asked for its count.
    EXPECT_LT(albums->indexForItem(star), 0);
    EXPECT_TRUE(page->isShowingAlbumList());
}

TEST_F(PhotoModelUpdateTest, ATurnReachesThePhotoOfEveryAlbum)
{
    const ZVPhotoAlbumViewModelPtr travel = openAlbum(Travel);
    const ZVViewModelPtr photo = travel->itemlist().at(4);
    page->updateMetaDatas({record(photo->zvfile()->uniPath(), -1, 270)});
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(std::dynamic_pointer_cast<ZVVisualFile>(photo->zvfile())->rotateAngle(), 270);
    // The -1 in the record means no change; taken as a truth value it would have starred the
    // photo.
    EXPECT_FALSE(std::dynamic_pointer_cast<ZVVisualFile>(photo->zvfile())->starred());
}

TEST_F(PhotoModelUpdateTest, DeletingIntoTheBinStampsTheTrashDateAndRestoringTheLastGoesBack)
{
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0));
    // Fixes the time so that the trash date can be compared exactly. The queued events run before
    // the override is removed, so work put off until then sees the fixed time too.
    platform::Clock::setOverride([now] { return now; });
    const ZVPhotoAlbumViewModelPtr camera = openAlbum(Camera);
    ASSERT_NE(camera, nullptr);
    const ZVViewModelPtr photo = camera->itemlist().at(0);
    page->deleteSyncFilesToGarbage({ZVSyncFile::transformFromFile(photo->zvfile())}, true);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    platform::Clock::setOverride({});
    // One of Camera's six photos is gone, and the total over the camera albums falls with it.
    EXPECT_EQ(camera->totalItemNumber(), 5);
    EXPECT_EQ(albums->totalCameraAlbum()->totalItemNumber(), 5);
    const ZVPhotoAlbumViewModelPtr bin = albums->garbageAlbum();
    ASSERT_NE(bin, nullptr);
    EXPECT_GE(albums->indexForItem(bin), 0);
    ASSERT_EQ(bin->totalItemNumber(), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<ZVVisualFile>(bin->itemlist().first()->zvfile())->dateTrashed(),
              now.toSecsSinceEpoch());

    page->openAlbum(bin);
    const ZVViewModelPtr binned = bin->itemlist().first();
    // The restored photo joins the album of the folder in its uniPath, so the path is set back to
    // one in Camera before the restore.
    binned->zvfile()->setUniPath(Camera + QStringLiteral("Camera-0.jpg"));
    page->resumePhotos({binned});
    EXPECT_EQ(bin->totalItemNumber(), 0);
    // An empty bin leaves the list, and because it was the open album the page returns to the
    // list.
    EXPECT_LT(albums->indexForItem(bin), 0);
    EXPECT_TRUE(page->isShowingAlbumList());
    EXPECT_EQ(camera->totalItemNumber(), 6);
}

// Compares what happens when the open album runs empty: the star album is left for the list, while
// an ordinary album stays open with nothing in it.
TEST_F(PhotoModelUpdateTest, MovingTheLastPhotoOutOfAVirtualAlbumGoesBackOutOfAnOrdinaryAlbumStays)
{
    const ZVPhotoAlbumViewModelPtr star = albums->starAlbum();
    page->openAlbum(star);
    const ZVPhotoAlbumViewModelPtr camera = albums->cameraAlbum();
    ASSERT_NE(camera, nullptr);
    page->movePhotosToAlbum({star->itemlist().first()}, camera);
    EXPECT_TRUE(page->isShowingAlbumList());
    EXPECT_EQ(camera->totalItemNumber(), 7);
    EXPECT_EQ(albums->totalCameraAlbum()->totalItemNumber(), 7);

    // There is no Family album at the start; adding a photo to its folder makes one with a single
    // photo to move out.
    page->addSyncFiles({syncFile(Family + QStringLiteral("one.jpg"))});
    ASSERT_TRUE(testsupport::runQueuedEvents());
    const ZVPhotoAlbumViewModelPtr family = openAlbum(Family);
    ASSERT_NE(family, nullptr);
    page->movePhotosToAlbum({family->itemlist().first()}, camera);
    EXPECT_EQ(page->currentAlbumModel(), family);
    EXPECT_EQ(family->totalItemNumber(), 0);
    // Six to begin with, one moved from the star album and one from Family.
    EXPECT_EQ(camera->totalItemNumber(), 8);
}

TEST_F(PhotoModelUpdateTest, ASyncDeleteOfThePhotoShownInAnAlbumRedrawsWithoutIt)
{
    const ZVPhotoAlbumViewModelPtr travel = openAlbum(Travel);
    const ZVViewModelPtr photo = travel->itemlist().at(10);
    // The neighbour moves up from place 11 to 10 when the photo is deleted, so the selection has
    // to follow the item and not its position.
    const ZVViewModelPtr kept = travel->itemlist().at(11);
    page->gridView()->selectItemWithIndexSets({*travel->indexSetForItem(kept)});
    page->deleteSyncFilesToGarbage({ZVSyncFile::transformFromFile(photo->zvfile())}, false);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(travel->totalItemNumber(), 59);
    // The lookup gives an empty optional for an item that is no longer in the album.
    EXPECT_FALSE(travel->indexSetForItem(photo));
    EXPECT_EQ(page->selectedViewModelItems(), ZVViewModelList{kept});
    // The photo is gone from the album of all photos as well: 66 - 1 = 65.
    EXPECT_EQ(albums->entireAlbum()->totalItemNumber(), 65);
}

} // namespace
