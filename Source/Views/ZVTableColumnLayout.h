#pragma once
// The column handling that the list table and the outline share: adding
// columns, the header menu that hides and shows them, the stored layout
// (hidden state "ZVH_<table>_<column>", width "ZVW_<table>_<column>", order
// "ZVCO_<table>") in the standard user defaults, fitting the widths to the
// view, sharing width changes of the view among the columns, and the sort
// state the page replays after a reload.
//
// At least one column always stays visible: the header menu refuses to hide
// the last visible one, and a stored layout that hides every column shows them
// all.

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

class QAbstractItemView;
class QAction;
class QMenu;
class ZVListModel;
class ZVTableColumn;
class ZVTableHeaderView;

class ZVTableColumnLayout : public QObject
{
    Q_OBJECT
public:
    ZVTableColumnLayout(QAbstractItemView *view, ZVListModel *model);
    ~ZVTableColumnLayout() override;

    ZVTableHeaderView *header() const { return m_header; }

    // The table's identifier; an empty one is stored as "(null)".
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    QString hiddenKey(const ZVTableColumn *column) const;
    QString widthKey(const ZVTableColumn *column) const;
    QString orderKey() const;

    ZVTableColumn *addColumn(const QString &identifier, const QString &title, Qt::Alignment alignment,
                             bool defaultHide);
    void addTableColumn(ZVTableColumn *column);
    // Columns in display order.
    QList<ZVTableColumn *> tableColumns() const;
    int numberOfColumns() const { return int(m_columns.size()); }
    ZVTableColumn *columnAtLogicalIndex(int logical) const;
    int logicalIndexOf(const ZVTableColumn *column) const;
    int displayIndexOf(const ZVTableColumn *column) const;
    ZVTableColumn *columnWithIdentifier(const QString &identifier) const;
    // Moves the column at one display index to another.
    void moveColumn(int from, int to);

    // New header cells (title and alignment kept, paddings 15) and padded centred data cells.
    void rebuildHeaderCells();

    void setupTableHeaderMenu(const QFont &menuFont);
    void saveTableViewHeader();
    void toggleColumn(QAction *item);
    void autoFitColumeWidth(bool fitToHeaders);
    QMenu *headerContextMenu() const { return m_headerMenu; }
    // Stores the layout after every column move or resize from now on.
    void startSavingOnChanges();

    // Spreads a change of the view's width evenly, in whole points, over the
    // visible resizable columns. Until a layout with unstored widths has been fitted once, the
    // columns are fitted to the whole width instead (see viewShown).
    void viewWidthChanged(int oldWidth, int newWidth);
    // The view is on screen with its real width: columns that had no stored
    // width (they fell to their minimum) share the spare width, so that the
    // visible columns fill the view.
    void viewShown();
    // Brings the header in line with a column's width, hidden flag and data cell.
    void columnDidChange(ZVTableColumn *column);

    ZVTableColumn *lastSortingColumn() const { return m_lastSortingColumn; }
    void setLastSortingColumn(ZVTableColumn *column) { m_lastSortingColumn = column; }
    bool sortDescending() const { return m_sortDescending; }
    void setSortDescending(bool descending) { m_sortDescending = descending; }
    // Indicator image names: "NSAscendingSortIndicator", "NSDescendingSortIndicator" or "".
    QString indicatorImageInTableColumn(const ZVTableColumn *column) const;
    void setIndicatorImageInTableColumn(const QString &image, ZVTableColumn *column);
    ZVTableColumn *highlightedTableColumn() const { return m_highlighted; }
    void setHighlightedTableColumn(ZVTableColumn *column) { m_highlighted = column; }
    void removeAllSortingHeader();

    // Whether an item of the header menu may be used (the page decides; no answer disables).
    std::function<std::optional<bool>(QAction *)> validateMenuItem;
    // Reloads the view's rows.
    std::function<void()> reloadData;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onSectionResized(int logical, int oldSize, int newSize);
    void onSectionMoved();
    void validateHeaderMenu();
    int visibleColumnCount() const;
    void shareSpareWidthIfPending();
    // The first time the view shows with its real width after a stored
    // layout was applied, widths wider than the view are fitted to it.
    void fitRestoredWidthsIfPending();
    // Adds the share to each column, capped at its maximum; what capped
    // columns cannot take goes once more to the others. Answers the new widths.
    static QList<std::pair<ZVTableColumn *, float>> shareWidth(const QList<ZVTableColumn *> &columns, float share);
    // The visible columns' drawn widths (whole points) made to add up to the
    // width, where their minimum and maximum widths allow: the difference
    // goes, a point at a time, to the resizable columns that can still take
    // it. Shares that round up, or that a capped column could not take,
    // would otherwise leave the header a point past the view's edge (a
    // sideways scroll bar) or short of it.
    void fitColumnsToWidth(int width);
    // The visible columns' drawn widths added up.
    int drawnColumnsWidth() const;

    QPointer<QAbstractItemView> m_view;
    ZVListModel *m_model;
    ZVTableHeaderView *m_header;
    QString m_identifier;
    QList<ZVTableColumn *> m_columns; // logical order
    QMenu *m_headerMenu = nullptr;
    bool m_saving = false;
    bool m_fillPending = false;
    bool m_restoredFitPending = false;
    int m_syncDepth = 0;
    QPointer<ZVTableColumn> m_lastSortingColumn;
    QPointer<ZVTableColumn> m_highlighted;
    bool m_sortDescending = false;
};
