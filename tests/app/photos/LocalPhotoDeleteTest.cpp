// Delete from the computer-side library: photos and albums moved into the
// recycle bin and announced, restored with their star and rotation, and the
// bin's own photos deleted for good without ever touching anything outside
// it.

#include "LocalPhotoIOTestSupport.h"

#include <gtest/gtest.h>

using namespace localphotoio;

namespace {

// Puts real photo files into the library device, runs the provider's delete or restore on them,
// and compares the callback's answer with the disk, the stored records and the announcements.
// Deletion goes through remove, which waits for the callback; its flag chooses between moving into
// the bin (true) and deleting for good (false). Tests of the bin therefore run it twice: first to
// fill the bin, then on items rebuilt with their paths there. The page delegate records progress
// and can ask for a stop.
const QString kAlbum = QStringLiteral("/ROOT__DIR/DCIM/Camera/");

// What the callback said, and how. The calls are counted, not just noted, so that a second
// callback would show.
struct DeleteResult
{
    bool done = false;
    int calls = 0;
    bool onMainThread = false;
    ZVSyncFileList deleted;
    platform::Error error;
};

class LocalPhotoDelete : public ::testing::Test
{
protected:
    void SetUp() override { provider.setDelegate(&page); }

    // Turns the asynchronous delete into a plain call: starts it, runs the event loop until the
    // callback has come or 20 seconds are over, and returns a copy of the outcome.
    DeleteResult remove(const ZVViewModelList &items, bool toGarbage)
    {
        // Shared with the callback, so that one coming after the wait has given up still writes to
        // living memory.
        auto result = std::make_shared<DeleteResult>();
        provider.deleteWithFilesShouldAddGarbageCallback(
            items, toGarbage, [result](const ZVSyncFileList &deleted, const platform::Error &error) {
                result->onMainThread = QThread::currentThread() == qApp->thread();
                result->deleted = deleted;
                result->error = error;
                ++result->calls;
                // Set last, because the wait ends on it and the other fields must be filled by
                // then.
                result->done = true;
            });
        EXPECT_TRUE(testsupport::waitFor([&] { return result->done; }, 20000));
        // Gives a second callback or a late announcement the chance to arrive before the result is
        // copied and the test counts them.
        EXPECT_TRUE(testsupport::runQueuedEvents());
        return *result;
    }

    // Creates photos numbered from 1, each in its own colour so that their contents differ. The
    // red part is 20 * i, which stays within a colour's 255 up to a count of 12.
    ZVViewModelList photosOf(int count, const QString &album = kAlbum, const char *prefix = "IMG_")
    {
        ZVViewModelList items;
        for (int i = 1; i <= count; ++i)
            items.append(photoItem(mac, album + QStringLiteral("%1%2.jpg").arg(QLatin1String(prefix)).arg(i),
                                   syncdevicetest::jpegBytes(QColor(20 * i, 40, 90))));
        return items;
    }

    // Where a library photo lies once it is in the bin.
    QString binPlace(const QString &uniPath)
    {
        // Type and library path are all the bin needs to work out the place, so no real record has
        // to be at hand.
        auto probe = std::make_shared<ZVSyncFile>();
        probe->setType(ZVSyncFile::TypePhoto);
        probe->setUniPath(uniPath);
        return bin->localAbsFilePathWithFile(probe);
    }

    // The bin page's items: the photos where they now lie.
    ZVViewModelList binItemsOf(const ZVSyncFileList &moved)
    {
        ZVViewModelList items;
        // Keeps the order of the moved records, so an index means the same photo in both lists.
        // Each item keeps its library path as uniPath, and only the local path points into the
        // bin.
        for (const ZVSyncFilePtr &record : moved) {
            auto file = std::make_shared<ZVImageFile>();
            file->setUniPath(record->uniPath());
            file->setLocalAbsPath(binPlace(record->uniPath()));
            items.append(ZVViewModel::initWithZVFileWithClient(file, nullptr));
        }
        return items;
    }

    ZVSyncMacDevice *mac = ZVSyncMacDevice::sharedInstance();
    ZVSyncGarbageDevice *bin = ZVSyncGarbageDevice::sharedInstance();
    ZVPhotoLocalDataProvider provider;
    RecordingDelegate page;
    // Listens from construction on, so announcements of the very first delete are caught as well.
    AnnouncementRecorder announced{ZVPhotoLocalDataProviderDeleteSuccessNotification};
};

} // namespace

TEST_F(LocalPhotoDelete, PhotosMoveIntoTheBinOneByOneAndAreAnnouncedOnce)
{
    const ZVViewModelList items = photosOf(3);

    const DeleteResult result = remove(items, true);

    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.onMainThread);
    EXPECT_TRUE(result.error.isNull()) << result.error.description().toStdString();
    const QStringList expected = {kAlbum + QStringLiteral("IMG_1.jpg"), kAlbum + QStringLiteral("IMG_2.jpg"),
                                  kAlbum + QStringLiteral("IMG_3.jpg")};
    // The records come back in the order of the selection, not merely as the same set.
    EXPECT_EQ(uniPathsOf(result.deleted), expected);
    for (const ZVSyncFilePtr &record : result.deleted) {
        EXPECT_EQ(record->changedType(), ZVSyncFile::ChangedDeleted);
        EXPECT_EQ(record->type(), ZVSyncFile::TypePhoto);
        EXPECT_FALSE(QFileInfo::exists(mac->localAbsFilePathWithFile(record)));
        EXPECT_TRUE(QFileInfo::exists(binPlace(record->uniPath())));
    }
    const QList<double> shown = page.shownProgressValues();
    // Three photos give two values, 1/3 = 33.3 and 2/3 = 66.7. The last photo shows none, as the
    // callback itself tells the end.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_NEAR(shown[0], 33.3, 0.1);
    EXPECT_NEAR(shown[1], 66.7, 0.1);
    EXPECT_EQ(page.progress[0].title, QStringLiteral("Deleting..."));
    ASSERT_EQ(announced.files.size(), 1);
    EXPECT_EQ(uniPathsOf(announced.files[0]), expected);
    EXPECT_FALSE(announced.offMainThread);
}

TEST_F(LocalPhotoDelete, AnAlbumGoesWithItsMarkFileAndItsFolder)
{
    const QString albumUni = QStringLiteral("/ROOT__DIR/Trip/");
    const ZVPhotoAlbumViewModelPtr album = albumItem(mac, albumUni, photosOf(2, albumUni), true);
    // Noted before the delete, while the album's folder is still in place.
    const QString folder = album->zvfile()->localAbsPath();

    const DeleteResult result = remove({album}, true);

    EXPECT_TRUE(result.error.isNull());
    // Only the two photos count; the mark file goes along without being reported.
    EXPECT_EQ(result.deleted.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(binPlace(albumUni + QStringLiteral("IMG_2.jpg"))));
    // The library's storage folder itself stays.
    EXPECT_TRUE(QFileInfo(mac->dirPathWithFileTypeInSDCard(ZVSyncFile::TypePhoto, false)).isDir());
}

TEST_F(LocalPhotoDelete, AnEmptyAlbumInTheSelectionDoesNotEndTheDeleteEarly)
{
    const QString emptyUni = QStringLiteral("/ROOT__DIR/Empty/");
    const ZVPhotoAlbumViewModelPtr empty = albumItem(mac, emptyUni, {}, true);
    const QString emptyFolder = empty->zvfile()->localAbsPath();
    const ZVViewModelList before = photosOf(2, kAlbum, "A_");
    const ZVViewModelList after = photosOf(2, kAlbum, "B_");

    // The empty album is put in the middle on purpose: with nothing of its own to delete it must
    // not be taken for the end, and both photos after it still have to go.
    const DeleteResult result = remove({before[0], before[1], empty, after[0], after[1]}, true);

    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.error.isNull());
    EXPECT_EQ(result.deleted.size(), 4);
    ASSERT_EQ(announced.files.size(), 1);
    EXPECT_EQ(announced.files[0].size(), 4);
    for (const ZVViewModelPtr &item : before + after)
        EXPECT_FALSE(QFileInfo::exists(item->zvfile()->localAbsPath()));
    EXPECT_FALSE(QFileInfo::exists(emptyFolder));
}

TEST_F(LocalPhotoDelete, RestoreFromTheBinKeepsStarAndRotation)
{
    const ZVViewModelList items = photosOf(1);
    const QString uniPath = items[0]->zvfile()->uniPath();
    // The record is stored under a differently cased uniPath: one key for all.
    ASSERT_TRUE(syncdevicetest::writeMetaData(
                    mac, {syncdevicetest::record(QStringLiteral("/ROOT__DIR/dcim/camera/img_1.jpg"), 1, 90)})
                    .isNull());

    const DeleteResult result = remove(items, true);
    ASSERT_EQ(result.deleted.size(), 1);
    // Looked up under the photo's own spelling, although the record was written in lower case.
    // Star 1 and rotation 90 have to have moved along with the file.
    const auto inBin = syncdevicetest::readMetaData(bin, uniPath);
    ASSERT_TRUE(inBin && inBin->size() == 1);
    EXPECT_EQ(inBin->first()->starred(), 1);
    EXPECT_EQ(inBin->first()->rotation(), 90u);

    // A copy, so that pointing it into the bin leaves the original record unchanged; that one is
    // used again below to find the photo's place in the library.
    auto binFile = result.deleted[0]->deepCopy();
    binFile->setLocalAbsPath(binPlace(uniPath));
    bool restoredDone = false;
    QList<ZVSyncFilePtr> restored;
    provider.resumeGarbageFilesCompletion({binFile}, [&](const QList<ZVSyncFilePtr> &answer) {
        restored = answer;
        restoredDone = true;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return restoredDone; }));
    ASSERT_EQ(restored.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(mac->localAbsFilePathWithFile(result.deleted[0])));
    // The bin device answers before it has carried the record back; wait
    // for the record itself.
    std::optional<ZVSyncDevice::MetaDataMap> back;
    EXPECT_TRUE(testsupport::waitFor([&] {
        back = mac->metaDataWithFileTypeUniPath(ZVSyncFile::TypePhoto, uniPath);
        return back && back->size() == 1;
    }));
    // The wait above only notes a failure and goes on, so this stops the test before an empty
    // answer is read.
    ASSERT_TRUE(back && back->size() == 1);
    EXPECT_EQ(back->first()->starred(), 1);
    EXPECT_EQ(back->first()->rotation(), 90u);
}

TEST_F(LocalPhotoDelete, AFailedMoveIsReportedEvenWhenLaterPhotosSucceed)
{
    ZVViewModelList items = photosOf(2);
    // The first photo's file has gone from the library meanwhile.
    QFile::remove(items[0]->zvfile()->localAbsPath());

    const DeleteResult result = remove(items, true);

    EXPECT_EQ(result.calls, 1);
    // The second photo's success must not wipe out the first one's error. Answer and announcement
    // list only the photo that really moved.
    EXPECT_FALSE(result.error.isNull());
    EXPECT_EQ(uniPathsOf(result.deleted), QStringList({kAlbum + QStringLiteral("IMG_2.jpg")}));
    ASSERT_EQ(announced.files.size(), 1);
    EXPECT_EQ(announced.files[0].size(), 1);
}

TEST_F(LocalPhotoDelete, EmptyingTheBinDeletesForGoodAndRemovesTheirRecords)
{
    const ZVViewModelList items = photosOf(4);
    for (const ZVViewModelPtr &item : items)
        ASSERT_TRUE(
            syncdevicetest::writeMetaData(mac, {syncdevicetest::record(item->zvfile()->uniPath(), 1, 180)}).isNull());
    const DeleteResult moved = remove(items, true);
    ASSERT_EQ(moved.deleted.size(), 4);
    // Each photo has taken its record into the bin, which gives the later check for an empty bin
    // something to prove.
    ASSERT_EQ(syncdevicetest::readMetaData(bin)->size(), 4);
    // One of the bin's photos has already gone from the disk: it counts as
    // deleted.
    const ZVViewModelList binItems = binItemsOf(moved.deleted);
    QFile::remove(binItems[3]->zvfile()->localAbsPath());
    // Forgets the announcement of the move, so that the last check speaks of the final delete
    // alone, which announces nothing.
    announced.files.clear();

    const DeleteResult result = remove(binItems, false);

    EXPECT_EQ(result.calls, 1);
    EXPECT_TRUE(result.error.isNull());
    // All four are reported, the one already missing included, since the wanted state is reached
    // for it too.
    EXPECT_EQ(result.deleted.size(), 4);
    for (const ZVViewModelPtr &item : binItems)
        EXPECT_FALSE(QFileInfo::exists(item->zvfile()->localAbsPath()));
    EXPECT_TRUE(syncdevicetest::readMetaData(bin)->isEmpty());
    EXPECT_TRUE(announced.files.isEmpty());
}

TEST_F(LocalPhotoDelete, DeletingForGoodNeverRemovesAnythingOutsideTheBin)
{
    // A library photo, a folder of the bin, the bin's storage folder itself
    // and an empty path: none is removed, each is reported.
    const ZVViewModelList library = photosOf(1);
    const QString binRoot = bin->dirPathWithFileTypeInSDCardCreateIfNotExists(ZVSyncFile::TypePhoto, false, true);
    const QString binAlbum = QDir(binRoot).filePath(QStringLiteral("Album"));
    QDir().mkpath(binAlbum);
    ZVViewModelList items = library;
    // The three items share one uniPath and differ only in the local path, so it is this path that
    // has to be refused.
    for (const QString &path : {binAlbum, binRoot, QString()}) {
        auto file = std::make_shared<ZVImageFile>();
        file->setUniPath(QStringLiteral("/ROOT__DIR/Album/x.jpg"));
        file->setLocalAbsPath(path);
        items.append(ZVViewModel::initWithZVFileWithClient(file, nullptr));
    }

    const DeleteResult result = remove(items, false);

    EXPECT_EQ(result.calls, 1);
    EXPECT_FALSE(result.error.isNull());
    EXPECT_TRUE(result.deleted.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(library[0]->zvfile()->localAbsPath()));
    EXPECT_TRUE(QFileInfo(binAlbum).isDir());
    EXPECT_TRUE(QFileInfo(binRoot).isDir());
}

TEST_F(LocalPhotoDelete, StopWhileEmptyingTheBinEndsWithWhatWasDeleted)
{
    const ZVViewModelList items = photosOf(4);
    const DeleteResult moved = remove(items, true);
    ASSERT_EQ(moved.deleted.size(), 4);
    const ZVViewModelList binItems = binItemsOf(moved.deleted);
    page.progress.clear();
    // Set only now, after the photos have been moved, or the stop would already have ended that
    // first step.
    page.stopAfterProgress = 1;

    const DeleteResult result = remove(binItems, false);

    // The walk does not wait for the page, so how far it got is not fixed;
    // the callback comes once and tells exactly what it deleted.
    EXPECT_EQ(result.calls, 1);
    EXPECT_GE(result.deleted.size(), 1);
    // Whatever was reported deleted is gone, and nothing else.
    qsizetype present = 0;
    for (const ZVViewModelPtr &item : binItems)
        present += QFileInfo::exists(item->zvfile()->localAbsPath()) ? 1 : 0;
    // Of four photos, those still on disk and those reported must add up: with 2 reported deleted,
    // exactly 2 are left.
    EXPECT_EQ(present, 4 - result.deleted.size());
}

TEST_F(LocalPhotoDelete, StopWhileMovingIntoTheBinEndsWithWhatWasMoved)
{
    const ZVViewModelList items = photosOf(4);
    page.stopAfterProgress = 1;

    const DeleteResult result = remove(items, true);

    EXPECT_EQ(result.calls, 1);
    // Here the number is fixed: the stop comes with the first progress value, after one photo, and
    // the next is not begun. The one that did move is still announced.
    EXPECT_EQ(result.deleted.size(), 1);
    ASSERT_EQ(announced.files.size(), 1);
    EXPECT_EQ(announced.files[0].size(), 1);
    EXPECT_TRUE(QFileInfo::exists(items[3]->zvfile()->localAbsPath()));
}
