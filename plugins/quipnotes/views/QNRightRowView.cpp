/*
 * Keeps the shared row model and hands the base class its raw pointer.
 */
#include "views/QNRightRowView.h"

QNRightRowView::QNRightRowView(QWidget *parent) : QNTableRowView(parent) {}

void QNRightRowView::setItem(const QNRightTableViewCellItemPtr &item)
{
    m_item = item;
    setObjectValue(item.get());
}
