#pragma once
// A plain host for the calendar panel: a frameless white window with rounded
// corners, a child of the anchor's window, closed by a click outside it. It
// stands in wherever no arrow popover is available.

#include "Views/ZVCalendar/ZVCalendarHost.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class ZVCalendarWindowHost : public QObject, public ZVCalendarHost
{
    Q_OBJECT
public:
    ZVCalendarWindowHost();
    ~ZVCalendarWindowHost() override;

    void showContentInWindowAtPoint(QWidget *content, QWidget *window, const QPoint &point) override;
    bool isShown() const override;
    QRect frame() const override;
    void setFrame(const QRect &frame) override;
    void close() override;
    QWidget *window() const override { return m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_content;
    bool m_shown = false;
};
