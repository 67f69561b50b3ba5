/*
 * Builds the music library from a scan of the phone, finds pictures for its albums, and names and
 * makes the local copies a player opens. The worker jobs hold their own reference to the session
 * instead of this object, so they don't depend on its lifetime. For playback, startServing() must
 * first settle the phone's folder; playUrl() then derives a song's file name inside it, and
 * copyForPlay() fills that same file. The folder is the one piece of changing state in the object
 * and is guarded by its mutex, while the root is shared by all instances.
 */
#include "zorviacore/ZVDeviceAudioJobs.h"

#include "platform/AppInfo.h"
#include "platform/FolderMaker.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVArtist.h"
#include "zorviacore/ZVAudioAlbum.h"
#include "zorviacore/ZVAudioArtwork.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVDeviceTransferJobs.h"
#include "zorviacore/ZVLogging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using platform::Error;
using namespace NSStringZVPath;

namespace {

// Guards configuredRoot, which is static and may be set on one thread while another is starting to
// serve.
QMutex rootMutex;
QString configuredRoot;

// Keeps 32 of the 64 hex digits of a SHA-256, that is 128 bits. The result has a fixed length and
// holds just 0-9 and a-f, so a text with slashes or dots can't add a path component. An empty text
// also gives a usable name.
QString hashText(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

// A folder that is the user's own, not a link and closed to everyone else:
// made when missing, refused otherwise.
bool ensurePrivateFolder(const QString &folder)
{
    return platform::FolderMaker::makePrivateFolder(folder) == 0;
}

// Songs grouped under one key (album or artist name), in listing order; each
// group's children are handed to its entry once.
template <typename Entry>
struct Grouping
{
    struct Group
    {
        std::shared_ptr<Entry> entry;
        ZVFileList children;
    };
    QMap<QString, Group> groups;

    // Finds or makes the group for a key. The reference points into the map and stays good while
    // further keys are added, so fetchLibrary can hold an album's group while it adds to an
    // artist's.
    Group &groupFor(const QString &key)
    {
        Group &group = groups[key];
        if (!group.entry) {
            group.entry = std::make_shared<Entry>();
            group.entry->setName(key);
        }
        return group;
    }
    // Hands over the groups in the map's key order, sorted by name. The children are moved out, so
    // a second call would give the same entries empty lists.
    ZVFileList entries()
    {
        ZVFileList files;
        files.reserve(groups.size());
        for (Group &group : groups) {
            group.entry->setChildren(std::exchange(group.children, {}));
            files.append(group.entry);
        }
        return files;
    }
};

// A bound callback finds its receiver's thread by itself and is called right here; a plain one is
// queued for the main thread with its own copies of callback and error, as the worker's frame is
// gone by then.
void deliver(const ZVDeviceClient::ErrorCallback &callback, const Error &error)
{
    if (callback.isBound())
        callback(error);
    else
        ZVTransfer::deliverOnMain([callback, error] { callback(error); });
}

} // namespace

void ZVDeviceAudioJobs::setPlayFolderRoot(const QString &root)
{
    QMutexLocker lock(&rootMutex);
    configuredRoot = root;
}

QString ZVDeviceAudioJobs::playFolderRoot()
{
    QMutexLocker lock(&rootMutex);
    if (!configuredRoot.isEmpty())
        return configuredRoot;
    return QDir::tempPath() + QLatin1Char('/') + platform::AppInfo::bundleIdentifier();
}

void ZVDeviceAudioJobs::fetchLibrary(ZVDeviceClient::LibraryCallback callback)
{
    auto session = m_session;
    session->runScan([session, callback](const std::function<bool()> &cancelled) {
        // Without a transport the precheck gets an empty root. When it fails, the caller receives
        // the error with an empty map that lacks even the three keys.
        Error error = session->precheck(session->transport() ? session->transport()->storageRoot() : QString());
        ZVFileListMap result;
        if (!error) {
            ZVFileList songs = session->transport()->scanMediaLibrary(ZVMediaKind::Audio, &error, cancelled);
            // Cancelling replaces whatever error the scan gave and drops its songs, so the three
            // lists are present but empty. A scan that fails without being cancelled still has the
            // songs it returned grouped and delivered beside its error.
            if (cancelled()) {
                error = ZVDeviceError::errorWithCode(ZVDeviceError::NotConnected);
                songs.clear();
            }
            Grouping<ZVAudioAlbum> albums;
            Grouping<ZVArtist> artists;
            for (const ZVFilePtr &file : std::as_const(songs)) {
                // An entry of another type stays in the songs list but joins no album or artist.
                auto song = std::dynamic_pointer_cast<ZVAudioFile>(file);
                if (!song)
                    continue;
                // The album name alone is the key: songs of different artists under one album name
                // share an entry, and its id is that of the first song listed.
                auto &album = albums.groupFor(song->albumName());
                if (album.children.isEmpty())
                    album.entry->setAlbumId(song->albumId());
                // The album's artist and year are the first its songs tell.
                if (album.entry->artist().isEmpty())
                    album.entry->setArtist(song->artist());
                // Zero stands for no year yet: songs with 0, 2011 and 2012 leave the album at
                // 2011.
                if (album.entry->year() == 0)
                    album.entry->setYear(song->year());
                // The album takes the newest date among its songs; the first song's date is taken
                // as it is, since a new entry has no valid one.
                if (!album.entry->modifiedDate().isValid() || file->modifiedDate() > album.entry->modifiedDate())
                    album.entry->setModifiedDate(file->modifiedDate());
                album.children.append(song);
                song->setAlbum(album.entry);
                artists.groupFor(song->artist()).children.append(song);
            }
            result.insert(QStringLiteral("songs"), songs);
            result.insert(QStringLiteral("albums"), albums.entries());
            result.insert(QStringLiteral("artists"), artists.entries());
        }
        if (callback.isBound())
            callback(result, error);
        else
            ZVTransfer::deliverOnMain([callback, result, error] { callback(result, error); });
    });
}

ZVOperationPtr ZVDeviceAudioJobs::albumThumbnails(const ZVFileList &albums, ZVDeviceClient::ErrorCallback callback)
{
    auto session = m_session;
    // Tracked before the job is queued, so the caller can cancel it even while it waits for a
    // worker.
    ZVOperationPtr operation = session->track();
    ZVDeviceSession::run([session, albums, callback, operation] {
        Error error = session->precheck();
        for (const ZVFilePtr &entry : albums) {
            if (error)
                break;
            // Looked at once per album, so a cancel takes effect after the current album's songs;
            // the albums already done keep their pictures.
            if (operation->isCancelled()) {
                error = ZVDeviceError::errorWithCode(ZVDeviceError::Cancelled);
                break;
            }
            auto album = std::dynamic_pointer_cast<ZVAudioAlbum>(entry);
            if (!album)
                continue;
            QImage image;
            QByteArray jpeg;
            // The first of its songs that has a picture gives the album's.
            for (const ZVFilePtr &song : album->children()) {
                if (!song)
                    continue;
                Error songError;
                const QByteArray picture = session->transport()->artworkOfSong(song->path(), &songError);
                // These two errors end the whole run, and the current album is left untouched.
                // Other errors concern just this song, and the search goes on to the next one.
                if (songError && (songError.code() == ZVDeviceError::StorageUnavailable ||
                                  songError.code() == ZVDeviceError::SendFailure)) {
                    error = songError;
                    break;
                }
                jpeg = ZVAudioArtwork::thumbnailJpeg(picture, QSize(ThumbnailSide, ThumbnailSide), &image);
                if (!jpeg.isEmpty())
                    break;
            }
            if (error)
                break;
            album->setThumbnailImage(image);
            album->setThumbnailData(jpeg);
            album->setGetThumbnailError(jpeg.isEmpty() ? 1 : 0);
        }
        // Marked before the answer goes out, so the callback finds the operation already finished.
        operation->markFinished();
        deliver(callback, error);
    });
    return operation;
}

bool ZVDeviceAudioJobs::startServing()
{
    const QString root = playFolderRoot();
    const QString serial = m_session->device() ? m_session->device()->serialNumber() : QString();
    const QString folder = root + QStringLiteral("/audio-") + hashText(serial);
    // The root must be accepted before the phone's folder is tried inside it. Both are done before
    // the lock is taken, so playUrl() doesn't wait for the disk.
    const bool ready = ensurePrivateFolder(root) && ensurePrivateFolder(folder);
    if (!ready)
        qCWarning(lcZorvia) << "The songs' play folder cannot be used:" << folder;
    QMutexLocker lock(&m_mutex);
    m_folder = ready ? folder : QString();
    return ready;
}

// Derives the address without looking whether a copy exists there. The same path gives the same
// file each time: a song ending in .MP3 becomes the 32 digits of its path's hash plus .mp3.
QUrl ZVDeviceAudioJobs::playUrl(const ZVFilePtr &song) const
{
    if (!song || song->path().isEmpty())
        return {};
    const QString ext = pathExtension(song->path()).toLower();
    if (!ZVFile::isSupportedAudioExt(ext))
        return {};
    QMutexLocker lock(&m_mutex);
    if (m_folder.isEmpty())
        return {};
    return QUrl::fromLocalFile(m_folder + QLatin1Char('/') + hashText(song->path()) + QLatin1Char('.') + ext);
}

void ZVDeviceAudioJobs::copyForPlay(const ZVFilePtr &song, ZVDeviceClient::UrlCallback callback)
{
    // Settled on the caller's thread, so a later startServing() can't move the target of a copy
    // already queued. An invalid target skips the copy and still answers, with an empty URL.
    const QUrl target = playUrl(song);
    auto session = m_session;
    ZVDeviceSession::run([session, song, target, callback] {
        QUrl copied;
        if (target.isValid() && !session->isQuitting()) {
            const QString localPath = target.toLocalFile();
            copied = ZVDeviceTransferJobs(session).copySongToLocalPath(song, localPath);
            // Never leave an earlier copy to be played in place of this one.
            if (copied.isEmpty())
                QFile::remove(localPath);
        }
        if (callback.isBound())
            callback(copied);
        else
            ZVTransfer::deliverOnMain([callback, copied] { callback(copied); });
    });
}
