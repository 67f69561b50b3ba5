#pragma once
// The selection and mouse job of IBCollectionView: keeps the selection set in
// the order items were added (a set beside it answers membership), and turns
// presses into selections. A press selects the item under it (Command toggles,
// Shift extends a range), a drag from empty space or an unselected item draws
// a selection band that autoscrolls past the edges, a drag from a selected item
// starts a drag of promised files, and clicks and double clicks go to the
// delegate (a single click waits out the double-click interval when the grid
// tells them apart). Secondary presses ask the delegate for a context menu,
// as do the Menu key and Shift+F10 for the selection. Ctrl is the Command key
// of the selection rules, so Ctrl+click toggles an item and never asks for a
// menu; Meta+click (the literal Control key) does. Used by its grid alone.

#include "Views/IBCollectionView/IBSectionIndexSet.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <optional>

class IBCollectionView;
class IBCollectionSelectionRegionView;
class QMenu;
class QMouseEvent;
class QObject;

class IBCollectionViewSelection
{
public:
    explicit IBCollectionViewSelection(IBCollectionView &view);

    // ---- The selection set ---------------------------------------------------
    bool isValidIndexSet(const IBSectionIndexSet &indexSet, bool requireSectionZeroInListMode) const;
    void notifySelectionChanged();
    // Also makes the item the start of the next arrow-key move.
    void addSelectedIndex(const IBSectionIndexSet &indexSet);
    void addSelectedIndexes(const QList<IBSectionIndexSet> &indexSets);
    void removeSelectedIndex(const IBSectionIndexSet &indexSet);
    void removeAllSelectedIndexes();
    // The grid's items were reloaded: a press under way no longer names the
    // item it was made on.
    void itemsReloaded() { m_pressOutdated = true; }

    void selectAll(QObject *sender);
    void selectItemWithIndexSet(const std::optional<IBSectionIndexSet> &indexSet);
    void selectItemWithIndexSets(const QList<IBSectionIndexSet> &indexSets);
    void selectItemWithIndexSetByExtendingSelection(const IBSectionIndexSet &indexSet, bool extending);
    void deselect();
    void deselectItemWithIndexSet(const IBSectionIndexSet &indexSet);
    void deselectItemWithIndexSets(const QList<IBSectionIndexSet> &indexSets);

    IBCollectionSelectionRegionView *selectionRegionView() const;
    QMenu *contextMenu() const;

    // ---- Presses ---------------------------------------------------------------
    void mousePressEvent(QMouseEvent *event);
    void mouseMoveEvent(QMouseEvent *event);
    void mouseReleaseEvent(QMouseEvent *event);
    void mouseDown(QMouseEvent *event, int clickCount);
    void mouseUp(QMouseEvent *event, int clickCount);
    bool trackMouseDraggedEvent(QMouseEvent *event);
    void rightMouseDown(QMouseEvent *event);
    void rightMouseUp(QMouseEvent *event);
    // The Menu key or Shift+F10: the delegate's menu for the selected item the
    // arrow keys last reached (else the first selected one), scrolled into
    // view, or its menu for empty space when nothing is selected. The
    // selection stays as it is.
    void showContextMenuForSelection();

private:
    void applyShiftRange(const std::optional<IBSectionIndexSet> &pressed);
    void appendRange(const IBSectionIndexSet &from, const IBSectionIndexSet &to);
    void removeSelectionRegionView();
    void autoscrollWithViewportPoint(const QPointF &viewportPoint);
    void continueAutoscroll();
    int clickCountOfPress(const QMouseEvent *event);

    IBCollectionView &m_view;

    // The press being tracked.
    bool m_tracking = false;
    bool m_pressDragged = false;
    bool m_pressMulti = false;
    // The grid was reloaded since the press: its pair now names another item.
    bool m_pressOutdated = false;
    bool m_pressHandledByItem = false;
    int m_pressClickCount = 0;
    std::optional<IBSectionIndexSet> m_pressIndexSet;
    quint64 m_lastPressTimestamp = 0;
    QPointF m_lastPressPosition;
    int m_lastClickCount = 0;
    bool m_hasLastPress = false;
    QTimer m_singleClickTimer;
    IBSectionIndexSet m_pendingSingleClick;
    QTimer m_autoscrollTimer;
    QPointF m_lastDragViewportPoint;
    Qt::KeyboardModifiers m_lastDragModifiers;
    QPointer<IBCollectionSelectionRegionView> m_selectionRegionView;

    QPointer<QMenu> m_contextMenu;
};
