/*
 * Draws the box and ring behind the name being edited, from a rectangle read at each paint.
 */
#include "Views/ZVRenameEditorView.h"

#include "Categories/NSColor+TandemoTheme.h"

#include <QPainter>
#include <QPainterPath>

ZVRenameEditorView::ZVRenameEditorView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void ZVRenameEditorView::paintEvent(QPaintEvent *)
{
    const QVariant value = property("FocusRingRect");
    if (!value.isValid())
        return;
    const QRectF box = value.toRectF().adjusted(-1, -1, 1, 1);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = NSColorTandemoTheme::TDHighlightBlueBgColor();
    ring.setAlphaF(0.6f);
    QPainterPath path;
    // A text area at 10, 10 of 100 by 20 gives a ring at 7, 7 of 106 by 26.
    path.addRoundedRect(box.adjusted(-2, -2, 2, 2), 3, 3);
    painter.fillPath(path, ring);
    // Painted last, leaving two points of ring visible.
    painter.fillRect(box, Qt::white);
}
