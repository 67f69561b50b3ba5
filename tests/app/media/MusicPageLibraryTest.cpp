// What the music page makes of a library without a window: artists and
// genres regrouped from songs and albums, the songs table's order for each
// column with its tie-breaks, where a genre's export goes, and where a grid
// refresh re-opens the expanded album.

#include "media/ZVAudioViewController.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVArtist.h"
#include "zorviacore/ZVAudioAlbum.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The tags of one song before Library turns them into a phone file. For genre a null string means
// the tag is absent, which is not the same as an empty one.
struct Song
{
    QString title, artist, album, genre;
    qint64 year = 0;
    double duration = 0;
    qint64 track = 0;
    quint64 size = 0;
    QString folder = QStringLiteral("Music");
    QString file; // file name; the title with ".mp3" when empty
};

// The short form for tests that do not care about length, track or size. A null artist pointer
// gives a null string, while "" gives an empty one, so both kinds of missing artist can be built.
Song song(const char *title, const char *artist, const char *album, QString genre = {}, qint64 year = 0)
{
    Song s;
    s.title = QString::fromUtf8(title);
    s.artist = artist ? QString::fromUtf8(artist) : QString();
    s.album = QString::fromUtf8(album);
    s.genre = genre;
    s.year = year;
    return s;
}

// The full form for sorting, where every column needs a value. The genre comes as plain text here,
// so "" would mean an empty genre and not an absent one.
Song timed(const char *title, const char *artist, const char *album, const char *genre, qint64 year, double duration,
           qint64 track, quint64 size, const char *folder, const char *file)
{
    Song s = song(title, artist, album, QString::fromUtf8(genre), year);
    s.duration = duration;
    s.track = track;
    s.size = size;
    s.folder = QString::fromUtf8(folder);
    s.file = QString::fromUtf8(file);
    return s;
}

// A library of phone files: songs with their albums as the phone lists them.
class Library
{
public:
    // Goes through the songs once, making a file and a model for each and an album when its name
    // first appears. files and models therefore share their index with the given list.
    explicit Library(const QList<Song> &songs)
    {
        for (const Song &s : songs) {
            const QString name = s.file.isEmpty() ? s.title + QStringLiteral(".mp3") : s.file;
            auto file = std::make_shared<ZVAudioFile>(QStringLiteral("/storage/emulated/0/%1/%2").arg(s.folder, name));
            file->setName(name);
            file->setTitle(s.title);
            file->setArtist(s.artist);
            // Skipped for a null genre so that the file's tag stays unset, which is what the genre
            // regrouping test relies on.
            if (!s.genre.isNull())
                file->setGenre(s.genre);
            file->setYear(s.year);
            file->setDuration(s.duration);
            file->setTrack(s.track);
            file->setSize(s.size);
            // Looks the album up or adds an empty slot for it. The reference stays good for the
            // rest of this pass because nothing else is inserted into the hash before the next
            // song.
            auto &album = albums[s.album];
            if (!album) {
                album = std::make_shared<ZVAudioAlbum>();
                album->setName(s.album);
                // The id comes from the name, so songs of one album share it. The mask keeps the
                // low 24 bits, which makes it a non-negative number up to 16777215.
                album->setAlbumId(qint64(qHash(s.album)) & 0xffffff);
                // The album takes the year of the first song that names it; later songs do not
                // change it. In the sorting library, album A gets 2001 from "Intro" although
                // "Zulu" has year 0.
                album->setYear(s.year);
                // A QHash has no useful order, so the names are also noted as they first appear.
                albumOrder.append(s.album);
            }
            file->setAlbum(album);
            file->setAlbumId(album->albumId());
            // The list is read, extended and set again, so the album ends up with its songs in the
            // order they were given.
            ZVFileList children = album->children();
            children.append(file);
            album->setChildren(children);
            files.append(file);
            models.append(ZVAudioViewModel::initWithAudioFileWithClient(file, nullptr));
        }
        // Done after the loop, when every album has its full set of songs, and in the order the
        // albums were first named.
        for (const QString &name : std::as_const(albumOrder))
            albumList.append(albums.value(name));
    }

    QHash<QString, std::shared_ptr<ZVAudioAlbum>> albums;
    QStringList albumOrder;
    ZVFileList albumList;
    ZVFileList files;
    QList<ZVAudioViewModelPtr> models;
};

QStringList titlesOf(const QList<ZVAudioViewModelPtr> &songs)
{
    QStringList titles;
    for (const ZVAudioViewModelPtr &song : songs)
        titles << song->title();
    return titles;
}

// Reads an album's titles in its own order, whichever of the two kinds an entry is. The cast of a
// phone file is valid because the files in these libraries are made as ZVAudioFile.
QStringList songTitles(const ZVAudioAlbumViewModelPtr &album)
{
    QStringList titles;
    for (const ZVAudioAlbumViewModel::Song &entry : album->songs()) {
        if (const auto *model = std::get_if<ZVAudioViewModelPtr>(&entry))
            titles << (*model)->title();
        else if (const auto *file = std::get_if<ZVFilePtr>(&entry))
            titles << std::static_pointer_cast<ZVAudioFile>(*file)->title();
    }
    return titles;
}

} // namespace

TEST(MusicPageRegroupTest, AnAlbumOfTwoArtistsIsListedUnderEachWithOnlyThatArtistsSongs)
{
    // "Duets" mixes two artists, Ann also has a newer album, and the two "Loose" songs lack an
    // artist in different ways, one null and one empty.
    const Library library({
        song("One", "Ann", "Duets", {}, 2001),
        song("Two", "bob", "Duets", {}, 2001),
        song("Three", "Ann", "Duets", {}, 2001),
        song("Four", "Ann", "Later", {}, 2010),
        song("Five", nullptr, "Loose", {}, 1999),
        song("Six", "", "Loose", {}, 1999),
    });
    const QList<ZVAudioArtistViewModelPtr> artists =
        ZVAudioViewController::regroupArtists(library.models, library.albumList, nullptr);
    const QString unknown = platform::L(QStringLiteral("Unknown Artist"));
    ASSERT_EQ(artists.size(), 3);
    // In the order of each artist's first song.
    EXPECT_EQ(artists.at(0)->artistName(), QStringLiteral("Ann"));
    EXPECT_EQ(artists.at(1)->artistName(), QStringLiteral("bob"));
    EXPECT_EQ(artists.at(2)->artistName(), unknown);

    // Ann comes first because "One" is hers. Her part of "Duets" must hold "One" and "Three" but
    // not bob's "Two".
    const auto &ann = artists.at(0);
    ASSERT_EQ(ann->albums().size(), 2);
    EXPECT_EQ(ann->albums().at(0)->name(), QStringLiteral("Later")) << "newest year first";
    EXPECT_EQ(songTitles(ann->albums().at(0)), QStringList{QStringLiteral("Four")});
    EXPECT_EQ(songTitles(ann->albums().at(1)), (QStringList{QStringLiteral("One"), QStringLiteral("Three")}));
    // The artist's own file lists the songs in library order, so "Four" comes last here although
    // its album is the first of the two above.
    QStringList annSongs;
    for (const ZVFilePtr &song : ann->zvfile()->children())
        annSongs << std::static_pointer_cast<ZVAudioFile>(song)->title();
    EXPECT_EQ(annSongs, (QStringList{QStringLiteral("One"), QStringLiteral("Three"), QStringLiteral("Four")}));

    ASSERT_EQ(artists.at(1)->albums().size(), 1);
    EXPECT_EQ(songTitles(artists.at(1)->albums().first()), QStringList{QStringLiteral("Two")});
    // Absent and empty artists are one unknown artist holding both songs.
    ASSERT_EQ(artists.at(2)->albums().size(), 1);
    EXPECT_EQ(songTitles(artists.at(2)->albums().first()),
              (QStringList{QStringLiteral("Five"), QStringLiteral("Six")}));
    // The phone's own album is left whole.
    EXPECT_EQ(library.albums.value(QStringLiteral("Duets"))->children().size(), 3);
}

TEST(MusicPageRegroupTest, GenresAreSortedByNameAndHoldOneAlbumEntryPerAlbum)
{
    // Five of the six songs are on "North" but spread over different genres, so an album entry has
    // to be limited to the songs of its genre. "D" has an empty genre and "E" has none.
    const Library library({
        song("A", "Ann", "North", QStringLiteral("rock")),
        song("B", "Ann", "North", QStringLiteral("rock")),
        song("C", "Ann", "Blue", QStringLiteral("rock")),
        song("D", "Ann", "North", QStringLiteral("")),
        song("E", "Ann", "North", QString()),
        song("F", "Ann", "North", QStringLiteral("Jazz")),
    });
    // The names are sorted without regard to case. With the English texts, a plain comparison
    // would put the capital U of the unknown genre ahead of "rock".
    const QList<ZVGenreViewModelPtr> genres = ZVAudioViewController::regroupGenres(library.files, nullptr);
    QStringList names;
    for (const ZVGenreViewModelPtr &genre : genres)
        names << genre->name();
    // The absent genre is not collected; the empty one is named.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Jazz"), QStringLiteral("rock"),
                                  platform::L(QStringLiteral("Unknown Genres"))}));
    const ZVGenreViewModelPtr rock = genres.at(1);
    EXPECT_EQ(rock->songs().size(), 3);
    // Three rock songs make two album entries, as "A" and "B" share one. "Blue" precedes "North"
    // although a song of "North" came first.
    ASSERT_EQ(rock->albums().size(), 2);
    EXPECT_EQ(rock->albums().at(0)->name(), QStringLiteral("Blue"));
    // "D" and "F" are on the same phone album but belong to other genres, so they must not show up
    // here.
    EXPECT_EQ(songTitles(rock->albums().at(1)), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

namespace {

// A column, its direction and the titles in the order expected. "Intro" and "intro" differ in case
// so that a result tells which of the two tied songs came first.
struct SortCase
{
    const char *name;
    const char *column;
    bool descending;
    std::vector<const char *> expected;
};

// Ties on purpose: "Intro"/"intro" by two artists, two songs of one length,
// year, size and track, a song without a year.
QList<Song> sortFixture()
{
    // Zed's "intro" stands before Amy's "Intro", so an order that merely kept ties as they came
    // would fail the cases where the artist decides.
    return {
        timed("intro", "Zed", "B", "pop", 2001, 200, 2, 10, "Music", "a.mp3"),
        timed("Intro", "Amy", "A", "Pop", 2001, 200, 2, 10, "Music", "c.flac"),
        timed("Zulu", "Amy", "A", "Pop", 0, 90, 9, 30, "Other", "b.wav"),
        timed("Alpha", "bob", "C", "jazz", 1999, 300, 1, 20, "Music", "d.mp3"),
    };
}

class MusicPageSortTest : public ::testing::TestWithParam<SortCase>
{
};

} // namespace

TEST_P(MusicPageSortTest, TheColumnOrdersTheSongsWithItsTieBreaks)
{
    const SortCase c = GetParam();
    const Library library(sortFixture());
    // The column arrives as text and the answer is optional, so it is checked for a value before
    // it is used.
    const auto sorted =
        ZVAudioViewController::sortingArrayWithIdentifier(library.models, QLatin1String(c.column), c.descending);
    ASSERT_TRUE(sorted.has_value());
    QStringList expected;
    for (const char *title : c.expected)
        expected << QString::fromUtf8(title);
    EXPECT_EQ(titlesOf(*sorted), expected);
}

// With descending false, time, year, size and track put the largest value first: lengths run 300,
// 200, 200, 90. Descending true is the exact reverse, ties included. File names decide
// "displaypath": a.mp3, b.wav, c.flac, d.mp3, so the "Other" folder does not push "Zulu" to the
// end. Genre goes by character code, which places "Pop" before "jazz" and "jazz" before "pop",
// while titles and artists ignore case.
INSTANTIATE_TEST_SUITE_P(
    Columns, MusicPageSortTest,
    ::testing::Values(SortCase{"NameThenArtist", "name", false, {"Alpha", "Intro", "intro", "Zulu"}},
                      SortCase{"NameDescendingReversesTiesToo", "name", true, {"Zulu", "intro", "Intro", "Alpha"}},
                      SortCase{"ArtistThenTitle", "artist", false, {"Intro", "Zulu", "Alpha", "intro"}},
                      SortCase{"AlbumThenArtistThenTitle", "album", false, {"Intro", "Zulu", "intro", "Alpha"}},
                      SortCase{"TimeLongestFirst", "time", false, {"Alpha", "Intro", "intro", "Zulu"}},
                      SortCase{"TimeDescendingShortestFirst", "time", true, {"Zulu", "intro", "Intro", "Alpha"}},
                      SortCase{"YearLatestFirstUnknownLast", "year", false, {"Intro", "intro", "Alpha", "Zulu"}},
                      SortCase{"FileNameNotPath", "displaypath", false, {"intro", "Zulu", "Intro", "Alpha"}},
                      SortCase{"SizeLargestFirst", "displayfilesize", false, {"Zulu", "Alpha", "Intro", "intro"}},
                      SortCase{"KindPlainThenArtist", "kind", false, {"Intro", "Alpha", "intro", "Zulu"}},
                      SortCase{"GenrePlainIsCaseSensitive", "genre", false, {"Intro", "Zulu", "Alpha", "intro"}},
                      SortCase{"TrackHighestFirst", "track", false, {"Zulu", "Intro", "intro", "Alpha"}}),
    testsupport::CaseName());

TEST(MusicPageSortTest, AColumnTheTableDoesNotSortByGivesNoOrder)
{
    const Library library(sortFixture());
    // An unsortable column gives no list at all, which lets a caller tell it apart from a library
    // that is empty or already in order.
    EXPECT_FALSE(ZVAudioViewController::sortingArrayWithIdentifier(library.models, QStringLiteral("bitrate"), false)
                     .has_value());
}

namespace {

// A genre name used as a folder name, and whether it may become a folder below the chosen one.
struct FolderCase
{
    const char *name;
    QString subfolder;
    bool inSubfolder;
};

class MusicPageExportFolderTest : public ::testing::TestWithParam<FolderCase>
{
};

} // namespace

TEST_P(MusicPageExportFolderTest, AGenreNamesASubFolderOnlyWhenItIsOnePlainName)
{
    const FolderCase c = GetParam();
    testsupport::TempDir chosen;
    // The name is either used whole or not at all. A refused name is not repaired, and the export
    // goes straight into the chosen folder.
    const QString folder = ZVAudioViewController::exportFolderForSubfolder(chosen.path(), c.subfolder);
    if (c.inSubfolder) {
        // An accepted name adds exactly one level, so "Jazz" gives the chosen folder followed by
        // "/Jazz".
        EXPECT_EQ(folder, QDir(chosen.path()).filePath(c.subfolder));
    } else {
        EXPECT_EQ(folder, chosen.path());
    }
    // Never outside the chosen folder.
    EXPECT_TRUE(QDir::cleanPath(folder).startsWith(QDir::cleanPath(chosen.path())));
}

// Spaces and "&" are fine in a name. Refused are the empty name, the two dot names, names with a
// slash and names with control characters such as a line break. The absolute path matters because
// QDir::filePath returns an absolute name unchanged, which would drop the chosen folder
// altogether.
INSTANTIATE_TEST_SUITE_P(Names, MusicPageExportFolderTest,
                         ::testing::Values(FolderCase{"PlainName", QStringLiteral("Jazz"), true},
                                           FolderCase{"NameWithSpaces", QStringLiteral("Hip Hop & Soul"), true},
                                           FolderCase{"Empty", QString(), false},
                                           FolderCase{"Parent", QStringLiteral(".."), false},
                                           FolderCase{"Current", QStringLiteral("."), false},
                                           FolderCase{"ClimbsOut", QStringLiteral("../../etc"), false},
                                           FolderCase{"Nested", QStringLiteral("a/b"), false},
                                           FolderCase{"Absolute", QStringLiteral("/tmp/x"), false},
                                           FolderCase{"NewLine", QStringLiteral("Rock\nRoll"), false},
                                           FolderCase{"Escape", QStringLiteral("Rock\x1b"), false}),
                         testsupport::CaseName());

TEST(MusicPageAlbumsTest, AGridRefreshFindsTheExpandedAlbumByNameAndNothingWhenItIsGone)
{
    // Two albums of one song each, so "North" is at position 0 and "South" at 1, the order in
    // which they were first named.
    const Library library({song("A", "Ann", "North"), song("B", "Ann", "South")});
    QList<ZVAudioAlbumViewModelPtr> albums;
    for (const ZVFilePtr &album : library.albumList)
        albums << ZVAudioAlbumViewModel::initWithAlbumFileWithClient(album, nullptr);
    // Asks for "South" because the second place shows that the name was really searched for and
    // not just the first album taken.
    EXPECT_EQ(ZVAudioViewController::expandedAlbumPosition(albums, QStringLiteral("South")), 1);
    // A missing album gives no value instead of a number, since 0 is a real position and could not
    // stand for "not found".
    EXPECT_FALSE(ZVAudioViewController::expandedAlbumPosition(albums, QStringLiteral("West")).has_value());
    // An empty grid is an ordinary input, with the same answer as a name that is not there.
    EXPECT_FALSE(ZVAudioViewController::expandedAlbumPosition({}, QStringLiteral("North")).has_value());
}
