#pragma once
// Shows a client view in a small frameless window with an arrow that points
// at an anchor in another window (the parent): a point or a rectangle. The
// popover window stays above its parent and moves with it. The popover
// places its window so the arrow's attachment point lands on the anchor, can
// choose the position that fits the screen's available area, fades in and
// out, and closes on a mouse press or scroll anywhere else in the
// application (the press still reaches its own target), when the computer or
// its screens go to sleep, when the parent window closes and, if asked, when
// the popover stops being active or the application becomes inactive. After
// closing it tells its delegate popoverDidClose(ZVArrowPopover*) once.
//
// A popover is single-use: create one per showing, configure it, show it
// once. One without a parent object deletes itself once it is spent, so
// callers may hold it weakly (QPointer). The client view belongs to the
// popover window from then on. Geometry is bottom-left: anchor points and
// rectangles in the parent window's content, frames and the screen's
// available area in screen space. Main thread only.

#include "Views/ZVArrowPopover/ZVArrowPopoverPosition.h"
#include "Views/ZVArrowPopover/ZVArrowPopoverWindow.h"

#include <QObject>
#include <QPointer>

class QPropertyAnimation;

// Posted on the default notification centre before an outside click closes a
// popover whose showAlertBeforeCloseAlert flag is set.
inline const QString PopoverWillCloseNotification = QStringLiteral("PopoverWillClose");
// Posted by the application when the computer or its screens go to sleep.
inline const QString NSWorkspaceWillSleepNotification = QStringLiteral("NSWorkspaceWillSleepNotification");
inline const QString NSWorkspaceScreensDidSleepNotification = QStringLiteral("NSWorkspaceScreensDidSleepNotification");

class ZVArrowPopover : public QObject
{
    Q_OBJECT
public:
    // The delegate is any object with an invokable popoverDidClose(ZVArrowPopover*);
    // the parent object, if any, owns the popover.
    ZVArrowPopover(QWidget *contentView, QObject *delegate, QObject *parent = nullptr);
    explicit ZVArrowPopover(QWidget *contentView = nullptr);
    ~ZVArrowPopover() override;

    void displayPopoverInWindowAtPoint(QWidget *parentWindow, const QPointF &point);
    void displayPopoverInWindowAtPointChooseBestLocation(QWidget *parentWindow, const QPointF &point,
                                                         bool chooseBestLocation);
    void displayPopoverInWindowInRect(QWidget *parentWindow, const QRectF &rect);
    ZVArrowPopoverPosition bestPositionInWindowAtPoint(QWidget *window, const QPointF &point) const;
    ZVArrowPopoverPosition bestPositionInWindowInRect(QWidget *window, const QRectF &rect) const;
    void movePopoverToPoint(const QPointF &point);
    void closePopover(QObject *sender = nullptr);
    bool isVisible() const;
    ZVArrowPopoverWindow *popoverWindow() const { return m_popoverWindow; }
    QObject *delegate() const { return m_delegate; }

    bool animates() const { return m_animates; }
    void setAnimates(bool animates) { m_animates = animates; }
    bool showAlertBeforeCloseAlert() const { return m_showAlertBeforeCloseAlert; }
    void setShowAlertBeforeCloseAlert(bool show) { m_showAlertBeforeCloseAlert = show; }
    bool closesWhenPopoverResignsKey() const { return m_closesWhenPopoverResignsKey; }
    void setClosesWhenPopoverResignsKey(bool closes) { m_closesWhenPopoverResignsKey = closes; }
    bool closesWhenApplicationBecomesInactive() const { return m_closesWhenApplicationBecomesInactive; }
    void setClosesWhenApplicationBecomesInactive(bool closes) { m_closesWhenApplicationBecomesInactive = closes; }
    bool hasOutsideClickMonitor() const { return m_monitorInstalled; }
    // Off by default: shown at a point, the popover lies where its position
    // puts it, inside its window or not. On, a popover that would stick out
    // of its window moves to another position around the same point where
    // it fits whole (the same side first, then the opposite one, then the
    // others; the screen when the window holds it nowhere).
    bool staysInsideWindow() const { return m_staysInsideWindow; }
    void setStaysInsideWindow(bool stays) { m_staysInsideWindow = stays; }
    // What the point is beside (a button, say), bottom-left in the parent
    // window. A popover that stays inside its window and opens on another
    // side than the one asked aims its arrow at this rectangle's edge on that
    // side, as far from it as the point was; without one it keeps the point.
    QRectF anchorRect() const { return m_anchorRect; }
    void setAnchorRect(const QRectF &rect) { m_anchorRect = rect; }

    // Appearance, kept by the popover window.
    ZVArrowPopoverPosition position() const;
    void setPosition(ZVArrowPopoverPosition position);
    qreal distance() const;
    void setDistance(qreal distance);
    QColor borderColor() const;
    void setBorderColor(const QColor &color);
    qreal borderWidth() const;
    void setBorderWidth(qreal width);
    qreal cornerRadius() const;
    void setCornerRadius(qreal radius);
    bool drawsArrow() const;
    void setDrawsArrow(bool draws);
    qreal arrowWidth() const;
    void setArrowWidth(qreal width);
    qreal arrowHeight() const;
    void setArrowHeight(qreal height);
    qreal arrowMargin() const;
    void setArrowMargin(qreal margin);
    bool drawRoundCornerBesideArrow() const;
    void setDrawRoundCornerBesideArrow(bool draws);
    qreal viewMargin() const;
    void setViewMargin(qreal margin);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);
    bool isMovable() const;
    void setMovable(bool movable);
    bool isResizable() const;
    void setResizable(bool resizable);
    bool canBecomeKeyWindow() const;
    void setCanBecomeKeyWindow(bool can);

    // Fade duration in milliseconds.
    static constexpr int kFadeMs = 200;

    // Conversions between a window's bottom-left content space and the
    // bottom-left screen space; without a window the value is already a screen one.
    static QPointF windowPointToScreen(QWidget *window, const QPointF &point);
    static QRectF windowRectToScreen(QWidget *window, const QRectF &rect);
    // The available area of the window's screen (the primary one without a window), bottom-left.
    static QRectF visibleFrameForWindow(QWidget *window);
    static QRectF windowFrameOnScreen(QWidget *window);

Q_SIGNALS:
    void didClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUp(QWidget *contentView);
    void showWindow();
    void installMonitor();
    void removeMonitor();
    bool handleOutsideEvent(QObject *watched, QEvent *event);
    void finishClose();
    void forgetWindows();
    void becomeSpentIfDone();
    struct Measures
    {
        QRectF S, V;
        qreal W, H, d, a;
    };
    Measures measures(QWidget *window) const;
    // For staysInsideWindow: the first position whose frame, with the arrow
    // on its aim, the window's part of the screen (else the screen) holds
    // whole; the position set is left as it is when none fits. Answers the
    // screen point the arrow then aims at.
    QPointF moveInsideWindowAround(const QPointF &screenPoint);
    // The screen point a position aims at: the point itself on the side asked
    // or without an anchor rectangle, else beside the rectangle's edge.
    QPointF aimForPosition(ZVArrowPopoverPosition code, ZVArrowPopoverPosition asked, const QPointF &screenPoint) const;
    QRectF frameWithArrowAt(const QPointF &screenPoint) const;

    QPointer<QWidget> m_contentView;
    QPointer<ZVArrowPopoverWindow> m_popoverWindow;
    // The same window as a plain object, for the event filters: a window
    // being destroyed (with its parent, say) still sends events, and it
    // must not be reached through its half-destroyed type.
    QPointer<QObject> m_popoverWindowObject;
    QPointer<QWidget> m_parentWindow;
    bool m_parentWindowIsKeyWindow = false;
    bool m_monitorInstalled = false;
    bool m_anchoredAtPoint = true;
    QPointer<QObject> m_delegate;
    bool m_animates = true;
    bool m_staysInsideWindow = false;
    QRectF m_anchorRect;
    bool m_showAlertBeforeCloseAlert = false;
    bool m_closesWhenPopoverResignsKey = false;
    bool m_closesWhenApplicationBecomesInactive = false;
    bool m_observingDefaultCenter = true;
    bool m_spent = false;
    QPointer<QPropertyAnimation> m_fade;
    QPoint m_parentPosition;
};
