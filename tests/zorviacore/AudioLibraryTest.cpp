// The phone's music library as the music pages get it: songs grouped into
// albums (with name, artist, year and an id that stays the same across scans
// and clients) and artists, answered on the main thread; and the album
// pictures, found embedded in a song or beside it, answered on the main
// thread.

#include "PhoneTestSupport.h"
#include "support/CaseName.h"
#include "zorviacore/ZVArtist.h"
#include "zorviacore/ZVAudioAlbum.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDemoSongs.h"

#include <QBuffer>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

using namespace zvtest;
using platform::Error;
using testsupport::waitFor;

namespace {

// The image is one flat colour because the artwork test tells by colour alone where an album's
// picture was found: red is embedded in a song, blue lies beside the songs, green lies in another
// folder. The buffer writes straight into the returned array, so no file is made.
QByteArray picture(const QColor &color, const char *format = "PNG", QSize size = QSize(40, 40))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Leaving out the artwork gives empty bytes, which stands for a song with no embedded picture.
ZVDemoSongs::Tags tags(const QString &title, const QString &artist, const QString &album, int year,
                       const QByteArray &artwork = {})
{
    ZVDemoSongs::Tags t;
    t.title = title;
    t.artist = artist;
    t.album = album;
    t.year = year;
    t.genre = QStringLiteral("Pop");
    t.artwork = artwork;
    return t;
}

// The flag starts false, so an answer that never comes cannot pass the thread check.
struct Library
{
    ZVFileListMap map;
    Error error;
    bool onMain = false;
};

// Turns the callback into a return value by waiting for it. The wait uses EXPECT because ASSERT
// cannot be used in a function that returns a value; on a timeout the failure is recorded and a
// default Library goes back, whose empty map then fails the callers' counts.
Library fetchLibrary(ZVDeviceClient &client)
{
    Library library;
    bool arrived = false;
    client.fetchAudioLibraryWithCallback([&](const ZVFileListMap &result, const Error &error) {
        library.map = result;
        library.error = error;
        // Read inside the callback, as the thread that delivers the answer is the one in question.
        library.onMain = QThread::currentThread() == qApp->thread();
        arrived = true;
    });
    EXPECT_TRUE(waitFor([&] { return arrived; }));
    return library;
}

// Null means either that no entry has the name or that the first entry with it is not an album;
// later entries of the same name are not looked at.
ZVAudioAlbumPtr albumNamed(const ZVFileList &albums, const QString &name)
{
    for (const ZVFilePtr &entry : albums)
        if (entry->name() == name)
            return std::dynamic_pointer_cast<ZVAudioAlbum>(entry);
    return nullptr;
}

} // namespace

TEST(AudioLibraryTest, AlbumsCarryNameArtistYearAndSongsAndArriveOnTheMainThread)
{
    TestPhone phone;
    ASSERT_TRUE(
        ZVDemoSongs::writeSong(phone.local(QStringLiteral("Music/a1.wav")), 200,
                               tags(QStringLiteral("One"), QStringLiteral("Ann"), QStringLiteral("North"), 2001)));
    // The second North song lies in Download, not Music, so the two can only meet in one album
    // through their tags, not through a shared folder.
    ASSERT_TRUE(
        ZVDemoSongs::writeSong(phone.local(QStringLiteral("Download/a2.wav")), 200,
                               tags(QStringLiteral("Two"), QStringLiteral("Ann"), QStringLiteral("North"), 2001)));
    ASSERT_TRUE(
        ZVDemoSongs::writeSong(phone.local(QStringLiteral("Music/b1.wav")), 200,
                               tags(QStringLiteral("Three"), QStringLiteral("Bo"), QStringLiteral("South"), 1999)));

    const Library library = fetchLibrary(phone.client());
    ASSERT_FALSE(library.error);
    EXPECT_TRUE(library.onMain);
    // The exact counts here rely on the test phone having no songs but the three written above.
    EXPECT_EQ(library.map.value(QStringLiteral("songs")).size(), 3);
    const ZVFileList albums = library.map.value(QStringLiteral("albums"));
    ASSERT_EQ(albums.size(), 2);
    const ZVAudioAlbumPtr north = albumNamed(albums, QStringLiteral("North"));
    ASSERT_TRUE(north);
    EXPECT_EQ(north->artist(), QStringLiteral("Ann"));
    EXPECT_EQ(north->year(), 2001);
    ASSERT_EQ(north->children().size(), 2);
    for (const ZVFilePtr &child : north->children()) {
        auto song = std::dynamic_pointer_cast<ZVAudioFile>(child);
        ASSERT_TRUE(song);
        // Compares shared pointers, so each song must lead back to this very album object, not to
        // another one with the same name.
        EXPECT_EQ(song->album(), north);
        EXPECT_EQ(song->albumName(), QStringLiteral("North"));
    }
    const ZVFileList artists = library.map.value(QStringLiteral("artists"));
    // Three songs but two artists: Ann's two songs must share a single entry, and Bo has the
    // other.
    ASSERT_EQ(artists.size(), 2);
    for (const ZVFilePtr &artist : artists)
        EXPECT_TRUE(std::dynamic_pointer_cast<ZVArtist>(artist)) << artist->name().toStdString();
}

TEST(AudioLibraryTest, AlbumIdsStayTheSameAcrossScansClientsAndAddedSongs)
{
    TestPhone phone;
    ASSERT_TRUE(
        ZVDemoSongs::writeSong(phone.local(QStringLiteral("Music/a.wav")), 100,
                               tags(QStringLiteral("A"), QStringLiteral("Ann"), QStringLiteral("North"), 2001)));
    ASSERT_TRUE(ZVDemoSongs::writeSong(phone.local(QStringLiteral("Music/b.wav")), 100,
                                       tags(QStringLiteral("B"), QStringLiteral("Bo"), QStringLiteral("South"), 2002)));
    const ZVFileList first = fetchLibrary(phone.client()).map.value(QStringLiteral("albums"));
    const qint64 north = albumNamed(first, QStringLiteral("North"))->albumId();
    const qint64 south = albumNamed(first, QStringLiteral("South"))->albumId();
    // Without this, an id that was the same for every album would pass the comparisons after the
    // second scan.
    EXPECT_NE(north, south);

    // East sorts before North and South, and Alarms before Music. Were ids mere positions in a
    // sorted list, North and South would move from 0 and 1 to 1 and 2, and the checks below would
    // catch it.
    ASSERT_TRUE(ZVDemoSongs::writeSong(phone.local(QStringLiteral("Alarms/c.wav")), 100,
                                       tags(QStringLiteral("C"), QStringLiteral("Cy"), QStringLiteral("East"), 2003)));
    // A client of its own, as in a later run.
    ZVDeviceClient other(phone.device());
    const ZVFileList again = fetchLibrary(other).map.value(QStringLiteral("albums"));
    ASSERT_EQ(again.size(), 3);
    EXPECT_EQ(albumNamed(again, QStringLiteral("North"))->albumId(), north);
    EXPECT_EQ(albumNamed(again, QStringLiteral("South"))->albumId(), south);
    other.cleanUpForQuit();
}

TEST(AudioLibraryTest, AudioDirIsThePhonesMusicFolder)
{
    TestPhone phone;
    ASSERT_TRUE(phone.client().audioDir());
    // Only the paths are compared, so the two calls may hand out different objects for the folder.
    EXPECT_EQ(phone.client().audioDir()->path(), phone.client().musicDir()->path());
}

namespace {

struct ArtworkCase
{
    const char *name;
    // Which of the album's two songs carries an embedded picture (0: none).
    int embeddedIn;
    // Must not be null: the test reads the first character to learn whether to write a cover at
    // all.
    const char *coverFileName; // beside the first song; empty: none
    QColor expected;           // invalid: no picture
};

class AudioAlbumArtworkTest : public ::testing::TestWithParam<ArtworkCase>
{
};

} // namespace

TEST_P(AudioAlbumArtworkTest, AlbumPictureComesFromTheSongsOrTheirFolder)
{
    const ArtworkCase c = GetParam();
    TestPhone phone;
    // The embedded picture is 600 by 300 so that the size limit checked further down has something
    // to shrink; the 40 by 40 covers would pass it untouched.
    ASSERT_TRUE(
        ZVDemoSongs::writeSong(phone.local(QStringLiteral("Music/Album/1.wav")), 100,
                               tags(QStringLiteral("1"), QStringLiteral("Ann"), QStringLiteral("Al"), 2001,
                                    c.embeddedIn == 1 ? picture(Qt::red, "JPEG", QSize(600, 300)) : QByteArray())));
    ASSERT_TRUE(
        ZVDemoSongs::writeSong(phone.local(QStringLiteral("Music/Album/2.wav")), 100,
                               tags(QStringLiteral("2"), QStringLiteral("Ann"), QStringLiteral("Al"), 2001,
                                    c.embeddedIn == 2 ? picture(Qt::red, "JPEG", QSize(600, 300)) : QByteArray())));
    // The cover holds PNG bytes whatever its name says, so a file called cover.jpg has to be read
    // by its content and not by its extension.
    if (*c.coverFileName)
        phone.write(QStringLiteral("Music/Album/") + QLatin1String(c.coverFileName), picture(Qt::blue));
    // A decoy with a proper cover name in a folder without songs. Taken by mistake, it would show
    // as green in the rows that expect a picture and as a non-null image in those that expect
    // none.
    phone.write(QStringLiteral("Music/Elsewhere/cover.jpg"), picture(Qt::green, "JPEG"));

    const ZVFileList albums = fetchLibrary(phone.client()).map.value(QStringLiteral("albums"));
    ASSERT_EQ(albums.size(), 1);
    const auto album = std::dynamic_pointer_cast<ZVAudioAlbum>(albums.first());
    bool arrived = false, onMain = false;
    Error failure;
    // The callback brings only an error; the pictures themselves are put into the album objects
    // passed in, which is why the album fetched above is examined after the answer.
    phone.client().thumbnailsAudioAlbumsWithCallback(albums, [&](const Error &error) {
        failure = error;
        onMain = QThread::currentThread() == qApp->thread();
        arrived = true;
    });
    ASSERT_TRUE(waitFor([&] { return arrived; }));
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(failure);
    // Finding no picture does not fail the request, as the error was just checked to be unset. The
    // album itself records the lack, as thumbnail error 1 with neither image nor bytes.
    if (!c.expected.isValid()) {
        EXPECT_TRUE(album->thumbnailImage().isNull());
        EXPECT_TRUE(album->thumbnailData().isEmpty());
        EXPECT_EQ(album->getThumbnailError(), 1);
        return;
    }
    const QImage image = album->thumbnailImage();
    ASSERT_FALSE(image.isNull());
    // Bounds the longer side, so a 600 by 300 picture that keeps its shape comes out at no more
    // than 256 by 128.
    EXPECT_LE(std::max(image.width(), image.height()), 256);
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    // JPEG is lossy, so the channels may drift a little. A margin of 30 still keeps the colours
    // apart, since red and blue differ by 255 in two channels.
    EXPECT_NEAR(centre.red(), c.expected.red(), 30);
    EXPECT_NEAR(centre.green(), c.expected.green(), 30);
    EXPECT_NEAR(centre.blue(), c.expected.blue(), 30);
    // The bytes kept are the picture as JPEG.
    EXPECT_FALSE(QImage::fromData(album->thumbnailData(), "JPEG").isNull());
}

// The first three rows fix the order of the search: the first song's own picture, then a cover in
// its folder, then a later song's picture. With a picture in song 2 the result is blue while
// cover.jpg is there and red once it is not. The remaining rows settle which file names count as
// covers.
INSTANTIATE_TEST_SUITE_P(Places, AudioAlbumArtworkTest,
                         ::testing::Values(ArtworkCase{"EmbeddedWinsOverCover", 1, "cover.jpg", QColor(Qt::red)},
                                           ArtworkCase{"CoverOfTheFirstSongWinsOverALaterSongsPicture", 2, "cover.jpg",
                                                       QColor(Qt::blue)},
                                           ArtworkCase{"ALaterSongsPictureWhenTheFirstHasNone", 2, "", QColor(Qt::red)},
                                           ArtworkCase{"CoverBesideTheSong", 0, "cover.jpg", QColor(Qt::blue)},
                                           ArtworkCase{"FolderPictureBesideTheSong", 0, "Folder.png", QColor(Qt::blue)},
                                           ArtworkCase{"NoPictureAnywhere", 0, "", QColor()},
                                           ArtworkCase{"OtherFileNamesAreNotCovers", 0, "holiday.jpg", QColor()}),
                         testsupport::CaseName());
