/*
 * Presents one phone audio file as a model for lists and for the player. The song fields are not
 * stored: accessors read them from the wrapped file at each call, and fall back to a default value
 * when that file is not an audio file. List code asks by string key and gets display text built on
 * those accessors, while playback asks for a player song, which exists only for a playable
 * extension and a URL from the client.
 */
#include "media/ZVAudioViewModel.h"

#include "Categories/NSString+Format.h"
#include "platform/Localization.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVAlbum.h"

std::shared_ptr<ZVAudioViewModel> ZVAudioViewModel::initWithAudioFileWithClient(const ZVFilePtr &file,
                                                                                ZVDeviceClient *client)
{
    auto model = ZVViewModel::create<ZVAudioViewModel>();
    model->setZvfile(file);
    model->setClient(client);
    return model;
}

ZVAudioViewModel::ZVAudioViewModel() = default;

// The cast gives null both for no file and for a file of another kind, so callers test the result
// before reading from it.
ZVAudioFilePtr ZVAudioViewModel::audioFile() const
{
    return std::dynamic_pointer_cast<ZVAudioFile>(zvfile());
}

// The local shared pointer keeps the file alive during the read. Without an audio file the result
// is Type(): a null string, 0 or a null pointer.
#define ZV_AUDIO_FIELD(Type, name, read)                                                                               \
    Type ZVAudioViewModel::name() const                                                                                \
    {                                                                                                                  \
        const ZVAudioFilePtr song = audioFile();                                                                       \
        return song ? Type(song->read()) : Type();                                                                     \
    }
ZV_AUDIO_FIELD(QString, title, title)
ZV_AUDIO_FIELD(QString, artist, artist)
ZV_AUDIO_FIELD(std::shared_ptr<ZVAlbum>, album, album)
ZV_AUDIO_FIELD(double, duration, duration)
ZV_AUDIO_FIELD(qint64, year, year)
ZV_AUDIO_FIELD(qint64, bitRate, bitRate)
ZV_AUDIO_FIELD(qint64, playCount, playCount)
ZV_AUDIO_FIELD(qint64, track, track)
ZV_AUDIO_FIELD(QString, genre, genre)
ZV_AUDIO_FIELD(QString, mimetype, mimeType)
ZV_AUDIO_FIELD(QString, audioCodec, codec)
#undef ZV_AUDIO_FIELD

const QSet<QString> &ZVAudioViewModel::playableExtensions()
{
    // Entries are lower case and have no dot, which the lookup in isAudioPlayable relies on.
    static const QSet<QString> extensions{QStringLiteral("aifc"), QStringLiteral("aiff"), QStringLiteral("ape"),
                                          QStringLiteral("caf"),  QStringLiteral("flac"), QStringLiteral("m4a"),
                                          QStringLiteral("mp3"),  QStringLiteral("wav"),  QStringLiteral("3gp")};
    return extensions;
}

bool ZVAudioViewModel::isAudioPlayable() const
{
    // Lower-casing lets "Song.MP3" match "mp3"; a name without an extension is not playable.
    const QString extension = NSStringZVPath::pathExtension(path()).toLower();
    return !extension.isEmpty() && playableExtensions().contains(extension);
}

// Returns null for an unplayable extension, a null client or an empty URL, so callers must check.
// The URL comes from the client passed in, not from the model's own.
ZVAudioPlayerSongPtr ZVAudioViewModel::getAudioPlayerSongModel(ZVDeviceClient *client) const
{
    if (!isAudioPlayable() || !client)
        return nullptr;
    const QUrl url = client->audioPlayUrl(zvfile());
    if (url.isEmpty())
        return nullptr;
    auto song = std::make_shared<ZVAudioPlayerSongModel>();
    song->setUrl(url);
    const QString songTitle = title();
    const QString songArtist = artist();
    // The placeholder replaces only a null string; a title that is empty but not null is kept as
    // it is.
    song->setTitle(songTitle.isNull() ? platform::L(QStringLiteral("Unknow Audio Title")) : songTitle);
    song->setArtist(songArtist.isNull() ? platform::L(QStringLiteral("Unknow Audio Artist")) : songArtist);
    song->setDuration(duration());
    song->setPath(zvfile() ? zvfile()->path() : path());
    if (const std::shared_ptr<ZVAlbum> songAlbum = album())
        song->setAlbumName(songAlbum->name());
    return song;
}

QVariant ZVAudioViewModel::objectForKeyedSubscript(const QString &key)
{
    // Keys match in any case, so the literals compared below must be all lower case.
    const QString k = key.toLower();
    if (k == QStringLiteral("name") || k == QStringLiteral("title"))
        return title();
    if (k == QStringLiteral("time"))
        return NSStringFormat::formatAudioDuration(duration());
    if (k == QStringLiteral("artist") || k == QStringLiteral("singer"))
        return artist();
    if (k == QStringLiteral("album")) {
        const std::shared_ptr<ZVAlbum> songAlbum = album();
        return songAlbum ? songAlbum->name() : QString();
    }
    if (k == QStringLiteral("year")) {
        // Both bounds are inclusive; a year outside them shows as blank text.
        const qint64 value = year();
        return value >= FirstShownYear && value <= LastShownYear ? QString::number(value) : QStringLiteral("");
    }
    if (k == QStringLiteral("bitrate"))
        return QStringLiteral("%1 kbps").arg(bitRate());
    if (k == QStringLiteral("playcount"))
        return QString::number(playCount());
    if (k == QStringLiteral("track")) {
        const qint64 value = track();
        // Track 0 is shown as "0", while negative numbers and those above the limit are blank.
        return value >= 0 && value <= LastShownTrack ? QString::number(value) : QStringLiteral("");
    }
    if (k == QStringLiteral("genre"))
        return genre();
    if (k == QStringLiteral("mimetype"))
        return mimetype();
    if (k == QStringLiteral("audiocodec"))
        return audioCodec();
    if (k == QStringLiteral("kind")) {
        // Null marks a kind not yet worked out; once filled, it is returned without looking at the
        // path again.
        if (m_kind.isNull())
            m_kind = NSStringZVPath::pathExtension(path()).toLower();
        return m_kind;
    }
    if (k == QStringLiteral("displaypath")) {
        QString shown = path();
        ZVDeviceClient *phone = client();
        // With a root path of "/sdcard/", "/sdcard/Music/a.mp3" becomes "/Music/a.mp3". Without a
        // client or a root the full path is kept behind the added slash.
        if (const ZVDirectoryFilePtr root = phone ? phone->rootDir() : nullptr)
            if (!root->path().isEmpty())
                shown.replace(root->path(), QString());
        return QStringLiteral("/%1").arg(shown);
    }
    if (k == QStringLiteral("displayfilesize"))
        return isDir() ? QStringLiteral("--") : NSStringFormat::formatFromByteSize(qint64(filesize()));
    // An unknown key gives an invalid QVariant, which differs from the empty string of a blank
    // field.
    return {};
}
