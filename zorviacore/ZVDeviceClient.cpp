#include "zorviacore/ZVDeviceClient.h"

#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVAlbum.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVDeviceTransport.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVLocalFileSink.h"
#include "zorviacore/ZVPhoneDirectory.h"
#include "zorviacore/ZVSimulatedPhone.h"
#include "zorviacore/ZVTransfer.h"
#include "zorviacore/ZVVideoAlbum.h"
#include "zorviacore/ZVVideoFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

using platform::Error;
using namespace NSStringZVPath;

namespace {

// The framework's worker threads. Left alive at exit on purpose: a worker may
// be waiting for the main thread, which must not wait for it in turn.
QThreadPool &workers()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(16);
        p->setExpiryTimeout(10000);
        return p;
    }();
    return *pool;
}

void runInBackground(std::function<void()> task)
{
    workers().start(std::move(task));
}

const QSize ThumbnailSize(256, 256);

bool isHiddenPath(const QString &path)
{
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1Char('.')))
            return true;
    return false;
}

QString folderKey(const QString &path)
{
    QString key = standardizedPath(path);
    while (key.size() > 1 && key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}

} // namespace

struct ZVDeviceClient::Shared : std::enable_shared_from_this<ZVDeviceClient::Shared>
{
    ZVGenericDevicePtr device;
    std::shared_ptr<ZVDeviceTransport> transport;
    std::atomic<bool> quitting{false};

    QMutex mutex;
    DeviceInfoCallback infoBlock;
    ChangeBlock photoBlock;
    ChangeBlock videoBlock;
    ChangeBlock audioBlock;
    ChangeBlock fileBlock;
    ClipboardChangeBlock clipboardBlock;
    QMap<QString, QPair<QString, DirectoryChangedBlock>> directoryBlocks;
    int listenerToken = 0;
    QList<std::weak_ptr<ZVOperation>> operations;

    Error precheck(const QString &path = {})
    {
        if (quitting)
            return ZVDeviceError::errorWithCode(ZVDeviceError::NotConnected);
        if (!transport)
            return ZVDeviceError::errorWithCode(ZVDeviceError::SendFailure);
        Error error = transport->linkError();
        if (!error && !path.isEmpty())
            error = transport->storageError(path);
        return error;
    }

    ZVOperationPtr track()
    {
        auto operation = std::make_shared<ZVOperation>();
        QMutexLocker lock(&mutex);
        operations.erase(std::remove_if(operations.begin(), operations.end(),
                                        [](const std::weak_ptr<ZVOperation> &op) { return op.expired(); }),
                         operations.end());
        operations.append(operation);
        if (quitting)
            operation->cancel();
        return operation;
    }

    QVariantMap readInfo(Error *error)
    {
        *error = precheck();
        if (*error)
            return {};
        QVariantMap info = transport->readDeviceInfo(error);
        if (!*error)
            device->updateInfo(info);
        return info;
    }

    void ensureListening()
    {
        if (!transport || quitting)
            return;
        QMutexLocker lock(&mutex);
        if (listenerToken)
            return;
        std::weak_ptr<Shared> weak = weak_from_this();
        listenerToken = transport->addChangeListener([weak](const ZVTransportChanges &changes) {
            if (auto self = weak.lock())
                self->onChanges(changes);
        });
    }

    void onChanges(const ZVTransportChanges &changes);
};

void ZVDeviceClient::Shared::onChanges(const ZVTransportChanges &changes)
{
    if (quitting)
        return;
    DeviceInfoCallback info;
    ChangeBlock photo, video, audio, fileChanged;
    ClipboardChangeBlock clipboard;
    QMap<QString, QPair<QString, DirectoryChangedBlock>> directories;
    {
        QMutexLocker lock(&mutex);
        info = infoBlock;
        photo = photoBlock;
        video = videoBlock;
        audio = audioBlock;
        fileChanged = fileBlock;
        clipboard = clipboardBlock;
        directories = directoryBlocks;
    }

    ZVFileListMap photoNotice, videoNotice, audioNotice, fileNotice;
    bool infoChanged = false;
    bool clipboardChanged = false;
    for (const ZVTransportChange &change : changes) {
        if (change.kind == ZVTransportChange::InfoChanged || change.kind == ZVTransportChange::HeartbeatLost) {
            infoChanged = true;
            continue;
        }
        if (change.kind == ZVTransportChange::ClipboardChanged) {
            clipboardChanged = true;
            continue;
        }
        const QString parent = folderKey(stringByDeletingLastPathComponent(change.path));
        for (const auto &entry : std::as_const(directories)) {
            if (entry.first != parent || !entry.second)
                continue;
            QString type = QStringLiteral("MODIFY");
            if (change.kind == ZVTransportChange::Created)
                type = change.moved ? QStringLiteral("MOVED_TO") : QStringLiteral("CREATE");
            else if (change.kind == ZVTransportChange::Deleted)
                type = change.moved ? QStringLiteral("MOVED_FROM") : QStringLiteral("DELETE");
            entry.second(type, change.path);
        }
        if (change.isDirectory || isHiddenPath(change.path) || transport->isSystemPath(change.path))
            continue;
        const QString ext = pathExtension(change.path);
        const bool isImage = ZVFile::isSupportedImageExt(ext);
        const bool isVideo = ZVFile::isSupportedVideoExt(ext);
        const bool isAudio = ZVFile::isSupportedAudioExt(ext);
        if (!isImage && !isVideo && !isAudio)
            continue;
        ZVFilePtr file;
        QString libraryKey;
        QString fileKey;
        switch (change.kind) {
        case ZVTransportChange::Created:
            file = transport->fileAtPath(change.path, nullptr);
            libraryKey = QStringLiteral("added");
            fileKey = ZVDeviceClientFileChangedTypeAdd;
            break;
        case ZVTransportChange::Modified:
            file = transport->fileAtPath(change.path, nullptr);
            libraryKey = QStringLiteral("modified");
            fileKey = ZVDeviceClientFileChangedTypeModify;
            break;
        case ZVTransportChange::MetaDataModified:
            file = transport->fileAtPath(change.path, nullptr);
            libraryKey = QStringLiteral("modified");
            fileKey = ZVDeviceClientFileChangedTypeMetaDataModify;
            break;
        case ZVTransportChange::Deleted:
            if (isImage)
                file = std::make_shared<ZVImageFile>(change.path);
            else if (isVideo)
                file = std::make_shared<ZVVideoFile>(change.path);
            else
                file = std::make_shared<ZVAudioFile>(change.path);
            libraryKey = QStringLiteral("deleted");
            fileKey = ZVDeviceClientFileChangedTypeDel;
            break;
        default:
            break;
        }
        if (!file)
            continue;
        if (isImage || isVideo) {
            photoNotice[libraryKey].append(file);
            fileNotice[fileKey].append(file);
        }
        if (isVideo)
            videoNotice[libraryKey].append(file);
        if (isAudio)
            audioNotice[libraryKey].append(file);
    }
    if (photo && !photoNotice.isEmpty())
        photo(photoNotice);
    if (video && !videoNotice.isEmpty())
        video(videoNotice);
    if (audio && !audioNotice.isEmpty())
        audio(audioNotice);
    if (fileChanged && !fileNotice.isEmpty())
        fileChanged(fileNotice);
    if (infoChanged && info) {
        Error error;
        const QVariantMap values = readInfo(&error);
        info(values, error);
    }
    if (clipboardChanged && clipboard) {
        Error error;
        clipboard(transport->clipboardEntries(&error));
    }
}

namespace {
// Sets one monitor's block (replacing the earlier one) and makes sure the
// client hears the phone's changes.
template <typename Block>
void installBlock(const std::shared_ptr<ZVDeviceClient::Shared> &shared, Block ZVDeviceClient::Shared::*member,
                  Block block)
{
    {
        QMutexLocker lock(&shared->mutex);
        (*shared).*member = std::move(block);
    }
    shared->ensureListening();
}
} // namespace

ZVDeviceClient::ZVDeviceClient(ZVGenericDevicePtr device, QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->device = std::move(device);
    if (m_shared->device) {
        m_shared->transport = m_shared->device->transport();
        // A device the application described itself (from the USB agent's
        // arguments) reaches its phone through the phone directory.
        if (!m_shared->transport)
            m_shared->transport =
                ZVPhoneDirectory::sharedInstance().phoneWithSerialNumber(m_shared->device->serialNumber());
    }
}

ZVDeviceClient::~ZVDeviceClient()
{
    cleanUpForQuit();
}

ZVGenericDevicePtr ZVDeviceClient::device() const
{
    return m_shared->device;
}

void ZVDeviceClient::updateDeviceInfoWithCallback(DeviceInfoCallback callback)
{
    auto shared = m_shared;
    runInBackground([shared, callback] {
        Error error;
        const QVariantMap info = shared->readInfo(&error);
        if (callback)
            callback(info, error);
    });
}

void ZVDeviceClient::updateDiskspaceInfo(DeviceInfoCallback callback)
{
    auto shared = m_shared;
    runInBackground([shared, callback] {
        Error error;
        const QVariantMap info = shared->readInfo(&error);
        ZVTransfer::deliverOnMain([callback, info, error] {
            if (callback)
                callback(info, error);
        });
    });
}

void ZVDeviceClient::registerDeviceInfoChangeWithBlock(DeviceInfoCallback block)
{
    installBlock(m_shared, &Shared::infoBlock, std::move(block));
}

void ZVDeviceClient::registerPhotoLibraryChangeWithBlock(ChangeBlock block)
{
    installBlock(m_shared, &Shared::photoBlock, std::move(block));
}

void ZVDeviceClient::registerVideoLibraryChangeWithBlock(ChangeBlock block)
{
    installBlock(m_shared, &Shared::videoBlock, std::move(block));
}

void ZVDeviceClient::registerAudioLibraryChangeWithBlock(ChangeBlock block)
{
    installBlock(m_shared, &Shared::audioBlock, std::move(block));
}

void ZVDeviceClient::registerFileChangedMonitorWithCallback(ChangeBlock callback)
{
    installBlock(m_shared, &Shared::fileBlock, std::move(callback));
}

void ZVDeviceClient::registerClipboardChangeWithBlock(ClipboardChangeBlock block)
{
    installBlock(m_shared, &Shared::clipboardBlock, std::move(block));
}

QString ZVDeviceClient::registerDirectoryWithChangedBlock(const ZVFilePtr &directory, DirectoryChangedBlock block)
{
    if (!directory)
        return {};
    const QString uuid = stringWithNewUUID();
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->directoryBlocks.insert(uuid, {folderKey(directory->path()), std::move(block)});
    }
    m_shared->ensureListening();
    return uuid;
}

void ZVDeviceClient::unregisterDirectoryChangeWithUUID(const QString &uuid)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->directoryBlocks.remove(uuid);
}

namespace {
ZVDirectoryFilePtr folderUnder(const QString &root, const QString &relative)
{
    if (root.isEmpty())
        return nullptr;
    QString path = relative.isEmpty() ? root : stringByAppendingPathComponent(root, relative);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    auto folder = ZVDirectoryFile::directoryWithPath(path);
    return folder;
}
} // namespace

ZVDirectoryFilePtr ZVDeviceClient::rootDir() const
{
    return m_shared->transport ? folderUnder(m_shared->transport->storageRoot(), {}) : nullptr;
}

ZVDirectoryFilePtr ZVDeviceClient::sdcardRootDir() const
{
    return m_shared->transport ? folderUnder(m_shared->transport->sdcardRoot(), {}) : nullptr;
}

#define ZV_INTERNAL_FOLDER(method, relative)                                                                           \
    ZVDirectoryFilePtr ZVDeviceClient::method() const                                                                  \
    {                                                                                                                  \
        return m_shared->transport ? folderUnder(m_shared->transport->storageRoot(), QStringLiteral(relative))         \
                                   : nullptr;                                                                          \
    }
ZV_INTERNAL_FOLDER(cameraDir, "DCIM/Camera")
ZV_INTERNAL_FOLDER(fromMacDir, "DCIM/FromMac")
ZV_INTERNAL_FOLDER(screenshotsDir, "Pictures/Screenshots")
ZV_INTERNAL_FOLDER(screenrecordersDir, "Pictures/Screenrecorder")
ZV_INTERNAL_FOLDER(quickcaptureDir, "Pictures/QuickCapture")
ZV_INTERNAL_FOLDER(downloadDir, "Download")
ZV_INTERNAL_FOLDER(videoDir, "Movies")
ZV_INTERNAL_FOLDER(musicDir, "Music")
#undef ZV_INTERNAL_FOLDER

ZVDirectoryFilePtr ZVDeviceClient::sdcardCameraDir() const
{
    return m_shared->transport ? folderUnder(m_shared->transport->sdcardRoot(), QStringLiteral("DCIM/Camera"))
                               : nullptr;
}

namespace {
// Groups files into albums by their folder, in path order.
template <typename AlbumType>
QList<std::shared_ptr<AlbumType>> albumsByFolder(const ZVFileList &files)
{
    QMap<QString, std::shared_ptr<AlbumType>> albums;
    for (const ZVFilePtr &file : files) {
        const QString folder = stringByDeletingLastPathComponent(file->path());
        auto &album = albums[folder];
        if (!album) {
            album = std::make_shared<AlbumType>(folder);
            album->setName(lastPathComponent(folder));
            if (auto visual = std::dynamic_pointer_cast<ZVVisualFile>(file))
                album->setAlbumId(visual->albumId());
            album->setModifiedDate(file->modifiedDate());
            album->setCreatedDate(file->createdDate());
        }
        ZVFileList children = album->children();
        children.append(file);
        album->setChildren(children);
        if (file->modifiedDate() > album->modifiedDate())
            album->setModifiedDate(file->modifiedDate());
    }
    return albums.values();
}

template <typename T>
ZVFileList asFiles(const QList<std::shared_ptr<T>> &list)
{
    ZVFileList files;
    for (const auto &item : list)
        files.append(item);
    return files;
}
} // namespace

void ZVDeviceClient::fetchPhotoLibraryWithCallback(LibraryCallback callback)
{
    auto shared = m_shared;
    runInBackground([shared, callback] {
        Error error = shared->precheck(shared->transport ? shared->transport->storageRoot() : QString());
        ZVFileListMap result;
        if (!error) {
            const ZVFileList photos = shared->transport->scanMediaLibrary(ZVMediaKind::Visual, &error);
            result.insert(QStringLiteral("photos"), photos);
            result.insert(QStringLiteral("albums"), asFiles(albumsByFolder<ZVImageAlbum>(photos)));
        }
        if (callback)
            callback(result, error);
    });
}

void ZVDeviceClient::fetchVideoLibraryWithCallback(LibraryCallback callback)
{
    auto shared = m_shared;
    const ZVDirectoryFilePtr camera = cameraDir();
    const ZVDirectoryFilePtr sdCamera = sdcardCameraDir();
    runInBackground([shared, callback, camera, sdCamera] {
        Error error = shared->precheck(shared->transport ? shared->transport->storageRoot() : QString());
        ZVFileListMap result;
        if (!error) {
            const ZVFileList all = shared->transport->scanMediaLibrary(ZVMediaKind::Visual, &error);
            ZVFileList videos, cameraVideos, sdcardVideos, others;
            for (const ZVFilePtr &file : all) {
                if (!std::dynamic_pointer_cast<ZVVideoFile>(file))
                    continue;
                videos.append(file);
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
        ZVTransfer::deliverOnMain([callback, result, error] {
            if (callback)
                callback(result, error);
        });
    });
}

void ZVDeviceClient::fetchAudioLibraryWithCallback(LibraryCallback callback)
{
    auto shared = m_shared;
    runInBackground([shared, callback] {
        Error error = shared->precheck(shared->transport ? shared->transport->storageRoot() : QString());
        ZVFileListMap result;
        if (!error) {
            const ZVFileList songs = shared->transport->scanMediaLibrary(ZVMediaKind::Audio, &error);
            QMap<QString, ZVAlbumPtr> albums;
            QMap<QString, ZVAlbumPtr> artists;
            for (const ZVFilePtr &file : songs) {
                auto song = std::dynamic_pointer_cast<ZVAudioFile>(file);
                if (!song)
                    continue;
                for (auto *group : {&albums, &artists}) {
                    const QString key = group == &albums ? song->albumName() : song->artist();
                    ZVAlbumPtr &entry = (*group)[key];
                    if (!entry) {
                        entry = std::make_shared<ZVAlbum>();
                        entry->setName(key);
                        entry->setAlbumId(group == &albums ? song->albumId() : 0);
                    }
                    ZVFileList children = entry->children();
                    children.append(song);
                    entry->setChildren(children);
                    if (group == &albums)
                        song->setAlbum(entry);
                }
            }
            result.insert(QStringLiteral("songs"), songs);
            result.insert(QStringLiteral("albums"), asFiles(albums.values()));
            result.insert(QStringLiteral("artists"), asFiles(artists.values()));
        }
        if (callback)
            callback(result, error);
    });
}

namespace {
enum class Delivery { MainThread, WorkerThread };

// Runs one request of the phone on a worker and answers (value, error) once:
// checks the link (and the storage of path) first, then asks the transport.
template <typename Value, typename Callback>
void request(const std::shared_ptr<ZVDeviceClient::Shared> &shared, const QString &path, Delivery delivery,
             std::function<Value(ZVDeviceTransport &, Error *)> work, Callback callback)
{
    runInBackground([shared, path, delivery, work, callback] {
        Error error = shared->precheck(path);
        Value value{};
        if (!error)
            value = work(*shared->transport, &error);
        if (error)
            value = Value{};
        auto answer = [callback, value, error] {
            if (callback)
                callback(value, error);
        };
        if (delivery == Delivery::MainThread)
            ZVTransfer::deliverOnMain(answer);
        else
            answer();
    });
}
} // namespace

void ZVDeviceClient::filesInDirectoryCallback(const ZVFilePtr &directory, FilesCallback callback)
{
    const QString path = directory ? directory->path() : QString();
    request<ZVFileList>(
        m_shared, path, Delivery::MainThread,
        [path](ZVDeviceTransport &transport, Error *error) { return transport.filesInDirectory(path, error); },
        std::move(callback));
}

namespace {
qint64 countFiles(ZVDeviceTransport &transport, const QString &folder, Error *error)
{
    const ZVFileList children = transport.filesInDirectory(folder, error);
    qint64 count = 0;
    for (const ZVFilePtr &child : children) {
        if (child->name().startsWith(QLatin1Char('.')))
            continue;
        if (child->isDirectory())
            count += countFiles(transport, child->path(), nullptr);
        else
            ++count;
    }
    return count;
}
} // namespace

void ZVDeviceClient::countFilesInRoot(CountCallback callback)
{
    const QString root = m_shared->transport ? m_shared->transport->storageRoot() : QString();
    request<qint64>(
        m_shared, root, Delivery::WorkerThread,
        [root](ZVDeviceTransport &transport, Error *error) { return countFiles(transport, root, error); },
        std::move(callback));
}

void ZVDeviceClient::countFilesInSDCardRoot(CountCallback callback)
{
    auto shared = m_shared;
    runInBackground([shared, callback] {
        Error error = shared->precheck();
        QString root = error ? QString() : shared->transport->sdcardRoot();
        if (!error && root.isEmpty())
            error = ZVDeviceError::errorWithCode(ZVDeviceError::StorageUnavailable);
        if (!error)
            error = shared->transport->storageError(root);
        const qint64 count = error ? 0 : countFiles(*shared->transport, root, &error);
        if (callback)
            callback(error ? 0 : count, error);
    });
}

void ZVDeviceClient::countFilesInDownload(CountCallback callback)
{
    auto shared = m_shared;
    const ZVDirectoryFilePtr folder = downloadDir();
    runInBackground([shared, callback, folder] {
        Error error = shared->precheck(folder ? folder->path() : QString());
        qint64 count = 0;
        if (!error && folder) {
            count = shared->transport->itemExists(folder->path())
                        ? countFiles(*shared->transport, folder->path(), &error)
                        : 0;
        }
        if (callback)
            callback(error ? 0 : count, error);
    });
}

void ZVDeviceClient::countClipboards(CountCallback callback)
{
    request<qint64>(
        m_shared, {}, Delivery::WorkerThread,
        [](ZVDeviceTransport &transport, Error *error) { return qint64(transport.clipboardEntries(error).size()); },
        std::move(callback));
}

bool ZVDeviceClient::isSystemFileWithFile(const ZVFilePtr &file) const
{
    return file && isSystemFileWithFilePath(file->path());
}

bool ZVDeviceClient::isSystemFileWithFilePath(const QString &path) const
{
    return m_shared->transport && !path.isEmpty() && m_shared->transport->isSystemPath(path);
}

void ZVDeviceClient::exifForFileWithCallback(const ZVFilePtr &file, ExifCallback callback)
{
    const QString path = file ? file->path() : QString();
    request<QVariantMap>(
        m_shared, path, Delivery::MainThread,
        [path](ZVDeviceTransport &transport, Error *error) { return transport.exifOfFile(path, error); },
        std::move(callback));
}

namespace {
ZVOperationPtr thumbnails(const std::shared_ptr<ZVDeviceClient::Shared> &shared, const ZVFileList &files,
                          ZVDeviceClient::ErrorCallback callback);
}

ZVOperationPtr ZVDeviceClient::thumbnailsForImagesWithCallback(const ZVFileList &files, ErrorCallback callback)
{
    return thumbnails(m_shared, files, std::move(callback));
}

ZVOperationPtr ZVDeviceClient::thumbnailsForImageFilesWithCallback(const ZVFileList &files, ErrorCallback callback)
{
    return thumbnails(m_shared, files, std::move(callback));
}

ZVOperationPtr ZVDeviceClient::thumbnailsForVideosWithCallback(const ZVFileList &files, ErrorCallback callback)
{
    return thumbnails(m_shared, files, std::move(callback));
}

ZVOperationPtr ZVDeviceClient::thumbnailsForVideoFilesWithCallback(const ZVFileList &files, ErrorCallback callback)
{
    return thumbnails(m_shared, files, std::move(callback));
}

namespace {
ZVOperationPtr thumbnails(const std::shared_ptr<ZVDeviceClient::Shared> &shared, const ZVFileList &files,
                          ZVDeviceClient::ErrorCallback callback)
{
    ZVOperationPtr operation = shared->track();
    runInBackground([shared, files, callback, operation] {
        Error error = shared->precheck();
        for (const ZVFilePtr &file : files) {
            if (error)
                break;
            if (operation->isCancelled()) {
                error = ZVDeviceError::errorWithCode(ZVDeviceError::Cancelled);
                break;
            }
            if (!file)
                continue;
            Error fileError = shared->transport->storageError(file->path());
            QImage image;
            if (!fileError)
                image = shared->transport->thumbnailOfFile(file->path(), ThumbnailSize, &fileError);
            if (fileError && (fileError.code() == ZVDeviceError::StorageUnavailable ||
                              fileError.code() == ZVDeviceError::SendFailure)) {
                error = fileError;
                break;
            }
            file->setThumbnailImage(image);
            file->setGetThumbnailError(image.isNull() ? 1 : 0);
        }
        operation->markFinished();
        if (callback)
            callback(error);
    });
    return operation;
}
} // namespace

void ZVDeviceClient::createFolderAndFinishCallback(const ZVFilePtr &directory, FileCallback callback)
{
    auto shared = m_shared;
    const QString path = directory ? directory->path() : QString();
    runInBackground([shared, callback, path] {
        Error error = shared->precheck(path);
        ZVFilePtr created;
        const QString name = lastPathComponent(path);
        if (!error && (!isSafeFileName(name) || standardizedPath(path).isEmpty()))
            error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, path);
        if (!error && isFileNameTooLong(name))
            error = ZVDeviceError::errorWithCode(ZVDeviceError::NameTooLong, path);
        if (!error && shared->transport->makeDirectory(path, &error))
            created = shared->transport->fileAtPath(path, &error);
        ZVTransfer::deliverOnMain([callback, created, error] {
            if (callback)
                callback(created, error);
        });
    });
}

void ZVDeviceClient::renameFileWithNameAndFinishCallback(const ZVFilePtr &file, const QString &name,
                                                         ErrorCallback callback)
{
    auto shared = m_shared;
    runInBackground([shared, file, name, callback] {
        const QString from = file ? standardizedPath(file->path()) : QString();
        Error error = shared->precheck(from);
        QString to;
        if (!error && (from.isEmpty() || !isSafeFileName(name)))
            error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, name);
        if (!error && isFileNameTooLong(name))
            error = ZVDeviceError::errorWithCode(ZVDeviceError::NameTooLong, name);
        if (!error && shared->transport->isSystemPath(from))
            error = ZVDeviceError::errorWithCode(ZVDeviceError::PermissionDenied, from);
        if (!error) {
            to = stringByAppendingPathComponent(stringByDeletingLastPathComponent(from), name);
            shared->transport->moveItem(from, to, &error);
        }
        ZVTransfer::deliverOnMain([file, to, callback, error] {
            if (!error && file) {
                file->setPath(file->path().endsWith(QLatin1Char('/')) ? to + QLatin1Char('/') : to);
                file->setName({});
            }
            if (callback)
                callback(error);
        });
    });
}

namespace {
QString hostPathOf(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme().isEmpty())
        return url.path();
    return {};
}
} // namespace

ZVOperationPtr ZVDeviceClient::
    uploadFilesToNeedUpdateMediaLibraryWithAnalysisCallbackConflictCallbackPreuploadCallbackProgressCallbackPostuploadCallbackAndFinishCallback(
        const QList<QUrl> &files, const ZVFilePtr &target, bool needUpdateMediaLibrary, AnalysisCallback analysis,
        UploadConflictCallback conflict, NameCallback preupload, UploadProgressCallback progress,
        PostUploadCallback postupload, UploadFinishCallback finish)
{
    Q_UNUSED(needUpdateMediaLibrary); // the phone's media scanner follows its storage by itself
    ZVTransfer::UploadRequest request;
    for (const QUrl &url : files) {
        const QString path = hostPathOf(url);
        if (!path.isEmpty())
            request.hostPaths << path;
    }
    request.targetFolder = target ? target->path() : QString();
    request.analysis = std::move(analysis);
    request.conflict = std::move(conflict);
    request.pre = std::move(preupload);
    request.progress = std::move(progress);
    request.post = std::move(postupload);
    request.finish = std::move(finish);
    auto shared = m_shared;
    ZVOperationPtr operation = shared->track();
    runInBackground([shared, operation, request] {
        const Error error = shared->precheck();
        if (error) {
            auto callback = request.finish;
            ZVTransfer::deliverOnMain([operation, callback, error] {
                operation->markFinished();
                if (callback)
                    callback(error, 0, false);
            });
            return;
        }
        ZVTransfer::runUpload(shared->transport, operation, request);
    });
    return operation;
}

namespace {
ZVOperationPtr startDownload(const std::shared_ptr<ZVDeviceClient::Shared> &shared, const ZVOperationPtr &operation,
                             const ZVTransfer::DownloadRequest &request)
{
    runInBackground([shared, operation, request] {
        const Error error = shared->precheck();
        if (error) {
            auto callback = request.finish;
            ZVTransfer::deliverOnMain([operation, callback, error] {
                operation->markFinished();
                if (callback)
                    callback(error, false);
            });
            return;
        }
        ZVTransfer::runDownload(shared->transport, operation, request);
    });
    return operation;
}
} // namespace

ZVOperationPtr ZVDeviceClient::
    downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
        const ZVFileList &files, const QUrl &hostFolder, EnumerateCallback enumerate, AnalysisCallback analysis,
        DownloadConflictCallback conflict, NameCallback predownload, DownloadProgressCallback progress,
        PostDownloadCallback postdownload, DownloadFinishCallback finish)
{
    PostDownloadExtCallback post;
    if (postdownload)
        post = [postdownload](const QString &hostPath, const QString &, bool success) {
            postdownload(hostPath, success);
        };
    return downloadFilesToHostPathNewFilenameIsSyncSceneEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackExtAndFinishCallback(
        files, hostFolder, QString(), false, std::move(enumerate), std::move(analysis), std::move(conflict),
        std::move(predownload), std::move(progress), std::move(post), std::move(finish));
}

ZVOperationPtr ZVDeviceClient::
    downloadFilesToHostPathNewFilenameIsSyncSceneEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackExtAndFinishCallback(
        const ZVFileList &files, const QUrl &hostFolder, const QString &newFilename, bool isSyncScene,
        EnumerateCallback enumerate, AnalysisCallback analysis, DownloadConflictCallback conflict,
        NameCallback predownload, DownloadProgressCallback progress, PostDownloadExtCallback postdownload,
        DownloadFinishCallback finish)
{
    Q_UNUSED(isSyncScene);
    ZVTransfer::DownloadRequest request;
    request.files = files;
    request.hostFolder = hostPathOf(hostFolder);
    request.newFilename = newFilename;
    request.enumerate = std::move(enumerate);
    request.analysis = std::move(analysis);
    request.conflict = std::move(conflict);
    request.pre = std::move(predownload);
    request.progress = std::move(progress);
    request.post = std::move(postdownload);
    request.finish = std::move(finish);
    return startDownload(m_shared, m_shared->track(), request);
}

ZVOperationPtr ZVDeviceClient::
    downloadAlbumsToHostPathWithDestinatePathCallbackWithAnalysisCallbackConflictCallbackProgressCallbackAndFinishCallback(
        const ZVFileList &albums, const QUrl &hostFolder, DestinationCallback destination, AnalysisCallback analysis,
        DownloadConflictCallback conflict, DownloadProgressCallback progress, DownloadFinishCallback finish)
{
    ZVTransfer::DownloadRequest request;
    request.files = albums;
    request.hostFolder = hostPathOf(hostFolder);
    request.childrenOfAlbums = true;
    for (const ZVFilePtr &album : albums) {
        QString folder = destination && album ? destination(album) : QString();
        if (folder.isEmpty() && album) {
            const QString name = album->name();
            folder = isSafeFileName(name) ? request.hostFolder + QLatin1Char('/') + name : QString();
        }
        request.destinations << folder;
    }
    request.analysis = std::move(analysis);
    request.conflict = std::move(conflict);
    request.progress = std::move(progress);
    request.finish = std::move(finish);
    return startDownload(m_shared, m_shared->track(), request);
}

ZVOperationPtr ZVDeviceClient::
    deleteZVFilesIsSyncSceneIsTrashNeedUpdateMediaLibraryWithAnalysisCallbackProgressCallbackAndFinishCallback(
        const ZVFileList &files, bool isSyncScene, bool isTrash, bool needUpdateMediaLibrary,
        DeleteAnalysisCallback analysis, DeleteProgressCallback progress, ErrorCallback finish)
{
    Q_UNUSED(isSyncScene);
    Q_UNUSED(isTrash);
    Q_UNUSED(needUpdateMediaLibrary);
    ZVTransfer::DeleteRequest request{files, std::move(analysis), std::move(progress), std::move(finish)};
    auto shared = m_shared;
    ZVOperationPtr operation = shared->track();
    runInBackground([shared, operation, request] {
        const Error error = shared->precheck();
        if (error) {
            auto callback = request.finish;
            ZVTransfer::deliverOnMain([operation, callback, error] {
                operation->markFinished();
                if (callback)
                    callback(error);
            });
            return;
        }
        ZVTransfer::runDelete(shared->transport, operation, request);
    });
    return operation;
}

QUrl ZVDeviceClient::downloadAudioPlayUrlToLocalPath(const ZVFilePtr &file, const QString &localPath)
{
    if (!file || localPath.isEmpty())
        return {};
    Error error = m_shared->precheck(file->path());
    if (error)
        return {};
    std::unique_ptr<ZVByteSource> source = m_shared->transport->openForReading(file->path(), &error);
    if (!source)
        return {};
    QDir().mkpath(QFileInfo(localPath).absolutePath());
    std::unique_ptr<ZVByteSink> sink = ZVLocalFileSink::open(localPath, true, source->modifiedDate(), &error);
    if (!sink)
        return {};
    QByteArray buffer(int(ZVTransfer::ChunkSize), Qt::Uninitialized);
    for (;;) {
        const qint64 got = source->read(buffer.data(), buffer.size(), &error);
        if (got < 0)
            return {};
        if (got == 0)
            break;
        if (!sink->write(buffer.constData(), got, &error))
            return {};
    }
    if (!sink->commit(&error))
        return {};
    return QUrl::fromLocalFile(localPath);
}

void ZVDeviceClient::getClipboardWithCallback(ClipboardsCallback callback)
{
    request<QList<ZVClipboardPtr>>(
        m_shared, {}, Delivery::MainThread,
        [](ZVDeviceTransport &transport, Error *error) { return transport.clipboardEntries(error); },
        std::move(callback));
}

void ZVDeviceClient::postClipboardWithCallback(const QString &text, SuccessCallback callback)
{
    auto shared = m_shared;
    runInBackground([shared, text, callback] {
        Error error = shared->precheck();
        const bool ok = !error && shared->transport->postClipboard(text, &error);
        if (callback)
            callback(ok, error);
    });
}

void ZVDeviceClient::deleteClipboardsWithCallback(const QList<ZVClipboardPtr> &entries, SuccessCallback callback)
{
    QList<qint64> stamps;
    for (const ZVClipboardPtr &entry : entries)
        if (entry)
            stamps << entry->mstimestamp();
    auto shared = m_shared;
    runInBackground([shared, stamps, callback] {
        Error error = shared->precheck();
        const bool ok = !error && (stamps.isEmpty() || shared->transport->deleteClipboards(stamps, &error));
        if (callback)
            callback(ok, error);
    });
}

void ZVDeviceClient::clearClipboardWithCallback(SuccessCallback callback)
{
    auto shared = m_shared;
    runInBackground([shared, callback] {
        Error error = shared->precheck();
        const bool ok = !error && shared->transport->deleteClipboards({}, &error);
        if (callback)
            callback(ok, error);
    });
}

bool ZVDeviceClient::waitForIdle(int timeoutMs)
{
    return workers().waitForDone(timeoutMs);
}

void ZVDeviceClient::cleanUpForQuit()
{
    m_shared->quitting = true;
    QList<std::weak_ptr<ZVOperation>> operations;
    int token = 0;
    {
        QMutexLocker lock(&m_shared->mutex);
        operations = m_shared->operations;
        token = m_shared->listenerToken;
        m_shared->listenerToken = 0;
        m_shared->infoBlock = nullptr;
        m_shared->photoBlock = nullptr;
        m_shared->videoBlock = nullptr;
        m_shared->audioBlock = nullptr;
        m_shared->fileBlock = nullptr;
        m_shared->clipboardBlock = nullptr;
        m_shared->directoryBlocks.clear();
    }
    for (const auto &weak : operations)
        if (auto operation = weak.lock())
            operation->cancel();
    if (token && m_shared->transport)
        m_shared->transport->removeChangeListener(token);
}
