// The image behind the in-page preview, and the page's side of the provider
// delegate. A computer photo is shown from its file; a phone photo from a
// copy in the temporary folder, downloaded with progress the first time. The
// copy's folder is keyed by the photo's phone path and date, so two photos
// of one name in different albums never share a copy and a changed photo is
// fetched again. A download stops once the preview shows another photo.

#include "photos/browser/ZVPhotoViewController.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Utils/ZVLogger.h"
#include "content/ZVPageTransfer.h"
#include "photos/preview/ZVPhotoPreviewController.h"
#include "platform/Dispatch.h"
#include "platform/FolderMaker.h"
#include "platform/Localization.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <atomic>

namespace {

// One preview download, shared by its callbacks.
struct PreviewDownload
{
    // Where the finished photo will lie; also the path that is removed if the download is stopped.
    QString copyPath;
    ZVViewModelPtr item;
    // Atomic because the download's callbacks may write and read it on different threads. It
    // starts at 1 so that a progress report arriving before the total has something to divide by.
    std::atomic<quint64> totalBytes{1};
};

// The folder of a phone photo's copy, in the temporary folder. That folder is
// gone after an eject: both are made again, private, and a link or another
// user's folder in their place is never written to. Answers the error of the
// first that could not be made so.
platform::Error makeCopyFolder(const QString &folder)
{
    // The temporary folder comes first, as the copy's folder lies inside it. An empty error at the
    // end means that both are ready.
    for (const QString &path : {NSApplicationZorvia::applicationTemporaryFolder(), folder})
        if (const int code = platform::FolderMaker::makePrivateFolder(path)) {
            ZVLogger::error(
                QStringLiteral("no copy of a phone photo in %1: it is not the user's own private folder").arg(path));
            return platform::FolderMaker::posixError(code, path);
        }
    return {};
}

} // namespace

QString ZVPhotoViewController::previewCopyPathForItem(const ZVViewModelPtr &item)
{
    const ZVFilePtr file = item ? item->zvfile() : ZVFilePtr();
    // An empty path tells the callers that no copy can be made for this item.
    if (!file)
        return {};
    const QString name = item->rawfilename();
    // The phone's file name becomes the last part of a path on this computer, so a name that fails
    // the check gets no path at all.
    if (!NSStringZVPath::isSafeFileName(name))
        return {};
    const QDateTime date = item->modifiedDate();
    // Size counts beside path and date, so a photo changed without a new date still gets another
    // folder. The line feeds keep neighbouring fields from running together: 1 and 23 would
    // otherwise read like 12 and 3. An invalid date counts as 0. The first 24 of the 40 hex digits
    // are kept.
    const QByteArray key = QCryptographicHash::hash((file->path() + QLatin1Char('\n') +
                                                     QString::number(date.isValid() ? date.toMSecsSinceEpoch() : 0) +
                                                     QLatin1Char('\n') + QString::number(file->size()))
                                                        .toUtf8(),
                                                    QCryptographicHash::Sha1)
                               .toHex()
                               .left(24);
    // The form of arg() with several arguments fills the places in one pass, so a "%1" within a
    // photo's name stays as it is. The same photo gives the same path again, which is how an
    // earlier copy is found.
    return QStringLiteral("%1/photo-preview-%2/%3")
        .arg(NSApplicationZorvia::applicationTemporaryFolder(), QString::fromLatin1(key), name);
}

void ZVPhotoViewController::previewLocalPhotoWithTitle(const ZVViewModelPtr &item, const QString &title)
{
    (void)title;
    ZVPhotoPreviewController *preview = photoPreviewController();
    if (!preview || !item || !item->zvfile())
        return;
    // The library's own file is shown in place; neither a copy nor a progress display is needed.
    preview->revealImage(QUrl::fromLocalFile(item->zvfile()->localAbsPath()));
}

void ZVPhotoViewController::previewRemotePhotoWithTitle(const ZVViewModelPtr &item, const QString &title)
{
    (void)title;
    ZVPhotoPreviewController *preview = photoPreviewController();
    if (!preview || !item || !item->zvfile())
        return;
    // The loading state begins before the checks, so each early return below has to set the
    // progress to 1 and stop the animation, or the preview would seem to load forever.
    preview->setProgress(0);
    preview->startLoadingAnimation();
    const QString copyPath = previewCopyPathForItem(item);
    if (copyPath.isEmpty()) {
        preview->setProgress(1);
        preview->stopLoadingAnimation();
        preview->showBrokenImage();
        return;
    }
    // Looked for before the phone is, so a photo fetched earlier can be shown with no phone
    // connected. An address the item already holds is kept, and that one is shown.
    if (QFileInfo(copyPath).isFile()) {
        if (!item->cachedURL().isValid() || item->cachedURL().isEmpty())
            item->setCachedURL(QUrl::fromLocalFile(copyPath));
        preview->setProgress(1);
        preview->stopLoadingAnimation();
        preview->revealImage(item->cachedURL());
        return;
    }
    ZVDeviceClient *phone = client();
    if (!phone) {
        preview->setProgress(1);
        preview->stopLoadingAnimation();
        preview->showBrokenImage();
        return;
    }
    const QString folder = QFileInfo(copyPath).absolutePath();
    // The folder is made before the download starts, since the download is given it as its
    // destination.
    if (const platform::Error refused = makeCopyFolder(folder)) {
        preview->setProgress(1);
        preview->stopLoadingAnimation();
        preview->showBrokenImage();
        // The broken picture alone would not say that the photo is fine on the phone.
        ZVPageTransfer::showTemporaryCopyRefused(ZVPageTransfer::formatted("PreviewFailed", {item->rawfilename()}),
                                                 "PreviewFolderRefused", refused);
        return;
    }
    // Shared ownership keeps the path, the item and the total alive for callbacks that run after
    // this method has returned.
    auto run = std::make_shared<PreviewDownload>();
    run->copyPath = copyPath;
    run->item = item;
    QPointer<ZVPhotoViewController> self(this);
    // Whether the preview still shows the photo being fetched: read on the
    // main thread, kept for the worker's progress callback.
    auto current = std::make_shared<std::atomic<bool>>(true);
    // The previous download's flag is turned off, so its next progress callback answers false and
    // it stops. The new download has a flag of its own and is not affected.
    if (m_previewDownloadCurrent)
        m_previewDownloadCurrent->store(false);
    m_previewDownloadCurrent = current;
    // Compares models by pointer and reads the page's preview, so it belongs on the main thread;
    // the progress callback relies on the atomic flag instead.
    const auto stillShown = [self, run] {
        return self && self->photoPreviewController() && self->photoPreviewController()->item() == run->item;
    };
    m_photoPreviewDownloadOperation =
        phone
            ->downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
                {item->zvfile()}, QUrl::fromLocalFile(folder), [](const ZVFilePtr &) { return true; },
                [self, run, stillShown](quint64, quint64 totalBytes) {
                    if (!self)
                        return;
                    // A total of 0 is stored as 1 to keep the later division defined.
                    run->totalBytes = totalBytes == 0 ? 1 : totalBytes;
                    platform::Dispatch::main(
                        [self, stillShown] {
                            if (stillShown())
                                self->photoPreviewController()->setProgress(0);
                        },
                        self.data());
                },
                [self](const ZVFilePtr &, const QString &, qint32 *answer) {
                    // The copy belongs to this program: a stale one is replaced.
                    if (answer)
                        *answer = self ? ZVConflictAnswerReplace : ZVConflictAnswerStop;
                },
                [](const QString &) {},
                [self, run, current, stillShown](const ZVFilePtr &, quint64, quint64, quint64 bytesDone) -> bool {
                    // Answering false ends the transfer. The flag is read here without touching
                    // the preview, as this callback may run on a worker.
                    if (!self || !current->load())
                        return false;
                    // With 3,000,000 of 12,000,000 bytes done the fraction is 0.25.
                    const double fraction = double(bytesDone) / double(std::max<quint64>(1, run->totalBytes.load()));
                    platform::Dispatch::main(
                        [self, current, stillShown, fraction] {
                            // This also catches a move to a photo that needed no download, where
                            // no new request has turned the flag off. The transfer then ends at a
                            // following progress callback, not at once.
                            if (!stillShown()) {
                                current->store(false);
                                return;
                            }
                            // Capped at 1.0 because the bytes done can exceed the stored total,
                            // for example while it is still the initial 1.
                            self->photoPreviewController()->setProgress(std::min(1.0, fraction));
                        },
                        self.data());
                    return true;
                },
                [](const QString &, bool) {},
                platform::Callback<void(const platform::Error &, bool)>(
                    this, [this, run, stillShown](const platform::Error &error, bool stopped) {
                        // A valid cached address means a complete copy is in use, so the file is
                        // kept in that case. The operation member is left alone, since it may
                        // already belong to the download that replaced this one.
                        if (stopped) {
                            // Nothing half-written is left to be shown later.
                            if (QFileInfo(run->copyPath).isFile() && !run->item->cachedURL().isValid())
                                QFile::remove(run->copyPath);
                            return;
                        }
                        m_photoPreviewDownloadOperation.reset();
                        // Done even if the preview has moved on: the copy is complete, and
                        // returning to the photo will find it.
                        if (!error) {
                            run->item->setCachedURL(QUrl::fromLocalFile(run->copyPath));
                            QFile copy(run->copyPath);
                            // Qt sets file times on an open file, and ReadWrite opens it without
                            // emptying it. A failure here costs the dates, not the picture.
                            if (copy.open(QIODevice::ReadWrite)) {
                                if (run->item->modifiedDate().isValid())
                                    copy.setFileTime(run->item->modifiedDate(), QFileDevice::FileModificationTime);
                                if (run->item->createdDate().isValid())
                                    copy.setFileTime(run->item->createdDate(), QFileDevice::FileBirthTime);
                            }
                        }
                        // From here on the preview itself is changed, which must not happen once
                        // it shows another photo or has been closed.
                        if (!stillShown())
                            return;
                        ZVPhotoPreviewController *preview = photoPreviewController();
                        preview->setProgress(1);
                        preview->stopLoadingAnimation();
                        if (error)
                            preview->showBrokenImage();
                        else
                            preview->revealImage(run->item->cachedURL());
                    }));
}

void ZVPhotoViewController::fetchPhoneCopyThen(const ZVViewModelPtr &item,
                                               std::function<void(const QString &path)> then)
{
    const QString copyPath = previewCopyPathForItem(item);
    ZVDeviceClient *phone = client();
    // A missing phone matters just when there is no copy yet. An empty path is the callback's sign
    // of failure, and on the early exits it runs before this method returns.
    if (copyPath.isEmpty() || (!phone && !QFileInfo(copyPath).isFile())) {
        then({});
        return;
    }
    // The path is the one the preview uses, so a photo already fetched for either purpose is not
    // fetched twice.
    if (QFileInfo(copyPath).isFile()) {
        then(copyPath);
        return;
    }
    const QString folder = QFileInfo(copyPath).absolutePath();
    // A refused folder is logged by makeCopyFolder; the caller learns of it through the empty
    // path.
    if (makeCopyFolder(folder)) {
        then({});
        return;
    }
    // Kept apart from the preview's operation, so that starting one does not overwrite the handle
    // of the other.
    m_infoDownloadOperation =
        phone
            ->downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
                {item->zvfile()}, QUrl::fromLocalFile(folder), [](const ZVFilePtr &) { return true; },
                [](quint64, quint64) {},
                // The copy belongs to this program: a stale one is replaced.
                [](const ZVFilePtr &, const QString &, qint32 *answer) {
                    if (answer)
                        *answer = ZVConflictAnswerReplace;
                },
                [](const QString &) {}, [](const ZVFilePtr &, quint64, quint64, quint64) -> bool { return true; },
                [](const QString &, bool) {},
                platform::Callback<void(const platform::Error &, bool)>(
                    this, [this, copyPath, then](const platform::Error &error, bool stopped) {
                        // Released before the callback runs: the callback may start another fetch,
                        // whose handle would otherwise be cleared here.
                        m_infoDownloadOperation.reset();
                        const bool copied = !error && !stopped && QFileInfo(copyPath).isFile();
                        // A partial file must go, because the next call would find it by its path
                        // and take it for a finished copy.
                        if (!copied && QFileInfo(copyPath).isFile())
                            QFile::remove(copyPath);
                        then(copied ? copyPath : QString());
                    }));
}

QString ZVPhotoViewController::previewControllerTitle() const
{
    const ZVViewModelPtr shown = previewedItem();
    const ZVViewModelList items = allViewModelItems();
    const qsizetype at = shown ? items.indexOf(shown) : -1;
    // With no preview, or a photo missing from the list, the title is the bare count, such as
    // "12"; the third of twelve photos gives "3 / 12".
    if (at < 0)
        return QString::number(items.size());
    return QStringLiteral("%1 / %2").arg(at + 1).arg(items.size());
}

// ---------------------------------------------------------------- provider delegate

bool ZVPhotoViewController::dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValue(
    ZVPhotoDataProvider *provider, bool visible, const QString &title, const QString &fileName, const QString &speed,
    double progressValue)
{
    return dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValueCompletion(
        provider, visible, title, fileName, speed, progressValue, {});
}

bool ZVPhotoViewController::dataProviderUpdateProgressPanelWithVisableTitleFileNameSpeedProgressValueCompletion(
    ZVPhotoDataProvider *provider, bool visible, const QString &title, const QString &fileName, const QString &speed,
    double progressValue, std::function<void()> completion)
{
    (void)provider, (void)speed;
    QPointer<ZVPhotoViewController> self(this);
    // Everything is captured by value because the work may run after this method has returned,
    // when the caller's strings are gone.
    const auto update = [self, visible, title, fileName, progressValue, completion] {
        if (self) {
            if (visible) {
                // The panel is opened at the first visible report, and later ones just update it.
                // Hiding clears the flag, so the next visible report opens it afresh.
                if (!self->m_progressPanelVisable) {
                    self->m_progressPanelVisable = true;
                    self->beginProgressPanelFileName(
                        title.isEmpty() ? platform::L(QStringLiteral("Importing...")) : title, QString());
                }
                self->updateProgressPanelFileNameSpeedProgressValue(QString(), fileName, QString(), progressValue);
            } else {
                self->m_progressPanelVisable = false;
                self->endProgressPanel();
            }
        }
        // Outside the page check on purpose of the caller: whoever waits for the completion gets
        // it even when the page has gone.
        if (completion)
            completion();
    };
    // On the main thread the panel has changed by the time this returns; from a worker the change
    // is merely queued, and the completion tells when it is done.
    if (platform::Dispatch::isMainThread())
        update();
    else
        platform::Dispatch::main(update);
    return true;
}

std::optional<bool> ZVPhotoViewController::dataProviderShouldStopExecProgressTask(ZVPhotoDataProvider *provider)
{
    (void)provider;
    // The provider asks this while it works, so a cancel takes effect at its next question and not
    // in the middle of a step.
    const bool stop = shouldStopProgressPanel();
    ZVLogger::debug(QStringLiteral("dataProviderShouldStopExecProgressTask ======  %1 ").arg(stop ? 1 : 0));
    return stop;
}

bool ZVPhotoViewController::dataProviderShowConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(
    ZVPhotoDataProvider *provider, qint64 totalFiles, const QString &fileLocalPath, qint64 *action)
{
    (void)provider;
    // Asks on the main thread; a worker that calls waits for the answer there.
    showConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(totalFiles, fileLocalPath, action);
    return true;
}

void ZVPhotoViewController::dataProviderResetConflictAlertPanel(ZVPhotoDataProvider *provider)
{
    (void)provider;
    resetConflictAlertPanel();
}
