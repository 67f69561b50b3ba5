// The recycle bin on real folders: a library photo taken in with its record
// and the time it came in, numbered names for a second photo of the same
// uniPath, deletion for good of exactly one file, and the restore that puts
// file and record back without writing over a photo now in the library.

#include "sync/ZVSyncGarbageDevice.h"
#include "SyncDeviceTestSupport.h"
#include "platform/NotificationCenter.h"
#include "sync/ZVSyncMacDevice.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

using namespace syncdevicetest;

namespace {

// Drives the bin device against real folders next to a library device, both reached through shared
// instances. A test puts a photo into the library, has the bin take it in, and may then delete or
// restore it. The device calls answer through callbacks, so each test waits on an Outcome before
// it reads the files on disk and the records of both sides. Notifications sent by the bin are
// collected in one list, which lets a test check what was announced and in which order.
class ZVSyncGarbageDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One registration with the bin as sender catches both the changed and the delete
        // notifications the tests look for.
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, QString(), bin, [this](const platform::Notification &note) {
                events.append(note.name);
                // The type is taken from the changed notification alone, so a delete leaves the
                // last value standing.
                if (note.name == ZVSyncGarbageDevice::ChangedNotification)
                    changedFileType = note.userInfo.value(ZVSyncGarbageDevice::ChangedFileTypeUserInfoKey).toLongLong();
            });
    }

    // Turns the callback style into a plain call: it blocks until the bin answers and returns the
    // bin's file. The checks are EXPECT because gtest's ASSERT returns without a value and cannot
    // be used here; after a failure the result is null, so callers assert it before using it.
    ZVSyncFilePtr takeIn(const ZVSyncFilePtr &file)
    {
        Outcome outcome;
        bin->uploadFileWithFileSuccessFailure(
            file,
            [&](const ZVSyncFilePtr &answer) {
                // Logged in the same list as the notifications, so their order relative to the
                // caller's success can be compared.
                events.append(QStringLiteral("success"));
                outcome.file = answer;
                outcome.succeeded = outcome.done = true;
            },
            outcome.failure());
        EXPECT_TRUE(outcome.wait());
        EXPECT_TRUE(outcome.succeeded) << outcome.error.description().toStdString();
        return outcome.file;
    }

    // Seconds with a millisecond fraction, 1500 ms giving 1.5, to compare with a record's deletion
    // time.
    static double now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    // Tests count records over the whole bin, so each needs to start with none in it.
    ZVSyncGarbageDevice *bin = ZVSyncGarbageDevice::sharedInstance();
    QObject observer;
    QStringList events;
    // Starts at 0, so a later 1 can only have come from a notification.
    qint64 changedFileType = 0;
};

TEST_F(ZVSyncGarbageDeviceTest, AStarredPhotoComesInWithItsRecordAndTheTimeItCameIn)
{
    const QString uniPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_2.JPG");
    const QByteArray bytes = jpegBytes(Qt::red);
    const ZVSyncFilePtr photo = putPhoto(library, uniPath, bytes);
    ASSERT_TRUE(photo);
    // The record must exist before the take-in, or there would be no star and rotation to carry
    // over. A null result means the write succeeded.
    ASSERT_TRUE(writeMetaData(library, {record(uniPath, 1, 180)}).isNull());

    const double before = now();
    const ZVSyncFilePtr inBin = takeIn(photo);
    ASSERT_TRUE(inBin);
    // The folders of the uniPath are joined into one on disk: DCIM/Camera becomes DCIM___Camera,
    // while the uniPath itself stays as it was.
    const QString binPlace = bin->rootDirPathWithFileType(1) + QStringLiteral("/DCIM___Camera/IMG_2.JPG");
    EXPECT_EQ(inBin->localAbsPath(), binPlace);
    EXPECT_EQ(inBin->uniPath(), uniPath);
    EXPECT_EQ(testsupport::readFile(binPlace), bytes);
    EXPECT_FALSE(QFile::exists(photo->localAbsPath()));

    // The record is moved, not copied: none is left in the library and exactly one is in the bin.
    EXPECT_TRUE(readMetaData(library)->isEmpty());
    const auto binRecords = readMetaData(bin);
    ASSERT_TRUE(binRecords.has_value());
    ASSERT_EQ(binRecords->size(), 1);
    const ZVSyncFileMetaDataPtr kept = binRecords->first();
    EXPECT_EQ(kept->starred(), 1);
    EXPECT_EQ(kept->rotation(), 180u);
    // A second of slack on each side lets a more coarsely stored time pass.
    EXPECT_GE(kept->relatedFileDelTime(), before - 1);
    EXPECT_LE(kept->relatedFileDelTime(), now() + 1);

    // Observers hear of the change before the caller's success runs.
    EXPECT_EQ(events, (QStringList{ZVSyncGarbageDevice::ChangedNotification, QStringLiteral("success")}));
    EXPECT_EQ(changedFileType, 1);
}

TEST_F(ZVSyncGarbageDeviceTest, APhotoWithoutRecordGetsOneAndASecondOfTheSameUniPathANumberedName)
{
    const QString uniPath = QStringLiteral("/SDCARD__DIR/Pictures/same.jpg");
    const QByteArray first = jpegBytes(Qt::red);
    const QByteArray second = jpegBytes(Qt::blue);
    const ZVSyncFilePtr one = putPhoto(library, uniPath, first);
    ASSERT_TRUE(one);
    const ZVSyncFilePtr oneInBin = takeIn(one);
    ASSERT_TRUE(oneInBin);
    const auto records = readMetaData(bin, uniPath);
    ASSERT_EQ(records->size(), 1);
    // No record was written for this photo, so the bin made one with neutral values and only the
    // deletion time filled in.
    EXPECT_EQ(records->first()->starred(), 0);
    EXPECT_EQ(records->first()->rotation(), 0u);
    EXPECT_GT(records->first()->relatedFileDelTime(), 0);

    // The first take-in emptied this place in the library, so the same uniPath can be used again.
    const ZVSyncFilePtr two = putPhoto(library, uniPath, second);
    ASSERT_TRUE(two);
    const ZVSyncFilePtr twoInBin = takeIn(two);
    ASSERT_TRUE(twoInBin);
    const QString folder = bin->SDCardDirPathWithFileType(1) + QStringLiteral("/Pictures");
    EXPECT_EQ(oneInBin->localAbsPath(), folder + QStringLiteral("/same.jpg"));
    // Numbering starts at 2 and goes before the extension: same.jpg, then same 2.jpg.
    EXPECT_EQ(twoInBin->localAbsPath(), folder + QStringLiteral("/same 2.jpg"));
    EXPECT_EQ(testsupport::readFile(oneInBin->localAbsPath()), first);
    EXPECT_EQ(testsupport::readFile(twoInBin->localAbsPath()), second);

    // Deleting the numbered one for good removes that file only; the records stay.
    Outcome deleted;
    bin->deleteFileWithFileSuccessFailure(twoInBin, deleted.fileSuccess(), deleted.failure());
    ASSERT_TRUE(deleted.wait());
    ASSERT_TRUE(deleted.succeeded);
    EXPECT_FALSE(QFile::exists(twoInBin->localAbsPath()));
    EXPECT_EQ(testsupport::readFile(oneInBin->localAbsPath()), first);
    EXPECT_TRUE(events.contains(ZVSyncGarbageDevice::DeleteForGarbageNotification));
    // Both photos have the same uniPath and share a single record, which the remaining one still
    // needs.
    EXPECT_EQ(readMetaData(bin)->size(), 1);

    // A photo already gone is a failure.
    Outcome again;
    bin->deleteFileWithFileSuccessFailure(twoInBin, again.fileSuccess(), again.failure());
    ASSERT_TRUE(again.wait());
    EXPECT_FALSE(again.succeeded);
}

TEST_F(ZVSyncGarbageDeviceTest, TheBinRemovesOneFileNeverAFolderTree)
{
    // An album folder of the bin stands where a photo's place would be.
    const QString albumPlace = bin->rootDirPathWithFileType(1) + QStringLiteral("/DCIM");
    QDir().mkpath(albumPlace + QStringLiteral("/inner"));
    const QString inside = albumPlace + QStringLiteral("/inner/keep.jpg");
    {
        // The inner scope closes the file, so its bytes are written out before any deletion is
        // tried.
        QFile keep(inside);
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write(jpegBytes(Qt::red));
    }
    auto folderPhoto = std::make_shared<ZVSyncFile>();
    folderPhoto->setUniPath(QStringLiteral("/ROOT__DIR/DCIM"));
    folderPhoto->setType(1);
    folderPhoto->setLocalAbsPath(albumPlace);

    // Both the uniPath and the local path climb out of the bin's folder through their parent
    // parts, and the deletion has to fail.
    auto escaping = std::make_shared<ZVSyncFile>();
    escaping->setUniPath(QStringLiteral("/ROOT__DIR/../../../../Mac/Photo/ROOT__DIR"));
    escaping->setType(1);
    escaping->setLocalAbsPath(bin->rootDirPathWithFileType(1) + QStringLiteral("/../../../Mac"));

    for (const ZVSyncFilePtr &file : {folderPhoto, escaping}) {
        Outcome deleted;
        bin->deleteFileWithFileSuccessFailure(file, deleted.fileSuccess(), deleted.failure());
        ASSERT_TRUE(deleted.wait());
        EXPECT_FALSE(deleted.succeeded) << file->uniPath().toStdString();
    }
    // A reported failure alone would not show that the tree survived, so the innermost photo is
    // checked too.
    EXPECT_TRUE(QFile::exists(inside));
}

TEST_F(ZVSyncGarbageDeviceTest, ARestoredPhotoGoesBackWithItsRecord)
{
    const QString uniPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/back.jpg");
    const QByteArray bytes = jpegBytes(Qt::cyan, 48, 36);
    const ZVSyncFilePtr photo = putPhoto(library, uniPath, bytes);
    ASSERT_TRUE(photo);
    ASSERT_TRUE(writeMetaData(library, {record(uniPath, 1, 90)}).isNull());
    const ZVSyncFilePtr inBin = takeIn(photo);
    ASSERT_TRUE(inBin);
    // Drops what the take-in announced, so the delete notification found below belongs to the
    // restore.
    events.clear();

    Outcome restored;
    bin->resumeFileWithFileSuccessFailure(inBin, restored.fileSuccess(), restored.failure());
    ASSERT_TRUE(restored.wait());
    ASSERT_TRUE(restored.succeeded) << restored.error.description().toStdString();
    ASSERT_TRUE(restored.file);
    EXPECT_EQ(restored.file->uniPath(), uniPath);
    // The photo object still holds its old library path, which is where the restored file must
    // land.
    EXPECT_EQ(restored.file->localAbsPath(), photo->localAbsPath());
    EXPECT_EQ(testsupport::readFile(photo->localAbsPath()), bytes);
    EXPECT_FALSE(QFile::exists(inBin->localAbsPath()));
    EXPECT_TRUE(events.contains(ZVSyncGarbageDevice::DeleteForGarbageNotification));

    // The records follow the success, on the worker.
    ASSERT_TRUE(testsupport::waitFor([&] { return readMetaData(bin)->isEmpty(); }));
    const auto back = readMetaData(library, uniPath);
    ASSERT_EQ(back->size(), 1);
    EXPECT_EQ(back->first()->starred(), 1);
    EXPECT_EQ(back->first()->rotation(), 90u);
    // The deletion time set on the way in is back to 0 once the photo is in the library.
    EXPECT_DOUBLE_EQ(back->first()->relatedFileDelTime(), 0);
}

TEST_F(ZVSyncGarbageDeviceTest, ARestoreNeverWritesOverAPhotoNowInTheLibrary)
{
    const QString uniPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/twice.jpg");
    const QByteArray old = jpegBytes(Qt::red);
    const QByteArray current = jpegBytes(Qt::blue);
    const ZVSyncFilePtr first = putPhoto(library, uniPath, old);
    ASSERT_TRUE(first);
    ASSERT_TRUE(writeMetaData(library, {record(uniPath, 1, 0)}).isNull());
    const ZVSyncFilePtr inBin = takeIn(first);
    ASSERT_TRUE(inBin);
    // Takes the place freed by the take-in, so the restore meets a different photo under its own
    // name.
    const ZVSyncFilePtr now = putPhoto(library, uniPath, current);
    ASSERT_TRUE(now);

    Outcome restored;
    bin->resumeFileWithFileSuccessFailure(inBin, restored.fileSuccess(), restored.failure());
    ASSERT_TRUE(restored.wait());
    ASSERT_TRUE(restored.succeeded) << restored.error.description().toStdString();
    EXPECT_EQ(testsupport::readFile(now->localAbsPath()), current);
    ASSERT_TRUE(restored.file);
    // The number goes into the uniPath as well as the file name, so the restored record is looked
    // up under the new uniPath below.
    EXPECT_EQ(restored.file->uniPath(), QStringLiteral("/ROOT__DIR/DCIM/Camera/twice 2.jpg"));
    EXPECT_EQ(testsupport::readFile(restored.file->localAbsPath()), old);
    ASSERT_TRUE(testsupport::waitFor([&] { return readMetaData(bin)->isEmpty(); }));
    const auto back = readMetaData(library, restored.file->uniPath());
    ASSERT_EQ(back->size(), 1);
    EXPECT_EQ(back->first()->starred(), 1);
}

TEST_F(ZVSyncGarbageDeviceTest, AFailedTakeInChangesNothing)
{
    const QString uniPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/absent.jpg");
    // A record without a photo on disk: the take-in has to fail, and the record shows whether
    // anything was moved before it did.
    ASSERT_TRUE(writeMetaData(library, {record(uniPath, 1, 90)}).isNull());
    auto absent = std::make_shared<ZVSyncFile>();
    absent->setUniPath(uniPath);
    absent->setType(1);
    Outcome outcome;
    // Called directly, since takeIn expects success.
    bin->uploadFileWithFileSuccessFailure(absent, outcome.fileSuccess(), outcome.failure());
    ASSERT_TRUE(outcome.wait());
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_FALSE(outcome.error.isNull());
    EXPECT_EQ(readMetaData(library, uniPath)->size(), 1);
    EXPECT_TRUE(readMetaData(bin)->isEmpty());
    // A failed take-in must not announce a change either.
    EXPECT_TRUE(events.isEmpty());
}

} // namespace
