#include "connect/ZVPopover.h"

#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVArrowPopover/ZVArrowPopoverWindowFrame.h"
#include "platform/Geometry.h"

namespace {

NSRectEdge oppositeEdge(NSRectEdge edge)
{
    switch (edge) {
    case NSRectEdgeMinX:
        return NSRectEdgeMaxX;
    case NSRectEdgeMaxX:
        return NSRectEdgeMinX;
    case NSRectEdgeMinY:
        return NSRectEdgeMaxY;
    case NSRectEdgeMaxY:
        break;
    }
    return NSRectEdgeMinY;
}

// The arrow popover's position that puts it outside the edge, arrow centred.
ZVArrowPopoverPosition positionOutside(NSRectEdge edge)
{
    switch (edge) {
    case NSRectEdgeMinX:
        return ZVArrowPopoverPositionLeftCentred;
    case NSRectEdgeMaxX:
        return ZVArrowPopoverPositionRightCentred;
    case NSRectEdgeMaxY:
        return ZVArrowPopoverPositionAboveCentred;
    case NSRectEdgeMinY:
        break;
    }
    return ZVArrowPopoverPositionBelowCentred;
}

// The middle of the edge, bottom-left space.
QPointF middleOfEdge(const QRectF &r, NSRectEdge edge)
{
    switch (edge) {
    case NSRectEdgeMinX:
        return {r.x(), r.y() + r.height() / 2};
    case NSRectEdgeMaxX:
        return {r.x() + r.width(), r.y() + r.height() / 2};
    case NSRectEdgeMaxY:
        return {r.x() + r.width() / 2, r.y() + r.height()};
    case NSRectEdgeMinY:
        break;
    }
    return {r.x() + r.width() / 2, r.y()};
}

// Whether the popover, placed with the arrow at the window point, lies
// within the available area of the window's screen.
bool fitsOnScreen(ZVArrowPopover *arrow, QWidget *window, const QPointF &windowPoint)
{
    ZVArrowPopoverWindow *popoverWindow = arrow->popoverWindow();
    if (!popoverWindow)
        return true;
    ZVArrowPopoverWindowFrame *frameView = popoverWindow->popoverWindowFrame();
    const QPointF attachment = frameView ? frameView->attachmentPoint() : QPointF();
    const QPointF origin = ZVArrowPopover::windowPointToScreen(window, windowPoint) - attachment;
    const QRectF frame(origin, popoverWindow->frame().size());
    const QRectF screen = ZVArrowPopover::visibleFrameForWindow(window);
    return screen.isEmpty() || screen.contains(frame);
}

} // namespace

ZVPopover::ZVPopover(qint64 tag, QObject *parent) : QObject(parent), m_popoverTag(tag) {}

ZVPopover::~ZVPopover()
{
    // Closed without telling anyone: the owner is going away.
    if (m_shown) {
        disconnect(m_shown, nullptr, this, nullptr);
        m_shown->closePopover();
    }
}

void ZVPopover::showRelativeToRectOfViewPreferredEdge(const QRectF &rect, QWidget *view, NSRectEdge preferredEdge)
{
    if (isShown() || !m_content || !view)
        return;
    QWidget *window = view->window();
    // The view's bottom-left rectangle in the window's bottom-left content space.
    const QRectF inView = platform::Geometry::flipped(rect, view->height());
    const QRectF inWindow =
        platform::Geometry::flipped(QRectF(view->mapTo(window, inView.topLeft()), inView.size()), window->height());
    auto *arrow = new ZVArrowPopover(m_content.data());
    arrow->setAnimates(false);
    arrow->setBackgroundColor(Qt::white);
    m_shown = arrow;
    connect(arrow, &ZVArrowPopover::didClose, this, [this, arrow] {
        if (m_shown == arrow)
            m_shown = nullptr;
        Q_EMIT didClose(this);
    });
    // The preferred edge, the opposite one, then the two others: the first
    // with room on the screen.
    const NSRectEdge opposite = oppositeEdge(preferredEdge);
    const bool vertical = preferredEdge == NSRectEdgeMinY || preferredEdge == NSRectEdgeMaxY;
    const NSRectEdge candidates[] = {preferredEdge, opposite, vertical ? NSRectEdgeMinX : NSRectEdgeMinY,
                                     vertical ? NSRectEdgeMaxX : NSRectEdgeMaxY};
    for (const NSRectEdge edge : candidates) {
        arrow->setPosition(positionOutside(edge));
        if (fitsOnScreen(arrow, window, middleOfEdge(inWindow, edge))) {
            arrow->displayPopoverInWindowAtPoint(window, middleOfEdge(inWindow, edge));
            return;
        }
    }
    // No side has room: the arrow popover's own choice, which moves the arrow
    // along the edge to keep as much of the popover on the screen as it can.
    arrow->displayPopoverInWindowInRect(window, inWindow);
}

bool ZVPopover::isShown() const
{
    return m_shown && m_shown->isVisible();
}

void ZVPopover::close()
{
    if (m_shown)
        m_shown->closePopover(this);
}
