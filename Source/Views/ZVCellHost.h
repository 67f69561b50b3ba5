#pragma once
// What a list cell asks of the view it is drawn in: row geometry, the outline
// level of a row, the row under edit, and the chance for the view's delegate to
// adjust the cell before a row is drawn. Points are in viewport coordinates.

#include <QModelIndex>
#include <QPointF>

class ZVTextFieldCell;

class ZVCellHost
{
public:
    virtual ~ZVCellHost() = default;
    virtual void willDisplayCell(ZVTextFieldCell *cell, const QModelIndex &index) = 0;
    virtual int rowAtPoint(const QPointF &point) const = 0;
    virtual int levelForRow(int row) const = 0;
    virtual int editedRow() const = 0;
    // Display position of the column under the point (0 is the leftmost), -1 when none.
    virtual int displayedColumnAtPoint(const QPointF &point) const = 0;
    // How far the first column's text moves right beside the disclosure triangle (0 in flat tables).
    virtual float disclosureXOffset() const = 0;
    // How far the content is scrolled: viewport point + offset = content point.
    virtual QPointF contentOffset() const = 0;
    virtual int rowHeightForCells() const = 0;
};
