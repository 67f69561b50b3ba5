#pragma once
// The operations the outline hands to its page; all optional. Without an
// answer the outline falls back to the toolkit (keys, its own context menu) or
// does nothing.

#include <QVariant>
#include <optional>

class QAction;
class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QObject;
class ZVOutlineView;
class ZVTableColumn;
class ZVTextFieldCell;

class ZVOutlineViewDelegate
{
public:
    virtual ~ZVOutlineViewDelegate() = default;
    virtual std::optional<bool> outlineViewKeyDown(ZVOutlineView *, QKeyEvent *) { return std::nullopt; }
    virtual std::optional<QMenu *> outlineViewMenuForEvent(ZVOutlineView *, QContextMenuEvent *)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> validateMenuItem(QAction *) { return std::nullopt; }
    virtual void deleteAction(QObject *) {}
    virtual void importAction(QObject *) {}
    virtual void exportAction(QObject *) {}
    virtual void outlineViewDidClickTableColumn(ZVOutlineView *, ZVTableColumn *) {}
    virtual void outlineViewWillDisplayCellForTableColumnItem(ZVOutlineView *, ZVTextFieldCell *, ZVTableColumn *,
                                                              const QVariant &)
    {}
};
