// A phone that leaves while its departure cannot be acted on (in the first
// moments after start, or right after it connected) is not left open: once
// the guards have passed it is closed, and a phone plugged in again, or a
// second phone, opens. Time is moved through the injectable clock.

#include "app/window/WindowTestSupport.h"

#include "platform/Clock.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "support/CaseName.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/ZVDeviceTrustStore.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVUSBDeviceManager.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace windowtest;

namespace {

const QString Serial = QStringLiteral("EARLY-1");
const QString SecondSerial = QStringLiteral("EARLY-2");

// A clock that stands still where the test puts it.
class StoppedClock
{
public:
    StoppedClock() : m_start(QDateTime::currentMSecsSinceEpoch()) { set(0); }
    ~StoppedClock() { platform::Clock::setOverride({}); }
    // Seconds since the test began.
    void set(double seconds)
    {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(m_start + qint64(seconds * 1000));
        platform::Clock::setOverride([at] { return at; });
    }
    double start() const { return m_start / 1000.0; }

private:
    qint64 m_start;
};

ZVUSBDevicePtr pluggedIn(const QString &serial)
{
    return ZVUSBDeviceManager::sharedInstance().deviceWithSerialNumber(serial);
}

bool waitPlugged(const QString &serial, bool plugged)
{
    return testsupport::waitFor([&] { return (pluggedIn(serial) != nullptr) == plugged; }, 10000);
}

class EarlyUnplugTest : public ::testing::Test
{
protected:
    void plug(const QString &path, bool in) const
    {
        ZVPhoneFolder(path).setTransport(in ? ZVPhoneFolder::TransportUSB : ZVPhoneFolder::TransportNone);
    }
    bool showsNoPhone() const
    {
        return f.window->client() == nullptr && f.window->sidebarController()->client() == nullptr &&
               !f.window->isShowingDeviceError();
    }

    StoppedClock clock;
    WindowFixture f;
};

} // namespace

TEST_F(EarlyUnplugTest, APhoneUnpluggedDuringTheLaunchGuardIsNotOpenedAndOpensWhenPluggedBackIn)
{
    f.delegate->setLaunchTime(clock.start());
    clock.set(0.2);
    f.startWatching();
    const QString path = f.makePhone(QStringLiteral("P1"), Serial, ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(waitPlugged(Serial, true));
    const ZVUSBDevicePtr first = pluggedIn(Serial);
    plug(path, false);
    ASSERT_TRUE(waitPlugged(Serial, false));
    ASSERT_TRUE(first->hasLeft());

    // A second phone, plugged in within the guard after the first one left:
    // its postponed arrival runs behind the first one's, which is dropped.
    const QString secondPath = f.makePhone(QStringLiteral("P2"), SecondSerial, ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(waitPlugged(SecondSerial, true));
    clock.set(5);
    ASSERT_TRUE(f.waitOpened(SecondSerial));
    EXPECT_EQ(f.window->currentDevice()->serialNumber(), SecondSerial);
    EXPECT_FALSE(f.window->isShowingDeviceError());
    plug(secondPath, false);
    clock.set(10);
    ASSERT_TRUE(testsupport::waitFor([&] { return showsNoPhone(); }, 10000));

    // Plugged back in: opened and read, not refused as already open.
    plug(path, true);
    ASSERT_TRUE(f.waitOpened(Serial));
    EXPECT_NE(f.window->currentDevice(), ZVGenericDevicePtr(first));
    EXPECT_FALSE(f.window->currentDevice()->hasLeft());
    EXPECT_FALSE(f.window->isShowingDeviceError());
}

namespace {

struct TransportCase
{
    friend void PrintTo(const TransportCase &c, std::ostream *os) { *os << c.transport; }
    const char *transport;
};

class LaunchGuardDepartureTest : public EarlyUnplugTest, public ::testing::WithParamInterface<TransportCase>
{
};

} // namespace

TEST_P(LaunchGuardDepartureTest, AnUnplugJustAfterStartIsActedOnOnceTheGuardHasPassed)
{
    const QString transport = QString::fromUtf8(GetParam().transport);
    const bool wifi = transport == ZVPhoneFolder::TransportWifi;
    // Only a trusted phone connects over Wi-Fi.
    ZVDeviceTrustStore::sharedInstance().trustDevice(Serial, QStringLiteral("P1"));
    // Opened before start-up's guard, as a phone opened by an earlier window is.
    f.startWatching();
    const QString path = f.makePhone(QStringLiteral("P1"), Serial, transport);
    ASSERT_TRUE(f.waitOpened(Serial));
    const ZVGenericDevicePtr first = f.window->currentDevice();
    f.delegate->setLaunchTime(clock.start());
    ZVPhoneFolder(path).setTransport(ZVPhoneFolder::TransportNone);
    ASSERT_TRUE(testsupport::waitFor([&] { return first->hasLeft(); }, 10000));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    // Within the guard the departure waits: nothing is torn down yet.
    EXPECT_EQ(f.window->currentDevice(), first);
    EXPECT_FALSE(f.posted.contains(ZVDidWifiDeviceDisconnectedNotification));

    clock.set(5);
    ASSERT_TRUE(testsupport::waitFor([&] { return showsNoPhone(); }, 10000));
    EXPECT_EQ(f.selections.urls.last(), QStringLiteral("SidebarTandemo"));
    // Closed as a departure closes it: the photo sync hears of a Wi-Fi phone leaving.
    EXPECT_EQ(f.posted.count(ZVDidWifiDeviceDisconnectedNotification), wifi ? 1 : 0);
    ZVPhoneFolder(path).setTransport(transport);
    ASSERT_TRUE(f.waitOpened(Serial));
    EXPECT_FALSE(f.window->currentDevice()->hasLeft());
}

INSTANTIATE_TEST_SUITE_P(Transports, LaunchGuardDepartureTest,
                         ::testing::Values(TransportCase{"usb"}, TransportCase{"wifi"}), testsupport::CaseName());

namespace {

struct SecondPhoneCase
{
    friend void PrintTo(const SecondPhoneCase &c, std::ostream *os) { *os << c.what; }
    const char *what;
    bool pluggedBeforeTheGuardEnds;
};

class SecondPhoneTest : public EarlyUnplugTest, public ::testing::WithParamInterface<SecondPhoneCase>
{
};

} // namespace

TEST_P(SecondPhoneTest, APhoneThatLeavesRightAfterConnectingIsClosedAndTheNextPhoneOpens)
{
    const SecondPhoneCase c = GetParam();
    f.startWatching();
    const QString path = f.makePhone(QStringLiteral("P1"), Serial, ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(f.waitOpened(Serial));
    const ZVGenericDevicePtr first = f.window->currentDevice();
    // Gone before it is 0.3 s old: its departure is not acted on when reported.
    plug(path, false);
    ASSERT_TRUE(waitPlugged(Serial, false));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(f.window->currentDevice(), first);

    if (c.pluggedBeforeTheGuardEnds) {
        f.makePhone(QStringLiteral("P2"), SecondSerial, ZVPhoneFolder::TransportUSB);
        ASSERT_TRUE(f.waitOpened(SecondSerial));
    } else {
        clock.set(1);
        ASSERT_TRUE(testsupport::waitFor([&] { return showsNoPhone(); }, 10000));
        f.makePhone(QStringLiteral("P2"), SecondSerial, ZVPhoneFolder::TransportUSB);
        ASSERT_TRUE(f.waitOpened(SecondSerial));
    }
    EXPECT_FALSE(f.window->isShowingDeviceError());
    // The guard passing later leaves the second phone open.
    clock.set(2);
    ASSERT_TRUE(testsupport::waitBehindTimers(400));
    EXPECT_EQ(f.window->serialNumber(), SecondSerial);
}

INSTANTIATE_TEST_SUITE_P(Order, SecondPhoneTest,
                         ::testing::Values(SecondPhoneCase{"plugged while the gone phone still counts as open", true},
                                           SecondPhoneCase{"plugged after the gone phone was closed", false}),
                         testsupport::CaseName());
