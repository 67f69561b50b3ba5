/*
 * Calls AppDelegate's device callbacks directly with made-up USB and Wi-Fi phones, then checks
 * which phone the main window holds open and which notifications were posted. Time is steered by
 * backdating the launch and the devices, so most cases need no real waiting. Opening is mostly
 * checked at once, while closing needs the event loop and is polled. The tests after the fixture's
 * cover error reporting and the table of phone application folders; they replace a process-wide
 * prompter or resources folder and put it back.
 */
#include "support/TestSupport.h"

#include "common/NSError+VTExtension.h"
#include "platform/AppInfo.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/PropertyList.h"
#include "shell/AppDelegate.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"
#include "window/TDMasterWindowController.h"
#include "zorviacore/ZVDeviceClient.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

double nowSeconds()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

// The serial number travels as a USB property, and the creation time is moved back by the given
// age. The default of 10 s is well past the 0.3 s below which a departure is ignored.
ZVUSBDevicePtr usbPhone(const QString &serial, double createdSecondsAgo = 10)
{
    auto device = ZVUSBDevicePtr::create(4660);
    device->setProperties({{QStringLiteral("USB Serial Number"), serial}});
    device->setCreateOn(nowSeconds() - createdSecondsAgo);
    return device;
}

// The Wi-Fi counterpart of usbPhone; here the serial number is set directly instead of through a
// property.
ZVWifiDevicePtr wifiPhone(const QString &serial, double createdSecondsAgo = 10)
{
    auto device = ZVWifiDevicePtr::create();
    device->setSerialNumber(serial);
    device->setCreateOn(nowSeconds() - createdSecondsAgo);
    return device;
}

// A delegate with its main window controller, launched `launchedSecondsAgo`.
class DeviceDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Prompter::setCurrent(&prompter);
        delegate.setMasterWindowController(window);
        // Places the launch 10 s in the past, so the launch guard is over unless a test sets the
        // time again.
        delegate.setLaunchTime(nowSeconds() - 10);
        // Not tied to one name or sender, because the tests look for several different
        // notifications in the same list.
        platform::NotificationCenter::defaultCenter().addObserver(
            &observer, {}, nullptr, [this](const platform::Notification &n) { posted << n.name; });
    }
    // The prompter is a member of the fixture, so the global pointer to it has to be cleared
    // before it is destroyed.
    void TearDown() override { platform::Prompter::setCurrent(nullptr); }

    // Gives an empty string while no phone is open, so a comparison fails normally instead of
    // reaching through a null client.
    QString openSerial() const { return window->client() ? window->client()->device()->serialNumber() : QString(); }
    // The client may still be set when a close call returns, so this runs the wait until it is
    // gone.
    bool waitClosed()
    {
        return testsupport::waitFor([this] { return window->client() == nullptr; });
    }

    platform::ScriptedPrompter prompter;
    AppDelegate delegate;
    // Declared after the delegate because its initialiser takes the delegate's address.
    TDMasterWindowController *window = new TDMasterWindowController(&delegate);
    QObject observer;
    // Names in the order of posting. The list grows through the whole test, so a test that repeats
    // its steps clears it first.
    QStringList posted;
};

} // namespace

TEST_F(DeviceDelegateTest, UsbArrivalAfterTheLaunchGuardOpensAtOnceAndAnnouncesTheOpen)
{
    delegate.didUSDDeviceArrived(usbPhone(QStringLiteral("SER1")));
    // Read without running the event loop, so the phone has to be opened within the callback
    // itself.
    EXPECT_EQ(openSerial(), QStringLiteral("SER1"));
    EXPECT_EQ(posted.count(ZVDeviceDidOpenedNotification), 1);
    EXPECT_TRUE(delegate.isAnyDeviceOpened());
    EXPECT_TRUE(delegate.isUSBDeviceOpened(QStringLiteral("SER1")));
    EXPECT_FALSE(delegate.isUSBDeviceOpened(QStringLiteral("SER2")));
    // Only one phone is open at a time.
    delegate.didUSDDeviceArrived(usbPhone(QStringLiteral("SER2")));
    EXPECT_EQ(openSerial(), QStringLiteral("SER1"));
    EXPECT_EQ(posted.count(ZVDeviceDidOpenedNotification), 1);
}

TEST_F(DeviceDelegateTest, UsbArrivalDuringTheLaunchGuardIsOpenedOnceLater)
{
    // Moving the launch to now puts the arrival inside the guard: nothing opens at once, and the
    // phone is opened later without a second arrival. The count of 1 then rules out a double open.
    delegate.setLaunchTime(nowSeconds());
    delegate.didUSDDeviceArrived(usbPhone(QStringLiteral("SER1")));
    EXPECT_EQ(window->client(), nullptr);
    ASSERT_TRUE(testsupport::waitFor([this] { return window->client() != nullptr; }, 5000));
    EXPECT_EQ(openSerial(), QStringLiteral("SER1"));
    EXPECT_EQ(posted.count(ZVDeviceDidOpenedNotification), 1);
}

TEST_F(DeviceDelegateTest, UsbDepartureClosesOnlyOutsideBothGuardsAndOnlyTheSameSerial)
{
    // Each row breaks at most one condition for closing. The last row meets all of them: launched
    // 5 s ago, a device 2 s old against the limit of 0.3 s, and the serial number that is open.
    // The second row differs in age, as 0.2 s is under the limit.
    struct Case
    {
        const char *what;
        double launchedAgo;
        double deviceAge;
        QString leavingSerial;
        bool closes;
    };
    const QList<Case> cases{{"within the launch guard", 1.0, 10, QStringLiteral("SER1"), false},
                            {"device younger than 0.3 s", 5.0, 0.2, QStringLiteral("SER1"), false},
                            {"another phone", 5.0, 2, QStringLiteral("OTHER"), false},
                            {"old enough", 5.0, 2, QStringLiteral("SER1"), true}};
    for (const Case &c : cases) {
        // Ends the guard for the arrival, so the phone opens at once; the case's own launch time
        // is set only afterwards.
        delegate.setLaunchTime(nowSeconds() - 10);
        delegate.didUSDDeviceArrived(usbPhone(QStringLiteral("SER1")));
        ASSERT_EQ(openSerial(), QStringLiteral("SER1")) << c.what;
        delegate.setLaunchTime(nowSeconds() - c.launchedAgo);
        // The age belongs to the device object that reports the departure, not to the one that was
        // opened, which has the default age of 10 s.
        delegate.didUSDDeviceLeft(usbPhone(c.leavingSerial, c.deviceAge));
        // Gives a queued close the chance to run, so a client that is still there was really kept.
        QCoreApplication::processEvents();
        if (c.closes)
            EXPECT_TRUE(waitClosed()) << c.what;
        else
            EXPECT_NE(window->client(), nullptr) << c.what;
        // Only one phone is open at a time, so the next row needs this one closed. After the
        // closing row the wait ends at once.
        window->closeUSBDevice(QStringLiteral("SER1"));
        ASSERT_TRUE(waitClosed());
    }
}

TEST_F(DeviceDelegateTest, WifiConnectionDuringTheGuardIsOnlyAnnouncedAsFound)
{
    delegate.setLaunchTime(nowSeconds());
    delegate.didWifiDeviceConnected(wifiPhone(QStringLiteral("W1")));
    ASSERT_TRUE(testsupport::waitFor(
        [this] { return posted.contains(QStringLiteral("ZVDidWifiDeviceArrivedNotification")); }, 5000));
    // Unlike a USB phone, a Wi-Fi phone that connects during the guard is announced but still not
    // open once the announcement has come.
    EXPECT_EQ(posted.count(QStringLiteral("ZVDidWifiDeviceArrivedNotification")), 1);
    EXPECT_EQ(window->client(), nullptr);
}

TEST_F(DeviceDelegateTest, WifiConnectionOpensAndDisconnectionClosesAndIsAnnounced)
{
    const ZVWifiDevicePtr phone = wifiPhone(QStringLiteral("W1"));
    delegate.didWifiDeviceConnected(phone);
    EXPECT_EQ(openSerial(), QStringLiteral("W1"));
    delegate.didWifiDeviceDisconnected(phone);
    EXPECT_TRUE(posted.contains(ZVDidWifiDeviceDisconnectedNotification));
    EXPECT_TRUE(waitClosed());
}

TEST_F(DeviceDelegateTest, WifiSearchEventsArePassedOnAsNotifications)
{
    // The handlers get a null manager here, so they must pass the event on without using it.
    ZVWifiDeviceManager *manager = nullptr;
    delegate.wifiDeviceManagerWillSearch(manager);
    delegate.wifiDeviceManagerDidStopSearch(manager);
    delegate.wifiDeviceManagerDidNotSearch(manager);
    delegate.didWifiDeviceArrived(wifiPhone(QStringLiteral("W1")));
    delegate.didWifiDeviceLeft(wifiPhone(QStringLiteral("W1")));
    // Compares the whole list, so an extra, missing or reordered notification fails the test.
    EXPECT_EQ(posted, (QStringList{QStringLiteral("ZVWifiDeviceManagerWillSearch"),
                                   QStringLiteral("ZVWifiDeviceManagerDidStopSearch"),
                                   QStringLiteral("ZVWifiDeviceManagerDidNotSearch"),
                                   QStringLiteral("ZVDidWifiDeviceArrivedNotification"),
                                   QStringLiteral("ZVDidWifiDeviceLeftNotification")}));
}

TEST_F(DeviceDelegateTest, SwitchToUsbIsRefusedSilentlyWhileAnotherPhoneIsOpen)
{
    delegate.didWifiDeviceConnected(wifiPhone(QStringLiteral("W1")));
    // Another phone's serial number is refused before any question is asked, and the open phone
    // stays.
    EXPECT_FALSE(delegate.askConnectUSBDevice(QStringLiteral("OTHER")));
    EXPECT_TRUE(prompter.askedAlerts().isEmpty());
    EXPECT_NE(window->client(), nullptr);
}

TEST_F(DeviceDelegateTest, SwitchToUsbAsksAndFollowsTheAnswer)
{
    // Button 0 agrees and button 1 declines. For {true, 0, true} the question mentions the sync,
    // the switch is announced and the phone closes; for {false, 0, true} it closes without that
    // announcement.
    struct Case
    {
        bool syncing;
        int button;
        bool connects;
    };
    const QList<Case> cases{{true, 0, true}, {true, 1, false}, {false, 0, true}, {false, 1, false}};
    const ZVSyncItemPtr item = ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                                          ZVSyncPhoneDevice::sharedInstance(), 1);
    ZVSyncMacDevice::sharedInstance()->setDeviceUUID(QStringLiteral("mac"));
    // The phone side's identity is that of the phone bound to it.
    auto syncedPhone = wifiPhone(QStringLiteral("SYNCED"));
    syncedPhone->updateInfo({{QStringLiteral("phoneId"), QStringLiteral("phone")}});
    ZVDeviceClient syncedClient(syncedPhone);
    for (const Case &c : cases) {
        // Bound before the item is marked or unmarked, because the phone side's identity comes
        // from the bound phone.
        ZVSyncPhoneDevice::sharedInstance()->setClient(&syncedClient);
        if (c.syncing)
            ZVSynchManager::sharedManager()->markSyncIngForItem(item);
        else
            ZVSynchManager::sharedManager()->unMarkSyncIngForItem(item);
        posted.clear();
        delegate.didWifiDeviceConnected(wifiPhone(QStringLiteral("W1")));
        ASSERT_NE(window->client(), nullptr);
        // The prompter keeps the questions of earlier rounds, so the new one is counted from here.
        const qsizetype asked = prompter.askedAlerts().size();
        // Has to be queued first, since the question is asked and answered inside the call below.
        prompter.queueAlertAnswer(c.button);
        EXPECT_EQ(delegate.askConnectUSBDevice(QStringLiteral("W1")), c.connects);
        ASSERT_EQ(prompter.askedAlerts().size(), asked + 1);
        const platform::AlertRequest question = prompter.askedAlerts().last();
        EXPECT_EQ(question.informative.contains(QStringLiteral("sync")), c.syncing);
        EXPECT_EQ(question.buttons.size(), 2);
        EXPECT_EQ(posted.contains(switchToUSBNotification), c.syncing && c.connects);
        if (c.connects) {
            EXPECT_TRUE(waitClosed());
        } else {
            QCoreApplication::processEvents();
            EXPECT_NE(window->client(), nullptr);
            // After a refusal the phone stays open and would be in the way of the next round. The
            // call closes this Wi-Fi phone too, going by its serial number.
            window->closeUSBDevice(QStringLiteral("W1"));
            ASSERT_TRUE(waitClosed());
        }
    }
}

TEST_F(DeviceDelegateTest, TheProcessActivityBeginsAtTheFirstOpenOnly)
{
    EXPECT_FALSE(delegate.processActivityBegun());
    delegate.didUSDDeviceArrived(usbPhone(QStringLiteral("SER1")));
    EXPECT_TRUE(delegate.processActivityBegun());
    window->closeUSBDevice(QStringLiteral("SER1"));
    ASSERT_TRUE(waitClosed());
    // Closing the phone does not end the activity.
    EXPECT_TRUE(delegate.processActivityBegun());
}

// Reporting errors.

TEST(ProcessErrorTest, SocketAndSendErrorsAreLoggedOthersShownOnce)
{
    // The two rows with code 5 differ only in their text, so there the description decides:
    // "SOCKET" is recognised in capitals, and the other text is shown. The value shown is also
    // what processError must return.
    struct Case
    {
        qint64 code;
        QString description;
        bool shown;
    };
    const QList<Case> cases{{27, QStringLiteral("The request could not be sent"), false},
                            {28, QStringLiteral("The request timed out"), false},
                            {5, QStringLiteral("A SOCKET closed early"), false},
                            {5, QStringLiteral("The file could not be read"), true},
                            {43, QStringLiteral("Storage unavailable"), true}};
    platform::ScriptedPrompter prompter;
    platform::Prompter::setCurrent(&prompter);
    for (const Case &c : cases) {
        const qsizetype before = prompter.askedAlerts().size();
        EXPECT_EQ(NSErrorVTExtension::processError(
                      platform::Error::withDescription(QStringLiteral("ZVDeviceErrorDomain"), c.code, c.description)),
                  c.shown)
            << c.description.toStdString();
        // A logged error must leave the count as it was, and a shown one must add exactly one
        // alert.
        EXPECT_EQ(prompter.askedAlerts().size(), before + (c.shown ? 1 : 0));
        if (c.shown) {
            EXPECT_EQ(prompter.askedAlerts().last().title, c.description);
        }
    }
    platform::Prompter::setCurrent(nullptr);
}

// The table of phone application folders.

TEST(AppIconsTest, FoldersMapToTheirEntryDuplicatesAreDroppedAndNoIconEntriesSkipped)
{
    testsupport::TempDir resources;
    // Spaces around a path, capitals and a closing "/" vary on purpose. " Tencent/MicroMsg " has
    // to become the keys "tencent/micromsg" and "tencent/micromsg/", and "DCIM/SHARED" has to
    // count as a repeat of "DCIM/Shared".
    const QVariantList apps{
        QVariantMap{{QStringLiteral("id"), QStringLiteral("first")},
                    {QStringLiteral("path"),
                     QVariantList{QStringLiteral(" Tencent/MicroMsg "), QStringLiteral("DCIM/Shared")}}},
        QVariantMap{{QStringLiteral("id"), QStringLiteral("second")},
                    {QStringLiteral("path"), QVariantList{QStringLiteral("DCIM/SHARED"), QStringLiteral("Music/")}}},
        QVariantMap{{QStringLiteral("id"), QStringLiteral("hidden")},
                    {QStringLiteral("noicon"), true},
                    {QStringLiteral("path"), QVariantList{QStringLiteral("Hidden")}}}};
    // Checked before the global folder is changed, so giving up here leaves nothing to restore.
    ASSERT_TRUE(platform::PropertyList::writeFile(apps, resources.filePath(QStringLiteral("apps.plist"))));
    const QString previous = platform::AppInfo::resourcesDirectory();
    platform::AppInfo::setResourcesDirectory(resources.path());
    AppDelegate delegate;
    const QVariantMap table = delegate.appIcons();
    // Restored before the checks; from here on the delegate can no longer read the list from the
    // test's folder.
    platform::AppInfo::setResourcesDirectory(previous);

    // A missing key gives an empty id, so a failed lookup shows up as a plain mismatch.
    const auto idOf = [&](const QString &key) {
        return table.value(key).toMap().value(QStringLiteral("id")).toString();
    };
    EXPECT_EQ(idOf(QStringLiteral("tencent/micromsg")), QStringLiteral("first"));
    EXPECT_EQ(idOf(QStringLiteral("tencent/micromsg/")), QStringLiteral("first"));
    // Listed twice: the bare key goes, the form with "/" that the first entry added stays.
    EXPECT_FALSE(table.contains(QStringLiteral("dcim/shared")));
    EXPECT_EQ(idOf(QStringLiteral("dcim/shared/")), QStringLiteral("first"));
    EXPECT_EQ(idOf(QStringLiteral("music/")), QStringLiteral("second"));
    // An entry marked noicon adds no key for its path.
    EXPECT_FALSE(table.contains(QStringLiteral("hidden")));
    // Built once: with the resources folder back to one without the list, the table stays.
    EXPECT_EQ(delegate.appIcons(), table);
}

TEST(AppIconsTest, AMissingResourceGivesAnEmptyTable)
{
    testsupport::TempDir resources;
    const QString previous = platform::AppInfo::resourcesDirectory();
    // The folder holds no apps.plist, and the table must then be empty instead of the call
    // failing.
    platform::AppInfo::setResourcesDirectory(resources.path());
    AppDelegate delegate;
    EXPECT_TRUE(delegate.appIcons().isEmpty());
    platform::AppInfo::setResourcesDirectory(previous);
}
