/*
 * Joins a table model, a column layout and a delegate into one list widget. The model reads cells
 * from the data source, the layout supplies the header and resolves logical indexes to columns,
 * and the delegate receives clicks and commands. Row backgrounds and grid lines are painted here
 * around the standard cell painting, and they count on all rows having the header's default
 * height. Data source and delegate are held weakly, and the delegate is tested before each call.
 */
#include "Views/ZVTableView.h"

#include "Categories/NSFont+Typography.h"

#include "Utils/ZVLogger.h"
#include "Views/ZVListViewSupport.h"
#include "Views/ZVTableColumn.h"
#include "Views/ZVTableColumnLayout.h"
#include "Views/ZVTableHeaderView.h"
#include "Views/ZVTableModel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

ZVTableView::ZVTableView(QWidget *parent) : ZVColumnedView<QTableView>(parent), m_model(new ZVTableModel(this))
{
    // The layout is built on the model and the model then learns the layout, because it needs it
    // to find columns. Both links stand before setModel, since a view starts querying its model as
    // soon as it gets it.
    m_layout = new ZVTableColumnLayout(this, m_model);
    m_model->setColumnLayout(m_layout);
    setModel(m_model);
    setHorizontalHeader(m_layout->header());
    m_layout->reloadData = [this] { reloadData(); };
    m_layout->validateMenuItem = [this](QAction *item) -> std::optional<bool> { return validateMenuItem(item); };
    connect(m_layout->header(), &QHeaderView::sectionClicked, this, [this](int logical) {
        ZVTableColumn *column = m_layout->columnAtLogicalIndex(logical);
        if (ZVSongTableViewDelegate *d = delegate(); d && column)
            d->tableViewDidClickTableColumn(this, column);
    });
    initSetup();
}

ZVTableView::~ZVTableView() = default;

void ZVTableView::initSetup()
{
    m_layout->rebuildHeaderCells();
    setFrameShape(QFrame::NoFrame);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // Fixed sections keep every row at the default size, which the background and grid painting
    // below use as the one row height.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(40);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setAlternatingRowColors(false); // drawn with the selection in paintEvent
    setWordWrap(false);
    applyListLook();
}

void ZVTableView::setDataSource(ZVTableViewDataSource *dataSource)
{
    // The model caches its row count, so a new source has to be followed by a reload or the old
    // count would stay in use.
    m_dataSource.set(dataSource);
    reloadData();
}

void ZVTableView::reloadData()
{
    m_model->reload();
}

int ZVTableView::numberOfRows() const
{
    return m_model->rowCount();
}

void ZVTableView::setupTableHeaderMenu()
{
    m_layout->setupTableHeaderMenu(NSFontTypography::zorviaSmallControlFont());
    // Saving starts once the stored layout is in place, so that nothing done to
    // the columns before (such as the first sizing of the window) overwrites it.
    m_layout->startSavingOnChanges();
}

void ZVTableView::autoFitColumeWidth()
{
    m_layout->autoFitColumeWidth(true);
}

void ZVTableView::restoreSorting()
{
    // Sorting is restored by replaying a header click on the stored column, so the delegate has to
    // be set before this call; without one nothing happens.
    ZVTableColumn *column = columnForRestoringSorting();
    if (ZVSongTableViewDelegate *d = delegate(); d && column)
        d->tableViewDidClickTableColumn(this, column);
}

// Null means no menu: a sheet is attached to the window, there is no delegate, or the delegate
// gives no answer. For a mouse request the position is mapped to the viewport, which starts below
// the header, and the selection is adjusted before the delegate is asked, so its menu can fit the
// rows now selected.
QMenu *ZVTableView::menuForEvent(QContextMenuEvent *event)
{
    if (ZVListViewSupport::windowHasAttachedSheet(this))
        return nullptr;
    // A menu asked for by the keyboard is the menu of the selection as it is.
    if (event->reason() != QContextMenuEvent::Keyboard)
        ZVListViewSupport::adjustSelectionForContextMenu(this, viewport()->mapFrom(this, event->pos()));
    ZVSongTableViewDelegate *d = delegate();
    return d ? d->tableViewMenuForEvent(this, event).value_or(nullptr) : nullptr;
}

bool ZVTableView::validateMenuItem(QAction *item)
{
    // Without a delegate, or without an answer from it, the item counts as not valid.
    ZVSongTableViewDelegate *d = delegate();
    return d ? d->validateMenuItem(item).value_or(false) : false;
}

void ZVTableView::copy()
{
    if (ZVSongTableViewDelegate *d = delegate())
        d->tableViewCopy(this);
}

void ZVTableView::deleteAction(QObject *sender)
{
    if (ZVSongTableViewDelegate *d = delegate())
        d->deleteAction(sender);
}

void ZVTableView::importAction()
{
    if (ZVSongTableViewDelegate *d = delegate())
        d->importAction(this);
}

void ZVTableView::exportAction()
{
    if (ZVSongTableViewDelegate *d = delegate())
        d->exportAction(this);
}

void ZVTableView::performFindPanelAction()
{
    ZVLogger::debug(QStringLiteral("performFindPanelAction"));
}

bool ZVTableView::drawsActiveSelection() const
{
    return hasFocus() && window()->isActiveWindow();
}

void ZVTableView::willDisplayCell(ZVTextFieldCell *cell, const QModelIndex &index)
{
    ZVTableColumn *column = m_layout->columnAtLogicalIndex(index.column());
    if (ZVSongTableViewDelegate *d = delegate(); d && column)
        d->tableViewWillDisplayCellForTableColumnRow(this, cell, column, index.row());
}

int ZVTableView::rowAtPoint(const QPointF &point) const
{
    return rowAt(int(point.y()));
}

int ZVTableView::editedRow() const
{
    // The current index is the edited cell only while the view is in its editing state; otherwise
    // -1 says that no row is edited.
    return state() == QAbstractItemView::EditingState ? currentIndex().row() : -1;
}

int ZVTableView::displayedColumnAtPoint(const QPointF &point) const
{
    // columnAt gives a logical index, but the caller wants the place on screen. A column with
    // logical index 2 that was dragged to the front yields 0; a point beyond the columns yields
    // -1.
    const int logical = columnAt(int(point.x()));
    return logical < 0 ? -1 : horizontalHeader()->visualIndex(logical);
}

void ZVTableView::highlightSelectionInClipRect(QPainter *painter, const QRect &clip)
{
    const int height = verticalHeader()->defaultSectionSize();
    const int rows = numberOfRows();
    // The top of row 0 in the viewport is negative once scrolled: two rows of 40 down it is -80,
    // so row 2 starts at 0. An empty table has no row to measure and uses the scroll bar instead.
    const int firstTop = rows > 0 ? rowViewportPosition(0) : -verticalScrollBar()->value();
    QItemSelectionModel *selection = selectionModel();
    ZVListViewSupport::paintRowBackgrounds(
        painter, clip, height, rows, firstTop,
        [this](int row) -> std::optional<int> {
            // A hidden row has no position to report, so it is answered with no value.
            if (verticalHeader()->isSectionHidden(row))
                return std::nullopt;
            return rowViewportPosition(row);
        },
        [selection](int row) { return selection && selection->isRowSelected(row, QModelIndex()); },
        drawsActiveSelection());
}

void ZVTableView::paintEvent(QPaintEvent *event)
{
    {
        // Backgrounds go down before the cells, and the grid is drawn after them so that it lies
        // on top. The inner scope ends this painter before the base class opens its own, as a
        // widget takes only one active painter at a time.
        QPainter painter(viewport());
        highlightSelectionInClipRect(&painter, event->rect());
    }
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    const int firstTop = numberOfRows() > 0 ? rowViewportPosition(0) : -verticalScrollBar()->value();
    ZVListViewSupport::paintHorizontalGrid(&painter, event->rect(), verticalHeader()->defaultSectionSize(), firstTop);
}

void ZVTableView::keyPressEvent(QKeyEvent *event)
{
    // The delegate gets the key first, then the context menu check, and the table's own navigation
    // last; a key handled at one step does not reach the next.
    if (auto *d = delegate(); d && pageHandledKey([&] { return d->tableViewKeyDownEvent(this, event); }))
        return;
    if (handledContextMenuKey(event))
        return;
    QTableView::keyPressEvent(event);
}

void ZVTableView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    if (ZVSongTableViewDelegate *d = delegate())
        d->tableViewDidBecomeFirstResponder(this);
    // The selection colour depends on focus, so the whole viewport is repainted, not just the
    // current cell.
    viewport()->update();
}

int ZVTableView::rowHeightForCells() const
{
    return verticalHeader()->defaultSectionSize();
}
