/*
 * Reports mouse presses and releases to an optional delegate before the splitter acts on them.
 * Dividers are separate widgets that receive their own mouse events, so a custom handle forwards
 * them to the split view, which passes them on.
 */
#include "Views/ZVSplitView.h"

#include <QMouseEvent>

namespace {

// The divider: reports the press and release to the split view, then drags.
class ZVSplitViewHandle : public QSplitterHandle
{
public:
    ZVSplitViewHandle(Qt::Orientation orientation, ZVSplitView *parent)
        : QSplitterHandle(orientation, parent), m_split(parent)
    {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The delegate hears of the press before the base class begins the drag, so it can still
        // note the sizes from before.
        m_split->mouseDown(event);
        QSplitterHandle::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_split->mouseUp(event);
        QSplitterHandle::mouseReleaseEvent(event);
    }

private:
    ZVSplitView *m_split;
};

} // namespace

ZVSplitView::ZVSplitView(Qt::Orientation orientation, QWidget *parent) : QSplitter(orientation, parent) {}

void ZVSplitView::mouseDown(QMouseEvent *event)
{
    if (m_delegate)
        m_delegate->splitViewMouseDown(event);
}

void ZVSplitView::mouseUp(QMouseEvent *event)
{
    if (m_delegate)
        m_delegate->splitViewMouseUp(event);
}

// QSplitter calls this factory whenever it needs a divider, which is how the forwarding handle
// gets installed.
QSplitterHandle *ZVSplitView::createHandle()
{
    return new ZVSplitViewHandle(orientation(), this);
}

// Covers presses that reach the splitter itself rather than a divider, such as one a pane has
// ignored.
void ZVSplitView::mousePressEvent(QMouseEvent *event)
{
    mouseDown(event);
    QSplitter::mousePressEvent(event);
}

void ZVSplitView::mouseReleaseEvent(QMouseEvent *event)
{
    mouseUp(event);
    QSplitter::mouseReleaseEvent(event);
}
