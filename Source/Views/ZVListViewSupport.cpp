/*
 * Holds the selection, context menu and painting rules of row-based item views as free functions
 * that keep no state. Mouse and keyboard menu requests both end in a QContextMenuEvent in the
 * view's own coordinates, which is handed to the caller's menuFor function; the menu it answers is
 * then popped up. The painting helper works from row height and scroll offset alone.
 */
#include "Views/ZVListViewSupport.h"

#include "Categories/NSColor+TandemoTheme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

namespace ZVListViewSupport {

bool windowHasAttachedSheet(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    if (!window)
        return false;
    // Searches all descendants of the window, so a dialog counts only when its parent chain leads
    // to this window.
    const auto dialogs = window->findChildren<QDialog *>();
    for (const QDialog *dialog : dialogs) {
        if (dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
            return true;
    }
    return false;
}

void adjustSelectionForContextMenu(QAbstractItemView *view, const QPoint &viewportPoint)
{
    QItemSelectionModel *selection = view->selectionModel();
    if (!selection)
        return;
    const QModelIndex index = view->indexAt(viewportPoint);
    if (!index.isValid()) {
        selection->clearSelection();
        return;
    }
    if (!selection->isRowSelected(index.row(), index.parent())) {
        selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // NoUpdate moves the current index without touching the selection made just above.
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

bool windowTakesContextClick(const QWidget *widget)
{
    const QWidget *active = QApplication::activeWindow();
    return widget && (!active || active == widget->window());
}

bool isContextMenuKey(const QKeyEvent *event)
{
    // Other modifier bits, such as the keypad one, are masked out so that they cannot spoil the
    // comparison.
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return (event->key() == Qt::Key_Menu && held == Qt::NoModifier) ||
           (event->key() == Qt::Key_F10 && held == Qt::ShiftModifier);
}

QPoint contextMenuPointForSelection(QAbstractItemView *view)
{
    QItemSelectionModel *selection = view->selectionModel();
    QModelIndex first;
    if (selection) {
        for (const QModelIndex &index : selection->selectedRows()) {
            const QRect rect = view->visualRect(index);
            // selectedRows promises no order from top to bottom, so the topmost row is found by
            // its position.
            if (!first.isValid() || rect.top() < view->visualRect(first).top())
                first = index;
        }
    }
    if (!first.isValid())
        return QPoint(10, 10);
    view->scrollTo(first);
    // Read only after scrollTo, since scrolling moves the row within the viewport.
    const QRect rect = view->visualRect(first);
    // At most 40 points into the row: a row 300 wide gives left + 40, one 60 wide left + 30.
    return QPoint(rect.left() + std::min(rect.width() / 2, 40), rect.center().y());
}

void showContextMenu(QAbstractItemView *view, QContextMenuEvent *event, const MenuForEvent &menuFor)
{
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The position of a keyboard request is not used; the point is worked out from the
        // selection instead.
        showContextMenuForSelection(view, menuFor);
        return;
    }
    const QPoint at = view->viewport()->mapTo(view, event->pos());
    // The request lives on the stack, so menuFor must not keep the pointer. A null answer opens
    // nothing.
    QContextMenuEvent request(event->reason(), at, event->globalPos(), event->modifiers());
    if (QMenu *menu = menuFor(&request))
        menu->popup(event->globalPos());
}

void showContextMenuForSelection(QAbstractItemView *view, const MenuForEvent &menuFor)
{
    if (QApplication::activePopupWidget())
        return;
    const QPoint at = view->viewport()->mapTo(view, contextMenuPointForSelection(view));
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, view->mapToGlobal(at));
    if (QMenu *menu = menuFor(&request))
        menu->popup(request.globalPos());
}

QColor selectionColor(bool active)
{
    return active ? NSColorTandemoTheme::TDHighlightBlueBgColor() : NSColorTandemoTheme::TDNonKeyHighlightBlueBgColor();
}

void paintHorizontalGrid(QPainter *painter, const QRect &clip, int rowHeight, int firstRowTop)
{
    if (rowHeight <= 0)
        return;
    // The line lies on the last pixel row of its band: a row at 0 with height 20 has it at 19.
    int bottom = firstRowTop + rowHeight - 1;
    // Skips the bands above the clip in one step instead of looping over them. With height 20,
    // first top 0 and clip top 105, bottom goes from 19 to 19 + 4 * 20 = 99, and the next line is
    // at 119.
    if (bottom < clip.top())
        bottom += ((clip.top() - bottom) / rowHeight) * rowHeight;
    for (; bottom <= clip.bottom(); bottom += rowHeight)
        painter->fillRect(QRect(clip.left(), bottom, clip.width(), 1), NSColorTandemoTheme::TDTableGridColor());
}

} // namespace ZVListViewSupport
