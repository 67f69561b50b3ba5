#pragma once
// What the photo and video grids do alike with their tiles: the album list's
// layout, taking a pooled tile of the wanted class, keeping an album's cover
// in place while a transfer runs, and no longer waiting for the thumbnail of
// a tile the grid put away.

#include "content/ZVViewModel.h"
#include "photos/browser/ZVPhotoAlbumItemView.h"

#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBSectionIndexSet.h"
#include "Views/IBCollectionView/IBSectionViewLayoutManager.h"

#include <QHash>
#include <QPointer>

namespace zvgridtiles {

// The tiles the page waits thumbnails for, by their place in the grid.
using ObservedTiles = QHash<IBSectionIndexSet, QPointer<QWidget>>;

// The album list's tiles: 180 × 207 points, 16 apart in a row and 5
// between rows, 13 points in from the left, 10 from the right, 10 below the
// top.
inline void layOutAlbumTiles(IBSectionViewLayoutManager &layout)
{
    layout.setItemSize(QSizeF(180, 207));
    layout.setItemViewWSpacing(16);
    layout.setItemViewHSpacing(5);
    layout.setItemViewMarginMinX(13);
    layout.setItemViewMarginMaxX(10);
    layout.setItemViewMarginMinY(10);
    layout.setItemViewMarginMaxY(0);
}

// Takes a pooled view of the grid as the wanted class; a pooled view of
// another class (album tiles share one identifier with the others) is dropped.
template <class View>
View *dequeuedView(IBCollectionView *grid, const QString &identifier)
{
    QWidget *pooled = grid ? grid->dequeueReusableViewWithIdentifier(identifier) : nullptr;
    if (auto *view = qobject_cast<View *>(pooled))
        return view;
    if (pooled)
        pooled->deleteLater();
    auto *view = new View;
    view->setReuseIdentifier(identifier);
    return view;
}

// Covers are not asked for while a transfer runs: the tile keeps the picture
// shown for its place.
inline void keepShownCover(ZVPhotoAlbumItemView *tile, const ObservedTiles &observed, const IBSectionIndexSet &place)
{
    if (auto *shown = qobject_cast<ZVPhotoAlbumItemView *>(observed.value(place).data()))
        tile->setImage(shown->image());
}

// The grid put the tile at `place` away: its item's thumbnail is no longer
// waited for.
inline void stopWaitingForThumbnail(const ZVViewModelPtr &item, ObservedTiles &observed, const IBSectionIndexSet &place)
{
    if (!item || !item->observerThumbnailLoading)
        return;
    item->observerThumbnailLoading = false;
    observed.remove(place);
    item->cancelLoadThumbnail();
}

} // namespace zvgridtiles
