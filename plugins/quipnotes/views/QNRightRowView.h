#pragma once
// The row view of a note row: holds the note cell and its row model; the
// cell draws the selection itself.

#include "views/QNRightTableViewCellItem.h"
#include "views/QNTableRowView.h"

class QNRightRowView : public QNTableRowView
{
    Q_OBJECT
public:
    explicit QNRightRowView(QWidget *parent = nullptr);

    QNRightTableViewCellItemPtr item() const { return m_item; }
    void setItem(const QNRightTableViewCellItemPtr &item);

private:
    QNRightTableViewCellItemPtr m_item;
};
