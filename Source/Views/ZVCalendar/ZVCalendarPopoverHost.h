#pragma once
// The calendar panel's usual host: a single-use arrow popover without a
// visible arrow (white, corner radius 6, no border, no margin), anchored with
// its bottom edge on the anchor point and its right edge 6 points to the right
// of it. The popover window becomes the active window so the time picker can
// take keys; a click or scroll anywhere else in the application closes it.
//
// The panel is only lent to the popover: when the popover window goes away
// (after its fade, or with the host) the panel is taken back out of it, so the
// next show can use it again. A popover is never reused; each show makes a
// new one, which deletes itself once it has closed.

#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "Views/ZVCalendar/ZVCalendarHost.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class ZVCalendarPopoverHost : public QObject, public ZVCalendarHost
{
    Q_OBJECT
public:
    ZVCalendarPopoverHost();
    ~ZVCalendarPopoverHost() override;

    void showContentInWindowAtPoint(QWidget *content, QWidget *window, const QPoint &point) override;
    bool isShown() const override { return m_shown; }
    QRect frame() const override;
    void setFrame(const QRect &frame) override;
    void close() override;
    QWidget *window() const override;

    // The popover of the current show; none before the first show and once it has gone.
    ZVArrowPopover *popover() const { return m_popover; }

    // Sent by the popover whenever it closes, by close() or a click outside it.
    Q_INVOKABLE void popoverDidClose(ZVArrowPopover *popover);

private:
    QPointer<ZVArrowPopover> m_popover;
    QPointer<ZVArrowPopoverWindow> m_popoverWindow;
    bool m_shown = false;
};
