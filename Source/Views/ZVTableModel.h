#pragma once
// The flat item model of a list table: rows counted by the table's data source
// at each reload, values asked for per column and row.

#include "Views/ZVListModel.h"

class ZVTableView;
class ZVTableColumnLayout;

class ZVTableModel : public ZVListModel
{
    Q_OBJECT
public:
    explicit ZVTableModel(ZVTableView *table);
    void setColumnLayout(ZVTableColumnLayout *layout) { m_layout = layout; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    void clearRows() override;

private:
    ZVTableView *m_table;
    ZVTableColumnLayout *m_layout = nullptr;
    mutable int m_rows = -1;
};
