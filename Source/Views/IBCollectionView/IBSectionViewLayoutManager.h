#pragma once
// Lays out the items of one grid section in equal cells: from the width it is
// given it computes the column count, each item's rectangle, the section's
// height and the arrow-key neighbours of an item. Geometry is in the section's
// own top-left coordinates (y grows downwards). Pages create managers with
// their own metrics; a subclass that changes the grid replaces
// itemRectOfIndex() and contentHeightWithLayoutWidth() together (and
// rowOfIndex() and the neighbours when its rows differ). Items must be laid
// out in reading order: an item never starts above an item with a smaller
// index, which lets the grid find visible items by bisection.

#include "Views/IBCollectionView/IBSectionIndexSet.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

class IBCollectionView;

class IBSectionViewLayoutManager
{
public:
    IBSectionViewLayoutManager() = default;
    virtual ~IBSectionViewLayoutManager();
    IBSectionViewLayoutManager(const IBSectionViewLayoutManager &) = delete;
    IBSectionViewLayoutManager &operator=(const IBSectionViewLayoutManager &) = delete;

    // Columns at the current layout width; at least 1.
    quint64 countOfColumn() const;
    qint64 columnOfIndex(qint64 index) const;
    virtual quint64 rowOfIndex(qint64 index) const;
    virtual QRectF itemRectOfIndex(qint64 index) const;
    // Stores the width as the layout width and answers the section's height.
    virtual double contentHeightWithLayoutWidth(double width);
    // A hook for subclasses; the grid never calls it.
    virtual qint64 itemIndexWithPoint(const QPointF &point) const;

    // Arrow-key neighbours; the argument itself where no neighbour exists.
    virtual IBSectionIndexSet rightIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                        IBCollectionView *collectionView) const;
    virtual IBSectionIndexSet leftIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                       IBCollectionView *collectionView) const;
    virtual IBSectionIndexSet aboveIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                        IBCollectionView *collectionView) const;
    virtual IBSectionIndexSet belowIndexSetOfIndexSetWithCollectionView(const IBSectionIndexSet &pair,
                                                                        IBCollectionView *collectionView) const;

    double layoutWidth() const { return m_layoutWidth; }
    qint64 itemCount() const { return m_itemCount; }
    void setItemCount(qint64 count) { m_itemCount = count; }
    double itemViewWSpacing() const { return m_itemViewWSpacing; }
    void setItemViewWSpacing(double v) { m_itemViewWSpacing = v; }
    double itemViewHSpacing() const { return m_itemViewHSpacing; }
    void setItemViewHSpacing(double v) { m_itemViewHSpacing = v; }
    double itemViewMarginMinX() const { return m_itemViewMarginMinX; }
    void setItemViewMarginMinX(double v) { m_itemViewMarginMinX = v; }
    double itemViewMarginMaxX() const { return m_itemViewMarginMaxX; }
    void setItemViewMarginMaxX(double v) { m_itemViewMarginMaxX = v; }
    double itemViewMarginMinY() const { return m_itemViewMarginMinY; }
    void setItemViewMarginMinY(double v) { m_itemViewMarginMinY = v; }
    double itemViewMarginMaxY() const { return m_itemViewMarginMaxY; }
    void setItemViewMarginMaxY(double v) { m_itemViewMarginMaxY = v; }
    double sectionHeaderViewHeight() const { return m_sectionHeaderViewHeight; }
    void setSectionHeaderViewHeight(double v) { m_sectionHeaderViewHeight = v; }
    double sectionBottomViewHeight() const { return m_sectionBottomViewHeight; }
    void setSectionBottomViewHeight(double v) { m_sectionBottomViewHeight = v; }
    IBCollectionView *collectionView() const;
    void setCollectionView(IBCollectionView *view);
    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(const QSizeF &size) { m_itemSize = size; }

private:
    qint64 itemCountOfSection(qint64 section, IBCollectionView *collectionView) const;
    qint64 sectionCountOf(IBCollectionView *collectionView) const;

    double m_layoutWidth = 0;
    qint64 m_itemCount = 0;
    double m_itemViewWSpacing = 10;
    double m_itemViewHSpacing = 10;
    double m_itemViewMarginMinX = 10;
    double m_itemViewMarginMaxX = 10;
    double m_itemViewMarginMinY = 10;
    double m_itemViewMarginMaxY = 10;
    double m_sectionHeaderViewHeight = 20;
    double m_sectionBottomViewHeight = 20;
    QPointer<IBCollectionView> m_collectionView;
    QSizeF m_itemSize{100, 100};
};
