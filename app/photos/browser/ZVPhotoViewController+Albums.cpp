// Album editing on the computer library: a new album, the rename of an
// album's title (folder, models, star and rotation records, and the one-way
// sync that carries the change to the phone), clearing the recycle bin and
// pasting images.
//
// A renamed album's folder is the one its new uniPath maps to in the
// library ("/ROOT__DIR/Picture/Trip/" lies in "ROOT__DIR/Picture___Trip"),
// so the folder on disk and the uniPath in memory never disagree, whatever
// folder the album came from. The photos' records move to their new
// uniPaths whether or not real-time sync is on: a star or a rotation is never
// left behind under a path that no longer exists.

#include "photos/browser/ZVPhotoViewController.h"

#include "Categories/NSFileManager+Rename.h"
#include "Categories/NSFileManager+UniquePath.h"
#include "Categories/NSImage+TextImage.h"
#include "Categories/NSString+Path.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileNoneMetaData.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncUnequalItem.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVImageAlbum.h"

#include <QDir>

namespace {

// Drops trailing slashes one at a time but keeps a lone "/": "/a/b//" becomes "/a/b", while "/"
// and an empty path come back as they are. The code below relies on it before taking a last path
// component or appending "/" and a name.
QString withoutTrailingSlash(const QString &path)
{
    QString result = path;
    while (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

// Characters a title may not hold: the file-name set, control characters
// and line ends.
bool isIllegalTitle(const QString &text)
{
    static const QString illegal = QStringLiteral("/\\?%*|\"<>");
    // A slash let through here would split the title into two path components when the new uniPath
    // is built. An empty title passes this test, so the caller checks for emptiness itself.
    for (const QChar c : text) {
        if (illegal.contains(c) || c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || c == QChar(0x85) || c == QChar::Null)
            return true;
    }
    return false;
}

std::shared_ptr<ZVSyncUnequalItem> photoOneWayItem()
{
    // The computer is the first device and the phone the second. The file type 1 given here is the
    // one the record calls below pass too, and they must stay the same.
    return ZVSyncUnequalItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                             ZVSyncPhoneDevice::sharedInstance(), 1);
}

// The sync file of a photo, read from the disk when the model's file does
// not know its checksum or size; none when neither does.
ZVSyncFilePtr syncFileOfPhoto(const ZVViewModelPtr &photo)
{
    const ZVFilePtr file = photo ? photo->zvfile() : ZVFilePtr();
    if (!file)
        return nullptr;
    ZVSyncFilePtr sync = ZVSyncFile::transformFromFile(file);
    // The second try goes by the file's current localAbsPath. A rename therefore calls this
    // function once before the folder moves and once after the models have their new paths, but
    // not in between, when that path would name nothing.
    if (!sync || sync->checksum().isEmpty() || sync->size() <= 0)
        sync = ZVSyncFile::localFileWithLocalAbsPath(file->localAbsPath());
    if (!sync || sync->checksum().isEmpty() || sync->size() <= 0)
        return nullptr;
    return sync;
}

// The folder (one component below the library's storage folder) where the
// photos of an album of that uniPath lie; none for a uniPath the library
// cannot hold (a name holding the folder separator, say).
std::optional<QString> libraryFolderOfAlbumUniPath(const QString &albumUniPath)
{
    // The mapping works on the path of a file, so a placeholder name is added.
    // "/ROOT__DIR/Picture/Trip/" is asked for as "/ROOT__DIR/Picture/Trip/probe", comes back as
    // "ROOT__DIR/Picture___Trip/probe", and the part before the last, "Picture___Trip", is the
    // folder.
    const std::optional<QString> relative =
        ZVSyncFile::libraryRelativePathWithUniPath(withoutTrailingSlash(albumUniPath) + QStringLiteral("/probe"));
    if (!relative)
        return std::nullopt;
    const QStringList parts = relative->split(QLatin1Char('/'));
    // With fewer than three parts no folder lies between the storage folder and the file, so there
    // is no album folder to name.
    if (parts.size() < 3)
        return std::nullopt;
    return parts.at(parts.size() - 2);
}

} // namespace

// ---------------------------------------------------------------- title editing

void ZVPhotoViewController::showEditingItemView(QWidget *view)
{
    // The cast gives null for a null view as well as for another kind of widget, so callers may
    // pass a tile that was not found.
    auto *tile = qobject_cast<ZVPhotoAlbumItemView *>(view);
    if (!tile)
        return;
    const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(tile->representedObject());
    const ZVFilePtr file = album ? album->zvfile() : ZVFilePtr();
    if (!file)
        return;
    // An album whose uniPath is one of the virtual ones gets no input field, so its title cannot
    // reach the folder rename.
    for (const QString &virtualUniPath : ZVImageAlbumVirtualAlbum::virtualAlbumUniPaths())
        if (NSStringPath::isSamePath(file->uniPath(), virtualUniPath))
            return;
    // The callback runs when editing ends, by which time the page or the tile may be gone, so both
    // are held weakly. The album is held by its shared pointer and stays alive until then.
    QPointer<ZVPhotoViewController> self(this);
    QPointer<ZVPhotoAlbumItemView> weakTile(tile);
    tile->prepareInputUsingDefaultTitleListeningChangeCallback(
        album->displayname(), [self, album, weakTile](const QString &text) {
            if (self)
                self->albumTitleEditingDidFinish(album, weakTile, text);
        });
}

// Works in a fixed order: check the title, collect everything that depends on the old paths,
// rename the folder, update the models, then move the records and start the sync. Each return up
// to and including a failed folder rename leaves the models and records unchanged.
void ZVPhotoViewController::albumTitleEditingDidFinish(const ZVPhotoAlbumViewModelPtr &album,
                                                       QPointer<ZVPhotoAlbumItemView> tile, const QString &finalText)
{
    QString text = finalText.isNull() ? QString(QLatin1String("")) : finalText;
    // An empty edit falls back to the tile's own title. The alert for an empty name appears only
    // when that title is empty too or the tile is gone.
    if (text.isEmpty() && tile)
        text = tile->title();
    const QString alertTitle = platform::L(QStringLiteral("Alert"));
    const auto refuse = [this, &alertTitle](const QString &key, const QString &name) {
        showMessageWithTitle(platform::L(key).replace(QStringLiteral("%@"), name), alertTitle);
    };
    if (text.isEmpty() || isIllegalTitle(text)) {
        refuse(QStringLiteral("IllegalFileName"), text);
        return;
    }
    if (!album || text == album->displayname())
        return;
    if (m_pmodelAlbums) {
        // Titles are compared without regard to case, so "trip" is refused while an album "Trip"
        // is in the list.
        for (const ZVPhotoAlbumViewModelPtr &other : m_pmodelAlbums->itemlist()) {
            if (other && other->displayname().compare(text, Qt::CaseInsensitive) == 0) {
                refuse(QStringLiteral("ThisFileNameExist"), text);
                return;
            }
        }
    }
    const ZVFilePtr albumFile = album->zvfile();
    if (!albumFile)
        return;
    // Both old paths are copied now because the setters after the rename overwrite them in the
    // album's file.
    const QString oldUniPath = albumFile->uniPath();
    const QString oldFolderPath = withoutTrailingSlash(albumFile->localAbsPath());
    // Only the last component changes: "/ROOT__DIR/Picture/Trip/" with the title "Rome" gives
    // "/ROOT__DIR/Picture/Rome/". The slash has to be stripped first so that the component removed
    // is "Trip".
    const QString newUniPath = NSStringZVPath::stringByDeletingLastPathComponent(withoutTrailingSlash(oldUniPath)) +
                               QLatin1Char('/') + text + QLatin1Char('/');
    const std::optional<QString> folder = libraryFolderOfAlbumUniPath(newUniPath);
    if (!folder) {
        // A name the library's folder names cannot carry back unchanged.
        refuse(QStringLiteral("IllegalFileName"), text);
        return;
    }
    // The folder already has the name the new uniPath maps to, so there is nothing to move.
    if (*folder == NSStringZVPath::lastPathComponent(oldFolderPath))
        return;

    // The photos of the album, and what the phone must drop (read from the
    // files before they move).
    ZVViewModelList photos;
    for (const ZVViewModelPtr &item : album->itemlist())
        if (item && typeid(*item) == typeid(ZVViewModel) && item->zvfile())
            photos.append(item);
    // Read once and reused to the end, so the list of deletions, the list of additions and the
    // final sync agree even if the setting changes meanwhile.
    const bool realTime = photoOneWayItem()->isRealTimeSync();
    ZVSyncFileList removed;
    ZVSyncFileList removedPhotos;
    if (realTime) {
        for (const ZVViewModelPtr &photo : photos) {
            if (const ZVSyncFilePtr sync = syncFileOfPhoto(photo)) {
                // These sync files carry the old uniPaths and tell the phone which copies to drop.
                // The same photos come back further down as additions under their new uniPaths.
                sync->setChangedType(ZVSyncFile::ChangedDeleted);
                removed.append(sync);
            }
        }
    }
    // Every photo's record, read before anything moves.
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    QList<QPair<ZVViewModelPtr, ZVSyncFileMetaDataPtr>> records;
    for (const ZVViewModelPtr &photo : photos) {
        const QString photoUniPath = photo->zvfile()->uniPath();
        const std::optional<ZVSyncLocalDevice::MetaDataMap> rows =
            library->metaDataWithFileTypeUniPath(1, photoUniPath);
        // A failed lookup, a missing row and a "none" record all end up as a null entry, which the
        // loop after the rename skips. The rows are keyed by the lower-cased uniPath, so the
        // lookup must convert its key the same way.
        const ZVSyncFileMetaDataPtr row =
            rows ? rows->value(ZVSyncFile::lowerUniPathForUniPath(photoUniPath)) : ZVSyncFileMetaDataPtr();
        records.append({photo, row && !row->isNoneMetaData() ? row : ZVSyncFileMetaDataPtr()});
    }

    // This is the point of no return. Until here only local lists were filled, so a failure can
    // simply return.
    if (!NSFileManagerRename::renameWithSourcePathNewName(oldFolderPath, *folder))
        return;

    // The album and its photos take the new paths.
    const QString newFolderPath =
        NSStringZVPath::stringByDeletingLastPathComponent(oldFolderPath) + QLatin1Char('/') + *folder;
    albumFile->setName(text);
    // Keeps the album path in the form it had, with or without a trailing slash.
    albumFile->setLocalAbsPath(albumFile->localAbsPath().endsWith(QLatin1Char('/')) ? newFolderPath + QLatin1Char('/')
                                                                                    : newFolderPath);
    albumFile->setUniPath(newUniPath);
    // Must come after the album's own paths are set and before the loops below, which read each
    // photo's uniPath as the new one.
    album->updatePathsOfItemsUniPathLocalAbsPath(photos, QString(), QString());

    // Records: the old uniPaths lose theirs, the new ones get copies.
    QList<ZVSyncFileMetaDataPtr> removals;
    QList<ZVSyncFileMetaDataPtr> moved;
    QHash<QString, ZVSyncFileMetaDataPtr> movedByNewUniPath;
    for (const auto &[photo, row] : std::as_const(records)) {
        if (!row)
            continue;
        const QString newPhotoUniPath = photo->zvfile()->uniPath();
        // The copy is needed because the row's old uniPath is still read two lines down. Changing
        // the row itself would make the removal name the new path and leave the old record in
        // place.
        ZVSyncFileMetaDataPtr copy = row->deepCopy();
        copy->setUniPath(newPhotoUniPath);
        removals.append(ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(row->uniPath()));
        moved.append(copy);
        movedByNewUniPath.insert(newPhotoUniPath, copy);
    }
    ZVSyncFileList added;
    if (realTime) {
        for (const ZVViewModelPtr &photo : photos) {
            if (const ZVSyncFilePtr sync = syncFileOfPhoto(photo)) {
                sync->setChangedType(ZVSyncFile::ChangedAdded);
                // The map gives null for a photo that had no record, so such a photo is sent
                // without one.
                sync->setMetaData(movedByNewUniPath.value(photo->zvfile()->uniPath()));
                added.append(sync);
            }
        }
    }

    if (tile) {
        tile->setTitle(text);
        tile->update();
    }
    // Clearing the name also stops an editor opening that is still queued, since
    // openNewAlbumEditor compares the name again before it acts.
    m_currentNewAlbumName.clear();
    m_editingItemView = nullptr;

    // Removals first, then the moved records, then the phone follows.
    QPointer<ZVPhotoViewController> self(this);
    // Deletions stand before additions in the list handed to the sync.
    const ZVSyncFileList changed = removed + added;
    // Captures all it needs by value, so the sync starts even if the page has been closed in the
    // meantime. Only the signal needs the page.
    const auto finish = [self, realTime, changed, text] {
        if (realTime && !changed.isEmpty()) {
            const std::shared_ptr<ZVSyncUnequalItem> item = photoOneWayItem();
            item->setChangedFiles(changed);
            item->setMasterDevice(ZVSyncMacDevice::sharedInstance());
            ZVSynchManager::sharedManager()->startSyncWithItemRealTimeEnableCompletion(item, true, {});
        }
        if (self)
            Q_EMIT self->albumRenameFinished(text);
    };
    // Removals and moved records are filled in pairs, so an empty list here means there is nothing
    // to write on either side.
    if (removals.isEmpty()) {
        finish();
        return;
    }
    // The second write starts from the first one's completion, which keeps the removals ahead of
    // the copies. The end is then passed to the main thread, where the page may be used.
    library->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
        1, removals, false, [moved, finish](const platform::Error &) {
            ZVSyncMacDevice::sharedInstance()->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
                1, moved, false,
                [finish](const platform::Error &) { platform::Dispatch::main([finish] { finish(); }); });
        });
}

// ---------------------------------------------------------------- new album and rename

void ZVPhotoViewController::addAlbumAction(QObject *sender)
{
    if (auto *button = qobject_cast<ZVButton *>(sender)) {
        // A disabled button that has a disable action still reports the click, and the user is
        // told why nothing happens. Senders of another type skip this check.
        if (!button->isEnabled() && !button->disableAction().isEmpty()) {
            showHUDWithMsg(platform::L(QStringLiteral("Sync is in progress, unable to complete the operation")));
            return;
        }
    }
    // An edit still open is cancelled first, so that the editing tile and the album name describe
    // one album at a time.
    if (m_editingItemView) {
        cancelAlbumTitleEdit();
        m_editingItemView = nullptr;
        m_currentNewAlbumName.clear();
    }
    const QString name = platform::L(QStringLiteral("NewAlbum"));
    const QString base =
        ZVSyncMacDevice::sharedInstance()->dirPathWithFileTypeInSDCardCreateIfNotExists(1, false, true);
    if (base.isEmpty())
        return;
    const QString attempt = withoutTrailingSlash(base) + QStringLiteral("/Picture___%1").arg(name);
    // The folder that comes back may bear another name than the one tried, so everything below is
    // derived from it and not from the localized name.
    const QString folder = withoutTrailingSlash(
        NSFileManagerUniquePath::uniquePathWithAttemptPathRequireDirUnique(attempt + QLatin1Char('/'), true));
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    // The mark image gives the new folder a first file. Its sync file announces the album to the
    // data provider, and its uniPath supplies the album's own.
    const QString markPath = folder + QLatin1Char('/') + ZVImageAlbum::albumMarkFilename();
    if (!NSImageTextImage::generateImageWithTextWidthHeightCompressAtPath(QStringLiteral("Tan\ndemo\nMade"), 50, 50,
                                                                          false, markPath))
        return;
    const ZVSyncFilePtr mark = ZVSyncFile::localFileWithLocalAbsPath(markPath);
    if (m_dataProvider && mark)
        m_dataProvider->addFilesFromGarbage({mark}, false);
    // Takes what follows the last "___": "Picture___NewAlbum" gives "NewAlbum". openNewAlbumEditor
    // later looks for an album with exactly this display name.
    m_currentNewAlbumName = NSStringZVPath::lastPathComponent(folder).split(QStringLiteral("___")).last();
    Q_EMIT newAlbumCreated(m_currentNewAlbumName);

    // With the memory cache the album is put into the models directly and can be edited at once.
    // Without it the albums have to be loaded again first.
    if (m_config && m_config->isMemoryCacheEnabled()) {
        const std::optional<QString> markUniPath = ZVSyncFile::mockPathWithLocalAbsFilePath(markPath);
        if (m_pmodelAlbums && markUniPath) {
            const QString uniPath = NSStringZVPath::stringByDeletingLastPathComponent(*markUniPath) + QLatin1Char('/');
            if (const ZVPhotoAlbumViewModelPtr album =
                    m_pmodelAlbums->createGeneralAlbumWithUniPathLocalAbsPath(uniPath, folder + QLatin1Char('/')))
                m_pmodelAlbums->addAlbum(album);
        }
        reloadGrid();
        openNewAlbumEditor();
        return;
    }
    // The load must not be dropped as too close to the last one: its
    // completion opens the new album's name for editing.
    QPointer<ZVPhotoViewController> self(this);
    platform::Dispatch::main(
        [self] {
            if (!self)
                return;
            self->m_lastreloadTime = 0;
            self->reloadDataFromDeviceWithIgnoreCacheCompletion(true, [self] {
                if (self)
                    self->openNewAlbumEditor();
            });
        },
        this);
}

void ZVPhotoViewController::openNewAlbumEditor()
{
    if (m_currentNewAlbumName.isEmpty() || !m_gridView || !isShowingAlbumList())
        return;
    // std::get throws when the variant holds another model, so the isShowingAlbumList() test above
    // has to stay in front of it.
    const ZVPhotoAlbumsViewModelPtr albums = std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel);
    const ZVPhotoAlbumViewModelList list = albums->itemlist();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i) || list.at(i)->displayname() != m_currentNewAlbumName)
            continue;
        // The position in the album list serves as the item index in section 0, so the grid must
        // show the albums in list order.
        const IBSectionIndexSet pair(0, i);
        m_gridView->scrollToIndexSet(pair);
        m_gridView->selectItemWithIndexSetByExtendingSelection(pair, false);
        auto *tile = qobject_cast<ZVPhotoAlbumItemView *>(m_gridView->itemViewWithIndexSet(pair));
        if (!tile) {
            // The grid lays the new tile out on its next pass.
            QPointer<ZVPhotoViewController> self(this);
            // The name is kept for comparison. If another album was begun or the edit ended before
            // the queued call runs, the names differ and nothing is opened.
            const QString name = m_currentNewAlbumName;
            platform::Dispatch::main(
                [self, pair, name] {
                    if (!self || !self->m_gridView || self->m_currentNewAlbumName != name)
                        return;
                    self->m_editingItemView =
                        qobject_cast<ZVPhotoAlbumItemView *>(self->m_gridView->itemViewWithIndexSet(pair));
                    self->showEditingItemView(self->m_editingItemView);
                },
                this);
            return;
        }
        m_editingItemView = tile;
        break;
    }
    showEditingItemView(m_editingItemView);
}

void ZVPhotoViewController::renameAlbumMenuAction(QObject *sender)
{
    (void)sender;
    const ZVViewModelList selected = selectedViewModelItems();
    if (selected.isEmpty() || !m_pmodelAlbums || !m_gridView)
        return;
    // Only the first selected item is considered, and it has to be an album.
    const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(selected.first());
    if (!album)
        return;
    const qint64 index = m_pmodelAlbums->indexForItem(album);
    if (index < 0)
        return;
    const IBSectionIndexSet pair(0, index);
    m_gridView->scrollToIndexSet(pair);
    auto *tile = qobject_cast<ZVPhotoAlbumItemView *>(m_gridView->itemViewWithIndexSet(pair));
    // Stored before the null test, so a tile from an earlier edit is not left behind when this one
    // is not laid out.
    m_editingItemView = tile;
    if (!tile)
        return;
    const ZVFilePtr file = album->zvfile();
    // A last component without "___" is kept whole, because split then returns a single element:
    // "Trip" stays "Trip", while "Picture___Trip" gives "Trip".
    m_currentNewAlbumName = file ? NSStringZVPath::lastPathComponent(withoutTrailingSlash(file->uniPath()))
                                       .split(QStringLiteral("___"))
                                       .last()
                                 : album->displayname();
    showEditingItemView(tile);
}

// ---------------------------------------------------------------- bin and paste

void ZVPhotoViewController::clearAllAction(QObject *sender)
{
    (void)sender;
    // The flag is true only while deleteAction runs. Work that deleteAction puts off until after
    // its return would see it false again.
    m_isClearAllState = true;
    deleteAction(nullptr);
    m_isClearAllState = false;
}

void ZVPhotoViewController::paste(QObject *sender)
{
    (void)sender;
    const QStringList paths = getAllFilePathsFromPastebord();
    QVariantList entries;
    for (const QString &path : paths)
        entries.append(path);
    const QList<QUrl> images = findAllImages(entries);
    if (paths.isEmpty() || images.isEmpty())
        return;
    QPointer<ZVPhotoViewController> self(this);
    doImportCallback(images, [self](const platform::Error &error, const QStringList &hostPaths) {
        (void)error, (void)hostPaths;
        if (!self)
            return;
        // With the memory cache the import itself places the copies in the
        // models (the paths reported here are the pasted originals).
        if (self->m_config && self->m_config->isMemoryCacheEnabled()) {
            self->reloadBadge();
            return;
        }
        platform::Dispatch::after(
            200,
            [self] {
                if (!self)
                    return;
                // Cleared so that this reload is not dropped as too close to the last one.
                self->m_lastreloadTime = 0;
                self->reloadDataFromDevice();
            },
            self.data());
    });
}
