// The photo grid's drag and drop: which drags it takes, the album tile
// highlighted under the pointer, the import a drop starts, and the selected
// photos written into the folder of a drag out.
//
// The desktop has no promised files: a drop target reads the drag's file
// URLs at once, so a drag out writes the photos into the folder it is given
// before it answers their names (library photos are copied, phone photos
// fetched while the drop waits).

#include "photos/browser/ZVPhotoViewController.h"

#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"

#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "common/TDSettingsKeys.h"
#include "content/ZVPageDragOut.h"
#include "content/ZVPageHost.h"
#include "content/ZVPageTransfer.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "zorviacore/NSString+ZVPath.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>

namespace {

// Judges by the file extension alone and never opens the file, which keeps the check cheap during
// a drag: "a.png" is an image whatever it contains, and a name without a known extension is not.
bool isImagePath(const QString &path)
{
    static const QMimeDatabase database;
    return database.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().startsWith(QStringLiteral("image/"));
}

// A name in the folder that no file has yet: "name", "name 2", "name 3" …
QString freeNameInFolder(const QDir &folder, const QString &name)
{
    if (!QFileInfo::exists(folder.filePath(name)))
        return name;
    // The number goes before the last extension only: if "photo.jpg" is taken the result is "photo
    // 2.jpg", then "photo 3.jpg", while "a.b.jpg" becomes "a.b 2.jpg". A name without an extension
    // gets no dot.
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 %2%3").arg(base).arg(n).arg(suffix);
        if (!QFileInfo::exists(folder.filePath(candidate)))
            return candidate;
    }
}

} // namespace

// Both the check on entering and the drop itself read their paths here, so they work from the same
// list.
QStringList ZVPhotoViewController::droppedFilePaths(const QMimeData *pasteboard)
{
    return localFilePathsOfPasteboard(pasteboard);
}

// Cheap test for whether a drag is worth taking. One existing folder or image is enough, so a
// mixed drag is accepted too, and a folder counts without a look inside.
bool ZVPhotoViewController::quickCheckIfCanDropFileForPasteboard(const QMimeData *pasteboard)
{
    if (!pasteboard || !pasteboard->hasUrls())
        return false;
    const QStringList paths = droppedFilePaths(pasteboard);
    // Beyond the limit the drag is accepted unseen, so a huge drag does not stall the pointer with
    // disk checks. Exactly the limit is still checked path by path.
    if (paths.size() > QuickDropCheckLimit)
        return true;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        if (info.isDir() || isImagePath(path))
            return true;
    }
    return false;
}

std::optional<Qt::DropAction> ZVPhotoViewController::collectionViewDraggingEntered(IBCollectionView *view,
                                                                                   QDropEvent *info)
{
    (void)view;
    // The answer is kept for the whole drag; the update calls reuse it instead of checking the
    // files again at each pointer move.
    m_dropOperation = info && quickCheckIfCanDropFileForPasteboard(info->mimeData()) ? 1 : 0;
    return m_dropOperation ? Qt::CopyAction : Qt::IgnoreAction;
}

std::optional<Qt::DropAction>
ZVPhotoViewController::collectionViewDraggingUpdatedWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                                                 const std::optional<IBSectionIndexSet> &indexSet)
{
    (void)info;
    // Stays null unless the pointer is over a tile that represents an album, so moving to a photo
    // or a gap removes the earlier highlight.
    ZVPhotoAlbumItemView *target = nullptr;
    if (indexSet && view)
        if (auto *tile = qobject_cast<ZVPhotoAlbumItemView *>(view->itemViewWithIndexSet(*indexSet)))
            if (std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(tile->representedObject()))
                target = tile;
    highlightDropTarget(target);
    return m_dropOperation ? Qt::CopyAction : Qt::IgnoreAction;
}

void ZVPhotoViewController::collectionViewDraggingExited(IBCollectionView *view, QDragLeaveEvent *info)
{
    (void)view, (void)info;
    m_dropOperation = 0;
    // A drag that left chose no album: a later import must not go there.
    highlightDropTarget(nullptr);
}

// Moves the highlight and records the tile as the drop target in one step, so the two cannot
// differ. Passing null clears both.
void ZVPhotoViewController::highlightDropTarget(ZVPhotoAlbumItemView *view)
{
    // The tile under the pointer is not switched off when it stays the same, as this runs on every
    // drag update.
    if (ZVPhotoAlbumItemView *last = lastDropItemView(); last && last != view)
        last->setDropOn(false);
    setLastDropItemView(view);
    if (view)
        view->setDropOn(true);
}

// Starts the import of the dropped files. The highlighted tile names the target album, so it must
// stay recorded until doImportCallback has been called, and is cleared afterwards. True means the
// import was started, not that it succeeded.
std::optional<bool>
ZVPhotoViewController::collectionViewPerformDragOperationWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                                                      const std::optional<IBSectionIndexSet> &indexSet)
{
    (void)view, (void)indexSet;
    const QStringList paths = info ? droppedFilePaths(info->mimeData()) : QStringList();
    if (paths.isEmpty()) {
        highlightDropTarget(nullptr);
        return false;
    }
    if (isLocalDataProvider())
        if (ZVPageHost *host = mainWindowController())
            host->reloadBadgeForUrlAnimationUseCacheReloadParent(sidebarUrl(), true, false, false);
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));

    // The import can outlast the page, so its callbacks hold the page weakly and test it before
    // use.
    QPointer<ZVPhotoViewController> self(this);
    // Read at the time of the drop, so the way the page refreshes afterwards is fixed before the
    // import starts.
    const bool memoryCache = m_config && m_config->isMemoryCacheEnabled();
    doImportCallback(urls, [self, memoryCache](const platform::Error &error, const QStringList &hostPaths) {
        (void)error, (void)hostPaths;
        if (memoryCache) {
            // The library import has put the new photos into the models already.
            platform::Dispatch::main([self] {
                if (self)
                    self->reloadBadge();
            });
            return;
        }
        platform::Dispatch::after(
            DropReloadDelayMSecs,
            [self] {
                // Tested again here because the page may close during the delay.
                if (!self)
                    return;
                self->m_lastreloadTime = 0;
                self->reloadDataFromDevice();
            },
            self.data());
    });
    // The drop's album was the import's target; the next import chooses afresh.
    highlightDropTarget(nullptr);
    return true;
}

std::optional<QStringList> ZVPhotoViewController::collectionViewDragPromisedFilesOfTypes(IBCollectionView *view)
{
    (void)view;
    return QStringList{QStringLiteral("text/uri-list"), QStringLiteral("application/octet-stream")};
}

// Writes the selection and answers the names of the written files. A refusal gives an empty list,
// not an empty optional, so the caller still receives an answer.
std::optional<QStringList>
ZVPhotoViewController::collectionViewNamesOfPromisedFilesDroppedAtDestination(IBCollectionView *view,
                                                                              const QUrl &destination)
{
    (void)view;
    // Photos in the recycle bin are not exported, whether the bin is open or is one of the
    // selected albums in the album list.
    const bool openedBin = m_pmodelOpenedAlbum && m_pmodelOpenedAlbum->zvfile() &&
                           NSStringPath::isSamePath(m_pmodelOpenedAlbum->zvfile()->uniPath(),
                                                    ZVImageAlbumVirtualAlbum::garbageAlbumUniPath());
    if (openedBin || (m_lastFolderSelection == FolderAlbum && selectedItemsContainsGarbage())) {
        refuseDrop(QStringLiteral("ExportNotSupportGarbage"));
        return QStringList();
    }
    if (destination.toLocalFile().contains(QStringLiteral("Library/Caches/TemporaryItems"))) {
        refuseDrop(QStringLiteral("DoesNotSupportDropToApplicaiton"));
        return QStringList();
    }
    return writeSelectionToFolder(destination.toLocalFile());
}

// The sound depends on the user's sound effect setting; the message is shown in either case.
void ZVPhotoViewController::refuseDrop(const QString &messageKey)
{
    if (platform::UserDefaults::standard().boolForKey(TDSettingsKeys::UseSoundEffect))
        ZVPageTransfer::playSound(QStringLiteral("Funk"));
    showMessageWithTitle(platform::L(messageKey), platform::L(QStringLiteral("Alert")));
}

// Collects the files first, then copies them or fetches them from the phone. A missing folder or a
// selection without files gives an empty list and writes nothing.
QStringList ZVPhotoViewController::writeSelectionToFolder(const QString &folderPath)
{
    const QDir folder(folderPath);
    if (folderPath.isEmpty() || !folder.exists())
        return {};
    // Photos of the selection, and every photo of a selected album.
    ZVFileList files;
    for (const ZVViewModelPtr &item : selectedViewModelItems()) {
        if (const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item)) {
            // Photos without a file are left out here, so the copy loop can use each entry without
            // a null check.
            for (const ZVViewModelPtr &photo : album->itemlist())
                if (photo && photo->zvfile())
                    files.append(photo->zvfile());
        } else if (item && item->zvfile()) {
            files.append(item->zvfile());
        }
    }
    QStringList names;
    if (files.isEmpty())
        return names;

    if (isLocalDataProvider()) {
        for (const ZVFilePtr &file : std::as_const(files)) {
            const QString source = file->localAbsPath();
            const QString name = NSStringZVPath::lastPathComponent(source);
            // The name becomes part of the target path, so a photo with no local path or with a
            // name that fails the check is skipped and the rest go on.
            if (source.isEmpty() || !NSStringZVPath::isSafeFileName(name))
                continue;
            const QString target = freeNameInFolder(folder, name);
            // QFile::copy never overwrites, so it fails if the name was taken since the check. A
            // name is added only after its copy succeeded, and it is the final one: "photo 2.jpg"
            // if "photo.jpg" existed.
            if (QFile::copy(source, folder.filePath(target)))
                names.append(target);
            else
                ZVLogger::error(QStringLiteral("photo page: %1 could not be written for a drag").arg(name));
        }
        return names;
    }

    // Phone photos are fetched into the folder while the drop waits for them.
    return ZVPageDragOut::fetchFilesIntoFolder(client(), files, folderPath);
}
