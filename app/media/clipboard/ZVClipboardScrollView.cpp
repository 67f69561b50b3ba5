/*
 * Fits one child widget inside the box and paints the box itself beneath it. Setting the child and
 * resizing the box both end in placeDocumentView, which works out the child's geometry from the
 * current size.
 */
#include "media/clipboard/ZVClipboardScrollView.h"

#include "Categories/NSBezierPath+VTExtension.h"
#include "Categories/NSColor+VTExtension.h"

#include <QPainter>

ZVClipboardScrollView::ZVClipboardScrollView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bottomScrollView"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ZVClipboardScrollView::setDocumentView(QWidget *view)
{
    m_documentView = view;
    if (view) {
        view->setParent(this);
        // Qt hides a widget when its parent changes, so it has to be shown again.
        view->show();
    }
    placeDocumentView();
}

void ZVClipboardScrollView::placeDocumentView()
{
    // A box of 200 by 50 gives the child 198 by 48 at (1, 1), which leaves the border uncovered.
    if (m_documentView)
        m_documentView->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void ZVClipboardScrollView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeDocumentView();
}

void ZVClipboardScrollView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<QPainterPath> path = NSBezierPathVTExtension::bezierPathWithRoundedRectCornerRadius(rect(), 4);
    if (!path)
        return;
    painter.fillPath(*path, Qt::white);
    painter.setPen(QPen(NSColorVTExtension::colorWithWhiteAlpha(0.8, 1.0), 1));
    NSBezierPathVTExtension::strokeInside(painter, *path);
}
