/*
 * Fetches the waiting phone files one at a time, each into its own folder, and opens the finished
 * copies together. run() starts a chain: startNext() takes the head of the waiting list and gives
 * the client a download of that one file, and itemFinished() then calls startNext() again or
 * end(). The byte counts of earlier, current and waiting items sit in the shared context under its
 * lock, so the progress share covers the whole request. end() frees the page first, then cleans
 * up, shows the error or opens the copies, and reports last.
 */
#include "content/ZVPageOpenTransfer.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSFileManager+VTExtension.h"
#include "common/NSError+VTExtension.h"
#include "content/ZVRightViewController.h"
#include "platform/FolderMaker.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

std::shared_ptr<ZVPageOpenTransfer> ZVPageOpenTransfer::create(ZVRightViewController *page, const ZVFileList &files,
                                                               const QString &bundleIdentifier)
{
    // The shared pointer must own the transfer before start(), because startNext() relies on
    // shared_from_this().
    std::shared_ptr<ZVPageOpenTransfer> transfer(new ZVPageOpenTransfer(page, bundleIdentifier));
    transfer->m_context->pendingFiles = files;
    // Listed sizes serve as the total until analysis() brings real ones. A negative size counts as
    // zero: 300, -1 and 200 give 500. An empty list gives 1, which keeps the total usable as a
    // divisor.
    quint64 estimate = 0;
    for (const ZVFilePtr &file : files)
        estimate += quint64(std::max<qint64>(0, file->size()));
    transfer->m_context->totalBytes = std::max<quint64>(1, estimate);
    return transfer;
}

ZVPageOpenTransfer::ZVPageOpenTransfer(ZVRightViewController *page, const QString &bundleIdentifier)
    : ZVPageTransfer(page), m_bundleIdentifier(bundleIdentifier)
{}

void ZVPageOpenTransfer::failWithoutPhone(const platform::Error &error)
{
    end(error, false);
}

// On failure *error is filled with the POSIX reason and the folder path, so error must not be
// null; on success it stays untouched.
bool ZVPageOpenTransfer::ensurePrivateTemporaryFolder(platform::Error *error)
{
    const QString folder = NSApplicationZorvia::applicationTemporaryFolder();
    if (const int code = platform::FolderMaker::makePrivateFolder(folder)) {
        *error = platform::FolderMaker::posixError(code, folder);
        return false;
    }
    return true;
}

void ZVPageOpenTransfer::run(ZVDeviceClient *)
{
    // The client passed in is not used, since startNext() asks the page for its client again
    // before each item; the phone may have gone between two items.
    startNext();
}

void ZVPageOpenTransfer::startNext()
{
    ZVFilePtr file;
    {
        // The item leaves the waiting list and becomes the current one in one locked step, so
        // analysis() never counts it twice. The lock is released before end(), which takes it
        // again.
        QMutexLocker locker(&m_context->lock);
        if (!m_context->pendingFiles.isEmpty())
            file = m_context->pendingFiles.takeFirst();
        m_context->currentItem = file;
    }
    if (!file) {
        end({}, false);
        return;
    }
    // A page that has gone ends the request in the same way as a lost phone; the result is then
    // still reported, without any steps on the page.
    ZVRightViewController *owner = page();
    ZVDeviceClient *phone = owner ? owner->client() : nullptr;
    if (!phone) {
        end(ZVDeviceError::errorWithCode(ZVDeviceError::NotConnected), false);
        return;
    }
    platform::Error folderError;
    // The folder is the parent of the file's local copy path. end() derives it the same way when
    // it deletes the copies, so the two must stay in step.
    const QString folder = QFileInfo(ZVRightViewController::localCopyPathForFile(file)).absolutePath();
    // The parent folder is checked before each item, not once per request, because it may have
    // been deleted or replaced since the last one. It has to come before the file's own folder,
    // which lies inside it.
    if (!ensurePrivateTemporaryFolder(&folderError)) {
        endWithFolderRefused(file, folderError);
        return;
    }
    // Its own folder inside the temporary folder goes through the same check.
    if (const int code = platform::FolderMaker::makeFolderForCopy(folder)) {
        endWithFolderRefused(file, platform::FolderMaker::posixError(code, folder));
        return;
    }

    // The callbacks hold this pointer, which keeps the transfer alive until the client lets go of
    // them.
    auto self = std::static_pointer_cast<ZVPageOpenTransfer>(shared_from_this());
    phone
        ->downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
            {file}, QUrl::fromLocalFile(folder), [](const ZVFilePtr &) { return true; },
            platform::Callback<void(quint64, quint64)>(
                owner, [self](quint64, quint64 totalBytes) { self->analysis(totalBytes); }),
            [self](const ZVFilePtr &, const QString &, qint32 *answer) {
                // A copy already in the file's own folder may be overwritten without asking. Stop
                // is the answer once the page has gone, as nobody is left to open the file.
                if (answer)
                    *answer = self->page() ? ZVConflictAnswerReplace : ZVConflictAnswerStop;
            },
            [self](const QString &name) {
                if (!self->page())
                    return;
                QMutexLocker locker(&self->m_context->lock);
                self->m_context->currentFile = name;
            },
            [self](const ZVFilePtr &, quint64, quint64, quint64 bytesDone) { return self->progress(bytesDone); },
            [self](const QString &hostPath, bool success) { self->postdownload(hostPath, success); },
            [self](const platform::Error &error, bool stopped) { self->itemFinished(error, stopped); });
}

void ZVPageOpenTransfer::analysis(quint64 totalBytes)
{
    bool first = false;
    {
        QMutexLocker locker(&m_context->lock);
        quint64 rest = 0;
        for (const ZVFilePtr &pending : m_context->pendingFiles)
            rest += quint64(std::max<qint64>(0, pending->size()));
        m_context->currentItemBytes = totalBytes;
        // The total is put together anew for each item: real bytes of the earlier ones, the real
        // size of this one and listed sizes of the rest. With 100 done, 250 analysed and 300
        // waiting it becomes 650.
        m_context->totalBytes = m_context->bytesOfEarlierItems + totalBytes + rest;
        // Only the first item's analysis schedules the sheet; later items reuse it. Scheduling
        // happens after the lock is released.
        first = !m_context->countingStepScheduled;
        m_context->countingStepScheduled = true;
    }
    if (first)
        scheduleProgressPanel(L("Opening file..."), QString(), PanelWhileRunning);
}

bool ZVPageOpenTransfer::progress(quint64 bytesDone)
{
    ZVRightViewController *owner = page();
    if (!owner)
        return false;
    QMutexLocker locker(&m_context->lock);
    // Until the sheet is up there is no Stop button to read, so the download simply goes on.
    if (!m_context->panelShown)
        return true;
    // Empty files can bring the total to zero in analysis(), which would make the division below
    // meaningless.
    if (m_context->totalBytes == 0)
        m_context->totalBytes = 1;
    // bytesDone belongs to the current item only, so the earlier items are added: 100 earlier and
    // 160 now out of 650 show 40 %.
    const double done = double(m_context->bytesOfEarlierItems + bytesDone) / double(m_context->totalBytes);
    owner->updateProgressPanelFileNameSpeedProgressValue(L("Opening file..."), QString(), QString(), done * 100.0);
    return !owner->shouldStopProgressPanel();
}

void ZVPageOpenTransfer::postdownload(const QString &hostPath, bool success)
{
    QMutexLocker locker(&m_context->lock);
    if (success)
        m_context->hostPaths << hostPath;
    m_context->currentFile.clear();
}

void ZVPageOpenTransfer::itemFinished(const platform::Error &error, bool stopped)
{
    bool more = false;
    {
        QMutexLocker locker(&m_context->lock);
        // A finished item moves its analysed bytes into the earlier sum, so the share does not
        // fall back when the next item starts from zero. After an error or a stop, "more" stays
        // false and the chain ends.
        if (!error && !stopped) {
            m_context->downloadedFiles << m_context->currentItem;
            m_context->bytesOfEarlierItems += m_context->currentItemBytes;
            m_context->currentItemBytes = 0;
            more = !m_context->pendingFiles.isEmpty();
        } else {
            // The item that failed or stopped goes with the others.
            if (m_context->currentItem)
                m_context->pendingFiles.prepend(m_context->currentItem);
        }
    }
    // The rest is not fetched for a page that has gone.
    if (more && page())
        startNext();
    else
        end(error, stopped);
}

void ZVPageOpenTransfer::endWithFolderRefused(const ZVFilePtr &file, const platform::Error &folderError)
{
    // The name must be set before end(), which picks the folder message by finding it non-empty.
    m_folderRefusedName = nameOf(file->path());
    end(folderError, false);
}

void ZVPageOpenTransfer::end(const platform::Error &error, bool stopped)
{
    releasePage();
    ZVFileList downloaded;
    ZVFileList pending;
    QStringList written;
    {
        // The lists are copied under the lock and used after it is released, since alerts and
        // opening can take long.
        QMutexLocker locker(&m_context->lock);
        downloaded = m_context->downloadedFiles;
        pending = m_context->pendingFiles;
        written = m_context->hostPaths;
    }
    const QString folderRefusedName = m_folderRefusedName;
    onPage([this, error, stopped, downloaded, pending, written, folderRefusedName](ZVRightViewController *owner) {
        // A stop is looked at before the error, so a stopped request cleans up silently even when
        // it also carries an error.
        if (stopped) {
            // Nothing half-done stays behind: the copies of this request go,
            // with the folders made for them.
            for (const QString &path : written)
                QFile::remove(path);
            // Whole folders go, not just the written files, which also removes a partial copy of
            // the item itemFinished() put back. An empty local path is skipped, so no folder is
            // derived from it.
            for (const ZVFilePtr &file : downloaded + pending)
                if (const QString local = ZVRightViewController::localCopyPathForFile(file); !local.isEmpty())
                    NSFileManagerVTExtension::deleteFileOrDirectory(QFileInfo(local).absolutePath());
            return;
        }
        if (error && !folderRefusedName.isEmpty()) {
            showTemporaryCopyRefused(formatted("OpenFailed", {folderRefusedName}), "OpenFolderRefused", error);
            return;
        }
        if (error) {
            NSErrorVTExtension::processError(error);
            return;
        }
        QList<QUrl> urls;
        for (const ZVFilePtr &file : downloaded)
            urls << QUrl::fromLocalFile(ZVRightViewController::localCopyPathForFile(file));
        if (!urls.isEmpty())
            owner->openDownloadedUrlsWithApplicationBundleIdentifier(urls, m_bundleIdentifier);
    });
    // The count is of items fetched, also when the request failed part way.
    report({error, stopped, quint64(downloaded.size()), written, {}});
}
