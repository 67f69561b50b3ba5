// The system-profile reader over a fake /proc and /sys tree, and the idle
// timer driven by the clock and real input events.

#include "UsageStatistics/SystemProfile.h"
#include "UsageStatistics/IdleTimer.h"
#include "platform/Clock.h"
#include "support/TestSupport.h"

#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Gives the reader an empty root for each test, so a fact is known only if the test writes its
// file. The root is static state and is reset afterwards.
class SystemProfileTest : public ::testing::Test
{
protected:
    void SetUp() override { SystemProfile::setRootDirectory(root.path()); }
    void TearDown() override { SystemProfile::setRootDirectory({}); }

    // A record that is absent gives the marker, while a record with an empty value gives an empty
    // string. Comparing with QString() therefore also proves that the record exists.
    static QString valueOf(const QVariantList &profile, const QString &key, const QString &field)
    {
        for (const QVariant &record : profile)
            if (record.toMap().value(QStringLiteral("key")) == key)
                return record.toMap().value(field).toString();
        return QStringLiteral("<missing>");
    }

    testsupport::TempDir root;
};

TEST_F(SystemProfileTest, DiscoversTheMachineFromProcAndSys)
{
    // 16384000 kB divided by 1024 gives the 16000 MB expected below.
    root.writeFile(QStringLiteral("proc/meminfo"), "MemTotal:       16384000 kB\nMemFree:  1000 kB\n");
    QByteArray cpuinfo;
    // Four processors are listed here, but the online list 0-3,6 names five, and five is the
    // expected count. The speed 2394.561 is rounded to 2395, not cut to 2394, and the lm flag is
    // what marks a 64-bit x86 processor.
    for (int i = 0; i < 4; ++i)
        cpuinfo += "processor\t: " + QByteArray::number(i) +
                   "\nmodel name\t: Example CPU @ 2.40GHz\ncpu MHz\t\t: 2394.561\nflags\t\t: fpu lm sse\n\n";
    root.writeFile(QStringLiteral("proc/cpuinfo"), cpuinfo);
    root.writeFile(QStringLiteral("sys/devices/system/cpu/online"), "0-3,6\n");
    root.writeFile(QStringLiteral("sys/class/dmi/id/product_name"), "ThinkPad X1 Carbon\n");

    const QVariantList profile = SystemProfile::discover();
    struct Expected
    {
        const char *key;
        QString value;
        QString visibleValue;
    };
    const Expected expected[] = {
        {"MACHINE_MODEL", QStringLiteral("ThinkPad X1 Carbon"), QStringLiteral("ThinkPad X1 Carbon")},
        {"RAM_SIZE", QStringLiteral("16000"), QStringLiteral("16000 MB")},
        {"CPU_TYPE", QStringLiteral("Example CPU @ 2.40GHz"), QStringLiteral("Example CPU @ 2.40GHz")},
        {"CPU_SPEED", QStringLiteral("2395"), QStringLiteral("2395 MHz")},
        {"CPU_COUNT", QStringLiteral("5"), QStringLiteral("5")},
        {"CPU_64BIT", QStringLiteral("1"), QStringLiteral("Yes")},
    };
    // The six records of the table plus OS_VERSION and LANGUAGE, which are checked separately
    // because their values depend on the machine.
    ASSERT_EQ(profile.size(), 8);
    for (const Expected &e : expected) {
        const QString key = QString::fromLatin1(e.key);
        EXPECT_EQ(valueOf(profile, key, QStringLiteral("value")), e.value) << e.key;
        EXPECT_EQ(valueOf(profile, key, QStringLiteral("visibleValue")), e.visibleValue) << e.key;
    }
    EXPECT_EQ(valueOf(profile, QStringLiteral("OS_VERSION"), QStringLiteral("value")), SystemProfile::osversion());
    EXPECT_FALSE(valueOf(profile, QStringLiteral("LANGUAGE"), QStringLiteral("value")).isEmpty());
    for (const QVariant &record : profile) {
        // QMap returns its keys sorted, so this compares the full set of fields: an additional one
        // fails as much as a missing one.
        EXPECT_EQ(record.toMap().keys(), (QStringList{QStringLiteral("key"), QStringLiteral("value"),
                                                      QStringLiteral("visibleKey"), QStringLiteral("visibleValue")}));
        EXPECT_FALSE(record.toMap().value(QStringLiteral("visibleKey")).toString().isEmpty());
    }
}

TEST_F(SystemProfileTest, CpuMaxFrequencyWinsAndMissingFactsStayEmpty)
{
    // The kernel gives this value in kHz, so 3600000 becomes 3600 MHz. It is the only file in the
    // tree, which leaves memory and model unknown.
    root.writeFile(QStringLiteral("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"), "3600000\n");
    const QVariantList profile = SystemProfile::discover();
    EXPECT_EQ(valueOf(profile, QStringLiteral("CPU_SPEED"), QStringLiteral("value")), QStringLiteral("3600"));
    EXPECT_EQ(valueOf(profile, QStringLiteral("RAM_SIZE"), QStringLiteral("value")), QString());
    EXPECT_EQ(valueOf(profile, QStringLiteral("RAM_SIZE"), QStringLiteral("visibleValue")), QString());
    EXPECT_EQ(valueOf(profile, QStringLiteral("MACHINE_MODEL"), QStringLiteral("value")), QString());
}

TEST_F(SystemProfileTest, MachineModel)
{
    EXPECT_FALSE(SystemProfile::machinemodel().has_value()) << "no DMI, no device tree";
    // The text has 22 characters; the length 24 takes in the written NUL and the literal's own
    // terminator. Device-tree strings end in NUL, and the reader must drop it. Without the
    // explicit length QByteArray would stop at the first NUL.
    root.writeFile(QStringLiteral("proc/device-tree/model"), QByteArray("Raspberry Pi 4 Model B\0", 24));
    EXPECT_EQ(SystemProfile::machinemodel(), QStringLiteral("Raspberry Pi 4 Model B"));
    // The device-tree file is still there, so this shows that the DMI name is preferred when both
    // exist.
    root.writeFile(QStringLiteral("sys/class/dmi/id/product_name"), "OptiPlex 7090\n");
    EXPECT_EQ(SystemProfile::machinemodel(), QStringLiteral("OptiPlex 7090"));
}

TEST_F(SystemProfileTest, OsVersionHasNoVersionPrefix)
{
    const QString version = SystemProfile::osversion();
    EXPECT_FALSE(version.isEmpty());
    EXPECT_FALSE(version.startsWith(QStringLiteral("Version ")));
    // QSysInfo asks the running system, so this part does not come from the fake root.
    EXPECT_TRUE(version.contains(QSysInfo::kernelVersion()));
}

// Keeps the reports in the order they come, so a test can check their sequence as well as their
// number.
class RecordingIdleDelegate : public IdleTimerDelegate
{
public:
    void timerBeginsIdling(IdleTimer *) override { reports << QStringLiteral("begins"); }
    void timerContinuesIdling(IdleTimer *) override { reports << QStringLiteral("continues"); }
    void timerFinishedIdling(IdleTimer *) override { reports << QStringLiteral("finished"); }
    QStringList reports;
};

TEST(IdleTimerTest, ReportsIdlenessPerIntervalUntilInputResumes)
{
    qint64 nowMSecs = QDateTime(QDate(2026, 3, 1), QTime(10, 0)).toMSecsSinceEpoch();
    // The function refers to a local variable, so it has to be removed before the test returns.
    platform::Clock::setOverride([&nowMSecs] { return QDateTime::fromMSecsSinceEpoch(nowMSecs); });
    RecordingIdleDelegate delegate;
    QWidget window;
    window.show();
    {
        // The inner scope ends the timer while the delegate, the window and the replaced clock
        // still exist.
        IdleTimer timer(60, &delegate);
        // With an interval of 60 s, check() is called at 59, 60, 90, 120 and 180 s. Nothing is
        // reported at 59, "begins" at 60, nothing at 90 because no further interval is complete,
        // and "continues" at 120 and 180.
        nowMSecs += 59'000;
        timer.check();
        EXPECT_TRUE(delegate.reports.isEmpty());
        nowMSecs += 1'000;
        timer.check();
        nowMSecs += 30'000;
        timer.check();
        nowMSecs += 30'000;
        timer.check();
        nowMSecs += 60'000;
        timer.check();
        EXPECT_EQ(delegate.reports,
                  (QStringList{QStringLiteral("begins"), QStringLiteral("continues"), QStringLiteral("continues")}));
        EXPECT_TRUE(timer.isIdling());

        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // The event goes to the window, not to the timer, which has to notice input meant for
        // other objects. sendEvent() delivers at once, so the report is there without running the
        // event loop.
        QCoreApplication::sendEvent(&window, &press);
        EXPECT_EQ(delegate.reports.last(), QStringLiteral("finished"));
        EXPECT_FALSE(timer.isIdling());

        // Input restarts the count.
        nowMSecs += 59'000;
        timer.check();
        // Still the three idle reports and the "finished": 59 s after the key press is short of a
        // new interval, although far more time has passed since the timer was made.
        EXPECT_EQ(delegate.reports.size(), 4);
    }
    // The checks above are EXPECT and go on after a failure, so this line is reached. A failing
    // ASSERT would return first and leave the clock with a dangling reference.
    platform::Clock::setOverride({});
}

} // namespace
