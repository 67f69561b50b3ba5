// The video page's transfers and commands: import targets per tab, export
// (albums into folders of their own, one after another), delete, open and
// Open With, Quick Look, Get Info, the menus and their validation, paste,
// finding videos among dropped paths, drops on the grid and the empty view,
// and drags out.

#include "video/ZVVideoViewController.h"

#include "content/ZVQuickLookKeys.h"
#include "content/ZVQuickLookPanel.h"
#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "video/ZVVideoItemView.h"

#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "platform/Dispatch.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVVideoFile.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>

namespace {

// The format under which Qt offers files on the clipboard and in drags; data without it is refused
// before its paths are read.
const QString kFileNamesType = QStringLiteral("text/uri-list");

// Whether a folder is a package whose contents are not looked into: a
// folder with an extension that names a bundle.
bool isPackage(const QFileInfo &info)
{
    static const QStringList packages = {QStringLiteral("app"),           QStringLiteral("bundle"),
                                         QStringLiteral("photoslibrary"), QStringLiteral("framework"),
                                         QStringLiteral("plugin"),        QStringLiteral("pkg")};
    // The suffix is what follows the last dot, compared in lower case, so a folder
    // "Old.Pictures.PhotosLibrary" counts. A plain file with such an extension doesn't.
    return info.isDir() && packages.contains(info.suffix().toLower());
}

} // namespace

// ---------------------------------------------------------------- import

QStringList ZVVideoViewController::allowedFileTypes() const
{
    // Narrows what importAction's panel offers. Pasted and dropped files aren't checked against
    // this list but by hasVideoExtension.
    return {QStringLiteral("mp4"), QStringLiteral("3gp"), QStringLiteral("webm"), QStringLiteral("ts"),
            QStringLiteral("mkv")};
}

void ZVVideoViewController::importAction(QObject *sender)
{
    (void)sender;
    platform::FilePanelRequest request;
    request.kind = platform::FilePanelRequest::Kind::Open;
    request.prompt = platform::L(QStringLiteral("Import"));
    request.allowsMultipleSelection = true;
    request.canChooseDirectories = canImportDirectory();
    request.canChooseFiles = true;
    request.allowedSuffixes = allowedFileTypes();
    // The panel is modal and events keep running under it, so the page can be gone when it closes.
    // Nothing of the page may be touched before the test below; an empty list means the user
    // cancelled.
    QPointer<ZVVideoViewController> page(this);
    const QStringList chosen = platform::Prompter::current().runFilePanel(request);
    if (!page || chosen.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QString &path : chosen)
        urls << QUrl::fromLocalFile(path);
    doImportCallback(urls, [](const platform::Error &, const QStringList &) {});
}

// Picks the folder on the phone by the selected tab: the camera roll for FolderCamera, the opened
// album's own folder on the remaining tabs, and fromMacDirectory() for FolderAll or when no album
// is open. Both ways to fromMacDirectory() first mark m_pmodelOthers through
// fromMacAlbumUsedInVideo.
ZVViewModelPtr ZVVideoViewController::importTarget()
{
    switch (m_lastFolderSelection) {
    case FolderAll:
        if (m_pmodelOthers)
            m_pmodelOthers->fromMacAlbumUsedInVideo(true);
        return fromMacDirectory();
    case FolderCamera:
        return cameraRollDirectory();
    default:
        if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
            return album->dir();
        if (m_pmodelOthers)
            m_pmodelOthers->fromMacAlbumUsedInVideo(true);
        return fromMacDirectory();
    }
}

void ZVVideoViewController::doImportCallback(const QList<QUrl> &items, const ImportCompletion &callback)
{
    // The target is settled when the import starts; changing the tab afterwards doesn't redirect
    // it.
    doImportToDirCallback(items, importTarget(), callback);
}

void ZVVideoViewController::doImportDoneWithFiles(const platform::Error &error, const QStringList &hostPaths)
{
    (void)error, (void)hostPaths;
    // A model not made yet counts as empty. Just one video in one of the three is enough to leave
    // the update to the phone's notice.
    const bool empty = (!m_pmodelOthers || m_pmodelOthers->totalItemNumber() == 0) &&
                       (!m_pmodelCamera || m_pmodelCamera->totalItemNumber() == 0) &&
                       (!m_pmodelSdcardCamera || m_pmodelSdcardCamera->totalItemNumber() == 0);
    if (!empty)
        return; // the phone's change notice brings the new videos
    // The page may be closed during the delay. The error is not looked at, so a failed import
    // leads to this reload as well.
    QPointer<ZVVideoViewController> page(this);
    platform::Dispatch::after(
        ImportReloadDelayMSecs,
        [page] {
            if (page)
                page->reloadDataFromDevice();
        },
        this);
}

void ZVVideoViewController::importVideos(const QList<QUrl> &videos)
{
    doImportCallback(videos, [](const platform::Error &, const QStringList &) {});
}

void ZVVideoViewController::showNotVideoMessage()
{
    showMessageWithTitle(platform::L(QStringLiteral("NotVideoFileFound")), platform::L(QStringLiteral("CanNotImport")));
}

// ---------------------------------------------------------------- export

void ZVVideoViewController::exportAction(QObject *sender)
{
    (void)sender;
    platform::FilePanelRequest request;
    request.kind = platform::FilePanelRequest::Kind::Open;
    request.prompt = platform::L(QStringLiteral("Export"));
    request.allowsMultipleSelection = false;
    request.canChooseDirectories = true;
    request.canChooseFiles = false;
    request.canCreateDirectories = true;
    QPointer<ZVVideoViewController> page(this);
    const QStringList chosen = platform::Prompter::current().runFilePanel(request);
    if (!page || chosen.isEmpty())
        return;
    doExportCallback(QUrl::fromLocalFile(chosen.first()), [](const platform::Error &, const QStringList &) {});
}

// Says whether an album's name can serve as a single folder name below the chosen folder. "a/b"
// would mean a folder inside another, and ".." would make the folder above the chosen one the
// target. Control characters are refused too: those below 0x20, 0x7f, and the rest Unicode puts in
// that category.
bool ZVVideoViewController::isPlainFolderName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString ZVVideoViewController::exportFolderForAlbum(const QString &chosenFolder, const QString &albumName)
{
    // An album with an unusable name is still exported; its videos go straight into the chosen
    // folder.
    if (!isPlainFolderName(albumName))
        return chosenFolder;
    return QDir(chosenFolder).filePath(albumName);
}

// Exports either the selected videos in one transfer or the selected albums through the queue.
// When it returns early, because the destination is no local folder, nothing is selected or a
// transfer is running, the callback isn't called, so a caller can't wait for it without condition.
void ZVVideoViewController::doExportCallback(const QUrl &destination, const ExportCompletion &callback)
{
    if (!destination.isValid() || !destination.isLocalFile())
        return;
    const ZVViewModelList selection = selectedViewModelItems();
    if (selection.isEmpty())
        return;
    if (isShowingAlbumList()) {
        if (isExportingAlbums() || isImportingOrExporting())
            return;
        // Entries that aren't albums are passed over. Should none remain, exportNextAlbum finds
        // the queue empty and reports the end at once.
        for (const ZVViewModelPtr &item : selection)
            if (const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item))
                m_albumExportQueue << album;
        // Folder and completion have to be stored before exportNextAlbum runs, which reads both
        // from the members.
        m_albumExportFolder = destination.toLocalFile();
        m_albumExportCompletion = callback;
        exportNextAlbum();
        return;
    }
    if (isImportingOrExporting())
        return;
    ZVFileList files;
    for (const ZVViewModelPtr &item : selection)
        if (item && item->zvfile())
            files << item->zvfile();
    doExportByFilesUrlCallback(files, destination, callback);
}

// Albums go one after another: the next one starts when the previous ended,
// so none is dropped because a transfer of the page is running.
void ZVVideoViewController::exportNextAlbum()
{
    if (m_albumExportQueue.isEmpty()) {
        m_albumExportRunning = false;
        // The completion is moved out and the members are reset before it is called, so it may
        // start another album export whose own completion isn't wiped afterwards. The member is
        // set to null by hand because a moved-from function is left in an unspecified state.
        ExportCompletion done = std::move(m_albumExportCompletion);
        m_albumExportCompletion = nullptr;
        if (done)
            done(platform::Error(), {});
        return;
    }
    // Stays true from the first album to the last, also while an album's videos are being fetched
    // and no copy is running.
    m_albumExportRunning = true;
    const ZVPhotoAlbumViewModelPtr album = m_albumExportQueue.takeFirst();
    const QString folder = exportFolderForAlbum(m_albumExportFolder, album->rawfilename());
    // An existing folder is used as it is; a folder that cannot be made is
    // not reported, the copy then reports what failed.
    QDir().mkdir(folder);
    // Videos already listed are exported directly; an album that was never filled has to be asked
    // for its files first.
    if (!album->childrenViewModels().isEmpty()) {
        exportAlbumFiles(album, folder);
        return;
    }
    QPointer<ZVVideoViewController> page(this);
    // The album is held by the callback and so outlives a change of the page's model; the page is
    // held weakly. The error isn't looked at: a failed fetch that brings no videos makes
    // exportAlbumFiles go on to the next album.
    album->fetchChildrenCallback(client(), [page, album, folder](const ZVFileList &children, const platform::Error &) {
        if (!page)
            return;
        ZVFileList videos;
        for (const ZVFilePtr &child : children)
            if (std::dynamic_pointer_cast<ZVVideoFile>(child))
                videos << child;
        // Looked at again because the album may have been filled while the fetch ran; its models
        // would otherwise be replaced under those who use them.
        if (!videos.isEmpty() && album->childrenViewModels().isEmpty())
            album->setItems(page->sharedModelsForFiles(videos));
        page->exportAlbumFiles(album, folder);
    });
}

// Copies one album and keeps the queue moving: with exportNextAlbum it forms a chain in which each
// copy that succeeds starts the next. Each way out has to go on, end the export or find the page
// gone, or the export would count as running for good.
void ZVVideoViewController::exportAlbumFiles(const ZVPhotoAlbumViewModelPtr &album, const QString &folder)
{
    ZVFileList files;
    for (const ZVViewModelPtr &item : album->childrenViewModels())
        if (item && item->zvfile())
            files << item->zvfile();
    // Without files no copy starts, and so no callback would come to carry on; the next album is
    // started here.
    if (files.isEmpty()) {
        exportNextAlbum();
        return;
    }
    QPointer<ZVVideoViewController> page(this);
    doExportByFilesUrlCallback(files, QUrl::fromLocalFile(folder),
                               [page](const platform::Error &error, const QStringList &) {
                                   if (!page)
                                       return;
                                   if (error) {
                                       // A stop or a failure ends the whole export.
                                       page->m_albumExportQueue.clear();
                                       // The same order as at the regular end: state first,
                                       // completion last. With three albums and a failure in the
                                       // second, the third isn't started, while the files of the
                                       // first stay where they are.
                                       page->m_albumExportRunning = false;
                                       ExportCompletion done = std::move(page->m_albumExportCompletion);
                                       page->m_albumExportCompletion = nullptr;
                                       if (done)
                                           done(error, {});
                                       return;
                                   }
                                   page->exportNextAlbum();
                               });
}

// ---------------------------------------------------------------- delete

ZVViewModelList ZVVideoViewController::deletingViewModelItems() const
{
    return selectedViewModelItems();
}

// Turns a selection into the videos to remove. An album stands for the videos listed in it, so one
// not filled yet adds nothing, and the album itself never enters the list. Entries without a file
// are left out.
ZVViewModelList ZVVideoViewController::videosToDelete(const ZVViewModelList &items) const
{
    // client() can't be called on a const page, hence the cast; the phone is only asked about the
    // files here.
    ZVDeviceClient *phone = const_cast<ZVVideoViewController *>(this)->client();
    ZVViewModelList videos;
    const auto take = [&](const ZVViewModelPtr &video) {
        const ZVFilePtr file = video ? video->zvfile() : nullptr;
        // The phone's protected files are never deleted, as on the file page.
        if (!file || (phone && phone->isSystemFileWithFile(file)))
            return;
        videos << video;
    };
    for (const ZVViewModelPtr &item : items) {
        if (const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item)) {
            for (const ZVViewModelPtr &video : album->childrenViewModels())
                take(video);
        } else if (item) {
            take(item);
        }
    }
    return videos;
}

void ZVVideoViewController::doDeleteCallback(const ZVViewModelList &items, const Completion &callback)
{
    const ZVViewModelList videos = videosToDelete(items);
    // With nothing left to delete, for instance when just protected files were selected, it ends
    // without calling the callback.
    if (videos.isEmpty())
        return;
    doDeleteNeedUpdateMediaLibraryCallback(videos, true, callback);
}

void ZVVideoViewController::doDeleteDone(const platform::Error &error)
{
    (void)error;
    // Saved ahead of the reload, while the grid still stands at the place the user was looking at.
    saveScrollViewOffset();
    // Done after a failure too, since the error isn't looked at: the list then shows what the
    // phone really holds.
    reloadDataFromDevice();
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("updateDiskspaceInfoNotification"));
}

// ---------------------------------------------------------------- menus

void ZVVideoViewController::logMenuEvent(const QString &subTag, const QVariant &data)
{
    if (FRLog *log = FRLog::sharedReporter())
        log->logTagSubTagDataActionNumberType(QStringLiteral("MENU_EVENT"), subTag, data, QString(), 1, 1);
}

bool ZVVideoViewController::validatePageMenuItem(QAction *item)
{
    // The base class runs for each item, even where its answer is replaced below, and its answer
    // stands for the actions not named here.
    const bool base = ZVRightViewController::validatePageMenuItem(item);
    const QByteArray action = menuItemAction(item);
    const qsizetype selected = selectedViewModelItems().size();
    if (action == "deleteMenuAction" || action == "deleteCommand" || action == "delete_") {
        // Removes a tool tip set on the item earlier, so none stays behind when the answer
        // changes.
        if (item)
            item->setToolTip(QString());
        return selected > 0;
    }
    if (action == "importAction")
        return true;
    if (action == "openwithMenuAction")
        return selected == 1;
    // The same search as in paste(), so the command is enabled exactly when there would be
    // something to import. With folders on the clipboard this walks through them at each
    // validation.
    if (action == "paste")
        return !findAllVideos(getAllFilePathsFromPastebord()).isEmpty();
    return base;
}

void ZVVideoViewController::validationButtons()
{
    const bool any = !selectedViewModelItems().isEmpty();
    if (ZVButton *button = deleteButton()) {
        button->setEnabled(any);
        button->setToolTip(QString());
    }
    updateStatusLabel();
}

// The places come from the grid, the models from whatever the page shows now. Albums arrive as a
// list of their own type and are copied over one by one, so callers get the same list type in both
// cases and tell albums apart by a cast.
ZVViewModelList ZVVideoViewController::selectedViewModelItems() const
{
    if (!m_gridView)
        return {};
    const QList<IBSectionIndexSet> pairs = m_gridView->selectedItemIndexSets();
    if (isShowingAlbumList()) {
        ZVViewModelList items;
        for (const ZVPhotoAlbumViewModelPtr &album :
             std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel)->itemsForIndexSets(pairs))
            items << album;
        return items;
    }
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        return album->itemsForIndexSets(pairs);
    return {};
}

void ZVVideoViewController::openMenuAction(QObject *sender)
{
    (void)sender;
    const ZVViewModelList selection = selectedViewModelItems();
    if (selection.isEmpty())
        return;
    // The first selected entry decides for the whole selection: an album is opened in the page and
    // the rest ignored, while videos are downloaded and opened together.
    if (std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(selection.first())) {
        logMenuEvent(QStringLiteral("Video openMenuAction dbclick"));
        doubleClickItem(selection.first());
        return;
    }
    logMenuEvent(QStringLiteral("Video openMenuAction openitem"));
    downloadAndOpenItems(selection);
}

void ZVVideoViewController::openwithMenuAction(QObject *sender)
{
    const ZVViewModelList selection = selectedViewModelItems();
    if (selection.isEmpty())
        return;
    if (std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(selection.first())) {
        logMenuEvent(QStringLiteral("Video openwithMenuAction dbclick"));
        doubleClickItem(selection.first());
        return;
    }
    const auto *item = qobject_cast<QAction *>(sender);
    // The menu item carries the application in its data. A sender that is no action gives an empty
    // name, which is logged as "nil" and passed on empty.
    const QString application = item ? item->data().toString() : QString();
    logMenuEvent(QStringLiteral("Video openwithMenuAction open"),
                 QVariantMap{{QStringLiteral("with"), application.isEmpty() ? QStringLiteral("nil") : application}});
    downloadAndOpenItemsWithApplicationBundleIdentifier(selection, application);
}

void ZVVideoViewController::exportMenuAction(QObject *sender)
{
    logMenuEvent(QStringLiteral("Video exportMenuAction"));
    exportAction(sender);
}

void ZVVideoViewController::deleteMenuAction(QObject *sender)
{
    logMenuEvent(QStringLiteral("Video deleteMenuAction"));
    deleteAction(sender);
}

void ZVVideoViewController::getInfoMenuAction(QObject *sender)
{
    logMenuEvent(QStringLiteral("Video getInfoMenuAction"));
    getInfoAction(sender);
}

void ZVVideoViewController::getInfoAction(QObject *sender)
{
    (void)sender;
    const ZVViewModelList selection = selectedViewModelItems();
    if (selection.isEmpty() || !selection.first())
        return;
    const ZVViewModelPtr item = selection.first();
    getInfoPopover(item);
    addInfoGeneral(item);
    ZVArrowPopover *shown = popover();
    QWidget *window = view() ? view()->window() : nullptr;
    if (!shown || !window)
        return;
    // The grid has a tile only for places it currently shows, so the pointer can stay null even
    // with a selection; the grid's centre is used then.
    QWidget *tile = nullptr;
    if (m_gridView && !m_gridView->selectedItemIndexSets().isEmpty())
        tile = m_gridView->itemViewWithIndexSet(m_gridView->selectedItemIndexSets().first());
    // At the tile's right edge, or the grid's centre without a tile.
    const QPointF global =
        tile ? tile->mapToGlobal(QPointF(tile->width(), tile->height() / 2.0))
             : (m_gridView ? m_gridView->mapToGlobal(m_gridView->rect().center().toPointF()) : QPointF());
    // The point goes from the screen to the window and is then turned to count from the bottom, as
    // the popover expects: 200 below the top of a window 600 high becomes 400.
    shown->displayPopoverInWindowAtPoint(
        window, platform::Geometry::flipped(QPointF(window->mapFromGlobal(global)), window->height()));
}

QMenu *ZVVideoViewController::collectionViewMenuIndextSet(IBCollectionView *view, const IBSectionIndexSet &indexSet)
{
    (void)view, (void)indexSet;
    return rightClickMenu();
}

QMenu *ZVVideoViewController::collectionViewMenu(IBCollectionView *view)
{
    (void)view;
    const ZVViewModelPtr folder = currentDirectory();
    ZVDeviceClient *phone = client();
    // No menu for a protected folder, so nothing can be pasted into it from here.
    if (phone && folder && folder->zvfile() && phone->isSystemFileWithFile(folder->zvfile()))
        return nullptr;
    // The page owns the menu and the grid gets a plain pointer. Making the next one releases this
    // one, so the pointer is good until the next click on an empty place.
    m_emptyMenu.reset(clickEmptyMenu(), [](QMenu *menu) { delete menu; });
    return m_emptyMenu.get();
}

std::optional<QMenu *> ZVVideoViewController::emptyViewMenuForEvent(ZVEmptyView *view, QMouseEvent *event)
{
    (void)view, (void)event;
    // Kept in the same member as the grid's menu for empty places: asking for either one releases
    // the one made before.
    m_emptyMenu.reset(clickEmptyMenu(), [](QMenu *menu) { delete menu; });
    return m_emptyMenu.get();
}

// Builds a new menu that the caller has to own. It comes back without entries, not as null, when
// the clipboard holds no video.
QMenu *ZVVideoViewController::clickEmptyMenu()
{
    auto *menu = new QMenu();
    // The cheap look at the clipboard comes first, so folders are searched only when there may be
    // something to find.
    if (quickCheckIfCanDropFileForPasteboard(QApplication::clipboard()->mimeData())) {
        const QList<QUrl> videos = findAllVideos(getAllFilePathsFromPastebord());
        if (!videos.isEmpty()) {
            // For several videos the count takes the place of "%@" in the translated text; with
            // three on the clipboard the title names 3.
            const QString title = videos.size() > 1 ? platform::L(QStringLiteral("Paste More"))
                                                          .replace(QStringLiteral("%@"), QString::number(videos.size()))
                                                    : platform::L(QStringLiteral("Paste"));
            addMenuItemWithTitleActionTag(menu, title, "paste", 0);
        }
    }
    return menu;
}

void ZVVideoViewController::paste(QObject *sender)
{
    (void)sender;
    // The clipboard is read anew, as it may have changed since the menu was built or validated.
    const QList<QUrl> videos = findAllVideos(getAllFilePathsFromPastebord());
    if (!videos.isEmpty())
        importVideos(videos);
}

// ---------------------------------------------------------------- Quick Look

QuickLookDownloadItemView *ZVVideoViewController::quickLookDownloadItemViewForItem(const ZVViewModelPtr &item)
{
    (void)item;
    // Goes by the first selected tile and not by the item passed in. Over the album list the cast
    // below gives null, as the tiles there are of another kind.
    if (!m_gridView || m_gridView->selectedItemIndexSets().isEmpty())
        return nullptr;
    const IBSectionIndexSet first = m_gridView->selectedItemIndexSets().first();
    ZVLogger::debug(QStringLiteral("idx=%1").arg(first.itemIndex()));
    return qobject_cast<ZVVideoItemView *>(m_gridView->itemViewWithIndexSet(first));
}

QRectF ZVVideoViewController::screenRectForItem(const ZVViewModelPtr &item) const
{
    if (!m_gridView || !item)
        return {};
    const ZVPhotoAlbumViewModelPtr album = currentAlbumModel();
    // Finds the item's place in the opened album. Over the album list, or for an item whose tile
    // the grid doesn't show, the answer is an empty rectangle.
    const std::optional<IBSectionIndexSet> pair = album ? album->indexSetForItem(item) : std::nullopt;
    auto *tile = qobject_cast<ZVVideoItemView *>(pair ? m_gridView->itemViewWithIndexSet(*pair) : nullptr);
    if (!tile)
        return {};
    const QRectF image = tile->imageRect();
    const QPointF topLeft = tile->mapToGlobal(image.topLeft());
    // Just the corner is mapped to the screen; the size carries over. The 3 on each side turn a
    // picture of 120 by 80 at (500, 300) into 114 by 74 at (503, 303).
    return QRectF(topLeft, image.size()).adjusted(3, 3, -3, -3);
}

bool ZVVideoViewController::acceptsPreviewPanelControl(ZVQuickLookPanel *panel)
{
    (void)panel;
    return true;
}

// The keys act in the grid while it shows videos; over the album list,
// where nothing can be previewed, the panel keeps them.
bool ZVVideoViewController::previewPanelHandleEvent(ZVQuickLookPanel *panel, QEvent *event)
{
    (void)panel;
    // The order of the tests counts: the key isn't passed to the grid at all over the album list.
    // False leaves the event to the panel; after a forwarded key the selection may have moved, so
    // the preview is asked to follow.
    if (isShowingAlbumList() || !ZVQuickLookKeys::forwardPanelKeyToView(event, m_gridView))
        return false;
    reloadQuicklook();
    return true;
}

void ZVVideoViewController::reloadQuicklook()
{
    // Starting a running timer begins its wait again, so moving quickly through the grid doesn't
    // fetch each video passed on the way.
    m_quickLookReloadTimer.start();
}

void ZVVideoViewController::doReloadQuicklook()
{
    const ZVViewModelList selection = selectedViewModelItems();
    if (selection.isEmpty() || !selection.first())
        return;
    // The video the window shows already stays as it is: deleting its copy
    // and fetching it again would pull the file from under its player (the
    // grid is rebuilt, and its selection set again, when the phone reports
    // new videos).
    const ZVViewModelPtr shown = quicklookItem();
    // Compared by path, since a rebuilt grid may hold a new model for the same file. The video is
    // fetched again if the panel is missing, hidden or controlled by someone else.
    if (shown && shown->path() == selection.first()->path() && ZVQuickLookPanel::sharedPreviewPanelExists() &&
        ZVQuickLookPanel::sharedPreviewPanel()->isVisible() &&
        ZVQuickLookPanel::sharedPreviewPanel()->controller() == this)
        return;
    selection.first()->cleanQLPreviewItem();
    quickLookPreviewItemReload(selection.first(), true);
}

// ---------------------------------------------------------------- finding videos

bool ZVVideoViewController::hasVideoExtension(const QString &path)
{
    // Lower case makes "Clip.MP4" count like "clip.mp4"; a name without an extension is no video.
    // The file's content isn't looked at.
    const QString extension = QFileInfo(path).suffix().trimmed().toLower();
    return !extension.isEmpty() && ZVFile::isSupportedVideoExt(extension);
}

QStringList ZVVideoViewController::localPathsOf(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

// A quick answer for the moment a drag enters: it opens no folder, so true means there may be a
// video and false that none was seen. Six text files are let through by their number, five are
// refused. Whoever then imports has to search with findAllVideos.
bool ZVVideoViewController::quickCheckIfCanDropFileForPasteboard(const QMimeData *pasteboard)
{
    if (!pasteboard || !pasteboard->hasFormat(kFileNamesType))
        return false;
    const QStringList paths = localPathsOf(pasteboard);
    if (paths.size() > 5)
        return true;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        // A folder is enough for a yes, as finding out what it holds would take the full search.
        if (info.isDir() || hasVideoExtension(path))
            return true;
    }
    return false;
}

QList<QUrl> ZVVideoViewController::findAllVideos(const QStringList &paths)
{
    QList<QUrl> found;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        // A file named directly needs just the right extension; the rules for hidden entries and
        // links below hold for what is found inside folders.
        if (!info.isDir()) {
            if (hasVideoExtension(path))
                found << QUrl::fromLocalFile(info.absoluteFilePath());
            continue;
        }
        // Depth first in name order, hidden entries and package contents left out.
        QStringList pending{info.absoluteFilePath()};
        while (!pending.isEmpty()) {
            const QDir folder(pending.takeFirst());
            // Links are left out because one that points to a folder above would make the walk go
            // round without end.
            const QFileInfoList entries =
                folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
            QStringList subfolders;
            for (const QFileInfo &entry : entries) {
                if (entry.fileName().startsWith(QLatin1Char('.')))
                    continue;
                if (entry.isDir()) {
                    if (!isPackage(entry))
                        subfolders << entry.absoluteFilePath();
                    continue;
                }
                if (hasVideoExtension(entry.fileName()))
                    found << QUrl::fromLocalFile(entry.absoluteFilePath());
            }
            // Subfolders go in front of what is still pending. If the root holds A and B, and A
            // holds A1, the folders are taken as root, A, A1, B; the videos lying directly in a
            // folder come before those of its subfolders.
            pending = subfolders + pending;
        }
    }
    return found;
}

// ---------------------------------------------------------------- drops on the grid

void ZVVideoViewController::clearDropHighlight()
{
    // Run before a new tile is lit and at the end of a drag, so no more than one album is
    // highlighted at a time.
    if (m_lastDropItemView)
        m_lastDropItemView->setDropOn(false);
    m_lastDropItemView = nullptr;
}

std::optional<Qt::DropAction> ZVVideoViewController::collectionViewDraggingEntered(IBCollectionView *view,
                                                                                   QDropEvent *info)
{
    (void)view;
    // Decided once as the drag enters and kept in m_dropOperation, so the moves that follow give
    // the same answer without touching the disk.
    m_dropOperation =
        quickCheckIfCanDropFileForPasteboard(info ? info->mimeData() : nullptr) ? Qt::CopyAction : Qt::IgnoreAction;
    return Qt::DropAction(m_dropOperation);
}

std::optional<Qt::DropAction>
ZVVideoViewController::collectionViewDraggingUpdatedWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                                                 const std::optional<IBSectionIndexSet> &indexSet)
{
    (void)info;
    clearDropHighlight();
    // Highlights exist for albums only; over the videos of an opened album just the stored answer
    // goes back.
    if (indexSet && isShowingAlbumList() && view) {
        if (auto *tile = qobject_cast<ZVPhotoAlbumItemView *>(view->itemViewWithIndexSet(*indexSet))) {
            m_lastDropItemView = tile;
            tile->setDropOn(true);
        }
    }
    return Qt::DropAction(m_dropOperation);
}

void ZVVideoViewController::collectionViewDraggingExited(IBCollectionView *view, QDragLeaveEvent *info)
{
    (void)view, (void)info;
    m_dropOperation = Qt::IgnoreAction;
    clearDropHighlight();
}

std::optional<bool>
ZVVideoViewController::collectionViewPerformDragOperationWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                                                      const std::optional<IBSectionIndexSet> &indexSet)
{
    (void)view, (void)indexSet;
    // A drop ends the drag without an exit call in Qt, so the highlight is cleared here as well.
    clearDropHighlight();
    const QMimeData *data = info ? info->mimeData() : nullptr;
    if (!data || !data->hasFormat(kFileNamesType))
        return false;
    const QStringList paths = localPathsOf(data);
    if (paths.isEmpty())
        return false;
    const QList<QUrl> videos = findAllVideos(paths);
    // The entry check may have let files through that are no videos, so an empty result is
    // possible and the user is told. Data without local files is refused silently.
    if (videos.isEmpty()) {
        showNotVideoMessage();
        return false;
    }
    // The tile under the pointer doesn't choose the folder; importTarget() does, by the selected
    // tab.
    importVideos(videos);
    return true;
}

// ---------------------------------------------------------------- drops on the sidebar row

bool ZVVideoViewController::isSupportDraggingFilesWithDraggingInfo(const QMimeData *data) const
{
    if (!data || !data->hasFormat(kFileNamesType))
        return true;
    const QStringList paths = localPathsOf(data);
    // The answer is no only after up to four local paths were searched without finding a video.
    // Five or more are accepted unseen, and the drop itself then does the search.
    if (paths.isEmpty() || paths.size() > 4)
        return true;
    return !findAllVideos(paths).isEmpty();
}

void ZVVideoViewController::dropFilesToLeftSidebarWithDraggingInfo(const QMimeData *data)
{
    if (!data || !data->hasFormat(kFileNamesType))
        return;
    const QStringList paths = localPathsOf(data);
    if (paths.isEmpty())
        return;
    const QList<QUrl> videos = findAllVideos(paths);
    if (videos.isEmpty()) {
        showNotVideoMessage();
        return;
    }
    // A drop on the sidebar goes to fromMacDirectory() whatever tab is selected, unlike one on the
    // grid.
    doImportToDirCallback(videos, fromMacDirectory(), [](const platform::Error &, const QStringList &) {});
}

// ---------------------------------------------------------------- drops on the empty view

std::optional<quint64> ZVVideoViewController::emptyViewDraggingEntered(ZVEmptyView *view, QDropEvent *event)
{
    (void)view;
    // Kept for the whole drag: emptyViewDraggingUpdated returns this stored value and doesn't
    // check the files again.
    setEmptyDataViewDragOperation(quickCheckIfCanDropFileForPasteboard(event ? event->mimeData() : nullptr)
                                      ? quint64(Qt::CopyAction)
                                      : quint64(Qt::IgnoreAction));
    return emptyDataViewDragOperation();
}

std::optional<quint64> ZVVideoViewController::emptyViewDraggingUpdated(ZVEmptyView *view, QDropEvent *event)
{
    (void)view, (void)event;
    return emptyDataViewDragOperation();
}

std::optional<bool> ZVVideoViewController::emptyViewPerformDragOperation(ZVEmptyView *view, QDropEvent *event)
{
    (void)view;
    const QMimeData *data = event ? event->mimeData() : nullptr;
    // With no grid to drop on, the tab alone picks the folder. FolderOther has no opened album to
    // ask here and shares the folder of FolderAll; another value refuses the drop.
    switch (m_lastFolderSelection) {
    case FolderAll:
    case FolderOther:
        return importFilesFromPasteboardToDir(data, fromMacDirectory());
    case FolderCamera:
        return importFilesFromPasteboardToDir(data, cameraRollDirectory());
    default:
        return false;
    }
}

// ---------------------------------------------------------------- drags out

std::optional<QStringList> ZVVideoViewController::collectionViewDragPromisedFilesOfTypes(IBCollectionView *view)
{
    (void)view;
    return QStringList{kFileNamesType, QStringLiteral("application/octet-stream")};
}

std::optional<QStringList>
ZVVideoViewController::collectionViewNamesOfPromisedFilesDroppedAtDestination(IBCollectionView *view,
                                                                              const QUrl &destination)
{
    (void)view;
    // Linux tells no drop on an application apart from a drop on a folder,
    // as on the file page: the selection is exported into the folder given.
    doExportCallback(destination, [](const platform::Error &, const QStringList &) {});
    // The files are written by the export just started, so no names are handed back to the drag.
    return QStringList();
}
