/*
 * Shows a window with an arrow beside a point or a rectangle of a parent window, and closes it on
 * outside clicks, scrolling, sleep or, if so set, deactivation. Showing settles a position code,
 * derives the frame from it and ends in showWindow(), which ties the popover to its parent and
 * starts watching the application's events. closePopover() and finishClose() undo this, after
 * which the object is spent and cannot be shown again. Geometry is in screen space with y growing
 * upwards, so a rectangle's topLeft() is its lower left corner; flipped() converts to and from
 * Qt's space.
 */
#include "Views/ZVArrowPopover/ZVArrowPopover.h"

#include "Utils/ZVLogger.h"
#include "Views/ZVWindowPlacement.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>
#include <algorithm>

using platform::Geometry::flipped;

namespace {

// Wholly on the screen of its window: anchored near an edge, the popover
// moves inwards (its arrow then points a little beside the anchor) rather
// than hang beyond the edge.
void keepOnScreen(ZVArrowPopoverWindow *window, QWidget *parentWindow)
{
    QScreen *screen = ZVWindowPlacement::screenOf(parentWindow);
    if (!window || !screen)
        return;
    const qreal height = ZVArrowPopoverWindow::screenSpaceHeight();
    const QRect frame = flipped(window->frame(), height).toRect();
    const QRect inside = ZVWindowPlacement::keptInside(frame, screen->availableGeometry());
    // The shift was found in Qt's space, so its y changes sign: a frame whose top must go from y
    // 900 to 880 is moved by +20, which is upwards here.
    if (inside != frame)
        window->setFrameOrigin(window->frame().topLeft() + QPointF(inside.x() - frame.x(), frame.y() - inside.y()));
}

// Edges of a rectangle in bottom-left space.
qreal minX(const QRectF &r)
{
    return r.x();
}
qreal maxX(const QRectF &r)
{
    return r.x() + r.width();
}
qreal midX(const QRectF &r)
{
    return r.x() + r.width() / 2;
}
qreal minY(const QRectF &r)
{
    return r.y();
}
qreal maxY(const QRectF &r)
{
    return r.y() + r.height();
}
qreal midY(const QRectF &r)
{
    return r.y() + r.height() / 2;
}

} // namespace

ZVArrowPopover::ZVArrowPopover(QWidget *contentView, QObject *delegate, QObject *parent) : QObject(parent)
{
    m_delegate = delegate;
    setUp(contentView);
}

// Has no parent, so finishClose() deletes it after it has been shown and closed; one that was
// never shown stays the caller's to delete.
ZVArrowPopover::ZVArrowPopover(QWidget *contentView) : QObject(nullptr)
{
    setUp(contentView);
}

ZVArrowPopover::~ZVArrowPopover()
{
    removeMonitor();
    // The window stops reporting to this popover before it goes: a window
    // being destroyed still sends events, and this popover must not look at
    // a window that is already half gone.
    if (ZVArrowPopoverWindow *window = m_popoverWindow.data()) {
        window->removeEventFilter(this);
        delete window;
    }
}

void ZVArrowPopover::setUp(QWidget *contentView)
{
    m_animates = true;
    m_contentView = contentView;
    const QRectF contentRect = contentView ? QRectF(QPointF(0, 0), QSizeF(contentView->size())) : QRectF();
    m_popoverWindow = new ZVArrowPopoverWindow(contentRect);
    // The same window as a plain object, which the event filters compare with the watched object.
    m_popoverWindowObject = m_popoverWindow.data();
    if (contentView) {
        m_popoverWindow->setContentView(contentView);
        // The content's size at this moment becomes the least size of the window; later changes of
        // the content do not alter it here.
        m_popoverWindow->setMinSize(QSizeF(contentView->size()));
    }
    m_popoverWindow->installEventFilter(this);

    // The connection lasts as long as the popover, so the flags are read at the time of the
    // change. Every state other than active counts.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && m_observingDefaultCenter && m_closesWhenApplicationBecomesInactive)
            closePopover(nullptr);
    });
    auto &center = platform::NotificationCenter::defaultCenter();
    // Sleep closes the popover whatever the closing flags say; if it is not showing,
    // closePopover() only makes sure the monitor is off.
    center.addObserver(this, NSWorkspaceWillSleepNotification, nullptr,
                       [this](const platform::Notification &) { closePopover(nullptr); });
    center.addObserver(this, NSWorkspaceScreensDidSleepNotification, nullptr,
                       [this](const platform::Notification &) { closePopover(nullptr); });
}

// Geometry ------------------------------------------------------------------

QPointF ZVArrowPopover::windowPointToScreen(QWidget *window, const QPointF &point)
{
    // Without a window the point is taken to be in screen coordinates already.
    if (!window)
        return point;
    // Two flips with different heights: in a window 300 high, (10, 280) becomes (10, 20) from the
    // top; if that maps to (110, 220) on a screen 1000 high, the answer is (110, 780).
    const QPointF local = flipped(point, window->height());
    const QPointF global = window->mapToGlobal(local);
    return flipped(global, ZVArrowPopoverWindow::screenSpaceHeight());
}

QRectF ZVArrowPopover::windowRectToScreen(QWidget *window, const QRectF &rect)
{
    if (!window)
        return rect;
    const QRectF local = flipped(rect, window->height());
    // Only the corner is mapped, since mapping to the screen does not change the size. The corner
    // must be the one in Qt's space, hence the flip first.
    const QRectF global(window->mapToGlobal(local.topLeft()), local.size());
    return flipped(global, ZVArrowPopoverWindow::screenSpaceHeight());
}

QRectF ZVArrowPopover::visibleFrameForWindow(QWidget *window)
{
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return flipped(QRectF(screen->availableGeometry()), ZVArrowPopoverWindow::screenSpaceHeight());
}

QRectF ZVArrowPopover::windowFrameOnScreen(QWidget *window)
{
    if (!window)
        return {};
    return flipped(QRectF(window->geometry()), ZVArrowPopoverWindow::screenSpaceHeight());
}

ZVArrowPopover::Measures ZVArrowPopover::measures(QWidget *window) const
{
    // S is the usable screen area and V the part of the parent window inside it. W and H are the
    // popover with its margin on both sides, d is the arrow's height plus the distance, and a is
    // how far the arrow's middle stays from a corner. With a frame of 200 by 100, margin 2, an
    // arrow of 20 by 16, radius 8 and no distance: W 204, H 104, d 16, a 18.
    Measures m;
    m.S = visibleFrameForWindow(window);
    const QSizeF size = m_popoverWindow ? m_popoverWindow->frame().size() : QSizeF();
    m.W = size.width() + 2 * viewMargin();
    m.H = size.height() + 2 * viewMargin();
    m.d = arrowHeight() + distance();
    m.V = window ? windowFrameOnScreen(window).intersected(m.S) : m.S;
    m.a = arrowWidth() / 2 + (drawRoundCornerBesideArrow() ? cornerRadius() : 0);
    return m;
}

ZVArrowPopoverPosition ZVArrowPopover::bestPositionInWindowAtPoint(QWidget *window, const QPointF &point) const
{
    const Measures m = measures(window);
    const QRectF &S = m.S, &V = m.V;
    const QPointF P = windowPointToScreen(window, point);
    // The centred codes are 1 below, 2 right, 0 left and 3 above. Below wins whenever it fits, and
    // also when no side does. With the screen's bottom at 0, P.y 100, H 104 and d 16, the lower
    // end would be at -20, so the right side is tried next.
    ZVArrowPopoverPosition code = 1;
    if (minY(S) > P.y() - m.H - m.d) {
        if (P.x() + m.W + m.d < maxX(S))
            code = 2;
        else if (P.x() - m.W - m.d >= minX(S))
            code = 0;
        else if (P.y() + m.H + m.d < maxY(S))
            code = 3;
    }
    // The side is settled; now the popover slides along it if, centred, it would leave the
    // parent's visible part and the screen has room. With P.x 50, W 204 and V starting at 0, the
    // left end would be -52, so code 1 turns into 11 and the popover reaches right, up to 50 + 204
    // - 18 = 236.
    if (code == 1 || code == 3) {
        if (P.x() - m.W / 2 < minX(V)) {
            if (P.x() + m.W - m.a < maxX(S))
                code = code == 1 ? 11 : 9;
        } else if (P.x() + m.W / 2 >= maxX(V)) {
            if (P.x() - m.W + m.a >= minX(S))
                code = code == 1 ? 10 : 8;
        }
    } else if (code == 0 || code == 2) {
        // The same slide upwards (6 and 4) or downwards (7 and 5) for a popover beside the point.
        if (P.y() - m.H / 2 < minY(V)) {
            if (P.y() + m.H - m.a < maxY(S))
                code = code == 2 ? 6 : 4;
        } else if (P.y() + m.H / 2 >= maxY(V)) {
            if (P.y() - m.H + m.a >= minY(S))
                code = code == 2 ? 7 : 5;
        }
    }
    return code;
}

ZVArrowPopoverPosition ZVArrowPopover::bestPositionInWindowInRect(QWidget *window, const QRectF &rect) const
{
    const Measures m = measures(window);
    const QRectF &S = m.S, &V = m.V;
    const QRectF R = windowRectToScreen(window, rect);
    const QSizeF size(m.W, m.H);
    // Centred places are tried in this order: below, above, left, right. The first one wholly on
    // the screen wins, and touching an edge is allowed; the parent window plays no part yet.
    const std::pair<QPointF, ZVArrowPopoverPosition> candidates[] = {
        {{midX(R) - m.W / 2, minY(R) - m.H - m.d}, 1},
        {{midX(R) - m.W / 2, maxY(R)}, 3},
        {{minX(R) - m.W, midY(R) - m.H / 2}, 0},
        {{maxX(R), midY(R) - m.H / 2}, 2},
    };
    for (const auto &[origin, code] : candidates) {
        const QRectF frame(origin, size);
        if (minX(frame) >= minX(S) && maxX(frame) <= maxX(S) && minY(frame) >= minY(S) && maxY(frame) <= maxY(S))
            return code;
    }
    // No centred place fits, so the choice goes on as for a point, but each side is measured from
    // the rectangle's edge facing it.
    ZVArrowPopoverPosition code = 1;
    if (minY(S) > minY(R) - m.H - m.d) {
        if (maxX(R) + m.W + m.d < maxX(S))
            code = 2;
        else if (minX(R) - m.W - m.d >= minX(S))
            code = 0;
        else if (maxY(R) + m.H + m.d < maxY(S))
            code = 3;
    }
    if (code == 1 || code == 3) {
        if (minX(R) - m.W / 2 < minX(V)) {
            if (maxX(R) + m.W - m.a < maxX(S))
                code = code == 1 ? 11 : 9;
        } else if (maxX(R) + m.W / 2 >= maxX(V)) {
            if (minX(R) - m.W + m.a >= minX(S))
                code = code == 1 ? 10 : 8;
        }
    } else {
        // Only codes 0 and 2 arrive here, as the code is still one of the four centred ones.
        if (minY(R) - m.H / 2 < minY(V)) {
            if (maxY(R) + m.H - m.a < maxY(S))
                code = code == 2 ? 6 : 4;
        } else if (maxY(R) + m.H / 2 >= maxY(V)) {
            if (minY(R) - m.H + m.a >= minY(S))
                code = code == 2 ? 7 : 5;
        }
    }
    return code;
}

// Showing --------------------------------------------------------------------

void ZVArrowPopover::displayPopoverInWindowAtPoint(QWidget *parentWindow, const QPointF &point)
{
    displayPopoverInWindowAtPointChooseBestLocation(parentWindow, point, false);
}

void ZVArrowPopover::displayPopoverInWindowAtPointChooseBestLocation(QWidget *parentWindow, const QPointF &point,
                                                                     bool chooseBestLocation)
{
    // A popover that is already up is not moved by a second call; movePopoverToPoint() does that.
    if (isVisible() || !m_popoverWindow || m_spent)
        return;
    m_anchoredAtPoint = true;
    // A child widget may be passed, but its top-level window is used, and the point is read in
    // that window's coordinates.
    m_parentWindow = parentWindow ? parentWindow->window() : nullptr;
    // Must be read before the popover can take the focus; finishClose() gives the focus back only
    // if the parent had it here.
    m_parentWindowIsKeyWindow = m_parentWindow && m_parentWindow->isActiveWindow();
    if (chooseBestLocation)
        setPosition(bestPositionInWindowAtPoint(m_parentWindow, point));
    QPointF screenPoint = windowPointToScreen(m_parentWindow, point);
    if (m_staysInsideWindow)
        screenPoint = moveInsideWindowAround(screenPoint);
    // The arrow's tip depends on the position code, so the position has to be final before the
    // frame is computed.
    m_popoverWindow->setFrameOrigin(frameWithArrowAt(screenPoint).topLeft());
    showWindow();
}

QRectF ZVArrowPopover::frameWithArrowAt(const QPointF &screenPoint) const
{
    ZVArrowPopoverWindowFrame *frameView = m_popoverWindow->popoverWindowFrame();
    const QPointF A = frameView ? frameView->attachmentPoint() : QPointF();
    // The attachment point is measured from the window's lower left corner: with the tip at (100,
    // 116), a target of (500, 400) puts the origin at (400, 284).
    return QRectF(screenPoint - A, m_popoverWindow->frame().size());
}

QPointF ZVArrowPopover::aimForPosition(ZVArrowPopoverPosition code, ZVArrowPopoverPosition asked,
                                       const QPointF &screenPoint) const
{
    using namespace ZVArrowPopoverEdges;
    // The predicates name the edge that carries the arrow, so 0, an arrow on the right edge, is a
    // popover to the left.
    const auto sideOf = [](ZVArrowPopoverPosition p) {
        return onRight(p) ? 0 : onLeft(p) ? 1 : onTop(p) ? 2 : onBottom(p) ? 3 : -1;
    };
    // The point was chosen for the asked side and stays good there. Without an anchor rectangle
    // there is nothing to aim at from another side, so it is kept as well.
    if (m_anchorRect.isEmpty() || sideOf(code) == sideOf(asked) || sideOf(code) < 0)
        return screenPoint;
    // The gap is carried over to the new side. For a rectangle with x 100 to 140 and y 200 to 220
    // and a point at (120, 195), the gap is 5, so a popover on the left aims at (95, 210) and one
    // on the right at (145, 210). A point inside the rectangle gives 0.
    const QRectF A = windowRectToScreen(m_parentWindow, m_anchorRect);
    const QPointF &P = screenPoint;
    // How far from the rectangle the point was.
    const qreal gap = std::max({minX(A) - P.x(), P.x() - maxX(A), minY(A) - P.y(), P.y() - maxY(A), qreal(0)});
    // Keeps an arrow above or below pointing at the rectangle even when the point lay beside it.
    const qreal x = std::clamp(P.x(), minX(A), maxX(A));
    if (onRight(code)) // the popover on the left, its arrow on its right edge
        return {minX(A) - gap, midY(A)};
    if (onLeft(code))
        return {maxX(A) + gap, midY(A)};
    if (onTop(code)) // the popover below
        return {x, minY(A) - gap};
    // Only an arrow on the bottom edge is left here, which is a popover above.
    return {x, maxY(A) + gap};
}

QPointF ZVArrowPopover::moveInsideWindowAround(const QPointF &screenPoint)
{
    using namespace ZVArrowPopoverEdges;
    const ZVArrowPopoverPosition asked = position();
    // The positions by side, the side's middle first.
    static constexpr ZVArrowPopoverPosition sides[4][3] = {
        {ZVArrowPopoverPositionLeftCentred, ZVArrowPopoverPositionLeftUpward, ZVArrowPopoverPositionLeftDownward},
        {ZVArrowPopoverPositionRightCentred, ZVArrowPopoverPositionRightUpward, ZVArrowPopoverPositionRightDownward},
        {ZVArrowPopoverPositionBelowCentred, ZVArrowPopoverPositionBelowLeftward, ZVArrowPopoverPositionBelowRightward},
        {ZVArrowPopoverPositionAboveCentred, ZVArrowPopoverPositionAboveLeftward, ZVArrowPopoverPositionAboveRightward},
    };
    // Left 0, right 1, below 2, above 3; the opposite side is the other of its pair.
    const int askedSide = onRight(asked) ? 0 : onLeft(asked) ? 1 : onTop(asked) ? 2 : onBottom(asked) ? 3 : -1;
    // The asked code comes first, then the rest of its side, the opposite side and the two others:
    // for a popover below, the sides go 2, 3, 0, 1. A code that belongs to no side is tried alone.
    QList<ZVArrowPopoverPosition> order{asked};
    if (askedSide >= 0) {
        const int opposite = askedSide ^ 1;
        const int others = askedSide < 2 ? 2 : 0;
        for (const int side : {askedSide, opposite, others, others + 1})
            for (const ZVArrowPopoverPosition code : sides[side])
                if (!order.contains(code))
                    order.append(code);
    }
    const Measures m = measures(m_parentWindow);
    // All codes are tried inside the parent window before any is tried against the whole screen,
    // so another side within the window beats the asked side outside it.
    for (const QRectF &room : {m.V, m.S}) {
        if (room.isEmpty())
            continue;
        for (const ZVArrowPopoverPosition code : order) {
            // The code is really set on the window, because frameWithArrowAt() reads the
            // attachment point from there. On success it stays set for the caller.
            setPosition(code);
            const QPointF aim = aimForPosition(code, asked, screenPoint);
            if (room.contains(frameWithArrowAt(aim)))
                return aim;
        }
    }
    // Nothing fits, so the trial codes are undone; keepOnScreen() still shifts the frame later.
    setPosition(asked);
    return screenPoint;
}

void ZVArrowPopover::displayPopoverInWindowInRect(QWidget *parentWindow, const QRectF &rect)
{
    if (isVisible() || !m_popoverWindow || m_spent)
        return;
    // Also decides how outside clicks are judged: handleOutsideEvent() spares a popover opened
    // later only when this one is anchored at a point.
    m_anchoredAtPoint = false;
    m_parentWindow = parentWindow ? parentWindow->window() : nullptr;
    m_parentWindowIsKeyWindow = m_parentWindow && m_parentWindow->isActiveWindow();
    const ZVArrowPopoverPosition code = bestPositionInWindowInRect(m_parentWindow, rect);
    setPosition(code);
    ZVArrowPopoverWindowFrame *frameView = m_popoverWindow->popoverWindowFrame();
    const QPointF A = frameView ? frameView->attachmentPoint() : QPointF();
    const QRectF R = windowRectToScreen(m_parentWindow, rect);
    const qreal W = m_popoverWindow->frame().width() + 2 * viewMargin();
    const qreal H = m_popoverWindow->frame().height() + 2 * viewMargin();
    QPointF origin = m_popoverWindow->frame().topLeft();
    switch (code) {
    // For a rectangle with x 400 to 440 and its lower edge at 300, W 204 and H 104, the origin is
    // (420 - 102, 300 - 104) = (318, 196).
    case 1:
        origin = {midX(R) - W / 2, minY(R) - H};
        break;
    case 3:
        origin = {midX(R) - W / 2, maxY(R)};
        break;
    case 0:
        origin = {minX(R) - W, midY(R) - H / 2};
        break;
    case 2:
        origin = {maxX(R), midY(R) - H / 2};
        break;
    // Here and in code 4 the arrow's tip is level with the rectangle's upper edge, since the
    // origin's y plus A.y() gives maxY(R).
    case 6:
        origin = {maxX(R), maxY(R) - A.y()};
        break;
    case 7:
        origin = {maxX(R), minY(R) - H + A.y()};
        break;
    case 4:
        origin = {minX(R) - W, maxY(R) - A.y()};
        break;
    case 5:
        origin = {minX(R) - W, minY(R) - H + A.y()};
        break;
    // The corner arrows on the top and bottom edges: the same edge rule as the
    // centred codes, with the attachment point over the rectangle's middle.
    case 8:
    case 9:
        origin = {midX(R) - A.x(), maxY(R)};
        break;
    case 10:
    case 11:
        origin = {midX(R) - A.x(), minY(R) - H};
        break;
    default:
        break;
    }
    m_popoverWindow->setFrameOrigin(origin);
    showWindow();
}

void ZVArrowPopover::showWindow()
{
    ZVArrowPopoverWindow *window = m_popoverWindow;
    // Set before the window is ordered front, so it does not flash up at full opacity ahead of the
    // fade.
    if (m_animates)
        window->setWindowOpacity(0.0);
    keepOnScreen(window, m_parentWindow);
    if (m_parentWindow) {
        // A tool window with a parent stays above it.
        const QRectF frame = window->frame();
        // Passing the flags keeps it a window of its own. setParent() hides it and may change its
        // place, so the frame saved above is put back before it is shown.
        window->setParent(m_parentWindow, window->windowFlags());
        window->setFrameDisplay(frame, false);
        m_parentWindow->installEventFilter(this);
        // The starting point for the move deltas in eventFilter().
        m_parentPosition = m_parentWindow->pos();
    }
    if (window->canBecomeKey())
        window->makeKeyAndOrderFront();
    else
        window->orderFront();
    if (m_animates) {
        auto *fade = new QPropertyAnimation(window, "windowOpacity", window);
        fade->setDuration(kFadeMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    if (!m_monitorInstalled)
        installMonitor();
}

void ZVArrowPopover::movePopoverToPoint(const QPointF &point)
{
    if (!m_popoverWindow)
        return;
    ZVArrowPopoverWindowFrame *frameView = m_popoverWindow->popoverWindowFrame();
    const QPointF A = frameView ? frameView->attachmentPoint() : QPointF();
    // Moves the arrow's tip to the point with the present position code; neither the side nor the
    // fit on the screen is worked out again.
    m_popoverWindow->setFrameOrigin(windowPointToScreen(m_parentWindow, point) - A);
}

bool ZVArrowPopover::isVisible() const
{
    return m_popoverWindow && m_popoverWindow->isVisible();
}

// Closing --------------------------------------------------------------------

void ZVArrowPopover::installMonitor()
{
    // On the application object the filter sees the events of every object in the main thread, so
    // eventFilter() has to check what is being watched.
    qApp->installEventFilter(this);
    m_monitorInstalled = true;
}

void ZVArrowPopover::removeMonitor()
{
    if (!m_monitorInstalled)
        return;
    qApp->removeEventFilter(this);
    m_monitorInstalled = false;
}

void ZVArrowPopover::closePopover(QObject *)
{
    removeMonitor();
    // A running fade means closing is under way, so a second call changes nothing and the delegate
    // is not told twice.
    if (!isVisible() || m_fade)
        return;
    ZVArrowPopoverWindow *window = m_popoverWindow;
    if (m_animates) {
        m_fade = new QPropertyAnimation(window, "windowOpacity", this);
        m_fade->setDuration(kFadeMs);
        // Starts from the present opacity, as the opening fade may not have ended yet.
        m_fade->setStartValue(window->windowOpacity());
        m_fade->setEndValue(0.0);
        connect(m_fade, &QPropertyAnimation::finished, this, [this] {
            if (m_popoverWindow) {
                m_popoverWindow->orderOut();
                m_popoverWindow->setWindowOpacity(1.0);
            }
            finishClose();
        });
        m_fade->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        window->orderOut();
        finishClose();
    }
    // Told when closing begins, so with animation the window is still fading out. The pointer is
    // cleared before the call, so a delegate that closes the popover again from there is not
    // called a second time.
    if (QObject *delegate = m_delegate) {
        m_delegate = nullptr;
        if (!QMetaObject::invokeMethod(delegate, "popoverDidClose", Qt::DirectConnection,
                                       Q_ARG(ZVArrowPopover *, this)))
            ZVLogger::error(QStringLiteral("the popover's delegate has no popoverDidClose"));
    }
    Q_EMIT didClose();
}

void ZVArrowPopover::finishClose()
{
    if (m_parentWindow) {
        m_parentWindow->removeEventFilter(this);
        if (m_parentWindowIsKeyWindow)
            m_parentWindow->activateWindow();
    }
    forgetWindows();
    // Set for good: the display methods now return at once, and the appearance getters answer
    // their fallback values.
    m_spent = true;
    // Deletion is put off because closePopover() still calls the delegate and emits didClose()
    // after this returns when there is no animation.
    if (!parent())
        deleteLater();
}

void ZVArrowPopover::forgetWindows()
{
    if (m_popoverWindow) {
        m_popoverWindow->removeEventFilter(this);
        // Closing can start from an event of this very window, so it must not be deleted on the
        // spot.
        m_popoverWindow->deleteLater();
    }
    m_popoverWindow = nullptr;
    m_popoverWindowObject = nullptr;
    m_parentWindow = nullptr;
}

bool ZVArrowPopover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parentWindow && m_parentWindow) {
        if (event->type() == QEvent::Close) {
            closePopover(nullptr);
            // From here on, losing activation no longer closes the popover.
            m_observingDefaultCenter = false;
        } else if (event->type() == QEvent::Move && m_popoverWindow) {
            // The popover moves with its parent.
            const QPoint delta = m_parentWindow->pos() - m_parentPosition;
            // The same move can arrive twice, through the application's filter and the parent's
            // own; storing the position makes the second delta zero. Qt's y grows downwards, so a
            // parent moved down by 30 lowers the popover's origin by 30.
            m_parentPosition = m_parentWindow->pos();
            if (!delta.isNull())
                m_popoverWindow->setFrameOrigin(m_popoverWindow->frame().topLeft() + QPointF(delta.x(), -delta.y()));
        }
    }
    if (watched == m_popoverWindowObject.data() && event->type() == QEvent::WindowDeactivate &&
        m_observingDefaultCenter && m_closesWhenPopoverResignsKey)
        closePopover(nullptr);
    if (m_monitorInstalled)
        handleOutsideEvent(watched, event);
    // Nothing is swallowed, so the click that closes the popover still reaches the widget under
    // it.
    return false;
}

bool ZVArrowPopover::handleOutsideEvent(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton)
            return false;
        break;
    }
    case QEvent::Wheel:
        break;
    default:
        return false;
    }
    // Qt delivers a press to the native window object before the widget, and the application's
    // filter sees both; only the widget's one counts.
    if (!watched->isWidgetType())
        return false;
    QWidget *eventWindow = static_cast<QWidget *>(watched)->window();
    if (m_popoverWindowObject.isNull() || eventWindow == m_popoverWindowObject.data())
        return false;
    if (m_anchoredAtPoint) {
        // A popover opened later, on top of this one, keeps this one open.
        if (auto *other = qobject_cast<ZVArrowPopoverWindow *>(eventWindow))
            if (other->windowNumber() > m_popoverWindow->windowNumber())
                return false;
    }
    // Taken off before the observers run, so events they cause do not lead back here. The
    // notification goes out once for each time its flag is set.
    removeMonitor();
    if (m_showAlertBeforeCloseAlert) {
        platform::NotificationCenter::defaultCenter().post(PopoverWillCloseNotification);
        m_showAlertBeforeCloseAlert = false;
    }
    closePopover(nullptr);
    return false;
}

// Appearance -------------------------------------------------------------------

#define ZV_POPOVER_FORWARD(Type, getter, setter, windowGetter, windowSetter, fallback)                                 \
    Type ZVArrowPopover::getter() const                                                                                \
    {                                                                                                                  \
        return m_popoverWindow ? m_popoverWindow->windowGetter() : fallback;                                           \
    }                                                                                                                  \
    void ZVArrowPopover::setter(Type value)                                                                            \
    {                                                                                                                  \
        if (m_popoverWindow)                                                                                           \
            m_popoverWindow->windowSetter(value);                                                                      \
    }

// Each pair passes through to the window, which holds the value. Once the window is gone, setters
// do nothing and getters answer the last argument, so cornerRadius() then reads 8 whatever was set
// before.
ZV_POPOVER_FORWARD(ZVArrowPopoverPosition, position, setPosition, popoverPosition, setPopoverPosition, 1)
ZV_POPOVER_FORWARD(qreal, distance, setDistance, distance, setDistance, 0)
ZV_POPOVER_FORWARD(qreal, borderWidth, setBorderWidth, borderWidth, setBorderWidth, 2)
ZV_POPOVER_FORWARD(qreal, cornerRadius, setCornerRadius, cornerRadius, setCornerRadius, 8)
ZV_POPOVER_FORWARD(bool, drawsArrow, setDrawsArrow, drawsArrow, setDrawsArrow, true)
ZV_POPOVER_FORWARD(qreal, arrowWidth, setArrowWidth, arrowWidth, setArrowWidth, 20)
ZV_POPOVER_FORWARD(qreal, arrowHeight, setArrowHeight, arrowHeight, setArrowHeight, 16)
ZV_POPOVER_FORWARD(qreal, arrowMargin, setArrowMargin, arrowMargin, setArrowMargin, 0)
ZV_POPOVER_FORWARD(bool, drawRoundCornerBesideArrow, setDrawRoundCornerBesideArrow, drawRoundCornerBesideArrow,
                   setDrawRoundCornerBesideArrow, true)
ZV_POPOVER_FORWARD(qreal, viewMargin, setViewMargin, viewMargin, setViewMargin, 2)
ZV_POPOVER_FORWARD(bool, isMovable, setMovable, isMovable, setMovable, false)
ZV_POPOVER_FORWARD(bool, isResizable, setResizable, isResizable, setResizable, false)
ZV_POPOVER_FORWARD(bool, canBecomeKeyWindow, setCanBecomeKeyWindow, canBecomeKey, setCanBecomeKey, true)

QColor ZVArrowPopover::borderColor() const
{
    return m_popoverWindow ? m_popoverWindow->borderColor() : QColor(Qt::white);
}

void ZVArrowPopover::setBorderColor(const QColor &color)
{
    if (m_popoverWindow)
        m_popoverWindow->setBorderColor(color);
}

QColor ZVArrowPopover::backgroundColor() const
{
    // Without a window this is an invalid colour, while borderColor() answers white.
    return m_popoverWindow ? m_popoverWindow->popoverBackgroundColor() : QColor();
}

void ZVArrowPopover::setBackgroundColor(const QColor &color)
{
    if (m_popoverWindow)
        m_popoverWindow->setPopoverBackgroundColor(color);
}
