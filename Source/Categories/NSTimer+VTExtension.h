#pragma once
// Timers that call a handler instead of a member function. A timer made
// here deletes itself after a one-shot firing or when invalidated, so callers
// keep a QPointer to it and invalidate it to cancel; a cancelled timer never
// calls its handler again, whichever thread cancelled it. The handler is the timer's only tie to the caller.

#include <QPointer>
#include <QTimer>
#include <functional>

namespace NSTimerVTExtension {

using Handler = std::function<void()>;

// A new timer, not started; start() it on the thread that should run it.
QTimer *timerWithTimeIntervalRepeatsHandler(double seconds, bool repeats, Handler handler);
// A new timer started on the calling thread's event loop.
QTimer *scheduledTimerWithTimeIntervalRepeatsHandler(double seconds, bool repeats, Handler handler);
// A one-shot timer that fires on the main thread, from whatever thread it was
// made, also while a nested event loop runs (a drag, a menu, a modal panel).
QPointer<QTimer> scheduledDelayWithTimeIntervalHandler(double seconds, Handler handler);
// Stops the timer for good and releases it; safe on a timer already gone.
// From any thread: once it returns, the handler is not running and never runs
// again (a handler already running is waited for; one may cancel its own
// timer).
void invalidate(QTimer *timer);

} // namespace NSTimerVTExtension
