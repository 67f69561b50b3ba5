/*
 * Keeps an ordered list of panes, leaves their sizes to the delegate and paints the divider
 * against the first pane's right edge.
 */
#include "views/QNMainSplitView.h"

#include "Categories/NSColor+TandemoTheme.h"

#include <QPainter>
#include <QResizeEvent>

QNMainSplitView::QNMainSplitView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QNMainSplitView"));
    setFocusPolicy(Qt::NoFocus);
}

void QNMainSplitView::addPane(QWidget *pane)
{
    if (!pane || m_panes.contains(pane))
        return;
    pane->setParent(this);
    m_panes.append(pane);
    // setParent() hides a widget, so the pane has to be shown again.
    pane->show();
}

QRect QNMainSplitView::dividerRect() const
{
    if (m_panes.isEmpty())
        return {};
    const QRect left = m_panes.first()->geometry();
    // x + width is the first column past the pane (0 + 200 gives 200); QRect::right() would give
    // 199.
    return QRect(left.x() + left.width(), 0, int(dividerThickness()), height());
}

void QNMainSplitView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_delegate)
        m_delegate->splitViewResizeSubviewsWithOldSize(this, event->oldSize());
}

void QNMainSplitView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(dividerRect(), NSColorTandemoTheme::QNMainSplitViewLineColor());
}
