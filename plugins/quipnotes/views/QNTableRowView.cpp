/*
 * Holds one cell at the row's full size and passes selection changes on as repaints. Cells move
 * between rows through the table's pool, so the old cell is touched only while it is still this
 * row's child.
 */
#include "views/QNTableRowView.h"

#include <QResizeEvent>

QNTableRowView::QNTableRowView(QWidget *parent) : QWidget(parent) {}

void QNTableRowView::setCellView(QWidget *cell)
{
    if (m_cell == cell) {
        if (cell) {
            cell->setGeometry(rect());
            cell->show();
        }
        return;
    }
    if (m_cell && m_cell->parentWidget() == this)
        m_cell->hide();
    m_cell = cell;
    if (!cell)
        return;
    if (cell->parentWidget() != this)
        cell->setParent(this);
    cell->setGeometry(rect());
    cell->show();
}

void QNTableRowView::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    // The cell draws the selection: every child is redrawn at once.
    update();
    // The search is recursive, so widgets nested deep in the cell are repainted too.
    for (auto *child : findChildren<QWidget *>())
        child->update();
}

void QNTableRowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_cell && m_cell->parentWidget() == this)
        m_cell->setGeometry(rect());
}
