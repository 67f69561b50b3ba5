/*
 * Sets up a frameless scroll area that stretches its content to the viewport and scrolls once the
 * content's minimum height exceeds it.
 */
#include "sidebar/ZVMasterSidebarScrollView.h"

#include "Categories/NSColor+TandemoTheme.h"

#include <QScrollBar>

ZVMasterSidebarScrollView::ZVMasterSidebarScrollView(const QRect &frame, QWidget *parent) : QScrollArea(parent)
{
    setGeometry(frame);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, NSColorTandemoTheme::TDMasterSidebarBgColor());
    setPalette(palette);
    setAutoFillBackground(true);
    // The viewport is a widget of its own lying over the area, so it needs the background as well.
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
}
