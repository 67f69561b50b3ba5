#pragma once
// Behaviour the list table and the outline share beyond their columns: the
// row backgrounds and selection fill, the selection change before a context
// menu, and the test for a window-modal sheet over the window.

#include <QColor>

class QAbstractItemView;
class QPainter;
class QPoint;
class QRect;
class QWidget;

namespace ZVListViewSupport {

// A window-modal dialog is open over the widget's window.
bool windowHasAttachedSheet(const QWidget *widget);

// Before a context menu: an unselected row under the point becomes the only
// selected row, a selected one keeps the selection, no row clears it.
void adjustSelectionForContextMenu(QAbstractItemView *view, const QPoint &viewportPoint);

// The selection fill of the rows: blue while active, grey otherwise.
QColor selectionColor(bool active);

// Alternating backgrounds of rows of the given height (continued below the
// last row), then the fill of the selected rows, within the clip rectangle.
// rowTop(row) answers the row's top in viewport coordinates, or -1 for no row.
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
        const int top = rowTop(row);
        if (top < 0 || top > clip.bottom() || top + rowHeight < clip.top() || !isSelected(row))
            continue;
        painter->fillRect(QRect(clip.left(), top, clip.width(), rowHeight), selectionColor(active));
    }
}
