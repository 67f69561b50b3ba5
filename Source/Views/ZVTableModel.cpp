/*
 * Answers the view's questions by asking the table's data source, storing nothing but the row
 * count. That count is fetched on demand: clearRows forgets it and the next rowCount asks the
 * source again. Columns are found through the layout by logical index, so without a layout or a
 * source a cell has no value and takes no edit.
 */
#include "Views/ZVTableModel.h"

#include "Views/ZVTableColumn.h"
#include "Views/ZVTableColumnLayout.h"
#include "Views/ZVTableView.h"

ZVTableModel::ZVTableModel(ZVTableView *table) : ZVListModel(table), m_table(table) {}

QModelIndex ZVTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex ZVTableModel::parent(const QModelIndex &) const
{
    return {};
}

int ZVTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // -1 means not yet counted, while 0 is a real cached count, so an empty table is not asked
    // again. Clamping a source's negative answer to 0 keeps it from being mistaken for the marker.
    if (m_rows < 0) {
        ZVTableViewDataSource *source = m_table->dataSource();
        m_rows = source ? std::max(0, source->numberOfRowsInTableView(m_table)) : 0;
    }
    return m_rows;
}

QVariant ZVTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    ZVTableViewDataSource *source = m_table->dataSource();
    ZVTableColumn *column = m_layout ? m_layout->columnAtLogicalIndex(index.column()) : nullptr;
    return source && column ? source->tableViewObjectValueForTableColumnRow(m_table, column, index.row()) : QVariant();
}

bool ZVTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    ZVTableViewDataSource *source = m_table->dataSource();
    ZVTableColumn *column = m_layout ? m_layout->columnAtLogicalIndex(index.column()) : nullptr;
    if (!index.isValid() || role != Qt::EditRole || !source || !column)
        return false;
    source->tableViewSetObjectValueForTableColumnRow(m_table, value, column, index.row());
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags ZVTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = ZVListModel::flags(index);
    ZVTableColumn *column = m_layout ? m_layout->columnAtLogicalIndex(index.column()) : nullptr;
    // Editing is granted per column, on top of the base flags.
    if (column && column->isEditable())
        flags |= Qt::ItemIsEditable;
    return flags;
}

void ZVTableModel::clearRows()
{
    m_rows = -1;
}
