// The computer-side photo library on real folders and real JPEGs: a library
// tree loaded into photos, folder albums and the self-taken, panorama and star
// albums; stars and rotations found through the library device's records by
// the normalised key; camera sizes and capture dates stored back once; the
// models and time groups filled from the result; the stores; and the paths,
// which never leave the library.

#include "LocalPhotoLibraryTestSupport.h"
#include "content/ZVViewModel.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "photos/data/ZVPhotoAlbumsViewModel.h"
#include "photos/data/ZVPhotoTimeGroupModel.h"
#include "platform/Dispatch.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncMacDevice.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace localphototest;
namespace VA = ZVImageAlbumVirtualAlbum;

namespace {

// The provider is built anew for each test, so its cache and stores start empty. The library
// device is shared by the whole process and is the way to the stored records, which the tests
// write and read behind the provider's back.
class LocalPhotoLibraryTest : public ::testing::Test
{
protected:
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    ZVPhotoLocalDataProvider provider;
};

// --- Loading a tree ----------------------------------------------------------

TEST_F(LocalPhotoLibraryTest, ALibraryTreeBecomesPhotosFolderAlbumsAndSpecialAlbums)
{
    // On disk an album is one folder below its storage root, with "___" standing for each inner
    // slash. The trailing F marks IMG_0001F.jpg as self-taken, which counts only in the camera
    // folder.
    putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/IMG_0001F.jpg"), jpeg(40, 30));
    putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/IMG_0002.jpg"), jpeg(40, 30));
    // Three wide pictures, of which only this one, at 4:1, is expected in the panorama album. The
    // next two are about 2.61:1 and 2.31:1 and must stay ordinary photos.
    putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/PANO_1.jpg"), jpeg(4000, 1000));
    putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/PANO_2.jpg"), jpeg(1043, 400));
    putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/PANO_3.jpg"), jpeg(3000, 1300));
    putLibraryFile(QStringLiteral("ROOT__DIR/Pictures___Trip/beach.jpg"), jpeg(20, 20));
    // Self-taken only in the camera folder.
    putLibraryFile(QStringLiteral("ROOT__DIR/Pictures___Trip/IMG_9F.jpg"), jpeg(20, 20));
    putLibraryFile(QStringLiteral("SDCARD__DIR/Holidays/sea.jpg"), jpeg(20, 20));
    putLibraryFile(QStringLiteral("SDCARD__DIR/Empty/.album"), QByteArray());
    putLibraryFile(QStringLiteral("ROOT__DIR/Pictures___Trip/.DS_Store"), QByteArray("x"));

    // Does not ask to ignore the cache, yet reads the disk, because this provider has not loaded
    // anything before.
    const Fetched fetched = fetchLibrary(provider, false);
    EXPECT_TRUE(fetched.onMainThread);
    EXPECT_TRUE(fetched.error.isNull());

    QStringList uniPaths;
    for (const ZVFilePtr &photo : fetched.photos())
        uniPaths << photo->uniPath();
    // The order of the photos is not checked. After sorting, IMG_9F.jpg stands before beach.jpg
    // since capitals sort before small letters.
    uniPaths.sort();
    EXPECT_EQ(
        uniPaths,
        QStringList(
            {QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0001F.jpg"),
             QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0002.jpg"), QStringLiteral("/ROOT__DIR/DCIM/Camera/PANO_1.jpg"),
             QStringLiteral("/ROOT__DIR/DCIM/Camera/PANO_2.jpg"), QStringLiteral("/ROOT__DIR/DCIM/Camera/PANO_3.jpg"),
             QStringLiteral("/ROOT__DIR/Pictures/Trip/IMG_9F.jpg"),
             QStringLiteral("/ROOT__DIR/Pictures/Trip/beach.jpg"), QStringLiteral("/SDCARD__DIR/Holidays/sea.jpg")}));

    const auto camera = albumWithUniPath(fetched.albums(), QStringLiteral("/ROOT__DIR/DCIM/Camera/"));
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->name(), QStringLiteral("Camera"));
    // Cleaning the path drops a trailing slash, so the comparison holds whether or not the album's
    // path has one.
    EXPECT_EQ(QDir::cleanPath(camera->localAbsPath()),
              ZVPhotoLocalDataProvider::libraryPhotoDirPath() + QStringLiteral("/ROOT__DIR/DCIM___Camera"));
    EXPECT_EQ(childNames(camera).size(), 5);
    EXPECT_EQ(childNames(albumWithUniPath(fetched.albums(), QStringLiteral("/ROOT__DIR/Pictures/Trip/"))),
              QStringList({QStringLiteral("IMG_9F.jpg"), QStringLiteral("beach.jpg")}));
    // A folder holding only its mark file is an album without photos.
    const auto empty = albumWithUniPath(fetched.albums(), QStringLiteral("/SDCARD__DIR/Empty/"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->children().isEmpty());

    EXPECT_EQ(childNames(albumWithUniPath(fetched.albums(), VA::selfTokenAlbumUniPath())),
              QStringList({QStringLiteral("IMG_0001F.jpg")}));
    EXPECT_EQ(childNames(albumWithUniPath(fetched.albums(), VA::panoramaAlbumUniPath())),
              QStringList({QStringLiteral("PANO_1.jpg")}));
    // Nothing is starred: no star album.
    EXPECT_FALSE(albumWithUniPath(fetched.albums(), VA::starAlbumUniPath()));
    // Four folder albums (Camera, Trip, Holidays and Empty) plus the self-taken and panorama
    // albums make six; a star album would be the seventh.
    EXPECT_EQ(fetched.albums().size(), 6);

    const auto photo = photoWithUniPath(fetched.photos(), QStringLiteral("/ROOT__DIR/Pictures/Trip/beach.jpg"));
    ASSERT_TRUE(photo);
    // A library photo has no device path. Code that needs the file has to use the local absolute
    // path, which points at the real picture.
    EXPECT_TRUE(photo->path().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(photo->localAbsPath()));
    EXPECT_GT(photo->size(), 0);
    EXPECT_TRUE(photo->modifiedDate().isValid());
}

TEST_F(LocalPhotoLibraryTest, ACachedFetchAnswersEmptyAndOnlyIgnoringTheCacheReadsTheDiskAgain)
{
    putLibraryFile(QStringLiteral("ROOT__DIR/A/one.jpg"), jpeg(10, 10));
    EXPECT_EQ(fetchLibrary(provider, false).photos().size(), 1);

    putLibraryFile(QStringLiteral("ROOT__DIR/A/two.jpg"), jpeg(10, 10));
    // The second fetch answers with an empty library, not with the first result, so a caller must
    // keep what it got the first time. The new file stays unseen until the cache is ignored.
    const Fetched cached = fetchLibrary(provider, false);
    EXPECT_TRUE(cached.onMainThread);
    EXPECT_TRUE(cached.library.isEmpty());

    EXPECT_EQ(fetchLibrary(provider, true).photos().size(), 2);
}

TEST_F(LocalPhotoLibraryTest, AMissingPhotoFolderGivesAnEmptyLibrary)
{
    // No file is placed for this test. The load must still call back, with empty lists, so that a
    // waiting caller is released.
    const Fetched fetched = fetchLibrary(provider);
    EXPECT_TRUE(fetched.answered);
    EXPECT_TRUE(fetched.photos().isEmpty());
    EXPECT_TRUE(fetched.albums().isEmpty());
}

TEST_F(LocalPhotoLibraryTest, FolderNamesThatWouldLeaveTheLibraryOrComeBackOtherwiseAreLeftOut)
{
    putLibraryFile(QStringLiteral("ROOT__DIR/Good/a.jpg"), jpeg(10, 10));
    // "..___x" would step up once "___" turns back into "/"; "a______b"
    // would leave an empty folder name.
    putLibraryFile(QStringLiteral("ROOT__DIR/..___x/b.jpg"), jpeg(10, 10));
    // Six underscores are two separators, so the name would turn into a//b. Cleaned up that is
    // a/b, which maps to the folder a___b and not back to this one.
    putLibraryFile(QStringLiteral("ROOT__DIR/a______b/c.jpg"), jpeg(10, 10));
    // This name would turn into ./y, which means the same as y, and so could not be mapped back to
    // its own folder either.
    putLibraryFile(QStringLiteral("ROOT__DIR/.___y/d.jpg"), jpeg(10, 10));
    // Outside both roots.
    putLibraryFile(QStringLiteral("Elsewhere/e.jpg"), jpeg(10, 10));

    const Fetched fetched = fetchLibrary(provider);
    ASSERT_EQ(fetched.photos().size(), 1);
    EXPECT_EQ(fetched.photos().first()->uniPath(), QStringLiteral("/ROOT__DIR/Good/a.jpg"));
    // A refused folder does not leave an empty album behind; it is dropped together with its
    // photos.
    EXPECT_EQ(fetched.albums().size(), 1);
}

// --- Records -----------------------------------------------------------------

TEST_F(LocalPhotoLibraryTest, StarsAndRotationsComeFromTheRecordsWhateverTheLetterCaseOfTheirKey)
{
    putLibraryFile(QStringLiteral("ROOT__DIR/Trip/Starred.jpg"), jpeg(10, 10));
    putLibraryFile(QStringLiteral("ROOT__DIR/Trip/Unchanged.jpg"), jpeg(10, 10));
    putLibraryFile(QStringLiteral("ROOT__DIR/Trip/Plain.jpg"), jpeg(10, 10));
    putLibraryFile(QStringLiteral("ROOT__DIR/Trip/Bare.jpg"), jpeg(10, 10));
    // The arguments after the uniPath are star and rotation. The first key differs from the file's
    // name in case and must still match, while Bare.jpg gets no record on purpose.
    ASSERT_TRUE(writeMetaData(library, {record(QStringLiteral("/ROOT__DIR/trip/STARRED.JPG"), 1, 90),
                                        record(QStringLiteral("/ROOT__DIR/Trip/Unchanged.jpg"), -1, 180),
                                        record(QStringLiteral("/ROOT__DIR/Trip/Plain.jpg"), 0, 270)})
                    .isNull());

    const Fetched fetched = fetchLibrary(provider);
    // Star and rotation are judged separately: Plain.jpg has no star but keeps its 270 degrees,
    // and Bare.jpg falls back to no star and no rotation.
    struct Case
    {
        const char *name;
        bool starred;
        qint64 rotation;
    };
    // A stored star of -1 means "unchanged" and is no star.
    for (const Case &c : {Case{"Starred.jpg", true, 90}, Case{"Unchanged.jpg", false, 180},
                          Case{"Plain.jpg", false, 270}, Case{"Bare.jpg", false, 0}}) {
        const auto photo =
            photoWithUniPath(fetched.photos(), QStringLiteral("/ROOT__DIR/Trip/") + QString::fromUtf8(c.name));
        ASSERT_TRUE(photo) << c.name;
        EXPECT_EQ(photo->starred(), c.starred) << c.name;
        EXPECT_EQ(photo->rotateAngle(), c.rotation) << c.name;
    }
    EXPECT_EQ(childNames(albumWithUniPath(fetched.albums(), VA::starAlbumUniPath())),
              QStringList({QStringLiteral("Starred.jpg")}));
    // The provider's store is keyed the same way.
    const auto stored = provider.metaDatas().value(QStringLiteral("/ROOT__DIR/trip/starred.jpg"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->starred(), 1);
}

TEST_F(LocalPhotoLibraryTest, CameraPhotosHaveTheirSizeAndCaptureDateStoredOnceAndReadFromTheRecordAfterwards)
{
    const QString withRecord = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_2.jpg");
    const QString without = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_1.jpg");
    // Three photos for three situations: a camera photo with a capture date and no record, one
    // with a record but no date, and one outside the camera folder.
    putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/IMG_1.jpg"),
                   jpeg(64, 48, Qt::red, QStringLiteral("2024:05:06 07:08:09")));
    putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/IMG_2.jpg"), jpeg(32, 16));
    putLibraryFile(QStringLiteral("ROOT__DIR/Other/IMG_3.jpg"), jpeg(32, 16));
    auto starred = record(withRecord, 1, 90);
    // A recognisable update time, so the test can tell later whether writing the size has touched
    // it.
    starred->setUpdateTime(1000);
    ASSERT_TRUE(writeMetaData(library, {starred}).isNull());

    const Fetched first = fetchLibrary(provider);
    const auto photo = photoWithUniPath(first.photos(), without);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), 64);
    EXPECT_EQ(photo->height(), 48);
    // The capture date in the picture has no time zone and is read as local time. The photo holds
    // it in milliseconds, whereas the record further down holds seconds.
    EXPECT_EQ(photo->dateTaken(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)).toMSecsSinceEpoch());
    // A photo without capture date is dated 0.
    EXPECT_EQ(photoWithUniPath(first.photos(), withRecord)->dateTaken(), 0);

    // Written back after the answer: wait for the rows.
    ZVSyncDevice::MetaDataMap records;
    // The row of the starred photo exists from the start, so its presence proves nothing; the
    // width turning positive shows that it was written back. Two rows in total means the photo in
    // Other added none.
    ASSERT_TRUE(testsupport::waitFor([&] {
        records = readRecords(library);
        const auto row = records.value(ZVSyncFile::lowerUniPathForUniPath(withRecord));
        return records.size() == 2 && row && row->width() > 0;
    }));
    const auto fresh = records.value(ZVSyncFile::lowerUniPathForUniPath(without));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->starred(), 0);
    EXPECT_EQ(fresh->rotation(), 0u);
    EXPECT_EQ(fresh->width(), 64);
    EXPECT_EQ(fresh->takenTime(), double(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)).toSecsSinceEpoch()));
    // Learning a size is no change of star: it never wins over one made elsewhere.
    EXPECT_LT(fresh->updateTime(), 1.0);
    const auto kept = records.value(ZVSyncFile::lowerUniPathForUniPath(withRecord));
    // Writing back the size must leave star, rotation and update time as they were. With a newer
    // time this record would look like a fresh change of the star.
    EXPECT_EQ(kept->starred(), 1);
    EXPECT_EQ(kept->rotation(), 90u);
    EXPECT_EQ(kept->updateTime(), 1000);
    EXPECT_EQ(kept->width(), 32);
    // The record says -1 for a picture that was read and has no capture date; the photo itself
    // shows this as 0.
    EXPECT_EQ(kept->takenTime(), -1);
    // Only camera photos are read.
    EXPECT_FALSE(records.contains(QStringLiteral("/ROOT__DIR/other/img_3.jpg")));

    // The next load takes what the record says, without reading the image.
    auto changed = record(without, -1, 9999);
    // Sizes that differ on purpose from the real 64 by 48 pixels, so these numbers can only have
    // come from the record.
    changed->setWidth(111);
    changed->setHeight(222);
    changed->setTakenTime(-1);
    changed->setUpdateTime(fresh->updateTime());
    ASSERT_TRUE(writeMetaData(library, {changed}).isNull());
    const auto again = photoWithUniPath(fetchLibrary(provider).photos(), without);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width(), 111);
    EXPECT_EQ(again->height(), 222);
    // The picture does contain a date, but the record now says there is none. Getting 0 shows that
    // the file was not opened again.
    EXPECT_EQ(again->dateTaken(), 0);
}

TEST_F(LocalPhotoLibraryTest, TheMetaDataFetchAnswersTheRecordsByNormalisedKey)
{
    putLibraryFile(QStringLiteral("ROOT__DIR/Trip/A.jpg"), jpeg(10, 10));
    ASSERT_TRUE(writeMetaData(library, {record(QStringLiteral("/ROOT__DIR/Trip/A.jpg"), 1, 0)}).isNull());
    bool answered = false;
    ZVPhotoLocalDataProvider::MetaDataMap answer;
    // The callback writes to local variables by reference, so the test has to wait for it before
    // it goes on.
    provider.fetchPhotoMetaDatasWithIgnoreCacheCompletion(false, [&](const auto &metaDatas) {
        answer = metaDatas;
        answered = true;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return answered; }));
    // The record was written under Trip/A.jpg but is answered under the lowered key, so callers
    // must normalise a uniPath before they look it up.
    EXPECT_EQ(answer.keys(), QStringList({QStringLiteral("/ROOT__DIR/trip/a.jpg")}));

    // Cached: the same store, at once.
    answered = false;
    provider.fetchPhotoMetaDatasWithIgnoreCacheCompletion(false, [&](const auto &metaDatas) {
        answer = metaDatas;
        answered = true;
    });
    // No events are processed between the call and this check, so the callback must have run
    // inside the call itself.
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer.size(), 1);
}

TEST_F(LocalPhotoLibraryTest, StarringWritesOneRecordPerPhotoThroughTheLibraryDevice)
{
    putLibraryFile(QStringLiteral("ROOT__DIR/Trip/A.jpg"), jpeg(10, 10));
    putLibraryFile(QStringLiteral("ROOT__DIR/Trip/B.jpg"), jpeg(10, 10));
    const Fetched fetched = fetchLibrary(provider);
    const auto a = photoWithUniPath(fetched.photos(), QStringLiteral("/ROOT__DIR/Trip/A.jpg"));
    const auto b = photoWithUniPath(fetched.photos(), QStringLiteral("/ROOT__DIR/Trip/B.jpg"));
    // Set on the photo only, not in any record. Starring is expected to store the photo's current
    // rotation along with the star.
    a->setRotateAngle(180);
    // The first photo appears twice, through two separate models, to show that the uniPath
    // decides: three items give two records.
    const QList<ZVViewModelPtr> items = {ZVViewModel::initWithZVFileWithClient(a, nullptr),
                                         ZVViewModel::initWithZVFileWithClient(b, nullptr),
                                         ZVViewModel::initWithZVFileWithClient(a, nullptr)};
    bool done = false;
    // Starts as a real error, so finding it null afterwards proves that the callback delivered a
    // null one.
    platform::Error error(QStringLiteral("unset"), 1);
    provider.updateStarsWithStarredItemsCompletion(true, items, [&](const platform::Error &e) {
        error = e;
        done = true;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return done; }));
    EXPECT_TRUE(error.isNull());
    const auto records = readRecords(library);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.value(QStringLiteral("/ROOT__DIR/trip/a.jpg"))->rotation(), 180u);
    EXPECT_EQ(records.value(QStringLiteral("/ROOT__DIR/trip/b.jpg"))->starred(), 1);
    // The caller updates the store; a reload shows the stars.
    EXPECT_TRUE(provider.metaDatas().isEmpty());
    // The store was still empty after the write, so the stars seen here have come back through the
    // device's records.
    const Fetched reloaded = fetchLibrary(provider);
    EXPECT_TRUE(photoWithUniPath(reloaded.photos(), QStringLiteral("/ROOT__DIR/Trip/B.jpg"))->starred());
    EXPECT_EQ(childNames(albumWithUniPath(reloaded.albums(), VA::starAlbumUniPath())).size(), 2);

    done = false;
    // Taking a star away keeps the record and sets its star to 0; the row is not deleted.
    provider.updateStarsWithStarredItemsCompletion(false, {items[1]}, [&](const platform::Error &) { done = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return done; }));
    EXPECT_EQ(readRecords(library).value(QStringLiteral("/ROOT__DIR/trip/b.jpg"))->starred(), 0);
}

TEST_F(LocalPhotoLibraryTest, LibraryPhotosAreAddressedAsPhotosByTheSyncDevices)
{
    const QString path = putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/IMG_1.jpg"), jpeg(10, 10));
    // Asking for the value at 0 gives a null pointer for an empty list, which the next check
    // catches, where indexing would be out of range.
    const auto photo = fetchLibrary(provider).photos().value(0);
    ASSERT_TRUE(photo);
    const ZVSyncFilePtr sync = ZVSyncFile::transformFromFile(photo);
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->type(), ZVSyncFile::TypePhoto);
    EXPECT_EQ(sync->uniPath(), QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_1.jpg"));
    // Closes the circle from path to uniPath and back: the sync device must arrive at the very
    // file that the load found.
    EXPECT_EQ(QDir::cleanPath(library->localAbsFilePathWithFile(sync)), path);
    // The same sync file addresses the bin as well; only the device decides which of the two
    // folder trees the path lies in.
    EXPECT_TRUE(QDir::cleanPath(ZVSyncGarbageDevice::sharedInstance()->localAbsFilePathWithFile(sync))
                    .startsWith(ZVPhotoLocalDataProvider::garbagePhotoDirPath() + QLatin1Char('/')));
}

// --- Models ------------------------------------------------------------------

TEST_F(LocalPhotoLibraryTest, TheLoadedLibraryFillsTheAlbumListAndTheTimeGroupsByCaptureMonth)
{
    // Two pictures from March 2024 and one from November 2023 should give two month groups. The
    // Trip picture has no date and lies outside the camera folder, so it only affects the album of
    // all photos.
    putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/IMG_1.jpg"),
                   jpeg(20, 10, Qt::red, QStringLiteral("2024:03:10 12:00:00")));
    putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/IMG_2.jpg"),
                   jpeg(20, 10, Qt::green, QStringLiteral("2024:03:20 12:00:00")));
    putLibraryFile(QStringLiteral("ROOT__DIR/DCIM___Camera/IMG_3.jpg"),
                   jpeg(20, 10, Qt::blue, QStringLiteral("2023:11:02 12:00:00")));
    putLibraryFile(QStringLiteral("ROOT__DIR/Pictures___Trip/T.jpg"), jpeg(20, 10));

    const Fetched fetched = fetchLibrary(provider);
    const ZVPhotoAlbumsViewModelPtr albums = ZVPhotoAlbumsViewModel::initWithProvider(&provider);
    albums->parserPhotoLibraryData(fetched.library);
    ASSERT_TRUE(albums->itemForAlbumUniPath(QStringLiteral("/ROOT__DIR/Pictures/Trip/")));
    const ZVPhotoAlbumViewModelPtr camera = albums->itemForAlbumUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/"));
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->totalItemNumber(), 3);
    // Three camera photos and the one from Trip. The star and panorama style albums must not make
    // a photo count twice.
    EXPECT_EQ(albums->entireAlbum()->totalItemNumber(), 4);
    // One model per photo: a star or a selection made in the album shows in
    // all photos too.
    for (const ZVViewModelPtr &photo : camera->itemlist())
        EXPECT_EQ(albums->entireAlbum()->itemForPath(photo->zvfile()->uniPath()), photo)
            << photo->zvfile()->name().toStdString();

    // Sorting by capture date comes first, so that the months are formed from that date and not
    // from the file's own times.
    camera->setSortType(ZVPhotoAlbumViewModel::SortTakenDate);
    camera->setGroupType(ZVPhotoAlbumViewModel::GroupMonth);
    ASSERT_EQ(camera->sectionNumber(), 2);
    QList<QStringList> groups;
    for (qint64 section = 0; section < camera->sectionNumber(); ++section) {
        QStringList names;
        for (qint64 i = 0; i < camera->itemNumberForSection(section); ++i)
            names << camera->itemForSectionAndIndex(section, i)->zvfile()->name();
        // The order within a month is not checked, only which photos share it. The order of the
        // groups is left as it came.
        names.sort();
        groups << names;
    }
    // Newest month first.
    EXPECT_EQ(groups, QList<QStringList>(
                          {{QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg")}, {QStringLiteral("IMG_3.jpg")}}));
}

// --- Stores ------------------------------------------------------------------

ZVSyncFilePtr syncFile(const QString &uniPath, const QDateTime &created = QDateTime::currentDateTime())
{
    // A minimal photo record with no file behind it: the store operations tested below work on the
    // provider's maps, so nothing has to exist on disk.
    auto file = std::make_shared<ZVSyncFile>();
    file->setUniPath(uniPath);
    file->setType(ZVSyncFile::TypePhoto);
    file->setCreatedDate(created);
    return file;
}

TEST_F(LocalPhotoLibraryTest, TheStoreOperationsMoveFilesBetweenTheLibraryAndTheBinStores)
{
    // Taken long ago but deleted just now: shown in the bin.
    const ZVSyncFilePtr recent =
        syncFile(QStringLiteral("/ROOT__DIR/Trip/Recent.jpg"), QDateTime::currentDateTime().addYears(-2));
    const ZVSyncFilePtr old = syncFile(QStringLiteral("/ROOT__DIR/Trip/Old.jpg"));
    // One day past the 30 that the bin shows. The date is set beforehand and must survive the move
    // to the bin, or this file would count as freshly deleted.
    old->setTrashedDate(QDateTime::currentDateTime().addDays(-31));
    provider.addFilesFromGarbage({recent, old}, false);
    EXPECT_EQ(provider.storedFiles().size(), 2);

    // With true the files go from the library store into the bin store. Recent.jpg has no trashed
    // date yet and is given one, which is what makes it show despite its two-year-old creation
    // date.
    provider.deleteFilesToGarbage({recent, old}, true);
    EXPECT_TRUE(provider.storedFiles().isEmpty());
    EXPECT_EQ(provider.storedGarbageFiles().size(), 2);
    // Only what came into the bin in the last 30 days is shown.
    EXPECT_EQ(provider.activeStoredGarbageFiles().keys(), QStringList({QStringLiteral("/ROOT__DIR/trip/recent.jpg")}));
    EXPECT_TRUE(recent->trashedDate().isValid());

    provider.addFilesFromGarbage({recent}, true);
    // The two stores use different keys: the library keeps the uniPath as written, while the bin
    // lists it with lowered letters. A key taken from one may not be found in the other.
    EXPECT_EQ(provider.storedFiles().keys(), QStringList({recent->uniPath()}));
    EXPECT_TRUE(provider.activeStoredGarbageFiles().isEmpty());
    // Restoring with true also takes the file out of the bin store. Old.jpg stays there although
    // it is no longer shown.
    EXPECT_EQ(provider.storedGarbageFiles().size(), 1);

    // With false the file leaves the bin store without going anywhere else, so the library still
    // holds just the restored photo.
    provider.deleteFilesToGarbage({old}, false);
    EXPECT_TRUE(provider.storedGarbageFiles().isEmpty());
    EXPECT_EQ(provider.storedFiles().size(), 1);
}

TEST_F(LocalPhotoLibraryTest, UpdatingFilesAndRecordsKeysTheMetaDataStoreByTheNormalisedUniPath)
{
    const ZVSyncFilePtr file = syncFile(QStringLiteral("/ROOT__DIR/Trip/A.jpg"));
    file->setMetaData(record(file->uniPath(), 1, 90));
    // One call fills two stores: the file goes in under its uniPath as written, its record under
    // the normalised key.
    provider.updateFiles({file});
    EXPECT_EQ(provider.metaDatas().keys(), QStringList({QStringLiteral("/ROOT__DIR/trip/a.jpg")}));
    EXPECT_EQ(provider.storedFiles().value(file->uniPath()), file);

    // A record of another letter case replaces it rather than joining it.
    provider.updateMetaDatas({record(QStringLiteral("/ROOT__DIR/TRIP/a.JPG"), 0, 180)});
    ASSERT_EQ(provider.metaDatas().size(), 1);
    EXPECT_EQ(provider.metaDatas().first()->rotation(), 180u);

    // A file without a record removes its record.
    file->setMetaData(nullptr);
    provider.updateFiles({file});
    EXPECT_TRUE(provider.metaDatas().isEmpty());
}

// --- Layout ------------------------------------------------------------------

TEST_F(LocalPhotoLibraryTest, UniPathsAndLibraryPathsMapBothWaysAndRefuseWhatWouldLeaveTheLibrary)
{
    const QString photoDir = ZVPhotoLocalDataProvider::libraryPhotoDirPath();
    struct Case
    {
        const char *uniPath;
        const char *relative; // "" when refused
    };
    // A folder name that itself contains "___" is refused, because a___b would come back from disk
    // as a/b. A photo directly below the storage root is accepted, with no album folder in its
    // path.
    const Case cases[] = {
        {"/ROOT__DIR/DCIM/Camera/IMG_1.jpg", "ROOT__DIR/DCIM___Camera/IMG_1.jpg"},
        {"/SDCARD__DIR/Holidays/sea.jpg", "SDCARD__DIR/Holidays/sea.jpg"},
        {"/ROOT__DIR/a.jpg", "ROOT__DIR/a.jpg"},
        {"/ROOT__DIR/../../x.jpg", ""},
        {"/ROOT__DIR/./x.jpg", ""},
        {"/ROOT__DIR/a___b/x.jpg", ""},
        {"/Elsewhere/x.jpg", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        const QString uniPath = QString::fromUtf8(c.uniPath);
        const QString relative = QString::fromUtf8(c.relative);
        const QString path = ZVPhotoLocalDataProvider::localAbsPathWithUniPathInPhotoDir(uniPath, photoDir);
        EXPECT_EQ(path, relative.isEmpty() ? QString() : photoDir + QLatin1Char('/') + relative) << c.uniPath;
        // Only accepted paths are mapped back, and they must give exactly the uniPath they came
        // from; a refusal is an empty path.
        if (!relative.isEmpty()) {
            EXPECT_EQ(ZVPhotoLocalDataProvider::uniPathWithLocalAbsPathInPhotoDir(path, photoDir), uniPath)
                << c.uniPath;
        }
    }
    // The first entry lies inside the library as a path, but its folder name would step up once
    // the separator becomes a slash. The photo folder itself and an empty path have no uniPath
    // either.
    const QString outside[] = {photoDir + QStringLiteral("/ROOT__DIR/..___x/a.jpg"),
                               photoDir + QStringLiteral("/ROOT__DIR/../../a.jpg"), QStringLiteral("/etc/passwd"),
                               photoDir, QString()};
    for (const QString &path : outside)
        EXPECT_FALSE(ZVPhotoLocalDataProvider::uniPathWithLocalAbsPathInPhotoDir(path, photoDir)) << path.toStdString();
}

TEST_F(LocalPhotoLibraryTest, OnlyAFileDirectlyInsideOneAlbumFolderCanBeRemoved)
{
    // Hides the fixture's device of the same name: in this test it is the path of the photo
    // folder.
    const QString library = ZVPhotoLocalDataProvider::libraryPhotoDirPath();
    const QString bin = ZVPhotoLocalDataProvider::garbagePhotoDirPath();
    struct Case
    {
        QString path;
        bool removable;
    };
    // A path passes only if it is absolute and has exactly storage root, album folder and file
    // name below the library or the bin. So ROOT__DIR/a/b/c.jpg is one level too deep, and an
    // album folder is one too shallow.
    const Case cases[] = {
        {library + QStringLiteral("/ROOT__DIR/DCIM___Camera/a.jpg"), true},
        {bin + QStringLiteral("/SDCARD__DIR/Trip/a.jpg"), true},
        {QString(), false},
        {QStringLiteral("/"), false},
        {library, false},
        {library + QStringLiteral("/ROOT__DIR"), false},
        {library + QStringLiteral("/ROOT__DIR/DCIM___Camera"), false},
        {library + QStringLiteral("/ROOT__DIR/DCIM___Camera/"), false},
        {library + QStringLiteral("/ROOT__DIR/DCIM___Camera/../../../x"), false},
        {library + QStringLiteral("/ROOT__DIR/a/b/c.jpg"), false},
        {library + QStringLiteral("/Other/a/b.jpg"), false},
        {QDir::homePath() + QStringLiteral("/Pictures/a.jpg"), false},
        {QStringLiteral("ROOT__DIR/DCIM___Camera/a.jpg"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZVPhotoLocalDataProvider::isRemovablePhotoFilePath(c.path), c.removable) << c.path.toStdString();

    // The trailing slash of the album's uniPath is not carried over to the folder path.
    EXPECT_EQ(
        ZVPhotoLocalDataProvider::libraryAlbumFolderPathWithAlbumUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/")),
        library + QStringLiteral("/ROOT__DIR/DCIM___Camera"));
    // A storage root alone is refused, since the answer would be the folder that holds its albums.
    // "/ROOT__DIR/a/../../" begins like a real album but climbs above the root.
    for (const char *refused : {"/ROOT__DIR/", "/ROOT__DIR/../", "/ROOT__DIR/a/../../", "/Elsewhere/a/", ""})
        EXPECT_TRUE(
            ZVPhotoLocalDataProvider::libraryAlbumFolderPathWithAlbumUniPath(QString::fromUtf8(refused)).isEmpty())
            << refused;
}

} // namespace
