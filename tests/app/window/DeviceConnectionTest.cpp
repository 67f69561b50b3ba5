/*
 * Connects the window to phones that are simulated by folders on disk and follows them through
 * arrival, use, errors and removal. A test starts the watch, creates or changes a phone folder,
 * and waits until the window, its pages or the recorded selections show the effect. Because
 * changes arrive asynchronously, checks that something did not happen first wait for an event
 * known to come later, or run out the timers and the queue. The merging of notices, the clock
 * comparison and the preparation of real-time photo sync are tested directly on the controller's
 * static functions.
 */
#include "app/window/WindowTestSupport.h"

#include "UsageStatistics/FRLog.h"
#include "connect/ZVIntroViewController.h"
#include "platform/Localization.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "sidebar/ZVLeftDeviceView.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "support/CaseName.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceTrustStore.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVUSBDeviceManager.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace windowtest;

namespace {

const QString Serial = QStringLiteral("WIN-P1");

// Reduces a notice to the paths under its "added" key. They are sorted because the order in which
// files are reported does not matter to the tests. A notice without that key gives an empty list.
QStringList addedPaths(const QVariantMap &notice)
{
    QStringList paths;
    for (const ZVFilePtr &file : notice.value(QStringLiteral("added")).value<ZVFileList>())
        paths << file->path();
    paths.sort();
    return paths;
}

// Each test gets its own window and its own folder of phones. The helpers assume the phone in
// folder P1 with the shared serial number.
class DeviceConnectionTest : public ::testing::Test
{
protected:
    // Watching starts before the phone is created, so the window meets it as an arrival. The
    // helper returns void because ASSERT_TRUE leaves the function it stands in with a plain
    // return.
    void openPhone(const QVariantMap &identity = {}, const QString &transport = ZVPhoneFolder::TransportUSB)
    {
        f.startWatching();
        f.makePhone(QStringLiteral("P1"), Serial, transport, identity);
        ASSERT_TRUE(f.waitOpened(Serial)) << f.window->serialNumber().toStdString();
    }
    // Writes a real image file into the phone's folder. The window is not told, so it can learn of
    // the photo only through the phone.
    void writePhoto(const QString &name)
    {
        ZVDemoPhone::writePhoto(f.phoneStorage(QStringLiteral("P1")) + QStringLiteral("/DCIM/Camera/") + name,
                                QSize(32, 24), QDateTime::currentDateTime(), Qt::blue);
    }
    // The path as the phone reports it, which differs from the file's place on this computer. It
    // must use the same folder below the storage root as writePhoto, or the comparisons would
    // never match.
    static QString phonePath(const QString &name)
    {
        return ZVPhoneFolder::InternalStoragePath + QStringLiteral("/DCIM/Camera/") + name;
    }
    // Selects a row bound to the current client, so a phone should be open before this is called.
    // The result is null when the page made for the class is not a RecordingPage.
    RecordingPage *showPage(const QString &url, const QString &vcClass = QStringLiteral("RecordingPage"))
    {
        select(row(url, vcClass, f.window->client()));
        return qobject_cast<RecordingPage *>(f.window->managedViewControllerWithURL(url));
    }
    // Seconds since the device object was created. The clock gives milliseconds while createOn()
    // is in seconds, hence the division.
    double deviceAge() const
    {
        return QDateTime::currentMSecsSinceEpoch() / 1000.0 - f.window->currentDevice()->createOn();
    }

    WindowFixture f;
};

} // namespace

// Covers the whole arrival: one opened notice, the photo row selected, the client handed to the
// sidebar and the connect page reset. A second phone must then change none of this.
TEST_F(DeviceConnectionTest, AnArrivingPhoneIsOpenedOnceAndItsPhotosAreSelected)
{
    // The connect page is made and filled before the phone arrives, so that its reset has a phone
    // name and a trust page to clear.
    select(row(QStringLiteral("SidebarTandemo"), QStringLiteral("ZVIntroViewController")));
    auto *intro =
        qobject_cast<ZVIntroViewController *>(f.window->managedViewControllerWithURL(QStringLiteral("SidebarTandemo")));
    ASSERT_NE(intro, nullptr);
    intro->addPhoneView(QStringLiteral("A phone over Wi-Fi"));
    intro->showTrustPage();

    openPhone();
    EXPECT_EQ(f.posted.count(ZVDeviceDidOpenedNotification), 1);
    ASSERT_TRUE(
        testsupport::waitFor([&] { return f.selections.urls.contains(QStringLiteral("SidebarPhonePicture")); }));
    EXPECT_EQ(f.selections.urls.last(), QStringLiteral("SidebarPhonePicture"));
    // The sidebar must work on the same client object as the window, not on a second connection to
    // the phone.
    EXPECT_EQ(f.window->sidebarController()->client(), f.window->client());
    // The connect page is back at its search, without the phones it found.
    EXPECT_EQ(intro->resetCount(), 1);
    EXPECT_FALSE(intro->isShowingTrustPage());
    EXPECT_TRUE(intro->phoneNames().isEmpty());

    // A second phone is not opened while the first one is.
    f.makePhone(QStringLiteral("P2"), QStringLiteral("WIN-P2"), ZVPhoneFolder::TransportUSB);
    // The manager asks whether to open a phone in the same step that it
    // learns of it; whatever that step queued runs before the marker.
    ASSERT_TRUE(testsupport::waitFor([] {
        return ZVUSBDeviceManager::sharedInstance().deviceWithSerialNumber(QStringLiteral("WIN-P2")) != nullptr;
    }));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    // The second phone is known to the manager by now, so an unchanged serial number means it was
    // passed over and not merely late.
    EXPECT_EQ(f.window->serialNumber(), Serial);
    EXPECT_EQ(f.posted.count(ZVDeviceDidOpenedNotification), 1);
}

// The device is built by hand and given no information, so it has no serial number. Opening it
// must leave no client behind and post no opened notice.
TEST_F(DeviceConnectionTest, ADeviceWithoutSerialNumberIsNotOpened)
{
    f.window->openDevice(ZVUSBDevicePtr::create(7));
    EXPECT_EQ(f.window->client(), nullptr);
    EXPECT_EQ(f.posted.count(ZVDeviceDidOpenedNotification), 0);
}

// Between the begin and end notices the window collects changes by file type instead of passing
// them on. The end notice hands the collection to the page in one delivery and empties it.
TEST_F(DeviceConnectionTest, PhotosAddedDuringATransferReachThePageAsOneMergedNotice)
{
    openPhone();
    RecordingPage *photos = showPage(QStringLiteral("SidebarPhonePicture"));
    ASSERT_NE(photos, nullptr);

    // Outside a transfer each notice is delivered as it comes.
    writePhoto(QStringLiteral("before.jpg"));
    ASSERT_TRUE(testsupport::waitFor([&] { return !photos->deliveries.isEmpty(); }));
    EXPECT_EQ(addedPaths(photos->deliveries.last()), QStringList{phonePath(QStringLiteral("before.jpg"))});
    // Starts the count afresh, so what follows is measured without the photo written before the
    // transfer.
    photos->deliveries.clear();

    // The file page posts the bracket from its own thread.
    std::thread([] { platform::NotificationCenter::defaultCenter().post(ZVFileTransferBegin); }).join();
    // Joining the thread proves only that the post call has returned. The wait lets the window's
    // own thread take up the notice before a photo is written.
    ASSERT_TRUE(testsupport::waitFor([&] { return f.window->fileTransfering(); }));
    writePhoto(QStringLiteral("a.jpg"));
    // The second photo is written only after the first has been collected. This forces two
    // separate notices; written together, both files might come in one, and nothing would need
    // merging.
    ASSERT_TRUE(testsupport::waitFor([&] {
        return f.window->changedFileTypeDict().value(QStringLiteral("photo")).value(QStringLiteral("added")).size() ==
               1;
    }));
    writePhoto(QStringLiteral("b.jpg"));
    ASSERT_TRUE(testsupport::waitFor([&] {
        return f.window->changedFileTypeDict().value(QStringLiteral("photo")).value(QStringLiteral("added")).size() ==
               2;
    }));
    // Both photos are held back by now, and the page must not have heard of either.
    EXPECT_TRUE(photos->deliveries.isEmpty());

    std::thread([] { platform::NotificationCenter::defaultCenter().post(ZVFileTransferEnd); }).join();
    ASSERT_TRUE(testsupport::waitFor([&] { return !photos->deliveries.isEmpty(); }));
    // Runs whatever is still queued, so that a second delivery would be counted by the next check.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    ASSERT_EQ(photos->deliveries.size(), 1);
    EXPECT_EQ(addedPaths(photos->deliveries.first()),
              (QStringList{phonePath(QStringLiteral("a.jpg")), phonePath(QStringLiteral("b.jpg"))}));
    EXPECT_FALSE(f.window->fileTransfering());
    // Anything left here would be delivered again at the end of the next transfer.
    EXPECT_TRUE(f.window->changedFileTypeDict().isEmpty());
}

// The second call adds b and a behind the a already held, giving a, b, a. The repeated file stays,
// as nothing is compared. A key not seen before, here "deleted", starts its own list.
TEST(MergeTest, NoticesAreAppendedPerKeyWithoutComparingItems)
{
    const auto file = [](const char *path) { return std::make_shared<ZVFile>(QString::fromUtf8(path)); };
    const ZVFilePtr a = file("/a"), b = file("/b"), c = file("/c");
    ZVFileListMap cache;
    TDMasterWindowController::appendContentInDictToCachedDict({{QStringLiteral("added"), {a}}}, cache);
    TDMasterWindowController::appendContentInDictToCachedDict(
        {{QStringLiteral("added"), {b, a}}, {QStringLiteral("deleted"), {c}}}, cache);
    EXPECT_EQ(cache.value(QStringLiteral("added")), (ZVFileList{a, b, a}));
    EXPECT_EQ(cache.value(QStringLiteral("deleted")), ZVFileList{c});
}

// Prepares everything an eject has to clear: two device pages, the audio bar, a progress sheet and
// the client. The connect page alone among the cached pages must survive.
TEST_F(DeviceConnectionTest, EjectDropsTheDevicePagesKeepsTheConnectPageAndSelectsIt)
{
    openPhone();
    // The connect page is cached only once it has been selected, so it has to be shown before the
    // device pages for its survival to be checked.
    select(row(QStringLiteral("SidebarTandemo"), QStringLiteral("ZVIntroViewController")));
    // QPointers turn null when their object is destroyed, which lets the test see that the pages
    // are really released and not just dropped from the cache.
    QPointer<RecordingPage> video = showPage(QStringLiteral("SidebarVideo"));
    QPointer<RecordingPage> photos = showPage(QStringLiteral("SidebarPhonePicture"));
    ASSERT_TRUE(video && photos);
    f.window->updateAudioPlayer({{QStringLiteral("title"), QStringLiteral("Song")}});
    f.window->beginProgressPanelFileName(QStringLiteral("Copying"), QStringLiteral("a.jpg"));
    ASSERT_NE(f.window->attachedSheet(), nullptr);
    QPointer<ZVDeviceClient> client = f.window->client();
    // Phones that leave within 0.3 s of arriving are not closed.
    ASSERT_TRUE(testsupport::waitFor([&] { return deviceAge() > 0.4; }));

    // Takes away the phone's connection but leaves its folder, so the same phone can be plugged in
    // again further down.
    ZVPhoneFolder(f.phones.filePath(QStringLiteral("P1"))).setTransport(ZVPhoneFolder::TransportNone);
    ASSERT_TRUE(testsupport::waitFor([&] { return f.window->client() == nullptr; }, 10000));
    // The cache entries must be gone as soon as the client is. The objects themselves may take
    // longer to go, which is why their release is waited for separately.
    EXPECT_EQ(f.window->managedViewControllerWithURL(QStringLiteral("SidebarVideo")), nullptr);
    EXPECT_EQ(f.window->managedViewControllerWithURL(QStringLiteral("SidebarPhonePicture")), nullptr);
    EXPECT_NE(f.window->managedViewControllerWithURL(QStringLiteral("SidebarTandemo")), nullptr);
    EXPECT_EQ(f.window->currentViewController() == photos.data(), false);
    EXPECT_FALSE(f.window->hasAudioUI());
    EXPECT_EQ(f.window->attachedSheet(), nullptr);
    // The progress panel must go along with its sheet, or the window would stay blocked by a copy
    // that has lost its phone.
    EXPECT_EQ(f.window->progressPanel(), nullptr);
    EXPECT_EQ(f.selections.urls.last(), QStringLiteral("SidebarTandemo"));
    EXPECT_TRUE(f.posted.contains(AudioPlayActionNotification));
    // The pages are cleaned up and released, and so is the client.
    EXPECT_TRUE(testsupport::waitFor([&] { return !video && !photos && !client; }));

    // Plugged in again, it opens again and the photo page is made anew.
    ZVPhoneFolder(f.phones.filePath(QStringLiteral("P1"))).setTransport(ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(f.waitOpened(Serial, 20000));
    // One opened notice for each time the phone was plugged in.
    EXPECT_EQ(f.posted.count(ZVDeviceDidOpenedNotification), 2);
}

// The same call is made twice on a window without a phone. Within the guard it must select
// nothing; after the clock has moved on it must select the connect row.
TEST(EjectGuardTest, EjectRightAfterStartChangesNothingWhileNoPhoneIsOpen)
{
    // The guard counts from the window's start; the clock stands still while
    // the window is made, however long a loaded machine takes for it.
    testsupport::FrozenClock clock;
    WindowFixture fresh;
    // Drops the selections made while the window started, so the list shows the effect of the
    // eject alone.
    fresh.selections.urls.clear();
    fresh.window->ejectAction(nullptr);
    EXPECT_TRUE(fresh.selections.urls.isEmpty());
    clock.advance(600);
    fresh.window->ejectAction(nullptr);
    // The sidebar may announce a programmatic selection twice (its own notice
    // and the table's selection change); every notice names the connect row.
    ASSERT_FALSE(fresh.selections.urls.isEmpty());
    for (const QString &url : std::as_const(fresh.selections.urls))
        EXPECT_EQ(url, QStringLiteral("SidebarTandemo"));
}

namespace {

// What a lost heartbeat should look like for one kind of connection.
struct HeartbeatCase
{
    friend void PrintTo(const HeartbeatCase &c, std::ostream *os) { *os << c.transport; }
    const char *transport;
    const char *title;
    const char *heading;
    const char *info;
    // Decides more than the help link: the test also derives the recorded connect_type from it, 0
    // when true and 1 when false.
    bool usbHelp;
};

class HeartbeatLossTest : public ::testing::TestWithParam<HeartbeatCase>
{
};

} // namespace

// The phone stays in place and just stops answering the heartbeat, so the close has to come from
// that loss and not from the phone leaving. The error page depends on the transport.
TEST_P(HeartbeatLossTest, ClosesThePhoneAndShowsTheErrorPageOfItsTransport)
{
    const HeartbeatCase c = GetParam();
    WindowFixture f;
    // Only a trusted phone connects over Wi-Fi.
    ZVDeviceTrustStore::sharedInstance().trustDevice(Serial, QStringLiteral("P1"));
    f.startWatching();
    f.makePhone(QStringLiteral("P1"), Serial, QString::fromUtf8(c.transport));
    ASSERT_TRUE(f.waitOpened(Serial));
    // Set only after the phone is open, because the test is about losing a running connection.
    ZVPhoneFolder(f.phones.filePath(QStringLiteral("P1"))).setFault(QStringLiteral("heartbeatLost"), true);
    ASSERT_TRUE(testsupport::waitFor([&] { return f.window->client() == nullptr; }, 10000));
    ASSERT_TRUE(f.window->isShowingDeviceError());
    TDMasterAuthInfoView *panel = f.window->authInfoView();
    // The expected text goes through the same localization as the panel's, so the check does not
    // depend on the language of the machine.
    EXPECT_EQ(panel->titleValue(), platform::L(QString::fromUtf8(c.title)));
    EXPECT_EQ(panel->infoValue(), platform::L(QString::fromUtf8(c.info)));
    EXPECT_EQ(panel->linkURL(),
              c.usbHelp ? TDMasterWindowController::usbHelpURL() : TDMasterWindowController::wifiHelpURL());
    EXPECT_EQ(panel->imageName(), QStringLiteral("error_wrong"));
    EXPECT_TRUE(f.window->grayView()->isVisible());
    // The error page covers a window that has already gone back to the connect row.
    EXPECT_EQ(f.selections.urls.last(), QStringLiteral("SidebarTandemo"));

    // The break is recorded with how the phone was connected.
    QVariantMap recorded;
    // The file is read directly from disk, so pending writes have to finish first.
    FRLog::sharedReporter()->waitForEventListWrites();
    // A file that cannot be read yields an empty list, which leaves recorded empty and makes the
    // break_type check below fail.
    const QVariantList records =
        platform::PropertyList::readFile(FRLog::sharedReporter()->eventsFilePath()).value_or(QVariant()).toList();
    for (const QVariant &record : records)
        if (record.toMap().value(QStringLiteral("event_id")) == QStringLiteral("A400005"))
            recorded = record.toMap().value(QStringLiteral("event_data")).toMap();
    EXPECT_EQ(recorded.value(QStringLiteral("connect_type")).toInt(), c.usbHelp ? 0 : 1);
    // This check also proves that a record was found. A missing value converts to 0, which would
    // satisfy the connect_type check for USB but not this one.
    EXPECT_EQ(recorded.value(QStringLiteral("break_type")).toInt(), 1);
}

// One case per transport. They differ in texts, in the help link and in the connection type
// expected in the record.
INSTANTIATE_TEST_SUITE_P(Transports, HeartbeatLossTest,
                         ::testing::Values(HeartbeatCase{"usb", "Re-plugin your device", "connect device error",
                                                         "connect device error reason (AOA)", true},
                                           HeartbeatCase{"wifi", "Wifi session is closed", "Wi-Fi disconnected",
                                                         "Wifi session is closed reason", false}),
                         testsupport::CaseName());

// Unlike a lost heartbeat, a phone that cannot give its information keeps its client, so that
// Retry can go on with it. The second half checks which row is selected after loading, depending
// on how photo sync is set up.
TEST_F(DeviceConnectionTest, AnInformationErrorShowsTheErrorPageAndTheClientStays)
{
    f.startWatching();
    const QString path = f.makePhone(QStringLiteral("P1"), Serial, ZVPhoneFolder::TransportUSB);
    // The phone has not allowed this computer yet.
    ZVPhoneFolder(path).setFault(ZVPhoneFolder::DeviceInfoFault, 3);
    ASSERT_TRUE(testsupport::waitFor([&] { return f.window->isShowingDeviceError(); }, 10000));
    // The window holds the client although loading failed, but the sidebar has not been given it.
    // The sidebar gets the client only when the phone loads.
    EXPECT_EQ(f.window->serialNumber(), Serial);
    EXPECT_EQ(f.window->sidebarController()->client(), nullptr);

    // Retry once the phone answers again: the cover goes and the phone loads.
    // The phone reads its faults again on every request.
    ZVPhoneFolder(path).clearFaults();
    // Clicks the real button, so its connection to the reload is tested along with the reload
    // itself.
    QTest::mouseClick(f.window->authInfoView()->authYesButton(), Qt::LeftButton);
    ASSERT_TRUE(
        testsupport::waitFor([&] { return f.window->sidebarController()->client() == f.window->client(); }, 10000));
    EXPECT_FALSE(f.window->isShowingDeviceError());
    // The cover must be gone altogether, not just hidden.
    EXPECT_EQ(f.window->grayView(), nullptr);
    // Photo sync was never set up for the pair: the Mac library's photos come
    // first, where automatic sync is offered.
    EXPECT_EQ(f.selections.urls.last(), QStringLiteral("SidebarLocalPicture"));
    // The phone side of a sync pair is identified by the phone's own ID. The sync settings below
    // are stored for that pair, so the ID has to be in place first.
    EXPECT_EQ(ZVSyncPhoneDevice::sharedInstance()->deviceUUID(), f.window->currentDevice()->phoneId());

    // Set up without automatic start: a reload shows the phone's overview.
    ZVSynchManager::sharedManager()->updateStartTypeWithItemTypeCompletion(
        ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                   ZVSyncPhoneDevice::sharedInstance(), 1),
        2, nullptr);
    // Empties the list, so the wait below ends on a selection made by the reload and not on an
    // earlier one.
    f.selections.urls.clear();
    f.window->_reloadDevice();
    ASSERT_TRUE(testsupport::waitFor([&] { return !f.selections.urls.isEmpty(); }, 10000));
    // Before the pair was set up the same loading led to SidebarLocalPicture. Only the stored
    // start type has changed in between.
    EXPECT_EQ(f.selections.urls.last(), QStringLiteral("SidebarDevice"));
}

namespace {

// One pair of timestamps in seconds and the verdict expected for it.
struct ClockCase
{
    friend void PrintTo(const ClockCase &c, std::ostream *os) { *os << c.what; }
    const char *what;
    qint64 client;
    // A value of 0 means that the test leaves hostTimestamp out of the information altogether.
    qint64 host;
    TDMasterWindowController::ClockCheck expected;
};

class ClockCheckTest : public ::testing::TestWithParam<ClockCase>
{
};

} // namespace

// The clock check is a pure function of the phone's information and the current time, so the
// limits can be tested without a phone or a real clock.
TEST_P(ClockCheckTest, FlagsAPhoneClockOffByMoreThan1000Seconds)
{
    const ClockCase c = GetParam();
    QVariantMap info{{QStringLiteral("clientTimestamp"), c.client}};
    // Omits the key instead of storing 0, since the case to test is a phone that reports no host
    // time.
    if (c.host)
        info.insert(QStringLiteral("hostTimestamp"), c.host);
    // The last argument stands for the current time, which replaces a missing host time. It is
    // fixed here so that the results do not change with the day of the run.
    EXPECT_EQ(TDMasterWindowController::clockCheckForInfo(info, 1'700'000'000), c.expected) << c.what;
}

using Clock = TDMasterWindowController::ClockCheck;
// The limit itself is allowed: a gap of 1000 is Fine, and 1001 is Skew in either direction. A
// phone time of 0 or -5 gets its own verdict although its gap would also be far too large. Without
// a host time, 1'700'000'500 is 500 from the given time and therefore Fine.
INSTANTIATE_TEST_SUITE_P(Gaps, ClockCheckTest,
                         ::testing::Values(ClockCase{"phone time 0", 0, 1'700'000'000, Clock::ZeroPhoneTime},
                                           ClockCase{"negative phone time", -5, 1'700'000'000, Clock::ZeroPhoneTime},
                                           ClockCase{"exactly 1000 s", 1'700'001'000, 1'700'000'000, Clock::Fine},
                                           ClockCase{"1001 s ahead", 1'700'001'001, 1'700'000'000, Clock::Skew},
                                           ClockCase{"1001 s behind", 1'699'998'999, 1'700'000'000, Clock::Skew},
                                           ClockCase{"no host time: now is used", 1'700'000'500, 0, Clock::Fine},
                                           ClockCase{"no host time, far off", 1'600'000'000, 0, Clock::Skew}),
                         testsupport::CaseName());

// Carries the limit through a real connection: an offset of 1001 is the smallest that must raise
// the alert.
TEST_F(DeviceConnectionTest, APhoneClockSkewedBeyond1000SecondsRaisesTheClockAlert)
{
    openPhone({{QStringLiteral("clockOffset"), 1001}});
    // Searches all alerts by title, so another alert asked earlier does not end the wait too soon.
    const auto asked = [&] {
        for (const platform::AlertRequest &alert : f.prompter.askedAlerts())
            if (alert.title == platform::L(QStringLiteral("Clock Error")))
                return true;
        return false;
    };
    // The alert comes after a delay once the phone is open, so it has to be waited for.
    ASSERT_TRUE(testsupport::waitFor(asked, 6000));
    const platform::AlertRequest alert = f.prompter.askedAlerts().last();
    EXPECT_EQ(alert.informative, platform::L(QStringLiteral("Please adjust clock")));
    EXPECT_EQ(alert.style, QStringLiteral("warning"));
    EXPECT_EQ(alert.buttons, QStringList{platform::L(QStringLiteral("OK"))});
}

// An offset of exactly 1000 still counts as correct, which makes this the counterpart of the 1001
// test above.
TEST_F(DeviceConnectionTest, ACorrectPhoneClockRaisesNoAlert)
{
    openPhone({{QStringLiteral("clockOffset"), 1000}});
    // The clock alert is scheduled before the phone shows as open.
    ASSERT_TRUE(testsupport::waitBehindTimers(TDMasterWindowController::ClockSkewAlertDelayMs));
    // By now an alert scheduled at opening would have been asked, so an empty list means that none
    // was scheduled.
    EXPECT_TRUE(f.prompter.askedAlerts().isEmpty());
}

// The file page should hear of changes in the card's presence, not of its presence at each
// refresh. The window therefore has to remember the last state, which hadSDCard() exposes.
TEST_F(DeviceConnectionTest, TheFilePageHearsOfTheSDCardComingAndGoingOnce)
{
    openPhone();
    // The row names the class of the file page, yet the result is used as a RecordingPage. The
    // name must lead to a recording page in these tests, or the cast gives null and the next check
    // stops the test.
    RecordingPage *files = showPage(QStringLiteral("SidebarFile"), QStringLiteral("ZVFileViewController"));
    ASSERT_NE(files, nullptr);
    ZVPhoneFolder phone(f.phones.filePath(QStringLiteral("P1")));
    phone.setSDCardPresent(true);
    ASSERT_TRUE(testsupport::waitFor([&] { return files->calls.contains(QStringLiteral("sdcardDidAdded")); }));
    EXPECT_TRUE(f.window->hadSDCard());
    // Changes something other than the card, which triggers another refresh while the card is
    // still in.
    phone.updateIdentity({{QStringLiteral("batteryPercentage"), 40}});
    // The card is checked in the step that shows the new battery level.
    ASSERT_TRUE(
        testsupport::waitFor([&] { return f.window->sidebarController()->deviceView()->batteryLevel() == 40; }));
    // The refresh found the card again and must not have announced it a second time.
    EXPECT_EQ(files->calls.count(QStringLiteral("sdcardDidAdded")), 1);
    phone.setSDCardPresent(false);
    ASSERT_TRUE(testsupport::waitFor([&] { return files->calls.contains(QStringLiteral("sdcardDidRemoved")); }));
    EXPECT_EQ(files->calls.count(QStringLiteral("sdcardDidRemoved")), 1);
}

// With the watch switched off, a new photo and a new free space value on the phone must both go
// unnoticed. An explicit request for the disk space must still work.
TEST_F(DeviceConnectionTest, WithoutTheWatchSettingNoChangeReachesThePagesButFreeSpaceIsStillRefreshed)
{
    // Written before the phone opens, so the whole connection runs without the watch.
    platform::UserDefaults::standard().setBoolForKey(false, QStringLiteral("UseWatchCommand"));
    openPhone({{QStringLiteral("freeDiskSpace"), 1000}});
    RecordingPage *photos = showPage(QStringLiteral("SidebarPhonePicture"));
    ASSERT_NE(photos, nullptr);
    // A second client of the same phone, listening after any listener the
    // window might have set up, sees the changes once they have gone out.
    std::atomic_bool probeSawPhoto = false;
    // Declared after the flag that its block refers to. Locals are destroyed in reverse order, so
    // the client goes first and the block never outlives the flag.
    ZVDeviceClient probe(f.window->currentDevice());
    probe.registerPhotoLibraryChangeWithBlock([&](const ZVFileListMap &) { probeSawPhoto = true; });
    // The phone now has 500 free while the window still holds 1000. This difference is what shows
    // later whether the window has asked again.
    ZVPhoneFolder(f.phones.filePath(QStringLiteral("P1"))).updateIdentity({{QStringLiteral("freeDiskSpace"), 500}});
    writePhoto(QStringLiteral("unseen.jpg"));
    ASSERT_TRUE(testsupport::waitFor([&] { return probeSawPhoto.load(); }));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_TRUE(photos->deliveries.isEmpty());
    // The old value proves that the change was not picked up by some other route.
    EXPECT_EQ(f.window->currentDevice()->freeDiskSpace(), 1000);

    // After an import or a delete the page asks for the free space again.
    platform::NotificationCenter::defaultCenter().post(updateDiskspaceInfoNotification);
    EXPECT_TRUE(testsupport::waitFor([&] { return f.window->currentDevice()->freeDiskSpace() == 500; }));
}

// Turns the named lists of a notice into single files with a numeric kind: added 2, deleted 3,
// modified 4, metadata modified 5, both modified 6. The file with an empty path and the list under
// an unknown name are left out.
TEST(RealTimeSyncTest, OnlyKnownChangeTypesWithAPathAreCarriedWithTheirKinds)
{
    const auto file = [](const char *path) { return std::make_shared<ZVFile>(QString::fromUtf8(path)); };
    const ZVFileListMap notice{{ZVDeviceClientFileChangedTypeAdd, {file("/a"), file("")}},
                               {ZVDeviceClientFileChangedTypeDel, {file("/d")}},
                               {ZVDeviceClientFileChangedTypeModify, {file("/m")}},
                               {ZVDeviceClientFileChangedTypeMetaDataModify, {file("/s")}},
                               {ZVDeviceClientFileChangedTypeFileAndMetaDataModify, {file("/f")}},
                               {QStringLiteral("SomethingElse"), {file("/x")}}};
    // Collects the result by path, so the order in which the files come out does not matter.
    QMap<QString, int> kinds;
    for (const auto &changed : TDMasterWindowController::changedFilesFromNotice(notice))
        kinds.insert(changed.file->path(), changed.changedType);
    EXPECT_EQ(kinds, (QMap<QString, int>{{QStringLiteral("/a"), 2},
                                         {QStringLiteral("/d"), 3},
                                         {QStringLiteral("/m"), 4},
                                         {QStringLiteral("/s"), 5},
                                         {QStringLiteral("/f"), 6}}));
    EXPECT_TRUE(TDMasterWindowController::changedFilesFromNotice({}).isEmpty());
}

// Goes one step further than the test above and turns changed files into sync files. Kinds 5 and 6
// concern metadata and must carry it; kind 2 must not, even though its file has the same extra
// data.
TEST(RealTimeSyncTest, SyncFilesKeepTheirKindAndOnlyMetadataKindsCarryMetadataUnderTheSamePath)
{
    const auto file = [](const char *path, const char *uniPath) {
        auto f = std::make_shared<ZVFile>(QString::fromUtf8(path));
        // The path used for matching between devices. It leaves out the phone's own storage root,
        // and the file given an empty one cannot be synced.
        f->setUniPath(QString::fromUtf8(uniPath));
        f->setExtData(QStringLiteral("{\"star\":1,\"orientation\":90,\"updateTime\":1700000000}"));
        return f;
    };
    const QList<TDMasterWindowController::ChangedFile> changed{
        {file("/storage/emulated/0/DCIM/a.jpg", "/ROOT__DIR/DCIM/a.jpg"), 2},
        {file("/storage/emulated/0/DCIM/s.jpg", "/ROOT__DIR/DCIM/s.jpg"), 5},
        {file("/storage/emulated/0/DCIM/f.jpg", "/ROOT__DIR/DCIM/f.jpg"), 6},
        {file("/elsewhere/x.jpg", ""), 2}};
    const ZVSyncFileList files = TDMasterWindowController::syncFilesFromChangedFiles(changed, nullptr);
    // Four files go in and three come out, as the one without such a path is dropped. The others
    // keep their order, which the checks by index below rely on.
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files.at(0)->changedType(), 2);
    EXPECT_EQ(files.at(0)->metaData(), nullptr);
    for (int i : {1, 2}) {
        ASSERT_NE(files.at(i)->metaData(), nullptr);
        // Metadata and file must name the same path, or the metadata would be applied to another
        // file.
        EXPECT_EQ(files.at(i)->metaData()->uniPath(), files.at(i)->uniPath());
        EXPECT_TRUE(files.at(i)->metaData()->isStarred());
        // The values come from the JSON set above: star 1 is read as starred, orientation 90 as
        // the rotation, and updateTime as it stands.
        EXPECT_EQ(files.at(i)->metaData()->rotation(), 90u);
        EXPECT_EQ(files.at(i)->metaData()->updateTime(), 1700000000.0);
    }
    EXPECT_EQ(files.at(2)->changedType(), 6);
}

// A sync needs two things, a pair with automatic start and at least one changed file. The three
// calls try a file without the setting, the setting without a file, and then both.
TEST(RealTimeSyncTest, ASyncStartsOnlyForAPairSetUpForSync)
{
    ZVSyncMacDevice::sharedInstance()->setDeviceUUID(QStringLiteral("MAC-LIBRARY"));
    // The phone side's identity is that of the phone bound to it.
    const ZVUSBDevicePtr phone = ZVUSBDevicePtr::create(7);
    phone->updateInfo({{QStringLiteral("phoneId"), QStringLiteral("PHONE-1")}});
    ZVDeviceClient client(phone);
    // Bound before the pair is built, since the pair is to be identified by the phone's ID.
    ZVSyncPhoneDevice::sharedInstance()->setClient(&client);
    // Counts start notices, which shows a sync beginning without having to wait for its end.
    int starts = 0;
    QObject observer;
    platform::NotificationCenter::defaultCenter().addObserver(&observer, ZVSyncSyncStartNotification, nullptr,
                                                              [&](const platform::Notification &) { ++starts; });
    auto photo = std::make_shared<ZVFile>(QStringLiteral("/storage/emulated/0/DCIM/Camera/new.jpg"));
    photo->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/new.jpg"));
    const ZVFileListMap notice{{ZVDeviceClientFileChangedTypeAdd, {photo}}};

    TDMasterWindowController::startRealTimePhotoSync(notice);
    EXPECT_EQ(starts, 0);

    const ZVSyncItemPtr pair = ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                                          ZVSyncPhoneDevice::sharedInstance(), 1);
    // Start type 1 lets a sync begin by itself, in contrast to the 2 used above for a pair without
    // automatic start.
    ZVSynchManager::sharedManager()->updateStartTypeWithItemTypeCompletion(pair, 1, nullptr);
    TDMasterWindowController::startRealTimePhotoSync({});
    EXPECT_EQ(starts, 0);
    TDMasterWindowController::startRealTimePhotoSync(notice);
    EXPECT_EQ(starts, 1);
    // The pair is marked as syncing from the moment of the start.
    EXPECT_TRUE(ZVSynchManager::sharedManager()->isSyncIngForItem(pair));
    // The manager is shared and outlives this test, so the mark is taken off again to keep the
    // pair from looking busy to later tests.
    ZVSynchManager::sharedManager()->unMarkSyncIngForItem(pair);
}

// A serial number that does not belong to the open phone must be ignored, and so must an empty
// one. The matching one must close the phone even when the call comes from another thread.
TEST_F(DeviceConnectionTest, ClosingByTheUSBSerialNumberWorksFromAnyThreadAndOnlyForTheOpenPhone)
{
    openPhone();
    f.window->closeUSBDevice(QStringLiteral("ANOTHER"));
    f.window->closeUSBDevice(QString());
    EXPECT_EQ(f.window->serialNumber(), Serial);

    std::thread closer([&] { f.window->closeUSBDevice(Serial); });
    // The result is stored and not asserted here, because leaving the function before join() would
    // destroy a running thread and end the program. The wait comes before the join so that this
    // thread keeps handling events while the other one is closing the phone.
    const bool closed = testsupport::waitFor([&] { return f.window->client() == nullptr; });
    closer.join();
    EXPECT_TRUE(closed);
    // A close by serial number ends on the connect row, just as unplugging does.
    EXPECT_EQ(f.selections.urls.last(), QStringLiteral("SidebarTandemo"));
}
