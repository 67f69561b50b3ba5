#pragma once
// The expansion job of IBCollectionView: in list mode a panel (the delegate's
// view, at the height the delegate asks for) opens under the row of an item,
// pushing the rows below it down, and closes again; the changes are animated,
// and a panel moving to another row leaves a shrinking picture of itself
// behind. A single click on an item opens or closes the panel; the delegate
// hears before and after each change. Nothing opens in section mode. Used by
// its grid alone.
//
// The view a page hands in for the panel stays the page's: the grid holds it
// guarded (a page may delete it at any time), and when the panel closes,
// moves to another row or the grid goes away, the view is hidden and given
// back to the parent it had when it was handed in, never deleted. A page can
// therefore hand the same detail view in again and again.

#include "Views/IBCollectionView/IBSectionIndexSet.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <Qt>
#include <optional>

class IBCollectionExtensionView;
class IBCollectionItemView;
class IBCollectionView;

class IBCollectionViewExpansion
{
public:
    explicit IBCollectionViewExpansion(IBCollectionView &view);
    ~IBCollectionViewExpansion();
    IBCollectionViewExpansion(const IBCollectionViewExpansion &) = delete;
    IBCollectionViewExpansion &operator=(const IBCollectionViewExpansion &) = delete;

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
    // A view a page handed in, and the parent it had then.
    struct HandedView
    {
        QPointer<QWidget> view;
        QPointer<QWidget> formerParent;
    };

    void finishExpand(QWidget *panelView, QWidget *snapshot);
    void finishCollapse(const IBSectionIndexSet &pair, QWidget *snapshot);
    // Puts a page's view into the panel, remembering where it came from.
    void adoptPanelView(QWidget *view, IBCollectionExtensionView *panel);
    // Hands back every page view that the panel (any panel when null) holds.
    void releasePanelViews(IBCollectionExtensionView *panel);
    // Gives the open panel's page views back and drops the panel.
    void dropOpenPanel();

    IBCollectionView &m_view;
    QList<HandedView> m_handedViews;
};
