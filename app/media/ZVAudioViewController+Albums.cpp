// The music page's albums tab: the grid of album tiles with their artwork,
// the album detail that opens under an album's row, clicks, keys, menus,
// drops of songs onto the grid and albums dragged out into a folder; and the
// page's answers to the artists and genres views.

#include "media/ZVAudioViewController.h"

#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "common/TDSettingsKeys.h"
#include "content/ZVPageHost.h"
#include "media/ZVArtistListView.h"
#include "media/ZVAudioAlbumDetailView.h"
#include "media/ZVAudioAlbumItemView.h"
#include "media/ZVGenresView.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

using platform::L;

namespace {

const QString AlbumTileReuseIdentifier = QStringLiteral("__itemview__");
constexpr int AlbumPlayMenuTag = 1024;

// Web addresses and other URLs that are not local files are dropped, so a drag of nothing else
// gives an empty list, as does a null pointer.
QStringList localPathsOf(const QMimeData *data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

} // namespace

void ZVAudioViewController::buildAlbumsGrid()
{
    // Has to exist before applyAlbumsGridLayout(), which returns at once without it. The page owns
    // the manager; the grid only gets a plain pointer to it through the data source, so it must
    // live as long as the grid is used.
    m_sectionLayoutManager = std::make_unique<IBSectionViewLayoutManager>();
    setZoomLevel(35.0);
    applyAlbumsGridLayout();
    auto *grid = new IBCollectionView();
    grid->setObjectName(QStringLiteral("allAlbumsView"));
    grid->setDistinctSingleDoubleClick(false);
    grid->registerClassForViewReuseIdentifier<IBCollectionItemView>(AlbumTileReuseIdentifier);
    grid->registerForDraggedTypes({QStringLiteral("text/uri-list")});
    grid->setDataSource(this);
    grid->setDelegate(this);
    grid->hide();
    m_allAlbumsView = grid;
}

// Sets fixed sizes, in which three tiles side by side need 12 + 3 x 182 + 2 x 16 + 8 = 598. It can
// be called again at any time, as it only overwrites the manager's values.
void ZVAudioViewController::applyAlbumsGridLayout()
{
    IBSectionViewLayoutManager *manager = m_sectionLayoutManager.get();
    if (!manager)
        return;
    manager->setItemSize(QSizeF(182, 215));
    manager->setItemViewWSpacing(16);
    manager->setItemViewHSpacing(14);
    manager->setItemViewMarginMinX(12);
    manager->setItemViewMarginMaxX(8);
    manager->setItemViewMarginMaxY(0);
    manager->setItemViewMarginMinY(0);
    manager->setSectionHeaderViewHeight(20);
    manager->setSectionBottomViewHeight(20);
}

// Only forgets which tiles are waiting. The loads themselves go on, and a picture that arrives
// later finds no tile unless the reload has entered a new one for its position.
void ZVAudioViewController::cleanThumbnailObservers()
{
    if (!m_observedVisibleView.isEmpty())
        m_observedVisibleView.clear();
}

ZVViewModelList ZVAudioViewController::allAlbumsViewSelectedItems() const
{
    ZVViewModelList items;
    if (!m_allAlbumsView)
        return items;
    QMutexLocker locker(&m_datalock);
    // The grid can still hold positions from before the list became shorter, so each is checked
    // against the array; those beyond its end are skipped. The lock is held for as long as the
    // array is read.
    for (const IBSectionIndexSet &pair : m_allAlbumsView->selectedItemIndexSets())
        if (pair.itemIndex() >= 0 && pair.itemIndex() < m_allAlbumArray.size())
            items.append(m_allAlbumArray.at(pair.itemIndex()));
    return items;
}

ZVViewModelList ZVAudioViewController::allArtistsViewSelectedItem() const
{
    return m_allArtistsView ? m_allArtistsView->selectModels() : ZVViewModelList();
}

// Opens albums up into the files of their songs, while any other model gives its own file. The
// order is kept and duplicates stay: an album selected together with one of its own songs yields
// that file twice.
ZVFileList ZVAudioViewController::songFilesOf(const ZVViewModelList &items)
{
    ZVFileList files;
    for (const ZVViewModelPtr &item : items) {
        if (const auto album = std::dynamic_pointer_cast<ZVAudioAlbumViewModel>(item)) {
            for (const ZVAudioAlbumViewModel::Song &entry : album->songs()) {
                if (const auto *file = std::get_if<ZVFilePtr>(&entry))
                    files.append(*file);
                else if (const auto *song = std::get_if<ZVAudioViewModelPtr>(&entry))
                    files.append((*song)->zvfile());
            }
        } else if (item && item->zvfile()) {
            files.append(item->zvfile());
        }
    }
    return files;
}

// Reloads the tiles while keeping the user's place. With an album open, the album is found again
// by its name, its detail refilled and its tile selected; otherwise the earlier selection is put
// back, album by album.
void ZVAudioViewController::reloadAllAlbumsView()
{
    if (!m_allAlbumsView)
        return;
    const ZVViewModelList remembered = allAlbumsViewSelectedItems();
    cleanThumbnailObservers();
    m_allAlbumsView->reloadData();
    if (m_expandedAlbumViewModel && m_albumDetailView) {
        const QString name = m_expandedAlbumViewModel->name();
        for (const ZVAudioAlbumViewModelPtr &album : std::as_const(m_allAlbumArray)) {
            // An open album of 12 songs whose namesake in the array now has 11 is exchanged for
            // that model, so the detail shows the current songs. With equal counts the model
            // already held is kept.
            if (album->name() == name && album->numberOfSongs() != m_expandedAlbumViewModel->numberOfSongs()) {
                m_expandedAlbumViewModel = album;
                break;
            }
        }
        // The album of that name may be gone: the detail then stays closed
        // and the grid is never asked for a position outside the list.
        const std::optional<qsizetype> position = expandedAlbumPosition(m_allAlbumArray, name);
        if (position) {
            m_albumDetailView->tableViewReloadDataWithModel(m_expandedAlbumViewModel);
            const IBSectionIndexSet pair(0, *position);
            m_allAlbumsView->updateExpandExtensionViewWithIndexSet(pair);
            m_allAlbumsView->selectItemWithIndexSet(pair);
            return;
        }
        // The detail is collapsed before the two members are cleared, because the handler for a
        // collapsed detail still uses them to reset the tile and the picked songs.
        m_allAlbumsView->collapseExtension();
        m_expandedAlbumViewModel.reset();
        m_expandedAlbumItemView = nullptr;
        return;
    }
    if (!m_expandedAlbumViewModel)
        m_allAlbumsView->collapseExtension();
    QList<IBSectionIndexSet> again;
    for (const ZVViewModelPtr &item : remembered) {
        const auto album = std::dynamic_pointer_cast<ZVAudioAlbumViewModel>(item);
        // Shared pointers are compared by address, so only the very same model is found again. An
        // album that was rebuilt as a new object loses its selection.
        const qsizetype position = album ? m_allAlbumArray.indexOf(album) : -1;
        if (position >= 0)
            again.append(IBSectionIndexSet(0, position));
    }
    if (!again.isEmpty())
        m_allAlbumsView->selectItemWithIndexSets(again);
}

// ---- Data source ----

quint64 ZVAudioViewController::collectionViewItemCountSectionIndex(IBCollectionView *view, qint64 section)
{
    (void)view;
    (void)section;
    // All albums form one section, which is why the index sets made in these methods have 0 as
    // their section.
    return quint64(m_allAlbumArray.size());
}

IBSectionViewLayoutManager *ZVAudioViewController::collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *,
                                                                                                  qint64)
{
    return m_sectionLayoutManager.get();
}

IBCollectionItemView *ZVAudioViewController::collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                                                const IBSectionIndexSet &indexSet)
{
    // A position the array no longer covers gets no tile; the other methods that take a position
    // make the same test before they read the array.
    if (indexSet.itemIndex() < 0 || indexSet.itemIndex() >= m_allAlbumArray.size())
        return nullptr;
    QWidget *pooled = view->dequeueReusableViewWithIdentifier(AlbumTileReuseIdentifier);
    // The grid's pool is registered with the general item class, so the view that comes back may
    // be no album tile. Such a view is discarded and a real tile made, which carries the
    // identifier so that it can be pooled and reused later.
    auto *tile = qobject_cast<ZVAudioAlbumItemView *>(pooled);
    if (!tile) {
        if (pooled)
            pooled->deleteLater();
        tile = new ZVAudioAlbumItemView;
        tile->setReuseIdentifier(AlbumTileReuseIdentifier);
        ZVLogger::debug(QStringLiteral("new album item view"));
    }
    const ZVAudioAlbumViewModelPtr album = m_allAlbumArray.at(indexSet.itemIndex());
    tile->setRepresentedObject(album);
    tile->setNumber(quint64(album->numberOfSongs()));
    tile->setTitle(album->shownName());
    // A reused tile still holds the picture of the album it showed before, which must not appear
    // under the new title.
    tile->setImage(QImage());
    // The tile waits for the album's picture. A picture already on its way
    // (asked for by the tile this one replaces in a reload) comes to it too.
    m_observedVisibleView.insert(indexSet, tile);
    // The flag allows one load at a time for each album; a further tile is only entered above and
    // waits for the same picture. It is cleared when the picture arrives or when the tile is
    // removed.
    if (!album->observerThumbnailLoading) {
        album->observerThumbnailLoading = true;
        // The load can outlast both the album and the page. Neither is kept alive by the callback,
        // which checks both before it uses them.
        std::weak_ptr<ZVAudioAlbumViewModel> weak = album;
        QPointer<ZVAudioViewController> page(this);
        album->loadThumbnailWithCallBack([weak, page](const QImage &image, bool error) {
            // Tiles are only ever touched on the main thread.
            platform::Dispatch::main(
                [weak, page, image, error] {
                    const ZVAudioAlbumViewModelPtr loaded = weak.lock();
                    if (!loaded || !page)
                        return;
                    // Cleared before the tile is looked up, so the album can be loaded again later
                    // even when no tile is waiting for this picture.
                    loaded->observerThumbnailLoading = false;
                    // The position is looked up anew, since the array may have changed during the
                    // load: an album that was at 4 when the load began can be at 2 now, or gone,
                    // in which case the picture is dropped.
                    const qsizetype position = page->m_allAlbumArray.indexOf(loaded);
                    if (position < 0)
                        return;
                    const IBSectionIndexSet pair(0, position);
                    ZVAudioAlbumItemView *shown = page->m_observedVisibleView.value(pair);
                    // A tile that shows another album by now keeps its picture.
                    if (shown && shown->representedObject() == loaded) {
                        shown->setImage(image);
                        // A set optional tells the tile that the load failed; nullopt takes back
                        // the error of an earlier attempt.
                        shown->setError(error ? std::optional<QString>(QString()) : std::nullopt);
                        shown->update();
                    }
                    page->m_observedVisibleView.remove(pair);
                },
                page.data());
        });
    }
    return tile;
}

void ZVAudioViewController::collectionViewDidRemoveItemViewIndexSet(IBCollectionView *view,
                                                                    IBCollectionItemView *itemView,
                                                                    const IBSectionIndexSet &indexSet)
{
    (void)view;
    (void)itemView;
    if (indexSet.itemIndex() < 0 || indexSet.itemIndex() >= m_allAlbumArray.size())
        return;
    const ZVAudioAlbumViewModelPtr album = m_allAlbumArray.at(indexSet.itemIndex());
    // Only an unfinished load needs care here. It is cancelled and its flag cleared, so that the
    // next tile for this album starts a new load; without that the album would count as loading
    // and its tile would wait for nothing.
    if (album->observerThumbnailLoading) {
        m_observedVisibleView.remove(indexSet);
        album->cancelLoadThumbnail();
        album->observerThumbnailLoading = false;
    }
}

// ---- Clicks, selection, menus, keys ----

void ZVAudioViewController::collectionViewDidDoubleClickItemView(IBCollectionView *view,
                                                                 const IBSectionIndexSet &indexSet)
{
    (void)view;
    if (indexSet.itemIndex() < 0 || indexSet.itemIndex() >= m_allAlbumArray.size())
        return;
    const ZVAudioAlbumViewModelPtr album = m_allAlbumArray.at(indexSet.itemIndex());
    ZVPageHost *host = mainWindowController();
    // With the player bar already there, the album can be played at once.
    if (host && host->hasAudioUI()) {
        doubleClickItem(album);
        return;
    }
    // The bar is about to appear: the play waits for the window to make room.
    QPointer<ZVAudioViewController> page(this);
    // The delayed call holds the album itself, which therefore survives a reload during the wait,
    // but only watches the page, which may be closed by then.
    platform::Dispatch::after(
        400,
        [page, album] {
            if (page)
                page->doubleClickItem(album);
        },
        this);
}

void ZVAudioViewController::collectionViewSelectionDidChange(IBCollectionView *view)
{
    // The detail belongs to a single album, so it closes as soon as a second one is selected.
    if (view->selectedItemIndexSets().size() > 1)
        view->collapseExtension();
    validationButtons();
}

QMenu *ZVAudioViewController::collectionViewMenuIndextSet(IBCollectionView *view, const IBSectionIndexSet &indexSet)
{
    (void)view;
    (void)indexSet;
    QMenu *menu = rightClickMenu();
    insertPlayItem(menu, AlbumPlayMenuTag);
    return menu;
}

QMenu *ZVAudioViewController::collectionViewMenu(IBCollectionView *view)
{
    (void)view;
    ZVDeviceClient *device = client();
    // A null menu means that none is shown, which is the case in a system folder of the phone.
    // Without a device or a current folder the test does not apply and the usual menu comes up.
    if (device && m_currentViewModel && device->isSystemFileWithFile(m_currentViewModel->zvfile()))
        return nullptr;
    return clickEmptyMenu();
}

void ZVAudioViewController::deselectExtensionView(IBCollectionItemView *itemView)
{
    (void)itemView;
    if (m_albumDetailView)
        m_albumDetailView->deselectAll(nullptr);
}

void ZVAudioViewController::collectionViewDidKeyDownEvent(IBCollectionView *view, QKeyEvent *event)
{
    // On macOS the arrow keys carry the keypad flag. It is masked out first, because the exact
    // comparison for commandOnly would otherwise fail for them.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // "command" also holds when further modifiers are down, "commandOnly" does not: with Shift
    // added, V still pastes, but Down no longer opens the album. On macOS Qt's control modifier is
    // the Command key.
    const bool command = modifiers & Qt::ControlModifier;
    const bool commandOnly = modifiers == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_C:
        if (command && !selectedViewModelItems().isEmpty())
            exportMenuAction(nullptr);
        break;
    case Qt::Key_V:
        if (command)
            paste(nullptr);
        break;
    case Qt::Key_Down:
        if (commandOnly) {
            const ZVViewModelList selection = allAlbumsViewSelectedItems();
            const auto album =
                selection.isEmpty() ? nullptr : std::dynamic_pointer_cast<ZVAudioAlbumViewModel>(selection.first());
            const qsizetype position = album ? m_allAlbumArray.indexOf(album) : -1;
            if (position >= 0)
                view->expandExtensionWithIndexSet(IBSectionIndexSet(0, position));
        }
        break;
    case Qt::Key_Up:
        if (commandOnly)
            view->collapseExtension();
        break;
    default:
        break;
    }
}

// ---- The album detail ----

std::optional<double> ZVAudioViewController::collectionViewExpensionHeightIndexSet(IBCollectionView *view,
                                                                                   const IBSectionIndexSet &indexSet)
{
    if (indexSet.itemIndex() < 0 || indexSet.itemIndex() >= m_allAlbumArray.size())
        return 0.0;
    // The height follows from the viewport's width and the number of songs, so an answer is valid
    // only until one of the two changes; reloadAllAlbumsView() has the grid update the detail for
    // that reason.
    return ZVAudioAlbumDetailView::viewHeightForWidthNumberOfItems(
        view->viewport()->width() + 4, m_allAlbumArray.at(indexSet.itemIndex())->numberOfSongs());
}

QWidget *ZVAudioViewController::collectionViewExpensionViewWithIndexSet(IBCollectionView *view,
                                                                        const IBSectionIndexSet &indexSet)
{
    if (indexSet.itemIndex() < 0 || indexSet.itemIndex() >= m_allAlbumArray.size())
        return nullptr;
    // Null when the grid has no album tile at that position, so every later use tests it first.
    m_expandedAlbumItemView = qobject_cast<ZVAudioAlbumItemView *>(view->itemViewWithIndexSet(indexSet));
    if (m_expandedAlbumItemView)
        m_expandedAlbumItemView->setLoseFocus(false);
    // Set before the detail is made or refilled, as both take their songs from this member.
    // Exporting, deleting and reloading also read it to learn which album is open.
    m_expandedAlbumViewModel = m_allAlbumArray.at(indexSet.itemIndex());
    ZVLogger::debug(
        QStringLiteral("self.expandedAlbumViewModel=%1 songs").arg(m_expandedAlbumViewModel->numberOfSongs()));
    // The detail view is made for the first album opened and kept; later albums only refill it.
    if (m_albumDetailView)
        m_albumDetailView->tableViewReloadDataWithModel(m_expandedAlbumViewModel);
    else
        m_albumDetailView =
            new ZVAudioAlbumDetailView(QRectF(0, 0, view->width(), 100), m_expandedAlbumViewModel, this, view);
    return m_albumDetailView;
}

void ZVAudioViewController::collectionViewWillExpandExpensionWithIndexSet(IBCollectionView *view,
                                                                          const IBSectionIndexSet &indexSet)
{
    (void)view;
    (void)indexSet;
    if (m_expandedAlbumItemView)
        m_expandedAlbumItemView->setLoseFocus(false);
}

void ZVAudioViewController::collectionViewDidCollapseExpensionWithIndexSet(IBCollectionView *view,
                                                                           const IBSectionIndexSet &indexSet)
{
    (void)view;
    (void)indexSet;
    if (m_expandedAlbumItemView) {
        m_expandedAlbumItemView->setLoseFocus(false);
        if (m_expandedAlbumItemView->parentWidget())
            m_expandedAlbumItemView->parentWidget()->update();
    }
    // The picked songs are stored in the album model, which lives on in the array. They are
    // cleared before the member is dropped, or else they could count as picked again the next time
    // this album is opened.
    if (m_expandedAlbumViewModel)
        m_expandedAlbumViewModel->setSelectedSongs({});
    m_expandedAlbumItemView = nullptr;
    m_expandedAlbumViewModel.reset();
    // Comes last, so that the delete button and the status label are judged with no album open.
    validationButtons();
}

// ---- Drops and drags ----

std::optional<Qt::DropAction> ZVAudioViewController::collectionViewDraggingEntered(IBCollectionView *view,
                                                                                   QDropEvent *info)
{
    (void)view;
    if (info->mimeData() && info->mimeData()->hasUrls()) {
        // The answer is kept in a member, because collectionViewDraggingUpdatedWithIndexSet()
        // returns it at every move without searching the files again. One audio file among the
        // dragged ones is enough for a copy.
        m_dropOperation = Qt::IgnoreAction;
        const QStringList paths = localPathsOf(info->mimeData());
        if (!paths.isEmpty() && !findAllAudios(paths).isEmpty())
            m_dropOperation = Qt::CopyAction;
    }
    return m_dropOperation;
}

std::optional<Qt::DropAction>
ZVAudioViewController::collectionViewDraggingUpdatedWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                                                 const std::optional<IBSectionIndexSet> &indexSet)
{
    (void)info;
    // The mark of the previous move is taken off first, so no more than one tile is marked as the
    // target at a time.
    if (m_lastDropItemView) {
        m_lastDropItemView->setDropOn(false);
        m_lastDropItemView = nullptr;
    }
    if (indexSet) {
        auto *tile = qobject_cast<ZVAudioAlbumItemView *>(view->itemViewWithIndexSet(indexSet));
        const ZVViewModelPtr model = tile ? tile->representedObject() : nullptr;
        ZVDeviceClient *device = client();
        if (model && model->isDir() && !std::dynamic_pointer_cast<ZVAudioAlbumViewModel>(model) && device &&
            !device->isSystemFileWithFile(model->zvfile())) {
            tile->setDropOn(true);
            m_lastDropItemView = tile;
        }
    }
    return m_dropOperation;
}

void ZVAudioViewController::collectionViewDraggingExited(IBCollectionView *view, QDragLeaveEvent *info)
{
    (void)view;
    (void)info;
    // Back to refusing, so the permission given to this drag does not carry over to the next one.
    m_dropOperation = Qt::IgnoreAction;
    if (m_lastDropItemView) {
        m_lastDropItemView->setDropOn(false);
        m_lastDropItemView = nullptr;
    }
}

std::optional<bool>
ZVAudioViewController::collectionViewPerformDragOperationWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                                                      const std::optional<IBSectionIndexSet> &indexSet)
{
    // A drop ends the drag without a leave event, so the mark on the tile has to be removed here
    // too.
    if (m_lastDropItemView) {
        m_lastDropItemView->setDropOn(false);
        m_lastDropItemView = nullptr;
    }
    if (!info->mimeData() || !info->mimeData()->hasUrls())
        return false;
    const QStringList paths = localPathsOf(info->mimeData());
    if (paths.isEmpty())
        return false;
    // The songs go into the page's current directory unless they are dropped on a tile that stands
    // for a folder and not for an album.
    ZVViewModelPtr destination = currentDirectory();
    if (indexSet) {
        auto *tile = qobject_cast<ZVAudioAlbumItemView *>(view->itemViewWithIndexSet(indexSet));
        const ZVViewModelPtr model = tile ? tile->representedObject() : nullptr;
        if (model && model->isDir() && !std::dynamic_pointer_cast<ZVAudioAlbumViewModel>(model))
            destination = model;
    }
    // Searched again in the dropped paths, since the check on entering kept only its yes or no.
    // Files that are not audio are left behind without a message.
    const QStringList audio = findAllAudios(paths);
    if (audio.isEmpty() || !destination)
        return false;
    QList<QUrl> urls;
    for (const QString &path : audio)
        urls.append(QUrl::fromLocalFile(path));
    doImportToDirCallback(urls, destination, [](const platform::Error &, const QStringList &) {});
    // True says that the import was handed on, not that it succeeded; the result goes to the
    // callback, which ignores it.
    return true;
}

std::optional<QStringList> ZVAudioViewController::collectionViewDragPromisedFilesOfTypes(IBCollectionView *view)
{
    (void)view;
    return QStringList{QStringLiteral("text/uri-list")};
}

std::optional<QStringList>
ZVAudioViewController::collectionViewNamesOfPromisedFilesDroppedAtDestination(IBCollectionView *view,
                                                                              const QUrl &destination)
{
    (void)view;
    // A drag hands files from a folder of its own and cannot tell where they
    // went, so an album drag always fetches the selected albums' songs.
    return namesOfFilesFetchedToDestination(songFilesOf(selectedViewModelItems()), destination);
}

// ---- Artists and genres ----

void ZVAudioViewController::makeGenresView()
{
    // The page's own view must exist by now, as the new one starts with its size. The page serves
    // both as the delegate and as the controller of this view.
    m_allGenresView = new ZVGenresView(QRectF(QPointF(0, 0), QSizeF(view()->size())));
    m_allGenresView->setDelegate(this);
    m_allGenresView->setClient(client());
    m_allGenresView->setAudioViewController(this);
}

void ZVAudioViewController::artistListViewSelectionDidChanged(QObject *view)
{
    (void)view;
    // The artists view keeps its selection itself, and allArtistsViewSelectedItem() reads it from
    // there, so only the button and the label need refreshing.
    validationButtons();
}

void ZVAudioViewController::genresViewSelectionDidChanged(QObject *view)
{
    (void)view;
    validationButtons();
}
