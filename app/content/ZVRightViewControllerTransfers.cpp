// The transfers of the page base: import, export and save-as, delete, and
// download-and-open, with their conflict questions, the delayed progress
// sheet and the status forwarding they share.

#include "content/ZVRightViewController.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSFileManager+VTExtension.h"
#include "Categories/NSImage+QuickLook.h"
#include "Categories/NSString+Format.h"
#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVAlert.h"
#include "common/NSError+VTExtension.h"
#include "common/TDSettingsKeys.h"
#include "content/ZVTransferContext.h"
#include "dialogs/ZVActionPanel.h"
#include "platform/Dispatch.h"
#include "platform/FolderMaker.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "sync/ZVSyncDevice.h"
#include "window/TDMasterWindowController.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceError.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSemaphore>
#include <QTimer>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kUseSoundEffect = TDSettingsKeys::UseSoundEffect;
const QString kShowProgressPanelDelay = TDSettingsKeys::ShowProgressPanelDelay;
const QString kDoNotRemindWhenFileTooBig = QStringLiteral("kHasSelectDoNotRemindWhenFileTooBig");
const QString kUpdateDiskspaceInfoNotification = QStringLiteral("updateDiskspaceInfoNotification");
const QString kSidebarFile = QStringLiteral("SidebarFile");
// Larger transfers over Wi-Fi get the advice to use the cable.
constexpr quint64 kWifiWarningBytes = 314572800;
// Deletions of fewer items never show the progress sheet.
constexpr quint64 kDeletePanelMinimumCount = 6;

// When a delayed progress-sheet step may show the sheet.
enum PanelRule {
    // Import and export: not after the user answered Stop.
    PanelUnlessStopped = 0,
    // Export's counting phase: as above, and only while no sheet is up.
    PanelWhileCounting = 1,
    // Delete and download-and-open: whenever the transfer still runs.
    PanelWhileRunning = 2,
};

QString L(const char *key)
{
    return platform::L(QString::fromUtf8(key));
}

// Fills the "%@" and "%d" places of a localized format, in order.
QString formatted(const char *key, const QStringList &arguments)
{
    const QString format = L(key);
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size() &&
            (format.at(i + 1) == QLatin1Char('@') || format.at(i + 1) == QLatin1Char('d')) && next < arguments.size()) {
            result += arguments.at(next++);
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

void playSound(const QString &name)
{
    if (platform::UserDefaults::standard().boolForKey(kUseSoundEffect))
        platform::SoundSink::current().play(name);
}

qint64 runAlert(ZVAlert &alert)
{
    return alert.runModal();
}

// A warning with one "OK" button and only an informative text.
void showWarning(const QString &informative)
{
    ZVAlert alert;
    alert.setAlertStyle(ZVAlert::WarningAlertStyle);
    alert.addButtonWithTitle(L("OK"));
    alert.setInformativeText(informative);
    runAlert(alert);
}

// A plain message with the alert's single button.
void showPlainMessage(const QString &message, const QString &title)
{
    ZVAlert alert;
    alert.setMessageText(title);
    alert.setInformativeText(message);
    alert.addButtonWithTitle(L("OK"));
    runAlert(alert);
}

// Permission failures are told by their code, whatever their text says.
bool isPermissionError(const platform::Error &error)
{
    if (error.domain() == ZVDeviceError::Domain)
        return error.code() == ZVDeviceError::PermissionDenied;
    if (error.domain() == QLatin1String("NSPOSIXErrorDomain"))
        return error.code() == EACCES || error.code() == EPERM;
    return false;
}

bool isStorageUnavailable(const platform::Error &error)
{
    return error.code() == ZVDeviceError::StorageUnavailable;
}

QString storageUnavailableText(const char *failure)
{
    return QStringLiteral("%1,%2").arg(L("Current storage device unavailable"), L(failure));
}

void postDiskspaceChanged()
{
    platform::NotificationCenter::defaultCenter().post(kUpdateDiskspaceInfoNotification);
}

QStringList lockedCopy(ZVTransferContext &context, const QStringList ZVTransferContext::*list)
{
    QMutexLocker locker(&context.lock);
    return context.*list;
}

// The phone folder an import writes into: uniform paths are rebased onto
// the phone's internal storage or SD card.
QString importTargetPath(const ZVViewModelPtr &dir, ZVDeviceClient *client)
{
    const QString path = dir && dir->zvfile() ? dir->zvfile()->path() : QString();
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

// Makes the call with the page's status object on the main thread: at once
// when already there, otherwise queued (and dropped if the page is gone by then).
void withStatusOnMainThread(ZVRightViewController *page, const std::function<void(ZVUIStatusRightViewProtocol *)> &call)
{
    const auto run = [page = QPointer<ZVRightViewController>(page), call] {
        if (ZVUIStatusRightViewProtocol *status = page ? page->zvUIStatusObj() : nullptr)
            call(status);
    };
    if (platform::Dispatch::isMainThread())
        run();
    else
        platform::Dispatch::main(run);
}

// The application's temporary folder holds the copies that are opened. A
// clean-up deletes it, and its name in the shared temporary folder is
// predictable, so it is made again private to the user, and a link or
// another user's folder found there is never written to.
bool ensurePrivateTemporaryFolder(platform::Error *error)
{
    const QString folder = NSApplicationZorvia::applicationTemporaryFolder();
    if (const int code = platform::FolderMaker::makePath(folder, 0700)) {
        *error = platform::FolderMaker::posixError(code, folder);
        return false;
    }
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        *error = platform::FolderMaker::posixError(EPERM, folder);
        return false;
    }
    return true;
}

} // namespace

// ---- shared steps ----

platform::Error ZVRightViewController::transferBusyError()
{
    return platform::Error::withDescription(TransferErrorDomain, TransferErrorBusy,
                                            L("Another transfer of this page is still running"));
}

ZVActionPanel *ZVRightViewController::actionAlertPanel() const
{
    return m_actionAlertPanel.data();
}

void ZVRightViewController::scheduleProgressPanel(const std::shared_ptr<ZVTransferContext> &context,
                                                  const QString &title, const QString &fileName, int rule)
{
    const double delay = std::max(1.25, platform::UserDefaults::standard().doubleForKey(kShowProgressPanelDelay));
    QPointer<ZVRightViewController> page(this);
    auto step = [page, context, title, fileName, rule] {
        if (!page)
            return;
        QMutexLocker locker(&context->lock);
        bool show = !context->finished;
        if (rule != PanelWhileRunning)
            show = show && context->lastAnswer != ZVConflictAnswerStop;
        if (rule == PanelWhileCounting)
            show = show && !context->panelShown;
        if (!show)
            return;
        page->beginProgressPanelFileName(title, fileName);
        context->panelShown = true;
    };
    // A precise timer: a coarse one may fire up to 5 % early.
    auto schedule = [milliseconds = int(delay * 1000), step] {
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, QCoreApplication::instance(), step);
    };
    if (platform::Dispatch::isMainThread())
        schedule();
    else
        platform::Dispatch::main(schedule);
}

bool ZVRightViewController::reportTransferProgress(const std::shared_ptr<ZVTransferContext> &context,
                                                   const QString &title, const QString &fileName, quint64 bytesDone)
{
    QMutexLocker locker(&context->lock);
    if (!context->panelShown)
        return true;
    if (context->totalBytes == 0)
        context->totalBytes = 1;
    const double elapsed = context->secondsSinceStart();
    const double done = double(bytesDone) / double(context->totalBytes);
    const QString sizes =
        QStringLiteral("%1/%2").arg(NSStringFormat::formatFromByteSpeedSize(qint64(bytesDone)),
                                    NSStringFormat::formatFromByteSpeedSize(qint64(context->totalBytes)));
    QString text = sizes;
    if (context->speedShown || (elapsed - context->dialogTime > 3.0 && done < 0.9)) {
        context->speedShown = true;
        const qint64 speed = elapsed > 0 ? qint64(double(bytesDone) / elapsed) : 0;
        text = QStringLiteral("%1   %2").arg(NSStringFormat::formatFromFuzzyByteSpeed(speed), sizes);
    }
    updateProgressPanelFileNameSpeedProgressValue(title, fileName, text, done * 100.0);
    return !shouldStopProgressPanel();
}

qint64 ZVRightViewController::runConflictPanel(const QStringList &titles, bool withCheckbox, const QString &hostPath,
                                               const QString &itemName, bool *applyToAll)
{
    *applyToAll = false;
    QPointer<ZVRightViewController> page(this);
    // A question asked while another is open hands the place back after.
    const QPointer<ZVActionPanel> outer = m_actionAlertPanel;
    auto panel = std::make_unique<ZVActionPanel>();
    m_actionAlertPanel = panel.get();
    panel->setAlertStyle(0);
    for (const QString &title : titles)
        panel->addButtonWithTitle(title);
    if (withCheckbox)
        panel->addCheckboxButton(L("Apply to All"));
    panel->setIcon(NSImageQuickLook::imageWithPreviewOfFileAtPathOfSizeAsIcon(hostPath, QSizeF(64, 64), true));
    panel->setInformativeText(formatted("Item %@ already exist. Do you want to repalce it?", {itemName}));
    const qint64 result = panel->runModal();
    const bool checked = panel->checkboxButton() && panel->checkboxButton()->isChecked();
    if (result == ZVActionPanel::NSAlertFirstButtonReturn)
        ZVLogger::debug(QStringLiteral("state:%1").arg(checked ? 1 : 0));
    panel->hide();
    panel->close();
    panel.reset();
    // The page may have gone while the question was open: answer Stop.
    if (!page)
        return ZVActionPanel::NSAlertThirdButtonReturn;
    m_actionAlertPanel = outer;
    *applyToAll = checked;
    return result;
}

void ZVRightViewController::askTransferConflict(const std::shared_ptr<ZVTransferContext> &context,
                                                const QStringList &titles, const QList<qint32> &codes,
                                                bool withCheckbox, const QString &hostPath, const QString &itemName,
                                                qint32 *answer)
{
    bool playSoundNow = false;
    {
        QMutexLocker locker(&context->lock);
        if (!context->soundPlayed && platform::UserDefaults::standard().boolForKey(kUseSoundEffect)) {
            context->soundPlayed = true;
            playSoundNow = true;
        }
    }
    if (playSoundNow)
        playSound(QStringLiteral("Funk"));
    const auto asked = ZVTransferContext::Clock::now();
    bool applyToAll = false;
    const qint64 result = runConflictPanel(titles, withCheckbox, hostPath, itemName, &applyToAll);
    const qint64 index = result - ZVActionPanel::NSAlertFirstButtonReturn;
    if (index >= 0 && index < codes.size())
        *answer = codes.at(index);
    QMutexLocker locker(&context->lock);
    context->dialogTime += std::chrono::duration<double>(ZVTransferContext::Clock::now() - asked).count();
    context->lastAnswer = *answer;
    if (applyToAll) {
        context->rememberedAnswer = *answer;
        if (context->sharedRememberedAnswer)
            *context->sharedRememberedAnswer = *answer;
    }
}

void ZVRightViewController::finishTransfer(const std::shared_ptr<ZVTransferContext> &context)
{
    QMutexLocker locker(&context->lock);
    context->finished = true;
    if (context->panelShown)
        endProgressPanel();
}

void ZVRightViewController::warnAboutLargeWifiTransfer(quint64 totalBytes)
{
    if (totalBytes <= kWifiWarningBytes)
        return;
    auto &defaults = platform::UserDefaults::standard();
    if (defaults.boolForKey(kDoNotRemindWhenFileTooBig))
        return;
    ZVDeviceClient *phone = client();
    if (!phone || !phone->device() || phone->device()->transferType() != ZVGenericDevice::TransferTypeWifi)
        return;
    ZVAlert alert;
    alert.setMessageText(L("It is recommended to use the usb cable to connect"));
    alert.addButtonWithTitle(L("Continue To Use Wifi"));
    alert.addCheckboxButton(L("Do not remind again"));
    alert.setInformativeText(L("The file size is too big"));
    runAlert(alert);
    if (alert.checkboxButton() && alert.checkboxButton()->isChecked())
        defaults.setBoolForKey(true, kDoNotRemindWhenFileTooBig);
}

// ---- status forwarding ----

void ZVRightViewController::updateSpinStatus(bool spinning)
{
    withStatusOnMainThread(this,
                           [spinning](ZVUIStatusRightViewProtocol *status) { status->updateSpinStatus(spinning); });
}

void ZVRightViewController::beginProgressPanelFileName(const QString &title, const QString &fileName)
{
    withStatusOnMainThread(this, [title, fileName](ZVUIStatusRightViewProtocol *status) {
        status->beginProgressPanelFileName(title, fileName);
    });
}

void ZVRightViewController::updateProgressPanelFileNameSpeedProgressValue(const QString &title, const QString &fileName,
                                                                          const QString &speed, double progressValue)
{
    withStatusOnMainThread(this, [title, fileName, speed, progressValue](ZVUIStatusRightViewProtocol *status) {
        status->updateProgressPanelFileNameSpeedProgressValue(title, fileName, speed, progressValue);
    });
}

void ZVRightViewController::endProgressPanel()
{
    platform::Dispatch::mainSync([this] {
        if (ZVUIStatusRightViewProtocol *status = zvUIStatusObj())
            status->endProgressPanel();
    });
}

void ZVRightViewController::updateStatusLabel(const QString &text)
{
    setBottomStatusText(text);
    if (ZVUIStatusRightViewProtocol *status = zvUIStatusObj())
        status->updateStatusLabel(text);
}

bool ZVRightViewController::shouldStopProgressPanel() const
{
    ZVUIStatusRightViewProtocol *status = zvUIStatusObj();
    return !status || status->shouldStopProgressPanel();
}

void ZVRightViewController::resetStopProgressPanel()
{
    if (ZVUIStatusRightViewProtocol *status = zvUIStatusObj())
        status->resetStopProgressPanel();
}

void ZVRightViewController::cancelProgressPanelAction(QObject *sender)
{
    if (ZVUIStatusRightViewProtocol *status = zvUIStatusObj())
        status->cancelProgressPanelAction(sender);
}

// ---- page-level conflict question ----

void ZVRightViewController::resetConflictAlertPanel()
{
    m_actionType = NoConflictAnswer;
}

void ZVRightViewController::showConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(
    qint64 totalCount, const QString &fileLocalPath, qint64 *actionType)
{
    QPointer<ZVRightViewController> page(this);
    const auto ask = [page, totalCount, fileLocalPath, actionType] {
        if (!page) {
            *actionType = ZVConflictAnswerStop;
            return;
        }
        if (page->m_actionType != NoConflictAnswer) {
            *actionType = page->m_actionType;
            return;
        }
        if (!page->m_didPlaySound && platform::UserDefaults::standard().boolForKey(kUseSoundEffect)) {
            page->m_didPlaySound = true;
            playSound(QStringLiteral("Funk"));
        }
        bool applyToAll = false;
        const qint64 result = page->runConflictPanel({L("Replace"), L("KeepBoth"), L("Stop")}, totalCount >= 2,
                                                     fileLocalPath, QFileInfo(fileLocalPath).fileName(), &applyToAll);
        if (result == ZVActionPanel::NSAlertThirdButtonReturn)
            *actionType = ZVConflictAnswerStop;
        else if (result == ZVActionPanel::NSAlertSecondButtonReturn)
            *actionType = ZVConflictAnswerKeepBoth;
        else if (result == ZVActionPanel::NSAlertFirstButtonReturn)
            *actionType = ZVConflictAnswerReplace;
        if (page && applyToAll)
            page->m_actionType = *actionType;
    };
    if (platform::Dispatch::isMainThread()) {
        ask();
        return;
    }
    QSemaphore answered;
    platform::Dispatch::main([&ask, &answered] {
        ask();
        answered.release();
    });
    answered.acquire();
}

// ---- import ----

void ZVRightViewController::importAction(QObject *sender)
{
    (void)sender;
    platform::FilePanelRequest request;
    request.kind = platform::FilePanelRequest::Kind::Open;
    request.prompt = L("Import");
    request.allowsMultipleSelection = true;
    request.canChooseDirectories = canImportDirectory();
    request.canChooseFiles = true;
    request.allowedSuffixes = allowedFileTypes();
    QPointer<ZVRightViewController> page(this);
    const QStringList chosen = platform::Prompter::current().runFilePanel(request);
    if (!page || chosen.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QString &path : chosen)
        urls << QUrl::fromLocalFile(path);
    doImportCallback(urls, [](const platform::Error &, const QStringList &) {});
}

QStringList ZVRightViewController::getAllFilePathsFromPastebord() const
{
    QStringList paths;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

bool ZVRightViewController::importFilesFromPasteboard(const QMimeData *pasteboard)
{
    return importFilesFromPasteboardToDir(pasteboard, currentDirectory());
}

bool ZVRightViewController::importFilesFromPasteboardToDir(const QMimeData *pasteboard, const ZVViewModelPtr &dir)
{
    if (!pasteboard)
        pasteboard = QGuiApplication::clipboard()->mimeData();
    if (!pasteboard || !pasteboard->hasUrls())
        return false;
    QList<QUrl> urls;
    for (const QUrl &url : pasteboard->urls())
        if (url.isLocalFile())
            urls << url;
    if (urls.isEmpty())
        return false;
    doImportToDirCallback(urls, dir, [](const platform::Error &, const QStringList &) {});
    return true;
}

void ZVRightViewController::doImportCallback(const QList<QUrl> &items, const ImportCompletion &callback)
{
    doImportToDirCallback(items, currentDirectory(), callback);
}

void ZVRightViewController::doImportToDirCallback(const QList<QUrl> &items, const ZVViewModelPtr &dir,
                                                  const ImportCompletion &callback)
{
    doImportToDirProgressPanelVisableCallback(items, dir, true, callback);
}

void ZVRightViewController::doImportToDirProgressPanelVisableCallback(const QList<QUrl> &items,
                                                                      const ZVViewModelPtr &dir,
                                                                      bool progressPanelVisible,
                                                                      const ImportCompletion &callback)
{
    doImportToDirTotalUrlsCountTotalAppliedActionProgressPanelVisableCallback(
        items, dir, NSNotFound, std::make_shared<qint64>(NoConflictAnswer), progressPanelVisible, callback);
}

void ZVRightViewController::doImportToDirTotalUrlsCountTotalAppliedActionProgressPanelVisableCallback(
    const QList<QUrl> &items, const ZVViewModelPtr &dir, qint64 totalUrlsCount,
    const std::shared_ptr<qint64> &totalAppliedAction, bool progressPanelVisible, const ImportCompletion &callback)
{
    if (items.isEmpty())
        return;
    if (m_isImportingOrExporting) {
        if (callback)
            callback(transferBusyError(), {});
        return;
    }
    QList<QUrl> uploads;
    bool hasAppBundle = false;
    for (const QUrl &url : items) {
        if (!url.isLocalFile())
            continue;
        uploads << url;
        const QFileInfo info(url.toLocalFile());
        if (info.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0 && info.isDir())
            hasAppBundle = true;
    }
    if (hasAppBundle) {
        QPointer<ZVRightViewController> page(this);
        ZVAlert alert;
        alert.setMessageText(L("App transfer is not encouraged"));
        alert.addButtonWithTitle(L("Stop"));
        alert.addButtonWithTitle(L("Continue"));
        alert.setInformativeText(L("Please zip the app before transfer"));
        if (runAlert(alert) == ZVAlert::NSAlertFirstButtonReturn || !page)
            return;
        // Another transfer may have started while the question was open.
        if (m_isImportingOrExporting) {
            if (callback)
                callback(transferBusyError(), {});
            return;
        }
    }

    auto context = std::make_shared<ZVTransferContext>();
    context->totalCount = totalUrlsCount != NSNotFound ? totalUrlsCount : qint64(uploads.size());
    context->sharedRememberedAnswer = totalAppliedAction;
    context->rememberedAnswer = totalAppliedAction ? *totalAppliedAction : NoConflictAnswer;

    m_isImportingOrExporting = true;
    updateSpinStatus(true);

    ZVDeviceClient *phone = client();
    const QString targetPath = importTargetPath(dir, phone);
    QPointer<ZVRightViewController> page(this);

    auto finish = [page, context, callback, targetPath](const platform::Error &error, quint64 fileCount, bool stopped) {
        if (!page)
            return;
        page->updateSpinStatus(false);
        page->m_isImportingOrExporting = false;
        page->finishTransfer(context);
        if (!stopped) {
            if (error) {
                playSound(QStringLiteral("Funk"));
            } else {
                playSound(QStringLiteral("Tink"));
                page->showImportDoneMessage(fileCount);
            }
        }
        const QStringList uploaded = lockedCopy(*context, &ZVTransferContext::hostPaths);
        page->doImportDoneWithFiles(error, uploaded);
        if (callback)
            callback(error, uploaded);
        if (!page)
            return;
        if (error) {
            if (isPermissionError(error)) {
                ZVDeviceClient *phone = page->client();
                const ZVDirectoryFilePtr sdcard = phone ? phone->sdcardRootDir() : nullptr;
                if (sdcard && !sdcard->path().isEmpty() &&
                    NSStringZVPath::lowercaseStringWithSlash(targetPath)
                        .startsWith(NSStringZVPath::lowercaseStringWithSlash(sdcard->path())))
                    showWarning(L("SD Card Permission Alert"));
            } else if (isStorageUnavailable(error)) {
                showWarning(storageUnavailableText("File transfer failed"));
            } else {
                NSErrorVTExtension::processError(error);
            }
            return;
        }
        if (TDMasterWindowController *window = page->mainWindowController()) {
            window->reloadBadgeForUrlAnimationUseCacheReloadParent(page->sidebarUrl(), false, false, false);
            if (page->sidebarUrl() != kSidebarFile)
                window->reloadBadgeForUrlAnimationUseCacheReloadParent(kSidebarFile, false, false, true);
        }
    };
    if (!phone) {
        finish(ZVDeviceError::errorWithCode(ZVDeviceError::NotConnected), 0, false);
        return;
    }

    auto analysis = [page, context, progressPanelVisible, totalUrlsCount](quint64 count, quint64 totalBytes) {
        if (!page)
            return;
        page->warnAboutLargeWifiTransfer(totalBytes);
        if (!page)
            return;
        {
            QMutexLocker locker(&context->lock);
            context->totalCount = totalUrlsCount != NSNotFound ? totalUrlsCount : qint64(count);
            context->totalBytes = totalBytes;
        }
        if (progressPanelVisible)
            page->scheduleProgressPanel(context, L("Importing..."), QString(), PanelUnlessStopped);
    };
    auto conflict = [page, context](const QString &devicePath, const QString &hostPath, qint32 *answer) {
        if (!page) {
            *answer = ZVConflictAnswerStop;
            return;
        }
        if (*answer == ZVConflictAnswerNameTooLong) {
            showPlainMessage(L("FilenameIsTooLong"), L("Alert"));
            return;
        }
        if (devicePath.isEmpty() || hostPath.isEmpty())
            return;
        qint64 totalCount = 0;
        {
            QMutexLocker locker(&context->lock);
            if (context->rememberedAnswer != NoConflictAnswer) {
                *answer = qint32(context->rememberedAnswer);
                return;
            }
            totalCount = context->totalCount;
        }
        page->askTransferConflict(context, {L("Replace"), L("KeepBoth"), L("Stop")},
                                  {ZVConflictAnswerReplace, ZVConflictAnswerKeepBoth, ZVConflictAnswerStop},
                                  totalCount >= 2, hostPath, NSStringZVPath::lastPathComponent(devicePath), answer);
    };
    auto preupload = [context](const QString &name) {
        QMutexLocker locker(&context->lock);
        context->currentFile = name;
    };
    auto progress = [page, context](const QUrl &file, quint64, quint64, quint64 bytesDone) {
        if (!page)
            return false;
        return page->reportTransferProgress(context, QString(), QFileInfo(file.path()).fileName(), bytesDone);
    };
    auto postupload = [context](const QString &hostPath, bool success) {
        if (!success)
            return;
        QMutexLocker locker(&context->lock);
        if (context->seenHostPaths.contains(hostPath))
            return;
        context->seenHostPaths.insert(hostPath);
        context->hostPaths << hostPath;
    };
    phone
        ->uploadFilesToNeedUpdateMediaLibraryWithAnalysisCallbackConflictCallbackPreuploadCallbackProgressCallbackPostuploadCallbackAndFinishCallback(
            uploads, ZVDirectoryFile::directoryWithPath(targetPath), true, analysis, conflict, preupload, progress,
            postupload, finish);
}

void ZVRightViewController::doImportDoneWithFiles(const platform::Error &error, const QStringList &hostPaths)
{
    (void)error;
    (void)hostPaths;
    reloadCurrentViewData();
    postDiskspaceChanged();
}

// ---- export and save-as ----

void ZVRightViewController::exportAction(QObject *sender)
{
    (void)sender;
    platform::FilePanelRequest request;
    request.kind = platform::FilePanelRequest::Kind::Open;
    request.prompt = L("Export");
    request.allowsMultipleSelection = false;
    request.canChooseDirectories = true;
    request.canChooseFiles = false;
    request.canCreateDirectories = true;
    QPointer<ZVRightViewController> page(this);
    const QStringList chosen = platform::Prompter::current().runFilePanel(request);
    if (!page || chosen.isEmpty())
        return;
    doExportCallback(QUrl::fromLocalFile(chosen.first()), [](const platform::Error &, const QStringList &) {});
}

void ZVRightViewController::saveAsAction(QObject *sender)
{
    (void)sender;
    const ZVViewModelList selection = selectedViewModelItems();
    if (selection.isEmpty() || !selection.first())
        return;
    const ZVViewModelPtr &item = selection.first();
    QString name = NSStringZVPath::lastPathComponent(item->path());
    if (name.isEmpty() && item->zvfile())
        name = NSStringZVPath::lastPathComponent(item->zvfile()->uniPath());
    platform::FilePanelRequest request;
    request.kind = platform::FilePanelRequest::Kind::Save;
    request.canCreateDirectories = true;
    request.suggestedName = name;
    QPointer<ZVRightViewController> page(this);
    const QStringList chosen = platform::Prompter::current().runFilePanel(request);
    if (!page || chosen.isEmpty())
        return;
    const QFileInfo target(chosen.first());
    doExportNewFilenameCallback(QUrl::fromLocalFile(target.absolutePath()), target.fileName(),
                                [](const platform::Error &, const QStringList &) {});
}

void ZVRightViewController::doExportCallback(const QUrl &destination, const ExportCompletion &callback)
{
    doExportNewFilenameCallback(destination, QString(), callback);
}

void ZVRightViewController::doExportNewFilenameCallback(const QUrl &destination, const QString &newFilename,
                                                        const ExportCompletion &callback)
{
    ZVFileList folders;
    ZVFileList files;
    for (const ZVViewModelPtr &item : selectedViewModelItems()) {
        const ZVFilePtr file = item ? item->zvfile() : nullptr;
        if (!file)
            continue;
        // Only plain folders carry their contents; albums are exported as items.
        if (file->className() == QLatin1String("ZVDirectoryFile"))
            folders << file;
        else
            files << file;
    }
    ZVFileList list = folders;
    for (const ZVFilePtr &file : files) {
        const QString parent = NSStringZVPath::stringByDeletingLastPathComponent(file->path());
        const bool insideSelectedFolder = std::any_of(folders.begin(), folders.end(), [&](const ZVFilePtr &folder) {
            return NSStringPath::isSamePath(parent, folder->path());
        });
        if (!insideSelectedFolder)
            list << file;
    }
    if (!newFilename.isEmpty() && list.size() == 1)
        doExportByFilesUrlNewFilenameCallback(list, destination, newFilename, callback);
    else
        doExportByFilesUrlCallback(list, destination, callback);
}

void ZVRightViewController::doExportByFilesUrlCallback(const ZVFileList &files, const QUrl &destination,
                                                       const ExportCompletion &callback)
{
    doExportByFilesUrlNewFilenameCallback(files, destination, QString(), callback);
}

void ZVRightViewController::doExportByFilesUrlNewFilenameCallback(const ZVFileList &files, const QUrl &destination,
                                                                  const QString &newFilename,
                                                                  const ExportCompletion &callback)
{
    doExportByFilesUrlNewFilenameCallbackExt(
        files, destination, newFilename,
        [callback](const platform::Error &error, const QStringList &hostPaths, const QStringList &) {
            if (callback)
                callback(error, hostPaths);
        });
}

void ZVRightViewController::doExportByFilesUrlCallbackExt(const ZVFileList &files, const QUrl &destination,
                                                          const ExportCompletionExt &callback)
{
    doExportByFilesUrlNewFilenameCallbackExt(files, destination, QString(), callback);
}

void ZVRightViewController::doExportByFilesUrlNewFilenameCallbackExt(const ZVFileList &files, const QUrl &destination,
                                                                     const QString &newFilename,
                                                                     const ExportCompletionExt &callback)
{
    if (files.isEmpty())
        return;
    if (m_isImportingOrExporting) {
        if (callback)
            callback(transferBusyError(), {}, {});
        return;
    }
    m_isImportingOrExporting = true;
    auto context = std::make_shared<ZVTransferContext>();
    context->exportItemCount = files.size();
    context->singleFolder = files.size() == 1 && files.first() && files.first()->isDirectory();
    updateSpinStatus(true);

    QPointer<ZVRightViewController> page(this);
    auto finish = [page, context, callback](const platform::Error &error, bool stopped) {
        if (!page)
            return;
        quint64 totalBytes = 0;
        qint64 totalCount = 0;
        {
            QMutexLocker locker(&context->lock);
            totalBytes = context->totalBytes;
            totalCount = context->totalCount;
        }
        const double seconds = context->secondsSinceStart();
        ZVLogger::debug(QStringLiteral("%1  %2kb/s")
                            .arg(seconds, 0, 'f', 6)
                            .arg(seconds > 0 ? qint64(double(totalBytes / 1000) / seconds) : 0));
        page->finishTransfer(context);
        page->m_isImportingOrExporting = false;
        if (!stopped)
            playSound(error ? QStringLiteral("Funk") : QStringLiteral("Tink"));
        page->updateSpinStatus(false);
        if (!error && !stopped)
            page->showExportDoneMessage(quint64(totalCount));
        page->doExportDone(error);
        if (callback)
            callback(error, lockedCopy(*context, &ZVTransferContext::hostPaths),
                     lockedCopy(*context, &ZVTransferContext::devicePaths));
        if (!error)
            return;
        if (isStorageUnavailable(error))
            showWarning(storageUnavailableText("File transfer failed"));
        else
            NSErrorVTExtension::processError(error);
    };
    ZVDeviceClient *phone = client();
    if (!phone) {
        finish(ZVDeviceError::errorWithCode(ZVDeviceError::NotConnected), false);
        return;
    }

    auto enumerate = [page, context](const ZVFilePtr &file) {
        if (!page)
            return false;
        const QString title = L("Calculating the size of files...");
        const QString path = file ? file->path() : QString();
        bool schedule = false;
        bool update = false;
        {
            QMutexLocker locker(&context->lock);
            // The first pending step decides; later ones could only find the sheet up.
            schedule = !context->countingStepScheduled;
            context->countingStepScheduled = true;
            update = !context->finished && context->lastAnswer != ZVConflictAnswerStop && context->panelShown;
        }
        if (schedule)
            page->scheduleProgressPanel(context, title, path, PanelWhileCounting);
        if (update) {
            page->updateProgressPanelFileNameSpeedProgressValue(title, path, QString(), 0.001);
            if (page->shouldStopProgressPanel())
                return false;
        }
        return true;
    };
    auto analysis = [page, context](quint64 count, quint64 totalBytes) {
        if (!page)
            return;
        page->warnAboutLargeWifiTransfer(totalBytes);
        if (!page)
            return;
        {
            QMutexLocker locker(&context->lock);
            context->totalBytes = totalBytes;
            context->totalCount = qint64(count);
        }
        page->scheduleProgressPanel(context, formatted("Exporting %d files", {QString::number(count)}), QString(),
                                    PanelUnlessStopped);
    };
    auto conflict = [page, context](const ZVFilePtr &file, const QString &hostPath, qint32 *answer) {
        if (!page) {
            if (answer)
                *answer = ZVConflictAnswerStop;
            return;
        }
        if (!answer || hostPath.isEmpty() || !file || file->path().isEmpty())
            return;
        qint64 count = 0;
        bool singleFolder = false;
        {
            QMutexLocker locker(&context->lock);
            if (context->rememberedAnswer != NoConflictAnswer) {
                *answer = qint32(context->rememberedAnswer);
                return;
            }
            count = context->exportItemCount;
            singleFolder = context->singleFolder;
        }
        const bool folder = file->isDirectory();
        const bool skip = count > 4 || (folder && count >= 2);
        page->askTransferConflict(
            context, {L("Replace"), skip ? L("Skip") : L("KeepBoth"), L("Stop")},
            {ZVConflictAnswerReplace, skip ? ZVConflictAnswerSkip : ZVConflictAnswerKeepBoth, ZVConflictAnswerStop},
            count > 1 || folder || singleFolder, hostPath, NSStringZVPath::lastPathComponent(file->path()), answer);
    };
    auto predownload = [page, context](const QString &name) {
        if (!page)
            return;
        QMutexLocker locker(&context->lock);
        context->currentFile = name;
    };
    auto progress = [page, context](const ZVFilePtr &file, quint64, quint64, quint64 bytesDone) {
        if (!page)
            return false;
        const QString path = file ? file->path() : QString();
        qint64 totalCount = 0;
        {
            QMutexLocker locker(&context->lock);
            totalCount = context->totalCount;
        }
        return page->reportTransferProgress(context,
                                            formatted("Exporting %@", {NSStringZVPath::lastPathComponent(path)}),
                                            totalCount == 1 ? QString() : path, bytesDone);
    };
    auto postdownload = [context](const QString &hostPath, const QString &devicePath, bool success) {
        QMutexLocker locker(&context->lock);
        if (success) {
            context->hostPaths << hostPath;
            if (!devicePath.isEmpty())
                context->devicePaths << devicePath;
        }
        context->currentFile.clear();
    };
    phone
        ->downloadFilesToHostPathNewFilenameIsSyncSceneEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackExtAndFinishCallback(
            files, destination, newFilename, false, enumerate, analysis, conflict, predownload, progress, postdownload,
            finish);
}

// ---- delete ----

void ZVRightViewController::deleteAction(QObject *sender)
{
    (void)sender;
    const ZVViewModelList items = deletingViewModelItems();
    if (items.isEmpty())
        return;
    QPointer<ZVRightViewController> page(this);
    if (shouldShowAlertBeforeDel()) {
        const qsizetype count = items.size();
        ZVAlert alert;
        alert.addButtonWithTitle(L("Delete"));
        QPushButton *cancel = alert.addButtonWithTitle(L("Cancel"));
        if (cancel)
            cancel->setShortcut(QKeySequence(Qt::Key_Escape));
        alert.setMessageText(
            formatted(count < 2 ? "Delete selected %d file?" : "Delete selected %d files?", {QString::number(count)}));
        alert.setInformativeText(count < 2 ? L("Deleted file cannot be restored!")
                                           : L("Deleted files cannot be restored!"));
        alert.setAlertStyle(ZVAlert::WarningAlertStyle);
        if (runAlert(alert) == ZVAlert::NSAlertFirstButtonReturn + 1 || !page)
            return;
    }
    doDeleteCallback(items, [page, items](const platform::Error &error) {
        if (!page)
            return;
        // After a stop only the items deleted before it lose their thumbnails.
        const bool stopped = error.domain() == TransferErrorDomain && error.code() == TransferErrorStopped;
        if (error && !stopped)
            return;
        const QStringList deleted = error.userInfo().value(QStringLiteral("deletedPaths")).toStringList();
        for (const ZVViewModelPtr &item : items) {
            if (!item || (stopped && !deleted.contains(item->zvfile() ? item->zvfile()->path() : item->path())))
                continue;
            item->cleanupThumbnail(page->client());
        }
    });
}

void ZVRightViewController::doDeleteCallback(const ZVViewModelList &items, const Completion &callback)
{
    doDeleteNeedUpdateMediaLibraryCallback(items, true, callback);
}

void ZVRightViewController::doDeleteNeedUpdateMediaLibraryCallback(const ZVViewModelList &items,
                                                                   bool needUpdateMediaLibrary,
                                                                   const Completion &callback)
{
    if (items.isEmpty())
        return;
    if (m_isImportingOrExporting) {
        if (callback)
            callback(transferBusyError());
        return;
    }
    m_isImportingOrExporting = true;
    auto context = std::make_shared<ZVTransferContext>();
    context->totalCount = items.size();
    updateSpinStatus(true);

    ZVFileList files;
    for (const ZVViewModelPtr &item : items)
        if (item && item->zvfile())
            files << item->zvfile();

    QPointer<ZVRightViewController> page(this);
    auto finish = [page, context, callback](const platform::Error &error) {
        if (!page)
            return;
        page->updateSpinStatus(false);
        page->m_isImportingOrExporting = false;
        page->finishTransfer(context);
        bool stopped = false;
        qint64 total = 0;
        QStringList deleted;
        {
            QMutexLocker locker(&context->lock);
            stopped = context->stopRequested;
            total = context->totalCount;
            deleted = context->deletedPaths;
        }
        // A deletion the user stopped is no success: say what was deleted.
        platform::Error result = error;
        if (!error && stopped) {
            result = platform::Error(TransferErrorDomain, TransferErrorStopped,
                                     {{platform::Error::LocalizedDescriptionKey,
                                       formatted("Delete stopped after %d of %d items",
                                                 {QString::number(deleted.size()), QString::number(total)})},
                                      {QStringLiteral("deletedCount"), qint64(deleted.size())},
                                      {QStringLiteral("totalCount"), total},
                                      {QStringLiteral("deletedPaths"), deleted}});
        }
        if (error)
            playSound(QStringLiteral("Funk"));
        else if (!stopped)
            playSound(QStringLiteral("empty_trash"));
        page->doDeleteDone(result);
        if (callback)
            callback(result);
        if (!page)
            return;
        if (error) {
            if (isPermissionError(error))
                showWarning(L("SD Card Permission Alert"));
            else if (isStorageUnavailable(error))
                showWarning(storageUnavailableText("Delete failed"));
            else
                NSErrorVTExtension::processError(error);
            return;
        }
        if (stopped)
            page->updateStatusLabel(result.localizedDescription());
        else
            page->showDeleteDoneMessage(quint64(total));
        if (TDMasterWindowController *window = page->mainWindowController()) {
            window->reloadBadgeForUrlAnimationUseCacheReloadParent(page->sidebarUrl(), false, false, false);
            if (page->sidebarUrl() != kSidebarFile)
                window->reloadBadgeForUrlAnimationUseCacheReloadParent(kSidebarFile, false, false, true);
        }
    };
    ZVDeviceClient *phone = client();
    if (!phone) {
        finish(ZVDeviceError::errorWithCode(ZVDeviceError::NotConnected));
        return;
    }
    auto analysis = [page, context](quint64 count, quint64) {
        if (!page)
            return;
        {
            QMutexLocker locker(&context->lock);
            context->totalCount = qint64(count);
        }
        if (count >= kDeletePanelMinimumCount)
            page->scheduleProgressPanel(context, L("Deleting..."), QString(), PanelWhileRunning);
    };
    auto progress = [page, context](const ZVFilePtr &file, bool *stop) {
        if (!page)
            return;
        QMutexLocker locker(&context->lock);
        if (file)
            context->deletedPaths << file->path();
        if (!context->panelShown)
            return;
        if (context->totalCount <= 0)
            context->totalCount = 1;
        context->reportedWhileShown = std::min(context->reportedWhileShown + 1, quint64(context->totalCount));
        page->updateProgressPanelFileNameSpeedProgressValue(
            QString(), QString(), QString(), double(context->reportedWhileShown) / double(context->totalCount) * 100.0);
        if (page->shouldStopProgressPanel()) {
            context->stopRequested = true;
            if (stop)
                *stop = true;
        }
    };
    phone->deleteZVFilesIsSyncSceneIsTrashNeedUpdateMediaLibraryWithAnalysisCallbackProgressCallbackAndFinishCallback(
        files, false, false, needUpdateMediaLibrary, analysis, progress, finish);
}

void ZVRightViewController::doDeleteDone(const platform::Error &error)
{
    (void)error;
    reloadCurrentViewData();
    postDiskspaceChanged();
}

// ---- download and open ----

QString ZVRightViewController::localCopyPathForFile(const ZVFilePtr &file)
{
    if (!file)
        return {};
    const QString name = NSStringZVPath::lastPathComponent(file->path());
    if (!NSStringZVPath::isSafeFileName(name))
        return {};
    // One folder per phone item, named after its phone path, so two phone
    // files of the same name never share a copy.
    const QByteArray key = QCryptographicHash::hash(file->path().toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return QStringLiteral("%1/open-%2/%3")
        .arg(NSApplicationZorvia::applicationTemporaryFolder(), QString::fromLatin1(key), name);
}

void ZVRightViewController::downloadAndOpenItemWithApplicationBundleIdentifier(const ZVViewModelPtr &item,
                                                                               const QString &bundleIdentifier)
{
    downloadAndOpenItemsWithApplicationBundleIdentifier({item}, bundleIdentifier);
}

void ZVRightViewController::downloadAndOpenItems(const ZVViewModelList &items)
{
    downloadAndOpenItemsWithApplicationBundleIdentifier(items, QString());
}

void ZVRightViewController::downloadAndOpenItem(const ZVViewModelPtr &item)
{
    downloadAndOpenItemsWithApplicationBundleIdentifier({item}, QString());
}

void ZVRightViewController::downloadAndOpenItemsWithApplicationBundleIdentifier(const ZVViewModelList &items,
                                                                                const QString &bundleIdentifier)
{
    if (m_isImportingOrExporting)
        return;
    ZVFileList files;
    for (const ZVViewModelPtr &item : items)
        if (item && item->zvfile())
            files << item->zvfile();
    if (files.isEmpty()) {
        ZVLogger::information(QStringLiteral("downloadAndOpenItems item is not viewmodel"));
        return;
    }
    platform::Error folderError;
    if (!ensurePrivateTemporaryFolder(&folderError)) {
        NSErrorVTExtension::processError(folderError);
        return;
    }
    QList<QUrl> present;
    ZVFileList remaining;
    QString refused;
    for (const ZVFilePtr &file : files) {
        const QString local = localCopyPathForFile(file);
        if (local.isEmpty()) {
            ZVLogger::warning(QStringLiteral("not opening %1: its name cannot be a file name").arg(file->path()));
            if (refused.isEmpty())
                refused = file->path();
            continue;
        }
        if (!file->isDirectory() && QFileInfo(local).isFile())
            present << QUrl::fromLocalFile(local);
        else
            remaining << file;
    }
    // Opening and reporting may run event loops in which the page can go.
    QPointer<ZVRightViewController> page(this);
    if (!present.isEmpty())
        openDownloadedUrlsWithApplicationBundleIdentifier(present, bundleIdentifier);
    if (!refused.isEmpty() && page)
        NSErrorVTExtension::processError(ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, refused));
    if (!page || remaining.isEmpty() || m_isImportingOrExporting)
        return;

    m_isImportingOrExporting = true;
    updateSpinStatus(true);
    auto context = std::make_shared<ZVTransferContext>();
    context->pendingFiles = remaining;
    quint64 estimate = 0;
    for (const ZVFilePtr &file : remaining)
        estimate += quint64(std::max<qint64>(0, file->size()));
    context->totalBytes = std::max<quint64>(1, estimate);
    startNextDownloadToOpen(context, bundleIdentifier);
}

void ZVRightViewController::startNextDownloadToOpen(const std::shared_ptr<ZVTransferContext> &context,
                                                    const QString &bundleIdentifier)
{
    QPointer<ZVRightViewController> page(this);
    // Ends the whole request: after the last item, a stop or an error.
    auto end = [page, context, bundleIdentifier](const platform::Error &error, bool stopped) {
        if (!page)
            return;
        page->updateSpinStatus(false);
        page->m_isImportingOrExporting = false;
        page->finishTransfer(context);
        ZVFileList downloaded;
        QStringList written;
        {
            QMutexLocker locker(&context->lock);
            downloaded = context->downloadedFiles;
            written = context->hostPaths;
        }
        if (stopped) {
            // Nothing half-done stays behind: the copies of this request go,
            // with the folders made for them.
            for (const QString &path : written)
                QFile::remove(path);
            for (const ZVFilePtr &file : downloaded + context->pendingFiles)
                if (const QString local = localCopyPathForFile(file); !local.isEmpty())
                    NSFileManagerVTExtension::deleteFileOrDirectory(QFileInfo(local).absolutePath());
            return;
        }
        if (error) {
            NSErrorVTExtension::processError(error);
            return;
        }
        QList<QUrl> urls;
        for (const ZVFilePtr &file : downloaded)
            urls << QUrl::fromLocalFile(localCopyPathForFile(file));
        if (!urls.isEmpty())
            page->openDownloadedUrlsWithApplicationBundleIdentifier(urls, bundleIdentifier);
    };

    ZVFilePtr file;
    {
        QMutexLocker locker(&context->lock);
        if (!context->pendingFiles.isEmpty())
            file = context->pendingFiles.takeFirst();
        context->currentItem = file;
    }
    if (!file) {
        end({}, false);
        return;
    }
    ZVDeviceClient *phone = client();
    if (!phone) {
        end(ZVDeviceError::errorWithCode(ZVDeviceError::NotConnected), false);
        return;
    }
    platform::Error folderError;
    const QString folder = QFileInfo(localCopyPathForFile(file)).absolutePath();
    if (!ensurePrivateTemporaryFolder(&folderError)) {
        end(folderError, false);
        return;
    }
    if (const int code = platform::FolderMaker::makePath(folder, 0700)) {
        end(platform::FolderMaker::posixError(code, folder), false);
        return;
    }

    auto analysis = [page, context](quint64, quint64 totalBytes) {
        if (!page)
            return;
        bool first = false;
        {
            QMutexLocker locker(&context->lock);
            quint64 rest = 0;
            for (const ZVFilePtr &pending : context->pendingFiles)
                rest += quint64(std::max<qint64>(0, pending->size()));
            context->currentItemBytes = totalBytes;
            context->totalBytes = context->bytesOfEarlierItems + totalBytes + rest;
            first = !context->countingStepScheduled;
            context->countingStepScheduled = true;
        }
        if (first)
            page->scheduleProgressPanel(context, L("Opening file..."), QString(), PanelWhileRunning);
    };
    auto conflict = [page](const ZVFilePtr &, const QString &, qint32 *answer) {
        if (answer)
            *answer = page ? ZVConflictAnswerReplace : ZVConflictAnswerStop;
    };
    auto predownload = [page, context](const QString &name) {
        if (!page)
            return;
        QMutexLocker locker(&context->lock);
        context->currentFile = name;
    };
    auto progress = [page, context](const ZVFilePtr &, quint64, quint64, quint64 bytesDone) {
        if (!page)
            return false;
        QMutexLocker locker(&context->lock);
        if (!context->panelShown)
            return true;
        if (context->totalBytes == 0)
            context->totalBytes = 1;
        const double done = double(context->bytesOfEarlierItems + bytesDone) / double(context->totalBytes);
        page->updateProgressPanelFileNameSpeedProgressValue(L("Opening file..."), QString(), QString(), done * 100.0);
        return !page->shouldStopProgressPanel();
    };
    auto postdownload = [context](const QString &hostPath, bool success) {
        QMutexLocker locker(&context->lock);
        if (success)
            context->hostPaths << hostPath;
        context->currentFile.clear();
    };
    auto finish = [page, context, bundleIdentifier, end](const platform::Error &error, bool stopped) {
        if (!page)
            return;
        bool more = false;
        {
            QMutexLocker locker(&context->lock);
            if (!error && !stopped) {
                context->downloadedFiles << context->currentItem;
                context->bytesOfEarlierItems += context->currentItemBytes;
                context->currentItemBytes = 0;
                more = !context->pendingFiles.isEmpty();
            } else {
                // The item that failed or stopped goes with the others.
                if (context->currentItem)
                    context->pendingFiles.prepend(context->currentItem);
            }
        }
        if (more)
            page->startNextDownloadToOpen(context, bundleIdentifier);
        else
            end(error, stopped);
    };
    phone
        ->downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
            {file}, QUrl::fromLocalFile(folder), [](const ZVFilePtr &) { return true; }, analysis, conflict,
            predownload, progress, postdownload, finish);
}

void ZVRightViewController::openDownloadedUrlsWithApplicationBundleIdentifier(const QList<QUrl> &urls,
                                                                              const QString &bundleIdentifier)
{
    openLocalUrlsWithApplicationBundleIdentifier(urls, bundleIdentifier);
}
