#pragma once
// The layout of an album's songs in the album detail: the songs fill columns
// top to bottom (song 1, 2, 3 down the first column, then the second), at
// least two columns side by side whatever the width. The arrow keys move
// within this order: up and down stay in their column, left and right go to
// the same row of the next column when it has one.
//
// The fitted column count of the base (without the minimum of two) still
// decides the right-arrow test and the grid's content height.

#include "Views/IBCollectionView/IBSectionViewLayoutManager.h"

class ZVAlbumListViewLayoutManager : public IBSectionViewLayoutManager
{
public:
    // Columns actually used: the fitted count, at least two.
    qint64 columnsUsed() const;
    // Songs per column.
    qint64 rowsPerColumn() const;
    // (column, row) of the item.
    QPointF itemPositionOfIndex(qint64 index) const;

    quint64 rowOfIndex(qint64 index) const override;
    QRectF itemRectOfIndex(qint64 index) const override;
    IBSectionIndexSet rightIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                IBCollectionView *collectionView) const override;
    IBSectionIndexSet leftIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                               IBCollectionView *collectionView) const override;
    IBSectionIndexSet aboveIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                IBCollectionView *collectionView) const override;
    IBSectionIndexSet belowIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                IBCollectionView *collectionView) const override;
};
