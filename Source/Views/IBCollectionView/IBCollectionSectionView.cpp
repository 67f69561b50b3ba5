/*
 * Manages the header and bottom strips of a section: they become its children when it gets a
 * parent, and the header is moved within the section as the grid scrolls.
 */
#include "Views/IBCollectionView/IBCollectionSectionView.h"

#include "Views/IBCollectionView/IBCollectionSectionHeaderView.h"

#include <QEvent>
#include <algorithm>

IBCollectionSectionView::IBCollectionSectionView(QWidget *parent) : QWidget(parent)
{
    if (parent)
        viewDidMoveToSuperview();
}

IBCollectionSectionView::~IBCollectionSectionView() = default;

void IBCollectionSectionView::setHeaderView(QWidget *view)
{
    m_headerView = view;
}

void IBCollectionSectionView::setBottomView(QWidget *view)
{
    m_bottomView = view;
}

bool IBCollectionSectionView::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::ParentChange && parentWidget())
        viewDidMoveToSuperview();
    return result;
}

void IBCollectionSectionView::viewDidMoveToSuperview()
{
    if (m_hasHeader && !m_headerView)
        m_headerView = new IBCollectionSectionHeaderView(this);
    for (QWidget *strip : {m_headerView.data(), m_bottomView.data()}) {
        if (strip && strip->parentWidget() != this) {
            strip->setParent(this);
            // setParent() hides a widget, so it must be shown again.
            strip->show();
        }
    }
}

void IBCollectionSectionView::trackHeaderViewWithVisibleRect(const QRectF &visibleRect)
{
    if (!m_headerView)
        return;
    const QRectF frame = geometry();
    double y = 0;
    if (frame.y() < visibleRect.y()) {
        double limit = frame.height() - m_headerView->height();
        if (m_hasBottom && m_bottomView)
            limit -= m_bottomView->height();
        // A section at y 100, 300 high, with a 30 high header has a limit of 270. A visible top of
        // 250 puts the header at 150; a visible top of 390 would give 290 and is held at 270, so
        // the header leaves with the section's end.
        y = std::min(visibleRect.y() - frame.y(), limit);
    }
    m_headerView->move(qRound(visibleRect.x()), qRound(y));
}
