#pragma once
// The user's local time zone, read once and then followed: every local date
// and time the system shows or compares (log lines, day files, "Today"
// headings, file dates) is converted here. A conversion through the C library
// or a Qt::LocalTime date re-examines the zone file on every call; this reads
// the zone when it is first needed, notices a change of TZ at the next call
// and a change of the zone file (/etc/localtime) within a second, and keeps
// the offsets it has worked out between two transitions, so a conversion
// costs a lookup.
//
// Local dates come back as QDateTime values carrying their offset from UTC:
// the same instant and the same local fields as a Qt::LocalTime value, without
// a further conversion when they are read. A TZ value that names no zone the
// zone database knows (a POSIX rule such as "<+0330>-3:30") is converted by
// the C library, as before. Any thread.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace platform::LocalZone {

// Seconds east of UTC of the local clock at the instant.
int offsetFromUtc(qint64 msecsSinceEpoch);
// The instant with its local date and time.
QDateTime fromMSecsSinceEpoch(qint64 msecsSinceEpoch);
// The same instant as a local date and time; an invalid date stays invalid.
QDateTime toLocal(const QDateTime &date);
// The instant at which the local clock shows that date and time. A time the
// clock skips (moved forward) counts with the offset from before the change;
// a time it shows twice is the first of the two.
QDateTime fromLocal(const QDate &date, const QTime &time);
QDateTime startOfDay(const QDate &date);

// The zone file followed while TZ is unset; tests point it at a link of their
// own. An empty path restores /etc/localtime.
void setZoneFile(const QString &path);
// How often the zone has been read (once, then once per change).
quint64 zoneReads();

// While one lives on a thread, the conversions made on that thread use the
// zone as it stood when the outermost one was made: TZ and the zone file are
// looked at once, not at every call. For loops that convert many dates in one
// go (grouping a library by week); keep it no longer than the loop.
class Batch
{
public:
    Batch();
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
};

} // namespace platform::LocalZone
