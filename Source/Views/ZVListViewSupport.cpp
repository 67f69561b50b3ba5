#include "Views/ZVListViewSupport.h"

#include "Categories/NSColor+TandemoTheme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QItemSelectionModel>

namespace ZVListViewSupport {

bool windowHasAttachedSheet(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    if (!window)
        return false;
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
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

QColor selectionColor(bool active)
{
    return active ? NSColorTandemoTheme::TDHighlightBlueBgColor() : NSColorTandemoTheme::TDNonKeyHighlightBlueBgColor();
}

void paintHorizontalGrid(QPainter *painter, const QRect &clip, int rowHeight, int firstRowTop)
{
    if (rowHeight <= 0)
        return;
    int bottom = firstRowTop + rowHeight - 1;
    if (bottom < clip.top())
        bottom += ((clip.top() - bottom) / rowHeight) * rowHeight;
    for (; bottom <= clip.bottom(); bottom += rowHeight)
        painter->fillRect(QRect(clip.left(), bottom, clip.width(), 1), NSColorTandemoTheme::TDTableGridColor());
}

} // namespace ZVListViewSupport
