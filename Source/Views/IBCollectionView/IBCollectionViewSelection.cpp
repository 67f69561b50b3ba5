/*
 * Turns mouse presses, drags and programmatic calls into the grid's selection, which lives in the
 * grid as an ordered list and a set that must change together. The low-level add and remove
 * methods change just that data, while the select and deselect methods also refresh the visible
 * items and then notify the delegate. A left press sets the grid's m_stateMode, which decides what
 * the following moves do: 0 nothing, 1 a selection band, 2 a drag of promised files. Release
 * finishes the click and puts the mode back to 0 through mouseUp. State of the current press is
 * kept here and is reset at the start of mouseDown.
 */
#include "Views/IBCollectionView/IBCollectionViewSelection.h"

#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionContentView.h"
#include "Views/IBCollectionView/IBCollectionExtensionView.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionSelectionRegionView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"
#include "Views/IBCollectionView/IBCollectionViewDisplay.h"
#include "Views/IBCollectionView/IBCollectionViewDragAndDrop.h"
#include "Views/IBCollectionView/IBCollectionViewExpansion.h"
#include "Views/IBCollectionView/IBCollectionViewGeometry.h"
#include "Views/ZVListViewSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <algorithm>
#include <cmath>

using IBCollectionViewGeometry::rectContainsPoint;

namespace {

constexpr int kAutoscrollIntervalMs = 50;
constexpr double kDragStartDistance = 5;

} // namespace

IBCollectionViewSelection::IBCollectionViewSelection(IBCollectionView &view) : m_view(view)
{
    m_singleClickTimer.setSingleShot(true);
    // The pending item is read when the timer fires, so a newer single press that restarts the
    // timer replaces the earlier one.
    QObject::connect(&m_singleClickTimer, &QTimer::timeout, &m_view,
                     [this] { m_view.onItemViewSingleClick(m_pendingSingleClick); });
    m_autoscrollTimer.setInterval(kAutoscrollIntervalMs);
    QObject::connect(&m_autoscrollTimer, &QTimer::timeout, &m_view, [this] { continueAutoscroll(); });
}

bool IBCollectionViewSelection::isValidIndexSet(const IBSectionIndexSet &indexSet,
                                                bool requireSectionZeroInListMode) const
{
    // List mode has one section, 0. With the flag off, a pair naming another section still passes
    // if its item index exists in section 0; with it on, such a pair is refused.
    if (!m_view.m_isSectionViewMode) {
        if (requireSectionZeroInListMode && indexSet.sectionIndex() != 0)
            return false;
        return indexSet.itemIndex() >= 0 && indexSet.itemIndex() < m_view.itemCountInSectionIndex(0);
    }
    return indexSet.sectionIndex() >= 0 && indexSet.sectionIndex() < m_view.sectionCount() &&
           indexSet.itemIndex() >= 0 && indexSet.itemIndex() < m_view.itemCountInSectionIndex(indexSet.sectionIndex());
}

void IBCollectionViewSelection::notifySelectionChanged()
{
    if (IBCollectionViewDelegate *d = m_view.delegate())
        d->collectionViewSelectionDidChange(&m_view);
}

void IBCollectionViewSelection::addSelectedIndex(const IBSectionIndexSet &indexSet)
{
    // Set even when the item is already selected, so arrow keys continue from the item last
    // touched.
    m_view.m_lastKeyNavItemIndexSet = indexSet;
    if (!m_view.m_selectedSet.contains(indexSet)) {
        m_view.m_selectedSet.insert(indexSet);
        m_view.m_selecteds.append(indexSet);
    }
}

void IBCollectionViewSelection::addSelectedIndexes(const QList<IBSectionIndexSet> &indexSets)
{
    // Duplicates are skipped and keep their first position in the list. Unlike the single-item
    // version, this leaves the start of arrow-key moves alone, because a batch has no one item
    // that was reached last.
    for (const IBSectionIndexSet &pair : indexSets) {
        if (!m_view.m_selectedSet.contains(pair)) {
            m_view.m_selectedSet.insert(pair);
            m_view.m_selecteds.append(pair);
        }
    }
}

void IBCollectionViewSelection::removeSelectedIndex(const IBSectionIndexSet &indexSet)
{
    // The list is searched just when the set held the item. The arrow-key start may still name the
    // removed item, so code that reads it has to check membership, as showContextMenuForSelection
    // does.
    if (m_view.m_selectedSet.remove(indexSet))
        m_view.m_selecteds.removeOne(indexSet);
}

void IBCollectionViewSelection::removeAllSelectedIndexes()
{
    // Nobody is notified here, so callers can clear and refill the selection and report it once.
    m_view.m_selecteds.clear();
    m_view.m_selectedSet.clear();
    m_view.m_lastKeyNavItemIndexSet.reset();
}

void IBCollectionViewSelection::selectAll(QObject *)
{
    // Clearing first puts the list in reading order, whatever was selected before. It also resets
    // the arrow-key start, which the batch add does not set again.
    removeAllSelectedIndexes();
    QList<IBSectionIndexSet> all;
    if (!m_view.m_isSectionViewMode) {
        for (qint64 i = 0; i < m_view.itemCountInSectionIndex(0); ++i)
            all << IBSectionIndexSet(0, i);
    } else {
        for (qint64 s = 0; s < m_view.sectionCount(); ++s)
            for (qint64 i = 0; i < m_view.itemCountInSectionIndex(s); ++i)
                all << IBSectionIndexSet(s, i);
    }
    addSelectedIndexes(all);
    m_view.refreshVisibleItems();
    notifySelectionChanged();
}

void IBCollectionViewSelection::selectItemWithIndexSet(const std::optional<IBSectionIndexSet> &indexSet)
{
    // The old selection goes before the new index is checked, so an absent or invalid index means
    // nothing is selected. Releasing a click over empty space relies on this.
    removeAllSelectedIndexes();
    if (indexSet && isValidIndexSet(*indexSet, false))
        addSelectedIndex(*indexSet);
    m_view.refreshVisibleItems();
    notifySelectionChanged();
}

void IBCollectionViewSelection::selectItemWithIndexSets(const QList<IBSectionIndexSet> &indexSets)
{
    removeAllSelectedIndexes();
    QList<IBSectionIndexSet> valid;
    for (const IBSectionIndexSet &pair : indexSets)
        if (isValidIndexSet(pair, true))
            valid << pair;
    addSelectedIndexes(valid);
    m_view.refreshVisibleItems();
    notifySelectionChanged();
}

void IBCollectionViewSelection::selectItemWithIndexSetByExtendingSelection(const IBSectionIndexSet &indexSet,
                                                                           bool extending)
{
    // An invalid index leaves the selection untouched here, whereas selectItemWithIndexSet would
    // clear it. Extending adds this one item and does not fill the range up to it.
    if (!isValidIndexSet(indexSet, true))
        return;
    if (!extending) {
        selectItemWithIndexSet(indexSet);
        return;
    }
    addSelectedIndex(indexSet);
    m_view.refreshVisibleItems();
    notifySelectionChanged();
}

void IBCollectionViewSelection::deselect()
{
    removeAllSelectedIndexes();
    m_view.refreshVisibleItems();
    notifySelectionChanged();
}

void IBCollectionViewSelection::deselectItemWithIndexSet(const IBSectionIndexSet &indexSet)
{
    if (!m_view.m_selectedSet.contains(indexSet))
        return;
    removeSelectedIndex(indexSet);
    m_view.refreshVisibleItems();
    notifySelectionChanged();
}

void IBCollectionViewSelection::deselectItemWithIndexSets(const QList<IBSectionIndexSet> &indexSets)
{
    // Removal can only shrink the list, so comparing sizes tells whether something was deselected.
    // The delegate hears once for the whole batch, and not at all if none of the pairs was
    // selected.
    const qsizetype before = m_view.m_selecteds.size();
    for (const IBSectionIndexSet &pair : indexSets)
        removeSelectedIndex(pair);
    if (m_view.m_selecteds.size() < before) {
        m_view.refreshVisibleItems();
        notifySelectionChanged();
    }
}

int IBCollectionViewSelection::clickCountOfPress(const QMouseEvent *event)
{
    // Presses in quick succession at about the same place count up, as the
    // desktop counts clicks: 1, 2 (a double click), 3 …
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    // Time and place are measured from the previous press, not from the first of the run. With an
    // interval of 400 ms, presses at 1000, 1300 and 1600 count 1, 2 and 3, and one at 2000 starts
    // again at 1 because the gap must be below 400. The distance is the sum of both axes, so a
    // shift of 3 across and 2 down counts as 5.
    const bool continues = m_hasLastPress &&
                           event->timestamp() - m_lastPressTimestamp <
                               static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
                           (event->position() - m_lastPressPosition).manhattanLength() <= distance;
    m_lastClickCount = continues ? m_lastClickCount + 1 : 1;
    m_hasLastPress = true;
    m_lastPressTimestamp = event->timestamp();
    m_lastPressPosition = event->position();
    return m_lastClickCount;
}

IBCollectionSelectionRegionView *IBCollectionViewSelection::selectionRegionView() const
{
    return m_selectionRegionView.data();
}

QMenu *IBCollectionViewSelection::contextMenu() const
{
    return m_contextMenu.data();
}

void IBCollectionViewSelection::mousePressEvent(QMouseEvent *event)
{
    // Counted before the button is looked at, so presses of other buttons are part of the run too.
    const int clickCount = clickCountOfPress(event);
    event->accept();
    if (event->button() == Qt::RightButton) {
        rightMouseDown(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // The literal Control key (Meta here) makes a context click, as the right
    // button does; Ctrl is Command and belongs to the selection.
    if (event->modifiers() & Qt::MetaModifier) {
        rightMouseDown(event);
        return;
    }
    mouseDown(event, clickCount);
}

void IBCollectionViewSelection::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // Tracking is off after a press on the expansion panel, a press the item handled itself, or
    // once a file drag has begun.
    if (!m_tracking || !(event->buttons() & Qt::LeftButton))
        return;
    // Set by the first tracked move, whatever its length. From then on, release no longer reduces
    // the selection to the pressed item.
    m_pressDragged = true;
    // A false result means a file drag was started. Tracking ends while m_pressDragged stays set,
    // so a later release skips mouseUp.
    if (!trackMouseDraggedEvent(event))
        m_tracking = false;
}

void IBCollectionViewSelection::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        rightMouseUp(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_autoscrollTimer.stop();
    // The item took the press in mouseDown, so the release causes no selection change, expansion
    // or mouseUp.
    if (m_pressHandledByItem) {
        m_pressHandledByItem = false;
        return;
    }
    // A plain press on an already selected item keeps the others selected so they can be dragged
    // together. The choice is settled here: with A, B and C selected, clicking B without moving
    // leaves just B, if the grid asks for that. A press on empty space has no pair and so clears
    // the selection.
    if (m_tracking) {
        m_tracking = false;
        // Not after a reload during the press: a double click that opened
        // something (an album's photos in place of the albums) has left
        // other items at the pressed index.
        if (!m_pressDragged && !m_pressMulti && m_view.m_shouldDeselectAllAfterClick && !m_pressOutdated)
            selectItemWithIndexSet(m_pressIndexSet);
        mouseUp(event, m_pressClickCount);
        return;
    }
    // Reached without tracking after a press on the expansion panel, for example, where the
    // selection must stay as it is.
    if (!m_pressDragged)
        mouseUp(event, m_pressClickCount);
}

void IBCollectionViewSelection::mouseDown(QMouseEvent *event, int clickCount)
{
    m_tracking = false;
    m_pressDragged = false;
    m_pressHandledByItem = false;
    // Reset before the click is delivered further down. A click handler may reload the grid and
    // set this flag during mouseDown, and resetting it later would lose that.
    m_pressOutdated = false;
    m_pressClickCount = clickCount;
    const QPointF point = m_view.contentPointOfEvent(event);
    // The panel must currently sit in the content view for its geometry to be comparable with the
    // content point. A press on it leaves the selection alone and starts no tracking.
    if (!m_view.m_isSectionViewMode && m_view.m_extensionContentView &&
        m_view.m_extensionContentView->parentWidget() == m_view.m_contentView &&
        rectContainsPoint(m_view.m_extensionContentView->geometry(), point)) {
        ZVLogger::debug(QStringLiteral("extensionContentView mouseDown"));
        return;
    }
    m_view.m_firstMouseDownPoint = point;
    bool changed = false;
    const bool multi = IBCollectionView::isPressedMultipleSelectionCombination(event->modifiers());
    const std::optional<IBSectionIndexSet> pair = m_view.m_display->itemIndexSetWithPoint(point);
    IBCollectionItemView *itemView = m_view.itemViewWithIndexSet(pair);
    bool viewAcceptsPoint = false;
    bool onSelected = false;
    if (pair && itemView) {
        itemView->mouseDown(event);
        // An item can refuse points inside its own rectangle. Such a press is then treated like
        // one on empty space for selection, though the item still gets its mouse events and
        // clicks.
        viewAcceptsPoint = itemView->accpetSelectWithPoint(itemView->mapFrom(m_view.m_contentView, point));
        onSelected = viewAcceptsPoint && m_view.m_selectedSet.contains(*pair);
    }
    IBCollectionViewDelegate *d = m_view.delegate();
    const bool armsDrag = d && d->collectionViewDragPromisedFilesOfTypes(&m_view).has_value();

    // A press on a selected item changes nothing unless the multiple-selection keys are held,
    // which deselect it. With 2 and 5 selected, a plain press on 5 keeps both until release.
    if (onSelected) {
        if (!m_view.m_selecteds.isEmpty() && multi) {
            removeSelectedIndex(*pair);
            changed = true;
        }
        m_view.m_stateMode = armsDrag ? 2 : 1;
    } else {
        m_view.m_stateMode = 1;
        // The order of these steps matters. The range is added first because it starts from the
        // current selection, then a plain press or single-selection mode clears what was there,
        // and the pressed item is added last. With 2 and 5 selected in mode 2, a plain press on 7
        // leaves 7, while a press with the toggle key gives 2, 5, 7.
        if (m_view.m_selectionMode == 2 && multi && (event->modifiers() & Qt::ShiftModifier)) {
            const qsizetype before = m_view.m_selecteds.size();
            applyShiftRange(pair);
            changed = changed || m_view.m_selecteds.size() != before;
        }
        if ((m_view.m_selectionMode == 1 || !multi) && !m_view.m_selecteds.isEmpty()) {
            removeAllSelectedIndexes();
            changed = true;
        }
        if (pair && itemView && viewAcceptsPoint && !m_view.m_selectedSet.contains(*pair)) {
            addSelectedIndex(*pair);
            changed = true;
            m_view.m_stateMode = armsDrag ? 2 : 1;
        }
    }
    // In selection mode 0 a plain press ends with nothing selected and no drag armed, undoing what
    // the steps above added.
    if (!multi && m_view.m_selectionMode == 0) {
        removeAllSelectedIndexes();
        changed = true;
        m_view.m_stateMode = 0;
    }
    if (m_view.m_stateMode == 1)
        m_view.m_selectingRegionRect.moveTopLeft(m_view.m_firstMouseDownPoint);

    bool handled = false;
    // The item gets the first chance at the press, and the grid reports a click only if the item
    // does not handle it. Clicks are sent on press, not on release. When single and double clicks
    // are told apart, the first press just starts the timer and the second stops it, so one of the
    // two is reported. A third press in a run reports nothing.
    if (pair && itemView) {
        if (itemView->accpetMouseEventWithEvent(event))
            handled = itemView->trackMouseEvent(event);
        if (!handled) {
            if (clickCount == 1) {
                if (m_view.m_distinctSingleDoubleClick) {
                    m_pendingSingleClick = *pair;
                    m_singleClickTimer.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
                } else {
                    m_view.onItemViewSingleClick(*pair);
                }
            } else if (clickCount == 2) {
                if (m_view.m_distinctSingleDoubleClick)
                    m_singleClickTimer.stop();
                m_view.onItemViewDoubleClick(*pair);
            }
        }
    }
    // Refreshed before notifying, so the visible items already match when the delegate reacts.
    if (changed) {
        m_view.refreshVisibleItems();
        notifySelectionChanged();
    }
    // Mode 0 and the handled flag keep the grid from drawing a band, starting a drag or finishing
    // the click for a press that belongs to the item.
    if (handled) {
        m_view.m_stateMode = 0;
        m_pressHandledByItem = true;
        return;
    }
    m_tracking = true;
    m_pressMulti = multi;
    m_pressIndexSet = pair;
}

void IBCollectionViewSelection::applyShiftRange(const std::optional<IBSectionIndexSet> &pressed)
{
    // No pressed item counts as item 0 of section 0. An empty selection takes the item at the top
    // left of the content as its anchor.
    const IBSectionIndexSet clicked = pressed.value_or(IBSectionIndexSet(0, 0));
    auto fallbackAnchor = [this] {
        return m_view.m_display->itemIndexSetWithPoint(QPointF(0, 0)).value_or(IBSectionIndexSet(0, 0));
    };
    IBSectionIndexSet anchor = m_view.m_selecteds.isEmpty() ? fallbackAnchor() : m_view.m_selecteds.last();
    // The last added item decides the direction, but a forward range starts from the first added
    // one. With 3 then 5 selected, pressing 8 adds 4, 6 and 7 here, and mouseDown adds 8 itself.
    // With 5 selected, pressing 2 adds 2, 3 and 4. Pressing the anchor adds nothing.
    if (clicked > anchor) {
        anchor = m_view.m_selecteds.isEmpty() ? fallbackAnchor() : m_view.m_selecteds.first();
        appendRange(anchor, clicked);
    } else if (clicked < anchor) {
        appendRange(clicked, anchor);
    }
}

void IBCollectionViewSelection::appendRange(const IBSectionIndexSet &from, const IBSectionIndexSet &to)
{
    // Every existing item from `from` up to the one just before `to`, in reading order.
    QList<IBSectionIndexSet> range;
    // Middle sections are taken whole. With 5, 2 and 4 items in three sections, from (0, 3) to (2,
    // 1) gives (0, 3), (0, 4), (1, 0), (1, 1) and (2, 0). List mode stops after one section.
    for (qint64 s = from.sectionIndex(); s <= to.sectionIndex(); ++s) {
        const qint64 count = m_view.layoutWithSectionIndex(s)->itemCount();
        const qint64 start = s == from.sectionIndex() ? from.itemIndex() : 0;
        const qint64 end = s == to.sectionIndex() ? std::min(to.itemIndex(), count) : count;
        for (qint64 i = std::max<qint64>(start, 0); i < end; ++i)
            range << IBSectionIndexSet(s, i);
        if (!m_view.m_isSectionViewMode)
            break;
    }
    addSelectedIndexes(range);
}

bool IBCollectionViewSelection::trackMouseDraggedEvent(QMouseEvent *event)
{
    const QPointF point = m_view.contentPointOfEvent(event);
    if (m_view.m_stateMode == 2) {
        IBCollectionViewDelegate *d = m_view.delegate();
        // The drag waits until the pointer is more than 5 away from the press, so exactly 5 is not
        // enough. An item already being dragged blocks a second start.
        if (!d || m_view.m_draggingItemView ||
            DistanceBetweenPoints(static_cast<float>(m_view.m_firstMouseDownPoint.x()),
                                  static_cast<float>(m_view.m_firstMouseDownPoint.y()), static_cast<float>(point.x()),
                                  static_cast<float>(point.y())) <= kDragStartDistance)
            return true;
        // Asked again because the answer at press time only armed the drag. If the delegate now
        // offers no types, tracking goes on without a drag.
        const std::optional<QStringList> types = d->collectionViewDragPromisedFilesOfTypes(&m_view);
        if (!types)
            return true;
        m_view.m_draggingItemView = m_view.itemViewWithIndexSet(m_view.m_display->itemIndexSetWithPoint(point));
        m_view.m_dragAndDrop->startPromisedFileDrag(*types);
        return false;
    }
    if (m_view.m_stateMode != 1)
        return true;
    if (m_view.m_selectionMode != 2) {
        removeSelectionRegionView();
        return true;
    }
    const bool multi = IBCollectionView::isPressedMultipleSelectionCombination(event->modifiers());
    // Made on the first band move and kept for the rest of the drag. It covers the whole grid
    // rather than the viewport, which is why the band is converted below.
    if (!m_selectionRegionView) {
        m_selectionRegionView = new IBCollectionSelectionRegionView(&m_view);
        m_selectionRegionView->setGeometry(m_view.rect());
        m_selectionRegionView->show();
    }
    m_selectionRegionView->raise();
    // Dragging up or left would give negative sizes, so the rectangle is normalized. From (100,
    // 80) to (40, 80) it becomes x 40, width 60 and height 0, which is raised to 1 so that a level
    // drag still covers some area.
    QRectF band = QRectF(m_view.m_firstMouseDownPoint, point).normalized();
    if (band.height() == 0)
        band.setHeight(1);
    m_view.m_selectingRegionRect = band;

    const QList<IBSectionIndexSet> candidates = m_view.m_display->itemIndexsWithRect(band);
    // Without the multiple-selection keys the selection is rebuilt from the band at every move, so
    // items the band has left are dropped. With them, the band only adds.
    if (!multi)
        removeAllSelectedIndexes();
    QList<IBSectionIndexSet> accepted;
    for (const IBSectionIndexSet &pair : candidates) {
        // Items with a view can refuse the band, which is passed in their own coordinates. Items
        // scrolled out of sight have no view to ask and are accepted by their layout position
        // alone.
        if (IBCollectionItemView *view = m_view.m_visibleItemViews.value(pair, nullptr)) {
            QRectF local(view->mapFrom(m_view.m_contentView, band.topLeft()), band.size());
            if (local.width() <= 0)
                local.setWidth(1);
            if (local.height() <= 0)
                local.setHeight(1);
            view->trackMouseEvent(event);
            if (!view->accpetSelectWithRect(local))
                continue;
        }
        accepted << pair;
    }
    addSelectedIndexes(accepted);
    m_view.refreshVisibleItems();
    notifySelectionChanged();

    // The band is in content coordinates and the region view in grid coordinates. A top of 350
    // with the bar at 300 and the viewport 1 below the grid's top is drawn at 350 - 300 + 1 = 51.
    const QPointF viewportOrigin = m_view.viewport()->mapTo(&m_view, QPointF(0, 0));
    m_selectionRegionView->drawFrameWithRect(
        band.translated(viewportOrigin - QPointF(0, m_view.verticalScrollBar()->value())));
    // Kept for the autoscroll timer, which repeats this move when the pointer rests outside and no
    // new events arrive.
    m_lastDragViewportPoint = event->position();
    m_lastDragModifiers = event->modifiers();
    autoscrollWithViewportPoint(event->position());
    return true;
}

void IBCollectionViewSelection::autoscrollWithViewportPoint(const QPointF &viewportPoint)
{
    // Dragging past the top or bottom edge scrolls by the distance outside,
    // and keeps scrolling while the pointer stays there.
    double delta = 0;
    if (viewportPoint.y() < 0)
        delta = viewportPoint.y();
    else if (viewportPoint.y() > m_view.viewport()->height())
        delta = viewportPoint.y() - m_view.viewport()->height();
    // With a viewport 400 high, a pointer at 430 gives 30 and one at -12 gives -12. Inside the
    // edges the result is 0 and scrolling ends.
    if (delta == 0) {
        m_autoscrollTimer.stop();
        return;
    }
    QScrollBar *bar = m_view.verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + static_cast<int>(std::lround(delta)));
    // The bar clamps its value, so an unchanged value means the end was reached, or the distance
    // rounded to 0, and the timer would run for nothing. An active timer is not restarted, as
    // frequent moves would keep pushing back its next tick.
    if (bar->value() == before)
        m_autoscrollTimer.stop();
    else if (!m_autoscrollTimer.isActive())
        m_autoscrollTimer.start();
}

void IBCollectionViewSelection::continueAutoscroll()
{
    // The press may have ended or changed mode since the timer was started.
    if (!m_tracking || m_view.m_stateMode != 1) {
        m_autoscrollTimer.stop();
        return;
    }
    // After scrolling, the same viewport point lies over different content, so replaying the move
    // stretches the band. That call also autoscrolls again, giving one further step per 50 ms
    // tick.
    QMouseEvent drag(QEvent::MouseMove, m_lastDragViewportPoint,
                     m_view.viewport()->mapToGlobal(m_lastDragViewportPoint), Qt::NoButton, Qt::LeftButton,
                     m_lastDragModifiers);
    trackMouseDraggedEvent(&drag);
}

void IBCollectionViewSelection::removeSelectionRegionView()
{
    if (m_selectionRegionView) {
        m_selectionRegionView->hide();
        m_selectionRegionView->deleteLater();
        // Cleared at once because the view lives on until deleteLater takes effect, and the next
        // drag must make its own.
        m_selectionRegionView = nullptr;
    }
}

void IBCollectionViewSelection::mouseUp(QMouseEvent *event, int clickCount)
{
    const QPointF point = m_view.contentPointOfEvent(event);
    // Done before the panel check, so a band released over the expansion panel disappears too.
    removeSelectionRegionView();
    m_autoscrollTimer.stop();
    if (!m_view.m_isSectionViewMode && m_view.m_extensionContentView &&
        m_view.m_extensionContentView->parentWidget() == m_view.m_contentView &&
        rectContainsPoint(m_view.m_extensionContentView->geometry(), point)) {
        ZVLogger::debug(QStringLiteral("extensionContentView mouseUp"));
        return;
    }
    const std::optional<IBSectionIndexSet> pair = m_view.m_display->itemIndexSetWithPoint(point);
    IBCollectionItemView *itemView = m_view.itemViewWithIndexSet(pair);
    if (itemView)
        itemView->mouseUp(event);
    // Limited to the first click, so the second release of a double click does not run the
    // expansion rule again.
    if (!m_view.m_isSectionViewMode && clickCount == 1)
        m_view.m_expansion->runClickExpansionRule(pair, itemView, event->modifiers());
    m_view.m_stateMode = 0;
    m_view.m_draggingItemView = nullptr;
}

void IBCollectionViewSelection::rightMouseDown(QMouseEvent *event)
{
    if (!ZVListViewSupport::windowTakesContextClick(&m_view))
        return;
    const QPointF point = m_view.contentPointOfEvent(event);
    const std::optional<IBSectionIndexSet> pair = m_view.m_display->itemIndexSetWithPoint(point);
    IBCollectionItemView *itemView = m_view.itemViewWithIndexSet(pair);
    bool changed = false;
    // A context click on a selected item keeps the whole selection, so the menu can apply to all
    // of it. On an unselected item or empty space the old selection is cleared, and the item is
    // then selected if it accepts the point.
    const bool pairSelected = pair && m_view.m_selectedSet.contains(*pair);
    if (!pairSelected && !m_view.m_selecteds.isEmpty()) {
        removeAllSelectedIndexes();
        changed = true;
    }
    IBCollectionViewDelegate *d = m_view.delegate();
    if (pair && itemView) {
        if (d)
            d->deselectExtensionView(itemView);
        if (itemView->accpetSelectWithPoint(itemView->mapFrom(m_view.m_contentView, point)) &&
            !m_view.m_selectedSet.contains(*pair)) {
            addSelectedIndex(*pair);
            changed = true;
        }
    }
    // The delegate learns of the new selection before it is asked for a menu, so the menu can be
    // built from it.
    if (changed) {
        m_view.refreshVisibleItems();
        notifySelectionChanged();
    }
    QMenu *menu = nullptr;
    if (pair && itemView) {
        // An item that handles the press itself suppresses the delegate's menu.
        bool handled = false;
        if (itemView->accpetMouseEventWithEvent(event))
            handled = itemView->trackMouseEvent(event);
        if (!handled && d)
            menu = d->collectionViewMenuIndextSet(&m_view, *pair);
    } else if (d) {
        menu = d->collectionViewMenu(&m_view);
    }
    if (menu) {
        // A guarded pointer is enough because popup returns while the menu is still open, and the
        // pointer turns null if the menu is deleted.
        m_contextMenu = menu;
        menu->popup(m_view.viewport()->mapToGlobal(event->position().toPoint()));
    }
}

void IBCollectionViewSelection::showContextMenuForSelection()
{
    // The Menu key may come as a key press and as a menu request: one menu.
    IBCollectionViewDelegate *d = m_view.delegate();
    if (!d || QApplication::activePopupWidget())
        return;
    std::optional<IBSectionIndexSet> pair;
    // The item last reached by the keys may have been deselected since, so it counts only while it
    // is still in the set.
    if (m_view.m_lastKeyNavItemIndexSet && m_view.m_selectedSet.contains(*m_view.m_lastKeyNavItemIndexSet))
        pair = m_view.m_lastKeyNavItemIndexSet;
    else if (!m_view.m_selecteds.isEmpty())
        pair = m_view.m_selecteds.constFirst();
    QPoint at(10, 10);
    QMenu *menu = nullptr;
    if (pair) {
        // Scrolling comes first because the position below is worked out from the scroll bar. An
        // item centred at 950 with the bar at 700 puts the menu at 250 in the viewport.
        m_view.scrollToIndexSet(pair);
        const QRectF item = m_view.itemRectWithIndexSet(*pair);
        at = QPointF(item.center() - QPointF(0, m_view.verticalScrollBar()->value())).toPoint();
        menu = d->collectionViewMenuIndextSet(&m_view, *pair);
    } else {
        menu = d->collectionViewMenu(&m_view);
    }
    if (!menu)
        return;
    m_contextMenu = menu;
    const QRect area = m_view.viewport()->rect();
    // The centre of an item larger than the viewport can lie outside it. In a viewport 300 wide, x
    // is held between 0 and 299.
    at = QPoint(std::clamp(at.x(), area.left(), area.right()), std::clamp(at.y(), area.top(), area.bottom()));
    menu->popup(m_view.viewport()->mapToGlobal(at));
}

void IBCollectionViewSelection::rightMouseUp(QMouseEvent *event)
{
    if (!ZVListViewSupport::windowTakesContextClick(&m_view))
        return;
    // The release is just passed to an item that wants it. Selection and menu were settled on the
    // press, and the same window check applies to both.
    IBCollectionItemView *itemView =
        m_view.itemViewWithIndexSet(m_view.m_display->itemIndexSetWithPoint(m_view.contentPointOfEvent(event)));
    if (itemView && itemView->accpetMouseEventWithEvent(event))
        itemView->trackMouseEvent(event);
}
