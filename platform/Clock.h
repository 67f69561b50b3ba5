#pragma once
// The one source of "now" for code whose behaviour depends on the date or time
// (log rolling, day files, "Today" labels). Tests install an override.

#include <QDateTime>
#include <functional>

namespace platform::Clock {

QDateTime now(); // local time
qint64 currentMSecsSinceEpoch();
void setOverride(std::function<QDateTime()> source); // empty function: real time

} // namespace platform::Clock
