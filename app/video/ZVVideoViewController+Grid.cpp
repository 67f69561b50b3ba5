// The video page's grid: data source and delegate, tiles and thumbnails, the
// status line, the empty view, scroll offsets per tab, layout and keys.

#include "video/ZVVideoViewController.h"

#include "photos/browser/ZVGridTiles.h"
#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "video/ZVVideoItemView.h"

#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSString+Format.h"
#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/ZVNavbarView.h"
#include "Views/ZVPathView.h"
#include "common/ZVCollectionSectionView.h"
#include "content/ZVQuickLookPanel.h"
#include "content/ZVWindowBottomStatusView.h"
#include "platform/Geometry.h"
#include "platform/Localization.h"
#include "zorviacore/ZVVisualFile.h"

#include <QKeyEvent>
#include <QPointer>
#include <cmath>

namespace {

using zvgridtiles::dequeuedView;

// Takes a frame measured from the parent's bottom left corner and sets it in Qt's top-left
// coordinates. parentHeight has to be the height of the widget the view sits in: the root for the
// grid and the path bar, the navigation bar for its buttons. A frame at y 20, 25 high, in a parent
// 60 high lands 60 - 20 - 25 = 15 below the top. A null view is skipped.
void setBottomLeftFrame(QWidget *view, const QRectF &frame, qreal parentHeight)
{
    if (view)
        view->setGeometry(platform::Geometry::flipped(frame, parentHeight).toRect());
}

// Writes a scroll offset for m_scrollViewOffsetCache, for example "{0, 350}". The %1 form ignores
// the user's locale, so a decimal comma can't get mixed up with the comma between the two numbers,
// at which pointFromText splits.
QString pointText(const QPointF &point)
{
    return QStringLiteral("{%1, %2}").arg(point.x()).arg(point.y());
}

// Reads pointText's form back: "{0, 350}" loses its braces and splits into "0" and " 350", giving
// (0, 350). Text without exactly two parts gives the origin, and a part that is no number counts
// as 0.
QPointF pointFromText(const QString &text)
{
    QString inner = text;
    inner.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    const QStringList parts = inner.split(QLatin1Char(','));
    if (parts.size() != 2)
        return {};
    return QPointF(parts.at(0).trimmed().toDouble(), parts.at(1).trimmed().toDouble());
}

} // namespace

// ---------------------------------------------------------------- reloading the grid

void ZVVideoViewController::reloadGrid()
{
    if (isShowingAlbumList())
        pathView()->setPath(QStringLiteral("/"));
    // No lock: a reload asked for from inside a reload (the grid asks the
    // page while it reloads, and the page may answer with a reload) is run
    // right after the one in progress instead of waiting on it.
    if (m_reloadingGrid) {
        m_reloadGridAgain = true;
        return;
    }
    m_reloadingGrid = true;
    // Runs once more when a reload was asked for meanwhile. Several requests during one pass set
    // the same flag and cost one further pass, which counts the items afresh and so sees the
    // newest model.
    do {
        // Cleared before the work starts, so that a request arriving during this pass is still set
        // at the loop's test; cleared after it, that request would be lost.
        m_reloadGridAgain = false;
        // The waiting tiles are noted by place, and a place may hold another item after the
        // reload. A load still running then finds its tile through the grid in placeThumbnail.
        cleanThumbnailObservers();
        qint64 count = 0;
        // An album divided into sections is counted across them; a flat one reports no sections
        // and is asked for section 0. Without a model the count stays 0 and the empty view comes
        // up.
        if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
            count = album->sectionNumber() > 0 ? album->totalItemNumber() : album->itemNumberForSection(0);
        else if (isShowingAlbumList())
            count = std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel)->itemNumberForSection(0);
        if (count > 0) {
            hideEmptyDataView();
            if (m_gridView)
                m_gridView->reloadData();
        } else {
            showEmptyDataView();
        }
    } while (m_reloadGridAgain);
    m_reloadingGrid = false;
}

void ZVVideoViewController::cleanThumbnailObservers()
{
    if (!m_observedVisibleView.isEmpty())
        m_observedVisibleView.clear();
}

// ---------------------------------------------------------------- data source

std::optional<quint64> ZVVideoViewController::collectionViewSectionCount(IBCollectionView *view)
{
    (void)view;
    // A flat album answers 0 here, though section 0 still has an item count below. The clamp
    // matters because of the unsigned result: -1 would turn into 18446744073709551615.
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        return quint64(std::max<qint64>(album->sectionNumber(), 0));
    return 0;
}

quint64 ZVVideoViewController::collectionViewItemCountSectionIndex(IBCollectionView *view, qint64 section)
{
    (void)view;
    // The album list is one flat run of items, so the section asked for plays no part; an opened
    // album is asked for that very section.
    if (isShowingAlbumList())
        return quint64(
            std::max<qint64>(std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel)->itemNumberForSection(0), 0));
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        return quint64(std::max<qint64>(album->itemNumberForSection(section), 0));
    return 0;
}

IBCollectionSectionView *ZVVideoViewController::collectionViewSectionViewWithIndex(IBCollectionView *view,
                                                                                   qint64 section)
{
    const ZVPhotoAlbumViewModelPtr album = currentAlbumModel();
    // Null means no header, which is the answer for the album list and for an album without
    // sections.
    if (!album || album->sectionNumber() <= 0)
        return nullptr;
    auto *sectionView = dequeuedView<ZVCollectionSectionView>(view, SectionViewReuseIdentifier);
    sectionView->setSectionTitle(album->titleLabelForSection(section));
    return sectionView;
}

// The managers stay owned by the page; the grid receives plain pointers it must not delete.
IBSectionViewLayoutManager *
ZVVideoViewController::collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *view, qint64 section)
{
    (void)view, (void)section;
    return isShowingAlbumList() ? m_albumsectionLayoutManager.get() : m_sectionLayoutManager.get();
}

IBCollectionItemView *ZVVideoViewController::collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                                                const IBSectionIndexSet &indexSet)
{
    if (isShowingAlbumList())
        return albumItemViewWithIndexSet(view, indexSet);
    if (currentAlbumModel())
        return videoItemViewWithIndexSet(view, indexSet);
    return nullptr;
}

// The one way from a place in the grid to its model. Tiles, double clicks and removed tiles all go
// through it, so they agree on what a place holds. Null comes back when neither an album nor the
// album list is shown.
ZVViewModelPtr ZVVideoViewController::gridItemAtIndexSet(const IBSectionIndexSet &indexSet) const
{
    if (isShowingAlbumList())
        return std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel)->itemForIndex(indexSet.itemIndex());
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        return album->itemForSectionAndIndex(indexSet.sectionIndex(), indexSet.itemIndex());
    return {};
}

// Fills in what is known at once and returns the tile without waiting for its picture;
// placeThumbnail brings that later. A place without a model gives null.
ZVVideoItemView *ZVVideoViewController::videoItemViewWithIndexSet(IBCollectionView *view,
                                                                  const IBSectionIndexSet &indexSet)
{
    const ZVViewModelPtr item = gridItemAtIndexSet(indexSet);
    if (!item)
        return nullptr;
    auto *tile = dequeuedView<ZVVideoItemView>(view, ItemViewReuseIdentifier);
    tile->setIsPanorama(item->isPanoramaImage());
    tile->setRepresentedObject(item);
    tile->setDuration(NSStringFormat::formatVideoDuration(item->duration()));
    // A failure already known ends the work here, so no second load is asked for. The text shown
    // is the media id, a space and the error, and is set for files that are a ZVVisualFile.
    const QString error = item->thumbnailError();
    if (!error.isEmpty()) {
        if (const auto visual = std::dynamic_pointer_cast<ZVVisualFile>(item->zvfile()))
            tile->setError(QStringLiteral("%1 %2").arg(visual->mediaId()).arg(error));
        return tile;
    }
    // One load per item at a time. This tile isn't noted as waiting; when the running load ends,
    // placeThumbnail asks the grid for the tile at the requested place.
    if (item->observerThumbnailLoading)
        return tile;
    // The flag and the waiting tile are set before the load starts, in case the callback runs
    // straight away. Set afterwards, the flag would stay true with no load running, and later
    // tiles of this video would never ask for a picture.
    item->observerThumbnailLoading = true;
    m_observedVisibleView.insert(indexSet, tile);
    // The load may outlast both the page and the video. The callback holds neither alive and does
    // nothing once one of them is gone.
    QPointer<ZVVideoViewController> page(this);
    std::weak_ptr<ZVViewModel> weakItem = item;
    item->loadThumbnailWithCallBack([page, weakItem, indexSet](const QImage &image, const QString &error) {
        const ZVViewModelPtr model = weakItem.lock();
        if (page && model)
            page->placeThumbnail(model, indexSet, image, error);
    });
    return tile;
}

ZVPhotoAlbumItemView *ZVVideoViewController::albumItemViewWithIndexSet(IBCollectionView *view,
                                                                       const IBSectionIndexSet &indexSet)
{
    const ZVViewModelPtr model = gridItemAtIndexSet(indexSet);
    const auto album = std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(model);
    if (!album)
        return nullptr;
    auto *tile = dequeuedView<ZVPhotoAlbumItemView>(view, ItemViewReuseIdentifier);
    tile->setRepresentedObject(album);
    tile->setTitle(album->displayname());
    tile->setNumber(quint64(album->childrenViewModels().size()));
    // The tile may have shown another album before. Its cover and error are wiped first, as the
    // returns below can leave the tile without a new one for some time.
    tile->setImage(QImage());
    tile->setError(std::nullopt);
    tile->setShowSdcardIcon(album->inSDCard());
    const QString error = album->thumbnailError();
    if (!error.isEmpty()) {
        tile->setError(error);
        return tile;
    }
    if (album->observerThumbnailLoading)
        return tile;
    // While a transfer runs no cover is loaded. The loading flag stays false, so a later request
    // for this album's tile can still start the load.
    if (isImportingOrExporting()) {
        zvgridtiles::keepShownCover(tile, m_observedVisibleView, indexSet);
        return tile;
    }
    album->observerThumbnailLoading = true;
    m_observedVisibleView.insert(indexSet, tile);
    QPointer<ZVVideoViewController> page(this);
    std::weak_ptr<ZVViewModel> weakAlbum = std::static_pointer_cast<ZVViewModel>(album);
    album->loadThumbnailWithCallBack([page, weakAlbum, indexSet](const QImage &image, const QString &error) {
        const ZVViewModelPtr model = weakAlbum.lock();
        if (page && model)
            page->placeThumbnail(model, indexSet, image, error);
    });
    return tile;
}

// Ends the loads of both tile kinds. It looks up where the item is now, takes the tile waiting
// there or else the grid's tile at the requested place, and writes to it if it still stands for
// the item. A video asked for at item 4 that moved to 5 because a new one came in ahead is looked
// up among the waiting tiles at 5.
void ZVVideoViewController::placeThumbnail(const ZVViewModelPtr &item, const IBSectionIndexSet &requested,
                                           const QImage &image, const QString &error)
{
    // Cleared ahead of the early returns, so an item whose result is dropped can be loaded again.
    item->observerThumbnailLoading = false;
    std::optional<IBSectionIndexSet> present;
    if (isShowingAlbumList()) {
        present = std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel)
                      ->indexSetForItem(std::dynamic_pointer_cast<ZVPhotoAlbumViewModel>(item));
    } else if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel()) {
        // The common case, an item that hasn't moved, is settled by one comparison; the album is
        // searched for it only when the place holds something else.
        present = album->itemForSectionAndIndex(requested.sectionIndex(), requested.itemIndex()) == item
                      ? std::optional<IBSectionIndexSet>(requested)
                      : album->indexSetForItem(item);
        // A video no longer shown gets nothing.
        if (!present)
            return;
    }
    // An album missing from the list keeps its requested place; the check of the tile's
    // represented object below then decides whether the cover may be drawn.
    const IBSectionIndexSet pair = present.value_or(requested);
    // Taking removes the entry as well, so a finished load leaves no tile waiting at this place.
    const QPointer<QWidget> waiting = m_observedVisibleView.take(pair);
    QWidget *tile = waiting ? waiting.data() : (m_gridView ? m_gridView->itemViewWithIndexSet(requested) : nullptr);
    const std::optional<QString> failure = error.isEmpty() ? std::nullopt : std::optional<QString>(error);
    if (auto *video = qobject_cast<ZVVideoItemView *>(tile)) {
        // The tile can have been handed to another item while the load ran; without this test it
        // would show the wrong picture.
        if (video->representedObject() != item)
            return;
        video->setImage(image);
        // Set on success too: no value clears an error left from before.
        video->setError(failure);
        video->update();
    } else if (auto *albumTile = qobject_cast<ZVPhotoAlbumItemView *>(tile)) {
        if (albumTile->representedObject() != item)
            return;
        albumTile->setImage(image);
        albumTile->setError(failure);
        albumTile->update();
    }
}

// ---------------------------------------------------------------- delegate

void ZVVideoViewController::collectionViewDidRemoveItemViewIndexSet(IBCollectionView *view,
                                                                    IBCollectionItemView *itemView,
                                                                    const IBSectionIndexSet &indexSet)
{
    (void)view, (void)itemView;
    zvgridtiles::stopWaitingForThumbnail(gridItemAtIndexSet(indexSet), m_observedVisibleView, indexSet);
}

void ZVVideoViewController::collectionViewSelectionDidChange(IBCollectionView *view)
{
    (void)view;
    validationButtons();
    // Existence is tested first, so a change of selection doesn't ask for the shared panel when
    // there is none.
    if (ZVQuickLookPanel::sharedPreviewPanelExists() && ZVQuickLookPanel::sharedPreviewPanel()->isVisible())
        reloadQuicklook();
}

void ZVVideoViewController::collectionViewDidDoubleClickItemView(IBCollectionView *view,
                                                                 const IBSectionIndexSet &indexSet)
{
    (void)view;
    if (const ZVViewModelPtr item = gridItemAtIndexSet(indexSet))
        doubleClickItem(item);
}

void ZVVideoViewController::collectionViewDidKeyDownEvent(IBCollectionView *view, QKeyEvent *event)
{
    (void)view;
    if (!event)
        return;
    // Keys of the number pad carry a modifier of their own. With it left in, Ctrl and the pad's
    // Down would fail the exact comparison for commandOnly.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool command = modifiers.testFlag(Qt::ControlModifier);
    // The letter keys accept further modifiers and the arrows don't: Ctrl+Shift+C still exports,
    // while Ctrl+Shift+Down does nothing.
    const bool commandOnly = modifiers == Qt::ControlModifier;
    const ZVViewModelList selection = selectedViewModelItems();
    switch (event->key()) {
    case Qt::Key_C:
        // Copy means export here: it goes through exportMenuAction and asks for a folder instead
        // of filling the clipboard.
        if (command && !selection.isEmpty())
            exportMenuAction(nullptr);
        break;
    case Qt::Key_V:
        if (command)
            paste(nullptr);
        break;
    case Qt::Key_Y:
        if (command && !selection.isEmpty())
            quickLookPreviewItemReload(selection.first(), false);
        break;
    case Qt::Key_Space:
        if (!selection.isEmpty())
            quickLookPreviewItemReload(selection.first(), false);
        break;
    case Qt::Key_I:
        if (!selection.isEmpty() && selection.first())
            ZVLogger::debug(selection.first()->description());
        break;
    case Qt::Key_Down:
        if (commandOnly && !selection.isEmpty())
            doubleClickItem(selection.first());
        break;
    case Qt::Key_Up:
        // Leads back to the album list, and just from an album held as m_pmodelAlbum; for the
        // albums of other tabs the key does nothing.
        if (commandOnly && currentAlbumModel() && currentAlbumModel() == m_pmodelAlbum)
            clickAlbumsItem(nullptr);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- status line and empty view

QString ZVVideoViewController::statusText() const
{
    qint64 total = 0;
    if (const ZVPhotoAlbumViewModelPtr album = currentAlbumModel())
        total = album->totalItemNumber();
    else if (isShowingAlbumList())
        total = std::get<ZVPhotoAlbumsViewModelPtr>(m_currentModel)->totalItemNumber();
    // The models found at the selected places: a selection the grid keeps
    // past a reload that emptied the list counts for nothing.
    const qint64 selected = selectedViewModelItems().size();
    const auto word = [](qint64 count) {
        return platform::Localization::stringForCount(qint64(count), QStringLiteral("item"), QStringLiteral("items"));
    };
    if (selected > 0)
        return QStringLiteral("%1 %2 %3 (%4 %5 %6)")
            .arg(platform::L(QStringLiteral("Selected")))
            .arg(selected)
            .arg(word(selected), platform::L(QStringLiteral("Total")))
            .arg(total)
            .arg(word(total));
    return QStringLiteral("%1 %2").arg(total).arg(word(total));
}

void ZVVideoViewController::updateStatusLabel()
{
    QWidget *root = view();
    // Without a window, or when the page's view is itself the window, the page isn't placed in the
    // main window and there is no status line to write to.
    if (!root || !root->window() || root->window() == root)
        return;
    ZVRightViewController::updateStatusLabel(statusText());
}

void ZVVideoViewController::showEmptyDataView()
{
    showEmptyDataViewShowPathView(true);
    if (ZVEmptyView *empty = emptyDataView()) {
        empty->setImage(NSImageFinderImage::imageNamed(QStringLiteral("empty_video")));
        empty->setTitle(platform::L(QStringLiteral("No Video")));
        empty->setSubTitle(platform::L(QStringLiteral("Videos in your phone storage will be displayed here")));
        empty->update();
    }
}

void ZVVideoViewController::hideEmptyDataView()
{
    // Reloads with items come through here each time. With the grid already in place there is
    // nothing to swap, and the layout is spared.
    if (!emptyDataView() && mainContentView() == m_gridView)
        return;
    ZVRightViewController::hideEmptyDataView();
    addContentViewShowPathView(m_gridView, true);
    // setGridFrame passes over a grid that isn't a child of the page's view, so its frame may be
    // out of date after the empty view was shown.
    layoutSubView();
}

// ---------------------------------------------------------------- scroll offsets

void ZVVideoViewController::saveScrollViewOffset()
{
    if (!m_gridView || !m_folderButton)
        return;
    // One offset per tab, keyed by the selected segment; saving again replaces the former one. The
    // segment must therefore still be that of the tab whose offset is saved.
    m_scrollViewOffsetCache.insert(m_folderButton->selectedSegment(), pointText(m_gridView->scrollOffsetPoint()));
}

void ZVVideoViewController::restoreScrollViewOffset()
{
    if (!m_gridView || !m_folderButton)
        return;
    const auto it = m_scrollViewOffsetCache.constFind(m_folderButton->selectedSegment());
    // A tab without a saved offset starts at the top instead of keeping the offset of the tab
    // shown before.
    if (it == m_scrollViewOffsetCache.cend())
        m_gridView->scrollToTop();
    else
        m_gridView->scrollToOffsetPoint(pointFromText(*it));
}

// ---------------------------------------------------------------- layout

QWidget *ZVVideoViewController::firstResponder() const
{
    return m_gridView;
}

void ZVVideoViewController::layoutSubView()
{
    // The base class goes first, because layoutSortButton measures from the delete button's place.
    ZVRightViewController::layoutSubView();
    if (!m_sortButton)
        return;
    layoutFolderButton();
    layoutBackButton();
    layoutSortButton();
    layoutPathView();
    setGridFrame();
}

// Fills the room between the status line and, on the FolderOther tab, the path bar. With a root
// 600 high, a status line of 30 and a path bar of, say, 24, the grid is 600 - 30 - 24 = 546 high
// and ends where layoutPathView puts the bar. m_folderButton must exist by then.
void ZVVideoViewController::setGridFrame()
{
    if (!m_gridView || m_gridView->parentWidget() != view())
        return;
    QWidget *root = view();
    const qreal statusHeight = bottomStatusView()->height();
    const bool pathShown = m_folderButton->selectedTag() == FolderOther;
    const qreal height = root->height() - statusHeight - (pathShown ? kPathBarHeight : 0);
    setBottomLeftFrame(m_gridView, QRectF(0, statusHeight, root->width(), height), root->height());
}

void ZVVideoViewController::layoutPathView()
{
    ZVPathView *path = pathView();
    QWidget *root = view();
    const qint64 tag = m_folderButton ? m_folderButton->selectedTag() : -1;
    if (tag == FolderOther) {
        if (!path->parentWidget())
            path->setParent(root);
        setBottomLeftFrame(path, QRectF(0, root->height() - kPathBarHeight, navbarView()->width(), kPathBarHeight),
                           root->height());
        // Qt hides a widget when its parent changes, so it has to be shown again; raising it keeps
        // it above the page's other children.
        path->show();
        path->raise();
    } else if (tag == FolderAll || tag == FolderCamera) {
        if (path->parentWidget())
            path->setParent(nullptr);
    }
}

void ZVVideoViewController::layoutBackButton()
{
    ZVButton *button = backButton();
    if (!button || !button->parentWidget())
        return;
    ZVNavbarView *bar = navbarView();
    button->sizeToFit();
    setBottomLeftFrame(button, QRectF(bar->leftMargin(), bar->bottomButtonY(), button->width(), button->height()),
                       bar->height());
    // The history's last entry is the place shown now, so going back takes at least two; otherwise
    // the button is disabled and hidden.
    button->setEnabled(m_pathHistoryStack.count() > 1);
    button->setHidden(!button->isEnabled());
}

void ZVVideoViewController::layoutFolderButton()
{
    if (!m_folderButton)
        return;
    ZVNavbarView *bar = navbarView();
    m_folderButton->sizeToFit();
    const qreal width = m_folderButton->width();
    // Centred, with the left edge rounded down to a whole pixel: a bar 800 wide and a button 201
    // wide give 299.5, hence 299.
    setBottomLeftFrame(m_folderButton, QRectF(std::floor((bar->width() - width) / 2), bar->bottomButtonY(), width, 25),
                       bar->height());
}

void ZVVideoViewController::layoutSortButton()
{
    if (!m_sortButton)
        return;
    ZVNavbarView *bar = navbarView();
    m_sortButton->sizeToFit();
    const qreal width = m_sortButton->width();
    // Ends 10 to the left of the delete button: with that at x 700 and a width of 80, the sort
    // button starts at 610.
    setBottomLeftFrame(m_sortButton, QRectF(deleteButton()->x() - width - 10, bar->bottomButtonY(), width, 25),
                       bar->height());
}
