/*
 * Forwards the calls made on one phone to helper objects that share a single session, moving the
 * callbacks into them so that the answers come from there. The transfers get the most work here:
 * host URLs become paths, and the arguments are packed into one request for the transfer helper.
 * Shorter forms of upload and download fill in defaults and pass to a fuller form. In a sync-scene
 * transfer or deletion the finish callback is wrapped so that its error first goes through
 * syncError(). The session is ended and the monitors are stopped on request and again on
 * destruction.
 */
#include "zorviacore/ZVDeviceClient.h"

#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceAudioJobs.h"
#include "zorviacore/ZVDeviceClipboardJobs.h"
#include "zorviacore/ZVDeviceFolderJobs.h"
#include "zorviacore/ZVDeviceInfoJobs.h"
#include "zorviacore/ZVDeviceLibraryJobs.h"
#include "zorviacore/ZVDeviceMonitors.h"
#include "zorviacore/ZVDevicePhotoSyncJobs.h"
#include "zorviacore/ZVDeviceSession.h"
#include "zorviacore/ZVDeviceTransferJobs.h"
#include "zorviacore/ZVTransfer.h"

using platform::Error;
using namespace NSStringZVPath;

// Members are initialised in the order the class declares them, whatever the order written here.
// m_session is declared first, so the helpers that copy it get a ready pointer; declared below one
// of them, it would still be empty when that helper was built.
ZVDeviceClient::ZVDeviceClient(ZVGenericDevicePtr device, QObject *parent)
    : QObject(parent), m_session(std::make_shared<ZVDeviceSession>(std::move(device))),
      m_monitors(std::make_shared<ZVDeviceMonitors>(m_session)), m_info(std::make_unique<ZVDeviceInfoJobs>(m_session)),
      m_libraries(std::make_unique<ZVDeviceLibraryJobs>(m_session)),
      m_folders(std::make_unique<ZVDeviceFolderJobs>(m_session)),
      m_transfers(std::make_unique<ZVDeviceTransferJobs>(m_session)),
      m_clipboard(std::make_unique<ZVDeviceClipboardJobs>(m_session)),
      m_photoSync(std::make_unique<ZVDevicePhotoSyncJobs>(m_session)),
      m_audio(std::make_unique<ZVDeviceAudioJobs>(m_session))
{}

// Runs while the members are still alive, which the two steps of the clean-up need. A caller may
// have cleaned up already, so both steps have to bear being run twice. A music job still on a
// worker keeps the session alive through its own reference.
ZVDeviceClient::~ZVDeviceClient()
{
    cleanUpForQuit();
}

ZVGenericDevicePtr ZVDeviceClient::device() const
{
    return m_session->device();
}

void ZVDeviceClient::updateDeviceInfoWithCallback(DeviceInfoCallback callback)
{
    m_info->updateDeviceInfo(std::move(callback));
}

void ZVDeviceClient::updateDiskspaceInfo(DeviceInfoCallback callback)
{
    m_info->updateDiskspace(std::move(callback));
}

void ZVDeviceClient::registerDeviceInfoChangeWithBlock(DeviceInfoCallback block)
{
    m_monitors->setInfoBlock(std::move(block));
}

void ZVDeviceClient::registerPhotoLibraryChangeWithBlock(ChangeBlock block)
{
    m_monitors->setPhotoBlock(std::move(block));
}

void ZVDeviceClient::registerVideoLibraryChangeWithBlock(ChangeBlock block)
{
    m_monitors->setVideoBlock(std::move(block));
}

void ZVDeviceClient::registerAudioLibraryChangeWithBlock(ChangeBlock block)
{
    m_monitors->setAudioBlock(std::move(block));
}

void ZVDeviceClient::registerFileChangedMonitorWithCallback(ChangeBlock callback)
{
    m_monitors->setFileBlock(std::move(callback));
}

void ZVDeviceClient::registerClipboardChangeWithBlock(ClipboardChangeBlock block)
{
    m_monitors->setClipboardBlock(std::move(block));
}

// The identifier returned is the one unregisterDirectoryChangeWithUUID() takes, so a caller that
// drops it can't take this block away again.
QString ZVDeviceClient::registerDirectoryWithChangedBlock(const ZVFilePtr &directory, DirectoryChangedBlock block)
{
    return m_monitors->addDirectoryBlock(directory, std::move(block));
}

void ZVDeviceClient::unregisterDirectoryChangeWithUUID(const QString &uuid)
{
    m_monitors->removeDirectoryBlock(uuid);
}

// The path is standardised before the comparison, so different spellings of one path get the same
// answer. With the card at /storage/CARD, the path /storage/CARD/Music/a.mp3 gives Music/a.mp3,
// while /storage/emulated/0/Music/a.mp3 comes back whole. An empty root skips the comparison.
QString ZVDeviceClient::relativePathToSDCardForPath(const QString &path, const QString &sdcardRoot)
{
    const QString clean = NSStringZVPath::standardizedPath(path);
    if (!sdcardRoot.isEmpty() && NSStringZVPath::isPathUnderRoot(clean, sdcardRoot)) {
        const QString below = NSStringZVPath::relativeStringWithBaseString(clean, sdcardRoot);
        // QString tells null from empty. A null remainder is turned into an empty, non-null
        // string, so callers get one form for the card's root.
        return below.isNull() ? QStringLiteral("") : below;
    }
    return clean;
}

// Asks for the card at each call, so the answer follows the card that is present now. Without one
// the root is empty and the standardised path is returned whole.
QString ZVDeviceClient::relativePathToSDCardForPath(const QString &path) const
{
    const ZVDirectoryFilePtr card = sdcardRootDir();
    return relativePathToSDCardForPath(path, card ? card->path() : QString());
}

// The empty relative path stands for the storage's root itself.
ZVDirectoryFilePtr ZVDeviceClient::rootDir() const
{
    return m_folders->internalFolder({});
}

ZVDirectoryFilePtr ZVDeviceClient::sdcardRootDir() const
{
    return m_folders->sdcardFolder({});
}

ZVDirectoryFilePtr ZVDeviceClient::sdcardCameraDir() const
{
    return m_folders->sdcardFolder(QStringLiteral("DCIM/Camera"));
}

// QStringLiteral needs a literal at compile time, so the folder getters are stamped out by a macro
// that pastes the text in; a shared function taking the path as an argument could not use it. The
// paths are relative to internal storage. The macro is undefined right after its last use, so it
// can't leak into the code below.
#define ZV_INTERNAL_FOLDER(method, relative)                                                                           \
    ZVDirectoryFilePtr ZVDeviceClient::method() const                                                                  \
    {                                                                                                                  \
        return m_folders->internalFolder(QStringLiteral(relative));                                                    \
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

void ZVDeviceClient::fetchPhotoLibraryWithCallback(LibraryCallback callback)
{
    m_libraries->fetchPhotoLibrary(std::move(callback));
}

// Both camera folders are looked up here, on the caller's thread, before the job is handed over.
// The card's one is null when there is no card and is passed on as such.
void ZVDeviceClient::fetchVideoLibraryWithCallback(LibraryCallback callback)
{
    m_libraries->fetchVideoLibrary(cameraDir(), sdcardCameraDir(), std::move(callback));
}

void ZVDeviceClient::fetchAudioLibraryWithCallback(LibraryCallback callback)
{
    m_audio->fetchLibrary(std::move(callback));
}

ZVDirectoryFilePtr ZVDeviceClient::audioDir() const
{
    return musicDir();
}

// The result is dropped, so a caller learns of a failure when audioPlayUrl() answers an empty URL;
// the log carries a warning too. Calling this again tries the folder afresh and replaces the
// earlier outcome.
void ZVDeviceClient::startAudioHttpServer()
{
    m_audio->startServing();
}

QUrl ZVDeviceClient::audioPlayUrl(const ZVFilePtr &song) const
{
    return m_audio->playUrl(song);
}

void ZVDeviceClient::downloadAudioPlayUrlWithCallback(const ZVFilePtr &song, UrlCallback callback)
{
    m_audio->copyForPlay(song, std::move(callback));
}

ZVOperationPtr ZVDeviceClient::thumbnailsAudioAlbumsWithCallback(const ZVFileList &albums, ErrorCallback callback)
{
    return m_audio->albumThumbnails(albums, std::move(callback));
}

// Applies to the clients of all phones, as the root is static. A client that already serves keeps
// its present folder until startAudioHttpServer() is called again, so the root is best set before
// the first start.
void ZVDeviceClient::setAudioPlayFolderRoot(const QString &root)
{
    ZVDeviceAudioJobs::setPlayFolderRoot(root);
}

void ZVDeviceClient::filesInDirectoryCallback(const ZVFilePtr &directory, FilesCallback callback)
{
    m_folders->filesInDirectory(directory, std::move(callback));
}

void ZVDeviceClient::countFilesInRoot(CountCallback callback)
{
    m_info->countFilesInRoot(std::move(callback));
}

void ZVDeviceClient::countFilesInSDCardRoot(CountCallback callback)
{
    m_info->countFilesInSDCardRoot(std::move(callback));
}

// The folder is found by the same getter callers use, so the count and a listing of downloadDir()
// concern the same place.
void ZVDeviceClient::countFilesInDownload(CountCallback callback)
{
    m_info->countFilesInDownload(downloadDir(), std::move(callback));
}

void ZVDeviceClient::countClipboards(CountCallback callback)
{
    m_info->countClipboards(std::move(callback));
}

// A null file counts as not being a system file, so a caller that guards a deletion with this must
// deal with null itself.
bool ZVDeviceClient::isSystemFileWithFile(const ZVFilePtr &file) const
{
    return file && isSystemFileWithFilePath(file->path());
}

bool ZVDeviceClient::isSystemFileWithFilePath(const QString &path) const
{
    return m_folders->isSystemPath(path);
}

void ZVDeviceClient::exifForFileWithCallback(const ZVFilePtr &file, ExifCallback callback)
{
    m_info->exifForFile(file, std::move(callback));
}

// The four thumbnail methods, for images and for videos, lead to the same job and don't tell it
// which was called. A change to that job therefore affects all four, and a list that mixes both
// kinds is handled the same through any of them.
ZVOperationPtr ZVDeviceClient::thumbnailsForImagesWithCallback(const ZVFileList &files, ErrorCallback callback)
{
    return m_libraries->thumbnails(files, std::move(callback));
}

ZVOperationPtr ZVDeviceClient::thumbnailsForImageFilesWithCallback(const ZVFileList &files, ErrorCallback callback)
{
    return m_libraries->thumbnails(files, std::move(callback));
}

ZVOperationPtr ZVDeviceClient::thumbnailsForVideosWithCallback(const ZVFileList &files, ErrorCallback callback)
{
    return m_libraries->thumbnails(files, std::move(callback));
}

ZVOperationPtr ZVDeviceClient::thumbnailsForVideoFilesWithCallback(const ZVFileList &files, ErrorCallback callback)
{
    return m_libraries->thumbnails(files, std::move(callback));
}

void ZVDeviceClient::createFolderAndFinishCallback(const ZVFilePtr &directory, FileCallback callback)
{
    m_folders->createFolder(directory, std::move(callback));
}

void ZVDeviceClient::renameFileWithNameAndFinishCallback(const ZVFilePtr &file, const QString &name,
                                                         ErrorCallback callback)
{
    m_folders->rename(file, name, std::move(callback));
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
    // An ordinary upload is the sync form with the sync flag false. The three trailing names keep
    // their empty defaults, so the file keeps its own name and no replaced file is described.
    return uploadFilesToIsSyncSceneNeedUpdateMediaLibraryWithAnalysisCallbackConflictCallbackPreuploadCallbackProgressCallbackPostuploadCallbackAndFinishCallback(
        files, target, false, needUpdateMediaLibrary, std::move(analysis), std::move(conflict), std::move(preupload),
        std::move(progress), std::move(postupload), std::move(finish));
}

ZVOperationPtr ZVDeviceClient::
    downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
        const ZVFileList &files, const QUrl &hostFolder, EnumerateCallback enumerate, AnalysisCallback analysis,
        DownloadConflictCallback conflict, NameCallback predownload, DownloadProgressCallback progress,
        PostDownloadCallback postdownload, DownloadFinishCallback finish)
{
    PostDownloadExtCallback post;
    // Adapts the two-argument callback to the form that also carries the phone path, which is
    // dropped. The wrapper is made just when there is a callback to wrap: an empty std::function
    // would throw when called from inside it, and the transfer could no longer see that none was
    // given.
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
    ZVTransfer::DownloadRequest request;
    request.files = files;
    // A URL that isn't local leaves this null. Nothing is refused here; the request goes on to the
    // transfer helper, which reports the outcome through finish.
    request.hostFolder = hostPathOf(hostFolder);
    request.newFilename = newFilename;
    request.bySync = isSyncScene;
    request.enumerate = std::move(enumerate);
    request.analysis = std::move(analysis);
    request.conflict = std::move(conflict);
    request.pre = std::move(predownload);
    request.progress = std::move(progress);
    request.post = std::move(postdownload);
    // A download changes nothing on the phone; in a sync a phone that is
    // gone ends the run.
    if (isSyncScene)
        request.finish = [finish](const Error &error, bool stopped) {
            // The caller's finish is captured by copy, as this runs long after the method has
            // returned. The stopped flag passes through unchanged; just the error is translated.
            finish(ZVDevicePhotoSyncJobs::syncError(error), stopped);
        };
    else
        request.finish = std::move(finish);
    return m_transfers->download(std::move(request));
}

ZVOperationPtr ZVDeviceClient::
    downloadAlbumsToHostPathWithDestinatePathCallbackWithAnalysisCallbackConflictCallbackProgressCallbackAndFinishCallback(
        const ZVFileList &albums, const QUrl &hostFolder, DestinationCallback destination, AnalysisCallback analysis,
        DownloadConflictCallback conflict, DownloadProgressCallback progress, DownloadFinishCallback finish)
{
    ZVTransfer::DownloadRequest request;
    request.files = albums;
    request.hostFolder = hostPathOf(hostFolder);
    // The entries in files are albums here, and what is to be downloaded are their children.
    request.childrenOfAlbums = true;
    // Adds one destination for each album, even for a null one, so that the two lists keep the
    // same length and the destination at an index belongs to the album at that index. Skipping an
    // entry would shift the folders of all albums after it.
    for (const ZVFilePtr &album : albums) {
        QString folder = destination && album ? destination(album) : QString();
        // Used when there is no destination callback or it answered an empty string. With the host
        // folder /home/me/Music, an album named Live goes to /home/me/Music/Live. The name is
        // checked first because it becomes part of a host path: one that fails the check leaves
        // the destination empty instead of leading out of the folder. A path the callback gives is
        // taken as it is.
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
    return m_transfers->download(std::move(request));
}

ZVOperationPtr ZVDeviceClient::
    deleteZVFilesIsSyncSceneIsTrashNeedUpdateMediaLibraryWithAnalysisCallbackProgressCallbackAndFinishCallback(
        const ZVFileList &files, bool isSyncScene, bool isTrash, bool needUpdateMediaLibrary,
        DeleteAnalysisCallback analysis, DeleteProgressCallback progress, ErrorCallback finish)
{
    Q_UNUSED(needUpdateMediaLibrary); // the phone's media scanner follows its storage by itself
    // The braces fill the request's first four fields by position, so reordering those fields
    // changes what lands where. The flags are set by name afterwards.
    ZVTransfer::DeleteRequest request{files, std::move(analysis), std::move(progress), std::move(finish)};
    request.toTrash = isTrash;
    request.bySync = isSyncScene;
    // Captures request.finish, not the parameter: that one was moved from when the request was
    // built and may be empty by now. The copy is taken before the assignment replaces the field,
    // so the wrapper calls the caller's function and not itself.
    if (isSyncScene)
        request.finish = [finish = request.finish](const Error &error) {
            finish(ZVDevicePhotoSyncJobs::syncError(error));
        };
    return m_transfers->remove(std::move(request));
}

void ZVDeviceClient::execPhotoSyncWithMacUUIDLastFilesCallback(const QString &macUUID, const ZVFileList &lastFiles,
                                                               PhotoSyncCallback callback)
{
    m_photoSync->execPhotoSync(macUUID, lastFiles, std::move(callback));
}

// This form and the one above share the helper's name and are told apart by the second argument: a
// finished list of files there, here a shared object whose paths can still arrive after the call.
void ZVDeviceClient::execPhotoSyncWithMacUUIDRecordedPathsCallback(const QString &macUUID,
                                                                   std::shared_ptr<ZVRecordedPhotoPaths> recorded,
                                                                   PhotoSyncCallback callback)
{
    m_photoSync->execPhotoSync(macUUID, std::move(recorded), std::move(callback));
}

// The block handler is moved along with the callback, so whatever it captures has to stay valid
// for as long as the listing runs, not just for this call.
void ZVDeviceClient::execPhotoSyncWithMacUUIDRecordedPathsBlockHandlerCallback(
    const QString &macUUID, std::shared_ptr<ZVRecordedPhotoPaths> recorded, PhotoSyncBlockHandler take,
    PhotoSyncCallback callback)
{
    m_photoSync->execPhotoSync(macUUID, std::move(recorded), std::move(take), std::move(callback));
}

void ZVDeviceClient::updateFilesWithFilesIsSyncSceneCallback(const ZVFileList &files, bool isSyncScene,
                                                             SuccessCallback callback)
{
    m_photoSync->updateFiles(files, isSyncScene, std::move(callback));
}

void ZVDeviceClient::photoPlaceWithPathCallback(const QString &path, PhotoPlaceCallback callback)
{
    m_photoSync->photoPlace(path, std::move(callback));
}

void ZVDeviceClient::notifyPhotoSyncOverWithSyncMonitorEnabledCallback(bool enabled, SuccessCallback callback)
{
    m_photoSync->notifyPhotoSyncOver(enabled, std::move(callback));
}

void ZVDeviceClient::updateSyncMonitorSettingWithEnabledCallback(bool enabled, SuccessCallback callback)
{
    m_photoSync->updateSyncMonitorSetting(enabled, std::move(callback));
}

ZVOperationPtr ZVDeviceClient::
    uploadFilesToIsSyncSceneNeedUpdateMediaLibraryWithAnalysisCallbackConflictCallbackPreuploadCallbackProgressCallbackPostuploadCallbackAndFinishCallback(
        const QList<QUrl> &files, const ZVFilePtr &target, bool isSyncScene, bool needUpdateMediaLibrary,
        AnalysisCallback analysis, UploadConflictCallback conflict, NameCallback preupload,
        UploadProgressCallback progress, PostUploadCallback postupload, UploadFinishCallback finish,
        const QString &newFilename, const QString &keptCopyOfReplaced, const QString &expectedIdentityOfReplaced)
{
    Q_UNUSED(needUpdateMediaLibrary); // the phone's media scanner follows its storage by itself
    ZVTransfer::UploadRequest request;
    request.newFilename = newFilename;
    request.keptCopyOfReplaced = keptCopyOfReplaced;
    request.expectedIdentityOfReplaced = expectedIdentityOfReplaced;
    // URLs without a local path are left out silently. Given two local files and one https
    // address, the request holds two paths, and the third item gets no callback of its own. A
    // caller that must account for each item has to compare the list beforehand.
    for (const QUrl &url : files) {
        const QString path = hostPathOf(url);
        if (!path.isEmpty())
            request.hostPaths << path;
    }
    // A null target becomes a null folder path in the request; the method itself doesn't return
    // early, so the operation is still made and handed back.
    request.targetFolder = target ? target->path() : QString();
    request.analysis = std::move(analysis);
    request.conflict = std::move(conflict);
    // A sync that adds a photo looked at the phone before and found the name
    // free: a file that holds it now is one it never saw, and stays. Left
    // unanswered, the copy would be skipped and the sync count it sent.
    if (isSyncScene && !request.conflict)
        request.conflict = [](const QString &, const QString &, qint32 *answer) {
            // Just an open question is answered. When the entry value is already
            // ZVConflictAnswerNameTooLong (4), it stays 4 and the file is skipped; overwriting it
            // would turn a name that can't be used into an order to place the file.
            if (*answer == ZVConflictAnswerNone)
                *answer = ZVConflictAnswerPlaceIfFree;
        };
    request.pre = std::move(preupload);
    request.progress = std::move(progress);
    request.post = std::move(postupload);
    request.bySync = isSyncScene;
    // In a sync the parameter is copied into the wrapper, and otherwise it is moved straight into
    // the request. The two branches exclude each other, so the copy is never taken from a callback
    // already moved away.
    if (isSyncScene)
        request.finish = [finish](const Error &error, quint64 fileCount, bool stopped) {
            finish(ZVDevicePhotoSyncJobs::syncError(error), fileCount, stopped);
        };
    else
        request.finish = std::move(finish);
    return m_transfers->upload(std::move(request));
}

ZVOperationPtr ZVDeviceClient::
    downloadFilesToHostPathIsSyncSceneEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
        const ZVFileList &files, const QUrl &hostFolder, bool isSyncScene, EnumerateCallback enumerate,
        AnalysisCallback analysis, DownloadConflictCallback conflict, NameCallback predownload,
        DownloadProgressCallback progress, PostDownloadCallback postdownload, DownloadFinishCallback finish)
{
    // The same adapter as in the plain download, with the caller's sync flag passed on. The empty
    // name means that the items keep their own names.
    PostDownloadExtCallback post;
    if (postdownload)
        post = [postdownload](const QString &hostPath, const QString &, bool success) {
            postdownload(hostPath, success);
        };
    return downloadFilesToHostPathNewFilenameIsSyncSceneEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackExtAndFinishCallback(
        files, hostFolder, QString(), isSyncScene, std::move(enumerate), std::move(analysis), std::move(conflict),
        std::move(predownload), std::move(progress), std::move(post), std::move(finish));
}

// Runs the copy on the calling thread and returns when it is over, unlike
// downloadAudioPlayUrlWithCallback(), which uses a worker and picks the target itself. Here the
// caller chooses the path and must see to a leftover file after a failure.
QUrl ZVDeviceClient::downloadAudioPlayUrlToLocalPath(const ZVFilePtr &file, const QString &localPath)
{
    return m_transfers->copySongToLocalPath(file, localPath);
}

void ZVDeviceClient::getClipboardWithCallback(ClipboardsCallback callback)
{
    m_clipboard->read(std::move(callback));
}

void ZVDeviceClient::postClipboardWithCallback(const ZVClipboardPtr &entry, SuccessCallback callback)
{
    m_clipboard->post(entry, std::move(callback));
}

// Sets the text alone and leaves the other fields of the new record at their defaults, then takes
// the same way as the form above.
void ZVDeviceClient::postClipboardWithCallback(const QString &text, SuccessCallback callback)
{
    auto entry = std::make_shared<ZVClipboard>();
    entry->setStringContent(text);
    m_clipboard->post(entry, std::move(callback));
}

void ZVDeviceClient::deleteClipboardsWithCallback(const QList<ZVClipboardPtr> &entries, SuccessCallback callback)
{
    m_clipboard->remove(entries, std::move(callback));
}

void ZVDeviceClient::clearClipboardWithCallback(SuccessCallback callback)
{
    m_clipboard->clear(std::move(callback));
}

// Static, as the workers are shared: work of another client also keeps this waiting. To wait for
// one client's end, call its cleanUpForQuit() first, so that its running jobs are told to stop
// instead of being sat out.
bool ZVDeviceClient::waitForIdle(int timeoutMs)
{
    return ZVDeviceSession::waitForIdle(timeoutMs);
}

// The session is ended before the monitors are stopped. The helpers stay in place, so a call made
// afterwards still reaches a live object and meets the ended session there.
void ZVDeviceClient::cleanUpForQuit()
{
    m_session->end();
    m_monitors->stop();
}
