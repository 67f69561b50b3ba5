// The demo phone of the application's default run: made once when no phone
// exists, with photos, songs, videos and documents the pages can show.

#include "PhoneTestSupport.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVideoFile.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zvtest;
using platform::Error;
using testsupport::TempDir;
using testsupport::waitFor;

namespace {

// The two calls run against an empty phones directory. The first hands back the path of the phone
// it made; the second also succeeds but leaves its out string empty. A caller therefore tells
// "made now" from "already there" by that string, not by the return value.
TEST(DemoPhoneTest, IsCreatedOnceWhenNoPhoneExists)
{
    TempDir phones;
    // Points the phones directory at the temporary folder, so the empty start is certain and the
    // user's own phones are left out. It has to be set before the first createIfNeeded.
    qputenv("ZORVIA_PHONES_DIR", phones.path().toUtf8());
    QString created;
    ASSERT_TRUE(ZVDemoPhone::createIfNeeded(&created));
    EXPECT_EQ(created, phones.filePath(ZVDemoPhone::DemoFolderName));
    EXPECT_TRUE(ZVPhoneFolder(created).isPhone());
    // The sidebar lists a phone by its friendly name and the sync prompts
    // name it by its phone name: the demo phone is one phone to the user.
    const QVariantMap identity = ZVPhoneFolder(created).identity();
    EXPECT_EQ(identity.value(QStringLiteral("friendlyName")).toString(), QStringLiteral("Demo Phone"));
    EXPECT_EQ(identity.value(QStringLiteral("phoneName")), identity.value(QStringLiteral("friendlyName")));
    QString again;
    ASSERT_TRUE(ZVDemoPhone::createIfNeeded(&again));
    EXPECT_TRUE(again.isEmpty());
    // Counts the folders on disk as well, since an empty out string alone would not show that the
    // second call made nothing.
    EXPECT_EQ(QDir(phones.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    qunsetenv("ZORVIA_PHONES_DIR");
}

TEST(DemoPhoneTest, PhonesOfTheEarlierFolderMoveOverWithTheirFilesInsteadOfANewDemoPhone)
{
    TempDir data;
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    // The move concerns the default location, so no override may be in force; the temporary data
    // home keeps that default away from the user's real data.
    qunsetenv("ZORVIA_PHONES_DIR");
    const QString earlier = data.filePath(QStringLiteral("Orvello/Tandemo/SimulatedPhones/Demo Phone"));
    ASSERT_TRUE(ZVDemoPhone::create(earlier));
    // A freshly made demo phone would not hold this file. Finding it at the new place later proves
    // that the folder itself moved and was not made anew.
    ASSERT_TRUE(
        ZVDemoPhone::writeTextFile(earlier + QStringLiteral("/storage/Download/mine.txt"), QStringLiteral("kept")));

    QString created;
    ASSERT_TRUE(ZVDemoPhone::createIfNeeded(&created));
    EXPECT_TRUE(created.isEmpty()) << "a second demo phone was made beside the user's";
    const QString moved = ZVPhoneFolder::phonesDirectory() + QStringLiteral("/Demo Phone");
    EXPECT_TRUE(ZVPhoneFolder(moved).isPhone());
    EXPECT_EQ(testsupport::readFile(moved + QStringLiteral("/storage/Download/mine.txt")), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(earlier));

    // A later start with both folders present leaves both alone.
    ASSERT_TRUE(ZVDemoPhone::create(earlier));
    ZVPhoneFolder::adoptEarlierPhonesDirectory();
    EXPECT_TRUE(ZVPhoneFolder(earlier).isPhone());
    EXPECT_TRUE(ZVPhoneFolder(moved).isPhone());
    // qgetenv gives an empty value for a variable that was not set, so this may leave it set but
    // empty, which the XDG rules treat like unset.
    qputenv("XDG_DATA_HOME", savedData);
}

TEST(DemoPhoneTest, HoldsDatedPhotosTaggedSongsVideosWithPostersAndDocuments)
{
    TempDir dir;
    const QString path = dir.filePath(QStringLiteral("demo"));
    ASSERT_TRUE(ZVDemoPhone::create(path));
    // The transport is given to the device directly, so no device manager and no watching of
    // folders takes part in this test.
    auto transport = std::make_shared<ZVSimulatedPhone>(path);
    auto device = ZVUSBDevicePtr::create(1);
    device->setTransport(transport);
    ZVDeviceClient client(device);

    ZVFileListMap photos, songs;
    bool photosDone = false, songsDone = false;
    // Both callbacks write to locals by reference, so the test waits for both flags before it
    // reads the maps.
    client.fetchPhotoLibraryWithCallback([&](const ZVFileListMap &result, const Error &) {
        photos = result;
        photosDone = true;
    });
    client.fetchAudioLibraryWithCallback([&](const ZVFileListMap &result, const Error &) {
        songs = result;
        songsDone = true;
    });
    ASSERT_TRUE(waitFor([&] { return photosDone && songsDone; }, 10000));

    int images = 0, videos = 0;
    for (const ZVFilePtr &file : photos.value(QStringLiteral("photos"))) {
        // The photo library mixes pictures and videos in one list; only the concrete class of each
        // entry tells them apart.
        if (auto image = std::dynamic_pointer_cast<ZVImageFile>(file)) {
            ++images;
            EXPECT_GT(image->dateTaken(), 0) << image->path().toStdString();
            EXPECT_GT(image->width(), 0);
        } else if (std::dynamic_pointer_cast<ZVVideoFile>(file)) {
            ++videos;
        }
    }
    EXPECT_GE(images, 6);
    EXPECT_GE(videos, 2);
    bool cameraAlbum = false;
    for (const ZVFilePtr &album : photos.value(QStringLiteral("albums")))
        cameraAlbum = cameraAlbum || album->path() == QStringLiteral("/storage/emulated/0/DCIM/Camera");
    EXPECT_TRUE(cameraAlbum);

    // The exact count also keeps the loop below from passing on an empty list.
    ASSERT_EQ(songs.value(QStringLiteral("songs")).size(), 3);
    for (const ZVFilePtr &file : songs.value(QStringLiteral("songs"))) {
        auto song = std::dynamic_pointer_cast<ZVAudioFile>(file);
        ASSERT_TRUE(song);
        EXPECT_FALSE(song->title().isEmpty());
        EXPECT_FALSE(song->artist().isEmpty());
        EXPECT_GT(song->duration(), 1.0);
    }

    // The file object is built from its path alone. The request reports only an error to the
    // callback and puts the picture into this same object, which is why the thumbnail is read from
    // it afterwards.
    const ZVFilePtr video = std::make_shared<ZVVideoFile>(QStringLiteral("/storage/emulated/0/Movies/Holiday.mp4"));
    bool thumbDone = false;
    client.thumbnailsForVideosWithCallback({video}, [&](const Error &) { thumbDone = true; });
    ASSERT_TRUE(waitFor([&] { return thumbDone; }));
    EXPECT_FALSE(video->thumbnailImage().isNull());
    // QFileInfo gives size 0 for a file that does not exist, so this one check covers both a
    // missing and an empty document.
    EXPECT_TRUE(QFileInfo(ZVPhoneFolder(path).storagePath() + QStringLiteral("/Documents/Guide.pdf")).size() > 0);
}

} // namespace
