// Defaults of the optional delegate operations: each does what a page lacking
// the operation gets.
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"

// The destructor is virtual, so a page deleted through a pointer to this interface still runs its
// own destructor.
IBCollectionViewDelegate::~IBCollectionViewDelegate() = default;

IBCollectionSectionView *IBCollectionViewDelegate::collectionViewSectionViewWithIndex(IBCollectionView *, qint64)
{
    // A grid with sections needs a real view from here: on nullptr the display pass logs and skips
    // the whole section, its items included, because item views are parented to the section view.
    return nullptr;
}

IBSectionViewLayoutManager *IBCollectionViewDelegate::collectionViewSectionLayoutManagerSectionIndex(IBCollectionView *,
                                                                                                     qint64)
{
    // The pointer itself can say "none", so no optional is needed. The display code uses the
    // section's manager without testing it, and so relies on the grid filling in its default for
    // this nullptr.
    return nullptr;
}

std::optional<bool> IBCollectionViewDelegate::collectionViewSectionIsExpandSectionIndex(IBCollectionView *, qint64)
{
    // Display and hit testing read the expanded state with value_or(true), so only an explicit
    // false collapses a section.
    return std::nullopt;
}

// Sent on each display pass for each section shown, not just when its view first appears, so an
// override should be cheap and repeatable. The view already has its geometry, but a new one may
// not have its parent yet.
void IBCollectionViewDelegate::collectionViewWillDisplaySectionViewSectionIndex(IBCollectionView *,
                                                                                IBCollectionSectionView *, qint64)
{}

// Also repeated on each pass. The grid sets the selected state after this call, so a selection set
// on the item view by an override does not last.
void IBCollectionViewDelegate::collectionViewWillDisplayItemViewIndexSet(IBCollectionView *, IBCollectionItemView *,
                                                                         const IBSectionIndexSet &)
{}

void IBCollectionViewDelegate::collectionViewDidRemoveItemViewIndexSet(IBCollectionView *, IBCollectionItemView *,
                                                                       const IBSectionIndexSet &)
{}

void IBCollectionViewDelegate::collectionViewDidEndScroll(IBCollectionView *) {}

void IBCollectionViewDelegate::collectionViewSelectionDidChange(IBCollectionView *) {}

std::optional<double> IBCollectionViewDelegate::collectionViewSectionHeightSectionIndex(IBCollectionView *, qint64)
{
    return std::nullopt;
}

void IBCollectionViewDelegate::collectionViewBeginScrolling(IBCollectionView *) {}

void IBCollectionViewDelegate::collectionViewDidClickItemView(IBCollectionView *, const IBSectionIndexSet &) {}

void IBCollectionViewDelegate::collectionViewDidDoubleClickItemView(IBCollectionView *, const IBSectionIndexSet &) {}

QMenu *IBCollectionViewDelegate::collectionViewMenuIndextSet(IBCollectionView *, const IBSectionIndexSet &)
{
    return nullptr;
}

QMenu *IBCollectionViewDelegate::collectionViewMenu(IBCollectionView *)
{
    return nullptr;
}

void IBCollectionViewDelegate::deselectExtensionView(IBCollectionItemView *) {}

std::optional<bool> IBCollectionViewDelegate::validateMenuItem(QAction *)
{
    return std::nullopt;
}

void IBCollectionViewDelegate::newfolderMenuAction(QObject *) {}

void IBCollectionViewDelegate::delete_(QObject *) {}

void IBCollectionViewDelegate::importAction(QObject *) {}

void IBCollectionViewDelegate::exportAction(QObject *) {}

void IBCollectionViewDelegate::copy(QObject *) {}

void IBCollectionViewDelegate::collectionViewDidKeyDownEvent(IBCollectionView *, QKeyEvent *) {}

std::optional<QStringList> IBCollectionViewDelegate::collectionViewDragPromisedFilesOfTypes(IBCollectionView *)
{
    // An empty list would still be an answer; only nullopt says that the page offers no drag of
    // files.
    return std::nullopt;
}

std::optional<QStringList>
IBCollectionViewDelegate::collectionViewNamesOfPromisedFilesDroppedAtDestination(IBCollectionView *, const QUrl &)
{
    return std::nullopt;
}

std::optional<bool> IBCollectionViewDelegate::collectionViewWriteIndexSetsToPasteboard(IBCollectionView *,
                                                                                       const QList<IBSectionIndexSet> &,
                                                                                       QObject *)
{
    return std::nullopt;
}

std::optional<Qt::DropAction> IBCollectionViewDelegate::collectionViewDraggingEntered(IBCollectionView *, QDropEvent *)
{
    // Qt::IgnoreAction is an answer in its own right, a refusal by the page, so it cannot stand
    // for "not implemented".
    return std::nullopt;
}

std::optional<Qt::DropAction>
IBCollectionViewDelegate::collectionViewDraggingUpdatedWithIndexSet(IBCollectionView *, QDropEvent *,
                                                                    const std::optional<IBSectionIndexSet> &)
{
    // Two optionals with different meanings meet here: the argument is empty when the pointer is
    // over no item, while the empty result says that the page does not take part at all.
    return std::nullopt;
}

void IBCollectionViewDelegate::collectionViewDraggingExited(IBCollectionView *, QDragLeaveEvent *) {}

std::optional<bool>
IBCollectionViewDelegate::collectionViewPerformDragOperationWithIndexSet(IBCollectionView *, QDropEvent *,
                                                                         const std::optional<IBSectionIndexSet> &)
{
    // As a plain bool this would have to be false, which is the answer of a page that handled the
    // drop and failed.
    return std::nullopt;
}

std::optional<double> IBCollectionViewDelegate::collectionViewExpensionHeightIndexSet(IBCollectionView *,
                                                                                      const IBSectionIndexSet &)
{
    return std::nullopt;
}

QWidget *IBCollectionViewDelegate::collectionViewExpensionViewWithIndexSet(IBCollectionView *,
                                                                           const IBSectionIndexSet &)
{
    // The height operation decides whether there is a panel; this one decides only what it
    // contains. A page that gives a height but no view therefore gets an empty panel.
    return nullptr;
}

// The four expansion notices return nothing, so a page can override just those it needs and cannot
// veto the change through them.
void IBCollectionViewDelegate::collectionViewWillExpandExpensionWithIndexSet(IBCollectionView *,
                                                                             const IBSectionIndexSet &)
{}

void IBCollectionViewDelegate::collectionViewDidExpandExpensionWithIndexSet(IBCollectionView *,
                                                                            const IBSectionIndexSet &)
{}

void IBCollectionViewDelegate::collectionViewWillCollapseExpensionWithIndexSet(IBCollectionView *,
                                                                               const IBSectionIndexSet &)
{}

void IBCollectionViewDelegate::collectionViewDidCollapseExpensionWithIndexSet(IBCollectionView *,
                                                                              const IBSectionIndexSet &)
{}
