#pragma once
// One entry of the play list: the song as the player plays it. Entries are
// held by shared pointer, and two entries are the same only when they are the
// same object (a song added twice is two entries of one object).
//
// url is the file URL of the song's local copy in the phone's private folder
// (ZVDeviceClient::audioPlayUrl); path is the song's phone path, its identity
// in the library and in "AudioPlayActionNotification". Main thread.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QUrl>
#include <memory>

class ZVAudioAlbumViewModel;

class ZVAudioPlayerSongModel
{
public:
    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString artist() const { return m_artist; }
    void setArtist(const QString &artist) { m_artist = artist; }
    // Seconds, as the library knows it.
    double duration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    // The album picture, once the album has given it.
    QImage artwork() const { return m_artwork; }
    void setArtwork(const QImage &artwork) { m_artwork = artwork; }
    // How often the player reported "stopped" while this entry played.
    quint64 playedCount() const { return m_playedCount; }
    void setPlayedCount(quint64 count) { m_playedCount = count; }
    // When the entry was last asked to play; invalid before.
    QDateTime lastPlayingTime() const { return m_lastPlayingTime; }
    void setLastPlayingTime(const QDateTime &time) { m_lastPlayingTime = time; }
    QString albumName() const { return m_albumName; }
    void setAlbumName(const QString &name) { m_albumName = name; }
    // The album whose picture becomes the artwork.
    std::shared_ptr<ZVAudioAlbumViewModel> albumViewModel() const { return m_albumViewModel; }
    void setAlbumViewModel(const std::shared_ptr<ZVAudioAlbumViewModel> &album) { m_albumViewModel = album; }

private:
    QUrl m_url;
    QString m_path;
    QString m_title;
    QString m_artist;
    double m_duration = 0;
    QImage m_artwork;
    quint64 m_playedCount = 0;
    QDateTime m_lastPlayingTime;
    QString m_albumName;
    std::shared_ptr<ZVAudioAlbumViewModel> m_albumViewModel;
};
using ZVAudioPlayerSongPtr = std::shared_ptr<ZVAudioPlayerSongModel>;
