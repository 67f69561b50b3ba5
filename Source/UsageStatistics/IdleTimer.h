#pragma once
// Tells its delegate when the user's input goes idle, once per interval while
// it stays idle, and when input resumes. Input is any keyboard, mouse, wheel,
// tablet or touch event that reaches the application; the timer watches the
// whole application through an event filter, so it must be made on the
// application's thread. Time comes from platform::Clock, so tests move it.
// Reports arrive on the thread that made the timer.

#include <QObject>
#include <QPointer>
#include <QTimer>

class IdleTimer;

class IdleTimerDelegate
{
public:
    virtual ~IdleTimerDelegate() = default;
    virtual void timerBeginsIdling(IdleTimer *timer) = 0;
    virtual void timerContinuesIdling(IdleTimer *timer) = 0;
    virtual void timerFinishedIdling(IdleTimer *timer) = 0;
};

class IdleTimer : public QObject
{
    Q_OBJECT
public:
    // interval in seconds; the delegate is not owned and must outlive the timer.
    IdleTimer(int interval, IdleTimerDelegate *delegate, QObject *parent = nullptr);
    ~IdleTimer() override;

    int interval() const { return m_interval; }
    bool isIdling() const { return m_idling; }

    // Looks at the time since the last input and reports what changed; the
    // internal timer calls it a few times per interval.
    void check();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void inputSeen();

    int m_interval;
    IdleTimerDelegate *m_delegate;
    QTimer m_timer;
    qint64 m_lastInputMSecs = 0;
    qint64 m_lastReportMSecs = 0;
    bool m_idling = false;
};
