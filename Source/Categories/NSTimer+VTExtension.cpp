#include "Categories/NSTimer+VTExtension.h"

#include <QCoreApplication>
#include <QThread>
#include <cmath>

namespace NSTimerVTExtension {

QTimer *timerWithTimeIntervalRepeatsHandler(double seconds, bool repeats, Handler handler)
{
    auto *timer = new QTimer;
    timer->setInterval(std::max(0, int(std::lround(seconds * 1000.0))));
    timer->setSingleShot(!repeats);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handler = std::move(handler)] {
        if (timer->isSingleShot())
            timer->deleteLater();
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
    if (timer->thread() == QThread::currentThread()) {
        timer->stop();
        // The timeout connection goes with the timer, so nothing fires later.
        QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
        timer->deleteLater();
        return;
    }
    QPointer<QTimer> guarded(timer);
    QMetaObject::invokeMethod(
        timer, [guarded] { invalidate(guarded); }, Qt::QueuedConnection);
}

} // namespace NSTimerVTExtension
