/*
 * Scans the phone's media and sorts the result into flat lists and albums by folder, and fills
 * thumbnails into file objects the caller already holds. Both library requests run as scans of the
 * session: a precheck of the storage root, then scanStopping, then albumsByFolder, whose typed
 * albums asFiles turns into plain file lists for the result map. Thumbnails run apart from the
 * scans, as a tracked operation that can be cancelled. Failures travel as an Error beside the
 * result.
 */
#include "zorviacore/ZVDeviceLibraryJobs.h"

#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVAlbum.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVTransfer.h"
#include "zorviacore/ZVVideoAlbum.h"
#include "zorviacore/ZVVideoFile.h"

#include <utility>

using platform::Error;
using namespace NSStringZVPath;

namespace {

const QSize ThumbnailSize(256, 256);

// Groups files into albums by their folder, in path order. Each album's
// children are collected in a list of their own and handed to the album once,
// so a large album costs one append per file.
template <typename AlbumType>
QList<std::shared_ptr<AlbumType>> albumsByFolder(const ZVFileList &files)
{
    struct Group
    {
        std::shared_ptr<AlbumType> album;
        ZVFileList children;
    };
    // The map sorts by folder path, which is what gives the albums their path order, whatever
    // order the files come in.
    QMap<QString, Group> albums;
    for (const ZVFilePtr &file : files) {
        const QString folder = stringByDeletingLastPathComponent(file->path());
        Group &group = albums[folder];
        // The first file of a folder makes its album and lends it the album id and both dates. The
        // created date is not touched again, so it depends on the order of the files.
        if (!group.album) {
            group.album = std::make_shared<AlbumType>(folder);
            group.album->setName(lastPathComponent(folder));
            if (auto visual = std::dynamic_pointer_cast<ZVVisualFile>(file))
                group.album->setAlbumId(visual->albumId());
            group.album->setModifiedDate(file->modifiedDate());
            group.album->setCreatedDate(file->createdDate());
        }
        group.children.append(file);
        // Raises the album's date to its newest file: files modified at 10, 30 and 20 leave it at
        // 10, 30 and 30.
        if (file->modifiedDate() > group.album->modifiedDate())
            group.album->setModifiedDate(file->modifiedDate());
    }
    QList<std::shared_ptr<AlbumType>> result;
    result.reserve(albums.size());
    for (Group &group : albums) {
        group.album->setChildren(std::exchange(group.children, {}));
        result.append(group.album);
    }
    return result;
}

// A list of pointers to a derived type does not convert to a ZVFileList, so the pointers are
// copied one by one; the albums themselves are shared.
template <typename T>
ZVFileList asFiles(const QList<std::shared_ptr<T>> &list)
{
    ZVFileList files;
    for (const auto &item : list)
        files.append(item);
    return files;
}

// The transport may be null here; the empty path then leaves it to precheck to answer.
Error precheckStorage(ZVDeviceSession &session)
{
    return session.precheck(session.transport() ? session.transport()->storageRoot() : QString());
}

// Scans the library; a scan stopped because the client ended fails as any
// request of an ended client does.
ZVFileList scanStopping(ZVDeviceSession &session, ZVMediaKind kind, const std::function<bool()> &cancelled,
                        Error *error)
{
    ZVFileList files = session.transport()->scanMediaLibrary(kind, error, cancelled);
    if (cancelled()) {
        *error = ZVDeviceError::errorWithCode(ZVDeviceError::NotConnected);
        // What was found before the stop is only part of the library, so it is dropped.
        files.clear();
    }
    return files;
}

} // namespace

// After a failed precheck the map is empty, but after a failed scan it still has both keys, so a
// receiver must look at the error first. The callback runs on the scan's own thread, unlike that
// of fetchVideoLibrary.
void ZVDeviceLibraryJobs::fetchPhotoLibrary(ZVDeviceClient::LibraryCallback callback)
{
    auto session = m_session;
    session->runScan([session, callback](const std::function<bool()> &cancelled) {
        Error error = precheckStorage(*session);
        ZVFileListMap result;
        if (!error) {
            const ZVFileList photos = scanStopping(*session, ZVMediaKind::Visual, cancelled, &error);
            result.insert(QStringLiteral("photos"), photos);
            result.insert(QStringLiteral("albums"), asFiles(albumsByFolder<ZVImageAlbum>(photos)));
        }
        callback(result, error);
    });
}

void ZVDeviceLibraryJobs::fetchVideoLibrary(const ZVDirectoryFilePtr &camera, const ZVDirectoryFilePtr &sdCamera,
                                            ZVDeviceClient::LibraryCallback callback)
{
    auto session = m_session;
    session->runScan([session, callback, camera, sdCamera](const std::function<bool()> &cancelled) {
        Error error = precheckStorage(*session);
        ZVFileListMap result;
        if (!error) {
            // The Visual scan brings images as well; the cast below keeps the videos.
            const ZVFileList all = scanStopping(*session, ZVMediaKind::Visual, cancelled, &error);
            ZVFileList videos, cameraVideos, sdcardVideos, others;
            for (const ZVFilePtr &file : all) {
                if (!std::dynamic_pointer_cast<ZVVideoFile>(file))
                    continue;
                videos.append(file);
                // Each video goes to exactly one of the three lists, and the internal camera
                // folder is tried first. A null camera folder matches nothing, so its videos end
                // up in the albums of the others.
                if (camera && file->path().startsWith(camera->path(), Qt::CaseInsensitive))
                    cameraVideos.append(file);
                else if (sdCamera && file->path().startsWith(sdCamera->path(), Qt::CaseInsensitive))
                    sdcardVideos.append(file);
                else
                    others.append(file);
            }
            result.insert(QStringLiteral("allVideos"), videos);
            result.insert(QStringLiteral("videos"), cameraVideos);
            result.insert(QStringLiteral("sdcardVideos"), sdcardVideos);
            result.insert(QStringLiteral("otherDirs"), asFiles(albumsByFolder<ZVVideoAlbum>(others)));
        }
        ZVTransfer::deliverOnMain([callback, result, error] { callback(result, error); });
    });
}

// Returns the operation at once while the work runs elsewhere. The callback comes once, also for
// an empty list, which answers with the precheck's result.
ZVOperationPtr ZVDeviceLibraryJobs::thumbnails(const ZVFileList &files, ZVDeviceClient::ErrorCallback callback)
{
    auto session = m_session;
    ZVOperationPtr operation = session->track();
    ZVDeviceSession::run([session, files, callback, operation] {
        Error error = session->precheck();
        ZVDeviceTransport *transport = session->transport().get();
        for (const ZVFilePtr &file : files) {
            if (error)
                break;
            // Cancelling is noticed between files only; thumbnails already written stay in their
            // files.
            if (operation->isCancelled()) {
                error = ZVDeviceError::errorWithCode(ZVDeviceError::Cancelled);
                break;
            }
            if (!file)
                continue;
            Error fileError = transport->storageError(file->path());
            QImage image;
            if (!fileError)
                image = transport->thumbnailOfFile(file->path(), ThumbnailSize, &fileError);
            // A storage or link failure ends the request; a file without a
            // thumbnail only marks that file.
            if (fileError && (fileError.code() == ZVDeviceError::StorageUnavailable ||
                              fileError.code() == ZVDeviceError::SendFailure)) {
                error = fileError;
                break;
            }
            file->setThumbnailImage(image);
            file->setGetThumbnailError(image.isNull() ? 1 : 0);
        }
        // Marked before the callback, so a receiver that looks at the operation finds it finished.
        operation->markFinished();
        callback(error);
    });
    return operation;
}
