/*
 * Deletes a page's items on the phone and reports the outcome to the page and to the transfer's
 * listeners. create gathers the files, run hands them to the phone with three callbacks, and
 * analysis, progress and finish record counts and paths in m_context under its lock. The progress
 * sheet is scheduled only for larger deletions, and a stop asked for there reaches the phone
 * through the stop flag. failWithoutPhone leads to the same finish, so both ways share one ending.
 */
#include "content/ZVPageDeleteTransfer.h"

#include "common/NSError+VTExtension.h"
#include "content/ZVRightViewController.h"
#include "zorviacore/ZVDeviceClient.h"

namespace {

// Deletions of fewer items never show the progress sheet.
constexpr quint64 kDeletePanelMinimumCount = 6;

} // namespace

std::shared_ptr<ZVPageDeleteTransfer> ZVPageDeleteTransfer::create(ZVRightViewController *page,
                                                                   const ZVViewModelList &items,
                                                                   bool needUpdateMediaLibrary,
                                                                   const Completion &completion)
{
    ZVFileList files;
    for (const ZVViewModelPtr &item : items)
        if (item && item->zvfile())
            files << item->zvfile();
    std::shared_ptr<ZVPageDeleteTransfer> transfer(
        new ZVPageDeleteTransfer(page, files, needUpdateMediaLibrary, completion));
    // A first value that counts every item, even one without a file; analysis replaces it with the
    // phone's own count.
    transfer->m_context->totalCount = items.size();
    return transfer;
}

ZVPageDeleteTransfer::ZVPageDeleteTransfer(ZVRightViewController *page, const ZVFileList &files,
                                           bool needUpdateMediaLibrary, const Completion &completion)
    : ZVPageTransfer(page), m_files(files), m_needUpdateMediaLibrary(needUpdateMediaLibrary), m_completion(completion)
{}

void ZVPageDeleteTransfer::failWithoutPhone(const platform::Error &error)
{
    finish(error);
}

void ZVPageDeleteTransfer::run(ZVDeviceClient *phone)
{
    // The callbacks hold this pointer, so the transfer lives as long as the phone keeps them.
    auto self = std::static_pointer_cast<ZVPageDeleteTransfer>(shared_from_this());
    phone->deleteZVFilesIsSyncSceneIsTrashNeedUpdateMediaLibraryWithAnalysisCallbackProgressCallbackAndFinishCallback(
        m_files, false, false, m_needUpdateMediaLibrary,
        platform::Callback<void(quint64, quint64)>(page(), [self](quint64 count, quint64) { self->analysis(count); }),
        [self](const ZVFilePtr &file, bool *stop) { self->progress(file, stop); },
        [self](const platform::Error &error) { self->finish(error); });
}

void ZVPageDeleteTransfer::analysis(quint64 count)
{
    {
        QMutexLocker locker(&m_context->lock);
        m_context->totalCount = qint64(count);
    }
    // Five items stay without a sheet, six get one. The lock has been released by the block above
    // before the sheet is scheduled.
    if (count >= kDeletePanelMinimumCount)
        scheduleProgressPanel(L("Deleting..."), QString(), PanelWhileRunning);
}

void ZVPageDeleteTransfer::progress(const ZVFilePtr &file, bool *stop)
{
    ZVRightViewController *owner = page();
    if (!owner)
        return;
    QMutexLocker locker(&m_context->lock);
    // Recorded before the check for the sheet, because finish and tellRefusal need the paths even
    // when no sheet was shown.
    if (file)
        m_context->deletedPaths << file->path();
    if (!m_context->panelShown)
        return;
    // Guards the division below against a total of zero.
    if (m_context->totalCount <= 0)
        m_context->totalCount = 1;
    // Counts only the reports that arrive while the sheet is visible, so the bar starts low even
    // if it appears late: the third such report of 8 items shows 37.5. The cap keeps it from
    // passing 100 when more reports come than were counted.
    m_context->reportedWhileShown = std::min(m_context->reportedWhileShown + 1, quint64(m_context->totalCount));
    owner->updateProgressPanelFileNameSpeedProgressValue(
        QString(), QString(), QString(), double(m_context->reportedWhileShown) / double(m_context->totalCount) * 100.0);
    // The flag is remembered as well as passed to the phone, since finish needs it to tell a
    // stopped deletion from a completed one.
    if (owner->shouldStopProgressPanel()) {
        m_context->stopRequested = true;
        if (stop)
            *stop = true;
    }
}

void ZVPageDeleteTransfer::tellRefusal(ZVRightViewController *owner, const platform::Error &error) const
{
    qint64 total = 0;
    QStringList deleted;
    {
        // Copied under the lock and used after it, so the lock is not held while a warning is
        // shown.
        QMutexLocker locker(&m_context->lock);
        total = m_context->totalCount;
        deleted = m_context->deletedPaths;
    }
    // The item refused: the one the phone named, else the first one left.
    QString refused = error.userInfo().value(platform::Error::FilePathKey).toString();
    // The search runs only when the error named no path, and takes the first file in list order
    // that was not reported as deleted.
    for (qsizetype i = 0; refused.isEmpty() && i < m_files.size(); ++i)
        if (m_files.at(i) && !deleted.contains(m_files.at(i)->path()))
            refused = m_files.at(i)->path();
    // The SD card keeps its own warning, under a heading that names the item.
    if (isOnSDCard(owner, refused)) {
        showWarning(L("SD Card Permission Alert"), formatted("DeleteRefusedOnSDCard", {nameOf(refused)}));
        return;
    }
    QString detail = L("DeleteRefusedByPhoneAdvice");
    // For a single item there is nothing else to count, so the sentence about earlier deletions is
    // left out.
    if (total > 1)
        detail +=
            QLatin1Char(' ') + formattedWithCopiedCount("DeleteRefusedDeletedBefore", {}, 0, quint64(deleted.size()));
    showWarning(detail, formatted("DeleteRefusedByPhone", {nameOf(refused)}));
}

void ZVPageDeleteTransfer::finish(const platform::Error &error)
{
    releasePage();
    bool stopped = false;
    qint64 total = 0;
    QStringList deleted;
    {
        QMutexLocker locker(&m_context->lock);
        stopped = m_context->stopRequested;
        total = m_context->totalCount;
        deleted = m_context->deletedPaths;
    }
    // A deletion the user stopped is no success: say what was deleted.
    platform::Error result = error;
    // A real error takes precedence over a stop. Stopping after 3 of 10 items yields an error
    // carrying both counts and the 3 paths, although the phone itself reported none.
    if (!error && stopped) {
        result =
            platform::Error(ZVRightViewController::TransferErrorDomain, ZVRightViewController::TransferErrorStopped,
                            {{platform::Error::LocalizedDescriptionKey,
                              formatted("Delete stopped after %d of %d items",
                                        {QString::number(deleted.size()), QString::number(total)})},
                             {QStringLiteral("deletedCount"), qint64(deleted.size())},
                             {QStringLiteral("totalCount"), total},
                             {QStringLiteral("deletedPaths"), deleted}});
    }
    onPage([this, error, result, stopped, total](ZVRightViewController *owner) {
        // doDeleteDone or the completion may destroy the page, so the guarded pointer is checked
        // before the owner is used again.
        QPointer<ZVRightViewController> alive(owner);
        if (error)
            playSound(QStringLiteral("Funk"));
        else if (!stopped)
            playSound(QStringLiteral("empty_trash"));
        // The page and the completion get result, in which a stop counts as an error. The branches
        // below test the phone's own error instead, so a stop ends in a status line and not in a
        // failure message.
        owner->doDeleteDone(result);
        if (m_completion)
            m_completion(result);
        if (!alive)
            return;
        if (error) {
            // The specific causes are tested first, because processError takes whatever remains.
            if (isPermissionError(error))
                tellRefusal(owner, error);
            else if (isStorageUnavailable(error))
                showStorageUnavailable("Delete failed");
            else
                NSErrorVTExtension::processError(error);
            return;
        }
        if (stopped)
            owner->updateStatusLabel(result.localizedDescription());
        else
            owner->showDeleteDoneMessage(quint64(total));
        reloadBadges();
    });
    // Stands outside the page block, so the early returns in there do not skip it.
    report({result, stopped, quint64(deleted.size()), {}, deleted});
}
