#pragma once
// The one source of "now" for code whose behaviour depends on the date or time
// (log rolling, day files, "Today" labels). Tests install an override.

#include <QDateTime>
#include <functional>

namespace platform::Clock {

// Local time, converted through platform::LocalZone: the value carries its
// offset from UTC.
QDateTime now();
// The instant alone, with no local-time conversion.
qint64 currentMSecsSinceEpoch();
void setOverride(std::function<QDateTime()> source); // empty function: real time

} // namespace platform::Clock
