// The Mac library device's files on real folders with real JPEGs: listing
// with identity hashes, writing and reading bytes, copying from another
// device, moving photos between albums with their star and rotation, and the
// paths it refuses.

#include "Categories/NSFileManager+MD5.h"
#include "SyncDeviceTestSupport.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncProbeCache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace syncdevicetest;

namespace {

// Fixture for tests that share one library device and pass file type 1 wherever a type is asked
// for. The device works through callbacks, so most tests hand it an Outcome, wait for it and only
// then look at the disk. Expected paths are built by hand from photoFolder(), so a wrong mapping
// in the device cannot hide behind itself.
class ZVSyncMacDeviceFilesTest : public ::testing::Test
{
protected:
    // A borrowed pointer to the shared instance: the fixture never deletes it, and what a test
    // stores through it is seen by whoever uses the same instance later in the process.
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    QString photoFolder() const { return library->fileTypeLocalDirPathWithWithFileType(1); }
};

// A listing does not read again a photo an earlier listing read while its
// file stayed the same, and reads anew any photo whose file changed, even in
// place with its size and modification time put back.
TEST_F(ZVSyncMacDeviceFilesTest, AListingReusesWhatItReadOfAnUnchangedPhotoOnly)
{
    const QString uniPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/kept.jpg");
    const QByteArray red = jpegBytes(Qt::red);
    ASSERT_TRUE(putPhoto(library, uniPath, red));
    // On disk the folders between the root marker and the file name become one folder, joined by
    // three underscores: DCIM/Camera is stored as DCIM___Camera.
    const QString path = photoFolder() + QStringLiteral("/ROOT__DIR/DCIM___Camera/kept.jpg");
    // Listings are keyed by the lowered uniPath, in which the root marker keeps its capitals.
    const QString key = QStringLiteral("/ROOT__DIR/dcim/camera/kept.jpg");
    // Each call runs a complete new listing. A failed listing and a missing photo both come back
    // as a null pointer, hence the ASSERT_TRUE on a result before it is used.
    const auto list = [&] {
        const auto listed =
            ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(photoFolder(), true, true);
        return listed ? listed->value(key) : ZVSyncFilePtr();
    };
    const ZVSyncFilePtr read = list();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->checksum(), NSFileManagerMD5::getMD5WithFilePath(path).value_or(QString()));

    // What an earlier listing, long after the file's last change, kept of it.
    const std::optional<platform::FileStamp> stamp = platform::FileStamp::ofPath(QFile::encodeName(path));
    ASSERT_TRUE(stamp);
    // The planted values cannot be a real hash, so a listing that returns them must have taken
    // them from the cache and not from the file.
    ZVSyncProbeCache::Probe kept;
    kept.prefixMD5 = QStringLiteral("KEPT-PREFIX");
    kept.checksum = QStringLiteral("KEPT");
    kept.size = stamp->size;
    // The third argument is the moment of reading. Two settle periods after the file's last change
    // put it clear of the time in which a further change could go unnoticed, so the entry counts
    // as reliable.
    ZVSyncProbeCache::shared().store(path, *stamp, stamp->changedNs + 2 * platform::FileStamp::SettleNs, kept);
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->checksum(), QStringLiteral("KEPT"));

    // The same size and modification time, other first bytes.
    QByteArray changed = red;
    // XOR with a non-zero value is certain to alter the byte, while the length stays the same.
    changed[20] = char(changed[20] ^ 0x5A);
    {
        // ReadWrite opens the file without truncating it, so the same file is overwritten in place
        // instead of being replaced by a new one.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
        ASSERT_EQ(file.write(changed), changed.size());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const ZVSyncFilePtr again = list();
    ASSERT_TRUE(again);
    // Comparing with a hash computed now from the file rules out both the planted "KEPT" and the
    // hash of the first reading.
    EXPECT_EQ(again->checksum(), NSFileManagerMD5::getMD5WithFilePath(path).value_or(QString()));
    EXPECT_NE(again->checksum(), read->checksum());

    // A photo just written is not kept: a change within the same clock tick
    // could not be told apart.
    ZVSyncProbeCache::shared().clear();
    // The result is not needed here; the listing is run for what it does, or does not do, to the
    // cache.
    list();
    EXPECT_EQ(ZVSyncProbeCache::shared().count(), 0);
}

// A whole listing forgets what it kept of photos that are gone.
TEST_F(ZVSyncMacDeviceFilesTest, AListingForgetsWhatItKeptOfGonePhotos)
{
    ASSERT_TRUE(putPhoto(library, QStringLiteral("/ROOT__DIR/DCIM/Camera/here.jpg"), jpegBytes(Qt::red)));
    const QString here = photoFolder() + QStringLiteral("/ROOT__DIR/DCIM___Camera/here.jpg");
    const QString gone = photoFolder() + QStringLiteral("/ROOT__DIR/DCIM___Camera/gone.jpg");
    // Lies outside the listed folder, so the listing has no say over it and must leave its entry
    // alone.
    const QString elsewhere = QDir::tempPath() + QStringLiteral("/elsewhere.jpg");
    ZVSyncProbeCache &cache = ZVSyncProbeCache::shared();
    cache.clear();
    platform::FileStamp stamp;
    // A made-up stamp: changed at 1 ns and read two settle periods later, so the entries count as
    // settled. Nothing is asserted about the entry for here.jpg, whose real file does not carry
    // this stamp.
    stamp.changedNs = 1;
    for (const QString &path : {here, gone, elsewhere})
        cache.store(path, stamp, 2 * platform::FileStamp::SettleNs, {});
    // Without this check the later test for the gone photo would also pass if the cache had
    // refused the entries in the first place.
    ASSERT_EQ(cache.count(), 3);

    ASSERT_TRUE(
        ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(photoFolder(), true, true));
    EXPECT_FALSE(cache.find(gone, stamp));
    EXPECT_TRUE(cache.find(elsewhere, stamp));
    // Takes the entries with made-up stamps out of the shared cache again.
    cache.clear();
}

TEST_F(ZVSyncMacDeviceFilesTest, TheLibraryListsItsPhotosByUniPathWithTheirIdentityHashes)
{
    const QByteArray red = jpegBytes(Qt::red);
    // Another colour and another image size, so the two photos differ in their bytes and their
    // hashes can be told apart below.
    const QByteArray blue = jpegBytes(Qt::blue, 64, 48);
    ASSERT_TRUE(putPhoto(library, QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0001.JPG"), red));
    ASSERT_TRUE(putPhoto(library, QStringLiteral("/SDCARD__DIR/Pictures/Trip/b.jpg"), blue));

    const auto listed =
        ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(photoFolder(), true, true);
    ASSERT_TRUE(listed.has_value());
    // The keys are compared in order: /ROOT__DIR sorts before /SDCARD__DIR. Letter case is lowered
    // in the key, while the file itself keeps the uniPath as it was given.
    EXPECT_EQ(listed->keys(), (QStringList{QStringLiteral("/ROOT__DIR/dcim/camera/img_0001.jpg"),
                                           QStringLiteral("/SDCARD__DIR/pictures/trip/b.jpg")}));
    const ZVSyncFilePtr first = listed->value(QStringLiteral("/ROOT__DIR/dcim/camera/img_0001.jpg"));
    EXPECT_EQ(first->uniPath(), QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0001.JPG"));
    EXPECT_EQ(first->localAbsPath(), library->localAbsFilePathWithFile(first));
    EXPECT_EQ(first->size(), red.size());
    EXPECT_EQ(first->checksum(), NSFileManagerMD5::getMD5WithFilePath(first->localAbsPath()).value_or(QString()));
    // value_or turns a failed hash into an empty string, so the comparison above could hold
    // between two empty values; this line excludes that.
    EXPECT_FALSE(first->checksum().isEmpty());
    EXPECT_NE(first->checksum(), listed->value(QStringLiteral("/SDCARD__DIR/pictures/trip/b.jpg"))->checksum());
}

// A folder large enough to be listed on several threads: every photo comes
// once, each with what was read of its own file, beside a photo of an album.
TEST_F(ZVSyncMacDeviceFilesTest, AFolderOfThousandsOfPhotosIsListedWholeEachWithItsOwnHash)
{
    // Starting with an empty cache makes the listing read the photos themselves instead of
    // answering from earlier entries.
    ZVSyncProbeCache::shared().clear();
    const QByteArray jpeg = jpegBytes(Qt::green);
    const QString camera = photoFolder() + QStringLiteral("/ROOT__DIR/DCIM___Camera");
    ASSERT_TRUE(QDir().mkpath(camera));
    constexpr int Count = 9000;
    QStringList expected;
    // Files are made from the highest number down, so their order of creation differs from the
    // sorted order expected of the listing.
    for (int i = Count - 1; i >= 0; --i) {
        // Zero-padded to five digits, for example 42 gives IMG_00042.JPG, so sorting by text
        // follows the numbers.
        const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 5, 10, QLatin1Char('0'));
        // Each photo's first bytes are its own: a comment right after the
        // image's start marker.
        QByteArray photo = jpeg.left(2);
        // The bytes FF FE open a JPEG comment segment and 00 07 give its length, which counts the
        // two length bytes and the five that follow.
        photo.append(char(0xFF)).append(char(0xFE)).append(char(0)).append(char(7));
        // Photo 42 carries the text 00042. The number must fit in five digits or the segment
        // length above would no longer match; the highest here is 8999. The rest of the image
        // follows from its third byte on.
        photo.append(QByteArray::number(i).rightJustified(5, '0')).append(jpeg.mid(2));
        QFile out(camera + QLatin1Char('/') + name);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(photo), photo.size());
        expected << QStringLiteral("/ROOT__DIR/dcim/camera/") + name.toLower();
    }
    // An album below Camera in the same listing, which must appear beside the thousands and not be
    // lost among them.
    ASSERT_TRUE(putPhoto(library, QStringLiteral("/ROOT__DIR/DCIM/Camera/Trip/a.jpg"), jpeg));
    expected << QStringLiteral("/ROOT__DIR/dcim/camera/trip/a.jpg");
    expected.sort();

    const auto listed =
        ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(photoFolder(), true, true);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->keys(), expected);
    // Mismatches are gathered and compared once at the end, so a failure names the wrong photos
    // together instead of printing thousands of separate assertions.
    QStringList misread;
    for (auto it = listed->cbegin(); it != listed->cend(); ++it) {
        const ZVSyncFilePtr &file = it.value();
        // Checks the key against the file's own uniPath, then hash and size against the file at
        // its own path. As the photos differ in their comment bytes, a result handed to the wrong
        // photo by another thread would show up here.
        if (ZVSyncFile::lowerUniPathForUniPath(file->uniPath()) != it.key() ||
            file->checksum() != NSFileManagerMD5::getMD5WithFilePath(file->localAbsPath()).value_or(QString()) ||
            file->size() != QFileInfo(file->localAbsPath()).size())
            misread << it.key();
    }
    EXPECT_EQ(misread, QStringList());
    // Leaves no entries for these thousands of photos in the shared cache.
    ZVSyncProbeCache::shared().clear();
}

TEST_F(ZVSyncMacDeviceFilesTest, BytesWrittenToAPlaceAreReadBackWhole)
{
    auto file = std::make_shared<ZVSyncFile>();
    file->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/up.jpg"));
    file->setType(1);
    // A fixed time in whole seconds and in UTC, so the comparison with the file's time depends
    // neither on the time zone nor on fractions of a second.
    const QDateTime modified(QDate(2021, 5, 6), QTime(7, 8, 9), Qt::UTC);
    file->setModifiedDate(modified);
    const QByteArray bytes = jpegBytes(Qt::green);

    Outcome upload;
    library->uploadFileWithFileUsingDataSuccessFailure(file, bytes, upload.fileSuccess(), upload.failure());
    ASSERT_TRUE(upload.wait());
    ASSERT_TRUE(upload.succeeded) << upload.error.description().toStdString();
    EXPECT_EQ(upload.file->uniPath(), file->uniPath());
    // The answer is an object of its own, not the one the caller passed in.
    EXPECT_NE(upload.file.get(), file.get());
    const QString place = photoFolder() + QStringLiteral("/ROOT__DIR/DCIM___Camera/up.jpg");
    EXPECT_EQ(testsupport::readFile(place), bytes);
    // The written file takes the modification date set on the request, not the time of writing.
    EXPECT_EQ(QFileInfo(place).lastModified().toUTC(), modified);

    // A second write never replaces the file there: it fails naming the
    // place, and leaves no temporary beside it.
    const QByteArray other = jpegBytes(Qt::yellow);
    // A fresh Outcome for each call, since the earlier one already holds a finished result and its
    // wait would say nothing about this call.
    Outcome again;
    library->uploadFileWithFileUsingDataSuccessFailure(file, other, again.fileSuccess(), again.failure());
    ASSERT_TRUE(again.wait());
    EXPECT_FALSE(again.succeeded);
    EXPECT_TRUE(again.error.description().contains(QStringLiteral("up.jpg")))
        << again.error.description().toStdString();
    // Hidden files are listed too, so a temporary with a leading dot would also be found.
    EXPECT_EQ(QDir(QFileInfo(place).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("up.jpg")});

    // Read after the refused second write, so getting the first bytes back also shows that the
    // refusal left them whole.
    Outcome download;
    library->downloadFileWithFileSuccessFailure(file, download.dataSuccess(), download.failure());
    ASSERT_TRUE(download.wait());
    ASSERT_TRUE(download.succeeded);
    EXPECT_EQ(download.bytes, bytes);

    // Reading a place where no file exists must end in the failure callback, not in a success with
    // empty bytes.
    auto missing = std::make_shared<ZVSyncFile>();
    missing->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/none.jpg"));
    missing->setType(1);
    Outcome notThere;
    library->downloadFileWithFileSuccessFailure(missing, notThere.dataSuccess(), notThere.failure());
    ASSERT_TRUE(notThere.wait());
    EXPECT_FALSE(notThere.succeeded);
}

// Before a library photo goes to the phone it is checked to be there: a
// regular file passes; a missing one, or a pipe put in its place, fails at
// once instead of waiting for a writer that never comes.
TEST_F(ZVSyncMacDeviceFilesTest, APhotoIsCheckedBeforeItIsSentAndAPipeInItsPlaceFailsAtOnce)
{
    const QString folder = photoFolder() + QStringLiteral("/ROOT__DIR/DCIM___Camera");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto fileAt = [](const QString &name) {
        auto file = std::make_shared<ZVSyncFile>();
        file->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/") + name);
        file->setType(1);
        return file;
    };
    QFile photo(folder + QStringLiteral("/there.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly) && photo.write(jpegBytes(Qt::red)) > 0);
    // Closing writes out what QFile still buffers, so the check meets a finished file.
    photo.close();
    // A pipe has a name in the folder like a photo, so a test for mere existence would accept it,
    // and opening it for reading would block until a writer appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe.jpg")).constData(), 0600), 0);

    for (const auto &[name, passes] :
         {std::pair{QStringLiteral("there.jpg"), true}, std::pair{QStringLiteral("gone.jpg"), false},
          std::pair{QStringLiteral("pipe.jpg"), false}}) {
        Outcome checked;
        // The success callback here takes no file, so the lambda sets both flags itself: done ends
        // the wait and succeeded gives the result.
        library->checkFileWithFileSuccessFailure(
            fileAt(name), [&checked] { checked.succeeded = checked.done = true; }, checked.failure());
        ASSERT_TRUE(checked.wait()) << qPrintable(name);
        EXPECT_EQ(checked.succeeded, passes) << qPrintable(name);
    }
    // Removed at once, so nothing that later reads this shared folder comes upon the pipe.
    QFile::remove(folder + QStringLiteral("/pipe.jpg"));
    QFile::remove(folder + QStringLiteral("/there.jpg"));
}

TEST_F(ZVSyncMacDeviceFilesTest, RefusedUniPathsWriteAndReadNothing)
{
    // Four kinds of refusal: climbing out straight from the root marker, climbing out from a
    // deeper folder, an unknown root marker, and a "." component, which is refused although it
    // would not leave the folder.
    for (const QString &uniPath :
         {QStringLiteral("/ROOT__DIR/../../escaped.jpg"), QStringLiteral("/ROOT__DIR/DCIM/../../../escaped.jpg"),
          QStringLiteral("/elsewhere/escaped.jpg"), QStringLiteral("/ROOT__DIR/a/./b.jpg")}) {
        auto file = std::make_shared<ZVSyncFile>();
        file->setUniPath(uniPath);
        file->setType(1);
        Outcome upload;
        library->uploadFileWithFileUsingDataSuccessFailure(file, "bytes", upload.fileSuccess(), upload.failure());
        ASSERT_TRUE(upload.wait());
        EXPECT_FALSE(upload.succeeded) << uniPath.toStdString();
        // The code shows that the path itself was refused, and not that a write was tried and
        // failed.
        EXPECT_EQ(upload.error.code(), ZVSyncLocalDevice::ErrorRefusedPath) << uniPath.toStdString();
        Outcome download;
        library->downloadFileWithFileSuccessFailure(file, download.dataSuccess(), download.failure());
        ASSERT_TRUE(download.wait());
        EXPECT_FALSE(download.succeeded) << uniPath.toStdString();
    }
    // Searches the whole home folder, since a path that climbs would land somewhere above the
    // photo folder and not inside it.
    QDirIterator it(testsupport::homeDir(), {QStringLiteral("escaped.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext());
}

TEST_F(ZVSyncMacDeviceFilesTest, ACopyFromAnotherDeviceIsScannedAtItsPlaceHere)
{
    // The copy is given a plain pointer to this device, so it must live until the wait below has
    // ended.
    ZVSyncLocalDevice other(QStringLiteral("Other"));
    const QByteArray bytes = jpegBytes(Qt::magenta, 40, 30);
    const ZVSyncFilePtr source = putPhoto(&other, QStringLiteral("/ROOT__DIR/DCIM/Camera/copy.jpg"), bytes);
    ASSERT_TRUE(source);

    Outcome copy;
    library->uploadFileWithFileFromDeviceSuccessFailure(source, &other, copy.fileSuccess(), copy.failure());
    ASSERT_TRUE(copy.wait());
    ASSERT_TRUE(copy.succeeded);
    ASSERT_TRUE(copy.file);
    EXPECT_EQ(copy.file->uniPath(), source->uniPath());
    EXPECT_EQ(copy.file->localAbsPath(), photoFolder() + QStringLiteral("/ROOT__DIR/DCIM___Camera/copy.jpg"));
    EXPECT_EQ(copy.file->checksum(), source->checksum());
    // The source image is 40 by 30, so this width shows that the returned file carries the
    // picture's measurements and not just its path.
    EXPECT_DOUBLE_EQ(copy.file->visualWidth(), 40);
    // The upload copies: the source device keeps its photo.
    EXPECT_TRUE(QFile::exists(source->localAbsPath()));

    // The other device's failure is passed on unchanged.
    auto missing = std::make_shared<ZVSyncFile>();
    missing->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/missing.jpg"));
    missing->setType(1);
    Outcome failed;
    library->uploadFileWithFileFromDeviceSuccessFailure(missing, &other, failed.fileSuccess(), failed.failure());
    ASSERT_TRUE(failed.wait());
    EXPECT_FALSE(failed.succeeded);
    // A failed copy must not leave an empty or partial file at the place it was meant for.
    EXPECT_FALSE(QFile::exists(library->localAbsFilePathWithFile(missing)));
}

TEST_F(ZVSyncMacDeviceFilesTest, APhotoMovedToAnotherAlbumTakesItsStarAndRotation)
{
    const ZVSyncFilePtr starred =
        putPhoto(library, QStringLiteral("/ROOT__DIR/DCIM/Camera/star.jpg"), jpegBytes(Qt::red));
    const ZVSyncFilePtr plain =
        putPhoto(library, QStringLiteral("/ROOT__DIR/DCIM/Camera/plain.jpg"), jpegBytes(Qt::blue));
    ASSERT_TRUE(starred && plain);
    // Just one of the two photos gets a record, so the store can later show whether the other
    // wrongly gained one.
    ASSERT_TRUE(writeMetaData(library, {record(starred->uniPath(), 1, 270)}).isNull());

    // The destination is given as a folder on disk. Its joined name is split again for the
    // uniPath: Pictures___Holiday becomes Pictures/Holiday.
    const QString album = photoFolder() + QStringLiteral("/ROOT__DIR/Pictures___Holiday");
    const auto results = moveFiles(library, {starred, plain}, album);
    ASSERT_EQ(results.size(), 2);
    // Results are keyed by the uniPath the photo had before the move.
    const auto moved = results.value(starred->uniPath());
    ASSERT_TRUE(moved && moved->isSuccess());
    ASSERT_TRUE(moved->dstSyncFile());
    EXPECT_EQ(moved->srcSyncFile(), starred);
    EXPECT_EQ(moved->dstSyncFile()->uniPath(), QStringLiteral("/ROOT__DIR/Pictures/Holiday/star.jpg"));
    EXPECT_TRUE(QFile::exists(album + QStringLiteral("/star.jpg")));
    EXPECT_FALSE(QFile::exists(starred->localAbsPath()));
    EXPECT_TRUE(results.value(plain->uniPath())->isSuccess());

    const auto stored = readMetaData(library);
    ASSERT_TRUE(stored.has_value());
    // A single key proves two things: the record left the old uniPath instead of being copied, and
    // the photo without a star got no record.
    EXPECT_EQ(stored->keys(), QStringList{QStringLiteral("/ROOT__DIR/pictures/holiday/star.jpg")});
    EXPECT_EQ(stored->first()->starred(), 1);
    EXPECT_EQ(stored->first()->rotation(), 270u);
}

TEST_F(ZVSyncMacDeviceFilesTest, AMoveOntoATakenNameOrOutOfTheLibraryFailsAndLeavesThePhoto)
{
    const QByteArray original = jpegBytes(Qt::red);
    const QByteArray taken = jpegBytes(Qt::blue);
    const ZVSyncFilePtr first = putPhoto(library, QStringLiteral("/ROOT__DIR/DCIM/Camera/same.jpg"), original);
    // An album one folder deep needs no joining, so its folder on disk is simply Album. It already
    // holds a photo of the same name with other bytes.
    const ZVSyncFilePtr inAlbum = putPhoto(library, QStringLiteral("/ROOT__DIR/Album/same.jpg"), taken);
    ASSERT_TRUE(first && inAlbum);
    ASSERT_TRUE(writeMetaData(library, {record(first->uniPath(), 1, 90)}).isNull());

    const QString album = photoFolder() + QStringLiteral("/ROOT__DIR/Album");
    const auto results = moveFiles(library, {first}, album);
    ASSERT_TRUE(results.value(first->uniPath()));
    EXPECT_FALSE(results.value(first->uniPath())->isSuccess());
    EXPECT_FALSE(results.value(first->uniPath())->dstSyncFile());
    // Both photos are compared by content, since a swap or an overwrite would still leave two
    // files with the right names.
    EXPECT_EQ(testsupport::readFile(first->localAbsPath()), original);
    EXPECT_EQ(testsupport::readFile(inAlbum->localAbsPath()), taken);
    // The star and rotation stay with the photo under its old uniPath when the move fails.
    EXPECT_EQ(readMetaData(library, first->uniPath())->size(), 1);

    testsupport::TempDir outside;
    // Three places outside the albums: an unrelated folder, the folder of the device's metadata
    // store, and a path that starts inside the photo folder but climbs out through "..".
    for (const QString &folder : QStringList{outside.path(), library->starDirPathWithFileType(1),
                                             photoFolder() + QStringLiteral("/ROOT__DIR/../..")}) {
        const auto out = moveFiles(library, {first}, folder);
        EXPECT_FALSE(out.value(first->uniPath())->isSuccess()) << folder.toStdString();
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/same.jpg"))) << folder.toStdString();
    }
    // Checked after all three attempts, so none of them may have taken the photo away.
    EXPECT_TRUE(QFile::exists(first->localAbsPath()));
}

TEST_F(ZVSyncMacDeviceFilesTest, DeletingALibraryPhotoPutsItInTheBin)
{
    const ZVSyncFilePtr photo = putPhoto(library, QStringLiteral("/ROOT__DIR/DCIM/Camera/del.jpg"), jpegBytes(Qt::red));
    ASSERT_TRUE(photo);
    Outcome deleted;
    library->deleteFileWithFileSuccessFailure(photo, deleted.fileSuccess(), deleted.failure());
    ASSERT_TRUE(deleted.wait());
    ASSERT_TRUE(deleted.succeeded);
    EXPECT_FALSE(QFile::exists(photo->localAbsPath()));
    ASSERT_TRUE(deleted.file);
    // The bin keeps the same joined folder name below its own root for this type, and the file
    // handed back points there, not to the old place.
    EXPECT_EQ(deleted.file->localAbsPath(), ZVSyncGarbageDevice::sharedInstance()->rootDirPathWithFileType(1) +
                                                QStringLiteral("/DCIM___Camera/del.jpg"));
    EXPECT_TRUE(QFile::exists(deleted.file->localAbsPath()));
}

} // namespace
