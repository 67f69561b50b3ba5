#pragma once
// What a grid asks of and tells the page that owns it: the views of items
// and sections, a layout manager per section, whether a section is expanded,
// and notices of display, removal, clicks, keys, selection, menus, drags and
// the expansion panel. The grid holds its delegate weakly (when it is a
// QObject, a destroyed delegate is no longer called).
//
// Optional operations are virtual functions with a default that does what a
// page lacking the operation gets. Where the grid must tell "not implemented"
// apart from an answer (NO, 0, an empty list), the operation returns
// std::optional and the default returns std::nullopt.

#include "Views/IBCollectionView/IBSectionIndexSet.h"

#include <QStringList>
#include <QUrl>
#include <Qt>
#include <optional>

class IBCollectionView;
class IBCollectionItemView;
class IBCollectionSectionView;
class IBSectionViewLayoutManager;
class QAction;
class QDragLeaveEvent;
class QDropEvent;
class QKeyEvent;
class QMenu;
class QObject;
class QWidget;

class IBCollectionViewDelegate
{
public:
    virtual ~IBCollectionViewDelegate();

    // Display. The returned views pass to the grid, which keeps those on
    // screen and pools those that scroll away; nullptr leaves the item empty.
    virtual IBCollectionItemView *collectionViewItemViewWithIndexSet(IBCollectionView *view,
                                                                     const IBSectionIndexSet &indexSet) = 0;
    virtual IBCollectionSectionView *collectionViewSectionViewWithIndex(IBCollectionView *view, qint64 section);
    // The page keeps ownership; nullptr gives the grid's default manager.
    virtual IBSectionViewLayoutManager *collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *view,
                                                                                       qint64 section);
    // Not implemented means expanded.
    virtual std::optional<bool> collectionViewSectionIsExpandSectionIndex(IBCollectionView *view, qint64 section);
    virtual void collectionViewWillDisplaySectionViewSectionIndex(IBCollectionView *view,
                                                                  IBCollectionSectionView *sectionView, qint64 section);
    virtual void collectionViewWillDisplayItemViewIndexSet(IBCollectionView *view, IBCollectionItemView *itemView,
                                                           const IBSectionIndexSet &indexSet);
    virtual void collectionViewDidRemoveItemViewIndexSet(IBCollectionView *view, IBCollectionItemView *itemView,
                                                         const IBSectionIndexSet &indexSet);
    virtual void collectionViewDidEndScroll(IBCollectionView *view);
    virtual void collectionViewSelectionDidChange(IBCollectionView *view);
    // Declared for pages; the grid never sends them.
    virtual std::optional<double> collectionViewSectionHeightSectionIndex(IBCollectionView *view, qint64 section);
    virtual void collectionViewBeginScrolling(IBCollectionView *view);

    // Clicks and menus.
    virtual void collectionViewDidClickItemView(IBCollectionView *view, const IBSectionIndexSet &indexSet);
    virtual void collectionViewDidDoubleClickItemView(IBCollectionView *view, const IBSectionIndexSet &indexSet);
    // The context menu for an item, or nullptr for none; the page keeps ownership.
    virtual QMenu *collectionViewMenuIndextSet(IBCollectionView *view, const IBSectionIndexSet &indexSet);
    // The context menu for empty space, or nullptr for none.
    virtual QMenu *collectionViewMenu(IBCollectionView *view);
    virtual void deselectExtensionView(IBCollectionItemView *itemView);
    // Not implemented disables the item.
    virtual std::optional<bool> validateMenuItem(QAction *menuItem);
    virtual void newfolderMenuAction(QObject *sender);
    // The edit menu's Delete (a reserved word in C++, hence the underscore).
    virtual void delete_(QObject *sender);
    virtual void importAction(QObject *sender);
    virtual void exportAction(QObject *sender);
    virtual void copy(QObject *sender);

    // Keys.
    virtual void collectionViewDidKeyDownEvent(IBCollectionView *view, QKeyEvent *event);

    // Drag out. Implementing the types operation is what lets presses on
    // items start a drag of files.
    virtual std::optional<QStringList> collectionViewDragPromisedFilesOfTypes(IBCollectionView *view);
    // The delegate writes the dragged files into the destination folder and
    // answers their names (plain names inside that folder).
    virtual std::optional<QStringList> collectionViewNamesOfPromisedFilesDroppedAtDestination(IBCollectionView *view,
                                                                                              const QUrl &destination);
    // Declared for pages; the grid never sends it.
    virtual std::optional<bool> collectionViewWriteIndexSetsToPasteboard(IBCollectionView *view,
                                                                         const QList<IBSectionIndexSet> &indexSets,
                                                                         QObject *pasteboard);

    // Drop in. The pair is empty over a gap or margin.
    virtual std::optional<Qt::DropAction> collectionViewDraggingEntered(IBCollectionView *view, QDropEvent *info);
    virtual std::optional<Qt::DropAction>
    collectionViewDraggingUpdatedWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                              const std::optional<IBSectionIndexSet> &indexSet);
    virtual void collectionViewDraggingExited(IBCollectionView *view, QDragLeaveEvent *info);
    virtual std::optional<bool>
    collectionViewPerformDragOperationWithIndexSet(IBCollectionView *view, QDropEvent *info,
                                                   const std::optional<IBSectionIndexSet> &indexSet);

    // Expansion panel (grids without sections). A height of 0 or less means no panel.
    virtual std::optional<double> collectionViewExpensionHeightIndexSet(IBCollectionView *view,
                                                                        const IBSectionIndexSet &indexSet);
    // The view shown in the panel, or nullptr for an empty panel; it passes to the panel.
    virtual QWidget *collectionViewExpensionViewWithIndexSet(IBCollectionView *view, const IBSectionIndexSet &indexSet);
    virtual void collectionViewWillExpandExpensionWithIndexSet(IBCollectionView *view,
                                                               const IBSectionIndexSet &indexSet);
    virtual void collectionViewDidExpandExpensionWithIndexSet(IBCollectionView *view,
                                                              const IBSectionIndexSet &indexSet);
    virtual void collectionViewWillCollapseExpensionWithIndexSet(IBCollectionView *view,
                                                                 const IBSectionIndexSet &indexSet);
    virtual void collectionViewDidCollapseExpensionWithIndexSet(IBCollectionView *view,
                                                                const IBSectionIndexSet &indexSet);
};
