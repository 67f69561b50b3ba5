// The page as its grid's data source and delegate: counts, section headers
// and tiles per shown model, thumbnails placed on the tiles that wait for
// them, clicks and menus, and the scroll offsets kept per model.

#include "photos/browser/ZVPhotoViewController.h"

#include "photos/browser/ZVGridTiles.h"
#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "photos/browser/ZVPhotoItemView.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "photos/data/ZVPhotoHandlingFlag.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "photos/data/ZVViewModel+DataProvider.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Categories/NSMutableParagraphStyle+ZVStyle.h"
#include "Categories/NSString+Path.h"
#include "Categories/ZVAttributedString.h"
#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVAlert.h"
#include "Views/ZVPieProgressBar.h"
#include "common/ZVCollectionSectionHeaderView.h"
#include "common/ZVCollectionSectionView.h"
#include "platform/Clock.h"
#include "platform/Localization.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVVisualFile.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QThread>

namespace {

QString garbageUniPath()
{
    return ZVImageAlbumVirtualAlbum::garbageAlbumUniPath();
}

// Gives an empty string for a null model or one without a file, so callers that compare paths have
// to allow for the empty case.
QString uniPathOf(const ZVViewModelPtr &model)
{
    const ZVFilePtr file = model ? model->zvfile() : ZVFilePtr();
    return file ? file->uniPath() : QString();
}

using zvgridtiles::dequeuedView;

// Runs the work on the main thread: now when already there, else queued.
void onMainThread(QObject *context, std::function<void()> work)
{
    // The direct branch runs the work inside the caller, so a thumbnail answered at once is placed
    // while the grid is still asking for its tile. Work in the queued branch is dropped by Qt if
    // the context is destroyed before its turn.
    if (QThread::currentThread() == context->thread())
        work();
    else
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

// The header title attributes of a time section, so that a section view
// reused from the recycle bin's notice does not keep the notice's look.
QVariantMap defaultSectionTitleAttribute()
{
    // Read once from a newly made header view, so the map holds the untouched defaults and not
    // what a reused view was last given.
    static const QVariantMap attributes = ZVCollectionSectionHeaderView().titleAttribute();
    return attributes;
}

// The tile a thumbnail answer goes to, only while it still shows the item:
// the grid's tile at the item's present place, else the tile waiting there
// (a tile handed out this moment, which the grid does not list yet). The
// grid's tile comes first because a reload drops every tile: a waiting tile
// may be one the grid let go, and a photo that moved meanwhile has a new
// tile at its new place. The wait at that place is over either way.
template <class Tile>
Tile *tileShowingItem(QHash<IBSectionIndexSet, QPointer<QWidget>> &waiting, IBCollectionView *grid,
                      const IBSectionIndexSet &present, const ZVViewModelPtr &item)
{
    const QPointer<QWidget> stored = waiting.take(present);
    // If the grid's tile at this place shows another item, the answer is dropped and the waiting
    // tile is not tried.
    if (auto *tile = qobject_cast<Tile *>(grid ? grid->itemViewWithIndexSet(present) : nullptr))
        return tile->representedObject() == item ? tile : nullptr;
    auto *tile = qobject_cast<Tile *>(stored.data());
    return tile && tile->representedObject() == item ? tile : nullptr;
}

} // namespace

// ---- Data source and layout ----

std::optional<quint64> ZVPhotoViewController::collectionViewSectionCount(IBCollectionView *view)
{
    (void)view;
    // The recycle bin reports one section whatever its model says, so that the notice has a header
    // to stand in even when the bin is empty.
    if (isShowingGarbageAlbum())
        return 1;
    // The model's count is signed. A negative one becomes 0 first, because the cast to quint64
    // would turn -1 into a huge number.
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        return quint64(std::max<qint64>(album->sectionNumber(), 0));
    return 0;
}

quint64 ZVPhotoViewController::collectionViewItemCountSectionIndex(IBCollectionView *view, qint64 section)
{
    (void)view;
    if (isShowingAlbumList()) {
        // The albums form one flat list, so the section plays no part. With the computer library
        // the count takes in empty albums and the recycle bin; other providers use the plain
        // total.
        const ZVPhotoAlbumsViewModelPtr &albums = std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel);
        const qint64 count = isLocalDataProvider()
                                 ? albums->totalItemNumberWithContainedEmptyContainedGarbage(true, true)
                                 : albums->totalItemNumber();
        return quint64(std::max<qint64>(count, 0));
    }
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        return quint64(std::max<qint64>(album->itemNumberForSection(section), 0));
    return 0;
}

// The notice and the time sections draw from the same reuse pool, so both branches set the
// dividers, the alignment and the title attributes. A property set in one branch alone would still
// show when the other reuses the view.
IBCollectionSectionView *ZVPhotoViewController::collectionViewSectionViewWithIndex(IBCollectionView *view,
                                                                                   qint64 section)
{
    if (isShowingGarbageAlbum()) {
        auto *sectionView = dequeuedView<ZVCollectionSectionView>(view, SectionViewReuseIdentifier);
        sectionView->setBottomDivideHidden(false);
        sectionView->setAlignment(ZVCollectionSectionHeaderView::Centered);
        ZVParagraphStyle style = NSMutableParagraphStyleZVStyle::defaultZorviaParagraphStyle();
        style.alignment = Qt::AlignLeft;
        style.lineBreakMode = ZVParagraphStyle::ByTruncatingMiddle;
        sectionView->setTitleAttribute(
            {{NSParagraphStyleAttributeName, QVariant::fromValue(style)},
             {NSFontAttributeName, NSFontTypography::zorviaNormalPlusFont()},
             {NSForegroundColorAttributeName, NSColorTandemoTheme::TDPhotoGarbageNoticeColor()}});
        if (ZVCollectionSectionHeaderView *header = sectionView->sectionHeaderView())
            header->setBottomDivideHidden(false);
        sectionView->setSectionTitle(platform::L(
            QStringLiteral("Photos of the recycle bin will remain for 30 days and will be permanently deleted")));
        return sectionView;
    }
    const ZVPhotoAlbumViewModelPtr album = currentAlbumModel();
    // Tested before a view is dequeued, so an album without sections takes nothing from the pool.
    if (!album || album->sectionNumber() <= 0)
        return nullptr;
    auto *sectionView = dequeuedView<ZVCollectionSectionView>(view, SectionViewReuseIdentifier);
    sectionView->setBottomDivideHidden(true);
    sectionView->setAlignment(ZVCollectionSectionHeaderView::Left);
    sectionView->setTitleAttribute(defaultSectionTitleAttribute());
    if (ZVCollectionSectionHeaderView *header = sectionView->sectionHeaderView())
        header->setBottomDivideHidden(true);
    sectionView->setSectionTitle(album->titleLabelForSection(section));
    return sectionView;
}

IBCollectionItemView *ZVPhotoViewController::collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                                                const IBSectionIndexSet &indexSet)
{
    // photoItemViewWithIndexSet uses the current album without a null test, so this check has to
    // stand before the call.
    if (currentAlbumModel())
        return photoItemViewWithIndexSet(view, indexSet);
    if (isShowingAlbumList())
        return albumItemViewWithIndexSet(view, indexSet);
    return nullptr;
}

IBSectionViewLayoutManager *
ZVPhotoViewController::collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *view, qint64 section)
{
    (void)view, (void)section;
    // An empty variant means that no model is set, and the grid gets no layout for it. Otherwise
    // album tiles and photo tiles have a layout manager each.
    if (std::holds_alternative<std::monostate>(m_currentModel))
        return nullptr;
    return isShowingAlbumList() ? m_albumsectionLayoutManager.get() : m_sectionLayoutManager.get();
}

// ---- Tiles and thumbnails ----

ZVPhotoItemView *ZVPhotoViewController::photoItemViewWithIndexSet(IBCollectionView *view,
                                                                  const IBSectionIndexSet &indexSet)
{
    const ZVPhotoAlbumViewModelPtr album = currentAlbumModel();
    const ZVViewModelPtr item = album->itemForSectionAndIndex(indexSet.sectionIndex(), indexSet.itemIndex());
    // The tile may still carry the state of its last photo. Star buttons, action, object and
    // caption are therefore set before the early return for a missing item, and what needs an item
    // follows after it.
    auto *tile = dequeuedView<ZVPhotoItemView>(view, ItemViewReuseIdentifier);
    const bool inGarbage = isShowingGarbageAlbum();
    // Neither star button is offered in the recycle bin. Elsewhere the filled one depends on the
    // page's configuration and the outlined one on the computer library.
    tile->setIsFillStarButtonVisable(m_config && m_config->isCellStarItemVisable() && !inGarbage);
    tile->setIsStrokeStarButtonVisable(isLocalDataProvider() && !inGarbage);
    // Off until the thumbnail arrives; placePhotoThumbnail then sets it from the file.
    tile->setIsStar(false);
    QPointer<ZVPhotoViewController> page(this);
    // The photo is held weakly, so a tile does not keep an old photo alive through its action. A
    // click after the page or the photo is gone does nothing.
    tile->setStarChangedAction([page, weakItem = std::weak_ptr<ZVViewModel>(item)](ZVPhotoItemView *, bool star) {
        const ZVViewModelPtr starred = weakItem.lock();
        if (page && starred)
            page->sendFavoriteAction(star, starred);
    });
    tile->setRepresentedObject(item);
    const auto visual = item ? std::dynamic_pointer_cast<ZVVisualFile>(item->zvfile()) : nullptr;
    // In the bin the caption tells the days left. Elsewhere it is set to empty text, which also
    // wipes a caption left on a reused tile.
    if (uniPathOf(album) == garbageUniPath())
        tile->setImageLabel(visual ? garbageRemainCaption(visual->dateTrashed()) : QString());
    else
        tile->setImageLabel(QString());
    if (!item)
        return tile;
    tile->setIsPanorama(item->isPanoramaImage());

    const QString thumbnailError = item->thumbnailError();
    // A known error ends the work here, so a photo that failed is not requested again whenever its
    // tile is built. The error text is put on the tile when the file is a visual one, with its
    // media id in front.
    if (!thumbnailError.isEmpty()) {
        if (visual)
            tile->setError(QStringLiteral("%1 %2").arg(visual->mediaId()).arg(thumbnailError));
        return tile;
    }
    // A request already under way is enough. Its answer looks for the tile at the item's present
    // place, so it can reach this tile although it was started for an earlier one.
    if (item->observerThumbnailLoading || !m_dataProvider)
        return tile;
    // The flag and the waiting tile are set before the call because the provider may answer at
    // once. placePhotoThumbnail clears the flag; if it were set after the call, it would stay true
    // and the photo would not be requested again.
    item->observerThumbnailLoading = true;
    m_observedVisibleView.insert(indexSet, tile);
    QPointer<IBCollectionView> grid(view);
    m_dataProvider->loadThumbnailWithItemProcessCompletion(
        item, [](const QImage &) {},
        [page, grid, indexSet, item](const QImage &image, const QString &error) {
            if (!page)
                return;
            // The page is tested a second time inside the block, since a queued block runs later
            // than the test above.
            onMainThread(page, [page, grid, indexSet, item, image, error] {
                if (page)
                    page->placePhotoThumbnail(item, indexSet, grid, image, error);
            });
        });
    return tile;
}

ZVPhotoAlbumItemView *ZVPhotoViewController::albumItemViewWithIndexSet(IBCollectionView *view,
                                                                       const IBSectionIndexSet &indexSet)
{
    const ZVPhotoAlbumsViewModelPtr &albums = std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel);
    const ZVPhotoAlbumViewModelPtr album = albums->itemForIndex(indexSet.itemIndex());
    const QString uniPath = uniPathOf(album);
    // The empty path is ruled out first, so an album without a file is taken neither for the
    // recycle bin nor for the star album.
    const bool isGarbage = !uniPath.isEmpty() && NSStringPath::isSamePath(uniPath, garbageUniPath());
    const bool isStarAlbum =
        !uniPath.isEmpty() && NSStringPath::isSamePath(uniPath, ZVImageAlbumVirtualAlbum::starAlbumUniPath());

    auto *tile = dequeuedView<ZVPhotoAlbumItemView>(view, ItemViewReuseIdentifier);
    tile->setRepresentedObject(album);
    if (!album)
        return tile;
    tile->setTitle(album->displayname());
    tile->setNumber(quint64(album->childrenViewModels().size()));
    // Takes away the cover of the album the tile showed before, which would otherwise stand under
    // the new title until the answer comes.
    tile->setImage(QImage());
    tile->setShowSdcardIcon(album->inSDCard());
    tile->setIsStarButtonVisable(true);
    // The tile to edit is found by the part of the uniPath after the last "___": "x___Trip"
    // matches the new name "Trip". Even an empty path splits into one part, so last() has an
    // element to return.
    if (!m_currentNewAlbumName.isEmpty() && uniPath.split(QStringLiteral("___")).last() == m_currentNewAlbumName)
        setEditingItemView(tile);

    const QString thumbnailError = album->thumbnailError();
    if (!thumbnailError.isEmpty()) {
        tile->setError(thumbnailError);
        return tile;
    }
    if (album->observerThumbnailLoading || !m_dataProvider)
        return tile;
    // No cover is requested while the page imports or exports. The loading flag stays down, so the
    // request can still be made when the tile is built again later.
    if (isImportingOrExporting()) {
        zvgridtiles::keepShownCover(tile, m_observedVisibleView, indexSet);
        return tile;
    }
    album->observerThumbnailLoading = true;
    m_observedVisibleView.insert(indexSet, tile);
    QPointer<ZVPhotoViewController> page(this);
    QPointer<IBCollectionView> grid(view);
    // The answer holds the album weakly, unlike the photo request, which keeps its item alive. If
    // the album is gone by then, there is no flag to clear and no tile to fill.
    std::weak_ptr<ZVViewModel> weakAlbum = album;
    m_dataProvider->loadThumbnailWithItemProcessCompletion(
        album, [](const QImage &) {},
        [page, grid, indexSet, weakAlbum, isGarbage, isStarAlbum](const QImage &image, const QString &error) {
            if (!page)
                return;
            onMainThread(page, [page, grid, indexSet, weakAlbum, isGarbage, isStarAlbum, image, error] {
                const ZVViewModelPtr album = weakAlbum.lock();
                if (page && album)
                    page->placeAlbumThumbnail(album, indexSet, grid, isGarbage, isStarAlbum, image, error);
            });
        });
    return tile;
}

void ZVPhotoViewController::placePhotoThumbnail(const ZVViewModelPtr &item, const IBSectionIndexSet &requested,
                                                IBCollectionView *grid, const QImage &image, const QString &error)
{
    // Cleared before the early return, so that a photo not found in the model now can be requested
    // again later.
    item->observerThumbnailLoading = false;
    // The requested place is a hint, because the photo may have moved or left the model while it
    // was loading. If it has left, the image is dropped.
    const std::optional<IBSectionIndexSet> present = gridIndexSetOfItem(item, requested);
    if (!present)
        return;
    if (ZVPhotoItemView *tile = tileShowingItem<ZVPhotoItemView>(m_observedVisibleView, grid, *present, item)) {
        tile->setImage(image);
        // An empty error text is passed on as nullopt, so a successful answer does not look like
        // an error without words.
        tile->setError(error.isEmpty() ? std::nullopt : std::optional<QString>(error));
        const auto visual = std::dynamic_pointer_cast<ZVVisualFile>(item->zvfile());
        // A tile without an image gets no star, even when the photo is marked.
        tile->setIsStar(!image.isNull() && visual && visual->starred());
        tile->update();
    }
}

void ZVPhotoViewController::placeAlbumThumbnail(const ZVViewModelPtr &album, const IBSectionIndexSet &requested,
                                                IBCollectionView *grid, bool isGarbage, bool isStarAlbum,
                                                const QImage &image, const QString &error)
{
    album->observerThumbnailLoading = false;
    const std::optional<IBSectionIndexSet> present = gridIndexSetOfItem(album, requested);
    if (!present)
        return;
    if (ZVPhotoAlbumItemView *tile =
            tileShowingItem<ZVPhotoAlbumItemView>(m_observedVisibleView, grid, *present, album)) {
        // Both marks below wait for a real image: after a failed load the overlay of the recycle
        // bin and the star of the star album stay off.
        const bool arrived = !image.isNull();
        tile->setImage(image);
        tile->setError(error.isEmpty() ? std::nullopt : std::optional<QString>(error));
        tile->setImageCoverVisable(arrived && isGarbage);
        tile->setIsStar(arrived && isStarAlbum);
        tile->update();
    }
}

ZVViewModelPtr ZVPhotoViewController::gridItemAtIndexSet(const IBSectionIndexSet &indexSet) const
{
    if (isShowingAlbumList())
        return std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel)->itemForIndex(indexSet.itemIndex());
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        return album->itemForSectionAndIndex(indexSet.sectionIndex(), indexSet.itemIndex());
    return {};
}

std::optional<IBSectionIndexSet> ZVPhotoViewController::gridIndexSetOfItem(const ZVViewModelPtr &item,
                                                                           const IBSectionIndexSet &hint) const
{
    if (isShowingAlbumList()) {
        const ZVPhotoAlbumsViewModelPtr &albums = std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel);
        if (albums->itemForIndex(hint.itemIndex()) == item)
            return hint;
        // Reached when the album is no longer at the hinted place. The result is empty if the
        // search does not find it, and callers then drop their answer.
        return albums->indexSetForItem(std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item));
    }
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel()) {
        // Most answers find their item where it was asked for; the search is
        // for a model that changed meanwhile.
        if (album->itemForSectionAndIndex(hint.sectionIndex(), hint.itemIndex()) == item)
            return hint;
        return album->indexSetForItem(item);
    }
    return std::nullopt;
}

QString ZVPhotoViewController::garbageRemainCaption(qint64 dateTrashed)
{
    // dateTrashed is in seconds since the epoch. With a keep time of 30 days, 10 whole days leave
    // 20, 29 leave 1 and take the singular text, and 30 or more give "To delete".
    const qint64 days =
        ZVPhotoLocalDataProvider::wholeDaysBetween(QDateTime::fromSecsSinceEpoch(dateTrashed), platform::Clock::now());
    if (days >= GarbageKeepDays)
        return platform::L(QStringLiteral("To delete"));
    // A negative count means a trash date ahead of the clock. The full keep time is shown then,
    // not a number above it.
    const qint64 left = days < 0 ? GarbageKeepDays : GarbageKeepDays - days;
    const QString format = platform::L(left == 1 ? QStringLiteral("Remain %@ day") : QStringLiteral("Remain %@ days"));
    return QString(format).replace(QStringLiteral("%@"), QString::number(left));
}

// ---- Delegate ----

void ZVPhotoViewController::collectionViewDidRemoveItemViewIndexSet(IBCollectionView *view,
                                                                    IBCollectionItemView *itemView,
                                                                    const IBSectionIndexSet &indexSet)
{
    (void)view, (void)itemView;
    zvgridtiles::stopWaitingForThumbnail(gridItemAtIndexSet(indexSet), m_observedVisibleView, indexSet);
}

void ZVPhotoViewController::collectionViewSelectionDidChange(IBCollectionView *view)
{
    (void)view;
    validationButtons();
}

void ZVPhotoViewController::collectionViewDidClickItemView(IBCollectionView *view, const IBSectionIndexSet &indexSet)
{
    (void)view, (void)indexSet;
}

void ZVPhotoViewController::collectionViewDidDoubleClickItemView(IBCollectionView *view,
                                                                 const IBSectionIndexSet &indexSet)
{
    (void)view;
    if (isShowingAlbumList()) {
        // The shared pointer is copied out because doubleClickItem may change the current model,
        // and the album is needed again after it.
        const ZVPhotoAlbumViewModelPtr album =
            std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel)->itemForIndex(indexSet.itemIndex());
        if (!album)
            return;
        doubleClickItem(album);
        // The alert is modal, so it comes after the album has been opened. It appears for the
        // recycle bin while a local deletion is still running.
        if (uniPathOf(album) == garbageUniPath() && ZVPhotoHandlingFlag::shareInstance()->isHandlingLocalDel()) {
            ZVAlert alert;
            alert.setMessageText(platform::L(QStringLiteral("Loading garbage data")));
            alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
            alert.runModal();
        }
        return;
    }
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel()) {
        if (const ZVViewModelPtr item = album->itemForSectionAndIndex(indexSet.sectionIndex(), indexSet.itemIndex()))
            doubleClickItem(item);
    }
}

QMenu *ZVPhotoViewController::collectionViewMenuIndextSet(IBCollectionView *view, const IBSectionIndexSet &indexSet)
{
    (void)view, (void)indexSet;
    return rightClickMenu();
}

QMenu *ZVPhotoViewController::collectionViewMenu(IBCollectionView *view)
{
    (void)view;
    const ZVViewModelPtr folder = currentDirectory();
    ZVDeviceClient *device = client();
    // The empty space of a system folder gets no menu. Without a client or a folder the question
    // cannot be asked, and the menu is built.
    if (device && folder && device->isSystemFileWithFile(folder->zvfile()))
        return nullptr;
    // The page owns this menu. The next call deletes it and puts a new one in its place, so the
    // returned pointer must not be kept beyond that.
    m_emptySpaceMenu.reset(clickEmptyMenu(), [](QMenu *menu) { delete menu; });
    return m_emptySpaceMenu.get();
}

// ---- Page services ----

bool ZVPhotoViewController::isLocalDataProvider() const
{
    // qobject_cast gives null for a null provider as well, so with none set both this and
    // isPhoneDataProvider answer false, and the sidebar names below are empty.
    return qobject_cast<ZVPhotoLocalDataProvider *>(m_dataProvider) != nullptr;
}

bool ZVPhotoViewController::isPhoneDataProvider() const
{
    return qobject_cast<ZVPhotoPhoneDataProvider *>(m_dataProvider) != nullptr;
}

QString ZVPhotoViewController::pageSidebarURL() const
{
    if (isLocalDataProvider())
        return QStringLiteral("SidebarLocalPicture");
    if (isPhoneDataProvider())
        return QStringLiteral("SidebarPhonePicture");
    return {};
}

QString ZVPhotoViewController::sidebarBadgeKey() const
{
    if (isLocalDataProvider())
        return QStringLiteral("localPhotoBadge");
    if (isPhoneDataProvider())
        return QStringLiteral("phonePhotoBadge");
    return {};
}

ZVViewModelPtr ZVPhotoViewController::rootItem()
{
    // Built on the first call and kept, so later calls return the same object. It stays bound to
    // the data provider that was set at that moment.
    if (!m_rootItem) {
        auto root = ZVDirectoryFile::directoryWithPath(QStringLiteral("/"));
        root->setName(QStringLiteral("/allalbums"));
        m_rootItem = ZVViewModelDataProvider::initWithZVFileDataProvider(root, m_dataProvider);
    }
    return m_rootItem;
}

ZVViewModelPtr ZVPhotoViewController::fromMacDirectory()
{
    // Kept after the first call like the root item. The computer's folder lies under the mock root
    // directory, while the phone's path is asked from the client.
    if (!m_fromMacDirectory) {
        QString path;
        if (isLocalDataProvider()) {
            path = NSStringZVPath::stringByAppendingPathComponent(ZVImageAlbumVirtualAlbum::mockRootDirPath(),
                                                                  QStringLiteral("DCIM/FromMac/"));
        } else if (ZVDeviceClient *device = client()) {
            if (const ZVDirectoryFilePtr folder = device->fromMacDir())
                path = folder->path();
        }
        auto album = std::make_shared<ZVImageAlbum>(path);
        // scrollViewOffsetKey gives no key for the id -1, so no scroll offset is remembered under
        // this id.
        album->setAlbumId(-1);
        album->setName(NSStringZVPath::lastPathComponent(path));
        m_fromMacDirectory = ZVViewModelDataProvider::initWithZVFileDataProvider(album, m_dataProvider);
    }
    return m_fromMacDirectory;
}

void ZVPhotoViewController::cleanThumbnailObservers()
{
    // Forgets the waiting tiles but not the requests. Their answers still clear the loading flags
    // and can find a tile through the grid.
    if (!m_observedVisibleView.isEmpty())
        m_observedVisibleView.clear();
}

bool ZVPhotoViewController::isShowingGarbageAlbum() const
{
    // The first test keeps two null pointers, no opened album and no current one, from counting as
    // a match.
    return m_pmodelOpenedAlbum && currentAlbumModel() == m_pmodelOpenedAlbum &&
           uniPathOf(m_pmodelOpenedAlbum) == garbageUniPath();
}

bool ZVPhotoViewController::selectedItemsContainsAlbum() const
{
    // Looks at the model and not at the selection, so it is true on the album list even when
    // nothing is selected.
    return isShowingAlbumList();
}

bool ZVPhotoViewController::selectedItemsContainsVirtualAlbum() const
{
    if (!isShowingAlbumList())
        return false;
    const QStringList virtualPaths = ZVImageAlbumVirtualAlbum::virtualAlbumUniPaths();
    for (const ZVViewModelPtr &item : selectedViewModelItems())
        if (virtualPaths.contains(uniPathOf(item)))
            return true;
    return false;
}

// ---- Scroll offsets ----

std::optional<qint64> ZVPhotoViewController::scrollViewOffsetKey() const
{
    // The fixed keys are 2 for the album list, 0 for the entire album and 1 for the camera album.
    // They are tested before the ids, so these albums keep their keys whatever ids they carry.
    if (isShowingAlbumList())
        return 2;
    const ZVPhotoAlbumViewModelPtr album = currentAlbumModel();
    if (!album)
        return std::nullopt;
    if (m_pmodelAlbums && album == m_pmodelAlbums->entireAlbum())
        return 0;
    if (m_pmodelAlbums && album == m_pmodelAlbums->totalCameraAlbum())
        return 1;
    const qint64 albumId = album->albumId();
    // Without a key, saving and restoring both leave the grid as it is.
    if (albumId == -1)
        return std::nullopt;
    if (albumId >= 0 && albumId <= 2) {
        // An album without an id of its own (the computer library gives
        // none): keyed by its uniPath, below every key an id or the three
        // fixed models use, so albums never share a remembered offset.
        const QString uniPath = uniPathOf(album);
        if (uniPath.isEmpty())
            return std::nullopt;
        // The mask keeps the hash below 2^62, so it stays positive as a qint64 and the subtraction
        // cannot overflow. A hash of 0 gives -3 and one of 10 gives -13. Lower-casing lets paths
        // that differ in case alone share a key.
        return -3 - qint64(qHash(uniPath.toLower()) & 0x3fffffffffffffffULL);
    }
    return albumId;
}

void ZVPhotoViewController::saveScrollViewOffset()
{
    // The key comes from the model shown now, so this has to be called before the page changes its
    // model, and restoreScrollViewOffset after the change.
    const std::optional<qint64> key = scrollViewOffsetKey();
    if (!key || !m_gridView)
        return;
    const QPointF offset = m_gridView->scrollOffsetPoint();
    // Seventeen significant digits carry a double through text without loss. arg writes these
    // numbers with a decimal point whatever the locale, so the comma is free to separate the two.
    m_scrollViewOffsetCache.insert(*key,
                                   QStringLiteral("%1,%2").arg(offset.x(), 0, 'g', 17).arg(offset.y(), 0, 'g', 17));
}

void ZVPhotoViewController::restoreScrollViewOffset()
{
    const std::optional<qint64> key = scrollViewOffsetKey();
    if (!key || !m_gridView)
        return;
    const auto stored = m_scrollViewOffsetCache.constFind(*key);
    // A model without a stored offset starts at the top; otherwise the grid would keep the offset
    // of the model shown before.
    if (stored == m_scrollViewOffsetCache.constEnd()) {
        m_gridView->scrollToTop();
        return;
    }
    const QStringList parts = stored->split(QLatin1Char(','));
    bool xOk = false;
    bool yOk = false;
    const double x = parts.value(0).toDouble(&xOk);
    const double y = parts.value(1).toDouble(&yOk);
    if (parts.size() == 2 && xOk && yOk)
        m_gridView->scrollToOffsetPoint(QPointF(x, y));
    else
        m_gridView->scrollToTop();
}
