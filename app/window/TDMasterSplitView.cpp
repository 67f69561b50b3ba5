/*
 * Paints the line between two panes that are placed from outside, and repaints itself whole on
 * every resize.
 */
#include "window/TDMasterSplitView.h"

#include "Categories/NSColor+TandemoTheme.h"

#include <QPainter>

TDMasterSplitView::TDMasterSplitView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

QRectF TDMasterSplitView::dividerRect() const
{
    // Covers x 207 to 208; the right pane must start at 208.
    return QRectF(SidebarWidth, 0, dividerThickness(), height());
}

void TDMasterSplitView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(dividerRect(), NSColorTandemoTheme::TDMasterSplitViewLineColor());
}

void TDMasterSplitView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}
