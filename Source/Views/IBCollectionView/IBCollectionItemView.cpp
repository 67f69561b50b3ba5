/*
 * Supplies the default behaviour of a grid cell: it accepts clicks and presses anywhere, accepts
 * selection within its bounds, and leaves click processing to the grid.
 */
#include "Views/IBCollectionView/IBCollectionItemView.h"

IBCollectionItemView::IBCollectionItemView(QWidget *parent) : QWidget(parent) {}

IBCollectionItemView::~IBCollectionItemView() = default;

void IBCollectionItemView::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

bool IBCollectionItemView::clickTest(const QPointF &) const
{
    return true;
}

bool IBCollectionItemView::accpetMouseEventWithEvent(QMouseEvent *)
{
    return true;
}

bool IBCollectionItemView::accpetSelectWithPoint(const QPointF &point) const
{
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    // The right and bottom edges are excluded: a cell 100 wide accepts x from 0 up to but not
    // including 100, so a point on a shared border belongs to one cell.
    return point.x() >= bounds.left() && point.x() < bounds.right() && point.y() >= bounds.top() &&
           point.y() < bounds.bottom();
}

bool IBCollectionItemView::accpetSelectWithRect(const QRectF &rect) const
{
    return QRectF(QPointF(0, 0), QSizeF(size())).intersects(rect);
}

bool IBCollectionItemView::trackMouseEvent(QMouseEvent *)
{
    return false;
}

void IBCollectionItemView::windowStatusChanged() {}

void IBCollectionItemView::mouseDown(QMouseEvent *) {}

void IBCollectionItemView::mouseUp(QMouseEvent *) {}
