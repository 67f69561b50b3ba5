// The preview window of the page base: showing an item, fetching its phone
// file into the temporary folder, and opening local copies with an
// application.

#include "content/ZVRightViewController.h"

#include "Views/ZVQuickLookPanel/QuickLookDownloadItemView.h"
#include "content/ZVDesktopEntry.h"
#include "content/ZVPageTransfer.h"
#include "content/ZVQuickLookPanel.h"
#include "photos/data/ZVThumbnailCacheCenter.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSFileManager+VTExtension.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVAlert.h"
#include "platform/Callback.h"
#include "platform/Dispatch.h"
#include "platform/FolderMaker.h"
#include "platform/Localization.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProgressBar>
#include <atomic>
#include <unistd.h>

// Shows one item of the page in the shared preview window and, when there is no local copy yet,
// fetches its phone file into a private folder made for that item. quickLookPreviewItemReload sets
// up the window and starts the fetch; the finish step records the copy and has the window reload.
// Because the transfer's callbacks may come after the user has moved on or the page is gone, they
// hold this state together with the page and ask it under its lock before acting. setUpQuickLook
// must therefore run before any preview, and tearDownQuickLook before the page goes. The rest
// opens local copies with applications.
struct ZVRightViewController::QuickLookShared
{
    // Guards both fields below, which are read together so that a callback gets one consistent
    // answer.
    QMutex lock;
    // Goes to false once, in tearDownQuickLook, and is not set back. After that a callback must
    // not touch the page.
    bool alive = true;
    // The file the item now shown in the preview is fetched to.
    QString currentTarget;
};

namespace {

// What the callbacks of one download share. They hold it by shared pointer, so a new preview gets
// its own and cannot mix its figures with those of an earlier one.
struct DownloadState
{
    // The size that progress is divided by. It starts at 1 so that progress reported before the
    // total is known does not divide by zero.
    std::atomic<quint64> total{1};
    QMutex lock;
    // The local paths written so far, kept so that a stopped download can delete them again.
    QStringList written;
};

// The folder exists, is a real folder of this user, and is private; else the
// user is told which item could not be previewed and why.
bool ensurePrivateFolder(const QString &path, const ZVViewModelPtr &item)
{
    const int code = platform::FolderMaker::makePrivateFolder(path);
    if (code == 0)
        return true;
    ZVLogger::error(QStringLiteral("no preview of %1: the folder %2 is not the user's own private folder")
                        .arg(item->rawfilename(), path));
    ZVPageTransfer::showTemporaryCopyRefused(ZVPageTransfer::formatted("PreviewFailed", {item->rawfilename()}),
                                             "PreviewFolderRefused", platform::FolderMaker::posixError(code, path));
    return false;
}

// The name comes from the phone and becomes the last part of a local path, so it must be one plain
// component. "a.jpg" passes; "..", "x/y" and an empty name do not.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

// The same item always gives the same path, so the clean-up can work it out again without storing
// it. An empty result means that the item cannot be fetched.
QString ZVRightViewController::previewDownloadPathForItem(const ZVViewModelPtr &item)
{
    if (!item)
        return {};
    const QString name = item->rawfilename();
    if (!isPlainFileName(name)) {
        ZVLogger::warning(QStringLiteral("preview refused for the phone name %1").arg(name));
        return {};
    }
    QString serial;
    if (ZVDeviceClient *client = item->client(); client && client->device())
        serial = client->device()->serialNumber();
    // The folder is named by a digest of serial and path: for "A1" and "/sdcard/a.jpg" the key is
    // "A1:/sdcard/a.jpg". Files of the same name from two folders or two phones thus get separate
    // folders, while the copy itself keeps its real name and ending.
    const QByteArray key = (serial + QLatin1Char(':') + item->path()).toUtf8();
    const QString folder = NSApplicationZorvia::applicationTemporaryFolder() + QStringLiteral("/preview-") +
                           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex());
    return folder + QLatin1Char('/') + name;
}

// Can be called when nothing is running: each half checks its own state first.
void ZVRightViewController::cancelQuickLookDownload()
{
    if (m_quickLookDownloadOperation) {
        m_quickLookDownloadOperation->cancel();
        m_quickLookDownloadOperation = nullptr;
    }
    QProgressBar *bar = quickLookProgressBar();
    if (bar->parentWidget()) {
        bar->hide();
        // The bar is reused by later previews, so it is taken out of the window and not deleted;
        // left as a child it would be destroyed with its parent.
        bar->setParent(nullptr);
    }
}

void ZVRightViewController::quickLookPreviewItemReload(const ZVViewModelPtr &item, bool reload)
{
    (void)reload;
    if (!item || item->isAlbum() || item->isDir())
        return;
    ZVQuickLookPanel *panel = ZVQuickLookPanel::sharedPreviewPanel();
    if (!panel)
        return;
    panel->setAnimates(false);

    // The earlier fetch and its tile animation are ended before the members are pointed at the new
    // item, since both are reached through those members.
    cancelQuickLookDownload();
    if (QuickLookDownloadItemView *previous = quickLookDownloadItemView())
        previous->stopDownloadingAnimation(nullptr);
    m_quickLookDownloadItemView = nullptr;
    m_quickLookDownloadItemGuard = nullptr;

    // Taking the window first: a page that had it cleans up its own item.
    panel->setController(this);
    m_quicklookItem = item;
    m_quickLookDownloadItemView = quickLookDownloadItemViewForItem(item);
    // The tiles are the grid's: it deletes them when it is rebuilt.
    m_quickLookDownloadItemGuard = dynamic_cast<QObject *>(m_quickLookDownloadItemView);
    // The tile is kept only if it is a QObject, because only then can the guard notice that the
    // grid has deleted it.
    if (!m_quickLookDownloadItemGuard)
        m_quickLookDownloadItemView = nullptr;
    const QString target = previewDownloadPathForItem(item);
    {
        // From here on a late callback of a fetch to another path finds that its item is no longer
        // the one shown. It is set before the new fetch starts, whose callbacks compare their path
        // with it.
        QMutexLocker locker(&m_quickLookShared->lock);
        m_quickLookShared->currentTarget = target;
    }

    // The temporary folder is gone after an eject; it is made again, private.
    // Something else in its place (a link, another user's folder) is never written to.
    if (!ensurePrivateFolder(NSApplicationZorvia::applicationTemporaryFolder(), item))
        return;
    if (!item->cachedURL().isValid())
        item->createQLPreviewItem();

    if (panel->isVisible()) {
        panel->reloadData();
        panel->refreshCurrentPreviewItem();
    } else {
        panel->makeKeyAndOrderFront();
    }
    cleanQLPanel(panel);

    const QUrl cached = item->cachedURL();
    // No fetch is needed when the item offers no download or its cached copy is still on disk. The
    // file is looked for as well as the URL, because the temporary folder may have been removed
    // since.
    if (!item->canDownloadPreview() || (cached.isValid() && QFileInfo::exists(cached.toLocalFile())))
        return;
    if (item->isVideo() && panel->isVisible())
        item->cleanQLPreviewItem();
    // The item's own folder is checked before anything in it is deleted: a
    // link planted there must not lead the deletion elsewhere.
    if (target.isEmpty() || !ensurePrivateFolder(QFileInfo(target).absolutePath(), item))
        return;
    NSFileManagerVTExtension::deleteFileOrDirectory(target);

    QProgressBar *bar = quickLookProgressBar();
    bar->setMaximum(100);
    // Starts at 1 of 100 so that a little of the bar shows before the first progress arrives.
    bar->setValue(1);
    bar->setParent(panel->contentView());
    bar->setGeometry(0, 0, panel->contentView()->width(), 12);
    bar->show();

    beginLoadingPreviewItemToPath(item, target);
}

void ZVRightViewController::beginLoadingPreviewItemToPath(const ZVViewModelPtr &item, const QString &path)
{
    ZVDeviceClient *device = client();
    const QString folder = QFileInfo(path).absolutePath();
    // The order of these tests matters: the item must be known to exist before ensurePrivateFolder
    // uses its name in a message, and the temporary folder is made before the item's folder inside
    // it.
    if (!device || !item || !item->zvfile() ||
        !ensurePrivateFolder(NSApplicationZorvia::applicationTemporaryFolder(), item) ||
        !ensurePrivateFolder(folder, item)) {
        // Nothing will arrive: the bar does not stay on the window.
        ZVLogger::error(QStringLiteral("preview of %1 cannot be fetched").arg(path));
        cancelQuickLookDownload();
        return;
    }

    // The callbacks take their own reference to the shared state, so they can still lock it after
    // the page has been deleted.
    std::shared_ptr<QuickLookShared> shared = m_quickLookShared;
    auto state = std::make_shared<DownloadState>();
    // Whether the page lives and still shows the item fetched to this path.
    auto stillShown = [shared, path](bool *alive) {
        // Both answers are read under one lock. "Not alive" and "alive, but showing something
        // else" are kept apart because the analysis callback still records the total in the second
        // case.
        QMutexLocker locker(&shared->lock);
        *alive = shared->alive;
        return shared->alive && shared->currentTarget == path;
    };

    m_quickLookDownloadOperation =
        device
            ->downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
                {item->zvfile()}, QUrl::fromLocalFile(folder), [](const ZVFilePtr &) { return true; },
                [state, stillShown](quint64, quint64 totalBytes) {
                    bool alive = false;
                    const bool shown = stillShown(&alive);
                    if (!alive)
                        return;
                    // An empty file reports a total of 0, which is raised to 1 because the
                    // progress callback divides by it.
                    state->total = qMax<quint64>(totalBytes, 1);
                    if (shown)
                        platform::Dispatch::main([] { quickLookProgressBar()->setMaximum(100); });
                },
                [shared](const ZVFilePtr &, const QString &, qint32 *answer) {
                    // An existing file at the target is replaced while the page lives; once it is
                    // gone the answer is to stop.
                    QMutexLocker locker(&shared->lock);
                    *answer = shared->alive ? ZVConflictAnswerReplace : ZVConflictAnswerStop;
                },
                [](const QString &) {},
                [state, stillShown](const ZVFilePtr &, quint64, quint64, quint64 bytesDone) {
                    // Answers false as soon as the page is gone or shows another item, so an
                    // outdated fetch no longer moves the bar of the current one.
                    bool alive = false;
                    if (!stillShown(&alive))
                        return false;
                    // With 512 of 2048 bytes done this gives 25. The division is done in floating
                    // point, as whole numbers would give 0 until the end, and the value is capped
                    // at 100 below in case more bytes arrive than were announced.
                    const int value = int(double(bytesDone) * 100.0 / double(state->total.load()));
                    platform::Dispatch::main([value] { quickLookProgressBar()->setValue(qMin(value, 100)); });
                    return true;
                },
                [state](const QString &hostPath, bool) {
                    QMutexLocker locker(&state->lock);
                    state->written.append(hostPath);
                },
                platform::Callback<void(const platform::Error &, bool)>(
                    this, [this, shared, state, item, path](const platform::Error &error, bool stopped) {
                        {
                            // Checked before the page is used in any way. The lock is released
                            // again at the end of this block, which matters because
                            // finishLoadingPreviewItemToPathError takes the same lock itself.
                            QMutexLocker locker(&shared->lock);
                            if (!shared->alive)
                                return;
                        }
                        if (stopped) {
                            ZVLogger::debug(QStringLiteral("canceled1 %1").arg(QFileInfo(path).fileName()));
                            // A stopped fetch leaves only partial or unwanted copies, so they are
                            // deleted and the item gets no cached URL.
                            QMutexLocker locker(&state->lock);
                            for (const QString &written : std::as_const(state->written))
                                NSFileManagerVTExtension::deleteFileOrDirectory(written);
                            return;
                        }
                        finishLoadingPreviewItemToPathError(item, path, error);
                    }));
}

// Ends a fetch that ran to its end or failed; stopped ones do not come here. The bar is removed in
// both cases, but only success gives the item a cached copy.
void ZVRightViewController::finishLoadingPreviewItemToPathError(const ZVViewModelPtr &item, const QString &path,
                                                                const platform::Error &error)
{
    {
        QMutexLocker locker(&m_quickLookShared->lock);
        // A newer preview may already own the bar and the download operation, so an outdated
        // result must leave both alone.
        if (m_quickLookShared->currentTarget != path) {
            ZVLogger::debug(QStringLiteral("preview of %1 finished after the user moved on").arg(path));
            return;
        }
    }
    // The block runs later on the main queue, when the page may be gone. The bar does not belong
    // to the page and is reset anyway; the member is cleared only if the page still exists.
    QPointer<ZVRightViewController> self(this);
    platform::Dispatch::main(
        [self] {
            QProgressBar *bar = quickLookProgressBar();
            bar->setValue(100);
            bar->hide();
            bar->setParent(nullptr);
            if (self)
                self->m_quickLookDownloadOperation = nullptr;
        },
        this);
    // After an error no cached URL is recorded, so the next preview of this item tries the fetch
    // again.
    if (!error.isNull())
        return;

    // This is what quickLookPreviewItemReload looks for to skip the download the next time.
    item->setCachedURL(QUrl::fromLocalFile(path));
    const QDateTime modified = item->modifiedDate();
    const QDateTime created = item->createdDate();
    if (modified.isValid()) {
        // The copy takes over the phone file's dates, where known. Qt sets file times only on an
        // open file, hence the opening without any writing.
        QFile copy(path);
        if (copy.open(QIODevice::ReadWrite)) {
            copy.setFileTime(modified, QFileDevice::FileModificationTime);
            // Linux file systems do not let a program set the creation date; the attempt may fail silently.
            if (created.isValid())
                copy.setFileTime(created, QFileDevice::FileBirthTime);
        }
    }
    platform::Dispatch::main([] {
        if (!ZVQuickLookPanel::sharedPreviewPanelExists() || !ZVQuickLookPanel::sharedPreviewPanel()->isVisible())
            return;
        // The window is checked again after the wait, since the user may close it within those 100
        // milliseconds. Nothing of the page is captured, so the page may go in the meantime.
        platform::Dispatch::after(100, [] {
            if (!ZVQuickLookPanel::sharedPreviewPanelExists())
                return;
            ZVQuickLookPanel *panel = ZVQuickLookPanel::sharedPreviewPanel();
            if (!panel->isVisible())
                return;
            panel->reloadData();
            panel->refreshCurrentPreviewItem();
        });
    });
}

// ---------------------------------------------------------------- the preview window's controller

bool ZVRightViewController::acceptsPreviewPanelControl(ZVQuickLookPanel *panel)
{
    (void)panel;
    return true;
}

void ZVRightViewController::beginPreviewPanelControl(ZVQuickLookPanel *panel)
{
    (void)panel;
    ZVLogger::debug(QStringLiteral("beginPreViewPanelControl"));
}

// Called when the page gives up the window. The transfer is cancelled first, so that it does not
// go on writing into the folder that is then cleaned and removed.
void ZVRightViewController::endPreviewPanelControl(ZVQuickLookPanel *panel)
{
    (void)panel;
    ZVLogger::debug(QStringLiteral("endPreviewPanelControl"));
    cancelQuickLookDownload();
    {
        QMutexLocker locker(&m_quickLookShared->lock);
        // With no target, the path of a running fetch no longer matches, and its late callbacks
        // count as outdated.
        m_quickLookShared->currentTarget.clear();
    }
    if (m_quicklookItem) {
        // Worked out while the item is still held, as the path is derived from it. The clean-up
        // comes before rmdir, which removes a folder only when it is empty.
        const QString target = previewDownloadPathForItem(m_quicklookItem);
        m_quicklookItem->cleanQLPreviewItem();
        // The item's own folder goes too when nothing else is left in it.
        if (!target.isEmpty())
            QDir().rmdir(QFileInfo(target).absolutePath());
        m_quicklookItem = nullptr;
    }
}

qint64 ZVRightViewController::numberOfPreviewItemsInPreviewPanel(ZVQuickLookPanel *panel)
{
    (void)panel;
    return 1;
}

// The window is told that there is one item, so the index is not needed. The result is null once
// endPreviewPanelControl has let go of the item.
ZVViewModelPtr ZVRightViewController::previewPanelPreviewItemAtIndex(ZVQuickLookPanel *panel, qint64 index)
{
    (void)panel;
    (void)index;
    return m_quicklookItem;
}

QRectF ZVRightViewController::previewPanelSourceFrameOnScreenForPreviewItem(ZVQuickLookPanel *panel,
                                                                            const ZVViewModelPtr &item)
{
    (void)panel;
    (void)item;
    return screenRectForItem(m_quicklookItem);
}

// Picks the picture for the transition: for an image the thumbnail in memory, then the one on
// disk, for anything else or when neither exists the item's icon. The modification date is part of
// the lookup, along with serial and path.
QImage ZVRightViewController::previewPanelTransitionImageForPreviewItemContentRect(ZVQuickLookPanel *panel,
                                                                                   const ZVViewModelPtr &item,
                                                                                   QRectF *contentRect)
{
    (void)panel;
    (void)contentRect;
    if (!item)
        return {};
    if (item->isImage()) {
        QString serial;
        if (ZVDeviceClient *device = client(); device && device->device())
            serial = device->device()->serialNumber();
        ZVThumbnailCacheCenter &cache = ZVThumbnailCacheCenter::sharedInstance();
        QImage thumbnail = cache.memCachedThumbnailWithPathWithFiledate(serial, item->path(), item->modifiedDate());
        if (thumbnail.isNull())
            thumbnail = cache.diskCachedThumbnailWithPathWithFiledate(serial, item->path(), item->modifiedDate());
        if (!thumbnail.isNull())
            return thumbnail;
    }
    return item->icon();
}

// ---------------------------------------------------------------- opening local copies

void ZVRightViewController::openLocalUrlsWithApplicationBundleIdentifier(const QList<QUrl> &urls,
                                                                         const QString &applicationEntry)
{
    if (urls.isEmpty())
        return;
    // The alert depends on the first file alone: if no application is known for it, nothing is
    // opened, even when the others have one.
    const QString fileName = QFileInfo(urls.first().toLocalFile()).fileName();
    QString defaultApp;
    const QStringList handlers = NSApplicationZorvia::applicationsByFileNameDefaultAppPath(fileName, &defaultApp);
    if (handlers.isEmpty() && defaultApp.isEmpty()) {
        ZVAlert alert;
        alert.setAlertStyle(ZVAlert::InformationalAlertStyle);
        alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
        alert.setMessageText(
            platform::L(QStringLiteral("No app set to open the document %@")).replace(QStringLiteral("%@"), fileName));
        alert.setInformativeText(
            platform::L(QStringLiteral("Donwload this file to Mac first. Then open it with selected app")));
        alert.runModal();
        return;
    }

    // URLs that are not local files are dropped here without a message.
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    platform::Error error;
    if (!applicationEntry.isEmpty()) {
        // A chosen application gets all the files in one launch, unlike the default case below,
        // which launches once per file.
        if (!ZVDesktopEntry(applicationEntry).launchWithFiles(paths, &error))
            ZVLogger::error(
                QStringLiteral("cannot open with %1: %2").arg(applicationEntry, error.localizedDescription()));
        return;
    }
    // Each file with its own default application.
    for (const QString &path : std::as_const(paths)) {
        QString own;
        const QStringList others =
            NSApplicationZorvia::applicationsByFileNameDefaultAppPath(QFileInfo(path).fileName(), &own);
        // Without a default application the first handler found is used. A file that has neither,
        // or whose launch fails, is logged and the loop goes on with the next: a.txt may open
        // while b.xyz does not.
        if (own.isEmpty() && !others.isEmpty())
            own = others.first();
        if (own.isEmpty() || !ZVDesktopEntry(own).launchWithFiles({path}, &error))
            ZVLogger::error(QStringLiteral("cannot open %1").arg(path));
    }
}

// Creates the state that the preview methods use without a null check, so it has to run before any
// of them.
void ZVRightViewController::setUpQuickLook()
{
    m_quickLookShared = std::make_shared<QuickLookShared>();
    quickLookProgressBar();
}

// The order counts: the page is marked as gone first, so that callbacks arriving during the steps
// below already see it and do not use the page.
void ZVRightViewController::tearDownQuickLook()
{
    {
        QMutexLocker locker(&m_quickLookShared->lock);
        m_quickLookShared->alive = false;
    }
    if (ZVQuickLookPanel::sharedPreviewPanelExists()) {
        ZVQuickLookPanel *panel = ZVQuickLookPanel::sharedPreviewPanel();
        // The window may have passed to another page in the meantime, and that page must keep it.
        if (panel->controller() == this)
            panel->setController(nullptr);
    }
    cancelQuickLookDownload();
}
