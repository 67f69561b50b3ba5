/*
 * Gives the current instant from an installed override, or else from the system clock; now()
 * converts that same instant to local time.
 */
#include "platform/Clock.h"

#include "platform/LocalZone.h"

#include <QMutex>
#include <QMutexLocker>

namespace platform::Clock {

namespace {
QMutex mutex;
std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime now()
{
    return LocalZone::fromMSecsSinceEpoch(currentMSecsSinceEpoch());
}

qint64 currentMSecsSinceEpoch()
{
    {
        QMutexLocker lock(&mutex);
        // The override runs with the mutex held, and the mutex is not recursive, so it must not
        // call Clock itself.
        if (source())
            return source()().toMSecsSinceEpoch();
    }
    return QDateTime::currentMSecsSinceEpoch();
}

void setOverride(std::function<QDateTime()> s)
{
    QMutexLocker lock(&mutex);
    source() = std::move(s);
}

} // namespace platform::Clock
