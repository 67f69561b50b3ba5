#pragma once
// The item model between a list view and its page's data source. Its columns
// are the view's columns in the order they were added; the rows come from the
// data source and are read again on every reload.

#include <QAbstractItemModel>
#include <functional>

class ZVListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using QAbstractItemModel::QAbstractItemModel;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Adds one column at the end; the function runs while the model announces it.
    void appendColumn(const std::function<void()> &append);
    // Forgets every cached row and asks the data source again.
    void reload();

protected:
    virtual void clearRows() = 0;

private:
    int m_columns = 0;
};
