/*
 * Turns application-wide input events and a polling timer into idle reports. The event filter
 * stamps the time of the last input and ends an idle spell at once, while check() compares the
 * clock with that stamp to begin a spell and then with the last report to repeat it.
 */
#include "UsageStatistics/IdleTimer.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        return true;
    default:
        return false;
    }
}

} // namespace

IdleTimer::IdleTimer(int interval, IdleTimerDelegate *delegate, QObject *parent)
    : QObject(parent), m_interval(qMax(1, interval)), m_delegate(delegate)
{
    m_lastInputMSecs = platform::Clock::currentMSecsSinceEpoch();
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    // A check every quarter interval keeps the reports within a quarter of
    // their due time without waking the process often.
    m_timer.setInterval(m_interval * 250);
    connect(&m_timer, &QTimer::timeout, this, &IdleTimer::check);
    m_timer.start();
}

IdleTimer::~IdleTimer()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void IdleTimer::check()
{
    const qint64 now = platform::Clock::currentMSecsSinceEpoch();
    const qint64 intervalMSecs = qint64(m_interval) * 1000;
    if (!m_idling) {
        if (now - m_lastInputMSecs >= intervalMSecs) {
            m_idling = true;
            m_lastReportMSecs = now;
            if (m_delegate)
                m_delegate->timerBeginsIdling(this);
        }
        return;
    }
    // Counted from the last report, not the last input. With a 60 second interval, checks come
    // every 15 seconds: input at second 7 gives the first report at 75 and the next at 135.
    if (now - m_lastReportMSecs >= intervalMSecs) {
        m_lastReportMSecs = now;
        if (m_delegate)
            m_delegate->timerContinuesIdling(this);
    }
}

bool IdleTimer::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserInput(event->type()))
        inputSeen();
    // The base class answers false, so watched events still reach their receivers.
    return QObject::eventFilter(watched, event);
}

void IdleTimer::inputSeen()
{
    m_lastInputMSecs = platform::Clock::currentMSecsSinceEpoch();
    if (m_idling) {
        // Cleared before the delegate is told, so a burst of mouse moves gives one report.
        m_idling = false;
        if (m_delegate)
            m_delegate->timerFinishedIdling(this);
    }
}
