/*
 * Shows a tree as a numbered list of its visible rows and passes clicks, menus and keys to a
 * delegate. Lookups by row, item or index go through rows(), which rebuilds its list on demand
 * after an expansion, collapse or model change. Drawing and mouse handling share one triangle
 * frame in place of the tree's own branch marks. A running rename is found through dynamic
 * properties holding its text view and cell; scrolling moves its editor along or cancels it.
 */
#include "Views/ZVOutlineView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"

#include "Utils/ZVLogger.h"
#include "Views/ZVCenterIconTextFieldCell.h"
#include "Views/ZVListStyle.h"
#include "Views/ZVListViewSupport.h"
#include "Views/ZVOutlineModel.h"
#include "Views/ZVTableHeaderView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

ZVOutlineView::ZVOutlineView(QWidget *parent) : ZVColumnedView<QTreeView>(parent), m_model(new ZVOutlineModel(this))
{
    m_layout = new ZVTableColumnLayout(this, m_model);
    // The model finds a cell's column through the layout, so it gets the layout before the view is
    // attached to it.
    m_model->setColumnLayout(m_layout);
    setModel(m_model);
    setHeader(m_layout->header());
    // The tree turns its header's clicks off with its own sorting, which the
    // outline leaves to its delegate: a click on a column header must still
    // reach outlineViewDidClickTableColumn.
    header()->setSectionsClickable(true);
    m_layout->reloadData = [this] { reloadData(); };
    m_layout->validateMenuItem = [this](QAction *item) -> std::optional<bool> { return validateMenuItem(item); };
    // The signal carries the logical section number, which stays the same when columns are
    // dragged, so it is looked up as such.
    connect(m_layout->header(), &QHeaderView::sectionClicked, this, [this](int logical) {
        ZVTableColumn *column = m_layout->columnAtLogicalIndex(logical);
        if (ZVOutlineViewDelegate *d = delegate(); d && column)
            d->outlineViewDidClickTableColumn(this, column);
    });
    // These signals change which rows are visible or their order, so the flat row list must be
    // rebuilt before its next use.
    connect(this, &QTreeView::expanded, this, [this] { invalidateRows(); });
    connect(this, &QTreeView::collapsed, this, [this] { invalidateRows(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { invalidateRows(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { invalidateRows(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { invalidateRows(); });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { invalidateRows(); });
    setup();
}

ZVOutlineView::~ZVOutlineView() = default;

void ZVOutlineView::setup()
{
    m_layout->rebuildHeaderCells();
    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Equal heights let the tree lay out rows without measuring them one by one.
    setUniformRowHeights(true);
    setAlternatingRowColors(false); // drawn with the selection in drawRow
    setIndentation(16);
    setRootIsDecorated(true);
    setExpandsOnDoubleClick(false);
    setItemsExpandable(true);
    applyListLook();
    m_disclosureXOffset = 10;
}

void ZVOutlineView::setDataSource(ZVOutlineViewDataSource *dataSource)
{
    m_dataSource.set(dataSource);
    reloadData();
}

void ZVOutlineView::reloadData()
{
    m_model->reload();
    invalidateRows();
}

void ZVOutlineView::setRowHeight(int height)
{
    m_rowHeight = height;
    // The layout is deferred to the event loop, so several changes in a row cost one pass.
    scheduleDelayedItemsLayout();
}

void ZVOutlineView::setupTableHeaderMenu()
{
    m_layout->setupTableHeaderMenu(NSFontTypography::zorviaSmallDataFont());
    setupNotifications();
}

void ZVOutlineView::setupNotifications()
{
    // Scrolling is followed in scrollContentsBy; here only the layout saving starts.
    m_layout->startSavingOnChanges();
}

void ZVOutlineView::autoFitColumeWidth()
{
    m_layout->autoFitColumeWidth(false);
}

void ZVOutlineView::restoreSorting()
{
    ZVTableColumn *column = columnForRestoringSorting();
    // Sorting is restored by replaying a header click, so it takes the same path through the
    // delegate as a real click.
    if (ZVOutlineViewDelegate *d = delegate(); d && column)
        d->outlineViewDidClickTableColumn(this, column);
}

void ZVOutlineView::removeAllSortingHeader()
{
    m_layout->removeAllSortingHeader();
}

const QList<QPersistentModelIndex> &ZVOutlineView::rows() const
{
    if (!m_rowsValid) {
        m_rows.clear();
        // indexBelow steps over visible rows, so children of a collapsed item are left out. With A
        // open over A1 and A2, followed by B, the rows are A 0, A1 1, A2 2, B 3; with A closed, B
        // is row 1. Callers get a reference to the shared list, whose content a later call may
        // replace.
        for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = indexBelow(index))
            m_rows.append(QPersistentModelIndex(index));
        m_rowsValid = true;
    }
    return m_rows;
}

int ZVOutlineView::numberOfRows() const
{
    return int(rows().size());
}

QModelIndex ZVOutlineView::indexOfRow(int row, int logicalColumn) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    const QModelIndex index = rows().at(row);
    return logicalColumn == 0 ? index : index.sibling(index.row(), logicalColumn);
}

int ZVOutlineView::rowOfIndex(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    // The list holds column 0 indexes, so a cell from another column is first moved to its row's
    // first cell. A row hidden under a collapsed parent gives -1.
    const QModelIndex first = index.sibling(index.row(), 0);
    const auto &list = rows();
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i) == first)
            return i;
    }
    return -1;
}

QVariant ZVOutlineView::itemAtRow(int row) const
{
    return m_model->itemForIndex(indexOfRow(row));
}

int ZVOutlineView::rowForItem(const QVariant &item) const
{
    // Items are compared as QVariants and the first match wins. An item under a collapsed parent
    // is not found, so isItemExpanded reports false for it, and expandItem and collapseItem do
    // nothing.
    for (int row = 0; row < numberOfRows(); ++row) {
        if (itemAtRow(row) == item)
            return row;
    }
    return -1;
}

int ZVOutlineView::levelForRow(int row) const
{
    QModelIndex index = indexOfRow(row);
    if (!index.isValid())
        return -1;
    int level = 0;
    // Counting the valid parents gives 0 for a top-level row and 1 for its children.
    for (index = index.parent(); index.isValid(); index = index.parent())
        ++level;
    return level;
}

bool ZVOutlineView::isItemExpanded(const QVariant &item) const
{
    const int row = rowForItem(item);
    return row >= 0 && isExpanded(indexOfRow(row));
}

void ZVOutlineView::expandItem(const QVariant &item)
{
    const int row = rowForItem(item);
    if (row >= 0)
        expand(indexOfRow(row));
}

void ZVOutlineView::collapseItem(const QVariant &item)
{
    const int row = rowForItem(item);
    if (row >= 0)
        collapse(indexOfRow(row));
}

int ZVOutlineView::selectedRow() const
{
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    int best = -1;
    for (const QModelIndex &index : selected) {
        const int row = rowOfIndex(index);
        // The selection model does not promise row order, so the lowest visible row is searched
        // for.
        if (row >= 0 && (best < 0 || row < best))
            best = row;
    }
    return best;
}

void ZVOutlineView::selectRow(int row, bool extend)
{
    const QModelIndex index = indexOfRow(row);
    if (!index.isValid() || !selectionModel())
        return;
    selectionModel()->select(index, (extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
                                        QItemSelectionModel::Rows);
    // The selection was made just above, so the current index moves without touching it. Otherwise
    // extending the selection could be undone here.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

QRectF ZVOutlineView::frameOfCellAtColumnRow(int displayColumn, int row) const
{
    // Callers count columns as displayed, while the model counts them logically, so a dragged
    // column needs this translation.
    const int logical = header()->logicalIndex(displayColumn);
    return QRectF(visualRect(indexOfRow(row, logical)));
}

QRectF ZVOutlineView::frameOfOutlineCellAtRow(int row) const
{
    const QModelIndex index = indexOfRow(row);
    // Rows that cannot be opened give an empty frame, which drawRow and mousePressEvent rely on to
    // draw and hit no triangle.
    if (!index.isValid() || !m_model->hasChildren(index))
        return {};
    const QRect cell = visualRect(index);
    QRectF frame(cell.x() - indentation(), cell.y(), indentation(), cell.height());
    const int level = levelForRow(row);
    // The triangle sits in the indentation left of the cell, shifted by the offset and 6 more per
    // level. For a cell at x 48 on level 2 with indentation 16 and offset 10, the frame starts at
    // 48 - 16 + 10 + 12 = 54.
    frame.translate(m_disclosureXOffset + (level >= 1 ? 6 * level : 0), 0);
    return frame;
}

void ZVOutlineView::editColumnRowWithEventSelect(int displayColumn, int row, QEvent *event, bool select)
{
    if (select)
        selectRow(row);
    const QModelIndex index = indexOfRow(row, header()->logicalIndex(displayColumn));
    // AllEditTriggers opens the editor whatever triggers the view is set to, but the cell must
    // still be editable.
    if (index.isValid())
        edit(index, QAbstractItemView::AllEditTriggers, event);
}

bool ZVOutlineView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const QPersistentModelIndex previous = m_editingIndex;
    // The index is recorded before the base call so that editedRow() is already right while the
    // editor is being opened. Qt also calls this for clicks and keys that start no editing, so a
    // refusal puts the earlier index back.
    m_editingIndex = index;
    const bool started = QTreeView::edit(index, trigger, event);
    if (!started)
        m_editingIndex = previous;
    return started;
}

void ZVOutlineView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeView::closeEditor(editor, hint);
    m_editingIndex = QPersistentModelIndex();
    viewport()->update();
}

int ZVOutlineView::editedRow() const
{
    // A persistent index turns invalid when its row is removed, and the edited row then reads as
    // -1.
    return m_editingIndex.isValid() ? rowOfIndex(m_editingIndex) : -1;
}

QVariantList ZVOutlineView::expandedItems() const
{
    // The four methods that save or restore the expanded state share this lock, so one does not
    // run in the middle of another.
    QMutexLocker locker(&m_expandLock);
    QVariantList items;
    for (int row = 0; row < numberOfRows(); ++row) {
        const QModelIndex index = indexOfRow(row);
        if (!index.isValid())
            break;
        if (isExpanded(index))
            items.append(m_model->itemForIndex(index));
    }
    return items;
}

void ZVOutlineView::restoreExpandedStateWithArray(const QVariantList &items)
{
    QMutexLocker locker(&m_expandLock);
    // A child can be found once its parent is open, so parents must come before their children in
    // the list. expandedItems() collects from top to bottom and gives that order.
    for (const QVariant &item : items) {
        const int row = rowForItem(item);
        if (row >= 0)
            expand(indexOfRow(row));
    }
}

namespace {

// The model object behind an item: the item's "representedObject".
QObject *representedObjectOf(const QVariant &item)
{
    // An item that holds no QObject gives null here, and callers then skip the row.
    auto *object = item.value<QObject *>();
    return object ? object->property("representedObject").value<QObject *>() : nullptr;
}

} // namespace

void ZVOutlineView::saveExpandedStateToItems()
{
    QMutexLocker locker(&m_expandLock);
    for (int row = 0; row < numberOfRows(); ++row) {
        const QModelIndex index = indexOfRow(row);
        if (QObject *represented = representedObjectOf(m_model->itemForIndex(index)))
            represented->setProperty("expandState", isExpanded(index));
    }
}

void ZVOutlineView::restoreExpandedStateFromItems()
{
    QMutexLocker locker(&m_expandLock);
    // Children of an opened row come right below it and are visited in the same pass.
    for (int row = 0; row < numberOfRows(); ++row) {
        const QModelIndex index = indexOfRow(row);
        QObject *represented = representedObjectOf(m_model->itemForIndex(index));
        if (represented && represented->property("expandState").toBool())
            expand(index);
    }
}

void ZVOutlineView::setDisclosureXOffset(float offset)
{
    m_disclosureXOffset = offset;
    viewport()->update();
}

void ZVOutlineView::setZvRenaming(bool renaming)
{
    m_zvRenaming = renaming;
    viewport()->update();
}

QMenu *ZVOutlineView::menuForEvent(QContextMenuEvent *event)
{
    // While a sheet is attached to the window, the list offers no menu and leaves the selection
    // alone.
    if (ZVListViewSupport::windowHasAttachedSheet(this))
        return nullptr;
    if (ZVOutlineViewDelegate *d = delegate()) {
        // A menu asked for by the keyboard is the menu of the selection as it is.
        if (event->reason() != QContextMenuEvent::Keyboard)
            ZVListViewSupport::adjustSelectionForContextMenu(this, viewport()->mapFrom(this, event->pos()));
        // An empty answer falls back to the view's own menu, while an answer holding a null
        // pointer means no menu at all.
        if (std::optional<QMenu *> menu = d->outlineViewMenuForEvent(this, event))
            return *menu;
    }
    return m_menu;
}

bool ZVOutlineView::validateMenuItem(QAction *item)
{
    ZVOutlineViewDelegate *d = delegate();
    // Without a delegate, or without an answer from it, the item counts as not valid.
    return d ? d->validateMenuItem(item).value_or(false) : false;
}

void ZVOutlineView::deleteAction(QObject *sender)
{
    if (ZVOutlineViewDelegate *d = delegate())
        d->deleteAction(sender);
}

void ZVOutlineView::importAction()
{
    if (ZVOutlineViewDelegate *d = delegate())
        d->importAction(this);
}

void ZVOutlineView::exportAction()
{
    if (ZVOutlineViewDelegate *d = delegate())
        d->exportAction(this);
}

bool ZVOutlineView::drawsActiveSelection() const
{
    // A rename counts as active even if the tree itself has no focus, so the selection keeps its
    // active colour during it.
    return m_zvRenaming || (hasFocus() && window()->isActiveWindow());
}

ZVRenameTextView *ZVOutlineView::renameTextView() const
{
    return qobject_cast<ZVRenameTextView *>(property("TextView").value<QObject *>());
}

ZVCenterIconTextFieldCell *ZVOutlineView::exactRenameCell(ZVRenameTextView *textView) const
{
    QObject *cell = textView ? textView->property("EditingCell").value<QObject *>() : nullptr;
    // Cells derived from the name cell draw their own rows and place no editor here.
    if (!cell || qstrcmp(cell->metaObject()->className(), "ZVCenterIconTextFieldCell") != 0)
        return nullptr;
    return static_cast<ZVCenterIconTextFieldCell *>(cell);
}

void ZVOutlineView::cancelRename()
{
    // The row is read before the cell ends its editing and selected again afterwards, so that
    // ending the edit cannot change the selection. Derived cells are accepted here too, unlike in
    // exactRenameCell().
    const int row = selectedRow();
    ZVRenameTextView *textView = renameTextView();
    auto *cell = textView
                     ? qobject_cast<ZVCenterIconTextFieldCell *>(textView->property("EditingCell").value<QObject *>())
                     : nullptr;
    if (cell)
        cell->cancelEditing(textView);
    if (row >= 0)
        selectRow(row);
    // Focus goes back to the tree so that the keyboard works on the rows again.
    setFocus(Qt::OtherFocusReason);
}

QRectF ZVOutlineView::adjustScroll(const QRectF &proposedVisibleRect)
{
    const QVariant stored = property("FocusRingRect");
    // The stored rectangle is present while there is an editor to watch; without it, scrolling has
    // nothing to cancel.
    if (stored.isValid()) {
        const QRectF editor = stored.toRectF();
        const QRectF visible(contentOffset(), QSizeF(viewport()->size()));
        // The name went under the header or left the visible rows.
        if (editor.top() < visible.top() || editor.bottom() > visible.bottom())
            cancelRename();
    }
    return proposedVisibleRect;
}

void ZVOutlineView::scrollContentsBy(int dx, int dy)
{
    // The base scrolls first so that the cell frame read below is the new one. The editor is then
    // moved to it, and after that the check decides whether it is still in view.
    QTreeView::scrollContentsBy(dx, dy);
    ZVRenameTextView *textView = renameTextView();
    const int row = selectedRow();
    if (ZVCenterIconTextFieldCell *cell = exactRenameCell(textView); cell && row >= 0)
        cell->adjustPostionWithRectTextobjControlView(frameOfCellAtColumnRow(0, row), textView, this);
    adjustScroll(QRectF(contentOffset(), QSizeF(viewport()->size())));
}

void ZVOutlineView::textViewDidChangeText(ZVRenameTextView *textView)
{
    const int row = selectedRow();
    // New text may need a different editor size, so the cell gets the text and the frame of the
    // selected row's first displayed column.
    if (ZVCenterIconTextFieldCell *cell = exactRenameCell(textView); cell && row >= 0)
        cell->prepareAdjustSizeWithContentTextObjCellRectControlView(textView->toPlainText(), textView,
                                                                     frameOfCellAtColumnRow(0, row), this);
}

bool ZVOutlineView::textViewDoCommandBySelector(ZVRenameTextView *, const QString &command)
{
    if (command == QLatin1String("cancelOperation:")) {
        // The cancel command ends the rename and is reported as handled; other commands return
        // false.
        cancelRename();
        return true;
    }
    return false;
}

void ZVOutlineView::removeFromSuperview()
{
    // Detaching does not delete the view, but its former parent will no longer delete it either,
    // so someone else must own it from here on.
    setParent(nullptr);
    clearSelection();
}

void ZVOutlineView::willDisplayCell(ZVTextFieldCell *cell, const QModelIndex &index)
{
    ZVTableColumn *column = m_layout->columnAtLogicalIndex(index.column());
    // The delegate can adjust the cell for this item before it is shown; a column the layout does
    // not know is skipped.
    if (ZVOutlineViewDelegate *d = delegate(); d && column)
        d->outlineViewWillDisplayCellForTableColumnItem(this, cell, column, m_model->itemForIndex(index));
}

int ZVOutlineView::rowAtPoint(const QPointF &point) const
{
    // A point below the last row has no valid index and gives -1.
    return rowOfIndex(indexAt(point.toPoint()));
}

int ZVOutlineView::displayedColumnAtPoint(const QPointF &point) const
{
    const int logical = columnAt(int(point.x()));
    // The result is the position on screen: a column with logical number 2 dragged to the front
    // gives 0.
    return logical < 0 ? -1 : header()->visualIndex(logical);
}

void ZVOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = rowOfIndex(index);
    // The band spans the whole viewport, so colour and grid line also reach past the last column.
    const QRect band(0, option.rect.y(), viewport()->width(), option.rect.height());
    painter->fillRect(band, ZVListStyle::alternatingRowColor(std::max(row, 0)));
    // The selection goes over the row colour but under the cells, which the base call draws next.
    if (selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent()))
        painter->fillRect(band, ZVListViewSupport::selectionColor(drawsActiveSelection()));
    QTreeView::drawRow(painter, option, index);
    painter->fillRect(QRect(0, band.bottom(), band.width(), 1), NSColorTandemoTheme::TDTableGridColor());
    const QRectF triangle = frameOfOutlineCellAtRow(row);
    if (triangle.isEmpty())
        return;
    const QPointF c = triangle.center();
    QPainterPath path;
    // An open row gets a triangle pointing down, a closed one a triangle pointing right. Around
    // centre (20, 10) the corners are (16, 8), (24, 8), (20, 13) when open and (18, 6), (23, 10),
    // (18, 14) when closed.
    if (isExpanded(index)) {
        path.moveTo(c.x() - 4, c.y() - 2);
        path.lineTo(c.x() + 4, c.y() - 2);
        path.lineTo(c.x(), c.y() + 3);
    } else {
        path.moveTo(c.x() - 2, c.y() - 4);
        path.lineTo(c.x() + 3, c.y());
        path.lineTo(c.x() - 2, c.y() + 4);
    }
    path.closeSubpath();
    // The same painter goes on to the following rows, so the antialiasing is undone after the
    // triangle.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, NSColorTandemoTheme::TDAlbumSpeakerNormalColor());
    painter->restore();
}

void ZVOutlineView::drawBranches(QPainter *, const QRect &, const QModelIndex &) const
{
    // The disclosure triangle is drawn by drawRow at its own place.
}

void ZVOutlineView::paintEvent(QPaintEvent *event)
{
    {
        // Bands below the last row continue the alternating colours.
        QPainter painter(viewport());
        // This is where the rows end in the viewport: 5 rows of 20 scrolled by 30 end at 70, and
        // bands fill the rest. If the viewport is already full, nothing is added.
        const int rowsHeight = numberOfRows() * m_rowHeight - contentOffset().toPoint().y();
        if (rowsHeight < viewport()->height()) {
            const QRect empty(0, std::max(rowsHeight, 0), viewport()->width(), viewport()->height());
            ZVListViewSupport::paintRowBackgrounds(
                &painter, empty, m_rowHeight, 0, rowsHeight, [](int) { return std::optional<int>(); },
                [](int) { return false; }, false);
            ZVListViewSupport::paintHorizontalGrid(&painter, empty, m_rowHeight, rowsHeight);
        }
    }
    QTreeView::paintEvent(event);
}

void ZVOutlineView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int row = rowAtPoint(pos);
    // The hit area is the frame that drawRow centres the triangle in. A hit toggles the row and
    // returns early, so it does not change the selection.
    if (row >= 0 && frameOfOutlineCellAtRow(row).contains(pos)) {
        const QModelIndex index = indexOfRow(row);
        setExpanded(index, !isExpanded(index));
        event->accept();
        return;
    }
    // Skip the tree's own decoration handling: the triangle lives where drawRow puts it.
    QAbstractItemView::mousePressEvent(event);
}

void ZVOutlineView::mouseReleaseEvent(QMouseEvent *event)
{
    // As with the press, the tree's own handler is passed over, so that a release cannot trigger
    // its decoration handling.
    QAbstractItemView::mouseReleaseEvent(event);
}

void ZVOutlineView::keyPressEvent(QKeyEvent *event)
{
    // The delegate gets the key first, then the context menu key is tried, and the tree's own
    // navigation comes last.
    if (auto *d = delegate(); d && pageHandledKey([&] { return d->outlineViewKeyDown(this, event); }))
        return;
    if (handledContextMenuKey(event))
        return;
    QTreeView::keyPressEvent(event);
}

void ZVOutlineView::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    // The selection colour depends on focus, so the whole viewport is repainted and not just the
    // current row.
    viewport()->update();
}
