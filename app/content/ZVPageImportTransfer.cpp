/*
 * Sends files from this computer into a folder on the phone. The folder's path is first translated
 * into one below the client's own roots, then the client's callbacks carry the transfer: they set
 * the totals, answer conflicts, feed the sheet and collect the paths that arrived. The end sorts
 * the outcome into success, a full phone or another failure, each with its own way of telling the
 * user. The steps share the locked context, which is prepared before the run.
 */
#include "content/ZVPageImportTransfer.h"

#include "common/NSError+VTExtension.h"
#include "content/ZVRightViewController.h"
#include "sync/ZVSyncDevice.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVTransfer.h"

#include <QFileInfo>

std::shared_ptr<ZVPageImportTransfer>
ZVPageImportTransfer::create(ZVRightViewController *page, const QList<QUrl> &uploads, const ZVViewModelPtr &dir,
                             qint64 totalUrlsCount, const std::shared_ptr<qint64> &sharedAnswer,
                             bool progressPanelVisible, const Completion &completion)
{
    std::shared_ptr<ZVPageImportTransfer> transfer(
        new ZVPageImportTransfer(page, uploads, dir, totalUrlsCount, progressPanelVisible, completion));
    ZVTransferContext &context = *transfer->m_context;
    // NSNotFound means that the caller gave no total; the number of uploads then stands in until
    // analysis() brings the counted files.
    context.totalCount = totalUrlsCount != ZVRightViewController::NSNotFound ? totalUrlsCount : qint64(uploads.size());
    context.sharedRememberedAnswer = sharedAnswer;
    // A shared cell that already holds an answer lets conflict() use it without asking. Without a
    // cell the transfer starts with nothing remembered.
    context.rememberedAnswer = sharedAnswer ? *sharedAnswer : ZVRightViewController::NoConflictAnswer;
    return transfer;
}

ZVPageImportTransfer::ZVPageImportTransfer(ZVRightViewController *page, const QList<QUrl> &uploads,
                                           const ZVViewModelPtr &dir, qint64 totalUrlsCount, bool progressPanelVisible,
                                           const Completion &completion)
    : ZVPageTransfer(page), m_uploads(uploads), m_dir(dir), m_totalUrlsCount(totalUrlsCount),
      m_progressPanelVisible(progressPanelVisible), m_completion(completion)
{}

// Gives the phone path of the target folder, or an empty string when the folder or its file is
// null. Paths outside the two mock roots come back unchanged, as do all paths when there is no
// client.
QString ZVPageImportTransfer::targetPathFor(const ZVViewModelPtr &dir, ZVDeviceClient *client)
{
    const QString path = dir && dir->zvfile() ? dir->zvfile()->path() : QString();
    // Swaps a mock prefix for the client's root: with the prefix P and the root /r, P/A/B becomes
    // /r/A/B/. The slash at the end is added just here, so other paths may lack it. Without a root
    // the path stays as it was.
    const auto rebase = [&](const QString &prefix, const ZVDirectoryFilePtr &root) -> QString {
        if (!root)
            return path;
        const QString relative = NSStringZVPath::relativeStringWithBaseString(path, prefix);
        return QStringLiteral("%1/").arg(NSStringZVPath::stringByAppendingPathComponent(root->path(), relative));
    };
    if (client && path.startsWith(ZVSyncDevice::mockRootDirPath()))
        return rebase(ZVSyncDevice::mockRootDirPath(), client->rootDir());
    if (client && path.startsWith(ZVSyncDevice::mockSDCardDirPath()))
        return rebase(ZVSyncDevice::mockSDCardDirPath(), client->sdcardRootDir());
    return path;
}

void ZVPageImportTransfer::failWithoutPhone(const platform::Error &error)
{
    // finish() builds its messages from this path, so it must be set even though nothing is sent.
    // With no client it stays the path the page uses.
    m_targetPath = targetPathFor(m_dir, nullptr);
    finish(error, 0, false);
}

void ZVPageImportTransfer::run(ZVDeviceClient *phone)
{
    // Must be set before the upload starts: the client is given this folder, and the failure
    // messages fall back on it later.
    m_targetPath = targetPathFor(m_dir, phone);
    auto self = std::static_pointer_cast<ZVPageImportTransfer>(shared_from_this());
    phone
        ->uploadFilesToNeedUpdateMediaLibraryWithAnalysisCallbackConflictCallbackPreuploadCallbackProgressCallbackPostuploadCallbackAndFinishCallback(
            m_uploads, ZVDirectoryFile::directoryWithPath(m_targetPath), true,
            platform::Callback<void(quint64, quint64)>(
                page(), [self](quint64 count, quint64 totalBytes) { self->analysis(count, totalBytes); }),
            [self](const QString &devicePath, const QString &hostPath, qint32 *answer) {
                self->conflict(devicePath, hostPath, answer);
            },
            [self](const QString &name) { self->preupload(name); },
            [self](const QUrl &file, quint64, quint64, quint64 bytesDone) { return self->progress(file, bytesDone); },
            [self](const QString &hostPath, bool success) {
                // The callback brings no phone path of its own, so it is read from ZVTransfer
                // right here, while this file's callback is running.
                self->postupload(hostPath, ZVTransfer::uploadedDevicePath(), success);
            },
            [self](const platform::Error &error, quint64 fileCount, bool stopped) {
                self->finish(error, fileCount, stopped);
            });
}

void ZVPageImportTransfer::analysis(quint64 count, quint64 totalBytes)
{
    warnAboutLargeWifiTransfer(totalBytes);
    // The advice is modal: the page may have gone meanwhile.
    if (!page())
        return;
    {
        QMutexLocker locker(&m_context->lock);
        // A total from the caller wins over the count: given 10, the sheet keeps 10 even if this
        // transfer counts 3 files.
        m_context->totalCount =
            m_totalUrlsCount != ZVRightViewController::NSNotFound ? m_totalUrlsCount : qint64(count);
        m_context->totalBytes = totalBytes;
    }
    if (m_progressPanelVisible)
        scheduleProgressPanel(L("Importing..."), QString(), PanelUnlessStopped);
}

// The answer works in both directions: the client's value is read first and may then be replaced.
// The pointer must not be null.
void ZVPageImportTransfer::conflict(const QString &devicePath, const QString &hostPath, qint32 *answer)
{
    if (!page()) {
        *answer = ZVConflictAnswerStop;
        return;
    }
    // This value arrives as a notice, not as a question. The user is told and the value stays as
    // it is, so this test must come before a remembered answer could overwrite it.
    if (*answer == ZVConflictAnswerNameTooLong) {
        showPlainMessage(L("FilenameIsTooLong"), L("Alert"));
        return;
    }
    if (devicePath.isEmpty() || hostPath.isEmpty())
        return;
    qint64 totalCount = 0;
    {
        QMutexLocker locker(&m_context->lock);
        // The remembered answer and the total are read under one lock, which is released before
        // the user is asked, so other callbacks are not held up by an open question.
        if (m_context->rememberedAnswer != ZVRightViewController::NoConflictAnswer) {
            *answer = qint32(m_context->rememberedAnswer);
            return;
        }
        totalCount = m_context->totalCount;
    }
    askConflict({L("Replace"), L("KeepBoth"), L("Stop")},
                {ZVConflictAnswerReplace, ZVConflictAnswerKeepBoth, ZVConflictAnswerStop}, totalCount >= 2, hostPath,
                NSStringZVPath::lastPathComponent(devicePath), answer);
}

void ZVPageImportTransfer::preupload(const QString &name)
{
    QMutexLocker locker(&m_context->lock);
    m_context->currentFile = name;
}

bool ZVPageImportTransfer::progress(const QUrl &file, quint64 bytesDone)
{
    ZVRightViewController *owner = page();
    if (!owner)
        return false;
    // The title is empty and the file's name goes in the place where the export passes a path:
    // /home/a/b.jpg shows as b.jpg.
    return reportProgress(owner, *m_context, QString(), QFileInfo(file.path()).fileName(), bytesDone);
}

void ZVPageImportTransfer::postupload(const QString &hostPath, const QString &devicePath, bool success)
{
    QMutexLocker locker(&m_context->lock);
    // The last failure wins, and a failed file is never added to the lists below.
    if (!success) {
        // Remembered to tell the user which file did not arrive, and where.
        m_context->unfinishedFile = hostPath;
        m_context->unfinishedTarget = devicePath;
        return;
    }
    // A path reported twice counts once, with its first phone path. Both lists grow together, so
    // equal positions belong to the same file.
    if (m_context->seenHostPaths.contains(hostPath))
        return;
    m_context->seenHostPaths.insert(hostPath);
    m_context->hostPaths << hostPath;
    m_context->devicePaths << devicePath;
}

bool ZVPageImportTransfer::isPhoneFull(const platform::Error &error)
{
    // StorageFull is the phone's side; the export tests HostStorageFull, which is this computer's.
    return error.domain() == ZVDeviceError::Domain && error.code() == ZVDeviceError::StorageFull;
}

// Gathers what a failure message needs: the file's name, the phone folder and the number of files
// written before it.
ZVPageImportTransfer::Stop ZVPageImportTransfer::lockedStop(const platform::Error &error) const
{
    auto [file, target, written] = lockedUnfinished();
    // When no target was recorded, the path in the error takes its place. It then also supplies
    // the name if no file is known.
    if (target.isEmpty())
        target = error.userInfo().value(platform::Error::FilePathKey).toString();
    Stop stop;
    stop.name = nameOf(file.isEmpty() ? target : file);
    // The phone folder the file was going into; the import's own folder when
    // the import ended before any file was named.
    stop.place = target.isEmpty() ? m_targetPath : NSStringZVPath::stringByDeletingLastPathComponent(target);
    // The target folder may end in a slash, which would show in the message: /r/A/ becomes /r/A.
    // The size check keeps a lone / from turning into nothing.
    while (stop.place.size() > 1 && stop.place.endsWith(QLatin1Char('/')))
        stop.place.chop(1);
    stop.written = quint64(written);
    return stop;
}

QString ZVPageImportTransfer::stopMessage(const Stop &stop, const char *fileKey, const char *beforeFileKey)
{
    // The text without a file takes just the folder, the other one the folder and then the name,
    // so the two keys are not interchangeable.
    return stop.name.isEmpty() ? formattedWithCopiedCount(beforeFileKey, {stop.place}, 1, stop.written)
                               : formattedWithCopiedCount(fileKey, {stop.place, stop.name}, 2, stop.written);
}

// Shows one message per failure. The cases run from the most specific to the general one, and each
// returns, so their order decides which text wins.
void ZVPageImportTransfer::tellFailure(ZVRightViewController *owner, const platform::Error &error,
                                       const Stop &stop) const
{
    if (isPermissionError(error)) {
        // The SD card keeps its own warning; elsewhere the phone's refusal is
        // told with the file, the folder and what arrived before it.
        if (isOnSDCard(owner, m_targetPath)) {
            showWarning(L("SD Card Permission Alert"), stop.name.isEmpty()
                                                           ? L("ImportRefusedOnSDCardBeforeFile")
                                                           : formatted("ImportRefusedOnSDCard", {stop.name}));
            return;
        }
        showPlainMessage(stopMessage(stop, "ImportStoppedPhoneRefused", "ImportStoppedPhoneRefusedBeforeFile"),
                         L("ImportStopped"));
        return;
    }
    if (isStorageUnavailable(error)) {
        showStorageUnavailable("File transfer failed");
        return;
    }
    // Any other failure of a named file: the file, the folder and the
    // phone's reason, unless the reason names the file itself.
    const QString reason = error.localizedDescription();
    // A reason like "a.jpg is locked" already names the file, and the combined text would name it
    // twice; such an error goes to the general handler below.
    if (!stop.name.isEmpty() && !reason.contains(stop.name)) {
        showPlainMessage(
            formattedWithCopiedCount("ImportStoppedFailed", {stop.name, stop.place, reason}, 3, stop.written),
            L("ImportStopped"));
        return;
    }
    NSErrorVTExtension::processError(error);
}

void ZVPageImportTransfer::finish(const platform::Error &error, quint64 fileCount, bool stopped)
{
    releasePage();
    // A full phone is told as such, with the file that did not arrive: the
    // generic failure says neither.
    const bool phoneFull = !stopped && error && isPhoneFull(error);
    // Read before the page step, because the message for a full phone is shown after it and needs
    // the same details.
    const Stop stop = error ? lockedStop(error) : Stop();
    const QString fullMessage =
        phoneFull ? stopMessage(stop, "ImportStoppedPhoneFull", "ImportStoppedPhoneFullBeforeFile") : QString();
    onPage([this, error, fileCount, stopped, phoneFull, stop](ZVRightViewController *owner) {
        // The page's own handler and the completion below may close the page. This weak pointer
        // shows whether owner may still be used after them.
        QPointer<ZVRightViewController> alive(owner);
        if (!stopped) {
            if (error) {
                playSound(QStringLiteral("Funk"));
            } else {
                playSound(QStringLiteral("Tink"));
                owner->showImportDoneMessage(fileCount);
            }
        }
        const QStringList uploaded = lockedHostPaths();
        const QStringList written = lockedDevicePaths();
        // The page hears of the end before the caller's completion does, and both get the same
        // copy of the uploaded paths.
        owner->doImportDoneWithFiles(error, uploaded);
        if (m_completion)
            m_completion(error, uploaded, written);
        if (!alive)
            return;
        if (error) {
            // A full phone has its own message after this step, so it is left out here to avoid a
            // second one.
            if (!phoneFull)
                tellFailure(owner, error, stop);
            return;
        }
        // Reached whenever there is no error, so also after a stop, when some files may already
        // have arrived.
        reloadBadges();
    });
    if (phoneFull)
        showPlainMessage(fullMessage, L("ImportStopped"));
    // Reported last, with the lists read again under the lock, and whether or not the transfer
    // succeeded.
    report({error, stopped, fileCount, lockedHostPaths(), lockedDevicePaths()});
}
