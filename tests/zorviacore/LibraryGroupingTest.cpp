// How the libraries group their files: every album holds exactly the files of
// its group, the same file objects the flat list holds, in the listing's
// order, and carries the dates of its files. Checked on phones with several
// groups interleaved in the listing, so a group that is built up from pieces
// shows if it loses or repeats a file.

#include "PhoneTestSupport.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVImageAlbum.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

using namespace zvtest;
using platform::Error;
using testsupport::waitFor;

namespace {

ZVFileListMap fetch(TestPhone &phone, void (ZVDeviceClient::*call)(ZVDeviceClient::LibraryCallback))
{
    bool arrived = false;
    ZVFileListMap library;
    Error failure;
    (phone.client().*call)([&](const ZVFileListMap &result, const Error &error) {
        library = result;
        failure = error;
        arrived = true;
    });
    EXPECT_TRUE(waitFor([&] { return arrived; }));
    EXPECT_FALSE(failure);
    return library;
}

void setModified(const QString &localPath, const QDateTime &when)
{
    QFile file(localPath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// The files of the flat list whose key is the given one, in list order.
template <typename Key>
ZVFileList filesWith(const ZVFileList &all, const QString &key, const Key &keyOf)
{
    ZVFileList files;
    for (const ZVFilePtr &file : all)
        if (keyOf(file) == key)
            files.append(file);
    return files;
}

} // namespace

TEST(LibraryGroupingTest, EachPhotoAlbumHoldsExactlyItsFolderInListingOrderWithItsNewestDate)
{
    TestPhone phone;
    const QDateTime base(QDate(2021, 5, 1), QTime(12, 0), Qt::UTC);
    const QStringList folders{QStringLiteral("DCIM/Camera"), QStringLiteral("Pictures/Trips"),
                              QStringLiteral("DCIM/Screens")};
    for (int i = 0; i < 30; ++i) {
        const QString folder = folders.at(i % folders.size());
        const QString relative = QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 2, 10, QLatin1Char('0'));
        phone.writePhoto(relative);
        // The newest file of each folder is not its last one.
        setModified(phone.local(relative), base.addSecs(i == 4 || i == 5 || i == 6 ? 100000 + i : i));
    }
    const ZVFileListMap library = fetch(phone, &ZVDeviceClient::fetchPhotoLibraryWithCallback);
    const ZVFileList photos = library.value(QStringLiteral("photos"));
    ASSERT_EQ(photos.size(), 30);
    const ZVFileList albums = library.value(QStringLiteral("albums"));
    ASSERT_EQ(albums.size(), 3);

    QStringList albumPaths;
    for (const ZVFilePtr &album : albums) {
        albumPaths << album->path();
        const ZVFileList expected = filesWith(photos, album->path(), [](const ZVFilePtr &file) {
            return NSStringZVPath::stringByDeletingLastPathComponent(file->path());
        });
        ASSERT_EQ(expected.size(), 10) << album->path().toStdString();
        EXPECT_EQ(album->children(), expected) << album->path().toStdString();
        QDateTime newest;
        for (const ZVFilePtr &file : expected)
            newest = std::max(newest, file->modifiedDate());
        EXPECT_EQ(album->modifiedDate(), newest) << album->path().toStdString();
        EXPECT_EQ(album->createdDate(), expected.first()->createdDate());
    }
    // Albums in path order.
    QStringList sorted = albumPaths;
    sorted.sort();
    EXPECT_EQ(albumPaths, sorted);

    // A second fetch builds new albums: the first answer's albums keep their files.
    const ZVFileListMap again = fetch(phone, &ZVDeviceClient::fetchPhotoLibraryWithCallback);
    for (const ZVFilePtr &album : albums)
        EXPECT_EQ(album->children().size(), 10);
    EXPECT_NE(again.value(QStringLiteral("albums")).first(), albums.first());
}

TEST(LibraryGroupingTest, SongsAreGroupedByAlbumAndByArtistWithoutLossOrRepeat)
{
    TestPhone phone;
    const QStringList artists{QStringLiteral("Ann"), QStringLiteral("Bo")};
    const QStringList albums{QStringLiteral("North"), QStringLiteral("South"), QStringLiteral("East")};
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(ZVDemoPhone::writeSong(phone.local(QStringLiteral("Music/song%1.mp3").arg(i)),
                                           QStringLiteral("Song %1").arg(i), artists.at(i % 2), albums.at(i % 3), 1,
                                           i + 1));
    }
    const ZVFileListMap library = fetch(phone, &ZVDeviceClient::fetchAudioLibraryWithCallback);
    const ZVFileList songs = library.value(QStringLiteral("songs"));
    ASSERT_EQ(songs.size(), 12);

    const auto albumOf = [](const ZVFilePtr &file) {
        return std::dynamic_pointer_cast<ZVAudioFile>(file)->albumName();
    };
    const auto artistOf = [](const ZVFilePtr &file) { return std::dynamic_pointer_cast<ZVAudioFile>(file)->artist(); };
    const ZVFileList albumEntries = library.value(QStringLiteral("albums"));
    ASSERT_EQ(albumEntries.size(), 3);
    for (const ZVFilePtr &entry : albumEntries) {
        const ZVFileList expected = filesWith(songs, entry->name(), albumOf);
        EXPECT_EQ(expected.size(), 4);
        EXPECT_EQ(entry->children(), expected) << entry->name().toStdString();
        for (const ZVFilePtr &song : expected)
            EXPECT_EQ(std::dynamic_pointer_cast<ZVAudioFile>(song)->album(), entry);
    }
    const ZVFileList artistEntries = library.value(QStringLiteral("artists"));
    ASSERT_EQ(artistEntries.size(), 2);
    for (const ZVFilePtr &entry : artistEntries) {
        const ZVFileList expected = filesWith(songs, entry->name(), artistOf);
        EXPECT_EQ(expected.size(), 6);
        EXPECT_EQ(entry->children(), expected) << entry->name().toStdString();
    }
}
