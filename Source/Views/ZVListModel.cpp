/*
 * Brackets each change of columns or rows with the begin and end calls QAbstractItemModel
 * requires.
 */
#include "Views/ZVListModel.h"

int ZVListModel::columnCount(const QModelIndex &) const
{
    return m_columns;
}

void ZVListModel::appendColumn(const std::function<void()> &append)
{
    beginInsertColumns(QModelIndex(), m_columns, m_columns);
    append();
    // The count must grow before endInsertColumns, when views read it again.
    ++m_columns;
    endInsertColumns();
}

void ZVListModel::reload()
{
    beginResetModel();
    clearRows();
    endResetModel();
}
