/*
 * Lays out album cells in columns filled from top to bottom, then left to right, and answers
 * arrow-key style moves on that grid. The width gives the column count, the item count spread over
 * it gives the rows per column, and an index divided by those rows gives its column and row.
 * Rectangles and neighbour lookups both start from that position, so a change to the column or row
 * count moves them together.
 */
#include "media/ZVAlbumListViewLayoutManager.h"

#include "Views/IBCollectionView/IBCollectionView.h"

#include <algorithm>
#include <cmath>

qint64 ZVAlbumListViewLayoutManager::columnsUsed() const
{
    const double available = layoutWidth() - (itemViewMarginMinX() + itemViewMarginMaxX());
    const double cell = itemSize().width() + itemViewWSpacing();
    // Truncation drops a partly fitting column, and a cell width of zero or less skips the
    // division.
    const qint64 fitted = cell > 0 ? qint64(std::trunc(available / cell)) : 0;
    return std::max<qint64>(2, fitted);
}

qint64 ZVAlbumListViewLayoutManager::rowsPerColumn() const
{
    const qint64 columns = columnsUsed();
    // Rounds up so that the columns hold all items: 7 items in 3 columns give (7 + 2) / 3 = 3
    // rows. The minimum of 1 keeps the index divisions from dividing by zero when the list is
    // empty.
    return std::max<qint64>(1, (itemCount() + columns - 1) / columns);
}

QPointF ZVAlbumListViewLayoutManager::itemPositionOfIndex(qint64 index) const
{
    const qint64 rows = rowsPerColumn();
    // With 3 rows, index 4 is at column 1, row 1.
    return QPointF(double(index / rows), double(index % rows));
}

quint64 ZVAlbumListViewLayoutManager::rowOfIndex(qint64 index) const
{
    return quint64(index % rowsPerColumn());
}

QRectF ZVAlbumListViewLayoutManager::itemRectOfIndex(qint64 index) const
{
    const QPointF position = itemPositionOfIndex(index);
    const double column = position.x();
    const double row = position.y();
    // Spacing also precedes the first column, while the first row gets none above it.
    const double x = std::floor(itemViewMarginMinX() + (column + 1) * itemViewWSpacing() + column * itemSize().width());
    const double y = std::floor(row * itemSize().height() + row * itemViewHSpacing() + itemViewMarginMaxY() +
                                sectionHeaderViewHeight());
    return QRectF(x, y, itemSize().width(), itemSize().height());
}

IBSectionIndexSet
ZVAlbumListViewLayoutManager::rightIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                        IBCollectionView *collectionView) const
{
    (void)collectionView;
    const qint64 i = pair.itemIndex();
    const QPointF p = itemPositionOfIndex(i);
    qint64 found = i;
    // A shorter last column may have no cell in this row; the search then finds nothing and the
    // selection stays put. With 7 items in 3 rows, index 3 moves to 6, but 4 stays.
    if (p.x() < double(countOfColumn()) - 1) {
        for (qint64 j = i + 1; j < itemCount(); ++j) {
            if (itemPositionOfIndex(j) == QPointF(p.x() + 1, p.y())) {
                found = j;
                break;
            }
        }
    }
    return IBSectionIndexSet(pair.sectionIndex(), found);
}

IBSectionIndexSet
ZVAlbumListViewLayoutManager::leftIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                       IBCollectionView *collectionView) const
{
    (void)collectionView;
    const qint64 i = pair.itemIndex();
    const QPointF p = itemPositionOfIndex(i);
    qint64 found = i;
    if (p.x() > 0) {
        for (qint64 j = i - 1; j >= 0; --j) {
            if (itemPositionOfIndex(j) == QPointF(p.x() - 1, p.y())) {
                found = j;
                break;
            }
        }
    }
    return IBSectionIndexSet(pair.sectionIndex(), found);
}

IBSectionIndexSet
ZVAlbumListViewLayoutManager::aboveIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                        IBCollectionView *collectionView) const
{
    (void)collectionView;
    const qint64 i = pair.itemIndex();
    // Index neighbours can lie in different columns: with 3 rows, 3 tops column 1 and does not
    // move up to 2.
    if (i - 1 >= 0 && itemPositionOfIndex(i - 1).x() == itemPositionOfIndex(i).x())
        return IBSectionIndexSet(pair.sectionIndex(), i - 1);
    return IBSectionIndexSet(pair.sectionIndex(), i);
}

IBSectionIndexSet
ZVAlbumListViewLayoutManager::belowIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                        IBCollectionView *collectionView) const
{
    const qint64 i = pair.itemIndex();
    // The section's own count limits the move when a view is given, though positions still derive
    // from itemCount().
    const qint64 count = collectionView ? collectionView->itemCountInSectionIndex(pair.sectionIndex()) : itemCount();
    if (i + 1 <= count - 1 && itemPositionOfIndex(i + 1).x() == itemPositionOfIndex(i).x())
        return IBSectionIndexSet(pair.sectionIndex(), i + 1);
    return IBSectionIndexSet(pair.sectionIndex(), i);
}
