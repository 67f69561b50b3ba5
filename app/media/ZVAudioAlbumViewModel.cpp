/*
 * Holds an album's songs and finds its artwork for display. Songs are held either as plain files
 * or as song models, and one mutex guards the song list, the selection and the album pointer.
 * Artwork is looked for in steps, from cheapest to dearest: the memo of albums known to have none,
 * the memory cache, the disk cache, then the phone. A miss on disk moves to the main thread before
 * the phone is asked. Asks that arrive during a phone request share its answer, and a request
 * counter tells a current answer from a stale one. The memo is shared by all models in the
 * process.
 */
#include "media/ZVAudioAlbumViewModel.h"

#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSString+Path.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/Localization.h"
#include "zorviacore/ZVGenericDevice.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <utility>

namespace {

QMutex &memoLock()
{
    static QMutex lock;
    return lock;
}

// Callers take memoLock() first, since QCache does no locking of its own.
QCache<QString, bool> &memo()
{
    // Each entry is inserted at QCache's default cost of 1, so the limit is a number of albums.
    // Past it the least recently used key drops out, and that album may be asked for again.
    static QCache<QString, bool> cache(ZVAudioAlbumViewModel::NoArtworkMemoLimit);
    return cache;
}

// The same phone path: one trailing "/" aside on each side, and without
// regard to case, as the phone's media library matches them.
bool isSameSongPath(const QString &path, const QString &otherPath)
{
    return NSStringPath::isSamePath(path.toCaseFolded(), otherPath.toCaseFolded());
}

// The cache owns the inserted bool. Its value is never read: the presence of the key is the whole
// answer.
void memoInsert(const QString &key)
{
    QMutexLocker lock(&memoLock());
    if (!memo().contains(key))
        memo().insert(key, new bool(true));
}

// On the main thread the work runs at once, before this returns. From another thread it is queued
// on the application object and runs later, so what it captures must still be valid then.
void onMain(std::function<void()> work)
{
    if (QThread::currentThread() == qApp->thread())
        work();
    else
        QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

} // namespace

std::shared_ptr<ZVAudioAlbumViewModel> ZVAudioAlbumViewModel::initWithAlbumFileWithClient(const ZVFilePtr &album,
                                                                                          ZVDeviceClient *client)
{
    auto model = ZVViewModel::create<ZVAudioAlbumViewModel>();
    model->setZvfile(album);
    model->setClient(client);
    // The cast gives null when the file is not an audio album. The songs are still filled in, but
    // the name is then empty, albumId() is -1 and askPhone() answers with the placeholder.
    model->m_zvAlbum = std::dynamic_pointer_cast<ZVAudioAlbum>(album);
    if (album)
        for (const ZVFilePtr &child : album->children())
            model->m_songs.append(Song(child));
    return model;
}

ZVAudioAlbumViewModel::ZVAudioAlbumViewModel() = default;

ZVAudioAlbumViewModel::~ZVAudioAlbumViewModel()
{
    cancelLoadThumbnail();
}

// A null entry gives a null string, so callers can pass any entry of the list without testing it.
QString ZVAudioAlbumViewModel::pathOf(const Song &song)
{
    if (const auto *file = std::get_if<ZVFilePtr>(&song))
        return *file ? (*file)->path() : QString();
    const ZVAudioViewModelPtr &model = std::get<ZVAudioViewModelPtr>(song);
    return model ? model->path() : QString();
}

QDateTime ZVAudioAlbumViewModel::modifiedDateOf(const Song &song)
{
    if (const auto *file = std::get_if<ZVFilePtr>(&song))
        return *file ? (*file)->modifiedDate() : QDateTime();
    const ZVAudioViewModelPtr &model = std::get<ZVAudioViewModelPtr>(song);
    return model ? model->modifiedDate() : QDateTime();
}

// Hands out a shared pointer copied under the lock, so the callers below read the album after the
// lock is released and it cannot vanish meanwhile.
ZVAudioAlbumPtr ZVAudioAlbumViewModel::zvAlbum() const
{
    QMutexLocker lock(&m_songsLock);
    return m_zvAlbum;
}

QString ZVAudioAlbumViewModel::name() const
{
    const ZVAudioAlbumPtr album = zvAlbum();
    return album ? album->name() : QString();
}

QString ZVAudioAlbumViewModel::shownName() const
{
    const QString named = name();
    return named.isEmpty() ? platform::L(QStringLiteral("Unknown Album")) : named;
}

QString ZVAudioAlbumViewModel::artist() const
{
    const ZVAudioAlbumPtr album = zvAlbum();
    return album ? album->artist() : QString();
}

qint64 ZVAudioAlbumViewModel::year() const
{
    const ZVAudioAlbumPtr album = zvAlbum();
    return album ? album->year() : 0;
}

qint64 ZVAudioAlbumViewModel::albumId() const
{
    const ZVAudioAlbumPtr album = zvAlbum();
    return album ? album->albumId() : -1;
}

// Returns a snapshot: later changes to the model do not show in it, so it can be walked without
// the lock.
ZVAudioAlbumViewModel::SongList ZVAudioAlbumViewModel::songs() const
{
    QMutexLocker lock(&m_songsLock);
    return m_songs;
}

qsizetype ZVAudioAlbumViewModel::numberOfSongs() const
{
    QMutexLocker lock(&m_songsLock);
    return m_songs.size();
}

// An index out of range gives an empty Song, whose pointer is null, so the caller has to test for
// it.
ZVAudioAlbumViewModel::Song ZVAudioAlbumViewModel::objectAtIndexedSubscript(qsizetype index) const
{
    QMutexLocker lock(&m_songsLock);
    return index >= 0 && index < m_songs.size() ? m_songs.at(index) : Song();
}

// With 3 songs, index 1 replaces, index 3 appends, and 4 or -1 is ignored.
void ZVAudioAlbumViewModel::setObjectAtIndexedSubscript(const Song &song, qsizetype index)
{
    QMutexLocker lock(&m_songsLock);
    if (index >= 0 && index < m_songs.size())
        m_songs[index] = song;
    else if (index == m_songs.size())
        m_songs.append(song);
}

// Entries compare by kind and pointer, not by path: the same song held once as a file and once as
// a model does not match. Use containSongWithPath() to match by path.
qsizetype ZVAudioAlbumViewModel::indexOfObject(const Song &song) const
{
    QMutexLocker lock(&m_songsLock);
    return m_songs.indexOf(song);
}

void ZVAudioAlbumViewModel::addSong(const Song &song)
{
    QMutexLocker lock(&m_songsLock);
    m_songs.append(song);
}

void ZVAudioAlbumViewModel::removeSong(const Song &song)
{
    // An empty entry is ignored here, so null entries in the list stay. A song that exists but has
    // no path still goes on to be removed.
    if (pathOf(song).isNull() && std::visit([](const auto &entry) { return !entry; }, song))
        return;
    QMutexLocker lock(&m_songsLock);
    m_songs.removeAll(song);
}

void ZVAudioAlbumViewModel::removeObjectsInArray(const SongList &songs)
{
    QMutexLocker lock(&m_songsLock);
    for (const Song &song : songs)
        m_songs.removeAll(song);
}

void ZVAudioAlbumViewModel::setNewSongs(const SongList &songs)
{
    QMutexLocker lock(&m_songsLock);
    m_songs = songs;
}

bool ZVAudioAlbumViewModel::containSongWithPath(const QString &path) const
{
    QMutexLocker lock(&m_songsLock);
    for (const Song &song : m_songs)
        if (isSameSongPath(pathOf(song), path))
            return true;
    return false;
}

// Removes the first match and stops, unlike removeSong(), which takes out every equal entry.
void ZVAudioAlbumViewModel::deleteSongByPath(const QString &path)
{
    QMutexLocker lock(&m_songsLock);
    for (qsizetype i = 0; i < m_songs.size(); ++i) {
        if (isSameSongPath(pathOf(m_songs.at(i)), path)) {
            m_songs.removeAt(i);
            return;
        }
    }
}

QList<ZVAudioViewModelPtr> ZVAudioAlbumViewModel::selectedSongs() const
{
    QMutexLocker lock(&m_songsLock);
    return m_selectedSongs;
}

void ZVAudioAlbumViewModel::setSelectedSongs(const QList<ZVAudioViewModelPtr> &songs)
{
    QMutexLocker lock(&m_songsLock);
    m_selectedSongs = songs;
}

// Built from class name and id, for example "ZVAudioAlbum_12", so models of the same album share
// one memo entry and one cached picture. Without an album it is "ZVAudioAlbum_-1".
QString ZVAudioAlbumViewModel::artworkKey() const
{
    const ZVAudioAlbumPtr album = zvAlbum();
    return QStringLiteral("%1_%2").arg(album ? album->className() : QStringLiteral("ZVAudioAlbum")).arg(albumId());
}

QImage ZVAudioAlbumViewModel::placeholder()
{
    return NSImageFinderImage::imageNamed(QStringLiteral("audioAlbum"));
}

bool ZVAudioAlbumViewModel::noArtworkMemoContains(const QString &key)
{
    QMutexLocker lock(&memoLock());
    return memo().contains(key);
}

void ZVAudioAlbumViewModel::clearNoArtworkMemo()
{
    QMutexLocker lock(&memoLock());
    memo().clear();
}

// The callback may run before this returns, as it does for an empty album, a memo hit or a memory
// hit. An album without songs gets a null image, not the placeholder.
void ZVAudioAlbumViewModel::loadThumbnailWithCallBack(ArtworkCallback callback)
{
    const SongList list = songs();
    if (list.isEmpty()) {
        callback(QImage(), false);
        return;
    }
    const QString key = artworkKey();
    if (noArtworkMemoContains(key)) {
        callback(placeholder(), false);
        return;
    }
    ZVDeviceClient *phone = client();
    const QString serialNumber = phone && phone->device() ? phone->device()->serialNumber() : QString();
    // The first song's date stands for the album's in both the cache lookups and the later store,
    // so the order of the songs matters here.
    const QDateTime date = modifiedDateOf(list.first());
    ZVThumbnailCacheCenter &cache = ZVThumbnailCacheCenter::sharedInstance();
    const QImage memory = cache.memCachedThumbnailWithPathWithFiledate(serialNumber, key, date);
    if (!memory.isNull()) {
        callback(memory, false);
        return;
    }
    // The pending lookup does not keep the model alive. If the model goes first, the callback is
    // never called.
    std::weak_ptr<ZVAudioAlbumViewModel> weak = std::static_pointer_cast<ZVAudioAlbumViewModel>(shared_from_this());
    cache.diskCachedThumbnailWithPathWithFiledateWithCallBack(
        serialNumber, key, date, [weak, serialNumber, key, date, callback](const QImage &image) {
            const ZVAudioAlbumViewModelPtr self = weak.lock();
            if (!self)
                return;
            if (!image.isNull()) {
                callback(image, false);
                return;
            }
            // The phone is asked from the main thread, where the model lives.
            onMain([weak, serialNumber, key, date, callback] {
                // Locked anew, because the model can be destroyed while the work waits in the
                // queue.
                if (const ZVAudioAlbumViewModelPtr model = weak.lock())
                    model->askPhone(serialNumber, key, date, callback);
            });
        });
}

void ZVAudioAlbumViewModel::askPhone(const QString &serialNumber, const QString &key, const QDateTime &date,
                                     ArtworkCallback callback)
{
    ZVDeviceClient *phone = client();
    const ZVAudioAlbumPtr album = zvAlbum();
    // Nothing is noted in the memo here, so a later ask tries again once there is a client.
    if (!phone || !album) {
        callback(placeholder(), false);
        return;
    }
    // An ask while the phone is already asked waits for that answer: starting
    // over would leave the first asker without one.
    m_phoneWaiters.append(std::move(callback));
    if (const ZVOperationPtr inFlight = loadThumbnailOperation(); inFlight && !inFlight->isFinished())
        return;
    const quint64 request = ++m_phoneRequest;
    // The phone writes its answer into the album it is handed. The grid's,
    // an artist's and a genre's models share one phone album, so each request
    // hands over a copy of its own: another model's answer can then neither
    // take nor clear this one's picture.
    const auto asked = std::static_pointer_cast<ZVAudioAlbum>(album->copy());
    // The copy may carry over a picture from the album. Clearing it means that whatever image is
    // found afterwards came from this request.
    asked->setThumbnailImage(QImage());
    asked->setThumbnailData(QByteArray());
    std::weak_ptr<ZVAudioAlbumViewModel> weak = std::static_pointer_cast<ZVAudioAlbumViewModel>(shared_from_this());
    // The answer comes on the main thread and does nothing once the model has gone.
    const ZVOperationPtr operation = phone->thumbnailsAudioAlbumsWithCallback(
        {asked}, ZVDeviceClient::ErrorCallback(QCoreApplication::instance(), [weak, request, album, asked, serialNumber,
                                                                              key, date](const platform::Error &error) {
            const ZVAudioAlbumViewModelPtr self = weak.lock();
            // The answer of a cancelled or superseded request is no answer:
            // it neither notes the album as having no artwork nor reaches anyone.
            if (!self || self->m_phoneRequest != request)
                return;
            // The list is emptied before anyone is called, so a waiter that asks again joins a
            // fresh list and not the one being walked.
            const QList<ArtworkCallback> waiters = std::exchange(self->m_phoneWaiters, {});
            self->setLoadThumbnailOperation(nullptr);
            const QImage image = asked->thumbnailImage();
            QImage shown = image;
            if (!error && !image.isNull()) {
                ZVThumbnailCacheCenter::sharedInstance().cacheThumbnailWithSerialNumberWithPathWithFiledate(
                    asked->thumbnailData(), serialNumber, key, date);
            } else {
                self->setThumbnailError(error ? error.localizedDescription() : QString());
                // Reached on an error and also when the phone answers without a picture. Either
                // way later asks get the placeholder without going to the phone, until the memo is
                // cleared or the key drops out.
                memoInsert(key);
                shown = placeholder();
                album->setThumbnailImage(shown);
            }
            for (const ArtworkCallback &waiter : waiters)
                waiter(shown, false);
        }));
    // Kept so that a second ask can see the request in flight and cancelLoadThumbnail() can stop
    // it.
    setLoadThumbnailOperation(operation);
}

// Waiters are dropped without being called, so a caller must not count on an answer after this.
void ZVAudioAlbumViewModel::cancelLoadThumbnail()
{
    if (const ZVOperationPtr operation = loadThumbnailOperation()) {
        operation->cancel();
        setLoadThumbnailOperation(nullptr);
    }
    // Whoever waited has given up; an answer already on its way is ignored.
    ++m_phoneRequest;
    m_phoneWaiters.clear();
}
