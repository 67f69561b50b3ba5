#pragma once
// The display job of IBCollectionView: finds the sections and, by bisection on
// the layout, the rows that meet a rectangle; puts the views of the visible
// items and sections in place (asking the delegate only for views not on
// screen yet), keeps section headers on top of the items under them (or
// tracking the visible rectangle unless headers are fixed), and sends views
// that left the visible rectangle back to their pools. Hit testing of points
// and rectangles uses the same rules. Used by its grid alone.

#include "Views/IBCollectionView/IBSectionIndexSet.h"

#include <QList>
#include <QRectF>
#include <optional>

class IBCollectionItemView;
class IBCollectionView;
class IBSectionViewLayoutManager;
class QWidget;

class IBCollectionViewDisplay
{
public:
    explicit IBCollectionViewDisplay(IBCollectionView &view);

    void displayPass(const QRectF &rect);
    // Pools the section and item views that no longer meet the rectangle.
    void removeViewsOutside(const QRectF &visible);

    QList<qint64> sectionIndexSetInsideVisibleRect(const QRectF &rect) const;
    QList<qint64> itemIndexSetInsideVisibleRectSectionIndexLayoutManager(const QRectF &rect, qint64 section,
                                                                         IBSectionViewLayoutManager *manager) const;
    QList<IBSectionIndexSet> itemIndexsWithRect(const QRectF &rect);
    QRectF itemRectWithIndexSet(const IBSectionIndexSet &indexSet);
    std::optional<IBSectionIndexSet> itemIndexSetWithPoint(const QPointF &point);

private:
    void displayListMode(const QRectF &rect);
    void displaySectionMode(const QRectF &rect);
    // Puts the view of one visible item in place under the parent; answers
    // the view, or nullptr when the item stays empty.
    IBCollectionItemView *placeItemView(const IBSectionIndexSet &key, const QRectF &frame, QWidget *parent,
                                        bool *reparented);
    // The row of the open expansion panel in list mode.
    std::optional<quint64> extensionRow();
    // An item's rectangle in list mode, below the panel when its row is.
    QRectF listItemRect(IBSectionViewLayoutManager *manager, qint64 item, std::optional<quint64> panelRow) const;

    IBCollectionView &m_view;
};
