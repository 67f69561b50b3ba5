#pragma once
// The note table: a virtualised row host. It keeps one row view and one cell
// only for the rows in view, takes them back into pools by reuse identifier
// as rows leave the view and asks its delegate for views as rows enter it.
// Row heights are asked of the delegate once per row at a reload or an
// insertion and again only for the rows named to
// `noteHeightOfRowsWithIndexesChanged`; row positions are kept as running
// sums, so finding the rows of a rectangle is a binary search.
//
// Presses are told apart as the note pane needs them: a press outside every
// row or on no part of a cell is an edge press, reported at release; a press
// on a cell's content runs the selection handling and is reported as a click
// unless Control or Shift was held or a drag began. Return and the other keys
// go to the delegate first. Main thread only.
//
// Rows are dragged as the delegate writes them: a press on content that
// moves farther than the platform's drag distance starts a drag of the
// selected rows (a press on a row of a larger selection keeps that selection
// until the release, so several rows can be dragged). A drag over the table
// asks the delegate whether it may drop between two rows; while it may, the
// rows below that gap move apart to show where the rows would land.

#include "views/QNTableViewDelegate.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QVariantAnimation>
#include <vector>

class QNTableRowView;

class QNTableView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit QNTableView(QWidget *parent = nullptr);
    ~QNTableView() override;

    QNTableViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(QNTableViewDelegate *delegate) { m_delegate = delegate; }

    // Reuse: views made by the delegate are tagged with their identifier and
    // pooled by it when their row leaves the view.
    static void setReuseIdentifier(QWidget *view, const QString &identifier);
    static QString reuseIdentifier(const QWidget *view);
    QWidget *makeViewWithIdentifier(const QString &identifier);

    int numberOfRows() const { return int(m_heights.size()); }
    void reloadData();
    // Asks the delegate again for the views of those rows that are in view.
    void reloadDataForRowIndexes(const QList<int> &rows);
    // With a duration the rows grow or shrink to their new heights over that
    // time (the rows below follow); without, at once. A reload, insertion,
    // removal or another height change ends a running change at its end heights.
    static constexpr int AnimatedHeightMs = 250;
    void noteHeightOfRowsWithIndexesChanged(const QList<int> &rows, int durationMs = 0);
    bool isAnimatingHeights() const { return !m_animatedRows.empty(); }
    void insertRowsAtIndexes(const QList<int> &rows);
    void removeRowsAtIndexes(const QList<int> &rows);
    // Nested: views are placed once, at the outermost end.
    void beginUpdates();
    void endUpdates();

    // Geometry in document coordinates (y from the top of the first row).
    QRectF rectOfRow(int row) const;
    QRectF visibleRect() const;
    int rowAtPoint(const QPointF &documentPoint) const;
    // (location, length) of the rows meeting the rectangle. While the default
    // press handling runs, a range that grew by more than 20 rows to the end
    // of the table answers the length it had when the press began.
    std::pair<int, int> rowsInRect(const QRectF &rect) const;
    // The same without that limit.
    std::pair<int, int> scrollRowsInRect(const QRectF &rect) const;
    double documentHeight() const;
    void scrollRectToVisible(const QRectF &rect);
    void scrollRowToVisible(int row);
    void scrollToBeginning();

    // The views of a row in view (null otherwise; none is made).
    QWidget *viewAtRow(int row) const;
    QNTableRowView *rowViewAtRow(int row) const;
    // The row of a view in a row of the table, -1 otherwise.
    int rowForView(const QWidget *view) const;
    // Rows that currently hold views, in order.
    QList<int> rowsInView() const;

    QList<int> selectedRowIndexes() const;
    int selectedRow() const; // the last selected row, -1 when none
    void selectRowIndexes(const QList<int> &rows, bool extend);
    void deselectAll();
    bool isRowSelected(int row) const { return m_selected.contains(row); }

    void resetTableRows();
    bool didBeginDrag() const { return m_didBeginDrag; }
    void setDidBeginDrag(bool began) { m_didBeginDrag = began; }

    // The press handling as the window delivers it (viewport coordinates).
    void mouseDownAt(const QPoint &viewportPoint, Qt::KeyboardModifiers modifiers);
    void mouseUpAt(const QPoint &viewportPoint);

    // The picture of a drag of the rows and, in hotSpot, its point under the
    // pointer at viewportPoint (the delegate draws it).
    QImage dragImageForRowsWithIndexes(const QList<int> &rows, const QPoint &viewportPoint, QPoint *hotSpot);
    // The gap rows move apart for while a drag is over the table: the drop
    // would land above that row. -1 when none.
    int dropGapRow() const { return m_dropGapRow; }
    static constexpr int DropGapHeight = 16;
    // The gap between rows a drag at that point (viewport coordinates) would drop into.
    int proposedDropRowAt(const QPoint &viewportPoint) const;

Q_SIGNALS:
    // The visible rectangle moved (every scroll step) or the view was resized.
    void boundsChanged();
    void frameChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct RowViews
    {
        QPointer<QNTableRowView> rowView;
        QPointer<QWidget> cell;
    };

    void recomputeOffsets(int from);
    void updateScrollBar();
    void tile();
    void recycle(int row);
    void recycleAll();
    void enqueue(QWidget *view);
    void placeRow(int row, const RowViews &views);
    void applySelection(const QSet<int> &selection, bool notify);
    void defaultPress(int row, Qt::KeyboardModifiers modifiers);
    // The first half of a press: the row of a content press after its
    // selection, -1 for an edge press. The second half reports the click.
    int beginPress(const QPoint &viewportPoint, Qt::KeyboardModifiers modifiers, bool keepSelectionForDrag);
    void endContentPress(int row, Qt::KeyboardModifiers modifiers);
    void dragPressedRows();
    void setDropGapRow(int row);
    double scrollY() const;

    QNTableViewDelegate *m_delegate = nullptr;
    std::vector<double> m_heights;
    struct AnimatedRow
    {
        int row;
        double from;
        double to;
    };
    // Puts the rows of a running height change at their end heights.
    void finishHeightAnimation(bool apply);
    void applyAnimatedHeights(double progress);
    std::vector<AnimatedRow> m_animatedRows;
    QPointer<QVariantAnimation> m_heightAnimation;
    std::vector<double> m_offsets; // m_offsets[i] = top of row i; size rows + 1
    QHash<int, RowViews> m_views;
    QHash<QString, QList<QPointer<QWidget>>> m_pool;
    QSet<int> m_selected;
    int m_lastSelected = -1;
    int m_anchor = -1;
    int m_updateDepth = 0;
    bool m_edgePress = false;
    bool m_inDefaultPress = false;
    int m_cachedVisibleLength = 0;
    bool m_didBeginDrag = false;
    // A content press under way from a real mouse press until its release.
    bool m_pressPending = false;
    bool m_selectAtRelease = false;
    int m_pressRow = -1;
    QPoint m_pressPoint;
    Qt::KeyboardModifiers m_pressModifiers;
    int m_dropGapRow = -1;
};
