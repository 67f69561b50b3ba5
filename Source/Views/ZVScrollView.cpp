/*
 * Makes a frameless scroll area that takes no keyboard focus and can stretch its viewport under
 * the scroll bars. The base class lays the viewport out beside the bars, so tile() runs after it
 * on resize, show and layout requests to put the full-width geometry back.
 */
#include "Views/ZVScrollView.h"

#include <QEvent>
#include <QScrollBar>

ZVScrollView::ZVScrollView(QWidget *parent) : QScrollArea(parent)
{
    awakeFromNib();
}

void ZVScrollView::awakeFromNib()
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
}

void ZVScrollView::setMakeContentViewFullWidth(bool full)
{
    m_makeContentViewFullWidth = full;
    tile();
}

void ZVScrollView::setAutomaticallyAdjustsContentInsets(bool) {}
void ZVScrollView::setAllowsMagnification(bool) {}
void ZVScrollView::setVerticalScrollElasticity(qint64) {}
void ZVScrollView::setHorizontalScrollElasticity(qint64) {}

void ZVScrollView::tile()
{
    // With the option off, the geometry that QScrollArea computed is left alone.
    if (!m_makeContentViewFullWidth)
        return;
    viewport()->setGeometry(rect());
    // The scroll bars stay visible over the content.
    viewport()->lower();
}

bool ZVScrollView::event(QEvent *event)
{
    // The base class goes first because its own layout pass would otherwise overwrite the geometry
    // set by tile().
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        tile();
    return handled;
}

void ZVScrollView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    tile();
}
