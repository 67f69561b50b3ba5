/*
 * Shows a scrolling column of rows of differing heights, with widgets only for the rows in view.
 * The delegate supplies row count, heights and views; heights are summed into offsets, and tile()
 * uses these to recycle rows that left the view and to fetch and place those that entered. Changes
 * to rows follow one order: heights, offsets, scroll bar, tile. Presses, keys and drags become
 * selection changes, delegate calls or a gap at the drop place. The delegate's data must already
 * be changed when rows are reloaded, inserted or removed, as it is asked about the new rows during
 * the call.
 */
#include "views/QNTableView.h"

#include "views/QNRightCellExpandView.h"
#include "views/QNRightCellView.h"
#include "views/QNTableRowView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

namespace {
const char *const kReuseIdentifierProperty = "qnReuseIdentifier";
}

// The default null image makes dragPressedRows start the drag without a picture of its own.
QImage QNTableViewDelegate::tableViewDragImageForRowsWithIndexes(QNTableView *, const QList<int> &, const QPoint &,
                                                                 QPoint *)
{
    return QImage();
}

QNTableView::QNTableView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setAcceptDrops(true);
    setObjectName(QStringLiteral("QNTableView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    // The offsets hold one entry more than there are rows, so documentHeight can read the last
    // entry even before the first reload.
    m_offsets.push_back(0);
}

QNTableView::~QNTableView() = default;

// The identifier is kept as a dynamic property, so a widget of any class can be pooled. A view
// without one is pooled under the empty string.
void QNTableView::setReuseIdentifier(QWidget *view, const QString &identifier)
{
    if (view)
        view->setProperty(kReuseIdentifierProperty, identifier);
}

QString QNTableView::reuseIdentifier(const QWidget *view)
{
    return view ? view->property(kReuseIdentifierProperty).toString() : QString();
}

// Hands out the view pooled last under this identifier and takes it out of the pool. Entries whose
// widget has been deleted meanwhile read as null and are dropped on the way. The view comes back
// hidden, and null tells the caller to build a new one.
QWidget *QNTableView::makeViewWithIdentifier(const QString &identifier)
{
    auto it = m_pool.find(identifier);
    if (it == m_pool.end())
        return nullptr;
    while (!it->isEmpty()) {
        QPointer<QWidget> view = it->takeLast();
        if (view)
            return view;
    }
    return nullptr;
}

void QNTableView::enqueue(QWidget *view)
{
    if (!view)
        return;
    view->hide();
    m_pool[reuseIdentifier(view)].append(view);
}

double QNTableView::scrollY() const
{
    return verticalScrollBar()->value();
}

// Entry i is the top of row i and the last entry is the document's height: heights 40, 60 and 50
// give 0, 40, 100, 150. Entries up to `from` must already be right, since a changed height moves
// only the rows below it.
void QNTableView::recomputeOffsets(int from)
{
    const int rows = numberOfRows();
    m_offsets.resize(size_t(rows) + 1);
    from = std::clamp(from, 0, rows);
    if (from == 0)
        m_offsets[0] = 0;
    for (int i = from; i < rows; ++i)
        m_offsets[size_t(i) + 1] = m_offsets[size_t(i)] + m_heights[size_t(i)];
}

double QNTableView::documentHeight() const
{
    return m_offsets.back();
}

void QNTableView::updateScrollBar()
{
    const int page = viewport()->height();
    verticalScrollBar()->setPageStep(std::max(1, page));
    // Rounding up keeps the last fraction of a row reachable: a height of 100.4 with a page of 80
    // gives a range of 0 to 21. A shrinking range can move the scroll value, which runs tile() at
    // once through scrollContentsBy, so the offsets must be current before this.
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(documentHeight())) - page));
}

void QNTableView::reloadData()
{
    // The animated heights are dropped, not applied, because each height is asked for again below.
    finishHeightAnimation(false);
    recycleAll();
    const int rows = m_delegate ? std::max(0, m_delegate->numberOfRowsInTableView(this)) : 0;
    m_heights.assign(size_t(rows), 0);
    for (int i = 0; i < rows; ++i)
        m_heights[size_t(i)] = m_delegate->tableViewHeightOfRow(this, i);
    recomputeOffsets(0);
    // Selected row numbers survive a reload as long as the rows exist; numbers past the new end
    // fall away without a selection message to the delegate.
    QSet<int> kept;
    for (int row : std::as_const(m_selected)) {
        if (row < rows)
            kept.insert(row);
    }
    m_selected = kept;
    updateScrollBar();
    tile();
}

// Replaces the views of the given rows but keeps their heights. Rows out of view are skipped,
// since they get fresh views when they scroll in.
void QNTableView::reloadDataForRowIndexes(const QList<int> &rows)
{
    bool changed = false;
    for (int row : rows) {
        if (m_views.contains(row)) {
            recycle(row);
            changed = true;
        }
    }
    if (changed)
        tile();
}

void QNTableView::noteHeightOfRowsWithIndexesChanged(const QList<int> &rows, int durationMs)
{
    // A running animation is completed first, so its rows stand at their targets and the new one
    // starts from settled heights. A row halfway from 40 to 80 jumps from 60 to 80 here.
    finishHeightAnimation(true);
    if (!m_delegate || rows.isEmpty())
        return;
    int first = numberOfRows();
    std::vector<AnimatedRow> changed;
    for (int row : rows) {
        if (row < 0 || row >= numberOfRows())
            continue;
        const double height = m_delegate->tableViewHeightOfRow(this, row);
        if (height != m_heights[size_t(row)]) {
            changed.push_back({row, m_heights[size_t(row)], height});
            // Without a duration the new height counts at once; with one, the old height stays
            // until the animation's steps replace it.
            if (durationMs <= 0)
                m_heights[size_t(row)] = height;
            first = std::min(first, row);
        }
    }
    // No row has a different height, so there is nothing to lay out or animate.
    if (first >= numberOfRows())
        return;
    if (durationMs > 0) {
        m_animatedRows = std::move(changed);
        auto *animation = new QVariantAnimation(this);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(durationMs);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        connect(animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { applyAnimatedHeights(value.toDouble()); });
        connect(animation, &QVariantAnimation::finished, this, [this] { finishHeightAnimation(true); });
        m_heightAnimation = animation;
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    recomputeOffsets(first);
    updateScrollBar();
    tile();
}

void QNTableView::applyAnimatedHeights(double progress)
{
    int first = numberOfRows();
    for (const AnimatedRow &animated : m_animatedRows) {
        if (animated.row >= numberOfRows())
            continue;
        // At progress 0.5 a row going from 40 to 80 stands at 60. The offsets follow at each step,
        // so the rows below slide along and hit testing agrees with what is drawn.
        m_heights[size_t(animated.row)] = animated.from + (animated.to - animated.from) * progress;
        first = std::min(first, animated.row);
    }
    if (first >= numberOfRows())
        return;
    recomputeOffsets(first);
    updateScrollBar();
    if (m_updateDepth == 0)
        tile();
}

void QNTableView::finishHeightAnimation(bool apply)
{
    if (m_animatedRows.empty())
        return;
    if (m_heightAnimation) {
        // Stopping deletes it; its finished signal must not come back here.
        m_heightAnimation->disconnect(this);
        m_heightAnimation->stop();
    }
    if (apply)
        applyAnimatedHeights(1.0);
    // Cleared only after the final step, which still reads this list. The empty list also marks
    // that no animation is under way.
    m_animatedRows.clear();
}

// The numbers are positions in the table after the insertion. Selected rows at or below an
// inserted one move down with their notes: with row 1 selected, inserting at 1 and 3 leaves row 2
// selected. The delegate gets no selection message for that shift.
void QNTableView::insertRowsAtIndexes(const QList<int> &rows)
{
    if (!m_delegate || rows.isEmpty())
        return;
    // The animation refers to rows by their old numbers, so it must end before the numbers change.
    finishHeightAnimation(true);
    QList<int> sorted = rows;
    // Going upwards, each row is inserted where it finally stands, because later insertions happen
    // further down.
    std::sort(sorted.begin(), sorted.end());
    // Views are kept by row number, and those numbers are about to go stale.
    recycleAll();
    for (int row : sorted) {
        row = std::clamp(row, 0, numberOfRows());
        m_heights.insert(m_heights.begin() + row, 0);
        QSet<int> shifted;
        for (int s : std::as_const(m_selected))
            shifted.insert(s >= row ? s + 1 : s);
        m_selected = shifted;
    }
    // Heights are asked for only once all rows are in, when the table's numbers match the
    // delegate's; until then the new rows hold 0.
    for (int row : sorted) {
        if (row >= 0 && row < numberOfRows())
            m_heights[size_t(row)] = m_delegate->tableViewHeightOfRow(this, row);
    }
    recomputeOffsets(0);
    updateScrollBar();
    if (m_updateDepth == 0)
        tile();
}

// The numbers are positions before the removal. With rows 1 and 4 selected, removing 1 and 3 first
// turns 4 into 3, then drops 1 and turns 3 into 2, so row 2 stays selected.
void QNTableView::removeRowsAtIndexes(const QList<int> &rows)
{
    if (rows.isEmpty())
        return;
    finishHeightAnimation(true);
    QList<int> sorted = rows;
    // Going downwards, a removal never shifts a row still to be removed. Duplicates are dropped,
    // as a second pass for the same number would take the row that moved up into its place.
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    recycleAll();
    bool selectionChanged = false;
    for (int row : sorted) {
        if (row < 0 || row >= numberOfRows())
            continue;
        m_heights.erase(m_heights.begin() + row);
        QSet<int> shifted;
        for (int s : std::as_const(m_selected)) {
            if (s == row) {
                selectionChanged = true;
                continue;
            }
            shifted.insert(s > row ? s - 1 : s);
        }
        m_selected = shifted;
    }
    recomputeOffsets(0);
    updateScrollBar();
    if (m_updateDepth == 0)
        tile();
    // Told last, when heights, selection and, outside an update group, the views already show the
    // new state. A selection that merely shifted is not reported.
    if (selectionChanged && m_delegate)
        m_delegate->tableViewSelectionDidChange(this);
}

// Groups of updates may nest. Heights, offsets, selection and scroll range still change at once
// inside a group; only the placing of views waits for the outermost endUpdates.
void QNTableView::beginUpdates()
{
    ++m_updateDepth;
}

void QNTableView::endUpdates()
{
    // The test for a positive depth makes an unpaired endUpdates harmless.
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        tile();
}

QRectF QNTableView::rectOfRow(int row) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    return QRectF(0, m_offsets[size_t(row)], viewport()->width(), m_heights[size_t(row)]);
}

QRectF QNTableView::visibleRect() const
{
    return QRectF(0, scrollY(), viewport()->width(), viewport()->height());
}

int QNTableView::rowAtPoint(const QPointF &documentPoint) const
{
    const double y = documentPoint.y();
    if (numberOfRows() == 0 || y < 0 || y >= documentHeight() || documentPoint.x() < 0 ||
        documentPoint.x() >= viewport()->width())
        return -1;
    // Finds the first offset beyond y and steps back one. With offsets 0, 40, 100, 150, a y of 40
    // finds 100 at index 2 and gives row 1, so a shared edge belongs to the lower row.
    auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), y);
    return int(it - m_offsets.begin()) - 1;
}

// Gives the first row and the number of rows that meet the rect. With offsets 0, 40, 100, 150, a
// rect from 40 to 100 gives one row, row 1: the row that ends at its top and the one that starts
// at its bottom are both left out.
std::pair<int, int> QNTableView::scrollRowsInRect(const QRectF &rect) const
{
    const int rows = numberOfRows();
    if (rows == 0 || rect.height() <= 0)
        return {0, 0};
    auto first = std::upper_bound(m_offsets.begin(), m_offsets.end(), rect.top());
    int start = std::max(0, int(first - m_offsets.begin()) - 1);
    if (start >= rows)
        return {rows, 0};
    auto last = std::lower_bound(m_offsets.begin(), m_offsets.end(), rect.bottom());
    int end = std::min(rows, int(last - m_offsets.begin())); // one past the last row meeting the rect
    return {start, std::max(0, end - start)};
}

std::pair<int, int> QNTableView::rowsInRect(const QRectF &rect) const
{
    auto range = scrollRowsInRect(rect);
    // During a press, a range that reaches the table's end and is over 20 rows longer than at the
    // press is cut to the length seen then. With 10 rows at the press, 35 rows up to the end
    // become 10, while 30 pass. tile() uses scrollRowsInRect and is not affected.
    if (m_inDefaultPress && range.second > m_cachedVisibleLength + 20 && range.first + range.second == numberOfRows())
        range.second = m_cachedVisibleLength;
    return range;
}

void QNTableView::scrollRectToVisible(const QRectF &rect)
{
    const QRectF visible = visibleRect();
    double y = visible.top();
    if (rect.top() < visible.top())
        y = rect.top();
    else if (rect.bottom() > visible.bottom())
        y = std::min(rect.top(), rect.bottom() - visible.height());
    verticalScrollBar()->setValue(int(std::lround(y)));
}

void QNTableView::scrollRowToVisible(int row)
{
    scrollRectToVisible(rectOfRow(row));
}

void QNTableView::scrollToBeginning()
{
    verticalScrollBar()->setValue(0);
}

QWidget *QNTableView::viewAtRow(int row) const
{
    auto it = m_views.constFind(row);
    return it == m_views.constEnd() ? nullptr : it->cell.data();
}

QNTableRowView *QNTableView::rowViewAtRow(int row) const
{
    auto it = m_views.constFind(row);
    return it == m_views.constEnd() ? nullptr : it->rowView.data();
}

// Climbs from the given widget through its parents, so an editor deep inside a cell finds its row.
// Pooled views and null give -1, as they belong to no row in view.
int QNTableView::rowForView(const QWidget *view) const
{
    for (auto it = m_views.constBegin(); it != m_views.constEnd(); ++it) {
        for (const QWidget *w = view; w; w = w->parentWidget()) {
            if (w == it->rowView || w == it->cell)
                return it.key();
        }
    }
    return -1;
}

QList<int> QNTableView::rowsInView() const
{
    QList<int> rows = m_views.keys();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void QNTableView::recycle(int row)
{
    // The entry leaves the map before the focus moves and the views are reset, so code run by
    // those steps no longer finds this row.
    const RowViews views = m_views.take(row);
    // A hidden editor would hand the keyboard to the next editor in the chain: the table takes it.
    if (views.rowView && views.rowView->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    if (views.rowView)
        views.rowView->setSelected(false);
    // Cell and row view are pooled apart, each under its own identifier, and may later be paired
    // with others. A cell that is itself the row view must enter the pool only once.
    if (views.cell && views.cell != views.rowView)
        enqueue(views.cell);
    enqueue(views.rowView);
}

void QNTableView::recycleAll()
{
    const QList<int> rows = m_views.keys();
    for (int row : rows)
        recycle(row);
}

void QNTableView::placeRow(int row, const RowViews &views)
{
    const QRectF rect = rectOfRow(row);
    // Rows from the drop gap on are merely drawn lower. Offsets and hit testing ignore the gap,
    // and -1 means there is none.
    const double gap = m_dropGapRow >= 0 && row >= m_dropGapRow ? DropGapHeight : 0;
    views.rowView->setGeometry(0, int(std::lround(rect.top() + gap - scrollY())), viewport()->width(),
                               int(std::lround(rect.height())));
    views.rowView->setSelected(m_selected.contains(row));
}

// Brings the views in line with the visible part of the document. It also repositions rows that
// stay in view, so it serves scrolling as well as changed heights.
void QNTableView::tile()
{
    if (m_updateDepth > 0)
        return;
    const auto [first, length] = scrollRowsInRect(visibleRect());
    const int last = first + length; // one past
    const QList<int> shown = m_views.keys();
    // Rows that left the view go to the pool first, so the delegate can reuse their views for the
    // rows that enter.
    for (int row : shown) {
        if (row < first || row >= last || row >= numberOfRows())
            recycle(row);
    }
    if (!m_delegate)
        return;
    for (int row = first; row < last; ++row) {
        auto it = m_views.find(row);
        if (it == m_views.end()) {
            RowViews views;
            views.rowView = m_delegate->tableViewRowViewForRow(this, row);
            // A row without a row view stays blank and is asked for again at the next tiling.
            if (!views.rowView)
                continue;
            // setParent is skipped when the parent is already right, which it is for a row view
            // reused from the pool.
            if (views.rowView->parentWidget() != viewport())
                views.rowView->setParent(viewport());
            views.cell = m_delegate->tableViewViewForTableColumnRow(this, row);
            // The first call may have made room (a view taken out of the pool); place first.
            placeRow(row, views);
            views.rowView->setCellView(views.cell);
            views.rowView->show();
            // The row is recorded only after both delegate calls, so viewAtRow gives null for it
            // while its cell is being made.
            it = m_views.insert(row, views);
        }
        placeRow(row, *it);
    }
}

void QNTableView::applySelection(const QSet<int> &selection, bool notify)
{
    // An unchanged selection sends no message, so the delegate hears of real changes only.
    if (selection == m_selected)
        return;
    m_selected = selection;
    for (auto it = m_views.constBegin(); it != m_views.constEnd(); ++it) {
        if (it->rowView)
            it->rowView->setSelected(m_selected.contains(it.key()));
    }
    if (notify && m_delegate)
        m_delegate->tableViewSelectionDidChange(this);
}

QList<int> QNTableView::selectedRowIndexes() const
{
    QList<int> rows(m_selected.begin(), m_selected.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Prefers the row chosen last, if it is still selected, and otherwise takes the lowest one in the
// table. After selecting 2, then adding and removing 5 with Ctrl, this gives 2.
int QNTableView::selectedRow() const
{
    if (m_selected.contains(m_lastSelected))
        return m_lastSelected;
    const QList<int> rows = selectedRowIndexes();
    return rows.isEmpty() ? -1 : rows.last();
}

// Rows out of range or refused by the delegate are left out. Without `extend` the old selection
// goes even if no row is accepted. The last accepted row, in the order given, becomes both the
// current row and the anchor for Shift presses.
void QNTableView::selectRowIndexes(const QList<int> &rows, bool extend)
{
    QSet<int> selection = extend ? m_selected : QSet<int>();
    for (int row : rows) {
        if (row >= 0 && row < numberOfRows() && (!m_delegate || m_delegate->tableViewShouldSelectRow(this, row))) {
            selection.insert(row);
            m_lastSelected = row;
            m_anchor = row;
        }
    }
    applySelection(selection, true);
}

void QNTableView::deselectAll()
{
    applySelection({}, true);
}

void QNTableView::resetTableRows()
{
    deselectAll();
    if (m_delegate)
        m_delegate->collapseAllList();
}

void QNTableView::defaultPress(int row, Qt::KeyboardModifiers modifiers)
{
    if (m_delegate && !m_delegate->tableViewShouldSelectRow(this, row))
        return;
    if (modifiers & Qt::ControlModifier) {
        QSet<int> selection = m_selected;
        if (selection.contains(row))
            selection.remove(row);
        else
            selection.insert(row);
        m_lastSelected = row;
        m_anchor = row;
        // Ctrl toggles the one row and moves the anchor to it, also when the row was just
        // deselected. Ctrl wins if Shift is held too.
        applySelection(selection, true);
    } else if ((modifiers & Qt::ShiftModifier) && m_anchor >= 0) {
        QSet<int> selection;
        for (int r = std::min(m_anchor, row); r <= std::max(m_anchor, row); ++r) {
            if (!m_delegate || m_delegate->tableViewShouldSelectRow(this, r))
                selection.insert(r);
        }
        // The anchor stays put, so a further Shift press spans from the same row: with anchor 3, a
        // press on 6 selects 3 to 6 and a next one on 1 selects 1 to 3.
        m_lastSelected = row;
        applySelection(selection, true);
    } else {
        m_lastSelected = row;
        m_anchor = row;
        applySelection({row}, true);
    }
}

// Sorts a press into content or edge. A press outside the rows, or on a cell's bare area with no
// child under it, returns -1 and is reported by mouseUpAt; a press on content returns its row, and
// the caller must follow with endContentPress or a drag.
int QNTableView::beginPress(const QPoint &viewportPoint, Qt::KeyboardModifiers modifiers, bool keepSelectionForDrag)
{
    const QPointF documentPoint(viewportPoint.x(), viewportPoint.y() + scrollY());
    const int row = rowAtPoint(documentPoint);
    if (row < 0) {
        m_edgePress = true;
        return -1;
    }
    QWidget *cell = viewAtRow(row);
    QWidget *hit = nullptr;
    if (auto *noteCell = qobject_cast<QNRightCellView *>(cell))
        hit = noteCell->hitTest(noteCell->mapFrom(viewport(), viewportPoint));
    else if (cell)
        hit = cell->childAt(cell->mapFrom(viewport(), viewportPoint));
    if (!hit || hit == cell) {
        m_edgePress = true;
        return -1;
    }
    m_didBeginDrag = false;
    if (auto *expand = qobject_cast<QNRightCellExpandView *>(hit); expand && !(modifiers & Qt::ControlModifier))
        expand->stayEditTextView();
    // Measured before the flag goes on, since rowsInRect would otherwise compare it with the
    // length of an earlier press.
    m_cachedVisibleLength = rowsInRect(visibleRect()).second;
    m_inDefaultPress = true;
    // A plain press on one of several selected rows may start a drag of them
    // all: the selection becomes that row only at a release without a drag.
    m_selectAtRelease = keepSelectionForDrag && !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) &&
                        m_selected.contains(row) && m_selected.size() > 1;
    if (!m_selectAtRelease)
        defaultPress(row, modifiers);
    return row;
}

void QNTableView::endContentPress(int row, Qt::KeyboardModifiers modifiers)
{
    m_inDefaultPress = false;
    // Makes up for the selection that beginPress put off. The table may have lost rows between
    // press and release, hence the range check.
    if (m_selectAtRelease && !m_didBeginDrag && row < numberOfRows())
        defaultPress(row, modifiers);
    m_selectAtRelease = false;
    if (!m_didBeginDrag && !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) && m_delegate)
        m_delegate->tableViewDidClickCellView(this, {row});
}

// Runs a content press and its release in one go, so the selection changes at once and no drag can
// start. An edge press still needs mouseUpAt to be reported.
void QNTableView::mouseDownAt(const QPoint &viewportPoint, Qt::KeyboardModifiers modifiers)
{
    const int row = beginPress(viewportPoint, modifiers, false);
    if (row >= 0)
        endContentPress(row, modifiers);
}

void QNTableView::mouseUpAt(const QPoint &viewportPoint)
{
    if (!m_edgePress)
        return;
    m_edgePress = false;
    // The row is the one under the release, not the press; below the last row the delegate gets an
    // empty list.
    const int row = rowAtPoint(QPointF(viewportPoint.x(), viewportPoint.y() + scrollY()));
    if (m_delegate)
        m_delegate->tableViewDidClickCellViewEdge(this, row >= 0 ? QList<int>{row} : QList<int>{});
}

void QNTableView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // A press on the note being edited keeps its editor; any other press gives the table the keyboard.
    const QPoint point = event->position().toPoint();
    QWidget *focused = QApplication::focusWidget();
    QWidget *cell = viewAtRow(rowAtPoint(QPointF(point.x(), point.y() + scrollY())));
    const bool onEditingCell = focused && cell && cell->isAncestorOf(focused) &&
                               !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
    if (!onEditingCell)
        setFocus(Qt::MouseFocusReason);
    // The press is told as a click at its release, unless a drag begins first.
    m_pressPending = false;
    const int row = beginPress(point, event->modifiers(), true);
    if (row >= 0) {
        m_pressPending = true;
        m_pressRow = row;
        m_pressPoint = point;
        // The modifiers held at the press decide about the click, even if the keys are let go
        // before the button.
        m_pressModifiers = event->modifiers();
    }
    event->accept();
}

void QNTableView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressPending && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        dragPressedRows();
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void QNTableView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_pressPending) {
            m_pressPending = false;
            endContentPress(m_pressRow, m_pressModifiers);
        }
        mouseUpAt(event->position().toPoint());
    }
    event->accept();
}

QImage QNTableView::dragImageForRowsWithIndexes(const QList<int> &rows, const QPoint &viewportPoint, QPoint *hotSpot)
{
    return m_delegate ? m_delegate->tableViewDragImageForRowsWithIndexes(this, rows, viewportPoint, hotSpot) : QImage();
}

void QNTableView::dragPressedRows()
{
    QList<int> rows = selectedRowIndexes();
    // A Ctrl press may just have deselected the pressed row; then that row alone is dragged.
    if (!rows.contains(m_pressRow))
        rows = {m_pressRow};
    QMimeData *data = m_delegate ? m_delegate->tableViewWriteRowsWithIndexesToPasteboard(this, rows) : nullptr;
    // Without data there is no drag, and the press stays pending: its release still counts as a
    // click.
    if (!data)
        return;
    QPoint hotSpot;
    const QImage image = dragImageForRowsWithIndexes(rows, m_pressPoint, &hotSpot);
    m_delegate->tableViewDraggingSessionWillBeginAtPointForRowIndexes(this, m_pressPoint, rows);
    // The press ends here: the drag runs until the button is released.
    m_pressPending = false;
    m_inDefaultPress = false;
    m_selectAtRelease = false;
    auto *drag = new QDrag(this);
    // The drag object takes ownership of the data.
    drag->setMimeData(data);
    if (!image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(image));
        drag->setHotSpot(hotSpot);
    }
    // Other programs get a copy of the text; inside the application the rows move.
    QPointer<QNTableView> self(this);
    // exec() runs its own event loop until the drop, in which the table may be deleted or lose its
    // delegate; both are checked again afterwards.
    const Qt::DropAction action = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    if (!self)
        return;
    setDropGapRow(-1);
    if (m_delegate)
        m_delegate->tableViewDraggingSessionEndedAtPointOperation(this, viewport()->mapFromGlobal(QCursor::pos()),
                                                                  int(action));
}

// Gives the position to insert before, from 0 to the row count. For a row from 40 to 100 the
// middle is 70: y 69 gives that row and y 70 the next. The shown gap is left out of the sum, so
// opening it does not change the answer under a resting mouse.
int QNTableView::proposedDropRowAt(const QPoint &viewportPoint) const
{
    const double y = viewportPoint.y() + scrollY();
    const int rows = numberOfRows();
    if (rows == 0 || y < 0)
        return 0;
    if (y >= documentHeight())
        return rows;
    const int row = rowAtPoint(QPointF(0, y));
    if (row < 0)
        return rows;
    return y < rectOfRow(row).center().y() ? row : row + 1;
}

void QNTableView::setDropGapRow(int row)
{
    if (m_dropGapRow == row)
        return;
    m_dropGapRow = row;
    for (auto it = m_views.constBegin(); it != m_views.constEnd(); ++it) {
        if (it->rowView)
            placeRow(it.key(), *it);
    }
}

void QNTableView::dragEnterEvent(QDragEnterEvent *event)
{
    // Whether a drop is possible depends on where: the moves decide.
    event->acceptProposedAction();
    dragMoveEvent(event);
}

void QNTableView::dragMoveEvent(QDragMoveEvent *event)
{
    const int row = proposedDropRowAt(event->position().toPoint());
    const int action =
        m_delegate ? m_delegate->tableViewValidateDropProposedRow(this, event->mimeData(), event->source(), row) : 0;
    // An action of 0 is the delegate's refusal: the gap closes and the drag shows as not allowed
    // here.
    if (action == 0) {
        setDropGapRow(-1);
        event->ignore();
        return;
    }
    setDropGapRow(row);
    event->setDropAction(Qt::DropAction(action));
    event->accept();
}

void QNTableView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropGapRow(-1);
    event->accept();
}

void QNTableView::dropEvent(QDropEvent *event)
{
    const int row = proposedDropRowAt(event->position().toPoint());
    setDropGapRow(-1);
    // The delegate is asked again for the final position before it is given the data, and a
    // refusal at either step ignores the drop.
    const bool accepted =
        m_delegate &&
        m_delegate->tableViewValidateDropProposedRow(this, event->mimeData(), event->source(), row) != 0 &&
        m_delegate->tableViewAcceptDropRow(this, event->mimeData(), event->source(), row);
    if (!accepted) {
        event->ignore();
        return;
    }
    // An accepted drop is reported as a move, whichever action the validation returned.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void QNTableView::keyPressEvent(QKeyEvent *event)
{
    if (m_delegate) {
        bool handled = false;
        // An exception must not travel on through Qt's event handling. A throwing delegate, like
        // one without an answer, counts as not having handled the key, and the table's own keys
        // apply.
        try {
            handled = m_delegate->tableViewKeyDownEvent(this, event).value_or(false);
        } catch (...) {
            handled = false;
        }
        if (handled) {
            event->accept();
            return;
        }
    }
    const int rows = numberOfRows();
    const int current = selectedRow();
    // Looks from `start` in one direction for the first row the delegate lets be selected, without
    // wrapping: from row 1, with row 2 refused, Down selects 3. If none is found, selection and
    // scroll position stay. Shift adds the row to the selection.
    auto moveTo = [&](int start, int step) {
        for (int row = start; row >= 0 && row < rows; row += step) {
            if (!m_delegate || m_delegate->tableViewShouldSelectRow(this, row)) {
                if (event->modifiers() & Qt::ShiftModifier)
                    selectRowIndexes({row}, true);
                else
                    selectRowIndexes({row}, false);
                scrollRowToVisible(row);
                return;
            }
        }
    };
    switch (event->key()) {
    case Qt::Key_Down:
        // With nothing selected, Down starts at the first row and Up at the last. In an empty
        // table neither start is a valid row, so nothing happens.
        moveTo(current < 0 ? 0 : current + 1, 1);
        event->accept();
        return;
    case Qt::Key_Up:
        moveTo(current < 0 ? rows - 1 : current - 1, -1);
        event->accept();
        return;
    case Qt::Key_A:
        if (event->modifiers() & Qt::ControlModifier) {
            QList<int> all;
            for (int row = 0; row < rows; ++row)
                all.append(row);
            selectRowIndexes(all, false);
            event->accept();
            return;
        }
        // A plain A is left to the base class.
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void QNTableView::contextMenuEvent(QContextMenuEvent *event)
{
    const QPoint point = event->pos();
    const int row = rowAtPoint(QPointF(point.x(), point.y() + scrollY()));
    std::optional<QMenu *> menu;
    if (row < 0) {
        // A right click outside the rows clears the selection before the delegate builds its menu.
        deselectAll();
        if (m_delegate)
            menu = m_delegate->tableViewMenuForEvent(this, event);
        if (!menu)
            return;
    } else {
        // A right click on an unselected note selects just that note, while one inside the
        // selection keeps all of it for the menu. Rows with other kinds of cells leave the
        // selection alone.
        if (qobject_cast<QNRightCellView *>(viewAtRow(row)) && !m_selected.contains(row))
            selectRowIndexes({row}, false);
        if (m_delegate)
            menu = m_delegate->tableViewMenuForEvent(this, event);
    }
    QMenu *shown = menu ? *menu : nullptr;
    if (shown && !shown->isEmpty())
        shown->popup(event->globalPos());
    event->accept();
}

void QNTableView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
    tile();
    // tile() does nothing inside an update group, so the rows are placed here as well; they would
    // otherwise keep their old width until the group ends.
    for (auto it = m_views.constBegin(); it != m_views.constEnd(); ++it)
        placeRow(it.key(), *it);
    Q_EMIT frameChanged();
}

// The base class is not called: the rows are moved by placing them again for the new scroll value.
// Listeners to boundsChanged hear of it after that.
void QNTableView::scrollContentsBy(int, int)
{
    tile();
    Q_EMIT boundsChanged();
}
