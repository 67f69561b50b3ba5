/*
 * Copies phone items to this computer through one client call whose callbacks work on a shared,
 * locked context. Counting and analysis bring up the sheet and set the totals, a conflict gets an
 * answer, and the steps around each file record the current name, the finished paths and the last
 * failure. The end of the transfer reads all that back to tell the user, the page and the caller.
 * The page can vanish at any moment, so a step that needs it fetches it anew and gives up without
 * it.
 */
#include "content/ZVPageExportTransfer.h"

#include "Utils/ZVLogger.h"
#include "common/NSError+VTExtension.h"
#include "content/ZVRightViewController.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceError.h"

#include <cerrno>

std::shared_ptr<ZVPageExportTransfer> ZVPageExportTransfer::create(ZVRightViewController *page, const ZVFileList &files,
                                                                   const QUrl &destination, const QString &newFilename,
                                                                   const Completion &completion)
{
    std::shared_ptr<ZVPageExportTransfer> transfer(
        new ZVPageExportTransfer(page, files, destination, newFilename, completion));
    // These describe the items handed in, not the files inside them: one folder with 300 photos
    // gives a count of 1 and singleFolder true. conflict() reads both to choose its buttons, so
    // they are set before the transfer can start.
    transfer->m_context->exportItemCount = files.size();
    transfer->m_context->singleFolder = files.size() == 1 && files.first() && files.first()->isDirectory();
    return transfer;
}

ZVPageExportTransfer::ZVPageExportTransfer(ZVRightViewController *page, const ZVFileList &files,
                                           const QUrl &destination, const QString &newFilename,
                                           const Completion &completion)
    : ZVPageTransfer(page), m_files(files), m_destination(destination), m_newFilename(newFilename),
      m_completion(completion)
{}

// Ends through finish() like a real run, so an export that never started takes the same path to
// the page, the completion and report().
void ZVPageExportTransfer::failWithoutPhone(const platform::Error &error)
{
    finish(error, false);
}

void ZVPageExportTransfer::run(ZVDeviceClient *phone)
{
    // Each callback copies this pointer, which keeps the transfer alive for as long as the client
    // holds the callbacks, whatever happens to the page.
    auto self = std::static_pointer_cast<ZVPageExportTransfer>(shared_from_this());
    phone
        ->downloadFilesToHostPathNewFilenameIsSyncSceneEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackExtAndFinishCallback(
            m_files, m_destination, m_newFilename, false,
            [self](const ZVFilePtr &file) { return self->enumerate(file); },
            platform::Callback<void(quint64, quint64)>(
                page(), [self](quint64 count, quint64 totalBytes) { self->analysis(count, totalBytes); }),
            [self](const ZVFilePtr &file, const QString &hostPath, qint32 *answer) {
                self->conflict(file, hostPath, answer);
            },
            [self](const QString &name) { self->predownload(name); },
            [self](const ZVFilePtr &file, quint64, quint64, quint64 bytesDone) {
                return self->progress(file, bytesDone);
            },
            [self](const QString &hostPath, const QString &devicePath, bool success) {
                self->postdownload(hostPath, devicePath, success);
            },
            [self](const platform::Error &error, bool stopped) { self->finish(error, stopped); });
}

// Runs for the items being counted, before any total is known. Answers false once the page is gone
// or the user has pressed stop on the sheet, otherwise true.
bool ZVPageExportTransfer::enumerate(const ZVFilePtr &file)
{
    ZVRightViewController *owner = page();
    if (!owner)
        return false;
    const QString title = L("Calculating the size of files...");
    const QString path = file ? file->path() : QString();
    bool schedule = false;
    bool update = false;
    {
        // Under the lock the step just decides what to do; the sheet is touched after the lock is
        // released. QMutex is not recursive, so calling out while holding it could deadlock if the
        // called code takes the same lock.
        QMutexLocker locker(&m_context->lock);
        // The first pending step decides; later ones could only find the sheet up.
        schedule = !m_context->countingStepScheduled;
        m_context->countingStepScheduled = true;
        update = !m_context->finished && m_context->lastAnswer != ZVConflictAnswerStop && m_context->panelShown;
    }
    if (schedule)
        scheduleProgressPanel(title, path, PanelWhileCounting);
    if (update) {
        // There is no total to divide by yet, so the sheet gets a fixed small value instead of a
        // computed share.
        owner->updateProgressPanelFileNameSpeedProgressValue(title, path, QString(), 0.001);
        if (owner->shouldStopProgressPanel())
            return false;
    }
    return true;
}

void ZVPageExportTransfer::analysis(quint64 count, quint64 totalBytes)
{
    warnAboutLargeWifiTransfer(totalBytes);
    // The advice is modal: the page may have gone meanwhile.
    if (!page())
        return;
    {
        // progress() and finish() read these totals under the same lock, so both values are
        // written together.
        QMutexLocker locker(&m_context->lock);
        m_context->totalBytes = totalBytes;
        m_context->totalCount = qint64(count);
    }
    // A count of exactly 1 takes the singular text; 0 gets the plural like any larger number.
    scheduleProgressPanel(formatted(count == 1 ? "Exporting %d file" : "Exporting %d files", {QString::number(count)}),
                          QString(), PanelUnlessStopped);
}

// Fills in the answer for a file that already exists at the target. A vanished page means Stop,
// since there is nobody left to ask.
void ZVPageExportTransfer::conflict(const ZVFilePtr &file, const QString &hostPath, qint32 *answer)
{
    if (!page()) {
        if (answer)
            *answer = ZVConflictAnswerStop;
        return;
    }
    // With incomplete input the answer keeps the value the client came with.
    if (!answer || hostPath.isEmpty() || !file || file->path().isEmpty())
        return;
    qint64 count = 0;
    bool singleFolder = false;
    {
        QMutexLocker locker(&m_context->lock);
        // An answer remembered earlier settles the conflict without another question.
        if (m_context->rememberedAnswer != ZVRightViewController::NoConflictAnswer) {
            *answer = qint32(m_context->rememberedAnswer);
            return;
        }
        count = m_context->exportItemCount;
        singleFolder = m_context->singleFolder;
    }
    const bool folder = file->isDirectory();
    // Skip takes the place of Keep Both for larger exports. Five files offer Skip and three files
    // Keep Both; a folder among two items offers Skip, a folder exported alone Keep Both.
    const bool skip = count > 4 || (folder && count >= 2);
    // The labels and the answers are matched by position, so both lists must switch on skip in the
    // same way; otherwise a button would give another button's answer.
    askConflict({L("Replace"), skip ? L("Skip") : L("KeepBoth"), L("Stop")},
                {ZVConflictAnswerReplace, skip ? ZVConflictAnswerSkip : ZVConflictAnswerKeepBoth, ZVConflictAnswerStop},
                count > 1 || folder || singleFolder, hostPath, NSStringZVPath::lastPathComponent(file->path()), answer);
}

void ZVPageExportTransfer::predownload(const QString &name)
{
    if (!page())
        return;
    QMutexLocker locker(&m_context->lock);
    // postdownload() clears this name again, so it is empty between files.
    m_context->currentFile = name;
}

bool ZVPageExportTransfer::progress(const ZVFilePtr &file, quint64 bytesDone)
{
    ZVRightViewController *owner = page();
    if (!owner)
        return false;
    const QString path = file ? file->path() : QString();
    qint64 totalCount = 0;
    {
        QMutexLocker locker(&m_context->lock);
        totalCount = m_context->totalCount;
    }
    // When a single file is exported the title already names it, so the path is left out.
    return reportProgress(owner, *m_context, formatted("Exporting %@", {NSStringZVPath::lastPathComponent(path)}),
                          totalCount == 1 ? QString() : path, bytesDone);
}

void ZVPageExportTransfer::postdownload(const QString &hostPath, const QString &devicePath, bool success)
{
    QMutexLocker locker(&m_context->lock);
    if (success) {
        // A missing phone path is not added, so the two lists can differ in length and must not be
        // paired by index without checking.
        m_context->hostPaths << hostPath;
        if (!devicePath.isEmpty())
            m_context->devicePaths << devicePath;
    } else {
        // A later failure replaces an earlier one. The target is kept beside the file because
        // interruptionMessage() takes the folder from it.
        m_context->unfinishedFile = devicePath.isEmpty() ? hostPath : devicePath;
        m_context->unfinishedTarget = hostPath;
    }
    m_context->currentFile.clear();
}

bool ZVPageExportTransfer::isPhoneLost(const platform::Error &error)
{
    // Codes have a meaning just within their domain; the same number from another domain must not
    // pass for a lost phone.
    if (error.domain() != ZVDeviceError::Domain)
        return false;
    switch (error.code()) {
    case ZVDeviceError::SendFailure:
    case ZVDeviceError::TimeOut:
    case ZVDeviceError::NotConnected:
    case ZVDeviceError::PhoneGone:
        return true;
    default:
        return false;
    }
}

bool ZVPageExportTransfer::isDiskFull(const platform::Error &error)
{
    if (error.domain() == ZVDeviceError::Domain)
        return error.code() == ZVDeviceError::HostStorageFull;
    // Writing can also fail with a plain system error: ENOSPC for a full disk, EDQUOT for a
    // used-up quota. For the user both mean that there is no room.
    return error.domain() == QLatin1String("NSPOSIXErrorDomain") && (error.code() == ENOSPC || error.code() == EDQUOT);
}

QString ZVPageExportTransfer::interruptionMessage(bool phoneGone, const platform::Error &error) const
{
    auto [file, target, written] = lockedUnfinished();
    const QString folder = m_destination.toLocalFile();
    // Without a recorded failure the error's own path may still name the file. If that is empty
    // too, the texts ending in BeforeFile are used, which need no name.
    if (file.isEmpty())
        file = error.userInfo().value(platform::Error::FilePathKey).toString();
    const QString name = NSStringZVPath::lastPathComponent(file);
    // Where the disk ran out: the folder the file was going into.
    const QString place = target.isEmpty() ? folder : NSStringZVPath::stringByDeletingLastPathComponent(target);
    // Mind the argument order: the phone texts take the name before the folder, the disk texts
    // below take the place before the name.
    if (phoneGone)
        return name.isEmpty()
                   ? formattedWithCopiedCount("ExportStoppedPhoneGoneBeforeFile", {folder}, 0, quint64(written))
                   : formattedWithCopiedCount("ExportStoppedPhoneGone", {name, folder}, 1, quint64(written));
    return name.isEmpty() ? formattedWithCopiedCount("ExportStoppedDiskFullBeforeFile", {place}, 1, quint64(written))
                          : formattedWithCopiedCount("ExportStoppedDiskFull", {place, name}, 2, quint64(written));
}

void ZVPageExportTransfer::finish(const platform::Error &error, bool stopped)
{
    quint64 totalBytes = 0;
    qint64 totalCount = 0;
    {
        QMutexLocker locker(&m_context->lock);
        totalBytes = m_context->totalBytes;
        totalCount = m_context->totalCount;
    }
    const double seconds = m_context->secondsSinceStart();
    // 50,000,000 bytes in 10 seconds log as 5000. The check for zero seconds avoids a division by
    // zero.
    ZVLogger::debug(QStringLiteral("%1  %2kb/s")
                        .arg(seconds, 0, 'f', 6)
                        .arg(seconds > 0 ? qint64(double(totalBytes / 1000) / seconds) : 0));
    releasePage();
    // Takes fresh copies of both lists under the lock at each call, once for the completion and
    // once for report().
    const auto paths = [this] {
        QMutexLocker locker(&m_context->lock);
        return std::make_pair(m_context->hostPaths, m_context->devicePaths);
    };
    // A phone that went away or a full disk cuts the export short: the user
    // is told so, which file it stopped at and that nothing of that file was
    // kept, also when the page has gone with the phone.
    bool phoneLeft = false;
    {
        QMutexLocker locker(&m_context->lock);
        phoneLeft = m_context->phoneLeft;
    }
    // Leaving, the phone cancels what still runs, which ends as a stop.
    const bool phoneGone = (phoneLeft && (stopped || error)) || (!stopped && isPhoneLost(error));
    // A stop by the user while the phone is present is no interruption and brings no message. A
    // stop after phoneLeft was set is one, and so is a time-out even when phoneLeft is not set.
    const bool interrupted = phoneGone || (!stopped && error && isDiskFull(error));
    const QString interruption = interrupted ? interruptionMessage(phoneGone, error) : QString();
    onPage([this, error, stopped, totalCount, paths, interrupted](ZVRightViewController *owner) {
        if (!stopped)
            playSound(error ? QStringLiteral("Funk") : QStringLiteral("Tink"));
        if (!error && !stopped)
            owner->showExportDoneMessage(quint64(totalCount));
        owner->doExportDone(error);
        if (m_completion) {
            const auto [hostPaths, devicePaths] = paths();
            m_completion(error, hostPaths, devicePaths);
        }
        // An interruption gets its own message after this step, so showing the error here as well
        // would tell the user twice.
        if (!error || interrupted)
            return;
        if (isStorageUnavailable(error))
            showStorageUnavailable("File transfer failed");
        else
            NSErrorVTExtension::processError(error);
    });
    if (interrupted)
        showPlainMessage(interruption, L("ExportStopped"));
    const auto [hostPaths, devicePaths] = paths();
    report({error, stopped, quint64(hostPaths.size()), hostPaths, devicePaths});
}
