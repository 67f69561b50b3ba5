/*
 * Holds a table column's state and tells the attached layout when its cells, width, visibility or
 * alignment change. Width changes pass through setWidth(), which enforces the limits, and
 * notifications go through apply(). Before a layout is attached, the setters just store their
 * values.
 */
#include "Views/ZVTableColumn.h"

#include "Views/ZVTableColumnLayout.h"
#include "Views/ZVTextFieldCell.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

ZVTableColumn::ZVTableColumn(const QString &identifier, QObject *parent) : QObject(parent), m_identifier(identifier)
{
    setDataCell(new ZVTextFieldCell);
}

ZVTableColumn *ZVTableColumn::columnFromInterface(const QString &identifier, QObject *parent)
{
    auto *column = new ZVTableColumn(identifier, parent);
    column->m_canHide = false;
    return column;
}

// Replacing the cell notifies the layout, which editing it through the headerCell() reference does
// not.
void ZVTableColumn::setHeaderCell(const ZVTableHeaderCell &cell)
{
    m_headerCell = cell;
    apply();
}

void ZVTableColumn::setDataCell(ZVTextFieldCell *cell)
{
    // Setting the same cell again must stop here, or the delete below would destroy the cell being
    // installed.
    if (m_dataCell == cell)
        return;
    delete m_dataCell;
    m_dataCell = cell;
    if (cell)
        cell->setParent(this);
    apply();
}

void ZVTableColumn::setWidth(qreal width)
{
    // std::clamp needs its lower bound not to exceed the upper, so the minimum wins when the
    // limits cross: with minimum 50 and maximum 30, every width becomes 50. With the default
    // limits, 5 becomes 10.
    m_width = std::clamp(width, m_minWidth, std::max(m_minWidth, m_maxWidth));
    apply();
}

// Moves the width only when it falls below the new limit; otherwise the layout is not notified.
void ZVTableColumn::setMinWidth(qreal width)
{
    m_minWidth = width;
    if (m_width < m_minWidth)
        setWidth(m_minWidth);
}

void ZVTableColumn::setMaxWidth(qreal width)
{
    m_maxWidth = width;
    if (m_width > m_maxWidth)
        setWidth(m_maxWidth);
}

void ZVTableColumn::setHidden(bool hidden)
{
    m_hidden = hidden;
    apply();
}

void ZVTableColumn::setAlignment(Qt::Alignment alignment)
{
    m_headerCell.setAlignment(alignment);
    if (m_dataCell)
        m_dataCell->setAlignment(alignment);
    apply();
}

void ZVTableColumn::setEditable(bool editable)
{
    m_editable = editable;
    if (m_dataCell)
        m_dataCell->setEditable(editable);
}

void ZVTableColumn::sizeToFit()
{
    const qreal minimum = m_minWidth;
    const qreal maximum = m_maxWidth;
    const QFontMetricsF metrics(m_headerCell.effectiveFont());
    // The title's advance is rounded up so it is not cut short: 41.3 with paddings of 4 and 4
    // gives 42 + 8 = 50, which setWidth() then clamps.
    const qreal fitted = std::ceil(metrics.horizontalAdvance(m_headerCell.title())) + m_headerCell.leftPadding() +
                         m_headerCell.rightPadding();
    m_minWidth = minimum;
    m_maxWidth = maximum;
    setWidth(fitted);
}

void ZVTableColumn::apply()
{
    // The pointer is null before a view attaches the column and again once that layout is
    // destroyed.
    if (m_layout)
        m_layout->columnDidChange(this);
}
