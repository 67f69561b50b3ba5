/*
 * Keeps a song's tags and audio values as plain properties on a ZVFile that its constructors mark
 * as audio. The link to the album object stands apart from albumId and albumName: setAlbum changes
 * neither, so code that moves a song to another album must set them itself.
 */
#pragma once
// A song on the phone: its tags and audio properties as read from the file.

#include "zorviacore/ZVFile.h"

// A declaration is enough for the weak pointer and spares including ZVAlbum.h here.
class ZVAlbum;

class ZVAudioFile : public ZVFile
{
public:
    ZVAudioFile() { setType(TypeAudio); }
    explicit ZVAudioFile(const QString &path) : ZVFile(path) { setType(TypeAudio); }

    QString className() const override { return QStringLiteral("ZVAudioFile"); }
    Kind kind() const override { return Kind::Audio; }
    ZVFilePtr copy() const override { return std::make_shared<ZVAudioFile>(*this); }

    // The music album the song belongs to (its albumId is the song's album).
    std::shared_ptr<ZVAlbum> album() const { return m_album.lock(); }
    void setAlbum(const std::shared_ptr<ZVAlbum> &album) { m_album = album; }

    ZV_PROPERTY(qint64, mediaId, setMediaId)
    ZV_PROPERTY(qint64, albumId, setAlbumId)
    ZV_PROPERTY(QString, title, setTitle)
    ZV_PROPERTY(QString, artist, setArtist)
    ZV_PROPERTY(QString, albumName, setAlbumName)
    ZV_PROPERTY(QString, genre, setGenre)
    ZV_PROPERTY(QString, composer, setComposer)
    ZV_PROPERTY(QString, comment, setComment)
    ZV_PROPERTY(QString, copyright, setCopyright)
    ZV_PROPERTY(QString, codec, setCodec)
    ZV_PROPERTY(qint64, bitRate, setBitRate)
    ZV_PROPERTY(qint64, sampleRate, setSampleRate)
    ZV_PROPERTY(qint64, track, setTrack)
    ZV_PROPERTY(qint64, year, setYear)
    ZV_PROPERTY(qint64, playCount, setPlayCount)
    ZV_PROPERTY(qint64, frames, setFrames)
    ZV_PROPERTY(qint64, bitsPerSample, setBitsPerSample)
    ZV_PROPERTY(qint64, channels, setChannels)
    // Seconds.
    ZV_PROPERTY(double, duration, setDuration)

private:
    // Weak, so a song does not keep its album alive; album() returns null once the album's last
    // owner lets go.
    std::weak_ptr<ZVAlbum> m_album;
};
using ZVAudioFilePtr = std::shared_ptr<ZVAudioFile>;
