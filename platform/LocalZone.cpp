#include "platform/LocalZone.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTimeZone>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::LocalZone {

namespace {

// Depth of the Batch objects alive on this thread.
thread_local int t_batchDepth = 0;

constexpr qint64 kZoneFileCheckMSecs = 1000;
constexpr std::size_t kMaximumWindows = 512;
const QString kDefaultZoneFile = QStringLiteral("/etc/localtime");

// A stretch of time between two transitions: one offset throughout.
struct Window
{
    qint64 from; // first millisecond
    qint64 to;   // first millisecond after
    int offset;
};

// What tells that the zone file was replaced, re-linked or rewritten.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 modifiedNSecs = 0;
    off_t size = 0;
    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QByteArray &path, bool followLink)
{
    struct stat st
    {
    };
    if ((followLink ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, st.st_size};
}

qint64 monotonicMSecs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

qint64 floorDiv(qint64 value, qint64 divisor)
{
    return value / divisor - ((value % divisor) < 0 ? 1 : 0);
}

class Zone
{
public:
    int offsetAt(qint64 msecs)
    {
        const QMutexLocker locker(&m_mutex);
        if (t_batchDepth == 0 || !m_known)
            refreshIfChanged();
        if (m_useLibc)
            return libcOffset(msecs);
        const auto it = std::upper_bound(m_windows.begin(), m_windows.end(), msecs,
                                         [](qint64 value, const Window &w) { return value < w.from; });
        if (it != m_windows.begin() && msecs < std::prev(it)->to)
            return std::prev(it)->offset;
        return learnWindow(msecs);
    }

    void refresh()
    {
        const QMutexLocker locker(&m_mutex);
        refreshIfChanged();
    }

    void setZoneFile(const QString &path)
    {
        const QMutexLocker locker(&m_mutex);
        m_zoneFile = QFile::encodeName(path.isEmpty() ? kDefaultZoneFile : path);
        m_known = false;
    }

    quint64 reads()
    {
        const QMutexLocker locker(&m_mutex);
        return m_reads;
    }

private:
    // TZ is compared at every call (it is a string in memory); the zone file
    // is looked at no more than once a second.
    void refreshIfChanged()
    {
        const char *tz = ::getenv("TZ");
        const bool tzSet = tz != nullptr;
        if (!m_known || tzSet != m_tzSet || (tzSet && m_tz != tz)) {
            load(tzSet, tz);
            return;
        }
        if (tzSet)
            return;
        const qint64 now = monotonicMSecs();
        if (now - m_lastFileCheck < kZoneFileCheckMSecs)
            return;
        m_lastFileCheck = now;
        if (stampOf(m_zoneFile, false) != m_linkStamp || stampOf(m_zoneFile, true) != m_fileStamp)
            load(false, nullptr);
    }

    void load(bool tzSet, const char *tz)
    {
        ++m_reads;
        m_known = true;
        m_tzSet = tzSet;
        m_tz = tzSet ? QByteArray(tz) : QByteArray();
        m_windows.clear();
        m_useLibc = false;
        m_lastFileCheck = monotonicMSecs();
        m_linkStamp = stampOf(m_zoneFile, false);
        m_fileStamp = stampOf(m_zoneFile, true);
        if (tzSet) {
            QByteArray id = m_tz.startsWith(':') ? m_tz.mid(1) : m_tz;
            m_zone = id.isEmpty() ? QTimeZone::utc() : QTimeZone(id);
        } else {
            m_zone = zoneOfFile();
        }
        if (!m_zone.isValid()) {
            // A POSIX rule or a file path in TZ, or a zone file Qt cannot
            // name: the C library knows it, at its usual cost.
            m_useLibc = true;
            ::tzset();
        }
    }

    QTimeZone zoneOfFile() const
    {
        // The file is normally a link into the zone database, which names
        // the zone.
        char target[PATH_MAX];
        const ssize_t n = ::readlink(m_zoneFile.constData(), target, sizeof target - 1);
        if (n > 0) {
            const QByteArray link(target, n);
            const qsizetype at = link.lastIndexOf("zoneinfo/");
            if (at >= 0) {
                const QTimeZone zone(link.mid(at + 9));
                if (zone.isValid())
                    return zone;
            }
        }
        if (m_zoneFile == QFile::encodeName(kDefaultZoneFile))
            return QTimeZone::systemTimeZone();
        return {};
    }

    int learnWindow(qint64 msecs)
    {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
        const int offset = m_zone.offsetFromUtc(at);
        Window window{LLONG_MIN, LLONG_MAX, offset};
        if (m_zone.hasTransitions()) {
            const QTimeZone::OffsetData previous = m_zone.previousTransition(at.addMSecs(1));
            const QTimeZone::OffsetData next = m_zone.nextTransition(at);
            if (previous.atUtc.isValid())
                window.from = previous.atUtc.toMSecsSinceEpoch();
            if (next.atUtc.isValid())
                window.to = next.atUtc.toMSecsSinceEpoch();
        }
        if (window.from > msecs || window.to <= msecs)
            return offset; // transitions that do not bracket the instant: not kept
        if (m_windows.size() >= kMaximumWindows)
            m_windows.clear();
        const auto it = std::upper_bound(m_windows.begin(), m_windows.end(), window.from,
                                         [](qint64 value, const Window &w) { return value < w.from; });
        m_windows.insert(it, window);
        return offset;
    }

    static int libcOffset(qint64 msecs)
    {
        const time_t seconds = time_t(floorDiv(msecs, 1000));
        tm local{};
        if (!::localtime_r(&seconds, &local))
            return 0;
        return int(local.tm_gmtoff);
    }

    QMutex m_mutex;
    bool m_known = false;
    bool m_tzSet = false;
    QByteArray m_tz;
    QByteArray m_zoneFile = QFile::encodeName(kDefaultZoneFile);
    FileStamp m_linkStamp;
    FileStamp m_fileStamp;
    qint64 m_lastFileCheck = 0;
    QTimeZone m_zone;
    bool m_useLibc = false;
    std::vector<Window> m_windows; // sorted by start, never overlapping
    quint64 m_reads = 0;
};

Zone &zone()
{
    static Zone z;
    return z;
}

} // namespace

int offsetFromUtc(qint64 msecsSinceEpoch)
{
    return zone().offsetAt(msecsSinceEpoch);
}

QDateTime fromMSecsSinceEpoch(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::OffsetFromUTC, offsetFromUtc(msecsSinceEpoch));
}

QDateTime toLocal(const QDateTime &date)
{
    if (!date.isValid())
        return date;
    return fromMSecsSinceEpoch(date.toMSecsSinceEpoch());
}

QDateTime fromLocal(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return {};
    // The local fields read as if they were UTC; the instant lies one offset
    // away, and the offsets on either side of it are the only candidates.
    const qint64 wall = QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
    constexpr qint64 kDayMSecs = 86400000;
    const int before = offsetFromUtc(wall - kDayMSecs);
    const int after = offsetFromUtc(wall + kDayMSecs);
    const qint64 withBefore = wall - qint64(before) * 1000;
    const qint64 withAfter = wall - qint64(after) * 1000;
    qint64 chosen = withBefore; // also a time the clock skipped
    if (offsetFromUtc(withBefore) != before && offsetFromUtc(withAfter) == after)
        chosen = withAfter;
    else if (offsetFromUtc(withBefore) == before && offsetFromUtc(withAfter) == after)
        chosen = std::min(withBefore, withAfter);
    return fromMSecsSinceEpoch(chosen);
}

QDateTime startOfDay(const QDate &date)
{
    // Where the clock skips midnight, the day starts when the clock resumes.
    return fromLocal(date, QTime(0, 0));
}

void setZoneFile(const QString &path)
{
    zone().setZoneFile(path);
}

quint64 zoneReads()
{
    return zone().reads();
}

Batch::Batch()
{
    if (t_batchDepth == 0)
        zone().refresh();
    ++t_batchDepth;
}

Batch::~Batch()
{
    --t_batchDepth;
}

} // namespace platform::LocalZone
