// The agent's delegate: what it launches, with which arguments, and how its
// own list follows the watcher's.

#include "AppDelegate.h"
#include "AgentFixture.h"
#include "AgentLocations.h"

#include <QFile>
#include <QProcess>

using namespace tdagent;
using namespace agenttest;

namespace {

// One recorded call of the launcher, kept in place of a started process.
struct Launch
{
    QString program;
    QStringList arguments;
};

class AppDelegateTest : public AgentFixture
{
public:
    // The launcher writes to launches through this, so launches is declared before app: it is
    // built first and destroyed last.
    AppDelegateTest()
        : app(manager.get(), [this](const QString &program, const QStringList &arguments) {
              launches.append({program, arguments});
          })
    {
        // A fixed path makes the recorded program comparable, wherever the test binary lies. No
        // file has to exist there, because the launcher just records.
        app.setApplicationPath(QStringLiteral("/opt/tandemo/bin/Tandemo"));
    }

    QList<QStringList> launchArguments() const
    {
        QList<QStringList> all;
        for (const Launch &launch : launches)
            all.append(launch.arguments);
        return all;
    }

    QList<Launch> launches;
    AppDelegate app;
};

TEST(LaunchArgument, JoinsSerialLocationAddressVendorAndProductInDecimal)
{
    // Numbers are written in decimal without padding: 0x01230000 becomes 19070976 and 0x04E8
    // becomes 1256. The serial stays text, so "0042" keeps its zeros, and the last case needs all
    // 64 bits of the location.
    const struct
    {
        const char *serial;
        qint64 location;
        quint16 address, vendor, product;
        const char *expected;
    } cases[] = {
        {"ABC123", 4660, 5, 6353, 20199, "ABC123:4660:5:6353:20199"},
        {"0042", 0x01230000, 1, 0x04E8, 0x0001, "0042:19070976:1:1256:1"},
        {nullptr, 0x02100000, 127, 0xFFFF, 0, ":34603008:127:65535:0"},
        {"S", (qint64(1) << 62) | (qint64(1) << 48), 0, 1, 2, "S:4611967493404098560:0:1:2"},
    };
    for (const auto &c : cases) {
        ZVUSBDevice device(c.location);
        device.setAddressId(c.address);
        device.setVendorId(c.vendor);
        device.setProductId(c.product);
        // With no serial the property is left unset, and the argument then begins with the colon:
        // ":34603008:127:65535:0".
        if (c.serial)
            device.setProperties({{QStringLiteral("USB Serial Number"), QString::fromLatin1(c.serial)}});
        EXPECT_EQ(AppDelegate::launchArgument(device), QString::fromLatin1(c.expected));
    }
}

TEST_F(AppDelegateTest, LaunchesTheApplicationWithDashSAndTheIdentity)
{
    auto device = std::make_shared<ZVUSBDevice>(4660);
    device->setAddressId(5);
    device->setVendorId(6353);
    device->setProductId(20199);
    device->setProperties({{QStringLiteral("USB Serial Number"), QStringLiteral("ABC123")}});

    app.launchDevice(device);

    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches.first().program, QStringLiteral("/opt/tandemo/bin/Tandemo"));
    EXPECT_EQ(launches.first().arguments,
              (QStringList{QStringLiteral("-s"), QStringLiteral("ABC123:4660:5:6353:20199")}));
}

TEST_F(AppDelegateTest, PhoneConnectedBeforeStartLaunchesRightAfterStart)
{
    writeDeviceList({matching(ListedVendor, ListedProduct)});
    bus->present = {phone(QStringLiteral("1-2.3"), ListedVendor, ListedProduct, QStringLiteral("ABC123"))};

    app.applicationDidFinishLaunching();

    // The location comes from the name "1-2.3": bus 1, ports 2 and 3 give 0x01230000, which is
    // 19070976. The 5 is the default address of phone().
    EXPECT_EQ(launchArguments(),
              (QList<QStringList>{{QStringLiteral("-s"), QStringLiteral("ABC123:19070976:5:6353:20199")}}));
    EXPECT_EQ(app.devices(), manager->devices());
}

TEST_F(AppDelegateTest, PluggedPhoneLaunchesIgnoredOnesDoNot)
{
    writeDeviceList({matching(ListedVendor, ListedProduct)});
    app.applicationDidFinishLaunching();

    // The first phone is ignored for its serial although vendor and product are listed, the second
    // because vendor 0x1234 is not in the list.
    bus->plugIn(phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("0123456789ABCDEF")));
    bus->plugIn(phone(QStringLiteral("1-2"), 0x1234, ListedProduct, QStringLiteral("OTHER")));
    EXPECT_TRUE(launches.isEmpty());

    // Port 3 on bus 1 gives 0x01300000, or 19922944, and the address 9 is passed on in place of
    // the default 5.
    bus->plugIn(phone(QStringLiteral("1-3"), ListedVendor, ListedProduct, QStringLiteral("ABC123"), 9));
    EXPECT_EQ(launchArguments(),
              (QList<QStringList>{{QStringLiteral("-s"), QStringLiteral("ABC123:19922944:9:6353:20199")}}));
}

TEST_F(AppDelegateTest, TwoMatchingDictionariesGiveTwoRecordsAndThreeLaunches)
{
    writeDeviceList({matching(ListedVendor, ListedProduct), matching(ListedVendor, ListedProduct)});
    app.applicationDidFinishLaunching();

    bus->plugIn(phone(QStringLiteral("1-2.3"), ListedVendor, ListedProduct, QStringLiteral("ABC123")));

    // The number of launches is not the number of records: one plug-in here makes two records but
    // three launches. A change to the arrival handling has to keep both counts.
    EXPECT_EQ(launches.size(), 3);
    EXPECT_EQ(app.devices().size(), 2);
}

TEST_F(AppDelegateTest, ItsListFollowsArrivalsAndRemovals)
{
    writeDeviceList({matching(ListedVendor, ListedProduct)});
    app.applicationDidFinishLaunching();
    bus->plugIn(phone(QStringLiteral("1-1"), ListedVendor, ListedProduct, QStringLiteral("A")));
    bus->plugIn(phone(QStringLiteral("1-2"), ListedVendor, ListedProduct, QStringLiteral("B")));
    bus->plugIn(phone(QStringLiteral("1-3"), ListedVendor, ListedProduct, QStringLiteral("C")));

    // The middle phone leaves, so the checks below also show that the other two keep their order.
    bus->unplug(QStringLiteral("1-2"));

    ASSERT_EQ(app.devices().size(), 2);
    EXPECT_EQ(app.devices(), manager->devices());
    EXPECT_EQ(app.devices().at(0)->properties().value(QStringLiteral("USB Serial Number")), QStringLiteral("A"));
    EXPECT_EQ(app.devices().at(1)->properties().value(QStringLiteral("USB Serial Number")), QStringLiteral("C"));
    // Three arrivals made three launches, and the removal added none.
    EXPECT_EQ(launches.size(), 3);
}

TEST(ApplicationLaunch, ApplicationIsLookedForBesideTheAgent)
{
    // No manager is needed, since the test reads nothing but paths.
    AppDelegate app(nullptr, [](const QString &, const QStringList &) {});
    EXPECT_EQ(app.applicationPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/Tandemo"));
    // cleanPath resolves the ".." in the text of the path, so the expected value has the same form
    // as the one compared.
    EXPECT_EQ(AgentLocations::applicationResourcesDirectory(),
              QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tandemo")));
}

TEST(ApplicationLaunch, DetachedLaunchPassesTheArgumentsAsTheyAre)
{
    testsupport::TempDir dir;
    const QString output = dir.filePath(QStringLiteral("arguments"));
    // The script prints its arguments with a bar after each, so their borders stay visible. It
    // writes to a .part file and then renames it, so the output appears under its final name only
    // when complete, and the wait below can't read half of it.
    const QString program =
        dir.writeFile(QStringLiteral("fake-app"), "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + output.toUtf8() +
                                                      ".part\"\n"
                                                      "mv \"" +
                                                      output.toUtf8() + ".part\" \"" + output.toUtf8() + "\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A shell in between would split this argument at the space and the semicolon and try to run
    // x. Arriving unchanged shows that it is passed as one argument.
    AppDelegate::launchDetached(program, {QStringLiteral("-s"), QStringLiteral("A B;$(x):1:2:3:4")});

    // A detached process gives no handle to wait on, so its output file is the sign that it ran.
    ASSERT_TRUE(testsupport::waitFor([&] { return QFile::exists(output); }, 10000));
    EXPECT_EQ(testsupport::readFile(output), QByteArray("-s|A B;$(x):1:2:3:4|"));
}

TEST(ApplicationLaunch, RunningProgramIsRecognised)
{
    // The test's own binary is the one program sure to be running. The script below exists but was
    // never started, and the last path does not exist at all; both must give false.
    EXPECT_TRUE(AgentLocations::isProgramRunning(QCoreApplication::applicationFilePath()));
    testsupport::TempDir dir;
    const QString idle = dir.writeFile(QStringLiteral("Tandemo"), "#!/bin/sh\n");
    EXPECT_FALSE(AgentLocations::isProgramRunning(idle));
    EXPECT_FALSE(AgentLocations::isProgramRunning(dir.filePath(QStringLiteral("missing"))));
}

} // namespace
