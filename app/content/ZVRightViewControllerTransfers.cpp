// The transfer commands of the page base: import, export and save-as,
// delete, and download-and-open check what they are given and start one
// transfer object of the kind; also the status forwarding and the
// page-level conflict question.

#include "content/ZVRightViewController.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSImage+QuickLook.h"
#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVAlert.h"
#include "common/NSError+VTExtension.h"
#include "common/TDSettingsKeys.h"
#include "content/ZVPageDeleteTransfer.h"
#include "content/ZVPageExportTransfer.h"
#include "content/ZVPageImportTransfer.h"
#include "content/ZVPageOpenTransfer.h"
#include "dialogs/ZVActionPanel.h"
#include "platform/Callback.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceError.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSemaphore>

namespace {

const QString kUseSoundEffect = TDSettingsKeys::UseSoundEffect;

QString L(const char *key)
{
    return ZVPageTransfer::L(key);
}

QString formatted(const char *key, const QStringList &arguments)
{
    return ZVPageTransfer::formatted(key, arguments);
}

void playSound(const QString &name)
{
    ZVPageTransfer::playSound(name);
}

void postDiskspaceChanged()
{
    ZVPageTransfer::postDiskspaceChanged();
}

// Makes the call with the page's status object on the main thread: at once
// when already there, otherwise queued (and dropped if the page is gone by then).
void withStatusOnMainThread(ZVRightViewController *page, const std::function<void(ZVUIStatusRightViewProtocol *)> &call)
{
    // The lambda holds its own copies of the guarded page pointer and of the call, because the
    // queued form runs after this function has returned. The page is tested when the lambda runs,
    // not when it is queued, and a page without a status object makes the whole call a no-op.
    const auto run = [page = QPointer<ZVRightViewController>(page), call] {
        if (ZVUIStatusRightViewProtocol *status = page ? page->zvUIStatusObj() : nullptr)
            call(status);
    };
    if (platform::Dispatch::isMainThread())
        run();
    else
        platform::Dispatch::main(run);
}

} // namespace

// ---- shared steps ----

platform::Error ZVRightViewController::transferBusyError()
{
    // Import, export and delete all answer a refused start with this one error, so a caller can
    // recognise it by domain and code whichever transfer it asked for.
    return platform::Error::withDescription(TransferErrorDomain, TransferErrorBusy,
                                            L("Another transfer of this page is still running"));
}

// Gives the conflict panel that is open now. runConflictPanel sets the pointer while its question
// runs and puts the previous value back afterwards, so callers must expect null and must not keep
// or delete the result.
ZVActionPanel *ZVRightViewController::actionAlertPanel() const
{
    return m_actionAlertPanel.data();
}

// Asks one modal question and returns the code of the button pressed. Buttons are numbered in the
// order of titles, so callers must list them in the order in which they test the return codes.
// applyToAll is written straight away and must not be null; it stays false if the page goes away
// during the question.
qint64 ZVRightViewController::runConflictPanel(const QStringList &titles, bool withCheckbox, const QString &hostPath,
                                               const QString &itemName, bool *applyToAll)
{
    *applyToAll = false;
    QPointer<ZVRightViewController> page(this);
    // A question asked while another is open hands the place back after.
    const QPointer<ZVActionPanel> outer = m_actionAlertPanel;
    // This local pointer owns the panel, while the member only observes it for as long as the
    // question is open.
    auto panel = std::make_unique<ZVActionPanel>();
    m_actionAlertPanel = panel.get();
    panel->setAlertStyle(0);
    for (const QString &title : titles)
        panel->addButtonWithTitle(title);
    if (withCheckbox)
        panel->addCheckboxButton(L("Apply to All"));
    panel->setIcon(NSImageQuickLook::imageWithPreviewOfFileAtPathOfSizeAsIcon(hostPath, QSizeF(64, 64), true));
    panel->setInformativeText(formatted("Item %@ already exist. Do you want to repalce it?", {itemName}));
    // The modal loop can destroy the page, so from here down to the page check only locals are
    // used, never members.
    const qint64 result = panel->runModal();
    // The checkbox has to be read before the panel is destroyed below. The null test covers a
    // question asked without one, which then counts as unchecked.
    const bool checked = panel->checkboxButton() && panel->checkboxButton()->isChecked();
    if (result == ZVActionPanel::NSAlertFirstButtonReturn)
        ZVLogger::debug(QStringLiteral("state:%1").arg(checked ? 1 : 0));
    panel->hide();
    panel->close();
    panel.reset();
    // The page may have gone while the question was open: answer Stop.
    if (!page)
        return ZVActionPanel::NSAlertThirdButtonReturn;
    // Restoring the outer panel has to wait for the page check above, since it writes a member.
    // With nested questions the pointer goes from outer to inner and back to outer.
    m_actionAlertPanel = outer;
    *applyToAll = checked;
    return result;
}

// ---- status forwarding ----

void ZVRightViewController::updateSpinStatus(bool spinning)
{
    withStatusOnMainThread(this,
                           [spinning](ZVUIStatusRightViewProtocol *status) { status->updateSpinStatus(spinning); });
}

void ZVRightViewController::beginProgressPanelFileName(const QString &title, const QString &fileName)
{
    // The strings are captured by value because a call from a worker thread is only queued here,
    // and the caller's references may be gone by the time the main thread reads them.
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

// Unlike the begin and update calls, this one waits for the main thread, so the status object has
// been told to end its panel by the time the caller continues.
void ZVRightViewController::endProgressPanel()
{
    platform::Dispatch::mainSync([this] {
        if (ZVUIStatusRightViewProtocol *status = zvUIStatusObj())
            status->endProgressPanel();
    });
}

// Runs entirely on the calling thread, with no hop to the main thread as in updateSpinStatus. The
// page's own bottom text is set even when there is no status object.
void ZVRightViewController::updateStatusLabel(const QString &text)
{
    setBottomStatusText(text);
    if (ZVUIStatusRightViewProtocol *status = zvUIStatusObj())
        status->updateStatusLabel(text);
}

// A page without a status object answers true, so code that polls this between steps is told to
// stop rather than to carry on with nobody able to cancel it.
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
    // Forgets an answer kept through "Apply to All", so the next conflict opens the panel again.
    // m_didPlaySound is left as it is.
    m_actionType = NoConflictAnswer;
}

// Settles one name conflict and returns only once that is done, whichever thread calls it. The
// answer is written through actionType on the main thread. A panel result other than the three
// buttons leaves *actionType untouched, so the caller should set it beforehand.
void ZVRightViewController::showConflictAlertPanelIfNeededWithTotalFFileLocalPathActionType(
    qint64 totalCount, const QString &fileLocalPath, qint64 *actionType)
{
    QPointer<ZVRightViewController> page(this);
    // Capturing the caller's raw actionType pointer works only because both paths below finish
    // this lambda before the function returns. It could not be queued without waiting.
    const auto ask = [page, totalCount, fileLocalPath, actionType] {
        // The lambda may have waited in the main queue while the page was destroyed; Stop is then
        // the answer that writes nothing over existing files.
        if (!page) {
            *actionType = ZVConflictAnswerStop;
            return;
        }
        // A remembered answer settles the conflict without a panel. If five files clash and the
        // first is answered Replace with the box ticked, the other four get Replace from here.
        if (page->m_actionType != NoConflictAnswer) {
            *actionType = page->m_actionType;
            return;
        }
        // The flag is tested first and set only when the sound really plays, so a run of conflicts
        // does not repeat it. With the preference off, the flag stays clear.
        if (!page->m_didPlaySound && platform::UserDefaults::standard().boolForKey(kUseSoundEffect)) {
            page->m_didPlaySound = true;
            playSound(QStringLiteral("Funk"));
        }
        bool applyToAll = false;
        // The order of the titles fixes the mapping below: first is Replace, second KeepBoth,
        // third Stop. Stop must stay third, because runConflictPanel also returns the third code
        // when the page has gone. The checkbox appears from two items up: a totalCount of 1 has
        // none, 2 has one.
        const qint64 result = page->runConflictPanel({L("Replace"), L("KeepBoth"), L("Stop")}, totalCount >= 2,
                                                     fileLocalPath, QFileInfo(fileLocalPath).fileName(), &applyToAll);
        if (result == ZVActionPanel::NSAlertThirdButtonReturn)
            *actionType = ZVConflictAnswerStop;
        else if (result == ZVActionPanel::NSAlertSecondButtonReturn)
            *actionType = ZVConflictAnswerKeepBoth;
        else if (result == ZVActionPanel::NSAlertFirstButtonReturn)
            *actionType = ZVConflictAnswerReplace;
        // The page is tested again because the modal question may have outlived it. Without the
        // tick nothing is remembered, and the next conflict asks anew.
        if (page && applyToAll)
            page->m_actionType = *actionType;
    };
    // The main thread must ask directly. If it queued the question and then waited on the
    // semaphore, it would block the very queue that has to run it.
    if (platform::Dispatch::isMainThread()) {
        ask();
        return;
    }
    // The queued lambda refers to ask and the semaphore on this stack frame. Waiting in acquire()
    // keeps both alive until the question is answered, and it also makes *actionType ready for the
    // worker to read.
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
    // The file panel is modal and the page may be destroyed while it is open, so the guard is
    // tested before any member is used again. A cancelled panel gives an empty list and ends the
    // action quietly.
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
    return localFilePathsOfPasteboard(QGuiApplication::clipboard()->mimeData());
}

// Keeps the order of the pasteboard and drops web addresses and URLs whose local path is empty.
// Null data or data without URLs gives an empty list, so callers need no check of their own.
QStringList ZVRightViewController::localFilePathsOfPasteboard(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths << url.toLocalFile();
    return paths;
}

bool ZVRightViewController::importFilesFromPasteboard(const QMimeData *pasteboard)
{
    return importFilesFromPasteboardToDir(pasteboard, currentDirectory());
}

// Passing null means the system clipboard. The result only tells whether there was at least one
// local URL to hand on; how the import went, including a busy refusal, goes to the completion,
// which is empty here.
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
    // Each call gets a fresh shared answer set to NoConflictAnswer, so an "apply to all" choice
    // cannot leak from one import into another. A caller that wants several imports to share one
    // answer uses the longer form and passes the same pointer to each.
    doImportToDirTotalUrlsCountTotalAppliedActionProgressPanelVisableCallback(
        items, dir, NSNotFound, std::make_shared<qint64>(NoConflictAnswer), progressPanelVisible, callback);
}

namespace {

// The import's checks and start, shared by the forms that answer computer
// paths and the one that answers phone paths.
void startImport(ZVRightViewController *owner, const QList<QUrl> &items, const ZVViewModelPtr &dir,
                 qint64 totalUrlsCount, const std::shared_ptr<qint64> &totalAppliedAction, bool progressPanelVisible,
                 const ZVPageImportTransfer::Completion &callback)
{
    // An empty list ends here without starting a transfer and without calling back, so a caller
    // must not wait for the completion in that case.
    if (items.isEmpty())
        return;
    // A page runs one transfer at a time. The refusal is reported through the callback before this
    // function returns, so callers must be ready to be called back synchronously.
    if (owner->isImportingOrExporting()) {
        if (callback)
            callback(ZVRightViewController::transferBusyError(), {}, {});
        return;
    }
    QList<QUrl> uploads;
    bool hasAppBundle = false;
    for (const QUrl &url : items) {
        // URLs that are not local files are skipped, and the transfer only receives the local
        // ones.
        if (!url.isLocalFile())
            continue;
        uploads << url;
        const QFileInfo info(url.toLocalFile());
        // Both tests are needed: a folder named Tool.APP counts because case is ignored, while a
        // plain file named notes.app does not. One match is enough to ask, and the question is
        // asked once for the whole list.
        if (info.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0 && info.isDir())
            hasAppBundle = true;
    }
    if (hasAppBundle) {
        QPointer<ZVRightViewController> page(owner);
        ZVAlert alert;
        alert.setMessageText(L("App transfer is not encouraged"));
        alert.addButtonWithTitle(L("Stop"));
        alert.addButtonWithTitle(L("Continue"));
        alert.setInformativeText(L("Please zip the app before transfer"));
        // Stop was added first, so it has the first button's code. The page is tested after the
        // modal call because it may vanish during it, and that is treated as a stop; past this
        // point owner is known to exist.
        if (alert.runModal() == ZVAlert::NSAlertFirstButtonReturn || !page) {
            // Stopped before it began: the caller still hears its one answer.
            if (callback)
                callback(platform::Error::withDescription(ZVRightViewController::TransferErrorDomain,
                                                          ZVRightViewController::TransferErrorStopped,
                                                          L("App transfer is not encouraged")),
                         {}, {});
            return;
        }
        // Another transfer may have started while the question was open.
        if (owner->isImportingOrExporting()) {
            if (callback)
                callback(ZVRightViewController::transferBusyError(), {}, {});
            return;
        }
    }

    // Nothing here keeps the transfer after start(). Its progress comes back through the owner
    // page and its end through the callback.
    ZVPageImportTransfer::create(owner, uploads, dir, totalUrlsCount, totalAppliedAction, progressPanelVisible,
                                 callback)
        ->start();
}

// The phone paths an import wrote, as the page selects them: each uploaded
// top item once (a folder under the name it got on the phone), then what was
// written inside it. A write the phone did not name falls back to the
// computer path's place in the target folder.
QStringList phonePathsOfWrites(const QList<QUrl> &uploads, const QString &targetFolder, const QStringList &hostPaths,
                               const QStringList &devicePaths)
{
    // Returns each path once, in order of first appearance. With target /Photos and a phone path
    // of /Photos/Trip (1)/a.jpg, the result is /Photos/Trip (1) followed by /Photos/Trip
    // (1)/a.jpg. A file written directly into /Photos yields one entry, because its top item and
    // its own path are the same.
    QStringList phonePaths;
    const QString folder = QDir::cleanPath(targetFolder);
    for (qsizetype i = 0; i < hostPaths.size(); ++i) {
        // The two lists are matched by index, and devicePaths may be the shorter one. A missing or
        // empty entry becomes an empty string and takes the fallback below.
        const QString written = i < devicePaths.size() ? QDir::cleanPath(devicePaths.at(i)) : QString();
        // The slash after the folder matters: without it, /Photos2/a.jpg would pass as lying
        // inside /Photos and be cut in the wrong place.
        if (written.isEmpty() || !written.startsWith(folder + QLatin1Char('/'))) {
            // Only the current host path is passed, so fallback results stay in their place in the
            // order. They are merged one by one because the top folder may already be listed from
            // an earlier write.
            for (const QString &path :
                 ZVRightViewController::phonePathsOfUploads(uploads, targetFolder, {hostPaths.at(i)}))
                if (!phonePaths.contains(path))
                    phonePaths.append(path);
            continue;
        }
        // The top item is the first path component below the target folder, taken from the phone's
        // path and not from the upload, so a folder renamed on arrival is selected under its new
        // name.
        const QString top = NSStringZVPath::stringByAppendingPathComponent(
            targetFolder, written.mid(folder.size() + 1).section(QLatin1Char('/'), 0, 0));
        if (!phonePaths.contains(top))
            phonePaths.append(top);
        if (!phonePaths.contains(written))
            phonePaths.append(written);
    }
    return phonePaths;
}

} // namespace

void ZVRightViewController::doImportToDirTotalUrlsCountTotalAppliedActionProgressPanelVisableCallback(
    const QList<QUrl> &items, const ZVViewModelPtr &dir, qint64 totalUrlsCount,
    const std::shared_ptr<qint64> &totalAppliedAction, bool progressPanelVisible, const ImportCompletion &callback)
{
    // The phone paths are dropped here because this form answers with computer paths. Wrapping the
    // callback also lets a caller pass an empty one.
    startImport(this, items, dir, totalUrlsCount, totalAppliedAction, progressPanelVisible,
                [callback](const platform::Error &error, const QStringList &hostPaths, const QStringList &) {
                    if (callback)
                        callback(error, hostPaths);
                });
}

void ZVRightViewController::doImportToDirPhonePathsCallback(const QList<QUrl> &items, const ZVViewModelPtr &dir,
                                                            const ImportCompletion &callback)
{
    // The target folder is worked out before the start and captured, so the completion maps paths
    // against the folder the import was aimed at even if the page has since moved on.
    const QString target = ZVPageImportTransfer::targetPathFor(dir, client());
    startImport(this, items, dir, NSNotFound, std::make_shared<qint64>(NoConflictAnswer), true,
                [items, target, callback](const platform::Error &error, const QStringList &hostPaths,
                                          const QStringList &devicePaths) {
                    // The mapping is done whatever the error says, so an import that failed part
                    // way still reports the paths it was given.
                    if (callback)
                        callback(error, phonePathsOfWrites(items, target, hostPaths, devicePaths));
                });
}

// Derives phone paths from computer paths alone. With upload /data/Trip, target /Photos and host
// path /data/Trip/day1/a.jpg, it returns /Photos/Trip and then /Photos/Trip/day1/a.jpg; the folder
// day1 gets no entry of its own. A host path that belongs to no upload adds nothing.
QStringList ZVRightViewController::phonePathsOfUploads(const QList<QUrl> &uploads, const QString &targetFolder,
                                                       const QStringList &hostPaths)
{
    QStringList phonePaths;
    for (const QString &hostPath : hostPaths) {
        const QString written = QDir::cleanPath(hostPath);
        for (const QUrl &url : uploads) {
            const QString upload = QDir::cleanPath(url.toLocalFile());
            // A match is the upload itself or something below it. The added slash keeps
            // /data/Trip2 from matching /data/Trip.
            if (written != upload && !written.startsWith(upload + QLatin1Char('/')))
                continue;
            // The uploaded item keeps its name in the target folder; what lies
            // inside an uploaded folder keeps its place below it.
            const QString top =
                NSStringZVPath::stringByAppendingPathComponent(targetFolder, NSStringZVPath::lastPathComponent(upload));
            // Adding 1 to the upload's length skips the separator: for /data/Trip, 10 characters
            // long, mid(11) leaves day1/a.jpg.
            const QString path =
                written == upload ? top
                                  : NSStringZVPath::stringByAppendingPathComponent(top, written.mid(upload.size() + 1));
            if (!phonePaths.contains(top))
                phonePaths.append(top);
            if (!phonePaths.contains(path))
                phonePaths.append(path);
            // The first matching upload wins, so a file covered by two uploads, such as a folder
            // and a file inside it, is placed only once.
            break;
        }
    }
    return phonePaths;
}

void ZVRightViewController::doImportDoneWithFiles(const platform::Error &error, const QStringList &hostPaths)
{
    (void)error;
    (void)hostPaths;
    // The reload does not depend on the error, since an import that failed or was stopped may
    // already have written some files.
    reloadCurrentViewData();
    postDiskspaceChanged();
}

// ---- export and save-as ----

void ZVRightViewController::exportAction(QObject *sender)
{
    (void)sender;
    platform::FilePanelRequest request;
    // An Open panel limited to directories serves to pick the destination folder; the exported
    // items keep their own names.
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
    // The suggested name comes from the item's path, and uniPath of its file is used only when
    // that gives no last component.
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
    // The chosen path is split into folder and name, as the export takes them separately. The
    // files to export are read from the selection again inside this call, not from the item that
    // supplied the suggested name.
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
    const ZVFileList list = exportFilesForItems(selectedViewModelItems());
    // The new name applies only if exactly one entry is left after filtering. A chosen folder plus
    // a file directly inside it counts as one, so the folder takes the name; with two or more
    // entries the name is ignored, as they could not all share it.
    if (!newFilename.isEmpty() && list.size() == 1)
        doExportByFilesUrlNewFilenameCallback(list, destination, newFilename, callback);
    else
        doExportByFilesUrlCallback(list, destination, callback);
}

// Lists folders first, then files, and drops files that a chosen folder already brings along.
// Choosing /DCIM, /DCIM/a.jpg and /Music/b.mp3 gives /DCIM and /Music/b.mp3. /DCIM/100/c.jpg is
// dropped only with anyDepth, as its direct parent is not the chosen folder. Folders are not
// compared with one another, and items without a file are skipped.
ZVFileList ZVRightViewController::exportFilesForItems(const ZVViewModelList &items, bool anyDepth)
{
    ZVFileList folders;
    ZVFileList files;
    for (const ZVViewModelPtr &item : items) {
        const ZVFilePtr file = item ? item->zvfile() : nullptr;
        if (!file)
            continue;
        // Only plain folders carry their contents; albums are exported as items.
        if (file->className() == QLatin1String("ZVDirectoryFile"))
            folders << file;
        else
            files << file;
    }
    // A file directly inside a chosen folder (or at any depth) travels with its folder only.
    ZVFileList list = folders;
    // Files are tested in a second pass because a folder may come after its own files in the
    // selection.
    for (const ZVFilePtr &file : std::as_const(files)) {
        const QString parent = NSStringZVPath::stringByDeletingLastPathComponent(file->path());
        const bool insideSelectedFolder = std::any_of(folders.begin(), folders.end(), [&](const ZVFilePtr &folder) {
            // At any depth both paths are standardized before the prefix test; otherwise only the
            // file's direct parent is compared.
            return anyDepth ? NSStringZVPath::isPathUnderRoot(NSStringZVPath::standardizedPath(file->path()),
                                                              NSStringZVPath::standardizedPath(folder->path()))
                            : NSStringPath::isSamePath(parent, folder->path());
        });
        if (!insideSelectedFolder)
            list << file;
    }
    return list;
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
    // As with import, an empty list returns without a callback, while a busy page answers with an
    // error at once.
    if (files.isEmpty())
        return;
    if (m_isImportingOrExporting) {
        if (callback)
            callback(transferBusyError(), {}, {});
        return;
    }
    ZVPageExportTransfer::create(this, files, destination, newFilename, callback)->start();
}

// ---- delete ----

void ZVRightViewController::deleteAction(QObject *sender)
{
    (void)sender;
    // The list is taken once and used for the count, the deletion and the thumbnail cleanup, so a
    // selection that changes during the question does not alter what is deleted.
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
        // Cancel was added second, hence the first code plus one. runModal must be evaluated
        // before the page test, since the page can only disappear while the alert is open.
        if (alert.runModal() == ZVAlert::NSAlertFirstButtonReturn + 1 || !page)
            return;
    }
    // The closure keeps its own copy of the list, so the view models are still there for the
    // cleanup after the page has reloaded its data.
    doDeleteCallback(
        items, platform::Callback<void(const platform::Error &)>(this, [this, items](const platform::Error &error) {
            // After a stop only the items deleted before it lose their thumbnails.
            const bool stopped = error.domain() == TransferErrorDomain && error.code() == TransferErrorStopped;
            // Any failure other than a stop leaves all thumbnails in place, because it is not
            // known here which items are gone.
            if (error && !stopped)
                return;
            const QStringList deleted = error.userInfo().value(QStringLiteral("deletedPaths")).toStringList();
            for (const ZVViewModelPtr &item : items) {
                // On success every item passes, and the deleted list is not consulted. After a
                // stop, an item is matched by its file's path, or by its own path when it has no
                // file.
                if (!item || (stopped && !deleted.contains(item->zvfile() ? item->zvfile()->path() : item->path())))
                    continue;
                item->cleanupThumbnail(client());
            }
        }));
}

void ZVRightViewController::doDeleteCallback(const ZVViewModelList &items, const Completion &callback)
{
    doDeleteNeedUpdateMediaLibraryCallback(items, true, callback);
}

void ZVRightViewController::doDeleteNeedUpdateMediaLibraryCallback(const ZVViewModelList &items,
                                                                   bool needUpdateMediaLibrary,
                                                                   const Completion &callback)
{
    // An empty list starts nothing and makes no callback; only the busy case below answers at
    // once.
    if (items.isEmpty())
        return;
    if (m_isImportingOrExporting) {
        if (callback)
            callback(transferBusyError());
        return;
    }
    ZVPageDeleteTransfer::create(this, items, needUpdateMediaLibrary, callback)->start();
}

void ZVRightViewController::doDeleteDone(const platform::Error &error)
{
    (void)error;
    // Like the end of an import, this reloads regardless of the error, because some items may be
    // gone even if the deletion did not finish.
    reloadCurrentViewData();
    postDiskspaceChanged();
}

// ---- download and open ----

QString ZVRightViewController::localCopyPathForFile(const ZVFilePtr &file)
{
    if (!file)
        return {};
    const QString name = NSStringZVPath::lastPathComponent(file->path());
    // An empty result means the item cannot have a local copy. The name comes from the phone and
    // becomes part of a computer path, so it is checked before it is used.
    if (!NSStringZVPath::isSafeFileName(name))
        return {};
    // One folder per phone item, named after its phone path, so two phone
    // files of the same name never share a copy.
    const QByteArray key = QCryptographicHash::hash(file->path().toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    // The path depends only on the phone path, which is how a later open finds the earlier copy.
    // /A/x.txt and /B/x.txt get different folders of 20 hex digits, yet both copies are still
    // called x.txt for the application that opens them.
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

// Sorts the files into copies that can be opened now, files to fetch first, and names that cannot
// be used. Copies at hand open before the download starts, and one unusable name does not hold up
// the rest.
void ZVRightViewController::downloadAndOpenItemsWithApplicationBundleIdentifier(const ZVViewModelList &items,
                                                                                const QString &bundleIdentifier)
{
    // A busy page ignores the request silently; there is no callback here to carry the busy error.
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
    // The folder must be settled before any copy in it is looked up or written. If it is refused,
    // nothing is opened at all, not even copies that already exist.
    if (!ZVPageOpenTransfer::ensurePrivateTemporaryFolder(&folderError)) {
        // The list is not empty at this point, so first() is valid. One file is named in its own
        // message; for several, the first one stands for the group.
        const QString first = NSStringZVPath::lastPathComponent(files.first()->path());
        ZVPageTransfer::showTemporaryCopyRefused(files.size() == 1
                                                     ? ZVPageTransfer::formatted("OpenFailed", {first})
                                                     : ZVPageTransfer::formatted("OpenFailed.Several", {first}),
                                                 "OpenFolderRefused", folderError);
        return;
    }
    QList<QUrl> present;
    ZVFileList remaining;
    QString refused;
    for (const ZVFilePtr &file : files) {
        const QString local = localCopyPathForFile(file);
        if (local.isEmpty()) {
            ZVLogger::warning(QStringLiteral("not opening %1: its name cannot be a file name").arg(file->path()));
            // Each unusable name is logged, but only the first is kept for the single message
            // shown to the user.
            if (refused.isEmpty())
                refused = file->path();
            continue;
        }
        // A directory goes to the download list even when something exists at its path; only a
        // plain file already there counts as present.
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
    // The busy flag is read again because another transfer may have started during the calls
    // above. The page test must come first, as reading the flag on a destroyed page would be
    // invalid.
    if (!page || remaining.isEmpty() || m_isImportingOrExporting)
        return;

    ZVPageOpenTransfer::create(this, remaining, bundleIdentifier)->start();
}

void ZVRightViewController::openDownloadedUrlsWithApplicationBundleIdentifier(const QList<QUrl> &urls,
                                                                              const QString &bundleIdentifier)
{
    openLocalUrlsWithApplicationBundleIdentifier(urls, bundleIdentifier);
}
