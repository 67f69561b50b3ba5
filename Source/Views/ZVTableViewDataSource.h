#pragma once
// What a list table asks of the page that fills it: how many rows, the value of
// a column in a row, and (for editable columns) the value the user typed.

#include <QVariant>

class ZVTableView;
class ZVTableColumn;

class ZVTableViewDataSource
{
public:
    virtual ~ZVTableViewDataSource() = default;
    virtual int numberOfRowsInTableView(ZVTableView *tableView) = 0;
    virtual QVariant tableViewObjectValueForTableColumnRow(ZVTableView *tableView, ZVTableColumn *column, int row) = 0;
    virtual void tableViewSetObjectValueForTableColumnRow(ZVTableView *, const QVariant &, ZVTableColumn *, int) {}
};
