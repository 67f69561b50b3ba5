#pragma once
// The data source and delegate of the note table (`QNTableView`): rows,
// their heights and views, selection rules, and what the table reports of
// presses, keys and context menus. Optional members have defaults that do
// what a delegate without them gets.

#include <QList>
#include <optional>

class QContextMenuEvent;
class QImage;
class QKeyEvent;
class QMenu;
class QMimeData;
class QObject;
class QPoint;
class QNTableRowView;
class QNTableView;
class QWidget;

class QNTableViewDelegate
{
public:
    virtual ~QNTableViewDelegate() = default;

    virtual int numberOfRowsInTableView(QNTableView *tableView) = 0;
    virtual double tableViewHeightOfRow(QNTableView *tableView, int row) = 0;
    // The row view and the cell of a row in view, made or taken from the
    // table's pool (`makeViewWithIdentifier`).
    virtual QNTableRowView *tableViewRowViewForRow(QNTableView *tableView, int row) = 0;
    virtual QWidget *tableViewViewForTableColumnRow(QNTableView *tableView, int row) = 0;

    virtual bool tableViewShouldSelectRow(QNTableView *, int) { return true; }
    virtual bool tableViewIsGroupRow(QNTableView *, int) { return false; }
    virtual void tableViewSelectionDidChange(QNTableView *) {}
    // nullopt: the delegate has no menu rule, the table's own menu is shown.
    virtual std::optional<QMenu *> tableViewMenuForEvent(QNTableView *, QContextMenuEvent *) { return std::nullopt; }
    // nullopt or false: the table handles the key itself.
    virtual std::optional<bool> tableViewKeyDownEvent(QNTableView *, QKeyEvent *) { return std::nullopt; }
    // A plain click on a cell's content that started no drag.
    virtual void tableViewDidClickCellView(QNTableView *, const QList<int> &) {}
    // Release after a press outside every row or on no part of a cell.
    virtual void tableViewDidClickCellViewEdge(QNTableView *, const QList<int> &) {}
    virtual void collapseAllList() {}

    // ---- dragging rows ----
    // The data of a drag of those rows; null: the rows are not dragged.
    virtual QMimeData *tableViewWriteRowsWithIndexesToPasteboard(QNTableView *, const QList<int> &) { return nullptr; }
    // The picture of the drag and, in hotSpot, the point of it under the
    // pointer (viewportPoint: the press, in the table's viewport).
    virtual QImage tableViewDragImageForRowsWithIndexes(QNTableView *tableView, const QList<int> &rows,
                                                        const QPoint &viewportPoint, QPoint *hotSpot);
    virtual void tableViewDraggingSessionWillBeginAtPointForRowIndexes(QNTableView *, const QPoint &,
                                                                       const QList<int> &)
    {}
    virtual void tableViewDraggingSessionEndedAtPointOperation(QNTableView *, const QPoint &, int) {}
    // A drag over the table would drop between rows, above `row` (0 to the
    // number of rows). source: the object the drag started from, null when it
    // came from another program. Answers the drop action, 0 for none.
    virtual int tableViewValidateDropProposedRow(QNTableView *, const QMimeData *, QObject *, int) { return 0; }
    virtual bool tableViewAcceptDropRow(QNTableView *, const QMimeData *, QObject *, int) { return false; }
};
