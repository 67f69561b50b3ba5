// The page's imports and its sidebar badge. An import chooses its target
// album and folder (a drop on a tile, the folder tab, the open album),
// redirects the virtual albums to the from-computer album, refuses the
// recycle bin, keeps only images, and hands them to the phone upload of the
// page base or to the computer library's provider. The running flag of the
// import is set before the hand-over and cleared when the transfer ends,
// also when the page base refuses it because another transfer runs.

#include "photos/browser/ZVPhotoViewController.h"

#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVAlert.h"
#include "content/ZVPageHost.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoHandlingFlag.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "photos/data/ZVViewModel+DataProvider.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncFile.h"
#include "window/TDMasterWindowController.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"

#include <QDateTime>
#include <QPointer>

namespace {

// Delay of the redraw after a phone import: the phone's library monitor
// usually reports the new files first.
constexpr int kImportRedrawDelayMSecs = 500;

// A null album, or one without a file behind it, answers false, so an import with no known album
// passes every virtual-album test in doImportCallback and keeps its folder.
bool isAlbumAt(const ZVPhotoAlbumViewModelPtr &album, const QString &uniPath)
{
    return album && album->zvfile() && NSStringPath::isSamePath(album->zvfile()->uniPath(), uniPath);
}

} // namespace

// ---------------------------------------------------------------- badge and selection

void ZVPhotoViewController::reloadBadge()
{
    // The count is stored only when the page has a badge key and the entire album is loaded; until
    // then the sidebar keeps whatever it held. The host is asked to reload in either case, after
    // the store, so that the badge can pick up the new number.
    const QString key = sidebarBadgeKey();
    ZVPageHost *host = mainWindowController();
    if (!key.isEmpty() && m_pmodelAlbums && m_pmodelAlbums->entireAlbum())
        if (auto *window = dynamic_cast<TDMasterWindowController *>(host))
            if (ZVMasterSidebarViewController *sidebar = window->sidebarController())
                sidebar->saveInfoForKey(QString::number(m_pmodelAlbums->entireAlbum()->itemlist().size()), key);
    if (host)
        host->reloadBadgeForUrlAnimationUseCacheReloadParent(sidebarUrl(), false, true, false);
}

// Turns m_lastImportedFiles into grid positions for what the grid shows now: the tiles of the
// albums holding the files in the album list, the photos themselves in an open album. Files that
// cannot be found are passed over, and with no open model nothing is selected.
void ZVPhotoViewController::selectLastImportedFiles()
{
    if (!m_gridView)
        return;
    QList<IBSectionIndexSet> pairs;
    if (isShowingAlbumList() && m_pmodelAlbums) {
        const ZVPhotoAlbumViewModelList albums = m_pmodelAlbums->itemlist();
        for (const ZVFilePtr &file : std::as_const(m_lastImportedFiles)) {
            if (!file)
                continue;
            // The search stops at the first album that contains the file, so a photo that also
            // appears in a later album marks one tile only. With a file held by the albums at 2
            // and 5, the pair is section 0, item 2.
            for (qsizetype i = 0; i < albums.size(); ++i)
                if (albums.at(i) && albums.at(i)->containsFilePath(file->path())) {
                    pairs << IBSectionIndexSet(0, i);
                    break;
                }
        }
    } else if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel()) {
        for (const ZVFilePtr &file : std::as_const(m_lastImportedFiles)) {
            if (!file)
                continue;
            ZVViewModelPtr item = album->itemForPath(file->path());
            // The model may know the photo by its other path, so a miss on path() is tried again
            // with uniPath(). An empty uniPath is not looked up.
            if (!item && !file->uniPath().isEmpty())
                item = album->itemForPath(file->uniPath());
            if (item)
                if (const std::optional<IBSectionIndexSet> pair = album->indexSetForItem(item))
                    pairs << *pair;
        }
    }
    // Without a match the grid's present selection is left alone instead of being replaced by an
    // empty one.
    if (!pairs.isEmpty())
        m_gridView->selectItemWithIndexSets(pairs);
}

// ---------------------------------------------------------------- import

void ZVPhotoViewController::importAction(QObject *sender)
{
    (void)sender;
    platform::FilePanelRequest request;
    request.prompt = platform::L(QStringLiteral("Import"));
    request.allowsMultipleSelection = true;
    request.canChooseDirectories = canImportDirectory();
    request.allowedSuffixes = allowedFileTypes();
    // The file panel blocks here while other events may still run, and the page can be deleted
    // meanwhile. The guard must therefore be taken before the panel opens and tested before any
    // member is used again.
    QPointer<ZVPhotoViewController> self(this);
    const QStringList chosen = platform::Prompter::current().runFilePanel(request);
    if (!self || chosen.isEmpty())
        return;
    // doImportCallback takes URLs because drops arrive in that form; the panel's plain paths are
    // converted so both routes share one import.
    QList<QUrl> urls;
    for (const QString &path : chosen)
        urls << QUrl::fromLocalFile(path);
    doImportCallback(urls, [](const platform::Error &, const QStringList &) {});
}

// Settles two things side by side: album, which is used only for the virtual-album tests below,
// and folder, which is what gets handed on as the import target. A branch that changes one must
// keep the other in step.
void ZVPhotoViewController::doImportCallback(const QList<QUrl> &items, const ImportCompletion &callback)
{
    ZVPhotoAlbumViewModelPtr album;
    ZVViewModelPtr folder;
    // Sets album and folder together. It is called for the first choice and again for the
    // redirect, where changing only the album would still send the photos to the virtual album's
    // folder.
    const auto fromComputer = [&] {
        album = m_pmodelAlbums ? m_pmodelAlbums->fromMacAlbumUsedInVideo(false) : nullptr;
        folder = fromMacDirectory();
    };
    // The order is the priority: a tile under the drop wins over the folder tab, and the tab wins
    // over the open album. A drop on a tile while the camera tab is selected therefore goes to the
    // tile's album.
    if (m_lastDropItemView) {
        album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(m_lastDropItemView->representedObject());
        folder = album ? album->dir() : nullptr;
    } else if (m_lastFolderSelection == FolderAll) {
        fromComputer();
    } else if (m_lastFolderSelection == FolderCamera) {
        album = m_pmodelAlbums ? m_pmodelAlbums->cameraAlbumUsedInVideo(false) : nullptr;
        const QString cameraPath = m_dataProvider ? m_dataProvider->cameraDirWithIncludedSDCard(false) : QString();
        // The camera target is a folder, not a listed album, so a temporary album object is built
        // around its path, with id -1 and the folder's own name. A path ending in "DCIM/Camera"
        // gives the name "Camera". The provider wraps it into the model type the import expects.
        auto camera = std::make_shared<ZVImageAlbum>(cameraPath);
        camera->setAlbumId(-1);
        camera->setName(NSStringZVPath::lastPathComponent(cameraPath));
        folder = ZVViewModelDataProvider::initWithZVFileDataProvider(camera, m_dataProvider);
    } else if (isShowingAlbumList() || !currentAlbumModel()) {
        // The album list has no open album to import into, and neither has a page whose model is
        // not set yet.
        fromComputer();
    } else {
        album = currentAlbumModel();
        folder = album->dir();
    }

    // Photos dropped on or imported into a virtual album land in the from-computer album.
    if (isAlbumAt(album, ZVImageAlbumVirtualAlbum::starAlbumUniPath()) ||
        isAlbumAt(album, ZVImageAlbumVirtualAlbum::selfTokenAlbumUniPath()) ||
        isAlbumAt(album, ZVImageAlbumVirtualAlbum::panoramaAlbumUniPath())) {
        fromComputer();
    } else if (isAlbumAt(album, ZVImageAlbumVirtualAlbum::garbageAlbumUniPath())) {
        if (isLocalDataProvider())
            if (ZVPageHost *host = mainWindowController())
                host->reloadBadgeForUrlAnimationUseCacheReloadParent(sidebarUrl(), false, false, false);
        ZVAlert alert;
        alert.setMessageText(platform::L(QStringLiteral("You cannot add photos to the recycle bin")));
        alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
        alert.runModal();
        return;
    }

    // Done only once the target is accepted, so a refused import leaves the selection and the
    // earlier list untouched. The list has to be empty here because doImportDoneWithFiles appends
    // to it.
    if (m_gridView)
        m_gridView->deselectAll();
    m_lastImportedFiles.clear();
    doImportToDirCallback(items, folder, callback);
}

void ZVPhotoViewController::doImportToDirCallback(const QList<QUrl> &items, const ZVViewModelPtr &dir,
                                                  const ImportCompletion &callback)
{
    QVariantList entries;
    for (const QUrl &url : items)
        entries << url;
    // A mixed drop is not refused: three photos and a text file import the three photos. The
    // message appears only when no image at all is left.
    const QList<QUrl> images = findAllImages(entries);
    if (images.isEmpty()) {
        reloadBadge();
        showMessageWithTitle(platform::L(QStringLiteral("NotPictureFileFound")),
                             platform::L(QStringLiteral("CanNotImport")));
        return;
    }
    logUsage(QStringLiteral("ZVPhotoViewController"), QStringLiteral("import"));
    ZVPhotoHandlingFlag *flags = ZVPhotoHandlingFlag::shareInstance();

    if (isPhoneDataProvider()) {
        // Set before the call because the base may answer at once. Set afterwards, it would
        // overwrite the clearing done in the callback and the import would seem to run for ever.
        flags->setIsHandlingPhoneImport(true);
        ZVLogger::debug(QStringLiteral("self.isHandlingImport ==========  YES "));
        // Kept for doImportDoneWithFiles, which is given computer paths only and needs this folder
        // to work out where the copies lie on the phone.
        m_importTargetDir = dir;
        // The callback captures no page pointer. It clears the flag through the shared instance,
        // so the flag also falls when the page has gone before the transfer ends.
        ZVRightViewController::doImportToDirCallback(
            images, dir, [callback](const platform::Error &error, const QStringList &paths) {
                // The page base answers on the main thread, also when it refused the import.
                ZVPhotoHandlingFlag::shareInstance()->setIsHandlingPhoneImport(false);
                ZVLogger::debug(QStringLiteral("self.isHandlingImport ==========  NO "));
                if (callback)
                    callback(error, paths);
            });
        return;
    }
    auto *library = qobject_cast<ZVPhotoLocalDataProvider *>(m_dataProvider);
    if (!library)
        return;
    flags->setIsHandlingLocalImport(true);
    // The import can outlive the page. The callback clears the flag and informs the caller in any
    // case, and touches the page only while the guard still holds.
    QPointer<ZVPhotoViewController> self(this);
    library->importWithURLsToDirCallback(
        images, dir, [self, callback](const platform::Error &error, const ZVSyncFileList &imported) {
            ZVPhotoHandlingFlag::shareInstance()->setIsHandlingLocalImport(false);
            ZVLogger::debug(QStringLiteral("self.isHandlingImport ==========  NO "));
            QStringList paths;
            for (const ZVSyncFilePtr &file : imported)
                if (file)
                    paths << file->localAbsPath();
            // The library keeps its photos in memory: the new ones join the
            // albums shown at once, the grid keeping its place.
            if (self && !imported.isEmpty() && self->config() && self->config()->isMemoryCacheEnabled()) {
                self->addSyncFiles(imported);
                // The list is replaced, not extended, so it holds exactly the files of this
                // import, in the form selectLastImportedFiles looks up.
                self->m_lastImportedFiles.clear();
                for (const ZVSyncFilePtr &file : imported)
                    if (file)
                        self->m_lastImportedFiles << file->transformToFile();
            }
            if (callback)
                callback(error, paths);
        });
}

void ZVPhotoViewController::doImportDoneWithFiles(const platform::Error &error, const QStringList &hostPaths)
{
    (void)error;
    // The page base reports the computer paths it uploaded; the phone copy
    // lies in the import's target folder under the same name.
    const QString folder =
        m_importTargetDir && m_importTargetDir->zvfile() ? m_importTargetDir->zvfile()->path() : QString();
    // A folder under one of the mock roots is not a real phone path and has to be translated
    // first; any other folder is used as it is.
    const bool mock =
        folder.startsWith(ZVSyncDevice::mockRootDirPath()) || folder.startsWith(ZVSyncDevice::mockSDCardDirPath());
    // The translation takes the path of a file, so a placeholder name "x" is appended to the
    // folder to give it one.
    const QString target =
        mock ? phoneFolderForUniPath(NSStringZVPath::stringByAppendingPathComponent(folder, QStringLiteral("x")),
                                     client())
             : folder;
    // One timestamp is taken before the loop, so all files of an import carry the same date.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &hostPath : hostPaths) {
        const QString name = NSStringZVPath::lastPathComponent(hostPath);
        if (name.isEmpty() || target.isEmpty())
            continue;
        // The entry is built from the name alone, without asking the phone: "/Pictures/a.jpg" sent
        // to "/DCIM/Camera" becomes "/DCIM/Camera/a.jpg". A path without a name, or an unknown
        // target, is skipped.
        auto file = std::make_shared<ZVImageFile>(NSStringZVPath::stringByAppendingPathComponent(target, name));
        file->setModifiedDate(now);
        file->setCreatedDate(now);
        m_lastImportedFiles << file;
    }
    QPointer<ZVPhotoViewController> self(this);
    platform::Dispatch::after(
        kImportRedrawDelayMSecs,
        [self] {
            if (!self)
                return;
            // Empty albums and the recycle bin count here too. If the model holds anything at all,
            // redrawing the grid is enough; with nothing loaded, the data must be fetched from the
            // device first.
            if (self->m_pmodelAlbums &&
                self->m_pmodelAlbums->totalItemNumberWithContainedEmptyContainedGarbage(true, true) > 0) {
                self->reloadGrid();
            } else {
                ZVLogger::debug(QStringLiteral("prefix reload data from device [do import done]"));
                self->reloadDataFromDevice();
            }
        },
        this);
    if (!m_lastImportedFiles.isEmpty())
        selectLastImportedFiles();
    // Posted whatever the outcome, since even an import that ended with an error may have used up
    // space.
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("updateDiskspaceInfoNotification"));
}
