#pragma once
// Behaviour the list table and the outline share beyond their columns: the
// row backgrounds and selection fill, the selection change before a context
// menu, the keys that open the context menu of the selection, and the test
// for a window-modal sheet over the window.
//
// The context click here is the right button. Ctrl is the Command key of the
// selection rules (Ctrl+click adds to or takes from the selection), so it
// cannot also ask for a menu; the keyboard asks with the Menu key or
// Shift+F10, for the rows already selected.

#include <QColor>
#include <functional>
#include <optional>

class QAbstractItemView;
class QContextMenuEvent;
class QMenu;
class QKeyEvent;
class QPainter;
class QPoint;
class QRect;
class QWidget;

namespace ZVListViewSupport {

// A window-modal dialog is open over the widget's window.
bool windowHasAttachedSheet(const QWidget *widget);

// Whether a right click that reached the widget may select and open a
// menu: not while another window of the program is the active one. A
// window that no window is active in takes it, since the window system
// activates the clicked window only after the press has arrived there.
bool windowTakesContextClick(const QWidget *widget);

// Before a context menu: an unselected row under the point becomes the only
// selected row, a selected one keeps the selection, no row clears it.
void adjustSelectionForContextMenu(QAbstractItemView *view, const QPoint &viewportPoint);

// The Menu key or Shift+F10: the context menu of the selection is asked for.
bool isContextMenuKey(const QKeyEvent *event);

// Where a context menu asked for by the keyboard points, in viewport
// coordinates: the first selected row, scrolled into view, or the top left of
// the rows when nothing is selected.
QPoint contextMenuPointForSelection(QAbstractItemView *view);

// Serves a context menu event of a list. A request from the keyboard opens
// the menu of the selection; one from the mouse, which reaches the list
// through its viewport and in the viewport's coordinates, the menu for the
// point. menuFor answers the menu for a request in the list's own coordinates.
using MenuForEvent = std::function<QMenu *(QContextMenuEvent *)>;
void showContextMenu(QAbstractItemView *view, QContextMenuEvent *event, const MenuForEvent &menuFor);
// Opens the menu of the selected rows, pointing at the first of them; nothing
// while another menu is open (the Menu key may arrive both as a key press and
// as a menu request).
void showContextMenuForSelection(QAbstractItemView *view, const MenuForEvent &menuFor);

// The selection fill of the rows: blue while active, grey otherwise.
QColor selectionColor(bool active);

// Alternating backgrounds of rows of the given height (continued below the
// last row), then the fill of the selected rows, within the clip rectangle.
// rowTop(row) answers the row's top in viewport coordinates (negative for a
// row partly scrolled above the top), or nothing for a row that is not shown.
template <typename RowTop, typename IsSelected>
void paintRowBackgrounds(QPainter *painter, const QRect &clip, int rowHeight, int rowCount, int firstRowTop,
                         RowTop rowTop, IsSelected isSelected, bool active);

// One-point horizontal lines under each row band inside the clip rectangle.
void paintHorizontalGrid(QPainter *painter, const QRect &clip, int rowHeight, int firstRowTop);

} // namespace ZVListViewSupport

#include "Views/ZVListStyle.h"

#include <QPainter>
#include <QRect>

template <typename RowTop, typename IsSelected>
void ZVListViewSupport::paintRowBackgrounds(QPainter *painter, const QRect &clip, int rowHeight, int rowCount,
                                            int firstRowTop, RowTop rowTop, IsSelected isSelected, bool active)
{
    if (rowHeight <= 0)
        return;
    // Bands are numbered from the first row, whether or not a row fills them.
    int band = firstRowTop < clip.top() ? (clip.top() - firstRowTop) / rowHeight : 0;
    for (int top = firstRowTop + band * rowHeight; top < clip.bottom() + 1; top += rowHeight, ++band) {
        if (top + rowHeight <= clip.top())
            continue;
        painter->fillRect(QRect(clip.left(), top, clip.width(), rowHeight), ZVListStyle::alternatingRowColor(band));
    }
    for (int row = 0; row < rowCount; ++row) {
        const std::optional<int> top = rowTop(row);
        if (!top || *top > clip.bottom() || *top + rowHeight <= clip.top() || !isSelected(row))
            continue;
        painter->fillRect(QRect(clip.left(), *top, clip.width(), rowHeight), selectionColor(active));
    }
}
