/*
 * Paints each header section through its column's header cell and keeps track of the section held
 * down between mouse press and release. Painting and pressing both ask the column layout to turn a
 * logical index into a column. The layout is held weakly, so it is tested before a column is
 * looked up in it.
 */
#include "Views/ZVTableHeaderView.h"

#include "Views/ZVTableColumn.h"
#include "Views/ZVTableColumnLayout.h"

#include <QMouseEvent>
#include <QPainter>

ZVTableHeaderView::ZVTableHeaderView(ZVTableColumnLayout *layout, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_layout(layout)
{
    setFixedHeight(27);
    setMinimumSectionSize(1);
    setStretchLastSection(false);
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QString ZVTableHeaderView::indicatorImageAtPoint(const QPointF &point) const
{
    if (!m_layout)
        return {};
    const int logical = logicalIndexAt(int(point.x()));
    ZVTableColumn *column = logical >= 0 ? m_layout->columnAtLogicalIndex(logical) : nullptr;
    return column ? m_layout->indicatorImageInTableColumn(column) : QString();
}

void ZVTableHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    ZVTableColumn *column = m_layout ? m_layout->columnAtLogicalIndex(logicalIndex) : nullptr;
    if (!column)
        return;
    painter->save();
    const QRectF frame(rect.x(), 0, rect.width(), height());
    if (logicalIndex == m_pressed)
        column->headerCell().highlightWithFrame(true, painter, frame, this);
    else
        column->headerCell().drawWithFrame(painter, frame, this);
    painter->restore();
}

void ZVTableHeaderView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = logicalIndexAt(event->position().toPoint());
    ZVTableColumn *column = m_layout && m_pressed >= 0 ? m_layout->columnAtLogicalIndex(m_pressed) : nullptr;
    // Movability is decided anew at each press, before the base class sees the event and may begin
    // a drag. A press outside the sections finds no column and turns moving off.
    setSectionsMovable(column && column->canReorder());
    viewport()->update();
    QHeaderView::mousePressEvent(event);
}

void ZVTableHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class emits sectionClicked from here, while m_pressed still names the section; only
    // then is the pressed look dropped and repainted.
    QHeaderView::mouseReleaseEvent(event);
    m_pressed = -1;
    viewport()->update();
}

ZVTableColumnLayout *ZVTableHeaderView::columnLayout() const
{
    return m_layout;
}
