#pragma once
// The sidebar's one-column table: a stack of row views (each holding one cell
// view) laid out top to bottom with the heights its delegate gives, inside
// the sidebar's scroll view. It draws no selection itself and never takes the
// keyboard focus: the row views draw the selection from their nodes, so the
// delegate (the sidebar controller) decides what is selected.
//
// Views are reused: reloadData hands every row and cell view back to a pool
// by identifier, and the delegate takes them out again with
// makeViewWithIdentifier. At most one row is selected; a click in a cell or
// in the empty area proposes a selection that the delegate may change, and a
// changed selection is announced to the delegate whether a click or the
// program made it. Main thread only.

#include "sidebar/ZVMasterSidebarTableViewDelegate.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <limits>

class ZVMasterSidebarRowView;
class ZVMasterSidebarCellView;

class ZVMasterSidebarTableView : public QWidget
{
    Q_OBJECT
public:
    // The index answered for a row that is not shown.
    static constexpr qsizetype NotFound = std::numeric_limits<qint64>::max();
    static inline const QString ColumnIdentifier = QStringLiteral("NameColumn");

    explicit ZVMasterSidebarTableView(QWidget *parent = nullptr);
    ~ZVMasterSidebarTableView() override;

    ZVMasterSidebarTableViewDelegate *delegate() const { return m_delegate; }
    // Not owned; the owner clears it before it goes.
    void setDelegate(ZVMasterSidebarTableViewDelegate *delegate) { m_delegate = delegate; }

    void reloadData();
    qsizetype numberOfRows() const { return m_rows.size(); }
    // -1 when no row is selected.
    qsizetype selectedRow() const { return m_selectedRow; }
    // Selects the first of the rows (none for an empty list); a changed
    // selection is announced to the delegate.
    void selectRowIndexesByExtendingSelection(const QList<qsizetype> &rows, bool extend);

    // Moves the selection without telling anyone (the rows follow their nodes).
    void setSelectedRowQuietly(qsizetype row);

    // A view handed back by the last reload under the identifier, or null.
    QWidget *makeViewWithIdentifier(const QString &identifier);
    ZVMasterSidebarRowView *rowViewAtRow(qsizetype row) const;
    ZVMasterSidebarCellView *viewAtColumnRow(int column, qsizetype row) const;
    // The row a row view or cell view (or a view inside one) stands in; -1 when none.
    qsizetype rowForView(const QWidget *view) const;
    // The row's rectangle in the table's own (top-left) coordinates.
    QRect rectOfRow(qsizetype row) const;
    qsizetype rowAtPoint(const QPoint &point) const;

    // Runs the expand action of the row's existing cell; nothing without one.
    void expandRow(qsizetype row);
    // Called by a cell whose expand action runs: tells the delegate and
    // records the usage event.
    void didExpandRowView(ZVMasterSidebarCellView *cellView);

    // A mouse press in a cell of the row: proposes that row.
    void mouseDownInRow(qsizetype row);

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Row
    {
        QPointer<ZVMasterSidebarRowView> rowView;
        QPointer<ZVMasterSidebarCellView> cellView;
        qreal height = 0;
    };
    void proposeSelection(const QList<qsizetype> &proposed);
    void layoutRows();
    void recycle(QWidget *view, const QString &identifier);

    ZVMasterSidebarTableViewDelegate *m_delegate = nullptr;
    QList<Row> m_rows;
    QHash<QString, QList<QPointer<QWidget>>> m_reusable;
    qsizetype m_selectedRow = -1;
};
