#include "Views/ZVCalendar/ZVCalendarPopoverHost.h"

#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVWindowPlacement.h"
#include "platform/Geometry.h"

using platform::Geometry::flipped;

namespace {

// The popover's attachment point sits at the bottom edge, corner radius plus
// half the arrow height (none here) in from the right end: the panel stands
// above the anchor with its right edge 6 points right of it.
const ZVArrowPopoverPosition kPosition = ZVArrowPopoverPositionAboveLeftward;
const qreal kCornerRadius = 6;
const qreal kArrowMargin = 3;

// The popover window owns its client view; the panel must outlive it. Qt
// announces a widget's destruction before it deletes the widget's children,
// which is the last moment to take the panel back out.
void takeBackWhenDestroyed(ZVArrowPopoverWindow *popoverWindow, QWidget *content)
{
    QObject::connect(popoverWindow, &QObject::destroyed, content, [content, popoverWindow](QObject *) {
        if (content->window() == static_cast<QWidget *>(popoverWindow))
            content->setParent(nullptr);
    });
}

} // namespace

ZVCalendarPopoverHost::ZVCalendarPopoverHost() = default;

ZVCalendarPopoverHost::~ZVCalendarPopoverHost()
{
    didClose = nullptr;
    if (m_shown)
        close(); // the popover fades out and deletes itself
}

void ZVCalendarPopoverHost::showContentInWindowAtPoint(QWidget *content, QWidget *window, const QPoint &point)
{
    if (m_shown || !content)
        return;
    auto *popover = new ZVArrowPopover(content, this);
    m_popover = popover;
    m_popoverWindow = popover->popoverWindow();
    takeBackWhenDestroyed(m_popoverWindow, content);

    popover->setBorderWidth(0);
    popover->setArrowWidth(0);
    popover->setArrowHeight(0);
    popover->setArrowMargin(kArrowMargin);
    popover->setCornerRadius(kCornerRadius);
    popover->setViewMargin(0);
    popover->setResizable(true);
    popover->setBackgroundColor(Qt::white);
    popover->setPosition(kPosition);

    // The popover measures from the bottom left of its parent window.
    QWidget *parentWindow = window ? window->window() : nullptr;
    const qreal height = parentWindow ? parentWindow->height() : ZVArrowPopoverWindow::screenSpaceHeight();
    popover->displayPopoverInWindowAtPoint(parentWindow, flipped(QPointF(point), height));
    m_shown = popover->isVisible();
    if (!m_shown) {
        delete popover; // never got on screen, so it would never release itself
    } else {
        // It stands above its anchor: near the top of the screen it is moved down into reach.
        ZVWindowPlacement::keepOnScreen(m_popoverWindow);
    }
}

QRect ZVCalendarPopoverHost::frame() const
{
    return m_popoverWindow ? m_popoverWindow->geometry() : QRect();
}

void ZVCalendarPopoverHost::setFrame(const QRect &frame)
{
    if (!m_popoverWindow)
        return;
    // Without animation but redrawn; the panel is laid out in the new content area.
    const QRectF bottomLeft = flipped(QRectF(frame), ZVArrowPopoverWindow::screenSpaceHeight());
    m_popoverWindow->setFrameDisplayAnimate(bottomLeft, true, false);
    ZVWindowPlacement::keepOnScreen(m_popoverWindow);
}

void ZVCalendarPopoverHost::close()
{
    if (!m_shown)
        return;
    if (m_popover)
        m_popover->closePopover(this); // answers through popoverDidClose
    if (m_shown) {
        // The popover was no longer on screen and had nothing to answer.
        m_shown = false;
        if (didClose)
            didClose();
    }
}

QWidget *ZVCalendarPopoverHost::window() const
{
    return m_popoverWindow;
}

void ZVCalendarPopoverHost::popoverDidClose(ZVArrowPopover *popover)
{
    if (popover != m_popover || !m_shown)
        return;
    m_shown = false;
    if (didClose)
        didClose();
}
