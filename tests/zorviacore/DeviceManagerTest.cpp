// Phones come and go through the folder of simulated phones: the USB and
// Wi-Fi managers report arrivals, departures, connections and lost
// heartbeats to their delegate on the main thread. Each test runs in its own
// process, so the shared managers start fresh.

#include "PhoneTestSupport.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "support/CaseName.h"
#include "support/NoAccessOverride.h"
#include "support/SimulatedPhone.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVDeviceTrustStore.h"
#include "zorviacore/ZVPhoneDirectory.h"
#include "zorviacore/ZVUSBDeviceManager.h"
#include "zorviacore/ZVWifiDeviceManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace zvtest;
using platform::Error;
using testsupport::TempDir;
using testsupport::waitFor;

namespace {

// One object serves as delegate of both managers, so USB and Wi-Fi events land in a single
// recorder in the order they came. The managers' questions are answered from plain fields, which a
// test sets before it causes the event that raises the question.
class RecordingDelegate : public QObject, public ZVUSBDeviceManagerDelegate, public ZVWifiDeviceManagerDelegate
{
public:
    Recorder recorder;
    bool anyOpened = false;
    QString openedSerial;
    bool allowUSB = true;
    // The lists keep the device objects themselves, so a test can compare identities and go on
    // using a device after it has left.
    QList<ZVUSBDevicePtr> usbArrived;
    QList<ZVUSBDevicePtr> usbLeft;
    QList<ZVWifiDevicePtr> wifiConnected;

    bool isDeviceOpened(ZVGenericDevice *) override { return anyOpened; }
    // True just for the serial in openedSerial, and only while anyOpened is set; a test has to set
    // both to play an open phone.
    bool isUSBDeviceOpened(const QString &serialNumber) override { return anyOpened && serialNumber == openedSerial; }
    bool isAnyWifiDeviceOpened() override { return anyOpened; }
    bool isAnyDeviceOpened() override { return anyOpened; }
    bool askConnectUSBDevice(const QString &serialNumber) override
    {
        // The question is noted whatever the answer, so a test can tell a phone that was refused
        // from one that was never asked about.
        recorder.note(QStringLiteral("ask ") + serialNumber);
        return allowUSB;
    }
    void didUSDDeviceArrived(const ZVUSBDevicePtr &device) override
    {
        // The note comes before the append, but both happen in one call on the main thread, so a
        // test that sees the event also finds the device in the list.
        recorder.note(QStringLiteral("usb arrived ") + device->serialNumber());
        usbArrived << device;
    }
    void didUSDDeviceLeft(const ZVUSBDevicePtr &device) override
    {
        recorder.note(QStringLiteral("usb left ") + device->serialNumber());
        usbLeft << device;
    }
    void wifiDeviceManagerWillSearch(ZVWifiDeviceManager *) override { recorder.note(QStringLiteral("will search")); }
    void wifiDeviceManagerDidStopSearch(ZVWifiDeviceManager *) override
    {
        recorder.note(QStringLiteral("stop search"));
    }
    void wifiDeviceManagerDidNotSearch(ZVWifiDeviceManager *) override { recorder.note(QStringLiteral("not search")); }
    void didWifiDeviceArrived(const ZVWifiDevicePtr &device) override
    {
        // Noted as found, not connected: an untrusted phone gets this far and no further, and the
        // tests need to tell the two apart.
        recorder.note(QStringLiteral("wifi found ") + device->serialNumber());
    }
    void didWifiDeviceLeft(const ZVWifiDevicePtr &device) override
    {
        recorder.note(QStringLiteral("wifi lost ") + device->serialNumber());
    }
    void didWifiDeviceConnected(const ZVWifiDevicePtr &device) override
    {
        recorder.note(QStringLiteral("wifi connected ") + device->serialNumber());
        wifiConnected << device;
    }
    void didWifiDeviceDisconnected(const ZVWifiDevicePtr &device) override
    {
        recorder.note(QStringLiteral("wifi disconnected ") + device->serialNumber());
    }
};

// Asks the client for the device information; answers the error it got.
Error deviceInfoError(ZVDeviceClient &client)
{
    // The callback writes to these locals by reference, so the function must not return before the
    // answer has come.
    bool answered = false;
    Error error;
    client.updateDeviceInfoWithCallback([&](const QVariantMap &, const Error &e) {
        error = e;
        answered = true;
    });
    // Without this check a request that never answers would hand back the untouched error as if it
    // were the phone's reply.
    EXPECT_TRUE(waitFor([&] { return answered; }));
    return error;
}

// Gives each test an empty phones folder and a delegate. A test changes the folder through
// ZVPhoneFolder and then waits for what the managers report; it calls no manager to announce a
// phone.
class DeviceManagerTest : public ::testing::Test
{
protected:
    // Has to be in place before startBoth, so that the managers watch the temporary folder.
    void SetUp() override { qputenv("ZORVIA_PHONES_DIR", phones.path().toUtf8()); }
    void TearDown() override { qunsetenv("ZORVIA_PHONES_DIR"); }

    // The name serves both as the folder's name and as the phone's own name. The transport decides
    // which manager reports the phone, and changing it later on the returned folder stands for
    // plugging, unplugging or moving to the network.
    ZVPhoneFolder makePhone(const QString &name, const QString &serial, const QString &transport)
    {
        testsupport::SimulatedPhone::Options options;
        options.serialNumber = serial;
        options.identity = {{QStringLiteral("phoneName"), name}};
        return ZVPhoneFolder(testsupport::SimulatedPhone::createFolder(phones.path(), name, options, transport));
    }
    // Called before or after makePhone depending on the test: phones made earlier must be found by
    // the first look, later ones by the watching.
    void startBoth()
    {
        ZVUSBDeviceManager::sharedInstance().startWatchingWithDelegate(&delegate);
        ZVWifiDeviceManager::sharedInstance().startWatchingWithDelegate(&delegate);
    }
    // True once the event has happened at any time in the test. To wait for a repetition, compare
    // a count or a list size instead, as the tests that plug a phone in twice do.
    bool saw(const QString &event) { return delegate.recorder.count(event) > 0; }

    TempDir phones;
    RecordingDelegate delegate;
};

TEST_F(DeviceManagerTest, APhonePluggedInBeforeWatchingArrivesWithItsIdentityAndTransport)
{
    // Made before watching starts, so no change in the folder follows that could announce it.
    makePhone(QStringLiteral("pixel"), QStringLiteral("SER1"), ZVPhoneFolder::TransportUSB);
    startBoth();
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("usb arrived SER1")); }));
    EXPECT_TRUE(delegate.recorder.allOnMain(QStringLiteral("usb arrived SER1")));
    const ZVUSBDevicePtr device = delegate.usbArrived.first();
    // The serial number is also readable under this property key, the same key by which a device
    // described by hand names its phone in a later test.
    EXPECT_EQ(device->properties().value(QStringLiteral("USB Serial Number")).toString(), QStringLiteral("SER1"));
    EXPECT_EQ(device->transferType(), ZVGenericDevice::TransferTypeUSB);
    EXPECT_EQ(device->phoneName(), QStringLiteral("pixel"));
    EXPECT_GT(device->createOn(), 0.0);
    // The device reaches its phone.
    ZVDeviceClient client(device);
    EXPECT_FALSE(deviceInfoError(client));
    // Plugging in trusts the phone.
    EXPECT_TRUE(ZVDeviceTrustStore::sharedInstance().isTrusted(QStringLiteral("SER1")));
}

// Covers the whole departure: a notification that warns of it, the delegate call, and a client of
// the departed device that gets a send failure and not silence.
TEST_F(DeviceManagerTest, UnpluggingWarnsThenReportsTheDepartureAndTheClientFails)
{
    ZVPhoneFolder phone = makePhone(QStringLiteral("p"), QStringLiteral("SER2"), ZVPhoneFolder::TransportUSB);
    startBoth();
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("usb arrived SER2")); }));
    const ZVUSBDevicePtr device = delegate.usbArrived.first();
    ZVDeviceClient client(device);
    QObject observer;
    QStringList order;
    // Registered with no particular sender, so the block compares the object itself and ignores
    // warnings about other devices.
    platform::NotificationCenter::defaultCenter().addObserver(&observer, ZVDeviceWillLeftNotification, nullptr,
                                                              [&](const platform::Notification &n) {
                                                                  if (n.object == device.data())
                                                                      order << QStringLiteral("will leave");
                                                              });
    phone.setTransport(ZVPhoneFolder::TransportNone);
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("usb left SER2")); }));
    // Read as soon as the departure has been seen, so the warning must have been posted by then,
    // and exactly once for this device.
    EXPECT_EQ(order, QStringList{QStringLiteral("will leave")});
    EXPECT_EQ(delegate.usbLeft.first(), device);
    EXPECT_EQ(deviceInfoError(client).code(), ZVDeviceError::SendFailure);

    // Plugged in again: a new device arrives.
    phone.setTransport(ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(waitFor([&] { return delegate.usbArrived.size() == 2; }));
    // The same phone comes back as a different object. Whoever held the old device has to take the
    // new one from the arrival.
    EXPECT_NE(delegate.usbArrived.at(1), device);
}

TEST_F(DeviceManagerTest, APhoneFolderAppearingWhileWatchingArrivesAndRemovingItLeaves)
{
    startBoth();
    makePhone(QStringLiteral("late"), QStringLiteral("SER3"), ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("usb arrived SER3")); }));
    // Deleting the folder counts as unplugging: no transport change is written first, yet the
    // departure is still reported.
    QDir(phones.filePath(QStringLiteral("late"))).removeRecursively();
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("usb left SER3")); }));
}

TEST_F(DeviceManagerTest, AnotherPhoneWhileOneIsOpenIsAskedForAndWaitsWhenRefused)
{
    startBoth();
    delegate.anyOpened = true;
    // No phone in the folder has this serial. It only makes SER4 differ from the open phone, which
    // is what raises the question.
    delegate.openedSerial = QStringLiteral("OPEN");
    delegate.allowUSB = false;
    makePhone(QStringLiteral("second"), QStringLiteral("SER4"), ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("ask SER4")); }));
    EXPECT_TRUE(delegate.recorder.allOnMain(QStringLiteral("ask SER4")));
    EXPECT_FALSE(saw(QStringLiteral("usb arrived SER4")));

    // When another phone leaves, the waiting one is offered again.
    delegate.anyOpened = false;
    // allowUSB is still false here, so the arrival of SER5 shows that nobody is asked while no
    // phone is open. SER4 likewise gets in later without a change of that answer.
    ZVPhoneFolder other = makePhone(QStringLiteral("other"), QStringLiteral("SER5"), ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("usb arrived SER5")); }));
    other.setTransport(ZVPhoneFolder::TransportNone);
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("usb arrived SER4")); }));
}

TEST_F(DeviceManagerTest, TheOpenPhoneItselfIsNotAskedFor)
{
    startBoth();
    delegate.anyOpened = true;
    delegate.openedSerial = QStringLiteral("SAME");
    // allowUSB is true by default, so the arrival alone would prove little; what counts is that no
    // question was noted for the serial already open.
    makePhone(QStringLiteral("same"), QStringLiteral("SAME"), ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("usb arrived SAME")); }));
    EXPECT_FALSE(saw(QStringLiteral("ask SAME")));
}

// The parameter is the user's answer to the question. WithParamInterface is used because the
// fixture already derives from testing::Test, and TestWithParam would bring in that base a second
// time.
class SwitchToUSBTest : public DeviceManagerTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(SwitchToUSBTest, APhoneOpenOverWifiIsAskedBeforeItMovesToTheCable)
{
    const bool accept = GetParam();
    // Trusted beforehand, since an untrusted phone would only be found on the network and never
    // connected.
    ZVDeviceTrustStore::sharedInstance().trustDevice(QStringLiteral("MOVE1"), QStringLiteral("mover"));
    startBoth();
    ZVPhoneFolder phone = makePhone(QStringLiteral("mover"), QStringLiteral("MOVE1"), ZVPhoneFolder::TransportWifi);
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("wifi connected MOVE1")); }));
    const ZVWifiDevicePtr wifi = delegate.wifiConnected.first();
    ZVDeviceClient wifiClient(wifi);
    // The application has this phone open over the network.
    delegate.anyOpened = true;
    // The delegate answers just as in the test of the open phone that is not asked for. The
    // question comes up here because the phone is connected over Wi-Fi and would change its link.
    delegate.openedSerial = QStringLiteral("MOVE1");
    delegate.allowUSB = accept;
    // A phone has one transport at a time, so this single change takes it off the network and puts
    // it on the cable.
    phone.setTransport(ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("ask MOVE1")); }));
    // There is no wait here: once the question has been seen, an accepted phone must already have
    // arrived, and a refused one must not have.
    EXPECT_EQ(saw(QStringLiteral("usb arrived MOVE1")), accept);
    // The network side is never told to disconnect: refused, the connection
    // stays usable; accepted, the application closed it itself.
    EXPECT_FALSE(saw(QStringLiteral("wifi disconnected MOVE1")));
    EXPECT_FALSE(saw(QStringLiteral("wifi lost MOVE1")));
    // Checked only for a refusal, where the old Wi-Fi client must still get its answers although
    // the phone's transport now says USB.
    if (!accept) {
        EXPECT_FALSE(deviceInfoError(wifiClient));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SwitchToUSBTest, ::testing::Values(true, false), testsupport::CaseName());

// Follows one phone from unknown to paired: found on the network but not connected, trusted by
// plugging it in, then connected when it returns to the network, and finally gone.
TEST_F(DeviceManagerTest, OnlyATrustedPhoneConnectsOverWifi)
{
    startBoth();
    ZVPhoneFolder phone = makePhone(QStringLiteral("air"), QStringLiteral("WIFI1"), ZVPhoneFolder::TransportWifi);
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("wifi found WIFI1")); }));
    // A trusted phone would have been connected in the same pass that found it.
    EXPECT_FALSE(saw(QStringLiteral("wifi connected WIFI1")));
    // An untrusted phone is still listed as available, with its basic information, so it can be
    // shown before it is paired.
    ASSERT_EQ(ZVWifiDeviceManager::sharedInstance().availableDevices().size(), 1);
    const ZVWifiDevicePtr found = ZVWifiDeviceManager::sharedInstance().availableDevices().first();
    EXPECT_EQ(found->basicInfoDict().value(QStringLiteral("phoneName")).toString(), QStringLiteral("air"));
    EXPECT_EQ(found->transferType(), ZVGenericDevice::TransferTypeWifi);

    // Once paired over the cable, the phone connects over the network.
    phone.setTransport(ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("usb arrived WIFI1")); }));
    // Not waited for: by the time the cable arrival is seen, the loss on the network must have
    // been reported already. The same holds for the USB departure below.
    EXPECT_TRUE(saw(QStringLiteral("wifi lost WIFI1")));
    phone.setTransport(ZVPhoneFolder::TransportWifi);
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("wifi connected WIFI1")); }));
    EXPECT_TRUE(saw(QStringLiteral("usb left WIFI1")));
    EXPECT_TRUE(delegate.recorder.allOnMain(QStringLiteral("wifi connected WIFI1")));

    phone.setTransport(ZVPhoneFolder::TransportNone);
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("wifi disconnected WIFI1")); }));
    // The count is two because the first loss came when the phone moved to the cable and the
    // second comes now, after the disconnect.
    EXPECT_TRUE(waitFor([&] { return delegate.recorder.count(QStringLiteral("wifi lost WIFI1")) == 2; }));
}

// A scan reports phones that are already known once more, between its start and its end, so a list
// filled from these events can be rebuilt by scanning.
TEST_F(DeviceManagerTest, AScanAnnouncesItsStartEveryAvailablePhoneAndItsEnd)
{
    makePhone(QStringLiteral("a"), QStringLiteral("W1"), ZVPhoneFolder::TransportWifiFound);
    makePhone(QStringLiteral("b"), QStringLiteral("W2"), ZVPhoneFolder::TransportWifiFound);
    startBoth();
    // A short scan keeps the test quick; it is set before startScan so that it applies to that
    // scan.
    ZVWifiDeviceManager::sharedInstance().setScanDuration(50);
    ASSERT_TRUE(waitFor([&] { return ZVWifiDeviceManager::sharedInstance().availableDevices().size() == 2; }));
    // Watching may have announced W1 already, so the count is taken first. If it was 1 before, it
    // has to be 2 after the scan: one announcement per scan, not several.
    const int foundBefore = delegate.recorder.count(QStringLiteral("wifi found W1"));
    ZVWifiDeviceManager::sharedInstance().startScan();
    EXPECT_TRUE(ZVWifiDeviceManager::sharedInstance().wifiScanning());
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("stop search")); }));
    EXPECT_FALSE(ZVWifiDeviceManager::sharedInstance().wifiScanning());
    const QStringList events = delegate.recorder.events();
    // lastIndexOf picks the announcement made by the scan and passes over an earlier one that came
    // from watching.
    EXPECT_LT(events.indexOf(QStringLiteral("will search")), events.lastIndexOf(QStringLiteral("wifi found W1")));
    EXPECT_EQ(delegate.recorder.count(QStringLiteral("wifi found W1")), foundBefore + 1);

    // This removal is silent: W1 leaves the list of available phones, but the delegate hears of no
    // loss, as the last check confirms.
    ZVWifiDeviceManager::sharedInstance().lazyRemoveDeviceBySerialNumber(QStringLiteral("W1"));
    ASSERT_EQ(ZVWifiDeviceManager::sharedInstance().availableDevices().size(), 1);
    EXPECT_EQ(ZVWifiDeviceManager::sharedInstance().availableDevices().first()->serialNumber(), QStringLiteral("W2"));
    EXPECT_TRUE(ZVWifiDeviceManager::sharedInstance().findDeviceByDeviceUUID(
        ZVWifiDeviceManager::sharedInstance().availableDevices().first()->deviceUUID()));
    EXPECT_FALSE(saw(QStringLiteral("wifi lost W1")));
}

// A phone that stops answering is still plugged in, so it takes another path than unplugging: a
// notification instead of the departure call, while the manager drops the device from its list all
// the same.
TEST_F(DeviceManagerTest, ALostHeartbeatIsPostedAndTheDeviceDropsWithoutADeparture)
{
    ZVPhoneFolder phone = makePhone(QStringLiteral("beat"), QStringLiteral("HB1"), ZVPhoneFolder::TransportUSB);
    startBoth();
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("usb arrived HB1")); }));
    const ZVUSBDevicePtr device = delegate.usbArrived.first();
    QObject observer;
    QList<QObject *> gone;
    // The thread is noted inside the block, because asking in the test body would tell only about
    // the test's own thread.
    bool onMain = false;
    platform::NotificationCenter::defaultCenter().addObserver(&observer, HeartBeatGoneNotification, nullptr,
                                                              [&](const platform::Notification &n) {
                                                                  gone << n.object.data();
                                                                  onMain = platform::Dispatch::isMainThread();
                                                              });
    phone.setFault(QStringLiteral("heartbeatLost"), true);
    ASSERT_TRUE(waitFor([&] { return !gone.isEmpty(); }));
    EXPECT_EQ(gone.first(), device.data());
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(saw(QStringLiteral("usb left HB1")));
    // The device is already out of the list although no departure was reported, so code that
    // tracks phones by departures alone would still hold it.
    EXPECT_TRUE(ZVUSBDeviceManager::sharedInstance().devices().isEmpty());

    // The phone answering again arrives as a new device.
    phone.clearFaults();
    // Waits for a list of two, since the event for this serial has already been seen once and
    // would end the wait at once.
    ASSERT_TRUE(waitFor([&] { return delegate.usbArrived.size() == 2; }));
}

TEST_F(DeviceManagerTest, ADeviceTheApplicationDescribesReachesItsPhoneBySerialNumber)
{
    ZVPhoneFolder phone = makePhone(QStringLiteral("agent"), QStringLiteral("AGENT1"), ZVPhoneFolder::TransportUSB);
    startBoth();
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("usb arrived AGENT1")); }));
    // Built by hand, with no transport set and no manager involved. The serial number in its
    // properties is all that can lead the client to the phone.
    auto described = ZVUSBDevicePtr::create(20);
    described->setProperties({{QStringLiteral("USB Serial Number"), QStringLiteral("AGENT1")}});
    EXPECT_EQ(described->serialNumber(), QStringLiteral("AGENT1"));
    ZVDeviceClient client(described);
    EXPECT_TRUE(client.rootDir());
}

// Checks what survives a save and a fresh read: one phone is forgotten and one loses its trust,
// and the two states must stay distinct.
TEST(TrustStoreTest, KeepsRecordsAcrossSavesAndHidesForgottenPhones)
{
    TempDir dir;
    const QString file = dir.filePath(QStringLiteral("trust.json"));
    {
        // The first store lives in its own scope, so what the second one knows can have come only
        // from the file.
        ZVDeviceTrustStore store(file);
        store.trustDevice(QStringLiteral("A"), QStringLiteral("Phone A"));
        store.trustDevice(QStringLiteral("B"), QStringLiteral("Phone B"));
        ZVDeviceTrustRecord b;
        ASSERT_TRUE(store.recordForDevice(QStringLiteral("B"), &b));
        EXPECT_FALSE(b.derived_key.isEmpty());
        // Forgetting marks the record and does not delete it. That is why the reread store holds
        // two records in all but shows one.
        b.trust_type = ZVDeviceTrustStore::TrustTypeForgotten;
        store.updateRecord(b);
        ZVDeviceTrustRecord a;
        ASSERT_TRUE(store.recordForDevice(QStringLiteral("A"), &a));
        a.trust_type = ZVDeviceTrustStore::TrustTypeNotTrusted;
        // An empty key has to come back empty after the reread, not be filled with a new one; only
        // trusting the phone again may do that.
        a.derived_key.clear();
        store.updateRecord(a);
        ASSERT_TRUE(store.save());
    }
    ZVDeviceTrustStore reread(file);
    const QList<ZVDeviceTrustRecord> visible = reread.visibleRecords();
    ASSERT_EQ(visible.size(), 1);
    EXPECT_EQ(visible.first().device_name, QStringLiteral("Phone A"));
    EXPECT_EQ(visible.first().trust_type, ZVDeviceTrustStore::TrustTypeNotTrusted);
    EXPECT_TRUE(visible.first().derived_key.isEmpty());
    EXPECT_FALSE(reread.isTrusted(QStringLiteral("A")));
    EXPECT_EQ(reread.allRecords().size(), 2);
    // Pairing again trusts the phone with a new key.
    reread.trustDevice(QStringLiteral("A"), {});
    EXPECT_TRUE(reread.isTrusted(QStringLiteral("A")));
}

// One way of spoiling the file. The function gets the real saved bytes, so a cut can fall in the
// middle of genuine content; cases that need no original ignore them.
struct DamagedStoreCase
{
    const char *name;
    // The damaged text made from the whole store's.
    std::function<QByteArray(const QByteArray &whole)> damage;
};

class DamagedTrustStoreTest : public DeviceManagerTest, public ::testing::WithParamInterface<DamagedStoreCase>
{
};

// A trust store that cannot be read as one is never saved over: the phone
// plugged in still opens and starts a new store, and the damaged file, with
// every other phone's record that may be rescued from it, is kept beside.
TEST_P(DamagedTrustStoreTest, IsKeptAsideAndAPluggedInPhoneStillOpens)
{
    // Asks the shared store for the path, because that is the store in which plugging in records
    // its trust. The old records are then written through a separate store on the same file.
    const QString path = ZVDeviceTrustStore::sharedInstance().filePath();
    {
        ZVDeviceTrustStore earlier(path);
        earlier.trustDevice(QStringLiteral("OLD1"), QStringLiteral("First phone"));
        earlier.trustDevice(QStringLiteral("OLD2"), QStringLiteral("Second phone"));
        ASSERT_TRUE(earlier.save());
    }
    // Kept for the end of the test, where the file set aside must match these bytes exactly.
    const QByteArray damaged = GetParam().damage(testsupport::readFile(path));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(damaged), damaged.size());
    }

    makePhone(QStringLiteral("pixel"), QStringLiteral("SER1"), ZVPhoneFolder::TransportUSB);
    startBoth();
    ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("usb arrived SER1")); }));
    ZVDeviceClient client(delegate.usbArrived.first());
    EXPECT_FALSE(deviceInfoError(client));

    const QFileInfo store(path);
    // The name of the file set aside ends in a part the test cannot foresee, hence the pattern.
    // Exactly one match also shows that the damage was not set aside repeatedly.
    const QStringList aside = store.dir().entryList({store.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << store.dir().entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(testsupport::readFile(store.dir().filePath(aside.first())), damaged);
    ZVDeviceTrustStore saved(path);
    // A single record means the new store starts from nothing: OLD1 and OLD2 are not carried over
    // and exist only in the file set aside.
    ASSERT_EQ(saved.allRecords().size(), 1);
    EXPECT_TRUE(saved.isTrusted(QStringLiteral("SER1")));
}

// The cases are a file cut in half, one of equal length without readable text, an empty one, and
// valid JSON that is an array. An existing but empty file thus counts as damaged, not as a store
// without records.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedTrustStoreTest,
    ::testing::Values(DamagedStoreCase{"CutShort",
                                       [](const QByteArray &whole) { return whole.left(whole.size() / 2); }},
                      DamagedStoreCase{"OtherBytes",
                                       [](const QByteArray &whole) {
                                           QByteArray other(whole.size(), '\0');
                                           // The bytes run from 0x80 to 0xE0 and start over: i = 0
                                           // gives 0x80, i = 96 gives 0xE0, i = 97 gives 0x80
                                           // again. None is an ASCII character, so no JSON syntax
                                           // can appear by chance.
                                           for (qsizetype i = 0; i < other.size(); ++i)
                                               other[i] = char(0x80 + i % 97);
                                           return other;
                                       }},
                      DamagedStoreCase{"Emptied", [](const QByteArray &) { return QByteArray(); }},
                      DamagedStoreCase{"NotAnObject", [](const QByteArray &) { return QByteArray("[1, 2, 3]"); }}),
    testsupport::CaseName());

// A store whose file cannot be read now (the user took the right away) may
// be readable again: a phone plugged in meanwhile neither moves nor saves
// over it.
TEST_F(DeviceManagerTest, AnUnreadableTrustStoreIsNeitherMovedNorSavedOver)
{
    const QString path = ZVDeviceTrustStore::sharedInstance().filePath();
    {
        ZVDeviceTrustStore earlier(path);
        earlier.trustDevice(QStringLiteral("OLD1"), QStringLiteral("First phone"));
        ASSERT_TRUE(earlier.save());
    }
    // Read while it is still allowed, to compare with the file once the right is given back.
    const QByteArray whole = testsupport::readFile(path);
    // Only reading is taken away. The owner may still write, so the file's own permissions would
    // not stop a save; the store itself has to refuse.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    {
        // Permission bits do not keep root from reading, so the test insists that this guard took
        // effect. It lasts until the end of the block.
        const testsupport::NoAccessOverride asTheUser;
        ASSERT_TRUE(asTheUser.applied());
        makePhone(QStringLiteral("pixel"), QStringLiteral("SER1"), ZVPhoneFolder::TransportUSB);
        startBoth();
        ASSERT_TRUE(waitFor([&] { return saw(QStringLiteral("usb arrived SER1")); }));
        // The phone has arrived, yet saving must report failure: the store never learned what the
        // file holds and would otherwise replace OLD1 with only the new phone.
        EXPECT_FALSE(ZVDeviceTrustStore::sharedInstance().save());
    }
    // Restored before the comparison, which could not read the file otherwise.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(testsupport::readFile(path), whole);
    const QFileInfo store(path);
    // Unlike damaged content, a file that merely cannot be read is not set aside, so no such copy
    // may exist.
    EXPECT_EQ(store.dir().entryList({store.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files), QStringList());
}

} // namespace
