/*
 * Stacks the rows its delegate describes and keeps track of the one selected. A reload pools the
 * old views, asks the delegate for all rows and then for their cells, places them and applies the
 * selection again. A click becomes a proposal that the delegate may alter; the result is then
 * stored, shown by the two rows concerned and announced. Row views have the last word on how they
 * look, since outside a click they follow their nodes.
 */
#include "sidebar/ZVMasterSidebarTableView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Utils/ZVLogger.h"
#include "shell/TDUsage.h"
#include "sidebar/ZVMasterSidebarCellView.h"
#include "sidebar/ZVMasterSidebarRowView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

ZVMasterSidebarTableView::ZVMasterSidebarTableView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(100, 100);
}

ZVMasterSidebarTableView::~ZVMasterSidebarTableView() = default;

void ZVMasterSidebarTableView::recycle(QWidget *view, const QString &identifier)
{
    if (!view)
        return;
    // A cell has its own removal, which also takes away its spinner; other views are only hidden.
    if (auto *cell = qobject_cast<ZVMasterSidebarCellView *>(view))
        cell->removeFromSuperview();
    else
        view->hide();
    m_reusable[identifier].append(view);
}

void ZVMasterSidebarTableView::reloadData()
{
    // The list is emptied before the views are pooled, so a lookup made meanwhile finds no rows
    // instead of half-recycled ones.
    const QList<Row> old = m_rows;
    m_rows.clear();
    for (const Row &row : old) {
        if (row.cellView)
            recycle(row.cellView, row.cellView->identifier());
        if (row.rowView)
            recycle(row.rowView, row.rowView->identifier());
    }
    if (!m_delegate) {
        layoutRows();
        return;
    }
    const qsizetype count = m_delegate->numberOfRowsInTableView(this);
    for (qsizetype index = 0; index < count; ++index) {
        Row row;
        row.height = m_delegate->tableViewHeightOfRow(this, index);
        row.rowView = m_delegate->tableViewRowViewForRow(this, index);
        if (row.rowView) {
            row.rowView->setParent(this);
            // Rows are known by their place in m_rows before their cells are asked for.
        }
        m_rows.append(row);
    }
    // The delegate must not reload the table from this call: that would replace m_rows and leave
    // the reference to the current row dangling.
    for (qsizetype index = 0; index < count; ++index) {
        Row &row = m_rows[index];
        row.cellView = m_delegate->tableViewViewForTableColumnRow(this, ColumnIdentifier, index);
        if (row.cellView && row.rowView) {
            row.cellView->setParent(row.rowView);
            // Needed because setParent hides a widget, and a pooled cell was hidden already.
            row.cellView->show();
        }
    }
    // With row 5 selected and only 4 rows left, the selection becomes none. The delegate is not
    // told of this.
    if (m_selectedRow >= count)
        m_selectedRow = -1;
    layoutRows();
    for (qsizetype index = 0; index < count; ++index) {
        if (m_rows[index].rowView) {
            // Set on every row, because a reused row view still carries the state of its former
            // place.
            m_rows[index].rowView->setSelected(index == m_selectedRow);
            m_rows[index].rowView->show();
        }
    }
    update();
}

// Positions are summed unrounded and rounded only when a row is placed, so rounding errors do not
// add up: three rows of 24.4 start at 0, 24 and 49, and the total height is 74.
void ZVMasterSidebarTableView::layoutRows()
{
    qreal y = 0;
    for (Row &row : m_rows) {
        const QRect frame(0, int(std::lround(y)), width(), int(std::lround(row.height)));
        if (row.rowView)
            row.rowView->setGeometry(frame);
        if (row.cellView)
            row.cellView->setGeometry(QRect(QPoint(0, 0), frame.size()));
        y += row.height;
    }
    const int total = int(std::ceil(y));
    // Changing the minimum height can resize the table and so run this layout again; the second
    // run finds the same total and goes no further.
    if (minimumHeight() != total)
        setMinimumHeight(total);
    updateGeometry();
}

QSize ZVMasterSidebarTableView::sizeHint() const
{
    return QSize(100, minimumHeight());
}

void ZVMasterSidebarTableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutRows();
}

QWidget *ZVMasterSidebarTableView::makeViewWithIdentifier(const QString &identifier)
{
    auto found = m_reusable.find(identifier);
    while (found != m_reusable.end() && !found->isEmpty()) {
        // Taking the view out of the pool keeps it from being handed out twice. Views deleted
        // while pooled read as null and are skipped.
        QPointer<QWidget> view = found->takeLast();
        if (view)
            return view;
    }
    return nullptr;
}

ZVMasterSidebarRowView *ZVMasterSidebarTableView::rowViewAtRow(qsizetype row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].rowView.data() : nullptr;
}

ZVMasterSidebarCellView *ZVMasterSidebarTableView::viewAtColumnRow(int column, qsizetype row) const
{
    if (column != 0)
        return nullptr;
    return row >= 0 && row < m_rows.size() ? m_rows[row].cellView.data() : nullptr;
}

qsizetype ZVMasterSidebarTableView::rowForView(const QWidget *view) const
{
    // Climbs from the view through its parents, so a spinner inside a cell finds its row. The
    // climb ends at the table, or at a missing parent for a view outside it.
    for (const QWidget *current = view; current && current != this; current = current->parentWidget()) {
        for (qsizetype index = 0; index < m_rows.size(); ++index) {
            if (m_rows[index].rowView == current || m_rows[index].cellView == current)
                return index;
        }
    }
    return -1;
}

// Rounds just as layoutRows does, so hit tests agree with the placed rows. An index out of range
// gives an empty rectangle.
QRect ZVMasterSidebarTableView::rectOfRow(qsizetype row) const
{
    qreal y = 0;
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        if (index == row)
            return QRect(0, int(std::lround(y)), width(), int(std::lround(m_rows[index].height)));
        y += m_rows[index].height;
    }
    return {};
}

qsizetype ZVMasterSidebarTableView::rowAtPoint(const QPoint &point) const
{
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        if (rectOfRow(index).contains(point))
            return index;
    }
    return -1;
}

void ZVMasterSidebarTableView::selectRowIndexesByExtendingSelection(const QList<qsizetype> &rows, bool extend)
{
    (void)extend; // one row at most is ever selected
    // An index out of range counts as an empty list and clears the selection.
    qsizetype selected = -1;
    if (!rows.isEmpty() && rows.first() >= 0 && rows.first() < m_rows.size())
        selected = rows.first();
    // A repeated click on the selected row ends here and is not announced.
    if (selected == m_selectedRow)
        return;
    const qsizetype previous = m_selectedRow;
    // Stored before the rows and the delegate are called, so that any of them asking for the
    // selected row gets the new one.
    m_selectedRow = selected;
    if (ZVMasterSidebarRowView *old = rowViewAtRow(previous))
        old->setSelected(false);
    if (ZVMasterSidebarRowView *now = rowViewAtRow(selected))
        now->setSelected(true);
    if (m_delegate)
        m_delegate->tableViewSelectionDidChange(this);
}

// Set the nodes' selected flags before calling this: outside a click a row view falls back to its
// node's flag, whatever it is passed here.
void ZVMasterSidebarTableView::setSelectedRowQuietly(qsizetype row)
{
    const qsizetype previous = m_selectedRow;
    m_selectedRow = row >= 0 && row < m_rows.size() ? row : -1;
    if (previous == m_selectedRow)
        return;
    if (ZVMasterSidebarRowView *old = rowViewAtRow(previous))
        old->setSelected(false);
    if (ZVMasterSidebarRowView *now = rowViewAtRow(m_selectedRow))
        now->setSelected(true);
}

void ZVMasterSidebarTableView::proposeSelection(const QList<qsizetype> &proposed)
{
    // Without a delegate the proposal is taken as it stands.
    const QList<qsizetype> allowed =
        m_delegate ? m_delegate->tableViewSelectionIndexesForProposedSelection(this, proposed) : proposed;
    selectRowIndexesByExtendingSelection(allowed, false);
}

void ZVMasterSidebarTableView::mouseDownInRow(qsizetype row)
{
    // A press below the last row arrives as -1 and proposes an empty selection, which the delegate
    // may still replace.
    proposeSelection(row >= 0 ? QList<qsizetype>{row} : QList<qsizetype>{});
}

void ZVMasterSidebarTableView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        mouseDownInRow(rowAtPoint(event->position().toPoint()));
    // Presses of other buttons are accepted too, so they do not travel on to the parent widget.
    event->accept();
}

void ZVMasterSidebarTableView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Shows wherever no row view lies, such as below the last row.
    painter.fillRect(event->rect(), NSColorTandemoTheme::TDMasterSidebarBgColor());
}

void ZVMasterSidebarTableView::expandRow(qsizetype row)
{
    // Goes through the cell, whose action reports back to didExpandRowView, so a call from the
    // program and one from the cell take the same path.
    if (ZVMasterSidebarCellView *cell = viewAtColumnRow(0, row))
        cell->expandAction();
}

void ZVMasterSidebarTableView::didExpandRowView(ZVMasterSidebarCellView *cellView)
{
    // A cell that stands in no row gives -1, which is passed on to the delegate unchanged.
    const qsizetype row = rowForView(cellView);
    ZVLogger::debug(
        QStringLiteral("didExpandRowView %1 row=%2").arg(cellView ? cellView->title() : QString()).arg(row));
    if (m_delegate)
        m_delegate->tableViewDidExpandRow(this, row);
    // Logged with or without a delegate; row 0 is sent as 10 and any other value, -1 included, as
    // 12.
    TDUsage::logEvent(QStringLiteral("A400007"), {{QStringLiteral("tab_type"), row == 0 ? 10 : 12}});
}
