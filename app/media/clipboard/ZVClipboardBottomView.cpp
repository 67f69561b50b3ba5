/*
 * Paints the strip behind the clipboard input: each repaint fills the whole widget with an opaque
 * colour and then draws the border, which the fill would cover if it came second.
 */
#include "media/clipboard/ZVClipboardBottomView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"

#include <QPainter>

ZVClipboardBottomView::ZVClipboardBottomView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bottomView"));
}

void ZVClipboardBottomView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), NSColorVTExtension::colorWithHexWithAlphaComponent(QStringLiteral("0xfafafa"), 1.0));
    painter.setPen(QPen(NSColorTandemoTheme::TDTableHeaderBorderColor(), 2));
    painter.drawLine(QPointF(0, 0), QPointF(width(), 0));
}
