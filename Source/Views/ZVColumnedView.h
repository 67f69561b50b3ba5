#pragma once
// The column operations that the list table and the outline offer alike, over
// the ZVTableColumnLayout each of them owns: adding columns, the stored layout
// and header menu, the sort state and the scroll offsets the pages keep.

#include "Views/ZVTableColumn.h"
#include "Views/ZVTableColumnLayout.h"

#include <QHeaderView>
#include <QScrollBar>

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

protected:
    ZVTableColumnLayout *m_layout = nullptr;
};
