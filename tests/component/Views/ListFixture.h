#pragma once
// A list table and an outline over the same flat rows ("row0" … "row29"),
// each with a page that answers one context menu and records how it was asked
// for, so that a test can run the same steps against both views. Every
// harness starts without a stored column layout.

#include "Views/ZVOutlineView.h"
#include "Views/ZVTableColumn.h"
#include "Views/ZVTableView.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <memory>

namespace listtest {

inline void forgetStoredLayouts()
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QVariantMap stored = defaults.persistentDomain();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.key().startsWith(QLatin1String("ZV")))
            defaults.removeObjectForKey(it.key());
    }
}

// What the page saw of the menu requests.
struct MenuRecord
{
    QMenu menu;
    QList<QContextMenuEvent::Reason> requests;
    MenuRecord() { menu.addAction(QStringLiteral("Open")); }
    QMenu *answer(QContextMenuEvent *event)
    {
        requests.append(event->reason());
        return &menu;
    }
};

struct TableRows : public ZVTableViewDataSource, public ZVSongTableViewDelegate
{
    MenuRecord *record = nullptr;
    int numberOfRowsInTableView(ZVTableView *) override { return 30; }
    QVariant tableViewObjectValueForTableColumnRow(ZVTableView *, ZVTableColumn *, int row) override
    {
        return QStringLiteral("row%1").arg(row);
    }
    std::optional<QMenu *> tableViewMenuForEvent(ZVTableView *, QContextMenuEvent *event) override
    {
        return record->answer(event);
    }
};

struct OutlineRows : public ZVOutlineViewDataSource, public ZVOutlineViewDelegate
{
    MenuRecord *record = nullptr;
    int outlineViewNumberOfChildrenOfItem(ZVOutlineView *, const QVariant &item) override
    {
        return item.isValid() ? 0 : 30;
    }
    QVariant outlineViewChildOfItem(ZVOutlineView *, int index, const QVariant &) override
    {
        return QStringLiteral("row%1").arg(index);
    }
    bool outlineViewIsItemExpandable(ZVOutlineView *, const QVariant &) override { return false; }
    QVariant outlineViewObjectValueForTableColumnByItem(ZVOutlineView *, ZVTableColumn *, const QVariant &item) override
    {
        return item;
    }
    std::optional<QMenu *> outlineViewMenuForEvent(ZVOutlineView *, QContextMenuEvent *event) override
    {
        return record->answer(event);
    }
};

// The view with its columns added, not yet shown and without its stored layout applied.
template <class View, class Rows>
struct ListHarness
{
    using ViewType = View;
    MenuRecord record;
    Rows rows;
    std::unique_ptr<View> view = std::make_unique<View>();

    explicit ListHarness(const QString &identifier = QStringLiteral("reviewlist"))
    {
        forgetStoredLayouts();
        rows.record = &record;
        view->setIdentifier(identifier);
        view->setDelegate(&rows);
        view->setDataSource(&rows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->addColumnWithTitle(QStringLiteral("name"), QStringLiteral("Name"));
        view->addColumnWithTitle(QStringLiteral("artist"), QStringLiteral("Artist"));
        view->addColumnWithTitleWithAlignmentDefaultHide(QStringLiteral("album"), QStringLiteral("Album"),
                                                         Qt::AlignLeft, true);
        view->addColumnWithTitleWithAlignment(QStringLiteral("duration"), QStringLiteral("Time"), Qt::AlignRight);
    }
    ~ListHarness() { record.menu.close(); }

    // Shown as the active window, with the keyboard.
    void showActive(QSize size = QSize(600, 400))
    {
        view->resize(size);
        view->show();
        QApplication::setActiveWindow(view.get());
        view->setFocus();
    }
    QModelIndex indexOfRow(int row) const { return view->model()->index(row, 0); }
    void selectRows(std::initializer_list<int> list)
    {
        view->selectionModel()->clearSelection();
        for (int row : list)
            view->selectionModel()->select(indexOfRow(row), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QList<int> selectedRows() const
    {
        QList<int> result;
        for (const QModelIndex &index : view->selectionModel()->selectedRows())
            result.append(index.row());
        std::sort(result.begin(), result.end());
        return result;
    }
    // A row's centre in the coordinates of the view's window.
    QPoint rowInWindow(int row) const
    {
        return view->viewport()->mapTo(view->window(), view->visualRect(indexOfRow(row)).center());
    }
};

using TableHarness = ListHarness<ZVTableView, TableRows>;
using OutlineHarness = ListHarness<ZVOutlineView, OutlineRows>;

} // namespace listtest
