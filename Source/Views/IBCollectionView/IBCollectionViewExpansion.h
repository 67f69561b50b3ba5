#pragma once
// The expansion job of IBCollectionView: in list mode a panel (the delegate's
// view, at the height the delegate asks for) opens under the row of an item,
// pushing the rows below it down, and closes again; the changes are animated,
// and a panel moving to another row leaves a shrinking picture of itself
// behind. A single click on an item opens or closes the panel; the delegate
// hears before and after each change. Nothing opens in section mode. Used by
// its grid alone.

#include "Views/IBCollectionView/IBSectionIndexSet.h"

#include <Qt>
#include <optional>

class IBCollectionItemView;
class IBCollectionView;
class QWidget;

class IBCollectionViewExpansion
{
public:
    explicit IBCollectionViewExpansion(IBCollectionView &view);

    // The panel's share of the content height (0 when none is open).
    double extensionHeight() const;
    // For a new layout: the open panel takes the height the delegate now
    // asks for (when it asks for one), which is answered (0 when none is open).
    double updatedPanelHeight();
    // Puts the open panel under its item's row, across the whole width.
    void placePanelUnderItsRow();
    // After a single click: opens the panel under the item when the delegate
    // gives it a height (and no multiple-selection keys are held), else closes it.
    void runClickExpansionRule(const std::optional<IBSectionIndexSet> &pair, IBCollectionItemView *itemView,
                               Qt::KeyboardModifiers modifiers);
    void expandExtensionWithIndexSet(const IBSectionIndexSet &indexSet);
    void expandExtensionWithIndexSetWithHeight(const IBSectionIndexSet &indexSet, double height);
    void collapseExtension();
    void updateExpandExtensionViewWithIndexSet(const IBSectionIndexSet &indexSet);

private:
    void finishExpand(QWidget *panelView, QWidget *snapshot);
    void finishCollapse(const IBSectionIndexSet &pair, QWidget *snapshot);

    IBCollectionView &m_view;
};
