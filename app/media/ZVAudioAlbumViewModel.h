#pragma once
// One album of the phone's music: the phone album, its songs and its
// artwork. The song list starts as the album's songs (phone files); a page
// that regroups albums under an artist or genre replaces it with song models.
// Every list operation needs only an entry's path, so both kinds serve.
//
// Artwork comes from the thumbnail cache's memory, then its disk, then the
// phone (which finds the picture embedded in a song or beside it); an album
// whose phone answer had no picture is noted in a process-wide memo (at most
// 5000 albums, evicting) and gets the placeholder "audioAlbum" at once from
// then on. An album without songs gives no image at all. A model keeps at
// most one phone request in flight: an ask made meanwhile waits for the same
// answer. The request carries a copy of the phone album, since the models of
// the grid, the artists and the genres share one phone album and the phone
// answers into the album it is handed. A cancelled request's answer, and
// any answer after the model has gone, does nothing.
//
// Threads: used on the main thread. A disk-cache image is handed over on the
// thread of the disk answer; phone pictures and the placeholder after a phone
// answer on the main thread. zvAlbum and selectedSongs may be read from any
// thread.

#include "content/ZVViewModel.h"
#include "media/ZVAudioViewModel.h"
#include "zorviacore/ZVAudioAlbum.h"

#include <QCache>
#include <variant>

class ZVAudioAlbumViewModel : public ZVViewModel
{
public:
    // A phone song file or a song model.
    using Song = std::variant<ZVFilePtr, ZVAudioViewModelPtr>;
    using SongList = QList<Song>;
    // (image or null, always false)
    using ArtworkCallback = std::function<void(const QImage &image, bool)>;

    static constexpr int NoArtworkMemoLimit = 5000;

    static std::shared_ptr<ZVAudioAlbumViewModel> initWithAlbumFileWithClient(const ZVFilePtr &album,
                                                                              ZVDeviceClient *client);
    ZVAudioAlbumViewModel();
    ~ZVAudioAlbumViewModel() override;

    static QString pathOf(const Song &song);
    static QDateTime modifiedDateOf(const Song &song);

    ZVAudioAlbumPtr zvAlbum() const;
    QString name() const;
    // The name as the page shows it: songs without an album tag share one
    // album with no name, shown as "Unknown Album".
    QString shownName() const;
    QString menuItemName() const override { return name(); }
    QString artist() const;
    qint64 year() const;
    qint64 albumId() const override;

    // A snapshot of the list.
    SongList songs() const;
    qsizetype numberOfSongs() const;
    Song objectAtIndexedSubscript(qsizetype index) const;
    void setObjectAtIndexedSubscript(const Song &song, qsizetype index);
    qsizetype indexOfObject(const Song &song) const;
    void addSong(const Song &song);
    void removeSong(const Song &song);
    void removeObjectsInArray(const SongList &songs);
    void setNewSongs(const SongList &songs);
    // Whether an entry has the same path (case and one trailing "/" aside).
    bool containSongWithPath(const QString &path) const;
    // Removes the first entry with the same path; later ones stay.
    void deleteSongByPath(const QString &path);

    QList<ZVAudioViewModelPtr> selectedSongs() const;
    void setSelectedSongs(const QList<ZVAudioViewModelPtr> &songs);

    // Delivers the artwork (see above).
    void loadThumbnailWithCallBack(ArtworkCallback callback);
    void cancelLoadThumbnail();

    // "ZVAudioAlbum_<albumId>": the key in the cache and in the memo.
    QString artworkKey() const;
    static QImage placeholder();
    static bool noArtworkMemoContains(const QString &key);
    // Tests start from an empty memo.
    static void clearNoArtworkMemo();

private:
    void askPhone(const QString &serialNumber, const QString &key, const QDateTime &date, ArtworkCallback callback);

    mutable QMutex m_songsLock;
    SongList m_songs;
    QList<ZVAudioViewModelPtr> m_selectedSongs;
    ZVAudioAlbumPtr m_zvAlbum;
    // Main thread: the callbacks waiting for the phone's answer, and the
    // number of the request whose answer they wait for.
    QList<ArtworkCallback> m_phoneWaiters;
    quint64 m_phoneRequest = 0;
};
using ZVAudioAlbumViewModelPtr = std::shared_ptr<ZVAudioAlbumViewModel>;
