// What a client reads from a phone: device information, folders, listings,
// libraries, counts, EXIF, thumbnails, and the folder, rename and clipboard
// operations, on real phones in temporary folders.

#include "PhoneTestSupport.h"
#include "platform/Dispatch.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVideoAlbum.h"
#include "zorviacore/ZVVideoFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zvtest;
using platform::Error;
using testsupport::waitFor;

namespace {

// Holds what one asynchronous client call delivered. A test captures it by reference in the
// callback, which stores the result and error and sets arrived last, because waitFor polls that
// flag and the test reads the rest once it is true. The object has to live until the callback has
// run, so tests wait in the same scope that declares it.
template <typename Result>
struct Answer
{
    bool arrived = false;
    // Has meaning only in tests whose callback records it; elsewhere it stays false and says
    // nothing about the thread.
    bool onMain = false;
    // Value-initialized, so pointers start null and numbers start at 0. Tests whose callback
    // brings nothing but an error use Answer<int> and leave this member alone.
    Result value{};
    // Converts to true when the call failed, which is why the tests pass it straight to
    // EXPECT_FALSE and ASSERT_FALSE.
    Error error;
};

TEST(DeviceInfoTest, ReadsIdentityFiguresAndBothClocksOnAWorkerThread)
{
    // These entries set the figures the simulated phone reports. The clock offset is in seconds,
    // so this phone runs one hour behind the computer.
    TestPhone phone({{QStringLiteral("batteryPercentage"), 42},
                     {QStringLiteral("clockOffset"), -3600},
                     {QStringLiteral("totalDiskSpace"), 1000000},
                     {QStringLiteral("phoneId"), QStringLiteral("PHONE-7")}});
    // Exactly 102400 bytes, or 100 KiB, so the free space expected below is 1000000 - 100 =
    // 999900.
    phone.write(QStringLiteral("Download/big.bin"), QByteArray(100 * 1024, 'x'));
    Answer<QVariantMap> answer;
    phone.client().updateDeviceInfoWithCallback([&](const QVariantMap &info, const Error &error) {
        // The thread has to be sampled inside the callback; asking after the wait would describe
        // the test's own thread.
        answer.onMain = platform::Dispatch::isMainThread();
        answer.value = info;
        answer.error = error;
        answer.arrived = true;
    });
    ASSERT_TRUE(waitFor([&] { return answer.arrived; }));
    // Unlike the other callbacks whose thread is checked here, this one arrives off the main
    // thread, so a receiver that needs the main thread must switch to it itself.
    EXPECT_FALSE(answer.onMain);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.value.value(QStringLiteral("batteryPercentage")).toInt(), 42);
    // Free space is what the files leave of the total, in KiB.
    EXPECT_EQ(answer.value.value(QStringLiteral("freeDiskSpace")).toLongLong(), 1000000 - 100);
    // Both timestamps are in seconds. With an offset of -3600 the phone's time is the smaller one,
    // so host minus client gives +3600. The host time itself gets five seconds of leeway, because
    // the test reads the clock later than the call did.
    const qint64 host = answer.value.value(QStringLiteral("hostTimestamp")).toLongLong();
    const qint64 client = answer.value.value(QStringLiteral("clientTimestamp")).toLongLong();
    EXPECT_EQ(host - client, 3600);
    EXPECT_NEAR(double(host), double(QDateTime::currentSecsSinceEpoch()), 5.0);
    // The device object carries the figures afterwards.
    EXPECT_EQ(phone.device()->batteryPercentage(), 42);
    EXPECT_EQ(phone.device()->phoneId(), QStringLiteral("PHONE-7"));
}

TEST(DeviceInfoTest, DiskSpaceAnswersOnTheMainThread)
{
    TestPhone phone;
    Answer<QVariantMap> answer;
    phone.client().updateDiskspaceInfo([&](const QVariantMap &info, const Error &error) {
        answer.onMain = platform::Dispatch::isMainThread();
        answer.value = info;
        answer.error = error;
        answer.arrived = true;
    });
    ASSERT_TRUE(waitFor([&] { return answer.arrived; }));
    EXPECT_TRUE(answer.onMain);
    // This phone was given no figures, so the test asks only for a positive total and not for a
    // particular number.
    EXPECT_GT(answer.value.value(QStringLiteral("totalDiskSpace")).toLongLong(), 0);
}

// The folder getters answer directly, without a callback, and their paths end in a slash. The
// card's getters depend on whether a card is present at the time of the call.
TEST(FoldersTest, NamesTheWellKnownFoldersAndTheCardOnlyWhenPresent)
{
    TestPhone phone;
    EXPECT_EQ(phone.client().rootDir()->path(), QStringLiteral("/storage/emulated/0/"));
    EXPECT_EQ(phone.client().cameraDir()->path(), QStringLiteral("/storage/emulated/0/DCIM/Camera/"));
    EXPECT_EQ(phone.client().fromMacDir()->path(), QStringLiteral("/storage/emulated/0/DCIM/FromMac/"));
    EXPECT_EQ(phone.client().screenshotsDir()->path(), QStringLiteral("/storage/emulated/0/Pictures/Screenshots/"));
    EXPECT_TRUE(phone.client().screenrecordersDir());
    EXPECT_TRUE(phone.client().quickcaptureDir());
    // Without a card the getter returns null and not an object with an empty path, so callers must
    // check before using it.
    EXPECT_EQ(phone.client().sdcardRootDir(), nullptr);
    EXPECT_EQ(phone.client().sdcardCameraDir(), nullptr);

    // The same client is asked again after the card appears, which shows that the missing card was
    // not remembered from the earlier calls.
    phone.folder().setSDCardPresent(true);
    // This has to be an ASSERT, because the next line dereferences the pointer.
    ASSERT_TRUE(phone.client().sdcardRootDir());
    EXPECT_EQ(phone.client().sdcardRootDir()->path(), QStringLiteral("/storage/sdcard1/"));
    EXPECT_EQ(phone.client().sdcardCameraDir()->path(), QStringLiteral("/storage/sdcard1/DCIM/Camera/"));
}

// Fills one folder with a photo, a song, a video, a text file and a subfolder, then checks through
// dynamic casts that each entry comes back as the matching class with its details filled in.
TEST(ListingTest, ListsAFolderWithEachItemsKindOnTheMainThread)
{
    TestPhone phone;
    // The two sides differ so that a swap of width and height would show.
    phone.writePhoto(QStringLiteral("Pictures/a.jpg"), QSize(80, 60));
    ZVDemoPhone::writeSong(phone.local(QStringLiteral("Pictures/song.mp3")), QStringLiteral("Tune"),
                           QStringLiteral("Singer"), QStringLiteral("Record"), 2);
    ZVDemoPhone::writeVideo(phone.local(QStringLiteral("Pictures/clip.mp4")), Qt::blue);
    phone.write(QStringLiteral("Pictures/readme.txt"), "hi");
    // Writing this file also brings the Sub folder into being. The listing should show Sub itself
    // but not x.txt, since it covers a single level.
    phone.write(QStringLiteral("Pictures/Sub/x.txt"), "x");

    Answer<ZVFileList> answer;
    phone.client().filesInDirectoryCallback(
        ZVDirectoryFile::directoryWithPath(TestPhone::phonePath(QStringLiteral("Pictures"))),
        [&](const ZVFileList &files, const Error &error) {
            answer.onMain = platform::Dispatch::isMainThread();
            answer.value = files;
            answer.error = error;
            answer.arrived = true;
        });
    ASSERT_TRUE(waitFor([&] { return answer.arrived; }));
    EXPECT_TRUE(answer.onMain);
    ASSERT_FALSE(answer.error);
    // Entries are looked up by name so that the test does not depend on the order of the listing.
    // The six names are a.jpg, song.mp3, clip.mp4, readme.txt, Sub and .thumbnails.
    QMap<QString, ZVFilePtr> byName;
    for (const ZVFilePtr &file : answer.value)
        byName.insert(file->name(), file);
    ASSERT_EQ(byName.size(), 6) << byName.keys().join(QLatin1Char(',')).toStdString(); // includes .thumbnails
    // A name that is missing from the map yields a null pointer, and so does an entry of another
    // class, so the ASSERT after the cast covers both cases.
    auto photo = std::dynamic_pointer_cast<ZVImageFile>(byName.value(QStringLiteral("a.jpg")));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), 80);
    EXPECT_EQ(photo->height(), 60);
    // The date is in milliseconds since the epoch. The expected value is built from local time, so
    // the check does not depend on the time zone of the machine.
    EXPECT_EQ(photo->dateTaken(), QDateTime(QDate(2016, 1, 2), QTime(3, 4, 5)).toMSecsSinceEpoch());
    EXPECT_EQ(photo->path(), TestPhone::phonePath(QStringLiteral("Pictures/a.jpg")));
    EXPECT_EQ(photo->mimeType(), QStringLiteral("image/jpeg"));
    auto song = std::dynamic_pointer_cast<ZVAudioFile>(byName.value(QStringLiteral("song.mp3")));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->title(), QStringLiteral("Tune"));
    EXPECT_EQ(song->artist(), QStringLiteral("Singer"));
    // The song was written with a length of 2 seconds. MP3 audio is stored in whole frames, so the
    // measured length is allowed to differ a little.
    EXPECT_NEAR(song->duration(), 2.0, 0.3);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVVideoFile>(byName.value(QStringLiteral("clip.mp4"))));
    EXPECT_TRUE(byName.value(QStringLiteral("Sub"))->isDirectory());
    EXPECT_FALSE(byName.value(QStringLiteral("readme.txt"))->isDirectory());
    // The size is in bytes, and "hi" has two.
    EXPECT_EQ(byName.value(QStringLiteral("readme.txt"))->size(), 2);
}

TEST(ListingTest, RefusesPathsOutsideThePhone)
{
    TestPhone phone;
    // The first path lies plainly elsewhere. The second starts inside the storage but its three
    // steps up reduce it to /etc, so a check of the prefix alone would let it pass. The third
    // reduces to /storage/emulated/1, a neighbour of the phone's storage.
    for (const QString &path : {QStringLiteral("/etc"), QStringLiteral("/storage/emulated/0/../../../etc"),
                                QStringLiteral("/storage/emulated/0/../1")}) {
        // A new Answer for each path keeps the arrived flag of the previous round from ending the
        // wait too early.
        Answer<ZVFileList> answer;
        phone.client().filesInDirectoryCallback(ZVDirectoryFile::directoryWithPath(path),
                                                [&](const ZVFileList &files, const Error &error) {
                                                    answer.value = files;
                                                    answer.error = error;
                                                    answer.arrived = true;
                                                });
        ASSERT_TRUE(waitFor([&] { return answer.arrived; }));
        // A refusal still reaches the callback, with an error and an empty list, so a caller
        // waiting for an answer is not left hanging.
        EXPECT_TRUE(answer.error) << path.toStdString();
        EXPECT_TRUE(answer.value.isEmpty());
    }
}

// Fetches the photo library twice from an unchanged phone. The first answer is checked for its
// contents and grouping, the second for giving the same media id to the same path.
TEST(LibraryTest, PhotoLibraryGroupsPhotosAndVideosIntoAlbumsWithStableIds)
{
    TestPhone phone;
    phone.writePhoto(QStringLiteral("DCIM/Camera/IMG_1.jpg"));
    phone.writePhoto(QStringLiteral("DCIM/Camera/IMG_2.jpg"));
    ZVDemoPhone::writeVideo(phone.local(QStringLiteral("DCIM/Camera/VID_1.mp4")), Qt::red);
    phone.writePhoto(QStringLiteral("Pictures/Weibo/w.jpg"));
    // The path reduces to Hidden/x.jpg, which puts this photo in the folder that the .nomedia
    // marker below is meant to hide.
    phone.writePhoto(QStringLiteral("Hidden/.nomedia/../x.jpg"));
    phone.write(QStringLiteral("Hidden/.nomedia"), "");
    phone.write(QStringLiteral("Documents/a.txt"), "t");

    // The callback refers to the local answer, so the wait must finish before the lambda returns a
    // copy of it. EXPECT_TRUE is used because the ASSERT macros return without a value and cannot
    // stand in a function that returns one.
    auto fetch = [&] {
        Answer<ZVFileListMap> answer;
        phone.client().fetchPhotoLibraryWithCallback([&](const ZVFileListMap &result, const Error &error) {
            answer.value = result;
            answer.error = error;
            answer.arrived = true;
        });
        EXPECT_TRUE(waitFor([&] { return answer.arrived; }));
        return answer;
    };
    const auto first = fetch();
    ASSERT_FALSE(first.error);
    const ZVFileList photos = first.value.value(QStringLiteral("photos"));
    // Two camera photos, one camera video and the Weibo picture make four: videos are part of the
    // "photos" list, while the text document is not.
    EXPECT_EQ(photos.size(), 4); // the folder marked .nomedia stays out
    const ZVFileList albums = first.value.value(QStringLiteral("albums"));
    ASSERT_EQ(albums.size(), 2);
    // The position matters here: the camera album is expected first, ahead of the Weibo one.
    auto camera = std::dynamic_pointer_cast<ZVImageAlbum>(albums.at(0));
    ASSERT_TRUE(camera);
    // An album's path has no trailing slash, unlike the path that cameraDir() returns.
    EXPECT_EQ(camera->path(), TestPhone::phonePath(QStringLiteral("DCIM/Camera")));
    EXPECT_EQ(camera->name(), QStringLiteral("Camera"));
    EXPECT_EQ(camera->children().size(), 3);

    const auto second = fetch();
    // Ids are matched by path and not by list position, so a different order in the second answer
    // would not matter.
    QMap<QString, qint64> ids;
    for (const ZVFilePtr &file : photos)
        ids.insert(file->path(), std::dynamic_pointer_cast<ZVVisualFile>(file)->mediaId());
    QSet<qint64> distinct;
    for (const ZVFilePtr &file : second.value.value(QStringLiteral("photos"))) {
        const qint64 id = std::dynamic_pointer_cast<ZVVisualFile>(file)->mediaId();
        // A path that the first fetch did not contain gives 0 from the map, so such a file fails
        // either this check or the next one, which demands a positive id.
        EXPECT_EQ(id, ids.value(file->path()));
        EXPECT_GT(id, 0);
        distinct.insert(id);
    }
    // Equal ids would collapse in the set, so a size of four shows that no two files share one.
    EXPECT_EQ(distinct.size(), 4);
}

TEST(LibraryTest, VideoLibrarySeparatesCameraVideosFromOtherFolders)
{
    // The first argument leaves the phone's figures at their defaults; the second gives it a card
    // from the start.
    TestPhone phone({}, true);
    ZVDemoPhone::writeVideo(phone.local(QStringLiteral("DCIM/Camera/a.mp4")), Qt::red);
    ZVDemoPhone::writeVideo(phone.sdLocal(QStringLiteral("DCIM/Camera/b.mp4")), Qt::red);
    ZVDemoPhone::writeVideo(phone.local(QStringLiteral("Movies/c.mp4")), Qt::red);
    // A photo beside the camera video, which must not raise the video counts.
    phone.writePhoto(QStringLiteral("DCIM/Camera/p.jpg"));
    Answer<ZVFileListMap> answer;
    phone.client().fetchVideoLibraryWithCallback([&](const ZVFileListMap &result, const Error &error) {
        answer.onMain = platform::Dispatch::isMainThread();
        answer.value = result;
        answer.error = error;
        answer.arrived = true;
    });
    ASSERT_TRUE(waitFor([&] { return answer.arrived; }));
    EXPECT_TRUE(answer.onMain);
    // The three videos are counted together here and then once each by place: a.mp4 under
    // "videos", b.mp4 under "sdcardVideos", and c.mp4 inside the one album for Movies under
    // "otherDirs".
    EXPECT_EQ(answer.value.value(QStringLiteral("allVideos")).size(), 3);
    EXPECT_EQ(answer.value.value(QStringLiteral("videos")).size(), 1);
    EXPECT_EQ(answer.value.value(QStringLiteral("sdcardVideos")).size(), 1);
    const ZVFileList others = answer.value.value(QStringLiteral("otherDirs"));
    ASSERT_EQ(others.size(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVVideoAlbum>(others.first()));
    EXPECT_EQ(others.first()->children().size(), 1);
}

TEST(LibraryTest, AudioLibraryReadsSongTagsAndGroupsAlbums)
{
    TestPhone phone;
    ZVDemoPhone::writeSong(phone.local(QStringLiteral("Music/one.mp3")), QStringLiteral("One"), QStringLiteral("A"),
                           QStringLiteral("Alpha"), 1, 1);
    ZVDemoPhone::writeSong(phone.local(QStringLiteral("Music/two.mp3")), QStringLiteral("Two"), QStringLiteral("A"),
                           QStringLiteral("Alpha"), 1, 2);
    // This song lies outside the Music folder and must still be found. It is also the only one by
    // B and on Beta, so three songs give two albums and two artists.
    ZVDemoPhone::writeSong(phone.local(QStringLiteral("Download/three.mp3")), QStringLiteral("Three"),
                           QStringLiteral("B"), QStringLiteral("Beta"), 1, 1);
    Answer<ZVFileListMap> answer;
    phone.client().fetchAudioLibraryWithCallback([&](const ZVFileListMap &result, const Error &error) {
        answer.value = result;
        answer.error = error;
        answer.arrived = true;
    });
    ASSERT_TRUE(waitFor([&] { return answer.arrived; }));
    ASSERT_FALSE(answer.error);
    EXPECT_EQ(answer.value.value(QStringLiteral("songs")).size(), 3);
    EXPECT_EQ(answer.value.value(QStringLiteral("albums")).size(), 2);
    EXPECT_EQ(answer.value.value(QStringLiteral("artists")).size(), 2);
    for (const ZVFilePtr &file : answer.value.value(QStringLiteral("songs"))) {
        auto song = std::dynamic_pointer_cast<ZVAudioFile>(file);
        ASSERT_TRUE(song);
        // Each song must point to an album object, and that object's name must agree with the
        // album name the song carries itself. The pointer is asserted first because the next line
        // dereferences it.
        ASSERT_TRUE(song->album());
        EXPECT_EQ(song->album()->name(), song->albumName());
    }
}

TEST(CountTest, CountsFilesOfEachPlace)
{
    TestPhone phone;
    // The root count should be 3: a.txt, b.txt and c.txt. Files in subfolders count, while folders
    // themselves and the hidden file do not. Download holds two of the three.
    phone.write(QStringLiteral("Download/a.txt"), "a");
    phone.write(QStringLiteral("Download/sub/b.txt"), "b");
    phone.write(QStringLiteral("Documents/c.txt"), "c");
    phone.write(QStringLiteral("Documents/.hidden"), "h");
    // The clipboard is prepared by writing its stored form directly, a JSON list with one map per
    // entry. The file lies beside the phone's storage, so it does not add to the root count.
    ZVPhoneFolder::writeJson(
        phone.path() + QStringLiteral("/clipboard.json"),
        QVariantList{QVariantMap{{QStringLiteral("text"), QStringLiteral("x")}, {QStringLiteral("timestamp"), 1}}});
    struct Count
    {
        bool arrived = false;
        // Starts at -1 so that a count of 0 can be told apart from a value that was not delivered.
        qint64 value = -1;
        Error error;
    } root, download, clipboard, sdcard;
    // Builds a callback tied to one Count. The reference capture binds to the caller's object and
    // not to the parameter, so it stays valid after this lambda has returned, for as long as that
    // Count lives.
    auto into = [](Count &count) {
        return [&count](qint64 value, const Error &error) {
            count.value = value;
            count.error = error;
            count.arrived = true;
        };
    };
    // All four requests go out before the wait, so their answers may come in any order; each one
    // has its own Count to write to.
    phone.client().countFilesInRoot(into(root));
    phone.client().countFilesInDownload(into(download));
    phone.client().countClipboards(into(clipboard));
    phone.client().countFilesInSDCardRoot(into(sdcard));
    ASSERT_TRUE(waitFor([&] { return root.arrived && download.arrived && clipboard.arrived && sdcard.arrived; }));
    EXPECT_EQ(root.value, 3);
    EXPECT_EQ(download.value, 2);
    EXPECT_EQ(clipboard.value, 1);
    // Without a card there is nothing to count.
    EXPECT_TRUE(sdcard.error);

    phone.folder().setSDCardPresent(true);
    // Opening for writing creates the file but not its parent folder, so the card's folder has to
    // exist by now. The file stays empty and still counts as one.
    QFile card(phone.sdLocal(QStringLiteral("x.txt")));
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.close();
    Count withCard;
    phone.client().countFilesInSDCardRoot(into(withCard));
    ASSERT_TRUE(waitFor([&] { return withCard.arrived; }));
    EXPECT_FALSE(withCard.error);
    EXPECT_EQ(withCard.value, 1);
}

TEST(SystemFileTest, ProtectsTheRootsAndTheAndroidFolder)
{
    TestPhone phone;
    auto &client = phone.client();
    EXPECT_TRUE(client.isSystemFileWithFile(client.rootDir()));
    EXPECT_TRUE(client.isSystemFileWithFilePath(TestPhone::phonePath(QStringLiteral("Android"))));
    // Protection extends to everything below the Android folder, not just to the folder itself.
    EXPECT_TRUE(client.isSystemFileWithFilePath(TestPhone::phonePath(QStringLiteral("Android/data/x"))));
    // Being a well-known folder is not enough for protection: the camera folder counts as
    // ordinary.
    EXPECT_FALSE(client.isSystemFileWithFile(client.cameraDir()));
    EXPECT_FALSE(client.isSystemFileWithFilePath(TestPhone::phonePath(QStringLiteral("Documents/a.txt"))));
    // Null is accepted and answered with false, so a false result does not tell the caller that a
    // file exists.
    EXPECT_FALSE(client.isSystemFileWithFile(nullptr));
}

// Checks that tag values arrive as text, whatever their type in the photo, and that a missing file
// gives a specific error.
TEST(ExifTest, ReadsThePhotosExifTagsOnTheMainThread)
{
    TestPhone phone;
    phone.writePhoto(QStringLiteral("DCIM/Camera/IMG_1.jpg"), QSize(120, 90));
    Answer<QVariantMap> answer;
    phone.client().exifForFileWithCallback(
        ZVFile::fileWithPath(TestPhone::phonePath(QStringLiteral("DCIM/Camera/IMG_1.jpg"))),
        [&](const QVariantMap &exif, const Error &error) {
            answer.onMain = platform::Dispatch::isMainThread();
            answer.value = exif;
            answer.error = error;
            answer.arrived = true;
        });
    ASSERT_TRUE(waitFor([&] { return answer.arrived; }));
    EXPECT_TRUE(answer.onMain);
    ASSERT_FALSE(answer.error);
    EXPECT_EQ(answer.value.value(QStringLiteral("Model")).toString(), QStringLiteral("Simulated Phone"));
    // The exposure time keeps its fraction form and is not turned into a decimal number.
    EXPECT_EQ(answer.value.value(QStringLiteral("ExposureTime")).toString(), QStringLiteral("1/60"));
    // The same moment that the listing test reads as milliseconds, here in EXIF's own notation
    // with colons in the date.
    EXPECT_EQ(answer.value.value(QStringLiteral("DateTimeOriginal")).toString(), QStringLiteral("2016:01:02 03:04:05"));
    // These two follow the 120 by 90 size given above; in EXIF, ImageLength is the height.
    EXPECT_EQ(answer.value.value(QStringLiteral("ImageWidth")).toString(), QStringLiteral("120"));
    EXPECT_EQ(answer.value.value(QStringLiteral("ImageLength")).toString(), QStringLiteral("90"));

    Answer<QVariantMap> missing;
    phone.client().exifForFileWithCallback(ZVFile::fileWithPath(TestPhone::phonePath(QStringLiteral("nothing.jpg"))),
                                           [&](const QVariantMap &, const Error &error) {
                                               missing.error = error;
                                               missing.arrived = true;
                                           });
    ASSERT_TRUE(waitFor([&] { return missing.arrived; }));
    // The code is compared, and not just the presence of an error, so that callers can tell a
    // missing file from other failures.
    EXPECT_EQ(missing.error.code(), ZVDeviceError::NotFound);
}

// Thumbnails are not passed to the callback. The client stores them in the file objects it was
// given, so the test keeps those objects and inspects them after both calls have answered.
TEST(ThumbnailTest, FillsEachFilesThumbnailOrMarksItsFailure)
{
    TestPhone phone;
    // Twice as wide as high, so a thumbnail that keeps the proportions within 256 pixels measures
    // at most 256 by 128.
    phone.writePhoto(QStringLiteral("DCIM/Camera/big.jpg"), QSize(1024, 512));
    ZVDemoPhone::writeVideo(phone.local(QStringLiteral("DCIM/Camera/clip.mp4")), Qt::green);
    // The name says video but the contents cannot be decoded, which brings about a failure for one
    // file of the batch.
    phone.write(QStringLiteral("DCIM/Camera/bare.mp4"), "not a video");
    const ZVFilePtr image = std::make_shared<ZVImageFile>(TestPhone::phonePath(QStringLiteral("DCIM/Camera/big.jpg")));
    const ZVFilePtr video = std::make_shared<ZVVideoFile>(TestPhone::phonePath(QStringLiteral("DCIM/Camera/clip.mp4")));
    const ZVFilePtr bare = std::make_shared<ZVVideoFile>(TestPhone::phonePath(QStringLiteral("DCIM/Camera/bare.mp4")));
    Answer<int> images;
    Answer<int> videos;
    const ZVOperationPtr op = phone.client().thumbnailsForImagesWithCallback({image}, [&](const Error &error) {
        images.error = error;
        images.arrived = true;
    });
    ASSERT_TRUE(op);
    // The good and the bad video travel in one request, to show that the failure of one does not
    // cost the other its thumbnail.
    phone.client().thumbnailsForVideoFilesWithCallback({video, bare}, [&](const Error &error) {
        videos.error = error;
        videos.arrived = true;
    });
    ASSERT_TRUE(waitFor([&] { return images.arrived && videos.arrived; }));
    EXPECT_FALSE(images.error);
    // A null image measures 0 by 0 and would satisfy both size checks that follow, so this check
    // is what gives them their worth.
    EXPECT_FALSE(image->thumbnailImage().isNull());
    EXPECT_LE(image->thumbnailImage().width(), 256);
    EXPECT_EQ(image->thumbnailImage().width(), 2 * image->thumbnailImage().height());
    EXPECT_EQ(image->getThumbnailError(), 0);
    EXPECT_FALSE(video->thumbnailImage().isNull());
    EXPECT_TRUE(bare->thumbnailImage().isNull());
    // The failure is recorded on the file itself: 1 marks a thumbnail that could not be made, 0
    // one that was.
    EXPECT_EQ(bare->getThumbnailError(), 1);
}

TEST(FolderOperationTest, CreatesAFolderAndReportsATakenName)
{
    TestPhone phone;
    Answer<ZVFilePtr> created;
    phone.client().createFolderAndFinishCallback(
        ZVDirectoryFile::directoryWithPath(TestPhone::phonePath(QStringLiteral("Documents/New"))),
        [&](const ZVFilePtr &file, const Error &error) {
            created.onMain = platform::Dispatch::isMainThread();
            created.value = file;
            created.error = error;
            created.arrived = true;
        });
    ASSERT_TRUE(waitFor([&] { return created.arrived; }));
    EXPECT_TRUE(created.onMain);
    ASSERT_FALSE(created.error);
    ASSERT_TRUE(created.value && created.value->isDirectory());
    // Looks at the disk as well, since the returned object alone would not prove that the folder
    // was made.
    EXPECT_TRUE(QFileInfo(phone.local(QStringLiteral("Documents/New"))).isDir());

    Answer<ZVFilePtr> again;
    // The same request again, now with the name taken. It must fail and hand back no file,
    // although a folder with that path exists.
    phone.client().createFolderAndFinishCallback(
        ZVDirectoryFile::directoryWithPath(TestPhone::phonePath(QStringLiteral("Documents/New"))),
        [&](const ZVFilePtr &file, const Error &error) {
            again.value = file;
            again.error = error;
            again.arrived = true;
        });
    ASSERT_TRUE(waitFor([&] { return again.arrived; }));
    // The error is recognized by this text within its description, so changing the wording would
    // break the check.
    EXPECT_TRUE(again.error.localizedDescription().contains(QStringLiteral("FILE_IO_TARGET_ALREADY_EXIST")));
    EXPECT_FALSE(again.value);
}

TEST(FolderOperationTest, RefusesFolderNamesThatLeaveThePhone)
{
    TestPhone phone;
    // The first path reduces to the parent of the storage, the second to the storage root itself,
    // and the third to /tmp/escape. None of them names a new folder inside the phone.
    for (const QString &path :
         {TestPhone::phonePath(QStringLiteral("..")), TestPhone::phonePath(QStringLiteral("a/..")),
          QStringLiteral("/storage/emulated/0/../../../tmp/escape")}) {
        Answer<ZVFilePtr> answer;
        phone.client().createFolderAndFinishCallback(ZVDirectoryFile::directoryWithPath(path),
                                                     [&](const ZVFilePtr &, const Error &error) {
                                                         answer.error = error;
                                                         answer.arrived = true;
                                                     });
        ASSERT_TRUE(waitFor([&] { return answer.arrived; }));
        EXPECT_TRUE(answer.error) << path.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(phone.path() + QStringLiteral("/escape")));
}

// The system's folders take no new folder from the computer: one made there
// could be neither renamed nor deleted. The storage roots still take them.
TEST(FolderOperationTest, RefusesNewFoldersInsideSystemFolders)
{
    TestPhone phone;
    // Android/data and LOST.DIR are made beforehand so that a refusal cannot be put down to a
    // missing parent folder.
    phone.write(QStringLiteral("Android/data/keep"), "k");
    QDir().mkpath(phone.local(QStringLiteral("LOST.DIR")));
    // Each case gives a path relative to the storage root and whether the folder should exist
    // afterwards. The last one shows that the name Android is special only at the top: inside
    // Documents it is an ordinary folder.
    const struct
    {
        const char *relative;
        bool created;
    } cases[] = {
        {"Android/data/New Folder", false}, {"Android/New Folder", false},
        {"LOST.DIR/New Folder", false},     {"New Folder", true},
        {"Documents/Android", true},
    };
    for (const auto &c : cases) {
        const QString relative = QString::fromUtf8(c.relative);
        Answer<ZVFilePtr> answer;
        phone.client().createFolderAndFinishCallback(ZVDirectoryFile::directoryWithPath(TestPhone::phonePath(relative)),
                                                     [&](const ZVFilePtr &file, const Error &error) {
                                                         answer.value = file;
                                                         answer.error = error;
                                                         answer.arrived = true;
                                                     });
        ASSERT_TRUE(waitFor([&] { return answer.arrived; })) << c.relative;
        // The disk is compared first for both outcomes; a refusal must leave nothing behind,
        // whatever the callback reports.
        EXPECT_EQ(QFileInfo(phone.local(relative)).isDir(), c.created) << c.relative;
        if (c.created) {
            EXPECT_FALSE(answer.error) << c.relative;
        } else {
            // The particular code matters, because a name that is taken is refused as well but for
            // another reason.
            EXPECT_EQ(answer.error.code(), ZVDeviceError::PermissionDenied) << c.relative;
            EXPECT_FALSE(answer.value) << c.relative;
        }
    }
    EXPECT_TRUE(QFileInfo::exists(phone.local(QStringLiteral("Android/data/keep"))));
}

TEST(RenameTest, RenamesAndUpdatesTheFileObject)
{
    TestPhone phone;
    phone.write(QStringLiteral("Documents/old.txt"), "content");
    // The test keeps this object because the rename is expected to change its path in place, not
    // to hand back a new file.
    const ZVFilePtr file = ZVFile::fileWithPath(TestPhone::phonePath(QStringLiteral("Documents/old.txt")));
    Answer<int> answer;
    phone.client().renameFileWithNameAndFinishCallback(file, QStringLiteral("new.txt"), [&](const Error &error) {
        answer.onMain = platform::Dispatch::isMainThread();
        answer.error = error;
        answer.arrived = true;
    });
    ASSERT_TRUE(waitFor([&] { return answer.arrived; }));
    EXPECT_TRUE(answer.onMain);
    ASSERT_FALSE(answer.error);
    EXPECT_EQ(file->path(), TestPhone::phonePath(QStringLiteral("Documents/new.txt")));
    // The contents show that the file was moved under its new name and not created afresh.
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("Documents/new.txt"))), QByteArray("content"));
    EXPECT_FALSE(QFileInfo::exists(phone.local(QStringLiteral("Documents/old.txt"))));
}

TEST(RenameTest, RefusesUnsafeNamesTakenNamesAndSystemItems)
{
    TestPhone phone;
    phone.write(QStringLiteral("Documents/a.txt"), "a");
    // Occupies the name that one of the cases below tries to take.
    phone.write(QStringLiteral("Documents/b.txt"), "b");
    phone.write(QStringLiteral("Android/data/keep"), "k");
    // Four names are invalid in themselves: an empty one, the parent folder, one with path
    // separators, and one with a zero character in the middle, where functions that take C strings
    // would stop and see just "x". The other two are well formed but meet a taken name and a
    // system folder.
    const struct
    {
        QString path;
        QString name;
        qint64 code;
    } cases[] = {
        {QStringLiteral("Documents/a.txt"), QString(), ZVDeviceError::InvalidName},
        {QStringLiteral("Documents/a.txt"), QStringLiteral(".."), ZVDeviceError::InvalidName},
        {QStringLiteral("Documents/a.txt"), QStringLiteral("../../escape.txt"), ZVDeviceError::InvalidName},
        {QStringLiteral("Documents/a.txt"), QString(QStringLiteral("x") + QChar(u'\0') + QStringLiteral("y")),
         ZVDeviceError::InvalidName},
        {QStringLiteral("Documents/a.txt"), QStringLiteral("b.txt"), ZVDeviceError::AlreadyExists},
        {QStringLiteral("Android"), QStringLiteral("Droid"), ZVDeviceError::PermissionDenied},
    };
    for (const auto &c : cases) {
        Answer<int> answer;
        phone.client().renameFileWithNameAndFinishCallback(ZVFile::fileWithPath(TestPhone::phonePath(c.path)), c.name,
                                                           [&](const Error &error) {
                                                               answer.error = error;
                                                               answer.arrived = true;
                                                           });
        ASSERT_TRUE(waitFor([&] { return answer.arrived; }));
        EXPECT_EQ(answer.error.code(), c.code) << c.name.toStdString();
    }
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("Documents/a.txt"))), QByteArray("a"));
    // Had the rename replaced the existing file, b.txt would now read "a".
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("Documents/b.txt"))), QByteArray("b"));
    EXPECT_TRUE(QFileInfo::exists(phone.local(QStringLiteral("Android/data/keep"))));
}

TEST(ClipboardTest, PostsReadsDeletesAndClearsEntries)
{
    TestPhone phone;
    // Takes the callback's success flag and not merely its arrival, so a failed post leaves it
    // false and the wait below fails.
    bool posted = false;
    phone.client().postClipboardWithCallback(QStringLiteral("first"), [&](bool ok, const Error &) { posted = ok; });
    ASSERT_TRUE(waitFor([&] { return posted; }));
    // Without this reset the flag would still be true from the first post and the next wait would
    // end at once. Posting one after the other also fixes the order of the entries.
    posted = false;
    phone.client().postClipboardWithCallback(QStringLiteral("second"), [&](bool ok, const Error &) { posted = ok; });
    ASSERT_TRUE(waitFor([&] { return posted; }));

    Answer<QList<ZVClipboardPtr>> entries;
    auto read = [&] {
        // The same Answer serves several reads, so it is cleared first; otherwise the old arrived
        // flag would end the wait and the previous list would be checked again.
        entries = {};
        phone.client().getClipboardWithCallback([&](const QList<ZVClipboardPtr> &list, const Error &error) {
            entries.onMain = platform::Dispatch::isMainThread();
            entries.value = list;
            entries.error = error;
            entries.arrived = true;
        });
        return waitFor([&] { return entries.arrived; });
    };
    ASSERT_TRUE(read());
    EXPECT_TRUE(entries.onMain);
    ASSERT_EQ(entries.value.size(), 2);
    // The entry posted last comes first in the list.
    EXPECT_EQ(entries.value.first()->stringContent(), QStringLiteral("second"));

    bool deleted = false;
    // Deletion takes an entry object obtained from a read, not its text. The older entry has to
    // survive it.
    phone.client().deleteClipboardsWithCallback({entries.value.first()}, [&](bool ok, const Error &) { deleted = ok; });
    ASSERT_TRUE(waitFor([&] { return deleted; }));
    ASSERT_TRUE(read());
    ASSERT_EQ(entries.value.size(), 1);
    EXPECT_EQ(entries.value.first()->stringContent(), QStringLiteral("first"));

    bool cleared = false;
    phone.client().clearClipboardWithCallback([&](bool ok, const Error &) { cleared = ok; });
    ASSERT_TRUE(waitFor([&] { return cleared; }));
    ASSERT_TRUE(read());
    EXPECT_TRUE(entries.value.isEmpty());
}

} // namespace

namespace {

TEST(AudioPlayTest, CopiesASongForThePlayerAndAnswersItsAddress)
{
    TestPhone phone;
    ZVDemoPhone::writeSong(phone.local(QStringLiteral("Music/a.mp3")), QStringLiteral("A"), QStringLiteral("B"),
                           QStringLiteral("C"), 1);
    // The player's folder is a temporary folder separate from the phone, so the song really has to
    // be copied across.
    testsupport::TempDir player;
    // The test does not create the cache subfolder itself, yet the copy must arrive there.
    const QString local = player.filePath(QStringLiteral("cache/a.mp3"));
    auto song = std::make_shared<ZVAudioFile>(TestPhone::phonePath(QStringLiteral("Music/a.mp3")));
    // This call has no callback: it returns the address directly, and the copy is complete by
    // then, since the next lines read it.
    const QUrl url = phone.client().downloadAudioPlayUrlToLocalPath(song, local);
    EXPECT_EQ(url, QUrl::fromLocalFile(local));
    EXPECT_EQ(testsupport::readFile(local), testsupport::readFile(phone.local(QStringLiteral("Music/a.mp3"))));
    auto missing = std::make_shared<ZVAudioFile>(TestPhone::phonePath(QStringLiteral("Music/none.mp3")));
    // Failure is reported by an empty address, as there is no error to inspect, and no partial
    // file may remain at the target.
    EXPECT_TRUE(
        phone.client().downloadAudioPlayUrlToLocalPath(missing, player.filePath(QStringLiteral("n.mp3"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(player.filePath(QStringLiteral("n.mp3"))));
}

} // namespace
