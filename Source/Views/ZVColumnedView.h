#pragma once
// The column operations that the list table and the outline offer alike, over
// the ZVTableColumnLayout each of them owns: adding columns, the stored layout
// and header menu, the sort state and the scroll offsets the pages keep; and
// what both do alike around them: their look, the context menu (a right click
// or the Menu key) and restoring the last sort.

#include "Views/ZVTableColumn.h"
#include "Views/ZVTableColumnLayout.h"

#include "Utils/ZVLogger.h"
#include "Views/ZVListViewSupport.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <functional>
#include <optional>

template <class Base>
class ZVColumnedView : public Base
{
public:
    using Base::Base;

    QString identifier() const { return m_layout->identifier(); }
    void setIdentifier(const QString &identifier) { m_layout->setIdentifier(identifier); }

    ZVTableColumn *addColumnWithTitleWithAlignmentDefaultHide(const QString &identifier, const QString &title,
                                                              Qt::Alignment alignment, bool defaultHide)
    {
        return m_layout->addColumn(identifier, title, alignment, defaultHide);
    }
    ZVTableColumn *addColumnWithTitleWithAlignment(const QString &identifier, const QString &title,
                                                   Qt::Alignment alignment)
    {
        return addColumnWithTitleWithAlignmentDefaultHide(identifier, title, alignment, false);
    }
    ZVTableColumn *addColumnWithTitle(const QString &identifier, const QString &title)
    {
        return addColumnWithTitleWithAlignmentDefaultHide(identifier, title, Qt::AlignLeft, false);
    }
    // Columns in display order.
    QList<ZVTableColumn *> tableColumns() const { return m_layout->tableColumns(); }
    ZVTableColumn *tableColumnWithIdentifier(const QString &identifier) const
    {
        return m_layout->columnWithIdentifier(identifier);
    }
    void moveColumnToColumn(int from, int to) { m_layout->moveColumn(from, to); }
    void saveTableViewHeader() { m_layout->saveTableViewHeader(); }
    void toggleColumn(QAction *item) { m_layout->toggleColumn(item); }
    QMenu *headerContextMenu() const { return m_layout->headerContextMenu(); }
    ZVTableColumnLayout *columnLayout() const { return m_layout; }

    ZVTableColumn *lastSortingColumn() const { return m_layout->lastSortingColumn(); }
    void setLastSortingColumn(ZVTableColumn *column) { m_layout->setLastSortingColumn(column); }
    bool sortDescending() const { return m_layout->sortDescending(); }
    void setSortDescending(bool descending) { m_layout->setSortDescending(descending); }
    QString indicatorImageInTableColumn(const ZVTableColumn *column) const
    {
        return m_layout->indicatorImageInTableColumn(column);
    }
    void setIndicatorImageInTableColumn(const QString &image, ZVTableColumn *column)
    {
        m_layout->setIndicatorImageInTableColumn(image, column);
    }
    ZVTableColumn *highlightedTableColumn() const { return m_layout->highlightedTableColumn(); }
    void setHighlightedTableColumn(ZVTableColumn *column) { m_layout->setHighlightedTableColumn(column); }

    QPoint scrollOffsetPoint() const
    {
        return QPoint(this->horizontalScrollBar()->value(), this->verticalScrollBar()->value());
    }
    void scrollToOffsetPoint(const QPoint &point)
    {
        this->horizontalScrollBar()->setValue(point.x());
        this->verticalScrollBar()->setValue(point.y());
    }
    void scrollToTop() { scrollToOffsetPoint(QPoint(0, 0)); }

    // The menu for a right click (after adjusting the selection) or, asked for
    // by the keyboard, the menu of the selection.
    virtual QMenu *menuForEvent(QContextMenuEvent *event) = 0;
    // Opens the context menu of the selected rows (the Menu key, Shift+F10).
    void showContextMenuForSelection()
    {
        ZVListViewSupport::showContextMenuForSelection(
            this, [this](QContextMenuEvent *request) { return menuForEvent(request); });
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        ZVListViewSupport::showContextMenu(this, event,
                                           [this](QContextMenuEvent *request) { return menuForEvent(request); });
    }
    // Opens the selection's context menu when the key is the Menu key (or
    // Shift+F10); true when it was.
    bool handledContextMenuKey(QKeyEvent *event)
    {
        if (!ZVListViewSupport::isContextMenuKey(event))
            return false;
        event->accept();
        showContextMenuForSelection();
        return true;
    }
    // What both lists share of their look: no editing in place but by the
    // pages, scrolling by pixels, no focus ring, a white base and no colour
    // of their own for the selection (they paint it with the rows).
    void applyListLook()
    {
        this->setEditTriggers(QAbstractItemView::NoEditTriggers);
        this->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        this->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        this->setAttribute(Qt::WA_MacShowFocusRect, false);
        QPalette p = this->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Highlight, Qt::transparent);
        this->setPalette(p);
    }
    // The column a restored sort clicks again, with the direction turned so
    // that the click turns it back; null when nothing was sorted.
    ZVTableColumn *columnForRestoringSorting()
    {
        ZVTableColumn *column = lastSortingColumn();
        if (column)
            setSortDescending(!sortDescending());
        return column;
    }

    // A change of the visible width is shared among the columns.
    bool viewportEvent(QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            auto *resize = static_cast<QResizeEvent *>(event);
            m_layout->viewWidthChanged(resize->oldSize().width(), resize->size().width());
        }
        return Base::viewportEvent(event);
    }
    // The selection changes its look with the focus.
    void focusOutEvent(QFocusEvent *event) override
    {
        Base::focusOutEvent(event);
        this->viewport()->update();
    }
    // Offers a key press to the page first: true when the page handled it. A
    // page whose handler fails leaves the key to the view.
    static bool pageHandledKey(const std::function<std::optional<bool>()> &ask)
    {
        try {
            return ask().value_or(false);
        } catch (const std::exception &error) {
            ZVLogger::critical(QStringLiteral("key handler failed: %1").arg(QString::fromUtf8(error.what())));
        } catch (...) {
            ZVLogger::critical(QStringLiteral("key handler failed"));
        }
        return false;
    }

    ZVTableColumnLayout *m_layout = nullptr;
};
