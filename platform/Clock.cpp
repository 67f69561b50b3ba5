#include "platform/Clock.h"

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
    QMutexLocker lock(&mutex);
    if (source())
        return source()().toLocalTime();
    return QDateTime::currentDateTime();
}

qint64 currentMSecsSinceEpoch()
{
    return now().toMSecsSinceEpoch();
}

void setOverride(std::function<QDateTime()> s)
{
    QMutexLocker lock(&mutex);
    source() = std::move(s);
}

} // namespace platform::Clock
