#pragma once
// What the sidebar table asks of its controller: the rows and their views,
// row heights, which selection a click or a program may make, and the news
// that the selection changed or a row was expanded. The table holds its
// delegate weakly and calls it on the main thread only.

#include <QList>
#include <QString>

class ZVMasterSidebarTableView;
class ZVMasterSidebarRowView;
class ZVMasterSidebarCellView;

class ZVMasterSidebarTableViewDelegate
{
public:
    virtual ~ZVMasterSidebarTableViewDelegate() = default;

    virtual qsizetype numberOfRowsInTableView(ZVMasterSidebarTableView *tableView) = 0;
    virtual ZVMasterSidebarRowView *tableViewRowViewForRow(ZVMasterSidebarTableView *tableView, qsizetype row) = 0;
    virtual ZVMasterSidebarCellView *tableViewViewForTableColumnRow(ZVMasterSidebarTableView *tableView,
                                                                    const QString &column, qsizetype row) = 0;
    virtual qreal tableViewHeightOfRow(ZVMasterSidebarTableView *tableView, qsizetype row) = 0;
    // The rows the table may select instead of the proposed ones.
    virtual QList<qsizetype> tableViewSelectionIndexesForProposedSelection(ZVMasterSidebarTableView *tableView,
                                                                           const QList<qsizetype> &proposed)
    {
        (void)tableView;
        return proposed;
    }
    virtual void tableViewSelectionDidChange(ZVMasterSidebarTableView *tableView) { (void)tableView; }
    // A row's cell ran its expand action.
    virtual void tableViewDidExpandRow(ZVMasterSidebarTableView *tableView, qsizetype row)
    {
        (void)tableView;
        (void)row;
    }
};
