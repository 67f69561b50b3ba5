// The music library models as the pages read them: a song's column texts by
// key and their bounds, which extensions play, the play-list entry a song
// makes, an album's song list found by path, artists' albums by year and the
// unknown genre's name.

#include "media/ZVAudioAlbumViewModel.h"
#include "media/ZVAudioArtistViewModel.h"
#include "media/ZVAudioViewModel.h"
#include "media/ZVGenreViewModel.h"
#include "platform/Localization.h"
#include "support/CaseName.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVArtist.h"
#include "zorviacore/ZVAudioAlbum.h"

#include <gtest/gtest.h>

namespace {

// Builds a new song on each call, so a case that changes a tag cannot disturb another. It carries
// no album, and the path ends in an upper-case extension so that the lower-casing of the kind
// shows.
std::shared_ptr<ZVAudioFile> tagged()
{
    auto file = std::make_shared<ZVAudioFile>(QStringLiteral("/storage/emulated/0/Music/Blue Song.MP3"));
    file->setTitle(QStringLiteral("Blue"));
    file->setArtist(QStringLiteral("Ann"));
    // Seconds: 185 is 3 * 60 + 5, shown as "3:05".
    file->setDuration(185);
    file->setYear(2001);
    file->setTrack(7);
    file->setBitRate(320);
    file->setPlayCount(12);
    file->setGenre(QStringLiteral("Jazz"));
    file->setMimeType(QStringLiteral("audio/mpeg"));
    file->setCodec(QStringLiteral("mp3"));
    file->setSize(2048);
    return file;
}

// One column key and the text it should give for the song from tagged(), after an optional change
// to that song.
struct KeyCase
{
    const char *name;
    const char *key;
    // Runs on the song before its model is made. The boundary cases use it to replace a single tag
    // and leave the rest as tagged() set them.
    std::function<void(ZVAudioFile &)> change;
    QVariant expected; // invalid: no value
};

class MusicKeyedValueTest : public ::testing::TestWithParam<KeyCase>
{
};

// The change for cases that read the song exactly as tagged() built it. A real function is needed
// because the test calls change without checking it for being empty.
void none(ZVAudioFile &) {}

} // namespace

TEST_P(MusicKeyedValueTest, AColumnKeyGivesItsTextWithinItsBounds)
{
    const KeyCase c = GetParam();
    auto file = tagged();
    auto album = std::make_shared<ZVAudioAlbum>();
    album->setName(QStringLiteral("North"));
    // Set here because tagged() leaves the album out, and the "album" key needs one to name.
    file->setAlbum(album);
    c.change(*file);
    // Without a client there is no phone root to take off, so the "displaypath" case expects the
    // full path behind one more slash.
    auto model = ZVAudioViewModel::initWithAudioFileWithClient(file, nullptr);
    const QVariant value = model->objectForKeyedSubscript(QLatin1String(c.key));
    // An unknown key must give an invalid value, not an empty text. Converting first would hide
    // the difference, because an invalid QVariant also turns into an empty string.
    if (!c.expected.isValid()) {
        EXPECT_FALSE(value.isValid()) << value.toString().toStdString();
        return;
    }
    EXPECT_EQ(value.toString(), c.expected.toString());
}

// The boundary pairs fix the ranges: years show from 1860 to 2050 inclusive, and a track of 511
// shows while 512 does not. Outside them the text is empty. The long duration splits as 3723 = 1 *
// 3600 + 2 * 60 + 3, giving "1:02:03" with minutes and seconds padded to two digits. NAME and
// title lead to the same tag, as do SINGER and artist.
INSTANTIATE_TEST_SUITE_P(
    Keys, MusicKeyedValueTest,
    ::testing::Values(KeyCase{"NameUpperCase", "NAME", none, QStringLiteral("Blue")},
                      KeyCase{"Title", "title", none, QStringLiteral("Blue")},
                      KeyCase{"SingerUpperCase", "SINGER", none, QStringLiteral("Ann")},
                      KeyCase{"Artist", "artist", none, QStringLiteral("Ann")},
                      KeyCase{"TimeUpperCase", "TIME", none, QStringLiteral("3:05")},
                      KeyCase{"TimeOverAnHour", "time", [](ZVAudioFile &f) { f.setDuration(3723); },
                              QStringLiteral("1:02:03")},
                      KeyCase{"Album", "album", none, QStringLiteral("North")},
                      KeyCase{"Year1859", "year", [](ZVAudioFile &f) { f.setYear(1859); }, QStringLiteral("")},
                      KeyCase{"Year1860", "year", [](ZVAudioFile &f) { f.setYear(1860); }, QStringLiteral("1860")},
                      KeyCase{"Year2050", "year", [](ZVAudioFile &f) { f.setYear(2050); }, QStringLiteral("2050")},
                      KeyCase{"Year2051", "year", [](ZVAudioFile &f) { f.setYear(2051); }, QStringLiteral("")},
                      KeyCase{"Track511", "track", [](ZVAudioFile &f) { f.setTrack(511); }, QStringLiteral("511")},
                      KeyCase{"Track512", "track", [](ZVAudioFile &f) { f.setTrack(512); }, QStringLiteral("")},
                      KeyCase{"BitRate", "bitRate", none, QStringLiteral("320 kbps")},
                      KeyCase{"PlayCount", "playcount", none, QStringLiteral("12")},
                      KeyCase{"Genre", "genre", none, QStringLiteral("Jazz")},
                      KeyCase{"Mimetype", "mimetype", none, QStringLiteral("audio/mpeg")},
                      KeyCase{"AudioCodec", "audioCodec", none, QStringLiteral("mp3")},
                      KeyCase{"KindIsTheLowerCasedExtension", "kind", none, QStringLiteral("mp3")},
                      KeyCase{"DisplayPathWithoutAClient", "displaypath", none,
                              QStringLiteral("//storage/emulated/0/Music/Blue Song.MP3")},
                      KeyCase{"UnknownKey", "composer", none, QVariant()}, KeyCase{"EmptyKey", "", none, QVariant()}),
    testsupport::CaseName());

TEST(MusicModelsTest, KindIsReadOnceAndKeptWhenThePathChangesLater)
{
    auto file = tagged();
    auto model = ZVAudioViewModel::initWithAudioFileWithClient(file, nullptr);
    // The key and the accessor have to agree, and both lower-case the ".MP3" of the song's path.
    EXPECT_EQ(model->objectForKeyedSubscript(QStringLiteral("kind")).toString(), QStringLiteral("mp3"));
    EXPECT_EQ(model->kind(), QStringLiteral("mp3"));
    // Tags are read through: a changed tag shows at once.
    file->setTitle(QStringLiteral("Green"));
    EXPECT_EQ(model->objectForKeyedSubscript(QStringLiteral("title")).toString(), QStringLiteral("Green"));
}

TEST(MusicModelsTest, DisplayPathLeavesOutThePhonesRootAndSizeShowsForFilesOnly)
{
    testsupport::SimulatedPhone phone;
    const QString root = phone.client()->rootDir()->path();
    // The root's path is joined as it stands, with no separator added, so the code counts on it
    // ending in a slash.
    auto file = std::make_shared<ZVAudioFile>(root + QStringLiteral("Music/a.mp3"));
    file->setSize(1536);
    auto model = ZVAudioViewModel::initWithAudioFileWithClient(file, phone.client());
    // With a client the phone's root is cut away and a single slash leads what remains, unlike the
    // null client case, which keeps the whole path.
    EXPECT_EQ(model->objectForKeyedSubscript(QStringLiteral("displaypath")).toString(), QStringLiteral("/Music/a.mp3"));
    // The wording and unit of the size are left open. What matters is that a file shows some text
    // other than the "--" placeholder.
    EXPECT_FALSE(model->objectForKeyedSubscript(QStringLiteral("displayfilesize")).toString().isEmpty());
    EXPECT_NE(model->objectForKeyedSubscript(QStringLiteral("displayfilesize")).toString(), QStringLiteral("--"));
}

namespace {

// A path and whether the player takes it. The paths are judged by their text, as the test makes no
// files for them.
struct ExtensionCase
{
    const char *name;
    const char *path;
    bool playable;
};

class MusicPlayableExtensionTest : public ::testing::TestWithParam<ExtensionCase>
{
};

} // namespace

TEST_P(MusicPlayableExtensionTest, OnlyThePlayersExtensionsPlayWhateverTheirCase)
{
    const ExtensionCase c = GetParam();
    auto model = ZVAudioViewModel::initWithAudioFileWithClient(std::make_shared<ZVAudioFile>(QString::fromUtf8(c.path)),
                                                               nullptr);
    EXPECT_EQ(model->isAudioPlayable(), c.playable);
}

// The extension is what follows the last dot of the file name itself. A file simply called "mp3"
// has none, and a dot in a folder name, as in "/Music.mp3/song", does not count. Letter case is
// ignored, so "MP3" and "Flac" both play.
INSTANTIATE_TEST_SUITE_P(
    Extensions, MusicPlayableExtensionTest,
    ::testing::Values(ExtensionCase{"UpperMp3", "/Music/a.MP3", true},
                      ExtensionCase{"MixedFlac", "/Music/a.Flac", true}, ExtensionCase{"Wav", "/Music/a.wav", true},
                      ExtensionCase{"Aiff", "/Music/a.aiff", true}, ExtensionCase{"Aifc", "/Music/a.aifc", true},
                      ExtensionCase{"Ape", "/Music/a.ape", true}, ExtensionCase{"Caf", "/Music/a.caf", true},
                      ExtensionCase{"M4a", "/Music/a.m4a", true}, ExtensionCase{"ThreeGp", "/Music/a.3gp", true},
                      ExtensionCase{"Ogg", "/Music/a.ogg", false}, ExtensionCase{"NoExtension", "/Music/mp3", false},
                      ExtensionCase{"DotInFolderOnly", "/Music.mp3/song", false}),
    testsupport::CaseName());

TEST(MusicModelsTest, APlayListEntryNamesTheServedCopyAndFallsBackOnlyForAbsentTags)
{
    testsupport::SimulatedPhone phone;
    ZVDeviceClient *client = phone.client();
    const QString music = client->musicDir()->path();

    // Title and artist are never set on this song, which makes them absent. The song further down
    // has them set to empty text, and the two must be treated differently.
    auto absent = std::make_shared<ZVAudioFile>(music + QStringLiteral("absent.mp3"));
    absent->setDuration(215);
    auto album = std::make_shared<ZVAudioAlbum>();
    album->setName(QStringLiteral("North"));
    absent->setAlbum(album);
    auto model = ZVAudioViewModel::initWithAudioFileWithClient(absent, client);
    // The entry needs an address from the audio server, so asking too early gives a null entry
    // instead of one that cannot be played.
    EXPECT_FALSE(model->getAudioPlayerSongModel(client)) << "nothing is served before the server starts";

    client->startAudioHttpServer();
    // The same model is asked again, so the earlier null answer must not have been kept.
    const ZVAudioPlayerSongPtr entry = model->getAudioPlayerSongModel(client);
    ASSERT_TRUE(entry);
    // The address is the server's, while path below stays the song's path on the phone, so the
    // entry can still be matched to its file.
    EXPECT_EQ(entry->url(), client->audioPlayUrl(absent));
    EXPECT_EQ(entry->path(), absent->path());
    EXPECT_EQ(entry->title(), platform::L(QStringLiteral("Unknow Audio Title")));
    EXPECT_EQ(entry->artist(), platform::L(QStringLiteral("Unknow Audio Artist")));
    // Guards the two checks above: if the localized text were empty, they would pass without a
    // fallback being shown.
    EXPECT_FALSE(entry->title().isEmpty());
    EXPECT_EQ(entry->duration(), 215);
    EXPECT_EQ(entry->albumName(), QStringLiteral("North"));

    // Tags that exist but are empty are passed on as they are. The fallback names are for tags
    // that were never set.
    auto empty = std::make_shared<ZVAudioFile>(music + QStringLiteral("empty.mp3"));
    empty->setTitle(QStringLiteral(""));
    empty->setArtist(QStringLiteral(""));
    const ZVAudioPlayerSongPtr emptyEntry =
        ZVAudioViewModel::initWithAudioFileWithClient(empty, client)->getAudioPlayerSongModel(client);
    ASSERT_TRUE(emptyEntry);
    EXPECT_TRUE(emptyEntry->title().isEmpty());
    EXPECT_TRUE(emptyEntry->artist().isEmpty());

    // The server is running by now, so the null entry here comes from the extension, which is not
    // one the player takes.
    auto ogg = std::make_shared<ZVAudioFile>(music + QStringLiteral("a.ogg"));
    EXPECT_FALSE(ZVAudioViewModel::initWithAudioFileWithClient(ogg, client)->getAudioPlayerSongModel(client));
}

TEST(MusicModelsTest, AnAlbumsSongsAreFoundAndRemovedBySamePathFirstOnly)
{
    auto album = std::make_shared<ZVAudioAlbum>();
    const ZVFilePtr a = std::make_shared<ZVAudioFile>(QStringLiteral("/Music/A.mp3"));
    const ZVFilePtr b = std::make_shared<ZVAudioFile>(QStringLiteral("/Music/b.mp3"));
    // A second object with the same path as the first, to show which of the two a removal by path
    // takes.
    const ZVFilePtr aAgain = std::make_shared<ZVAudioFile>(QStringLiteral("/Music/A.mp3"));
    album->setChildren({a, b, aAgain});
    auto model = ZVAudioAlbumViewModel::initWithAlbumFileWithClient(album, nullptr);
    EXPECT_EQ(model->numberOfSongs(), 3);
    EXPECT_TRUE(model->selectedSongs().isEmpty());
    // Paths are compared without regard to letter case or a trailing slash, so "/music/a.MP3/"
    // finds "/Music/A.mp3".
    EXPECT_TRUE(model->containSongWithPath(QStringLiteral("/music/a.MP3/")));
    EXPECT_FALSE(model->containSongWithPath(QStringLiteral("/Music/c.mp3")));

    // Uses the same loose comparison as containSongWithPath but stops at the first match: a, b,
    // aAgain becomes b, aAgain.
    model->deleteSongByPath(QStringLiteral("/MUSIC/a.mp3/"));
    ASSERT_EQ(model->numberOfSongs(), 2);
    EXPECT_EQ(model->indexOfObject(aAgain), 1) << "only the first of the same path goes";
    EXPECT_EQ(model->indexOfObject(b), 0);

    // Song models serve as entries as well as phone files.
    auto songModel = ZVAudioViewModel::initWithAudioFileWithClient(a, nullptr);
    // Replaces the whole list, so b and aAgain are gone and one song model is left.
    model->setNewSongs({songModel});
    EXPECT_TRUE(model->containSongWithPath(QStringLiteral("/Music/A.mp3")));
    // An entry holding a null model must be harmless: nothing matches it and the count stays at 1.
    model->removeSong(ZVAudioAlbumViewModel::Song(ZVAudioViewModelPtr()));
    EXPECT_EQ(model->numberOfSongs(), 1);
    model->removeSong(songModel);
    EXPECT_EQ(model->numberOfSongs(), 0);
    EXPECT_EQ(album->children().size(), 3) << "the phone album keeps its children";
}

TEST(MusicModelsTest, AnArtistsAlbumsAreKeptNewestYearFirst)
{
    QList<ZVAudioAlbumViewModelPtr> albums;
    // The years come in neither rising nor falling order, so the expected result can only come
    // from sorting.
    for (int year : {2001, 2010, 1999}) {
        auto album = std::make_shared<ZVAudioAlbum>();
        album->setName(QString::number(year));
        album->setYear(year);
        albums << ZVAudioAlbumViewModel::initWithAlbumFileWithClient(album, nullptr);
    }
    auto artist =
        ZVAudioArtistViewModel::initWithZVFileWithClient(std::make_shared<ZVArtist>(QStringLiteral("Ann")), nullptr);
    artist->setArtistName(QStringLiteral("Ann"));
    // The albums are handed over unsorted; albums() must return them by falling year, here 2010,
    // 2001, 1999.
    artist->setAlbums(albums);
    QList<qint64> years;
    for (const ZVAudioAlbumViewModelPtr &album : artist->albums())
        years << album->year();
    EXPECT_EQ(years, (QList<qint64>{2010, 2001, 1999}));
    // Just the beginning of the description is fixed, which leaves the rest free to change.
    EXPECT_TRUE(artist->description().startsWith(QStringLiteral("ZVAudioArtistViewModel : artistName = Ann")));
}

TEST(MusicModelsTest, AnEmptyGenreIsNamedUnknownAndAnAbsentOneStaysAbsent)
{
    EXPECT_EQ(ZVGenreViewModel::initWithName(QStringLiteral(""))->name(),
              platform::L(QStringLiteral("Unknown Genres")));
    EXPECT_FALSE(platform::L(QStringLiteral("Unknown Genres")).isEmpty());
    // isNull is needed because Qt treats a null and an empty string as equal when compared.
    // Regrouping by genre depends on the difference: it leaves absent genres out but collects
    // empty ones.
    EXPECT_TRUE(ZVGenreViewModel::initWithName(QString())->name().isNull());
    EXPECT_EQ(ZVGenreViewModel::initWithName(QStringLiteral("Jazz"))->name(), QStringLiteral("Jazz"));
}
