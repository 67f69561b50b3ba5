// The cached local zone: the same local dates and times as the C library's
// conversion (Qt::LocalTime) across transitions and unusual offsets, the zone
// read once for many conversions, and changes of TZ and of the zone file
// followed.
#include "platform/LocalZone.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdio>
#include <ctime>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Sets TZ for one test and restores what the process had.
class LocalZoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hadTz = qEnvironmentVariableIsSet("TZ");
        m_tz = qgetenv("TZ");
    }
    void TearDown() override
    {
        if (m_hadTz)
            qputenv("TZ", m_tz);
        else
            qunsetenv("TZ");
        tzset();
        LocalZone::setZoneFile({});
    }
    static void useZone(const char *zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool m_hadTz = false;
    QByteArray m_tz;
};

// What Qt's own local-time conversion (the C library) says of the instant.
QDateTime reference(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
}

qint64 utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toMSecsSinceEpoch();
}

} // namespace

TEST_F(LocalZoneTest, AgreesWithTheCLibraryAroundTransitions)
{
    struct Case
    {
        const char *zone;
        qint64 around; // an instant near a transition
    } cases[] = {
        {"Europe/Berlin", utc(2026, 3, 29, 1, 0)},         // clocks forward
        {"Europe/Berlin", utc(2026, 10, 25, 1, 0)},        // clocks back
        {"America/New_York", utc(2027, 3, 14, 7, 0)},      // far ahead: rule-made transitions
        {"America/New_York", utc(1970, 1, 1, 0, 0)},       // the epoch
        {"Australia/Lord_Howe", utc(2026, 4, 4, 15, 0)},   // a half-hour change
        {"Asia/Kathmandu", utc(1985, 12, 31, 18, 30)},     // +05:30 to +05:45
        {"Europe/Berlin", utc(1893, 3, 31, 23, 6, 32)},    // local mean time ends
        {"Asia/Shanghai", utc(2026, 5, 1, 23, 30)},        // no transitions for decades
        {"UTC", utc(2026, 5, 1, 12, 0)},                   // no offset at all
        {"<+0330>-3:30", utc(2026, 5, 1, 20, 45)},         // a POSIX rule, no zone name
        {"EST5EDT,M3.2.0,M11.1.0", utc(2026, 3, 8, 7, 0)}, // a POSIX rule with changes
    };
    for (const Case &c : cases) {
        useZone(c.zone);
        // Every quarter hour for three hours either side, and the seconds
        // around the instant itself.
        for (qint64 step = -12; step <= 12; ++step) {
            for (const qint64 at : {c.around + step * 900000, c.around + step * 1000}) {
                const QDateTime expected = reference(at);
                const QDateTime local = LocalZone::fromMSecsSinceEpoch(at);
                ASSERT_EQ(LocalZone::offsetFromUtc(at), expected.offsetFromUtc()) << c.zone << " at " << at;
                ASSERT_EQ(local.toMSecsSinceEpoch(), at) << c.zone;
                ASSERT_EQ(local.date(), expected.date()) << c.zone << " at " << at;
                ASSERT_EQ(local.time(), expected.time()) << c.zone << " at " << at;
            }
        }
    }
}

TEST_F(LocalZoneTest, LocalFieldsBecomeTheInstantTheClockShows)
{
    useZone("Europe/Berlin");
    struct Case
    {
        const char *what;
        QDate date;
        QTime time;
        qint64 expected;
    } cases[] = {
        {"winter noon", QDate(2026, 1, 15), QTime(12, 0), utc(2026, 1, 15, 11, 0)},
        {"summer noon", QDate(2026, 7, 15), QTime(12, 0), utc(2026, 7, 15, 10, 0)},
        {"the day after clocks went forward", QDate(2026, 3, 30), QTime(1, 0), utc(2026, 3, 29, 23, 0)},
        {"the day before clocks went back", QDate(2026, 10, 24), QTime(23, 0), utc(2026, 10, 24, 21, 0)},
        {"a skipped time counts with the old offset", QDate(2026, 3, 29), QTime(2, 30), utc(2026, 3, 29, 1, 30)},
        {"a repeated time is the first of the two", QDate(2026, 10, 25), QTime(2, 30), utc(2026, 10, 25, 0, 30)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LocalZone::fromLocal(c.date, c.time).toMSecsSinceEpoch(), c.expected) << c.what;
    EXPECT_EQ(LocalZone::startOfDay(QDate(2026, 3, 29)).toMSecsSinceEpoch(), utc(2026, 3, 28, 23, 0));
    EXPECT_FALSE(LocalZone::fromLocal(QDate(), QTime(1, 0)).isValid());
    EXPECT_FALSE(LocalZone::toLocal(QDateTime()).isValid());
}

TEST_F(LocalZoneTest, ZoneIsReadOnceForManyConversions)
{
    useZone("Europe/Berlin");
    LocalZone::offsetFromUtc(0);
    const quint64 reads = LocalZone::zoneReads();
    for (qint64 i = 0; i < 10000; ++i)
        LocalZone::fromMSecsSinceEpoch(utc(2026, 1, 1, 0, 0) + i * 3600000);
    EXPECT_EQ(LocalZone::zoneReads(), reads);
}

TEST_F(LocalZoneTest, FollowsAChangeOfTzAtTheNextCall)
{
    const qint64 at = utc(2026, 7, 1, 12, 0);
    useZone("Asia/Tokyo");
    EXPECT_EQ(LocalZone::offsetFromUtc(at), 9 * 3600);
    useZone("America/New_York");
    EXPECT_EQ(LocalZone::offsetFromUtc(at), -4 * 3600);
    qunsetenv("TZ");
    tzset();
    EXPECT_EQ(LocalZone::offsetFromUtc(at), reference(at).offsetFromUtc());
}

TEST_F(LocalZoneTest, ABatchTakesTheZoneOnceAndTheNextCallAfterItSeesAChange)
{
    const qint64 at = utc(2026, 7, 1, 12, 0);
    useZone("Asia/Tokyo");
    {
        const LocalZone::Batch outer;
        EXPECT_EQ(LocalZone::offsetFromUtc(at), 9 * 3600);
        useZone("America/New_York");
        {
            const LocalZone::Batch inner;
            EXPECT_EQ(LocalZone::offsetFromUtc(at), 9 * 3600) << "inside a batch the zone stands still";
        }
        EXPECT_EQ(LocalZone::offsetFromUtc(at), 9 * 3600) << "until the outermost batch ends";
    }
    EXPECT_EQ(LocalZone::offsetFromUtc(at), -4 * 3600);
    // A batch begun after the change starts from the new zone.
    useZone("Europe/Berlin");
    const LocalZone::Batch fresh;
    EXPECT_EQ(LocalZone::offsetFromUtc(at), 2 * 3600);
}

TEST_F(LocalZoneTest, FollowsAChangeOfTheZoneFile)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo")))
        GTEST_SKIP() << "no zone database";
    qunsetenv("TZ");
    tzset();
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("localtime"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"), link));
    LocalZone::setZoneFile(link);
    const qint64 at = utc(2026, 7, 1, 12, 0);
    EXPECT_EQ(LocalZone::offsetFromUtc(at), 9 * 3600);

    // The administrator picks another zone: the link is replaced.
    const QString next = dir.filePath(QStringLiteral("localtime.new"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/America/New_York"), next));
    ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_TRUE(testsupport::waitFor([&] { return LocalZone::offsetFromUtc(at) == -4 * 3600; }));
}
