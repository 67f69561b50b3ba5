/*
 * Keeps the popover window's rectangle in bottom-left screen space and converts it to Qt's
 * top-left geometry whenever it changes. Outline settings and measurements live in a frame view: a
 * built-in defaults object until the first content arrives, then a child widget that hosts the
 * client view. Setters that alter the size work out a new frame, store the value in the frame
 * view, apply the frame through setFrameDisplay and then lay out the client view. That order
 * matters, because the client's conversion uses the height of the stored frame. Settings that
 * leave the frame alone only refresh the mask or the painting.
 */
#include "Views/ZVArrowPopover/ZVArrowPopoverWindow.h"

#include "platform/Compositor.h"
#include "platform/Geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <atomic>

using namespace ZVArrowPopoverEdges;

namespace {
// Post-incremented, so the first window gets number 1.
std::atomic<quint64> nextWindowNumber{1};
}

ZVArrowPopoverWindow::ZVArrowPopoverWindow(const QRectF &contentRect)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_frame(contentRect), m_windowNumber(nextWindowNumber++)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowOpacity(1.0);
    // The getters and setters dereference m_frameView without a null check, so it must point at
    // something from construction on.
    m_frameView = &m_defaults;
    applyFrame(false);
}

// The y coordinate just below the primary screen, used as the axis for flipping. It adds y and
// height because QRect::bottom() would be one pixel short. Answers 0 when there is no screen.
qreal ZVArrowPopoverWindow::screenSpaceHeight()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().y() + screen->geometry().height() : 0;
}

// Pushes m_frame to the widget, the frame view and the mask, and emits frameChanged even if
// nothing moved. Only the widget geometry is rounded to whole pixels; m_frame keeps its fractions,
// so later calculations do not build on rounded values.
void ZVArrowPopoverWindow::applyFrame(bool display)
{
    const QRectF widgetRect = platform::Geometry::flipped(m_frame, screenSpaceHeight());
    setGeometry(widgetRect.toRect());
    if (m_frameView && m_frameView != &m_defaults)
        m_frameView->setGeometry(QRect(QPoint(0, 0), widgetRect.size().toSize()));
    updateShape();
    if (display)
        update();
    Q_EMIT frameChanged();
}

void ZVArrowPopoverWindow::showEvent(QShowEvent *event)
{
    // Without a compositor the translucent background cannot blend with what lies behind, so the
    // window is cut to its outline instead. Asked again on each show, since compositing can be
    // switched while the window is hidden.
    m_shapedToOutline = !platform::Compositor::isRunning();
    updateShape();
    QWidget::showEvent(event);
}

void ZVArrowPopoverWindow::updateShape()
{
    if (!m_shapedToOutline || !m_frameView || m_frameView == &m_defaults) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    setMask(m_frameView->outlineRegion());
}

void ZVArrowPopoverWindow::setFrameDisplay(const QRectF &frame, bool display)
{
    m_frame = frame;
    applyFrame(display);
}

// Unlike setFrameDisplay, this also fits the client view to the new frame, in one step.
void ZVArrowPopoverWindow::setFrameDisplayAnimate(const QRectF &frame, bool display, bool)
{
    setFrameDisplay(frame, display);
    setClientFrame(contentRectForFrameRect(QRectF(QPointF(0, 0), frame.size())));
}

void ZVArrowPopoverWindow::setFrameOrigin(const QPointF &origin)
{
    setFrameDisplay(QRectF(origin, m_frame.size()), false);
}

// Takes the content rectangle in window-local bottom-left coordinates. It flips against the height
// of m_frame, so a new frame must be stored before this is called.
void ZVArrowPopoverWindow::setClientFrame(const QRectF &content)
{
    if (!m_popoverContentView)
        return;
    const qreal height = m_frame.height();
    m_popoverContentView->setGeometry(platform::Geometry::flipped(content, height).toRect());
}

void ZVArrowPopoverWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_frameView && m_frameView != &m_defaults)
        m_frameView->setGeometry(rect());
    updateShape();
}

// Sizes the window to the view's current size and puts it at the screen origin, so the view needs
// its size beforehand and the window has to be positioned afterwards. The previous view is
// detached without being deleted and no longer belongs to this window.
void ZVArrowPopoverWindow::setContentView(QWidget *view)
{
    if (view == m_popoverContentView)
        return;
    if (m_frameView == &m_defaults) {
        // The values are copied straight into the new frame view, not through this window's
        // setters, which would resize the frame at each step. The frame is computed once, below.
        auto *frameView = new ZVArrowPopoverWindowFrame(QRectF(), this);
        // Settings made before the first content carry over.
        frameView->setDrawsArrow(m_defaults.drawsArrow());
        frameView->setDrawRoundCornerBesideArrow(m_defaults.drawRoundCornerBesideArrow());
        frameView->setMovable(m_defaults.isMovable());
        frameView->setResizable(m_defaults.isResizable());
        frameView->setPopoverPosition(m_defaults.popoverPosition());
        frameView->setDistance(m_defaults.distance());
        frameView->setBorderColor(m_defaults.borderColor());
        frameView->setBorderWidth(m_defaults.borderWidth());
        frameView->setCornerRadius(m_defaults.cornerRadius());
        frameView->setArrowWidth(m_defaults.arrowWidth());
        frameView->setArrowHeight(m_defaults.arrowHeight());
        frameView->setArrowMargin(m_defaults.arrowMargin());
        frameView->setViewMargin(m_defaults.viewMargin());
        frameView->setBackgroundColor(m_defaults.backgroundColor());
        m_frameView = frameView;
    }
    QRectF f = m_frameView->frameRectForContentRect(view ? QRectF(QPointF(0, 0), QSizeF(view->size())) : QRectF());
    f = QRectF(QPointF(0, 0), f.size());
    setFrameDisplay(f, false);
    if (m_popoverContentView) {
        m_popoverContentView->setParent(nullptr);
        m_popoverContentView = nullptr;
    }
    m_popoverContentView = view;
    if (view) {
        view->setParent(m_frameView);
        setClientFrame(contentRectForFrameRect(QRectF(QPointF(0, 0), f.size())));
        // setParent hides a widget, so it has to be shown again.
        view->show();
    }
}

QRectF ZVArrowPopoverWindow::contentRectForFrameRect(const QRectF &frame) const
{
    return m_frameView == &m_defaults ? QRectF() : m_frameView->contentRectForFrameRect(frame);
}

QRectF ZVArrowPopoverWindow::frameRectForContentRect(const QRectF &content) const
{
    return m_frameView == &m_defaults ? QRectF() : m_frameView->frameRectForContentRect(content);
}

// Moves the window to the screen origin as well. Before the first content the frame becomes empty,
// because frameRectForContentRect then answers an empty rectangle.
void ZVArrowPopoverWindow::setContentSize(const QSizeF &size)
{
    const QRectF f = frameRectForContentRect(QRectF(QPointF(0, 0), size));
    setFrameDisplay(QRectF(QPointF(0, 0), f.size()), false);
}

ZVArrowPopoverPosition ZVArrowPopoverWindow::popoverPosition() const
{
    return m_frameView->popoverPosition();
}

// Changes the side the arrow is on while the attachment point keeps its place on the screen.
void ZVArrowPopoverWindow::setPopoverPosition(ZVArrowPopoverPosition position)
{
    const ZVArrowPopoverPosition current = m_frameView->popoverPosition();
    if (position == current)
        return;
    QRectF f = m_frame;
    const QPointF a0 = m_frameView->attachmentPointForRect(QRectF(QPointF(0, 0), f.size()));
    // The band taken by arrow and distance lies along the width for left and right positions and
    // along the height for above and below. With a band of 15, a 115 by 80 frame at position 0
    // shrinks to 100 by 80, then grows to 100 by 95 for position 1. Values above 11 have no band.
    const qreal k = arrowHeight() + distance();
    auto horizontal = [](ZVArrowPopoverPosition p) { return p == 0 || p == 2 || (p >= 4 && p <= 7); };
    auto vertical = [](ZVArrowPopoverPosition p) { return p == 1 || p == 3 || (p >= 8 && p <= 11); };
    if (horizontal(current))
        f.setWidth(f.width() - k);
    else if (vertical(current))
        f.setHeight(f.height() - k);
    // a0 had to be measured before this line and a1 after it, since the attachment point follows
    // the stored position.
    m_frameView->setPopoverPosition(position);
    if (horizontal(position))
        f.setWidth(f.width() + k);
    else if (vertical(position))
        f.setHeight(f.height() + k);
    const QPointF a1 = m_frameView->attachmentPointForRect(QRectF(QPointF(0, 0), f.size()));
    const bool wasVisible = isVisible();
    const bool wasKey = isKeyWindow();
    // Holds back painting so that no state shows in which the frame has moved but the client view
    // has not.
    if (wasVisible)
        setUpdatesEnabled(false);
    // Both points are relative to the frame's origin, so shifting by their difference leaves the
    // attachment point where it was on the screen.
    f.translate(a0 - a1);
    setFrameDisplay(f, true);
    setClientFrame(contentRectForFrameRect(QRectF(QPointF(0, 0), f.size())));
    updateShape();
    m_frameView->update();
    if (wasVisible) {
        setUpdatesEnabled(true);
        if (wasKey)
            makeKeyAndOrderFront();
        else
            orderFront();
    }
}

// Resizes the arrow's band by delta while the window edge on the arrow's side stays put and the
// body moves. With the arrow on top, y 100, height 50 and delta 5 give y 95 and height 55, so the
// top edge remains at 150. The content keeps its size; its local origin shifts only for left and
// bottom arrows, where the band lies between the frame's origin and the body.
void ZVArrowPopoverWindow::changeArrowBand(qreal delta, const std::function<void()> &store)
{
    if (delta == 0)
        return;
    QRectF f = m_frame;
    QRectF c = contentRectForFrameRect(QRectF(QPointF(0, 0), f.size()));
    const ZVArrowPopoverPosition p = m_frameView->popoverPosition();
    if (onTop(p)) {
        f = QRectF(f.x(), f.y() - delta, f.width(), f.height() + delta);
    } else if (onLeft(p)) {
        f.setWidth(f.width() + delta);
        c.moveLeft(c.x() + delta);
    } else if (onBottom(p)) {
        f.setHeight(f.height() + delta);
        c.moveTop(c.y() + delta);
    } else if (onRight(p)) {
        f = QRectF(f.x() - delta, f.y(), f.width() + delta, f.height());
    }
    store();
    setFrameDisplay(f, true);
    setClientFrame(c);
}

// Grows the frame by delta on all four sides, then shifts it so the arrow's edge stays still. With
// the arrow on top, y 100, height 50 and delta 2 first give y 98 and height 54, then y 96, which
// keeps the top at 150.
void ZVArrowPopoverWindow::changeOutline(qreal delta, const std::function<void()> &store)
{
    if (delta == 0)
        return;
    QRectF f = m_frame.adjusted(-delta, -delta, delta, delta);
    const ZVArrowPopoverPosition p = m_frameView->popoverPosition();
    if (onTop(p))
        f.translate(0, -delta);
    else if (onLeft(p))
        f.translate(delta, 0);
    else if (onBottom(p))
        f.translate(0, delta);
    else if (onRight(p))
        f.translate(-delta, 0);
    store();
    setFrameDisplay(f, true);
    setClientFrame(contentRectForFrameRect(QRectF(QPointF(0, 0), f.size())));
}

void ZVArrowPopoverWindow::setDistance(qreal value)
{
    changeArrowBand(value - distance(), [&] { m_frameView->setDistance(value); });
}

void ZVArrowPopoverWindow::setArrowHeight(qreal value)
{
    changeArrowBand(value - arrowHeight(), [&] { m_frameView->setArrowHeight(value); });
}

void ZVArrowPopoverWindow::setBorderWidth(qreal value)
{
    changeOutline(value - borderWidth(), [&] { m_frameView->setBorderWidth(value); });
}

void ZVArrowPopoverWindow::setViewMargin(qreal value)
{
    changeOutline(value - viewMargin(), [&] { m_frameView->setViewMargin(value); });
}

void ZVArrowPopoverWindow::setArrowMargin(qreal margin)
{
    if (margin == arrowMargin())
        return;
    // Taken before the margin changes and put back after, so the client view does not move.
    const QRectF c = contentRectForFrameRect(QRectF(QPointF(0, 0), m_frame.size()));
    m_frameView->setArrowMargin(margin);
    setClientFrame(c);
    setFrameDisplay(m_frame, true);
}

void ZVArrowPopoverWindow::setCornerRadius(qreal radius)
{
    m_frameView->setCornerRadius(radius);
    updateShape();
    m_frameView->update();
}

void ZVArrowPopoverWindow::setDrawsArrow(bool draws)
{
    m_frameView->setDrawsArrow(draws);
    updateShape();
    m_frameView->update();
}

void ZVArrowPopoverWindow::setArrowWidth(qreal width)
{
    m_frameView->setArrowWidth(width);
    updateShape();
    m_frameView->update();
}

void ZVArrowPopoverWindow::setDrawRoundCornerBesideArrow(bool draws)
{
    m_frameView->setDrawRoundCornerBesideArrow(draws);
    updateShape();
    m_frameView->update();
}

// A colour does not affect the outline, so the mask is left alone.
void ZVArrowPopoverWindow::setBorderColor(const QColor &color)
{
    m_frameView->setBorderColor(color);
    m_frameView->update();
}

void ZVArrowPopoverWindow::setPopoverBackgroundColor(const QColor &color)
{
    m_frameView->setBackgroundColor(color);
    m_frameView->update();
}

bool ZVArrowPopoverWindow::isKeyWindow() const
{
    return isVisible() && isActiveWindow();
}

void ZVArrowPopoverWindow::makeKeyAndOrderFront()
{
    if (!m_canBecomeKey) {
        orderFront();
        return;
    }
    // Qt reads this attribute when the window is shown, so it must be set before show().
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    show();
    raise();
    activateWindow();
}

// Shows and raises the window without taking the focus from the active one.
void ZVArrowPopoverWindow::orderFront()
{
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    raise();
}

void ZVArrowPopoverWindow::orderOut()
{
    hide();
}
