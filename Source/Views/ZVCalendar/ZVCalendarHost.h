#pragma once
// Where the calendar panel is shown: the arrow popover of the controls, or
// another host that a caller puts in. The host shows the panel so
// that its bottom edge lies on the anchor point and its right edge 6 points to
// the right of it, reports its frame, takes a new frame (the bottom edge stays
// where it is, the panel follows the frame) and tells whoever listens once
// after every close, however the close came about.

#include <QRect>
#include <functional>

class QWidget;

class ZVCalendarHost
{
public:
    virtual ~ZVCalendarHost() = default;
    // Shows the content at a point of the anchor's window (window coordinates).
    virtual void showContentInWindowAtPoint(QWidget *content, QWidget *window, const QPoint &point) = 0;
    virtual bool isShown() const = 0;
    // The host window's frame in screen coordinates.
    virtual QRect frame() const = 0;
    virtual void setFrame(const QRect &frame) = 0;
    // Closes the host; didClose runs afterwards (only when it was shown).
    virtual void close() = 0;
    // The window that holds the content while shown.
    virtual QWidget *window() const = 0;

    std::function<void()> didClose;
};
