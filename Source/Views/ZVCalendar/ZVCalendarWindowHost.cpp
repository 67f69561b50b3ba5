/*
 * Lends the calendar panel to a window of its own while it is shown. Showing moves the panel into
 * a new tool window and puts an event filter on the application; a press outside that window, or a
 * call to close(), takes the panel out again, drops the window and runs didClose. The panel has to
 * leave before the window is deleted, since a QWidget deletes its children.
 */
#include "Views/ZVCalendar/ZVCalendarWindowHost.h"

#include <QApplication>
#include <QMouseEvent>

ZVCalendarWindowHost::ZVCalendarWindowHost() = default;

ZVCalendarWindowHost::~ZVCalendarWindowHost()
{
    qApp->removeEventFilter(this);
    if (m_content && m_window && m_content->parentWidget() == m_window)
        m_content->setParent(nullptr); // the panel outlives the host
    delete m_window;
}

void ZVCalendarWindowHost::showContentInWindowAtPoint(QWidget *content, QWidget *window, const QPoint &point)
{
    if (m_shown)
        return;
    m_content = content;
    m_window = new QWidget(window, Qt::Tool | Qt::FramelessWindowHint);
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    QPalette p = m_window->palette();
    p.setColor(QPalette::Window, Qt::white);
    m_window->setPalette(p);
    m_window->setAutoFillBackground(true);
    content->setParent(m_window);
    content->move(0, 0);
    content->show();
    const QPoint anchor = window ? window->mapToGlobal(point) : point;
    const QSize size = content->size();
    // An anchor at (500, 400) and a panel of 200 by 160 give x 306 and y 240, so the window ends
    // at 506 and 400.
    m_window->setGeometry(QRect(QPoint(anchor.x() + 6 - size.width(), anchor.y() - size.height()), size));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_shown = true;
    qApp->installEventFilter(this);
}

bool ZVCalendarWindowHost::isShown() const
{
    return m_shown;
}

QRect ZVCalendarWindowHost::frame() const
{
    return m_window ? m_window->geometry() : QRect();
}

void ZVCalendarWindowHost::setFrame(const QRect &frame)
{
    if (!m_window)
        return;
    m_window->setGeometry(frame);
}

void ZVCalendarWindowHost::close()
{
    if (!m_shown)
        return;
    // Cleared first, so a close() called again from didClose returns at once.
    m_shown = false;
    qApp->removeEventFilter(this);
    if (m_content && m_content->parentWidget() == m_window)
        m_content->setParent(nullptr);
    if (m_window) {
        m_window->hide();
        // close() may be running inside eventFilter, so the deletion waits for the event loop.
        m_window->deleteLater();
    }
    if (didClose)
        didClose();
}

bool ZVCalendarWindowHost::eventFilter(QObject *watched, QEvent *event)
{
    if (m_shown && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (m_window && widget->window() != m_window && !m_window->isAncestorOf(widget)) {
            close();
            // The press still reaches the widget it was meant for.
            return false;
        }
    }
    return false;
}
