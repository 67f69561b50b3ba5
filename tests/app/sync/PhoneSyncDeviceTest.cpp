// The phone as a sync side, on simulated phones: identity and storage roots
// from the bound client, the listing with uniPaths, keys, identity hashes and
// metadata, the metadata write and its round trip, download, upload and
// delete-to-trash in the sync scene, and every operation ending when there is
// no phone or the phone goes while it runs.

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSFileManager+MD5.h"
#include "platform/Dispatch.h"
#include "support/CaseName.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace {

using testsupport::SimulatedPhone;
using testsupport::waitFor;

// Ends in a slash, as rootDir() does, so tests can add a relative path such as "DCIM/Camera/a.jpg"
// straight to it and compare the result with remoteAbsPath().
const QString Root = ZVPhoneFolder::InternalStoragePath + QLatin1Char('/');
const QString SDRoot = ZVPhoneFolder::SDCardPath + QLatin1Char('/');

// Content for a simulated photo: `size` bytes of `fill` behind the start of a JPEG. Different fill
// letters give different content, so a mix-up of two photos shows in a byte comparison.
QByteArray photoBytes(char fill, int size = 4096)
{
    QByteArray bytes(size, fill);
    // Four bytes replace four, so the size asked for is kept. This holds for sizes of at least 4;
    // the tests use an empty QByteArray, not this helper, for an empty file.
    bytes.replace(0, 4, "\xFF\xD8\xFF\xE0");
    return bytes;
}

// What one operation answered.
struct Answer
{
    bool done = false;
    bool succeeded = false;
    // Also filled by operations whose one callback carries an error that may be empty. There an
    // empty error means success, while `succeeded` stays false.
    platform::Error error;
    QByteArray data;
    ZVSyncFilePtr file;
    // Filled by flagAnswer() alone; the other helpers leave it false.
    bool flag = false;
    bool onMain = false;

    // Marks the answer as come, noting whether it came on the main thread.
    void arrive()
    {
        // Asked inside the callback because the thread is known only here: once the wait is over,
        // the test is back on its own thread. `done` is set last, since it is what the waiting
        // loop looks at.
        onMain = platform::Dispatch::isMainThread();
        done = true;
    }
    void succeed()
    {
        succeeded = true;
        arrive();
    }
    // Records the error and marks the answer as come. The metadata write and the flag operations
    // end here even when all went well, with an empty error.
    void fail(const platform::Error &failure)
    {
        error = failure;
        arrive();
    }
};

// What one listing answered. `files` is optional so that "no listing could be made" (no value) is
// told from "the phone has no photos" (an empty map); a sync that confused the two would see every
// photo as deleted.
struct Listing
{
    bool done = false;
    // 1 when this computer never finished a sync with the phone, 0 after a finished one, and the
    // largest qint64 when no phone is bound.
    qint64 firstSync = 0;
    std::optional<QMap<QString, ZVSyncFilePtr>> files;
    platform::Error error;
};

// Builds a metadata record. A star of -1 and a rotation of RotationUnset stand for values that
// were not set, and the update time is in seconds.
ZVSyncFileMetaDataPtr metaData(const QString &uniPath, qint64 starred, quint64 rotation, double updateTime)
{
    auto record = std::make_shared<ZVSyncFileMetaData>();
    record->setUniPath(uniPath);
    record->setStarred(starred);
    record->setRotation(rotation);
    record->setUpdateTime(updateTime);
    return record;
}

// A bare file of type 1, the type the metadata write takes for photos. It has no phone path, size
// or checksum: an upload or delete can be tried with the uniPath alone, while tests that download
// a file not taken from a listing set remoteAbsPath themselves.
ZVSyncFilePtr syncFile(const QString &uniPath)
{
    auto file = std::make_shared<ZVSyncFile>();
    file->setUniPath(uniPath);
    file->setType(1);
    return file;
}

// Binds the process-wide phone device to a fresh simulated phone for each test. The helpers turn
// its callback operations into plain calls: start the operation, wait until a callback has marked
// the answer, return what it carried.
class PhoneSyncDeviceTest : public ::testing::Test
{
protected:
    // The last option gives the phone an SD card, which the card tests need. The empty braces
    // leave the phone's properties at their defaults.
    PhoneSyncDeviceTest() : phone(SimulatedPhone::Options{QStringLiteral("SYNCPHONE1"), {}, true}) {}

    void SetUp() override
    {
        // Read before binding, because deviceUUID() answers the phone's own id and that is empty
        // until the device information has come.
        readDeviceInfo(phone);
        device->setClient(phone.client());
    }
    void TearDown() override
    {
        // The device is shared and outlives the test, so it lets go of the client here, before the
        // fixture's phone is destroyed.
        device->setClient(nullptr);
        device->setSyncMonitorEnabled(false);
    }

    // Lists the phone's photos. `lastFiles` are the files the last run recorded; left empty, the
    // answer holds just what the phone's own scan finds.
    Listing list(const ZVSyncFileList &lastFiles = {})
    {
        Listing listing;
        device->fetchCurrentFilesWithLastFilesCompletion(
            lastFiles, [&](qint64 firstSync, const std::optional<QMap<QString, ZVSyncFilePtr>> &files,
                           const platform::Error &error) {
                listing.firstSync = firstSync;
                listing.files = files;
                listing.error = error;
                // Set after the other fields, since the wait below ends as soon as it is true.
                listing.done = true;
            });
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one. After a timeout the caller gets a listing with no
        // files and stops at its own check.
        EXPECT_TRUE(waitFor([&] { return listing.done; }, 20000));
        return listing;
    }

    // Writes the records as a sync does and returns the error, empty on success. Tests pass
    // another `fileType` to see that records which are not for photos are passed over.
    platform::Error writeMetaData(const QList<ZVSyncFileMetaDataPtr> &records, qint64 fileType = 1)
    {
        Answer answer;
        // The `true` asks for the sync scene, the way a sync run writes metadata.
        device->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
            fileType, records, true, [&](const platform::Error &error) { answer.fail(error); });
        EXPECT_TRUE(waitFor([&] { return answer.done; }, 20000));
        EXPECT_TRUE(answer.onMain);
        return answer.error;
    }

    // Starts a download and waits for its end. `whileRunning` is called between the two, so a test
    // can look at the download folder or unplug the phone while bytes are still moving.
    Answer download(const ZVSyncFilePtr &file, const std::function<void()> &whileRunning = {})
    {
        Answer answer;
        device->downloadFileWithFileSuccessFailure(
            file,
            [&](const QByteArray &data) {
                answer.data = data;
                answer.succeed();
            },
            [&](const platform::Error &error) { answer.fail(error); });
        // An empty std::function throws when called, so the default is skipped.
        if (whileRunning)
            whileRunning();
        EXPECT_TRUE(waitFor([&] { return answer.done; }, 30000));
        return answer;
    }

    // Hands over the bytes "ignored" with each upload. The phone must receive the content of the
    // library's file instead, so these bytes showing up there would mean the wrong source was
    // used.
    Answer upload(const ZVSyncFilePtr &file)
    {
        Answer answer;
        device->uploadFileWithFileUsingDataSuccessFailure(
            file, QByteArray("ignored"),
            [&](const ZVSyncFilePtr &copy) {
                answer.file = copy;
                answer.succeed();
            },
            [&](const platform::Error &error) { answer.fail(error); });
        EXPECT_TRUE(waitFor([&] { return answer.done; }, 20000));
        return answer;
    }

    // Deletes through the sync scene's call and waits. The success callback carries nothing, so
    // the answer holds only whether it succeeded, the error and the thread.
    Answer remove(const ZVSyncFilePtr &file)
    {
        Answer answer;
        device->requireDeleteFileWithFileSuccessFailure(
            file, [&] { answer.succeed(); }, [&](const platform::Error &error) { answer.fail(error); });
        EXPECT_TRUE(waitFor([&] { return answer.done; }, 20000));
        return answer;
    }

    // An answer of (flag, error), as the monitor setting and the sync-over
    // notice give it.
    template <class Start>
    static Answer flagAnswer(Start start)
    {
        // `start` gets the completion and begins the operation. The error goes through fail()
        // whether empty or not, so callers look at `error` and `flag`, not at `succeeded`.
        Answer answer;
        start([&](bool flag, const platform::Error &error) {
            answer.flag = flag;
            answer.fail(error);
        });
        EXPECT_TRUE(waitFor([&] { return answer.done; }, 20000));
        return answer;
    }

    Answer monitorSetting()
    {
        // The parameter is `auto` because the completion is a lambda of flagAnswer(), whose type
        // has no name to write here.
        return flagAnswer([&](auto completion) { device->updateSyncMonitorSettingWithCompletion(completion); });
    }

    Answer syncOver()
    {
        return flagAnswer([&](auto completion) { device->notifyPhotoSyncOverCompletion(completion); });
    }

    // The phone's identity is known once its device information was read.
    static void readDeviceInfo(const SimulatedPhone &which)
    {
        // Only the fact that the callback came is kept. What was read is checked through the
        // phone's device object, where the tests look for the id too.
        bool read = false;
        which.client()->updateDeviceInfoWithCallback(
            [&](const QVariantMap &, const platform::Error &) { read = true; });
        ASSERT_TRUE(waitFor([&] { return read; }, 20000));
        ASSERT_FALSE(which.device()->phoneId().isEmpty());
    }

    // The download folders left behind.
    static QStringList temporaryFolders()
    {
        // Hidden entries and plain files count as well, so a part file left beside the folders
        // would be seen. A missing FileSyncTmp folder gives an empty list, the same as nothing
        // left behind.
        return QDir(NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/FileSyncTmp"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Writes a file into the Mac photo library, at a path relative to its
    // photo folder ("ROOT__DIR/DCIM___Camera/a.jpg").
    static QString writeLibraryFile(const QString &relative, const QByteArray &bytes)
    {
        // The library keeps one folder level per phone folder, with "___" in place of the slashes
        // inside it: photos of Pictures/Trips/Alps lie in "ROOT__DIR/Pictures___Trips___Alps".
        const QString path =
            ZVSyncMacDevice::sharedInstance()->fileTypeLocalDirPathWithWithFileType(1) + QLatin1Char('/') + relative;
        // Opening a file for writing does not make its folders, so they are made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    SimulatedPhone phone;
    ZVSyncPhoneDevice *device = ZVSyncPhoneDevice::sharedInstance();
};

TEST_F(PhoneSyncDeviceTest, IdentityAndStorageRootsAreReadFromTheBoundClientOnEveryCall)
{
    EXPECT_EQ(device->deviceUUID(), phone.device()->phoneId());
    EXPECT_FALSE(device->deviceUUID().isEmpty());
    EXPECT_EQ(device->rootDir(), Root);
    EXPECT_EQ(device->SDCardRootDir(), SDRoot);
    // A stored identity does not replace the phone's own.
    device->setDeviceUUID(QStringLiteral("SOMETHING-ELSE"));
    EXPECT_EQ(device->deviceUUID(), phone.device()->phoneId());

    {
        // Lives in a scope of its own so that the phone goes while the device is still bound to
        // it. It is given its own phoneId, to be told from the fixture's phone, and no SD card.
        SimulatedPhone other(SimulatedPhone::Options{
            QStringLiteral("OTHERPHONE"), {{QStringLiteral("phoneId"), QStringLiteral("PHONE-OTHER")}}, false});
        readDeviceInfo(other);
        // Rebinding is enough: the next call answers for the new phone, with no listing or other
        // step in between.
        device->setClient(other.client());
        EXPECT_EQ(device->deviceUUID(), other.device()->phoneId());
        EXPECT_NE(device->deviceUUID(), phone.device()->phoneId());
        EXPECT_TRUE(device->SDCardRootDir().isEmpty()) << "a phone without a card has no SD-card root";
    }
    // The client is held weakly: gone with its phone.
    EXPECT_EQ(device->client(), nullptr);
    // Nothing of the last phone is remembered: without a client the identity and both roots are
    // empty, so a sync cannot file its records under a phone that has left.
    EXPECT_TRUE(device->deviceUUID().isEmpty());
    EXPECT_TRUE(device->rootDir().isEmpty());
    EXPECT_TRUE(device->SDCardRootDir().isEmpty());
}

// An empty file is handed on with its size 0: the run tells a new one (left
// out) from a synced photo that is now empty (left alone) by its record.
TEST_F(PhoneSyncDeviceTest, ListingKeysPhotosByTheirLowerCaseUniPathWithIdentityHashesAndHandsOnEmptyFiles)
{
    // Upper case in folder, name and, on the card, extension shows that the keys are lowered while
    // the paths keep their spelling.
    const QString camera = phone.writeFile(QStringLiteral("DCIM/Camera/IMG_3.jpg"), photoBytes('a'));
    phone.writeSDCardFile(QStringLiteral("DCIM/Camera/SD_1.JPG"), photoBytes('b', 3000));
    phone.writeFile(QStringLiteral("Pictures/empty.jpg"), QByteArray());

    const Listing listing = list();
    ASSERT_FALSE(listing.error) << listing.error.description().toStdString();
    ASSERT_TRUE(listing.files.has_value());
    EXPECT_EQ(listing.firstSync, 1) << "this computer never finished a sync with the phone";
    const QMap<QString, ZVSyncFilePtr> &files = *listing.files;
    // Only the part after the storage prefix is lowered: /ROOT__DIR/DCIM/Camera/IMG_3.jpg has the
    // key /ROOT__DIR/dcim/camera/img_3.jpg. A QMap gives its keys sorted, so the whole list can be
    // compared whatever order the phone was scanned in.
    EXPECT_EQ(files.keys(), (QStringList{QStringLiteral("/ROOT__DIR/dcim/camera/img_3.jpg"),
                                         QStringLiteral("/ROOT__DIR/pictures/empty.jpg"),
                                         QStringLiteral("/SDCARD__DIR/dcim/camera/sd_1.jpg")}));
    ASSERT_TRUE(files.value(QStringLiteral("/ROOT__DIR/pictures/empty.jpg")));
    EXPECT_EQ(files.value(QStringLiteral("/ROOT__DIR/pictures/empty.jpg"))->size(), 0);

    const ZVSyncFilePtr internal = files.value(QStringLiteral("/ROOT__DIR/dcim/camera/img_3.jpg"));
    // The spelling on the phone is kept in uniPath and remoteAbsPath, because these name the real
    // file; the lowered key serves for looking it up.
    EXPECT_EQ(internal->uniPath(), QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_3.jpg"));
    EXPECT_EQ(internal->remoteAbsPath(), Root + QStringLiteral("DCIM/Camera/IMG_3.jpg"));
    EXPECT_EQ(internal->size(), 4096);
    // Worked out anew from the file in the simulated phone's storage, so the listing's checksum is
    // compared with the content and not with itself.
    EXPECT_EQ(internal->checksum(), NSFileManagerMD5::getMD5WithFilePath(camera).value_or(QString()));
    EXPECT_EQ(files.value(QStringLiteral("/SDCARD__DIR/dcim/camera/sd_1.jpg"))->uniPath(),
              QStringLiteral("/SDCARD__DIR/DCIM/Camera/SD_1.JPG"));
}

// The media scan passes over folders marked .nomedia: a photo the last run
// recorded there is still on the phone, and the listing must say so, or the
// sync would take it for deleted and remove its copy from the library.
TEST_F(PhoneSyncDeviceTest, ARecordedPhotoTheMediaScanPassesOverIsStillListed)
{
    phone.writeFile(QStringLiteral("DCIM/Camera/seen.jpg"), photoBytes('a'));
    phone.writeFile(QStringLiteral("DCIM/Quiet/.nomedia"), QByteArray());
    phone.writeFile(QStringLiteral("DCIM/Quiet/kept.jpg"), photoBytes('k'));
    phone.writeFile(QStringLiteral("DCIM/Quiet/never.jpg"), photoBytes('n'));

    // Without records the marked folder is passed over. This makes the second listing meaningful:
    // kept.jpg can only come from the record handed in.
    ASSERT_EQ(list().files.value_or(QMap<QString, ZVSyncFilePtr>()).keys(),
              QStringList{QStringLiteral("/ROOT__DIR/dcim/camera/seen.jpg")});

    // As the record hands it back: texts and numbers of the last run.
    const ZVSyncFilePtr recorded = syncFile(QStringLiteral("/ROOT__DIR/DCIM/Quiet/kept.jpg"));
    recorded->setRemoteAbsPath(Root + QStringLiteral("DCIM/Quiet/kept.jpg"));
    // A made-up hash that does not belong to the file's content, so a listing that just copied the
    // record would be found out below.
    recorded->setChecksum(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    recorded->setSize(4096);
    const Listing listing = list({recorded});
    ASSERT_FALSE(listing.error) << listing.error.description().toStdString();
    ASSERT_TRUE(listing.files.has_value());
    // never.jpg lies in the same marked folder and stays out: a record brings back its own photo,
    // not the rest of the folder.
    EXPECT_EQ(listing.files->keys(), (QStringList{QStringLiteral("/ROOT__DIR/dcim/camera/seen.jpg"),
                                                  QStringLiteral("/ROOT__DIR/dcim/quiet/kept.jpg")}));
    const ZVSyncFilePtr kept = listing.files->value(QStringLiteral("/ROOT__DIR/dcim/quiet/kept.jpg"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->remoteAbsPath(), Root + QStringLiteral("DCIM/Quiet/kept.jpg"));
    // The phone's own hash of the file as it is now, not the recorded one.
    EXPECT_NE(kept->checksum(), recorded->checksum());
    EXPECT_FALSE(kept->checksum().isEmpty());
}

TEST_F(PhoneSyncDeviceTest, StarsAndRotationsWrittenToThePhoneComeBackWithTheNextListing)
{
    phone.writeFile(QStringLiteral("DCIM/Camera/starred.jpg"), photoBytes('s'));
    phone.writeFile(QStringLiteral("DCIM/Camera/unset.jpg"), photoBytes('u'));
    phone.writeSDCardFile(QStringLiteral("DCIM/Camera/card.jpg"), photoBytes('c'));
    // A whole number of seconds, which a double holds exactly, so the value read back can be
    // compared for equality.
    const double updated = 1700000000;

    const platform::Error error = writeMetaData({
        metaData(QStringLiteral("/ROOT__DIR/DCIM/Camera/starred.jpg"), 1, 90, updated),
        // Unset star and rotation: not a star, no rotation.
        metaData(QStringLiteral("/ROOT__DIR/DCIM/Camera/unset.jpg"), -1, ZVSyncFileMetaData::RotationUnset, updated),
        // Lands on the card's own file, not on an internal-storage namesake.
        metaData(QStringLiteral("/SDCARD__DIR/DCIM/Camera/card.jpg"), 1, 270, updated + 5),
    });
    ASSERT_FALSE(error) << error.description().toStdString();

    const Listing listing = list();
    ASSERT_TRUE(listing.files.has_value());
    struct Expected
    {
        QString key;
        qint64 starred;
        quint64 rotation;
        double updateTime;
    };
    // Unset values do not come back as unset: the star of -1 returns as 0 and RotationUnset as 0.
    // The card's time is 5 seconds later than the others, so a record that landed on the wrong
    // file would show.
    const QList<Expected> expected{
        {QStringLiteral("/ROOT__DIR/dcim/camera/starred.jpg"), 1, 90, updated},
        {QStringLiteral("/ROOT__DIR/dcim/camera/unset.jpg"), 0, 0, updated},
        {QStringLiteral("/SDCARD__DIR/dcim/camera/card.jpg"), 1, 270, updated + 5},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.key.toStdString());
        // value() gives a null pointer for a key that is not there, hence the two ASSERTs before
        // the pointers are followed.
        const ZVSyncFilePtr file = listing.files->value(e.key);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->metaData());
        // The record carries the path as the phone spells it, not the lowered key.
        EXPECT_EQ(file->metaData()->uniPath(), file->uniPath());
        EXPECT_EQ(file->metaData()->starred(), e.starred);
        EXPECT_EQ(file->metaData()->rotation(), e.rotation);
        EXPECT_EQ(file->metaData()->updateTime(), e.updateTime) << "seconds, unchanged";
    }
}

TEST_F(PhoneSyncDeviceTest, TheMetadataWriteOnlyWritesPhotoRecords)
{
    phone.writeFile(QStringLiteral("DCIM/Camera/a.jpg"), photoBytes('a'));
    // File type 3 is not an error: the write ends well and leaves the phone as it was, though the
    // record itself is a valid one for a photo that exists.
    EXPECT_FALSE(writeMetaData({metaData(QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"), 1, 90, 5)}, 3));
    const Listing listing = list();
    ASSERT_TRUE(listing.files.has_value());
    const ZVSyncFilePtr file = listing.files->value(QStringLiteral("/ROOT__DIR/dcim/camera/a.jpg"));
    ASSERT_TRUE(file);
    // A photo never given metadata may have no record at all or one without a star; both show that
    // nothing was written.
    EXPECT_TRUE(!file->metaData() || file->metaData()->starred() != 1);
}

// Reads the text the phone keeps beside a photo. The parser is a static function, so no phone or
// fixture is needed.
TEST(PhoneExtDataTest, ValuesOfTheWrongTypeAreIgnored)
{
    struct Case
    {
        const char *extData;
        bool hasRecord;
        qint64 starred;
        quint64 rotation;
        // No value means the text gives no usable time, and the record is then expected to carry
        // the present one.
        std::optional<double> updateTime;
    };
    // Text that is not a JSON object, even a valid array, gives no record. In an object each field
    // is judged alone: "star": "yes" becomes -1 and "orientation": "90" becomes RotationUnset, yet
    // the record is still made. A star may be a boolean or a number; an orientation of -90 counts
    // as unset.
    const QList<Case> cases{
        {"", false, 0, 0, {}},
        {"not json", false, 0, 0, {}},
        {"[1, 2]", false, 0, 0, {}},
        {R"({"star": true})", true, 1, ZVSyncFileMetaData::RotationUnset, {}},
        {R"({"star": false, "orientation": 180, "updateTime": 1700000000})", true, 0, 180, 1700000000.0},
        {R"({"star": 1, "orientation": 90})", true, 1, 90, {}},
        {R"({"star": "yes", "orientation": "90", "updateTime": "soon"})",
         true,
         -1,
         ZVSyncFileMetaData::RotationUnset,
         {}},
        {R"({"star": null, "orientation": -90, "updateTime": [1]})", true, -1, ZVSyncFileMetaData::RotationUnset, {}},
        {R"({"orientation": {"degrees": 90}, "updateTime": 12.0})", true, -1, ZVSyncFileMetaData::RotationUnset, 12.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extData);
        const ZVSyncFileMetaDataPtr record =
            ZVSyncPhoneDevice::metaDataWithExtDataUniPath(QString::fromUtf8(c.extData), QStringLiteral("/ROOT__DIR/a"));
        // Must hold before the record is used: it stops the test when a record is missing where
        // the case expects one.
        ASSERT_EQ(bool(record), c.hasRecord);
        // Cases without a record end here, as there are no fields to compare.
        if (!record)
            continue;
        EXPECT_EQ(record->uniPath(), QStringLiteral("/ROOT__DIR/a"));
        EXPECT_EQ(record->starred(), c.starred);
        EXPECT_EQ(record->rotation(), c.rotation);
        // The time filled in comes from the clock and cannot be known exactly, so it is only
        // checked against a lower bound.
        if (c.updateTime)
            EXPECT_EQ(record->updateTime(), *c.updateTime);
        else
            EXPECT_GT(record->updateTime(), 1.6e9) << "an unset update time is now, in seconds";
    }
}

TEST_F(PhoneSyncDeviceTest, ADownloadHandsOverThePhotoBytesAndLeavesNoTemporaryFolder)
{
    const QByteArray bytes = photoBytes('d', 100 * 1024);
    phone.writeFile(QStringLiteral("DCIM/Camera/IMG_9.jpg"), bytes);
    const Listing listing = list();
    ASSERT_TRUE(listing.files.has_value());
    // Taken from the listing, so it already has the phone path the download reads from.
    const ZVSyncFilePtr file = listing.files->value(QStringLiteral("/ROOT__DIR/dcim/camera/img_9.jpg"));
    ASSERT_TRUE(file);

    const Answer answer = download(file);
    ASSERT_TRUE(answer.succeeded) << answer.error.description().toStdString();
    EXPECT_TRUE(answer.onMain);
    EXPECT_EQ(answer.data, bytes);
    // Outside a run the folder serves one download and is already gone when the answer has been
    // seen.
    EXPECT_TRUE(temporaryFolders().isEmpty());
    // The phone keeps its photo.
    EXPECT_TRUE(QFileInfo::exists(phone.local(QStringLiteral("DCIM/Camera/IMG_9.jpg"))));
}

TEST_F(PhoneSyncDeviceTest, AFailedDownloadReportsTheFailureAndLeavesNoTemporaryFolder)
{
    // Made by hand, since a listing would not hold a file that is not on the phone. It stands for
    // a photo deleted between the listing and its download.
    auto missing = syncFile(QStringLiteral("/ROOT__DIR/DCIM/Camera/gone.jpg"));
    missing->setRemoteAbsPath(Root + QStringLiteral("DCIM/Camera/gone.jpg"));
    missing->setSize(10);
    const Answer answer = download(missing);
    EXPECT_TRUE(answer.done);
    EXPECT_FALSE(answer.succeeded);
    EXPECT_TRUE(answer.onMain);
    EXPECT_TRUE(temporaryFolders().isEmpty());
}

TEST_F(PhoneSyncDeviceTest, TheDownloadFolderIsPrivateToTheUserWhileTheTransferRuns)
{
    phone.writeFile(QStringLiteral("DCIM/Camera/slow.jpg"), photoBytes('s', 200 * 1024));
    // 200 KiB at 400 KiB a second takes about half a second, long enough to find the folder while
    // the transfer runs.
    phone.setFault(QStringLiteral("slowTransferBytesPerSecond"), 400 * 1024);
    auto file = syncFile(QStringLiteral("/ROOT__DIR/DCIM/Camera/slow.jpg"));
    file->setRemoteAbsPath(Root + QStringLiteral("DCIM/Camera/slow.jpg"));
    QFile::Permissions seen;
    const Answer answer = download(file, [&] {
        // A failed ASSERT leaves only this lambda. The download is still waited for afterwards,
        // and `seen` then stays empty.
        ASSERT_TRUE(waitFor([] { return !temporaryFolders().isEmpty(); }, 20000));
        const QString folder = NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/FileSyncTmp/") +
                               temporaryFolders().first();
        seen = QFileInfo(folder).permissions();
    });
    EXPECT_TRUE(answer.succeeded);
    EXPECT_EQ(seen & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                      QFile::ExeOther),
              QFile::Permissions());
    // Needed beside the check above: permissions that were never read are empty and would pass as
    // private.
    EXPECT_TRUE(seen.testFlag(QFile::WriteOwner));
    EXPECT_TRUE(temporaryFolders().isEmpty());
}

// During a run one download folder serves photo after photo; it is no
// leftover while the run holds it, and goes with the run.
TEST_F(PhoneSyncDeviceTest, ARunKeepsOneDownloadFolderForAllItsPhotosAndRemovesItAtItsEnd)
{
    for (const char fill : {'a', 'b', 'c'})
        phone.writeFile(QStringLiteral("DCIM/Camera/IMG_%1.jpg").arg(QLatin1Char(fill)), photoBytes(fill, 50 * 1024));
    const Listing listing = list();
    ASSERT_TRUE(listing.files.has_value());

    // From here until the release, downloads share one folder and leave it standing when they end.
    ZVSyncPhoneDevice::holdDownloadFolders();
    QStringList seen;
    for (const char fill : {'a', 'b', 'c'}) {
        const ZVSyncFilePtr file =
            listing.files->value(QStringLiteral("/ROOT__DIR/dcim/camera/img_%1.jpg").arg(QLatin1Char(fill)));
        ASSERT_TRUE(file);
        const Answer answer = download(file);
        ASSERT_TRUE(answer.succeeded) << answer.error.description().toStdString();
        EXPECT_EQ(answer.data, photoBytes(fill, 50 * 1024));
        // Adds whatever folders stand after each photo. One shared folder gives three equal names;
        // a new folder per photo would give different names, and leftovers would give more than
        // three.
        seen += temporaryFolders();
    }
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.count(seen.first()), 3) << "each photo used the same folder";
    const QString folder =
        NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/FileSyncTmp/") + seen.first();
    // Only the folder is kept. Each photo's own file is gone from it once its bytes were handed
    // over, so a long run does not pile up copies on the disk.
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // The answer is the number of entries removed. A clean-up in the middle of a run must leave
    // the held folder, or the next photo would have nowhere to go.
    EXPECT_EQ(ZVSyncPhoneDevice::removeStaleDownloads(), 0) << "a folder the run holds is no leftover";
    EXPECT_EQ(temporaryFolders(), QStringList{seen.first()});

    // Ends the hold and removes the folder at once, without waiting for the next clean-up.
    ZVSyncPhoneDevice::releaseDownloadFolders();
    EXPECT_TRUE(temporaryFolders().isEmpty());
}

// What downloads of a killed process left goes at the start of the next run;
// a download under way keeps its folder and still arrives.
TEST_F(PhoneSyncDeviceTest, LeftoverDownloadsGoAndADownloadUnderWayKeepsItsFolder)
{
    const QString downloads = NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/FileSyncTmp");
    testsupport::TempDir scratch;
    // Starts from an empty place, because the counts below (three entries, two removed) take in
    // everything in the folder.
    QDir(downloads).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(downloads + QStringLiteral("/1700000000_7")));
    const QString halfDownload = downloads + QStringLiteral("/1700000000_7/.zvpart-1234");
    ASSERT_TRUE(QFile::copy(scratch.writeFile(QStringLiteral("half"), photoBytes('h', 4096)), halfDownload));
    ASSERT_TRUE(QFile::copy(scratch.writeFile(QStringLiteral("stray"), "stray"), downloads + QStringLiteral("/stray")));

    phone.writeFile(QStringLiteral("DCIM/Camera/slow.jpg"), photoBytes('s', 200 * 1024));
    // 200 KiB at 100 KiB a second takes about two seconds, so the clean-up falls within the
    // transfer.
    phone.setFault(QStringLiteral("slowTransferBytesPerSecond"), 100 * 1024);
    auto file = syncFile(QStringLiteral("/ROOT__DIR/DCIM/Camera/slow.jpg"));
    file->setRemoteAbsPath(Root + QStringLiteral("DCIM/Camera/slow.jpg"));
    // -1 is a count the clean-up cannot give, so a clean-up that was never reached is told from
    // one that removed nothing.
    int removed = -1;
    QStringList left;
    const Answer answer = download(file, [&] {
        // Three entries are the old folder, the stray file and the folder of the download just
        // started. Waiting for the third makes sure the clean-up meets a download under way.
        ASSERT_TRUE(waitFor([] { return temporaryFolders().size() == 3; }, 20000));
        removed = ZVSyncPhoneDevice::removeStaleDownloads();
        left = temporaryFolders();
    });
    // The old folder counts once, with the part file in it, and the stray file once: 1 + 1 = 2.
    EXPECT_EQ(removed, 2);
    ASSERT_EQ(left.size(), 1);
    EXPECT_NE(left.first(), QStringLiteral("1700000000_7"));
    EXPECT_TRUE(answer.succeeded) << "the download under way was left alone";
    EXPECT_EQ(answer.data, photoBytes('s', 200 * 1024));
    EXPECT_TRUE(temporaryFolders().isEmpty());
}

// A photo copied from the phone into the library lands whole at its place
// and never takes the place of a file the user has there; an empty file
// holds nothing to lose and is replaced.
struct LibraryPlaceCase
{
    const char *name;
    std::optional<QByteArray> there; // what the library holds at the place before the copy
    // Whether the phone's photo is expected at the place afterwards; if not, the copy must fail
    // and the file there must stay.
    bool copied;
};

// Takes the phone, the bound device and the helpers from the fixture and adds the parameter, so
// each case runs with a fresh phone.
class PhoneToLibraryCopyTest : public PhoneSyncDeviceTest, public ::testing::WithParamInterface<LibraryPlaceCase>
{
};

TEST_P(PhoneToLibraryCopyTest, LandsWholeAndLeavesAFileAlreadyThereAsItIs)
{
    const LibraryPlaceCase &c = GetParam();
    const QByteArray bytes = photoBytes('c', 300 * 1024);
    phone.writeFile(QStringLiteral("DCIM/Camera/IMG_7.jpg"), bytes);
    const Listing listing = list();
    ASSERT_TRUE(listing.files.has_value());
    const ZVSyncFilePtr file = listing.files->value(QStringLiteral("/ROOT__DIR/dcim/camera/img_7.jpg"));
    ASSERT_TRUE(file);
    // The library itself works out where the photo belongs from its uniPath.
    const QString place = ZVSyncMacDevice::sharedInstance()->localAbsFilePathWithFile(file);
    ASSERT_FALSE(place.isEmpty());
    // The whole target folder goes, because the last check wants IMG_7.jpg to be the only file in
    // it.
    QDir(QFileInfo(place).absolutePath()).removeRecursively();
    // An empty QByteArray is still a value: "AnEmptyFile" writes a file of 0 bytes here, while
    // "NothingThere" writes none.
    if (c.there)
        writeLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/IMG_7.jpg"), *c.there);
    // Also shows that the path written by hand above is the place the library computed. If the two
    // differed, the cases with a file already there would test nothing.
    ASSERT_EQ(QFileInfo::exists(place), c.there.has_value());

    Answer answer;
    // The library is the receiving side and fetches the photo through the phone device, so this
    // one call covers both the download and the placing.
    ZVSyncMacDevice::sharedInstance()->uploadFileWithFileFromDeviceSuccessFailure(
        file, device,
        [&](const ZVSyncFilePtr &copy) {
            answer.file = copy;
            answer.succeed();
        },
        [&](const platform::Error &error) { answer.fail(error); });
    ASSERT_TRUE(waitFor([&] { return answer.done; }, 30000));
    EXPECT_TRUE(answer.onMain);

    QFile atPlace(place);
    ASSERT_TRUE(atPlace.open(QIODevice::ReadOnly));
    if (c.copied) {
        ASSERT_TRUE(answer.succeeded) << answer.error.description().toStdString();
        EXPECT_EQ(atPlace.readAll(), bytes);
        ASSERT_TRUE(answer.file);
        EXPECT_EQ(answer.file->localAbsPath(), place);
        EXPECT_EQ(answer.file->size(), bytes.size());
        EXPECT_EQ(answer.file->checksum(), file->checksum()) << "the library's copy is known as the phone's photo";
        // Its bytes reach the disk with the run's one flush, before its record.
        EXPECT_TRUE(ZVSyncMacDevice::sharedInstance()->hasUnflushedPlacedFiles());
        EXPECT_TRUE(ZVSyncMacDevice::sharedInstance()->flushPlacedFiles());
        // The flush clears the mark, so a second one has nothing left to do for this photo.
        EXPECT_FALSE(ZVSyncMacDevice::sharedInstance()->hasUnflushedPlacedFiles());
    } else {
        EXPECT_FALSE(answer.succeeded);
        EXPECT_TRUE(answer.error);
        EXPECT_EQ(atPlace.readAll(), *c.there) << "the user's file stays as it was";
    }
    // Hidden files are listed too, so a part file left by the copy would be found, after a refused
    // copy as well as after a good one.
    EXPECT_EQ(QDir(QFileInfo(place).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("IMG_7.jpg")})
        << "nothing else is left beside the photo";
    EXPECT_TRUE(temporaryFolders().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Places, PhoneToLibraryCopyTest,
                         ::testing::Values(LibraryPlaceCase{"NothingThere", std::nullopt, true},
                                           LibraryPlaceCase{"AnEmptyFile", QByteArray(), true},
                                           LibraryPlaceCase{"AnotherPhoto", photoBytes('u', 5000), false}),
                         testsupport::CaseName());

TEST_F(PhoneSyncDeviceTest, AnUploadSendsTheLibraryFileIntoTheFolderOfItsUniPath)
{
    struct Case
    {
        // The three names of one photo: its uniPath, its place in the library and the file where
        // the simulated phone keeps it.
        QString uniPath;
        QString library;
        QString phoneLocal;
    };
    const QList<Case> cases{
        {QStringLiteral("/ROOT__DIR/DCIM/Camera/new.jpg"), QStringLiteral("ROOT__DIR/DCIM___Camera/new.jpg"),
         phone.local(QStringLiteral("DCIM/Camera/new.jpg"))},
        {QStringLiteral("/ROOT__DIR/Pictures/Trips/Alps/peak.jpg"),
         QStringLiteral("ROOT__DIR/Pictures___Trips___Alps/peak.jpg"),
         phone.local(QStringLiteral("Pictures/Trips/Alps/peak.jpg"))},
        {QStringLiteral("/SDCARD__DIR/DCIM/Camera/card.jpg"), QStringLiteral("SDCARD__DIR/DCIM___Camera/card.jpg"),
         phone.sdLocal(QStringLiteral("DCIM/Camera/card.jpg"))},
        // A plain phone path is sent where its mock form would go.
        {Root + QStringLiteral("Download/plain.jpg"), QStringLiteral("ROOT__DIR/Download/plain.jpg"),
         phone.local(QStringLiteral("Download/plain.jpg"))},
    };
    // Each case gets the next letter, 'p' to 's', so a file sent in place of another would not
    // match.
    char fill = 'p';
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uniPath.toStdString());
        const QByteArray bytes = photoBytes(fill++);
        writeLibraryFile(c.library, bytes);
        // The file handed in has only its uniPath, so the library file and the phone folder must
        // both be derived from it.
        const Answer answer = upload(syncFile(c.uniPath));
        ASSERT_TRUE(answer.succeeded) << answer.error.description().toStdString();
        EXPECT_TRUE(answer.onMain);
        ASSERT_TRUE(answer.file);
        // The answer keeps the path as it was given, also in the last case, where that is a plain
        // phone path and not the /ROOT__DIR form.
        EXPECT_EQ(answer.file->uniPath(), c.uniPath);
        EXPECT_TRUE(answer.file->local_uuid().isEmpty());
        QFile sent(c.phoneLocal);
        ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
        EXPECT_EQ(sent.readAll(), bytes) << "the library's file is sent, not the bytes handed in";
    }
}

TEST_F(PhoneSyncDeviceTest, AnUploadWithoutItsLibraryFileFails)
{
    // Bytes are handed in here as well, but they are no substitute: without the library's file the
    // upload fails and puts nothing on the phone.
    const Answer answer = upload(syncFile(QStringLiteral("/ROOT__DIR/DCIM/Camera/never-written.jpg")));
    EXPECT_FALSE(answer.succeeded);
    EXPECT_TRUE(answer.error);
    EXPECT_FALSE(QFileInfo::exists(phone.local(QStringLiteral("DCIM/Camera/never-written.jpg"))));
}

TEST_F(PhoneSyncDeviceTest, ADeleteMovesThePhotoOutOfThePhoneStorageAndOutOfTheListing)
{
    phone.writeFile(QStringLiteral("DCIM/Camera/old.jpg"), photoBytes('o'));
    phone.writeFile(QStringLiteral("DCIM/Camera/keep.jpg"), photoBytes('k'));
    Listing listing = list();
    ASSERT_TRUE(listing.files.has_value());
    const ZVSyncFilePtr old = listing.files->value(QStringLiteral("/ROOT__DIR/dcim/camera/old.jpg"));
    ASSERT_TRUE(old);

    const Answer answer = remove(old);
    ASSERT_TRUE(answer.succeeded) << answer.error.description().toStdString();
    EXPECT_TRUE(answer.onMain);
    EXPECT_FALSE(QFileInfo::exists(phone.local(QStringLiteral("DCIM/Camera/old.jpg"))));
    // The photo beside it, in the same folder, stays.
    EXPECT_TRUE(QFileInfo::exists(phone.local(QStringLiteral("DCIM/Camera/keep.jpg"))));

    // Listed again from the phone, because a photo moved to a trash folder that is still scanned
    // would return as a new one and be synced back.
    listing = list();
    ASSERT_TRUE(listing.files.has_value());
    EXPECT_EQ(listing.files->keys(), QStringList{QStringLiteral("/ROOT__DIR/dcim/camera/keep.jpg")});
}

TEST_F(PhoneSyncDeviceTest, TheMonitorSettingAndTheSyncOverNoticeReachThePhone)
{
    // Set on the device first, since the request takes no value of its own and hands on the
    // setting kept there.
    device->setSyncMonitorEnabled(false);
    Answer answer = monitorSetting();
    EXPECT_FALSE(answer.error) << answer.error.description().toStdString();
    EXPECT_TRUE(answer.onMain);
    answer = syncOver();
    EXPECT_FALSE(answer.error) << answer.error.description().toStdString();
    EXPECT_TRUE(answer.onMain);
    // After a finished sync this computer is no longer new to the phone.
    EXPECT_EQ(list().firstSync, 0);
}

TEST_F(PhoneSyncDeviceTest, WithoutAPhoneEveryOperationEndsAtOnce)
{
    // Both files exist before the phone is unbound, so the failures below can only come from the
    // missing phone and not from a missing file.
    phone.writeFile(QStringLiteral("DCIM/Camera/a.jpg"), photoBytes('a'));
    writeLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/b.jpg"), photoBytes('b'));
    device->setClient(nullptr);
    auto photo = syncFile(QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"));
    photo->setRemoteAbsPath(Root + QStringLiteral("DCIM/Camera/a.jpg"));

    const Listing listing = list();
    EXPECT_EQ(listing.error.code(), ZVDeviceError::PhoneGone);
    // Neither 0 nor 1, so it cannot be taken for an answer about an earlier sync.
    EXPECT_EQ(listing.firstSync, std::numeric_limits<qint64>::max());
    EXPECT_FALSE(listing.files.has_value());

    // Each helper runs and waits in turn while the list is built. The sync-over notice is left out
    // because without a phone it ends with no error; it is checked at the end.
    const QList<std::pair<const char *, Answer>> answers{
        {"download", download(photo)},
        {"upload", upload(syncFile(QStringLiteral("/ROOT__DIR/DCIM/Camera/b.jpg")))},
        {"delete", remove(photo)},
        {"monitor setting", monitorSetting()},
    };
    for (const auto &[name, answer] : answers) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(answer.succeeded);
        EXPECT_EQ(answer.error.code(), ZVDeviceError::PhoneGone);
        EXPECT_EQ(answer.error.domain(), ZVDeviceError::Domain);
        EXPECT_TRUE(answer.onMain);
    }
    // The refused delete and upload changed nothing on the phone's storage.
    EXPECT_TRUE(QFileInfo::exists(phone.local(QStringLiteral("DCIM/Camera/a.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(phone.local(QStringLiteral("DCIM/Camera/b.jpg"))));

    // The star path of the photo page writes nothing and has nothing to report.
    EXPECT_FALSE(writeMetaData({metaData(QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"), 1, 90, 5)}));
    // There is no phone to tell, which is no failure: the flag is false and the error empty.
    const Answer over = syncOver();
    EXPECT_FALSE(over.flag);
    EXPECT_FALSE(over.error);
}

TEST_F(PhoneSyncDeviceTest, APhoneUnpluggedDuringADownloadEndsItWithPhoneGone)
{
    phone.writeFile(QStringLiteral("DCIM/Camera/slow.jpg"), photoBytes('s', 200 * 1024));
    phone.setFault(QStringLiteral("slowTransferBytesPerSecond"), 400 * 1024);
    auto file = syncFile(QStringLiteral("/ROOT__DIR/DCIM/Camera/slow.jpg"));
    file->setRemoteAbsPath(Root + QStringLiteral("DCIM/Camera/slow.jpg"));
    const Answer answer = download(file, [&] {
        // The download folder shows that the transfer has begun. Unplugging earlier would test a
        // download that never started, as the next test does for the listing.
        ASSERT_TRUE(waitFor([] { return !temporaryFolders().isEmpty(); }, 20000));
        phone.folder().setTransport(ZVPhoneFolder::TransportNone);
    });
    EXPECT_FALSE(answer.succeeded);
    // The cause is reported as the phone's leaving, not as a broken transfer, and the half-loaded
    // file goes with its folder.
    EXPECT_EQ(answer.error.code(), ZVDeviceError::PhoneGone);
    EXPECT_TRUE(temporaryFolders().isEmpty());
}

TEST_F(PhoneSyncDeviceTest, APhoneUnpluggedBeforeTheListingAnswersPhoneGone)
{
    phone.writeFile(QStringLiteral("DCIM/Camera/a.jpg"), photoBytes('a'));
    // The client stays bound here, unlike in the test without a phone, so the operations must find
    // out for themselves that the phone no longer answers.
    phone.folder().setTransport(ZVPhoneFolder::TransportNone);
    const Listing listing = list();
    EXPECT_EQ(listing.error.code(), ZVDeviceError::PhoneGone);
    EXPECT_FALSE(listing.files.has_value());
    // This file has no phone path, yet the answer is still PhoneGone.
    const Answer answer = remove(syncFile(QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg")));
    EXPECT_EQ(answer.error.code(), ZVDeviceError::PhoneGone);
}

} // namespace
