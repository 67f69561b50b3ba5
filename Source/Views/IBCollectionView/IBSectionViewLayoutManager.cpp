/*
 * Places equal-sized cells in a grid and finds the neighbour of a cell in each direction. The
 * geometry rests on countOfColumn(), worked out anew from the stored layout width, so
 * contentHeightWithLayoutWidth() has to set that width before rectangles or neighbours are asked
 * for. The neighbour methods answer the given pair when there is nowhere to go; up and down can
 * cross into the adjacent section, left and right stay in theirs.
 */
#include "Views/IBCollectionView/IBSectionViewLayoutManager.h"

#include "Views/IBCollectionView/IBCollectionView.h"

#include <cmath>

IBSectionViewLayoutManager::~IBSectionViewLayoutManager() = default;

quint64 IBSectionViewLayoutManager::countOfColumn() const
{
    const double available = m_layoutWidth - m_itemViewMarginMinX - m_itemViewMarginMaxX;
    const double cell = m_itemSize.width() + m_itemViewWSpacing;
    if (cell <= 0)
        return 1;
    // With no margins, a width of 320 and cells of 90 plus 10 spacing, 3.2 becomes 3 columns. The
    // result is at least 1 because callers divide by it.
    const double columns = std::trunc(available / cell);
    return columns >= 1 ? static_cast<quint64>(columns) : 1;
}

qint64 IBSectionViewLayoutManager::columnOfIndex(qint64 index) const
{
    return index % static_cast<qint64>(countOfColumn());
}

quint64 IBSectionViewLayoutManager::rowOfIndex(qint64 index) const
{
    return static_cast<quint64>(index / static_cast<qint64>(countOfColumn()));
}

QRectF IBSectionViewLayoutManager::itemRectOfIndex(qint64 index) const
{
    const qint64 columns = static_cast<qint64>(countOfColumn());
    const double col = static_cast<double>(index % columns);
    const double row = static_cast<double>(index / columns);
    // Spacing also precedes the first column, though not the first row: with 90-wide cells,
    // spacing 10 and no margin, column 2 starts at 180 + 30 = 210.
    const double x = std::floor(col * m_itemSize.width() + (col + 1) * m_itemViewWSpacing + m_itemViewMarginMinX);
    const double y = std::floor(row * m_itemSize.height() + row * m_itemViewHSpacing + m_itemViewMarginMaxY +
                                m_sectionHeaderViewHeight);
    return QRectF(x, y, m_itemSize.width(), m_itemSize.height());
}

double IBSectionViewLayoutManager::contentHeightWithLayoutWidth(double width)
{
    m_layoutWidth = width;
    const qint64 columns = static_cast<qint64>(countOfColumn());
    // Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows. An empty section still takes one
    // row, which also keeps rows - 1 from going negative.
    const qint64 rows = std::max<qint64>(1, (m_itemCount + columns - 1) / columns);
    return m_sectionHeaderViewHeight + m_sectionBottomViewHeight + m_itemViewMarginMinY + m_itemViewMarginMaxY +
           static_cast<double>(rows) * m_itemSize.height() + static_cast<double>(rows - 1) * m_itemViewHSpacing;
}

qint64 IBSectionViewLayoutManager::itemIndexWithPoint(const QPointF &) const
{
    return 0;
}

IBCollectionView *IBSectionViewLayoutManager::collectionView() const
{
    return m_collectionView.data();
}

void IBSectionViewLayoutManager::setCollectionView(IBCollectionView *view)
{
    m_collectionView = view;
}

qint64 IBSectionViewLayoutManager::itemCountOfSection(qint64 section, IBCollectionView *collectionView) const
{
    if (collectionView)
        return collectionView->itemCountInSectionIndex(section);
    // Without a view the layout knows only its own items and treats them as section 0.
    return section == 0 ? m_itemCount : 0;
}

qint64 IBSectionViewLayoutManager::sectionCountOf(IBCollectionView *collectionView) const
{
    return collectionView ? collectionView->sectionCount() : 1;
}

IBSectionIndexSet IBSectionViewLayoutManager::rightIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                                        IBCollectionView *) const
{
    const qint64 i = pair.itemIndex();
    // In the last column i + 1 would be the start of the next row, so the move stops there, as it
    // does at the last item.
    if (columnOfIndex(i) < static_cast<qint64>(countOfColumn()) - 1 && i < m_itemCount - 1)
        return IBSectionIndexSet(pair.sectionIndex(), i + 1);
    return pair;
}

IBSectionIndexSet IBSectionViewLayoutManager::leftIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                                       IBCollectionView *) const
{
    const qint64 i = pair.itemIndex();
    if (columnOfIndex(i) != 0)
        return IBSectionIndexSet(pair.sectionIndex(), i - 1);
    return pair;
}

IBSectionIndexSet
IBSectionViewLayoutManager::aboveIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                      IBCollectionView *collectionView) const
{
    const qint64 columns = static_cast<qint64>(countOfColumn());
    const qint64 s = pair.sectionIndex();
    const qint64 i = pair.itemIndex();
    if (i - columns >= 0)
        return IBSectionIndexSet(s, i - columns);
    if (s > 0) {
        const qint64 f = itemCountOfSection(s - 1, collectionView);
        qint64 lastRow = 0;
        // The last row may be short. With 8 items in 3 columns it holds 2, so column 1 lands on 8
        // - 2 + 1 = 7, while column 2 finds nothing above and stays. An empty section gives 0 and
        // is not skipped over.
        if (f > 0)
            lastRow = f % columns == 0 ? columns : f % columns;
        if (i % columns < lastRow)
            return IBSectionIndexSet(s - 1, f - lastRow + i % columns);
    }
    return pair;
}

IBSectionIndexSet
IBSectionViewLayoutManager::belowIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                      IBCollectionView *collectionView) const
{
    const qint64 columns = static_cast<qint64>(countOfColumn());
    const qint64 s = pair.sectionIndex();
    const qint64 i = pair.itemIndex();
    const qint64 n = itemCountOfSection(s, collectionView);
    // When the cell straight below is missing, the move goes on to the next section, even past a
    // short last row: of 8 items in 3 columns, item 5 leads to item 2 there if that section has at
    // least 3 items.
    if (i + columns <= n - 1)
        return IBSectionIndexSet(s, i + columns);
    if (s + 1 < sectionCountOf(collectionView)) {
        const qint64 m = itemCountOfSection(s + 1, collectionView);
        if (m > 0 && i % columns < m)
            return IBSectionIndexSet(s + 1, i % columns);
    }
    return pair;
}
