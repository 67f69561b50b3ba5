/*
 * Paints a sidebar row's background and separator and keeps its cell filling the row. The
 * neighbouring rows are looked up through the parent table each time and not stored, so reuse in
 * another place needs no relinking, and a row outside a table simply has no neighbours.
 */
#include "sidebar/ZVMasterSidebarRowView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "sidebar/ZVMasterSidebarCellView.h"
#include "sidebar/ZVMasterSidebarTableView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

using namespace NSColorTandemoTheme;

ZVMasterSidebarRowView::ZVMasterSidebarRowView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);
    setFocusPolicy(Qt::NoFocus);
}

ZVMasterSidebarTableView *ZVMasterSidebarRowView::tableView() const
{
    return qobject_cast<ZVMasterSidebarTableView *>(parentWidget());
}

void ZVMasterSidebarRowView::setSelected(bool selected)
{
    // A change the node does not agree with is only taken from a click in a
    // cell; the controller sets the node flags for every other change.
    if (m_objectValue && selected != m_objectValue->selected() && !ZVMasterSidebarCellView::isHandlingMouseDown())
        selected = m_objectValue->selected();
    m_selected = selected;
    update();
    if (ZVMasterSidebarTableView *table = tableView()) {
        const qsizetype row = table->rowForView(this);
        // Leaves out the top row, which has nothing above it, and the -1 of a view that is in no
        // row.
        if (row > 0) {
            if (ZVMasterSidebarRowView *above = table->rowViewAtRow(row - 1))
                above->update();
        }
    }
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->update();
}

QColor ZVMasterSidebarRowView::backgroundColor() const
{
    // Selection wins over the child and main backgrounds.
    if (m_selected)
        return TDMasterSidebarHighlightBgColor();
    return m_isChild ? TDMasterSidebarBgColor() : TDMasterSidebarMainBgColor();
}

QColor ZVMasterSidebarRowView::separatorColor() const
{
    bool belowSelected = false;
    if (ZVMasterSidebarTableView *table = tableView()) {
        const qsizetype row = table->rowForView(this);
        // Without this test a row answered as -1 would look at row 0 as its lower neighbour. Below
        // the last row the table answers null, which counts as not selected.
        if (row >= 0) {
            if (ZVMasterSidebarRowView *below = table->rowViewAtRow(row + 1))
                belowSelected = below->isSelected();
        }
    }
    return m_selected || belowSelected ? TDMasterSidebarHighlightLineColor() : TDMasterSidebarLineColor();
}

void ZVMasterSidebarRowView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), backgroundColor());
    // Drawn after the background, which would otherwise cover it; in a row 30 high it fills y 29
    // to 30.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), separatorColor());
}

void ZVMasterSidebarRowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setGeometry(rect());
}
