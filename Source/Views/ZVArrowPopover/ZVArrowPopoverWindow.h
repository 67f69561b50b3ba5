#pragma once
// The window of an arrow popover: frameless, transparent outside the drawn
// body. Its real content is the frame view, which draws the body and arrow;
// the client's view lies inside it in the content rectangle, and
// contentView() answers the client's view. Appearance settings live in the
// frame view; when one changes the geometry the window resizes so that the
// edge carrying the arrow (or, for a position change, the arrow's
// attachment point) stays where it is on the screen.
//
// Frames are in screen coordinates with the origin at the bottom left of the
// primary screen (y up); they are converted once to Qt's top-left screen
// space when applied to the widget. Main thread only.

#include "Views/ZVArrowPopover/ZVArrowPopoverWindowFrame.h"

#include <QPointer>
#include <QWidget>

class ZVArrowPopoverWindow : public QWidget
{
    Q_OBJECT
public:
    // The window is always borderless; the style mask, backing and defer
    // arguments of the platform window are not needed.
    explicit ZVArrowPopoverWindow(const QRectF &contentRect);

    // Height of the bottom-left screen space (the primary screen's bottom edge).
    static qreal screenSpaceHeight();
    // Order of creation among popover windows: the application's window list.
    quint64 windowNumber() const { return m_windowNumber; }

    bool canBecomeKey() const { return m_canBecomeKey; }
    void setCanBecomeKey(bool can) { m_canBecomeKey = can; }
    bool canBecomeKeyWindow() const { return m_canBecomeKey; }
    bool canBecomeMainWindow() const { return false; }

    QWidget *contentView() const { return m_popoverContentView; }
    ZVArrowPopoverWindowFrame *popoverWindowFrame() const { return m_frameView == &m_defaults ? nullptr : m_frameView; }
    void setContentView(QWidget *view);

    QRectF contentRectForFrameRect(const QRectF &frame) const;
    QRectF frameRectForContentRect(const QRectF &content) const;

    QRectF frame() const { return m_frame; }
    // The plain frame change.
    void setFrameDisplay(const QRectF &frame, bool display);
    // The frame change that also lays the client view out in the new content rectangle.
    void setFrameDisplayAnimate(const QRectF &frame, bool display, bool animate);
    void setFrameOrigin(const QPointF &origin);
    void setContentSize(const QSizeF &size);
    QSizeF minSize() const { return m_minSize; }
    void setMinSize(const QSizeF &size) { m_minSize = size; }
    QSizeF maxSize() const { return m_maxSize; }
    void setMaxSize(const QSizeF &size) { m_maxSize = size; }

    ZVArrowPopoverPosition popoverPosition() const;
    void setPopoverPosition(ZVArrowPopoverPosition position);

    qreal distance() const { return m_frameView->distance(); }
    void setDistance(qreal distance);
    QColor borderColor() const { return m_frameView->borderColor(); }
    void setBorderColor(const QColor &color);
    qreal borderWidth() const { return m_frameView->borderWidth(); }
    void setBorderWidth(qreal width);
    qreal cornerRadius() const { return m_frameView->cornerRadius(); }
    void setCornerRadius(qreal radius);
    bool drawsArrow() const { return m_frameView->drawsArrow(); }
    void setDrawsArrow(bool draws);
    qreal arrowWidth() const { return m_frameView->arrowWidth(); }
    void setArrowWidth(qreal width);
    qreal arrowHeight() const { return m_frameView->arrowHeight(); }
    void setArrowHeight(qreal height);
    qreal arrowMargin() const { return m_frameView->arrowMargin(); }
    void setArrowMargin(qreal margin);
    bool drawRoundCornerBesideArrow() const { return m_frameView->drawRoundCornerBesideArrow(); }
    void setDrawRoundCornerBesideArrow(bool draws);
    qreal viewMargin() const { return m_frameView->viewMargin(); }
    void setViewMargin(qreal margin);
    QColor popoverBackgroundColor() const { return m_frameView->backgroundColor(); }
    void setPopoverBackgroundColor(const QColor &color);
    bool isMovable() const { return m_frameView->isMovable(); }
    void setMovable(bool movable) { m_frameView->setMovable(movable); }
    bool isResizable() const { return m_frameView->isResizable(); }
    void setResizable(bool resizable) { m_frameView->setResizable(resizable); }

    // Whether the window is the active one.
    bool isKeyWindow() const;
    void makeKeyAndOrderFront();
    void orderFront();
    void orderOut();

    // Whether the window is cut to the popover's outline: so it is where no
    // compositor runs, which would leave the transparent corners and the
    // band beside the arrow black. Asked again at each showing.
    bool isShapedToOutline() const { return m_shapedToOutline; }

Q_SIGNALS:
    void frameChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateShape();
    void applyFrame(bool display);
    void setClientFrame(const QRectF &content);
    void changeArrowBand(qreal delta, const std::function<void()> &store);
    void changeOutline(qreal delta, const std::function<void()> &store);

    QPointer<QWidget> m_popoverContentView;
    ZVArrowPopoverWindowFrame *m_frameView = nullptr;
    bool m_canBecomeKey = true;
    QRectF m_frame;
    QSizeF m_minSize;
    QSizeF m_maxSize = QSizeF(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    quint64 m_windowNumber = 0;
    bool m_shapedToOutline = false;
    // Holds the settings made before the first client view gives the window its frame view.
    ZVArrowPopoverWindowFrame m_defaults;
};
