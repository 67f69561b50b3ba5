// In-place edits of the page's album models after files change: the computer
// page keeps its whole library in memory, so a sync result, a restore or a
// move touches only the albums concerned and redraws the grid once, keeping
// the scroll offset and the selection, instead of reading the library again.

#include "photos/browser/ZVPhotoViewController.h"

#include "Categories/NSString+Path.h"
#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "photos/browser/ZVPhotoItemView.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "photos/data/ZVViewModel+DataProvider.h"
#include "photos/preview/ZVPhotoPreviewController.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncMacDevice.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVisualFile.h"

#include <QPointer>

namespace {

// Gives a folder path the trailing slash used for album lookups: "/a/b" becomes "/a/b/" and
// "/a/b/" stays as it is. An empty path becomes "/".
QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Compares the shared pointers, not the photos behind them: a second model built for the same file
// does not count as contained.
bool contains(const ZVViewModelList &items, const ZVViewModelPtr &item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

} // namespace

// ---------------------------------------------------------------- helpers

void ZVPhotoViewController::rememberSelection()
{
    // A selection already remembered is kept, so when two edits arrive before the redraw runs, the
    // second does not replace the selection the user had before the first.
    // reloadDataRememberState() empties the list once it has selected the items again.
    if (m_lastSelectedViewModelItems.isEmpty())
        m_lastSelectedViewModelItems = selectedViewModelItems();
}

void ZVPhotoViewController::redrawKeepingOffset()
{
    // An album without an identity keeps no offset in the cache: carry the
    // grid's own offset across the redraw then.
    const QPointF offset = m_gridView ? m_gridView->scrollOffsetPoint() : QPointF();
    // Both the offset and the answer whether a key exists are read before the reload, because
    // reloading the grid may change them. The key then decides which of the two offsets is put
    // back.
    const bool keyed = scrollViewOffsetKey().has_value();
    saveScrollViewOffset();
    reloadGrid();
    if (keyed)
        restoreScrollViewOffset();
    else if (m_gridView)
        m_gridView->scrollToOffsetPoint(offset);
}

// Paths are compared through isSamePath() rather than as plain strings, so the comparison follows
// the same rule as the other path checks of the page.
bool ZVPhotoViewController::isVirtualAlbumUniPath(const QString &uniPath) const
{
    const QStringList virtuals = ZVImageAlbumVirtualAlbum::virtualAlbumUniPaths();
    return std::any_of(virtuals.begin(), virtuals.end(),
                       [&](const QString &path) { return NSStringPath::isSamePath(path, uniPath); });
}

// Takes virtual albums without items off the list of albums. Ordinary folder albums are not looked
// at, so an emptied folder stays listed. The albums are collected first and removed in one call,
// and nothing is called when none is empty.
void ZVPhotoViewController::dropEmptyVirtualAlbums()
{
    if (!m_pmodelAlbums)
        return;
    ZVPhotoAlbumViewModelList empty;
    for (const QString &uniPath : ZVImageAlbumVirtualAlbum::virtualAlbumUniPaths())
        if (const ZVPhotoAlbumViewModelPtr album = m_pmodelAlbums->itemForAlbumUniPath(uniPath))
            if (album->totalItemNumber() == 0)
                empty << album;
    if (!empty.isEmpty())
        m_pmodelAlbums->deleteAlbums(empty);
}

// Looks the folder up with a trailing slash first and then in the form it was passed, so "/a/b"
// finds an album stored as "/a/b/" or as "/a/b". The result is null when neither is listed;
// addPhotosToAlbum() accepts that and works out the album itself.
ZVPhotoAlbumViewModelPtr ZVPhotoViewController::albumForFolderUniPath(const QString &folderUniPath)
{
    if (!m_pmodelAlbums)
        return {};
    if (const ZVPhotoAlbumViewModelPtr album = m_pmodelAlbums->itemForAlbumUniPath(withSlash(folderUniPath)))
        return album;
    return m_pmodelAlbums->itemForAlbumUniPath(folderUniPath);
}

// ---------------------------------------------------------------- redraw

void ZVPhotoViewController::reloadDataRememberState()
{
    // The copy is taken before the redraw, so the items to select again do not depend on what the
    // reload does to the member.
    const ZVViewModelList remembered = m_lastSelectedViewModelItems;
    redrawKeepingOffset();
    if (remembered.isEmpty() || !m_gridView)
        return;
    QList<IBSectionIndexSet> pairs;
    // Positions are looked up after the redraw because the edit may have shifted them. An item
    // that has left the album gives no index set and silently drops out of the selection.
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel()) {
        for (const ZVViewModelPtr &item : remembered)
            if (const std::optional<IBSectionIndexSet> pair = album->indexSetForItem(item))
                pairs << *pair;
    } else if (isShowingAlbumList() && m_pmodelAlbums) {
        // In the album list the remembered items are albums, so their positions come from the list
        // of albums. Items that are not albums are passed over.
        for (const ZVViewModelPtr &item : remembered)
            if (const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item))
                if (const std::optional<IBSectionIndexSet> pair = m_pmodelAlbums->indexSetForItem(album))
                    pairs << *pair;
    }
    if (!pairs.isEmpty())
        m_gridView->selectItemWithIndexSets(pairs);
    // Emptying the list lets the next rememberSelection() take a fresh snapshot; otherwise it
    // would keep bringing back this old selection.
    m_lastSelectedViewModelItems.clear();
}

// ---------------------------------------------------------------- sync results

void ZVPhotoViewController::editWithSyncFiles(
    const QList<ZVSyncFilePtr> &files, bool deleting,
    const std::function<void(const ZVViewModelPtr &item, const ZVPhotoAlbumViewModelPtr &folder)> &edit)
{
    // Shared path for adding and deleting sync files: each file is turned into an item, its folder
    // album is looked up, and the callback changes the models. One redraw follows after the whole
    // loop, however many files there were.
    if (files.isEmpty() || !m_pmodelAlbums)
        return;
    const bool albumList = isShowingAlbumList();
    const ZVPhotoAlbumViewModelPtr shown = currentAlbumModel();
    // The count is taken before the edits and compared afterwards to see whether the shown album
    // was touched. Without a shown album it is -1 and is not used.
    const qint64 countBefore = shown ? shown->totalItemNumber() : -1;
    rememberSelection();
    for (const ZVSyncFilePtr &file : files) {
        if (!file)
            continue;
        // An added file uses this newly built item. For a deletion it is just the fallback, used
        // when the entire album holds no photo with the same uniPath.
        ZVViewModelPtr item =
            ZVViewModelDataProvider::initWithZVFileDataProvider(file->transformToFile(), m_dataProvider);
        // A deletion removes the item the models hold (they match items by uniPath).
        if (const ZVPhotoAlbumViewModelPtr all = m_pmodelAlbums->entireAlbum(); deleting && all)
            for (const ZVViewModelPtr &held : all->itemlist())
                if (held && held->zvfile() &&
                    ZVSyncFile::isSameWithUniPath1UniPath2(held->zvfile()->uniPath(), file->uniPath())) {
                    item = held;
                    break;
                }
        if (!item)
            continue;
        // For "/a/b/c.jpg" the lookup key is "/a/b/". The album may be null when that folder is
        // not listed: the add callback then finds or creates one, and the delete callback goes on
        // to the other albums.
        const QString folder = withSlash(NSStringZVPath::stringByDeletingLastPathComponent(file->uniPath()));
        edit(item, m_pmodelAlbums->itemForAlbumUniPath(folder));
    }
    // An open album whose count did not change needs no redraw: if it shows 40 photos and the
    // files belonged to other folders, it still has 40 and the method ends here. The album list is
    // redrawn regardless, since its entries may have changed.
    if (!albumList && shown && shown->totalItemNumber() == countBefore)
        return;
    // The redraw is handed to the main dispatcher and may run after the page is gone, hence the
    // guarded pointer and the check at the start of the callback.
    QPointer<ZVPhotoViewController> self(this);
    platform::Dispatch::main(
        [self, deleting] {
            if (!self)
                return;
            self->reloadDataRememberState();
            self->reloadBadge();
            // The previewed item is asked for when the callback runs, not when the edit began, so
            // a preview opened or closed in between is handled by its present state.
            const ZVViewModelPtr previewed = self->previewedItem();
            if (!previewed)
                return;
            // A previewed photo that a deletion took away closes the preview.
            if (!deleting || contains(self->allViewModelItems(), previewed)) {
                if (self->photoPreviewController())
                    self->photoPreviewController()->setTitle(self->previewControllerTitle());
            } else {
                self->closePreview();
            }
        },
        this);
}

// Items are passed on one by one, each with the album of its own folder, so one batch may span
// several folders.
void ZVPhotoViewController::addSyncFiles(const QList<ZVSyncFilePtr> &files)
{
    editWithSyncFiles(files, false, [this](const ZVViewModelPtr &item, const ZVPhotoAlbumViewModelPtr &folder) {
        addPhotosToAlbum({item}, folder);
    });
}

// With toGarbage false the photos leave the models without being put in the garbage album.
void ZVPhotoViewController::deleteSyncFilesToGarbage(const QList<ZVSyncFilePtr> &files, bool toGarbage)
{
    editWithSyncFiles(files, true,
                      [this, toGarbage](const ZVViewModelPtr &item, const ZVPhotoAlbumViewModelPtr &folder) {
                          deletePhotosFromAlbumToGarbage({item}, folder, toGarbage);
                      });
}

// Copies star and rotation from the records to the photos held in the entire album; a record
// without such a photo changes no model. A full redraw is made when the list or a picture changes,
// while a star change elsewhere just updates the cell concerned.
void ZVPhotoViewController::updateMetaDatas(const QList<ZVSyncFileMetaDataPtr> &metaDatas)
{
    if (metaDatas.isEmpty() || !m_pmodelAlbums)
        return;
    const ZVPhotoAlbumViewModelPtr starAlbum = m_pmodelAlbums->starAlbum();
    const ZVPhotoAlbumViewModelPtr shown = currentAlbumModel();
    // A star change alters which items are present when the star album or the album list is on
    // screen, so updating one cell would not be enough there.
    bool redraw = isShowingAlbumList() || (shown && shown == starAlbum);
    rememberSelection();
    const ZVViewModelPtr previewed = previewedItem();
    const QString previewedUniPath = previewed && previewed->zvfile() ? previewed->zvfile()->uniPath() : QString();
    ZVSyncFileMetaDataPtr forPreview;
    const ZVPhotoAlbumViewModelPtr all = m_pmodelAlbums->entireAlbum();
    for (const ZVSyncFileMetaDataPtr &record : metaDatas) {
        if (!record)
            continue;
        ZVViewModelPtr item;
        if (all)
            for (const ZVViewModelPtr &held : all->itemlist())
                if (held && held->zvfile() &&
                    ZVSyncFile::isSameWithUniPath1UniPath2(held->zvfile()->uniPath(), record->uniPath())) {
                    item = held;
                    break;
                }
        // The cast gives null when no photo was found or its file is not a visual file. The record
        // is then not applied to a model but may still reach the preview below.
        const auto file = item ? std::dynamic_pointer_cast<ZVVisualFile>(item->zvfile()) : nullptr;
        if (file) {
            bool changed = false;
            // A negative starred() means the record says nothing about the star, so the photo
            // keeps its own. An equal value is skipped too, which avoids needless edits of the
            // star album.
            if (record->starred() >= 0 && record->isStarred() != file->starred()) {
                changed = true;
                file->setStarred(record->isStarred());
                if (starAlbum) {
                    if (file->starred()) {
                        // The star album is listed again before it gets the photo, because the
                        // branch below takes it off the list when its last photo loses the star.
                        // With one starred photo, removing the star brings the count to 0 and the
                        // album disappears; the next star brings it back.
                        m_pmodelAlbums->addAlbum(starAlbum);
                        starAlbum->addItems({item});
                    } else {
                        starAlbum->deleteItems({item});
                        if (starAlbum->totalItemNumber() == 0)
                            m_pmodelAlbums->deleteAlbums({starAlbum});
                    }
                }
            }
            // An unset rotation leaves the angle alone. The record's value is widened to qint64 to
            // match the type of the photo's angle.
            if (record->rotation() != ZVSyncFileMetaData::RotationUnset &&
                qint64(record->rotation()) != file->rotateAngle()) {
                changed = true;
                file->setRotateAngle(qint64(record->rotation()));
                // The existing thumbnail shows the old angle, so the item's path to it is cleared
                // and the cached copy is purged under the device, uniPath and file date. The
                // redraw set below then replaces the picture in the grid.
                item->setThumbnailPath(QString());
                if (ZVSyncMacDevice *mac = ZVSyncMacDevice::sharedInstance())
                    ZVThumbnailCacheCenter::sharedInstance().purgeCacheThumbnailWithPathWithFiledate(
                        mac->deviceUUID(), file->uniPath(), file->modifiedDate());
                redraw = true;
            }
            // Updates the star mark in place when no redraw is due. Nothing happens if the photo
            // is not in the shown album or the grid returns no photo cell for its position.
            if (changed && !redraw && shown && m_gridView)
                if (const std::optional<IBSectionIndexSet> pair = shown->indexSetForItem(item))
                    if (auto *cell = qobject_cast<ZVPhotoItemView *>(m_gridView->itemViewWithIndexSet(*pair)))
                        cell->setIsStar(file->starred());
        }
        // Paths are compared exactly here. If several records name the previewed photo, the last
        // one in the batch is the one passed to the preview.
        if (!previewedUniPath.isEmpty() && previewedUniPath == record->uniPath())
            forPreview = record;
    }
    if (redraw) {
        // When the last star goes while the star album is open, that album has just been taken off
        // the list, so the page leaves it instead of redrawing an empty grid.
        if (shown && shown == starAlbum && starAlbum->totalItemNumber() == 0) {
            backToAllAlbum();
        } else {
            QPointer<ZVPhotoViewController> self(this);
            platform::Dispatch::main(
                [self] {
                    if (self)
                        self->reloadDataRememberState();
                },
                this);
        }
    }
    // The preview is updated directly and does not wait for the grid's redraw, which may still be
    // pending.
    if (forPreview && photoPreviewController())
        photoPreviewController()->updateMetaData(forPreview);
}

// ---------------------------------------------------------------- album edits

void ZVPhotoViewController::addPhotosToAlbum(const ZVViewModelList &items, const ZVPhotoAlbumViewModelPtr &album)
{
    if (items.isEmpty() || !m_pmodelAlbums)
        return;
    ZVPhotoAlbumViewModelPtr target = album;
    // Without an album the folder of the first item decides for the whole list, so such a call
    // must pass items of one folder. addSyncFiles() and resumePhotos() meet this by passing one
    // item at a time.
    if (!target) {
        const ZVViewModelPtr &first = items.first();
        const ZVFilePtr file = first ? first->zvfile() : ZVFilePtr();
        if (!file)
            return;
        const QString folder = NSStringZVPath::stringByDeletingLastPathComponent(file->uniPath());
        // The camera, screenshots and from-Mac folders have album objects of their own, which are
        // tried before a general album is created. Creating one straight away could give the same
        // folder a second album.
        if (NSStringPath::isSamePath(folder, ZVImageAlbumVirtualAlbum::cameraAlbumUniPath()))
            target = m_pmodelAlbums->cameraAlbum();
        else if (NSStringPath::isSamePath(folder, ZVImageAlbumVirtualAlbum::screenshotsUniPath()))
            target = m_pmodelAlbums->screenshotsAlbum();
        else if (NSStringPath::isSamePath(folder, ZVImageAlbumVirtualAlbum::fromMacAlbumUniPath()))
            target = m_pmodelAlbums->fromMacAlbumUsedInVideo(false);
        if (!target)
            target = m_pmodelAlbums->createGeneralAlbumWithUniPathLocalAbsPath(
                withSlash(folder), NSStringZVPath::stringByDeletingLastPathComponent(file->localAbsPath()));
        if (!target)
            return;
        m_pmodelAlbums->addAlbum(target);
    }
    // The folder is recognised by path and not by how the target was found, so photos also reach
    // the total camera album when the caller passed the camera album itself.
    const bool cameraFolder =
        target->zvfile() &&
        NSStringPath::isSamePath(target->zvfile()->uniPath(), ZVImageAlbumVirtualAlbum::cameraAlbumUniPath());
    for (const ZVViewModelPtr &item : items) {
        if (!item)
            continue;
        target->addItems({item});
        target->updatePathsOfItemsUniPathLocalAbsPath({item}, QString(), QString());
        if (cameraFolder)
            if (const ZVPhotoAlbumViewModelPtr total = m_pmodelAlbums->totalCameraAlbum())
                total->addItems({item});
        // A photo can belong to several special albums besides its folder. Each is listed before
        // it is filled, because an album that ran empty may have been taken off the list.
        const auto special = [this, &item](bool member, const ZVPhotoAlbumViewModelPtr &special) {
            if (!member || !special)
                return;
            m_pmodelAlbums->addAlbum(special);
            special->addItems({item});
        };
        special(item->isStarImage(), m_pmodelAlbums->starAlbum());
        special(item->isPanoramaImage(), m_pmodelAlbums->panoramaAlbum());
        special(item->isSelfieImage(), m_pmodelAlbums->selfieAlbum());
        // The entire album is also where updateMetaDatas() and the deletion of sync files look for
        // held photos, so a photo left out of it would miss later star and rotation changes.
        if (const ZVPhotoAlbumViewModelPtr all = m_pmodelAlbums->entireAlbum())
            all->addItems({item});
    }
}

// Removes the photos from the given album, the listed albums, the total camera album and the
// entire album. The last two are handled separately so that the removal does not depend on their
// being listed.
void ZVPhotoViewController::deletePhotosFromAlbumToGarbage(const ZVViewModelList &items,
                                                           const ZVPhotoAlbumViewModelPtr &album, bool toGarbage)
{
    if (!m_pmodelAlbums)
        return;
    if (album)
        album->deleteItems(items);
    for (const ZVPhotoAlbumViewModelPtr &listed : m_pmodelAlbums->itemlist())
        if (listed)
            listed->deleteItems(items);
    if (const ZVPhotoAlbumViewModelPtr total = m_pmodelAlbums->totalCameraAlbum())
        total->deleteItems(items);
    if (const ZVPhotoAlbumViewModelPtr all = m_pmodelAlbums->entireAlbum())
        all->deleteItems(items);
    // Filling the garbage album must come after the removals above: if it is listed, the loop over
    // the albums would take the photos straight out again.
    if (toGarbage && !items.isEmpty())
        if (const ZVPhotoAlbumViewModelPtr bin = m_pmodelAlbums->garbageAlbum()) {
            m_pmodelAlbums->addAlbum(bin);
            bin->addItems(items);
            // Milliseconds are cut down to whole seconds: 5999 becomes 5. One value is taken for
            // the batch, so its photos share the same trash time.
            const quint64 now = quint64(platform::Clock::currentMSecsSinceEpoch() / 1000);
            for (const ZVViewModelPtr &item : items)
                if (item)
                    item->setDateTrashedIfIsZVVisualFile(now);
            bin->updatePathsOfItemsUniPathLocalAbsPath(items, QString(), QString());
        }
    dropEmptyVirtualAlbums();
}

void ZVPhotoViewController::movePhotosToAlbum(const ZVViewModelList &objects, const ZVPhotoAlbumViewModelPtr &target)
{
    if (!m_pmodelAlbums || !target)
        return;
    // Selected albums are replaced by their photos, while the albums themselves are kept for
    // removal from the list. An album of 12 photos plus one single photo gives 13 photos and one
    // album. The photos are gathered before any album is edited, so later deletions do not shorten
    // this list.
    ZVViewModelList photos;
    ZVPhotoAlbumViewModelList albums;
    for (const ZVViewModelPtr &object : objects) {
        if (const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(object)) {
            albums << album;
            photos += album->itemlist();
        } else if (object) {
            photos << object;
        }
    }
    const ZVPhotoAlbumViewModelPtr camera = m_pmodelAlbums->cameraAlbum();
    const ZVPhotoAlbumViewModelPtr total = m_pmodelAlbums->totalCameraAlbum();
    const ZVPhotoAlbumViewModelPtr all = m_pmodelAlbums->entireAlbum();
    const ZVPhotoAlbumViewModelPtr shown = currentAlbumModel();
    const bool movesCamera = camera && albums.contains(camera);
    bool back = false;
    // Where photos are taken from depends on the view: moved albums leave the album list as a
    // whole, the views without an opened album adjust the total camera album, and an opened album
    // gives up the photos itself.
    if (isShowingAlbumList()) {
        m_pmodelAlbums->deleteAlbums(albums);
        const bool cameraFolder = std::any_of(albums.begin(), albums.end(), [](const ZVPhotoAlbumViewModelPtr &a) {
            return a->zvfile() && NSStringPath::isSamePath(a->zvfile()->uniPath().toLower(),
                                                           QStringLiteral("/root__dir/dcim/camera/"));
        });
        if (cameraFolder && total)
            total->deleteItems(photos);
    } else if (!m_pmodelOpenedAlbum) {
        if (shown && shown == all && total)
            total->deleteItems(photos);
        else if (shown && shown == total)
            total->deleteItems(photos);
    } else {
        m_pmodelOpenedAlbum->deleteItems(photos);
        // The page goes back only if the opened album is virtual and now empty, as
        // dropEmptyVirtualAlbums() is about to unlist such albums. An emptied ordinary folder
        // stays open.
        back = m_pmodelOpenedAlbum->totalItemNumber() == 0 && m_pmodelOpenedAlbum->zvfile() &&
               isVirtualAlbumUniPath(m_pmodelOpenedAlbum->zvfile()->uniPath());
    }
    // These views gather photos that may also lie in other albums, so the photos are removed from
    // each listed one. That includes the star album if it is listed, which is why starred photos
    // are added to it again further down.
    if ((shown && (shown == all || shown == camera || shown == total)) || movesCamera) {
        for (const ZVPhotoAlbumViewModelPtr &listed : m_pmodelAlbums->itemlist())
            if (listed)
                listed->deleteItems(photos);
        if ((movesCamera || (shown && shown == camera)) && total && camera)
            total->deleteItems(camera->itemlist());
    }
    dropEmptyVirtualAlbums();
    // The destination is listed after the empty albums were dropped. In the other order, a virtual
    // destination that is still empty could be removed again before it gets its photos.
    m_pmodelAlbums->addAlbum(target);
    if (!photos.isEmpty()) {
        target->addItems(photos);
        target->updatePathsOfItemsUniPathLocalAbsPath(photos, QString(), QString());
        if (target == camera && total)
            total->addItems(photos);
        ZVViewModelList starred;
        // Albums that occur among the photos are skipped, so the star album receives single photos
        // with a star and no nested albums.
        for (const ZVViewModelPtr &photo : photos)
            if (photo && !std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(photo) && photo->isStarImage())
                starred << photo;
        if (const ZVPhotoAlbumViewModelPtr star = m_pmodelAlbums->starAlbum(); star && !starred.isEmpty()) {
            m_pmodelAlbums->addAlbum(star);
            star->addItems(starred);
        }
    }
    if (back)
        backToAllAlbum();
    else
        redrawKeepingOffset();
}

// Puts photos from the garbage album back into the folder named by their uniPath. They are handled
// one by one because each may come from a different folder, and addPhotosToAlbum() finds or
// creates an album that is not listed.
void ZVPhotoViewController::resumePhotos(const ZVViewModelList &items)
{
    if (!m_pmodelAlbums)
        return;
    for (const ZVViewModelPtr &item : items) {
        const ZVFilePtr file = item ? item->zvfile() : ZVFilePtr();
        if (!file)
            continue;
        const QString folder = NSStringZVPath::stringByDeletingLastPathComponent(file->uniPath());
        addPhotosToAlbum({item}, albumForFolderUniPath(folder));
    }
    const ZVPhotoAlbumViewModelPtr bin = m_pmodelAlbums->garbageAlbum();
    if (bin) {
        bin->deleteItems(items);
        // A garbage album that has run empty is unlisted and the page goes back to the entire
        // library; otherwise the grid is redrawn at the same offset.
        if (bin->totalItemNumber() == 0) {
            m_pmodelAlbums->deleteAlbums({bin});
            backToAllAlbum();
        } else {
            redrawKeepingOffset();
        }
    }
    reloadBadge();
}
