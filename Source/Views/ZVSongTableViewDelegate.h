#pragma once
// The operations a list table hands to its page. Every one is optional: the
// defaults answer "not implemented" (std::nullopt) or do nothing, and the table
// then falls back to its own behaviour (the toolkit's key handling, no context
// menu, header menu items disabled).

#include <QPointer>
#include <optional>

class QAction;
class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QObject;
class ZVTableColumn;
class ZVTableView;
class ZVTextFieldCell;

class ZVSongTableViewDelegate
{
public:
    virtual ~ZVSongTableViewDelegate() = default;
    virtual void tableViewDidBecomeFirstResponder(ZVTableView *) {}
    // Every key press reaches this first; true means handled.
    virtual std::optional<bool> tableViewKeyDownEvent(ZVTableView *, QKeyEvent *) { return std::nullopt; }
    // The context menu over the rows; the table shows it.
    virtual std::optional<QMenu *> tableViewMenuForEvent(ZVTableView *, QContextMenuEvent *) { return std::nullopt; }
    virtual void tableViewCopy(ZVTableView *) {}
    virtual std::optional<bool> validateMenuItem(QAction *) { return std::nullopt; }
    virtual void deleteAction(QObject *) {}
    virtual void importAction(QObject *) {}
    virtual void exportAction(QObject *) {}
    // A click on a column header (also sent when the table replays its sort).
    virtual void tableViewDidClickTableColumn(ZVTableView *, ZVTableColumn *) {}
    // Lets the page set icon, colour or text of a cell before a row is drawn.
    virtual void tableViewWillDisplayCellForTableColumnRow(ZVTableView *, ZVTextFieldCell *, ZVTableColumn *, int) {}
};
