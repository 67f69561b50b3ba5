#include "Categories/NSTimer+VTExtension.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QThread>
#include <cmath>
#include <memory>

namespace NSTimerVTExtension {

namespace {

// What a firing and a cancel agree on. The handler runs with the gate held and
// only while it is open, so a cancel that has closed the gate (from any
// thread) knows the handler is not running and never will. Recursive, so a
// handler may cancel its own timer.
struct Gate
{
    QRecursiveMutex mutex;
    bool open = true;
};

// The gates of living timers, found by the timer's address. A timer leaves the
// registry as it is destroyed, so a cancel never reaches a gate through a timer
// that is gone.
QMutex registryMutex;
QHash<const QTimer *, std::shared_ptr<Gate>> &registry()
{
    static QHash<const QTimer *, std::shared_ptr<Gate>> gates;
    return gates;
}

} // namespace

QTimer *timerWithTimeIntervalRepeatsHandler(double seconds, bool repeats, Handler handler)
{
    auto *timer = new QTimer;
    timer->setInterval(std::max(0, int(std::lround(seconds * 1000.0))));
    timer->setSingleShot(!repeats);
    timer->setTimerType(Qt::PreciseTimer);
    auto gate = std::make_shared<Gate>();
    {
        const QMutexLocker locker(&registryMutex);
        registry().insert(timer, gate);
    }
    QObject::connect(timer, &QObject::destroyed, [timer] {
        const QMutexLocker locker(&registryMutex);
        registry().remove(timer);
    });
    QObject::connect(timer, &QTimer::timeout, timer, [timer, gate, handler = std::move(handler)] {
        if (timer->isSingleShot())
            timer->deleteLater();
        const QMutexLocker locker(&gate->mutex);
        if (!gate->open)
            return;
        if (timer->isSingleShot())
            gate->open = false;
        if (handler)
            handler();
    });
    return timer;
}

QTimer *scheduledTimerWithTimeIntervalRepeatsHandler(double seconds, bool repeats, Handler handler)
{
    QTimer *timer = timerWithTimeIntervalRepeatsHandler(seconds, repeats, std::move(handler));
    timer->start();
    return timer;
}

QPointer<QTimer> scheduledDelayWithTimeIntervalHandler(double seconds, Handler handler)
{
    QTimer *timer = timerWithTimeIntervalRepeatsHandler(seconds, false, std::move(handler));
    QThread *main = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    if (!main || main == QThread::currentThread()) {
        timer->start();
        return timer;
    }
    timer->moveToThread(main);
    QPointer<QTimer> guarded(timer);
    QMetaObject::invokeMethod(
        timer,
        [guarded] {
            if (guarded)
                guarded->start();
        },
        Qt::QueuedConnection);
    return guarded;
}

void invalidate(QTimer *timer)
{
    if (!timer)
        return;
    std::shared_ptr<Gate> gate;
    bool sameThread = false;
    {
        // A registered timer cannot finish its destruction while this lock is
        // held, so it may be asked to stop on its own thread.
        const QMutexLocker locker(&registryMutex);
        gate = registry().value(timer);
        sameThread = timer->thread() == QThread::currentThread();
        if (!sameThread) {
            QPointer<QTimer> guarded(timer);
            QMetaObject::invokeMethod(
                timer, [guarded] { invalidate(guarded); }, Qt::QueuedConnection);
        }
    }
    // Closing the gate is what cancels, from any thread: it waits for a
    // handler that is running, and no handler starts afterwards.
    if (gate) {
        const QMutexLocker locker(&gate->mutex);
        gate->open = false;
    }
    if (sameThread) {
        timer->stop();
        // The timeout connection goes with the timer, so nothing fires later.
        QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
        timer->deleteLater();
    }
}

} // namespace NSTimerVTExtension
