// The connect-a-phone page in the real main window, over simulated phones on
// the simulated wireless network, driven from outside with zorvia-phone as a
// user's phone would be: found phones and their bubbles, the limit of seven,
// the trust pages, losing the network, the grey cover, and QR pairing from
// the real popover.

#include "app/window/WindowTestSupport.h"
#include "connect/ZVIntroTrustView.h"
#include "connect/ZVIntroViewController.h"
#include "connect/ZVIntroWifiPhoneView.h"
#include "connect/ZVIntroWifiView.h"
#include "connect/ZVPopover.h"
#include "connect/ZVQRAddressListener.h"
#include "connect/ZVQRPopViewController.h"
#include "sidebar/ZVLeftDeviceView.h"
#include "sidebar/ZVMasterSidebarViewController.h"

#include "Utils/ZVPreferredLanguage.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVArrowPopover/ZVArrowPopoverWindow.h"
#include "platform/WifiFacts.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "zorviacore/ZVDeviceTrustStore.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedWirelessNetwork.h"
#include "zorviacore/ZVWifiDeviceHandshake.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace windowtest;

namespace {

// Milliseconds. The limit for waits that depend on another process or on the watcher noticing a
// change. It is an upper bound only, since a wait ends as soon as its condition holds.
constexpr int Long = 20000;

// Each test gets its own window and its own phones folder through the fixture f, with the connect
// page already selected. Phones reach the page in two ways: makePhone puts a phone in the folder,
// to be noticed some time later and so waited for, while arrive posts the notification directly,
// so its effect can be checked on the next line.
class IntroPageWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The network has to be reported as Wi-Fi before the page is selected, so that every test
        // starts from a page that has a network. An ASSERT that fails in SetUp keeps the test body
        // from running, but TearDown still runs.
        ASSERT_TRUE(ZVSimulatedWirelessNetwork::turnOn(f.phones.path(), QStringLiteral("Office")));
        f.startWatching();
        ASSERT_TRUE(testsupport::waitFor(
            [] { return platform::WifiFacts::shared().reachability() == platform::WifiFacts::Reachability::ViaWifi; }));
        select(row(QStringLiteral("SidebarTandemo"), QStringLiteral("ZVIntroViewController")));
        // The cast gives null when the URL leads to another kind of controller, which the check
        // below turns into a failure instead of a crash in the test body.
        intro = qobject_cast<ZVIntroViewController *>(
            f.window->managedViewControllerWithURL(QStringLiteral("SidebarTandemo")));
        ASSERT_NE(intro, nullptr);
        // The page has a parent widget only while it is the selected one. A test further down
        // relies on the null parent of the page that is off screen.
        ASSERT_NE(intro->view()->parentWidget(), nullptr);
    }
    // WifiFacts is shared by the whole process, so the path to this test's network file is cleared
    // here. Otherwise the next test would begin with the facts of a folder that belongs to this
    // one.
    void TearDown() override { platform::WifiFacts::shared().setSimulatedNetworkFile(QString()); }

    // Runs the tool as a user would from a terminal.
    bool zorviaPhone(const QStringList &arguments)
    {
        // The call blocks until the tool exits and does not run the application's event loop
        // meanwhile. What the tool changed therefore shows up in the window only during a later
        // waitFor.
        QProcess tool;
        tool.start(testsupport::binaryDir() + QStringLiteral("/zorvia-phone"),
                   QStringList{QStringLiteral("--dir"), f.phones.path()} + arguments);
        // This is false on a time-out and also when the program could not be started. The failure
        // is recorded here, because callers only see false.
        if (!tool.waitForFinished(Long)) {
            ADD_FAILURE() << "zorvia-phone did not finish";
            return false;
        }
        // Both streams are kept together, so a test can print the tool's own words when a command
        // fails.
        lastOutput = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
        return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }
    // Compares the whole list, order included. One phone too many keeps the wait from succeeding,
    // so a test that mixes posted phones with phones from the folder waits for a single name
    // instead.
    bool waitPhones(const QStringList &names)
    {
        return testsupport::waitFor([&] { return intro->phoneNames() == names; }, Long);
    }
    // Answers the first phone with that name, or null when there is none. Tests use the null to
    // show that a phone was taken off the page.
    ZVIntroWifiPhoneView *phone(const QString &name) const
    {
        for (ZVIntroWifiPhoneView *view : intro->phoneViews())
            if (view->name() == name)
                return view;
        return nullptr;
    }
    // An ASSERT in a helper leaves only the helper, not the test that called it. After a failure
    // here the test goes on, and its next wait fails as well.
    void clickConnect(const QString &name)
    {
        ZVIntroWifiPhoneView *view = phone(name);
        ASSERT_NE(view, nullptr);
        // The bubble opens some time after the phone joins the page, so the click has to wait for
        // it.
        ASSERT_TRUE(testsupport::waitFor([&] { return view->isBubbleOpen(); }, Long));
        // The first button in the bubble is taken as the connect button. A phone with a handshake
        // warning has no button there, so this helper cannot connect one.
        auto *button = view->popoverViewController()->findChild<QAbstractButton *>();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Posts the arrival as if a phone had just been found. There is no folder behind such a phone,
    // so zorvia-phone cannot act on it; it serves tests about the page's own list.
    static void arrive(const QString &uuid, const QString &name)
    {
        platform::NotificationCenter::defaultCenter().post(QStringLiteral("ZVDidWifiDeviceArrivedNotification"),
                                                           nullptr,
                                                           {{QStringLiteral("deviceUUID"), uuid},
                                                            {QStringLiteral("phoneName"), name},
                                                            {QStringLiteral("isOrvelloDevice"), true}});
    }
    bool trusted(const QString &serial)
    {
        // The store is shared and keeps its records in memory. Reloading first makes the answer
        // reflect what was saved, not merely what this process remembers.
        ZVDeviceTrustStore::sharedInstance().reload();
        return ZVDeviceTrustStore::sharedInstance().isTrusted(serial);
    }

    WindowFixture f;
    // Belongs to the window and is set anew in each SetUp; tests never delete it.
    ZVIntroViewController *intro = nullptr;
    QString lastOutput;
};

// Covers the life of one phone on the page: found, announced a second time, bubble closed and
// opened, and gone.
TEST_F(IntroPageWindowTest, AFoundPhoneStandsOnTheRadarOnceWithItsBubbleOpen)
{
    f.makePhone(QStringLiteral("Pixel"), QStringLiteral("WIFI-1"), ZVPhoneFolder::TransportWifiFound);
    ASSERT_TRUE(waitPhones({QStringLiteral("Pixel")}));
    ZVIntroWifiPhoneView *view = phone(QStringLiteral("Pixel"));
    EXPECT_TRUE(testsupport::waitFor([&] { return view->isBubbleOpen(); }, Long));
    EXPECT_TRUE(intro->wifiView()->hasNetwork());
    EXPECT_TRUE(intro->wifiView()->isRadarScanning());
    // A replayed arrival of the same phone adds nothing.
    arrive(view->uuid(), QStringLiteral("Pixel"));
    EXPECT_EQ(intro->phoneNames(), QStringList{QStringLiteral("Pixel")});
    // A click outside the bubble closes it; a click on the phone opens it again.
    QTest::mouseClick(intro->wifiView(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(view->isBubbleOpen());
    // The picture is 38 wide and 67 high, with its lower edge 45 above the bottom of the view.
    // Subtracting from the height turns that into Qt's top-left coordinates: in a view 200 high
    // the picture starts at y 88 and its middle lies at 121.5.
    const QPoint picture = QRectF(view->phoneRect().x(), view->height() - 45 - 67, 38, 67).center().toPoint();
    QTest::mouseClick(view, Qt::LeftButton, {}, picture);
    EXPECT_TRUE(view->isBubbleOpen());
    // The phone leaving the network takes it off the page.
    ASSERT_TRUE(zorviaPhone({QStringLiteral("unplug"), QStringLiteral("Pixel")}));
    // The empty list is waited for, not checked at once, because the unplugged phone leaves only
    // when the watcher notices it.
    EXPECT_TRUE(waitPhones({}));
}

TEST_F(IntroPageWindowTest, APhoneWithAHandshakeWarningShowsItInsteadOfTheConnectButton)
{
    // The extra key goes into the phone's own settings, so the warning travels the same way as it
    // would from a phone, rather than being set on the view.
    f.makePhone(QStringLiteral("Old"), QStringLiteral("WIFI-OLD"), ZVPhoneFolder::TransportWifiFound,
                {{QStringLiteral("handShake1NonfatalError"), 2050}});
    ASSERT_TRUE(waitPhones({QStringLiteral("Old")}));
    // The content of the bubble is examined directly. It exists as soon as the phone is on the
    // page, whether or not the bubble has opened yet.
    QWidget *content = phone(QStringLiteral("Old"))->popoverViewController();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->width(), 240);
    // With no button in the bubble, the user cannot start a connection to this phone from it.
    EXPECT_EQ(content->findChild<QAbstractButton *>(), nullptr);
    auto *warning = content->findChild<QLabel *>(QStringLiteral("bubbleWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->text().contains(QStringLiteral("out of date")));
}

// The phones are posted, not made as folders, so their order is fixed and the limit is reached
// without any waiting.
TEST_F(IntroPageWindowTest, SevenPhonesAtMostAndTheLimitAlertAtMostOnceAnHour)
{
    for (int i = 1; i <= 7; ++i)
        arrive(QStringLiteral("uuid-%1").arg(i), QStringLiteral("Phone %1").arg(i));
    ASSERT_EQ(intro->phoneViews().size(), 7);
    QSet<qint64> tags;
    for (ZVIntroWifiPhoneView *view : intro->phoneViews())
        tags.insert(view->positionTag());
    // A set drops duplicates, so seven entries from seven phones prove that no two share a
    // position.
    EXPECT_EQ(tags.size(), 7);

    // Alerts are counted from here on, so one asked earlier does not disturb the checks.
    const qsizetype before = f.prompter.askedAlerts().size();
    arrive(QStringLiteral("uuid-8"), QStringLiteral("Phone 8"));
    EXPECT_EQ(intro->phoneViews().size(), 7);
    ASSERT_EQ(f.prompter.askedAlerts().size(), before + 1);
    EXPECT_EQ(f.prompter.askedAlerts().last().informative,
              QStringLiteral("No more than 7 phones can be shown at a time."));
    // The ninth phone comes within the hour, so it is dropped like the eighth but silently: the
    // count stays at one more than before.
    arrive(QStringLiteral("uuid-9"), QStringLiteral("Phone 9"));
    EXPECT_EQ(f.prompter.askedAlerts().size(), before + 1);
    {
        // Moves the clock 61 minutes ahead, 3,660,000 milliseconds, which is one minute past the
        // hour of silence. The shift ends with the block, so the rest of the test runs on the
        // normal clock again.
        const testsupport::ClockShift later(61 * 60 * 1000);
        arrive(QStringLiteral("uuid-10"), QStringLiteral("Phone 10"));
        EXPECT_EQ(f.prompter.askedAlerts().size(), before + 2);
    }

    // One leaves: the next arrival takes the freed tag.
    ZVIntroWifiPhoneView *third = intro->phoneViews().at(2);
    // The tag is read before the phone leaves, since its view must not be used afterwards. Index 2
    // is the third arrival, the phone with uuid-3.
    const qint64 freed = third->positionTag();
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("ZVDidWifiDeviceLeftNotification"), nullptr,
                                                       {{QStringLiteral("deviceUUID"), QStringLiteral("uuid-3")}});
    ASSERT_EQ(intro->phoneViews().size(), 6);
    arrive(QStringLiteral("uuid-11"), QStringLiteral("Phone 11"));
    ASSERT_EQ(intro->phoneViews().size(), 7);
    // The new phone is last in the list and yet stands in the third phone's old place: list order
    // and position are separate things.
    EXPECT_EQ(intro->phoneViews().last()->positionTag(), freed);
}

// Same eight phones as in the limit test, but with another page selected before the last one
// arrives.
TEST_F(IntroPageWindowTest, ThePageOffScreenDropsAnEighthPhoneWithoutAnAlert)
{
    for (int i = 1; i <= 7; ++i)
        arrive(QStringLiteral("uuid-%1").arg(i), QStringLiteral("Phone %1").arg(i));
    select(row(QStringLiteral("SidebarRecording"), QStringLiteral("RecordingPage")));
    ASSERT_EQ(intro->view()->parentWidget(), nullptr);
    const qsizetype before = f.prompter.askedAlerts().size();
    arrive(QStringLiteral("uuid-8"), QStringLiteral("Phone 8"));
    EXPECT_EQ(intro->phoneViews().size(), 7);
    EXPECT_EQ(f.prompter.askedAlerts().size(), before);
    // An invalid time means that the hour of silence has not begun. A phone dropped while the user
    // looks at another page must not use up the alert they would get on the connect page.
    EXPECT_FALSE(intro->lastAlertTimeForMaxWifiPhones().isValid());
}

// Follows the full handshake. The click leads to the trust page, the answer comes from the phone's
// side through the tool, and only then is the phone trusted and opened.
TEST_F(IntroPageWindowTest, AnUntrustedPhoneWaitsForItsUserAndOpensTrustedOnceAccepted)
{
    f.makePhone(QStringLiteral("Pixel"), QStringLiteral("WIFI-2"), ZVPhoneFolder::TransportWifiFound);
    ASSERT_TRUE(waitPhones({QStringLiteral("Pixel")}));
    clickConnect(QStringLiteral("Pixel"));
    ASSERT_TRUE(testsupport::waitFor([&] { return intro->isShowingTrustPage(); }, Long));
    EXPECT_TRUE(intro->wifiView()->isHidden());
    // While the phone's answer is awaited the user can cancel; the back button belongs to the
    // failure page.
    EXPECT_FALSE(intro->introTrustView()->cancelButton()->isHidden());
    EXPECT_TRUE(intro->introTrustView()->infoTextField()->text().contains(QStringLiteral("Pixel")));
    // The click alone must not create trust; that needs the phone's consent.
    EXPECT_FALSE(trusted(QStringLiteral("WIFI-2")));

    // A phone found while the page waits joins hidden, its bubble prepared.
    arrive(QStringLiteral("uuid-late"), QStringLiteral("Late"));
    ZVIntroWifiPhoneView *late = phone(QStringLiteral("Late"));
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->isHidden());
    EXPECT_FALSE(late->isBubbleOpen());

    ASSERT_TRUE(zorviaPhone({QStringLiteral("trust"), QStringLiteral("Pixel"), QStringLiteral("accept")}));
    ASSERT_TRUE(f.waitOpened(QStringLiteral("WIFI-2"), Long));
    EXPECT_TRUE(trusted(QStringLiteral("WIFI-2")));
    // The stored record is read as well, because isTrusted says nothing about the key or the time
    // of the connection, which the accepted handshake must have filled in.
    ZVDeviceTrustRecord record;
    ASSERT_TRUE(ZVDeviceTrustStore::sharedInstance().recordForDevice(QStringLiteral("WIFI-2"), &record));
    EXPECT_EQ(record.trust_type, ZVDeviceTrustStore::TrustTypeTrusted);
    EXPECT_FALSE(record.derived_key.isEmpty());
    EXPECT_GT(record.last_connected, 0);
    // Once the phone is open the page is clean for the user's return.
    EXPECT_TRUE(
        testsupport::waitFor([&] { return !intro->isShowingTrustPage() && intro->phoneViews().isEmpty(); }, Long));
}

TEST_F(IntroPageWindowTest, ARefusalShowsTheFailurePageAndReSearchReturnsToTheRadar)
{
    f.makePhone(QStringLiteral("Pixel"), QStringLiteral("WIFI-3"), ZVPhoneFolder::TransportWifiFound);
    // This phone is on the page before Pixel is noticed, so the list never holds Pixel alone. The
    // wait below therefore looks for Pixel by name and not with waitPhones.
    arrive(QStringLiteral("uuid-other"), QStringLiteral("Other"));
    ASSERT_TRUE(testsupport::waitFor([&] { return phone(QStringLiteral("Pixel")); }, Long));
    clickConnect(QStringLiteral("Pixel"));
    ASSERT_TRUE(testsupport::waitFor([&] { return intro->isShowingTrustPage(); }, Long));
    ASSERT_TRUE(zorviaPhone({QStringLiteral("trust"), QStringLiteral("Pixel"), QStringLiteral("refuse")}));
    ZVIntroTrustView *trust = intro->introTrustView();
    // The back button marks the failure page. It is the sign to wait for, because
    // isShowingTrustPage is already true while the phone is being asked.
    ASSERT_TRUE(testsupport::waitFor([&] { return !trust->backButton()->isHidden(); }, Long));
    EXPECT_TRUE(trust->cancelButton()->isHidden());
    EXPECT_TRUE(trust->infoTextField()->text().startsWith(QStringLiteral("Pixel refused to trust this computer")));
    // The phone that refused is removed from the page, while the other one is only hidden and
    // comes back with the radar.
    EXPECT_EQ(phone(QStringLiteral("Pixel")), nullptr);
    EXPECT_TRUE(phone(QStringLiteral("Other"))->isHidden());
    EXPECT_FALSE(trusted(QStringLiteral("WIFI-3")));

    trust->backButton()->click();
    EXPECT_FALSE(intro->isShowingTrustPage());
    EXPECT_FALSE(intro->wifiView()->isHidden());
    EXPECT_TRUE(intro->wifiView()->isRadarScanning());
    EXPECT_FALSE(phone(QStringLiteral("Other"))->isHidden());
    // Leaving the failure page sends no cancel, because the phone has already answered and no
    // request is waiting.
    EXPECT_FALSE(f.posted.contains(ZVIntroViewController::SendHandShakeCancelNotification));
}

// Two cancels meet here: the one on the phone leaves the trust page standing, and the one on this
// computer ends it and posts the cancel request.
TEST_F(IntroPageWindowTest, ACancelOnThePhoneClosesItsBubbleAndCancelHereSendsTheRequest)
{
    f.makePhone(QStringLiteral("Pixel"), QStringLiteral("WIFI-4"), ZVPhoneFolder::TransportWifiFound);
    ASSERT_TRUE(waitPhones({QStringLiteral("Pixel")}));
    clickConnect(QStringLiteral("Pixel"));
    ASSERT_TRUE(testsupport::waitFor([&] { return intro->isShowingTrustPage(); }, Long));
    ASSERT_TRUE(zorviaPhone({QStringLiteral("trust"), QStringLiteral("Pixel"), QStringLiteral("cancel")}));
    // The trust page looks the same before and after the phone's cancel, so the test waits for the
    // posted notification instead of a change of page.
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return f.posted.contains(QStringLiteral("ZVDeviceAccessBlockedCancelNotification")); }, Long));
    EXPECT_TRUE(intro->isShowingTrustPage());
    EXPECT_FALSE(phone(QStringLiteral("Pixel"))->isBubbleOpen());

    intro->introTrustView()->cancelButton()->click();
    EXPECT_TRUE(f.posted.contains(ZVIntroViewController::SendHandShakeCancelNotification));
    EXPECT_FALSE(intro->isShowingTrustPage());
    // Unlike a refusal, a cancel keeps the phone on the page. Its bubble stays closed until the
    // user clicks the phone.
    EXPECT_FALSE(phone(QStringLiteral("Pixel"))->isHidden());
    EXPECT_FALSE(phone(QStringLiteral("Pixel"))->isBubbleOpen());
}

TEST_F(IntroPageWindowTest, APhoneThatNeverAnswersFailsWithATimeOut)
{
    // The short limit ends with the test: left in place, a later test's
    // waiting handshake would fail in the middle of it.
    ZVWifiDeviceHandshake &handshake = ZVWifiDeviceHandshake::sharedInstance();
    // The destructor puts the old limit back on every way out, including the early return of a
    // failed ASSERT. The old value has to be read before the short one is set, or 300 would be
    // what gets restored.
    const struct RestoreTimeout
    {
        ZVWifiDeviceHandshake &handshake;
        int milliseconds;
        ~RestoreTimeout() { handshake.setAnswerTimeout(milliseconds); }
    } restore{handshake, handshake.answerTimeout()};
    handshake.setAnswerTimeout(300);
    f.makePhone(QStringLiteral("Pixel"), QStringLiteral("WIFI-5"), ZVPhoneFolder::TransportWifiFound);
    ASSERT_TRUE(waitPhones({QStringLiteral("Pixel")}));
    clickConnect(QStringLiteral("Pixel"));
    ZVIntroTrustView *trust = intro->introTrustView();
    // Both conditions are tested together. With a limit of 300 milliseconds the waiting state can
    // be over between two looks, so a separate wait for it would prove nothing more.
    ASSERT_TRUE(
        testsupport::waitFor([&] { return intro->isShowingTrustPage() && !trust->backButton()->isHidden(); }, Long));
    EXPECT_EQ(trust->infoTextField()->text(), QStringLiteral("The phone did not answer in time."));
    EXPECT_FALSE(trusted(QStringLiteral("WIFI-5")));
}

TEST_F(IntroPageWindowTest, ATrustedPhoneConnectsAtOnce)
{
    // The trust is saved before the phone exists, so the phone is already known when its handshake
    // starts.
    ZVDeviceTrustStore::sharedInstance().trustDevice(QStringLiteral("WIFI-6"), QStringLiteral("Pixel"));
    ASSERT_TRUE(ZVDeviceTrustStore::sharedInstance().save());
    f.makePhone(QStringLiteral("Pixel"), QStringLiteral("WIFI-6"), ZVPhoneFolder::TransportWifiFound);
    ASSERT_TRUE(waitPhones({QStringLiteral("Pixel")}));
    clickConnect(QStringLiteral("Pixel"));
    ASSERT_TRUE(f.waitOpened(QStringLiteral("WIFI-6"), Long));
    // The absence of this notification shows that the phone did not stop to ask its user for
    // trust.
    EXPECT_FALSE(f.posted.contains(QStringLiteral("ZVDeviceAccessBlockedNotification")));
}

// The user disconnects a phone that stays on the network and trusted: back
// on the connect page it shows as found, and connecting it opens it again
// without a new QR pairing.
TEST_F(IntroPageWindowTest, ADisconnectedPhoneStillOnTheNetworkShowsAsFoundAndConnectsAgain)
{
    // With TransportWifi a trusted phone opens without a click, which gives the test an open phone
    // to disconnect. TransportWifiFound would only put it on the radar.
    ZVDeviceTrustStore::sharedInstance().trustDevice(QStringLiteral("WIFI-D"), QStringLiteral("Pixel"));
    ASSERT_TRUE(ZVDeviceTrustStore::sharedInstance().save());
    f.makePhone(QStringLiteral("Pixel"), QStringLiteral("WIFI-D"), ZVPhoneFolder::TransportWifi);
    ASSERT_TRUE(f.waitOpened(QStringLiteral("WIFI-D"), Long));
    // The list is empty while the phone is open, so the Pixel found further down must have been
    // added after the disconnect.
    ASSERT_TRUE(intro->phoneViews().isEmpty());

    ZVLeftDeviceView *deviceView = f.window->sidebarController()->deviceView();
    ASSERT_TRUE(testsupport::waitFor([&] { return deviceView->isVisible(); }, Long));
    const QRectF eject = deviceView->ejectRect();
    // The eject rectangle is measured from the bottom of the view and the mouse event from the
    // top, so y is flipped: in a view 60 high, a middle at 45 is clicked at 15.
    QTest::mouseClick(deviceView, Qt::LeftButton, {},
                      QPointF(eject.center().x(), deviceView->height() - eject.center().y()).toPoint());
    ASSERT_EQ(f.window->client(), nullptr);
    // The disconnect brings the user back to the same page object, so intro remains valid for the
    // rest of the test.
    ASSERT_EQ(f.window->currentViewController(), intro);

    ASSERT_TRUE(waitPhones({QStringLiteral("Pixel")}));
    clickConnect(QStringLiteral("Pixel"));
    ASSERT_TRUE(f.waitOpened(QStringLiteral("WIFI-D"), Long));
    EXPECT_FALSE(f.posted.contains(QStringLiteral("ZVDeviceAccessBlockedNotification")));
}

// The network goes away in the middle of a handshake, the moment at which the page has the most to
// clean up.
TEST_F(IntroPageWindowTest, LosingTheNetworkClearsThePageWithoutACancelAndRegainingItSearchesAgain)
{
    f.makePhone(QStringLiteral("Pixel"), QStringLiteral("WIFI-7"), ZVPhoneFolder::TransportWifiFound);
    ASSERT_TRUE(waitPhones({QStringLiteral("Pixel")}));
    clickConnect(QStringLiteral("Pixel"));
    ASSERT_TRUE(testsupport::waitFor([&] { return intro->isShowingTrustPage(); }, Long));
    ASSERT_TRUE(zorviaPhone({QStringLiteral("wifi"), QStringLiteral("off")}));
    ASSERT_TRUE(testsupport::waitFor([&] { return !intro->isShowingTrustPage(); }, Long));
    EXPECT_TRUE(intro->phoneViews().isEmpty());
    EXPECT_FALSE(intro->wifiView()->hasNetwork());
    // The page gives up the handshake by itself. A cancel request is posted only when the user
    // cancels.
    EXPECT_FALSE(f.posted.contains(ZVIntroViewController::SendHandShakeCancelNotification));
    // Scans have been posted since the page opened, so the test waits for the count to grow; that
    // the notification was posted at all would say nothing.
    const int scansBefore = int(f.posted.count(QStringLiteral("StartWifiDeviceScan")));
    ASSERT_TRUE(zorviaPhone({QStringLiteral("wifi"), QStringLiteral("on")}));
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return f.posted.count(QStringLiteral("StartWifiDeviceScan")) > scansBefore; }, Long));
    EXPECT_TRUE(intro->wifiView()->hasNetwork());
    EXPECT_TRUE(intro->wifiView()->isRadarScanning());
}

// Plain widgets stand in for the cover. The page sees it by the object names and by its place in
// the same pane, with the panel inside the cover.
TEST_F(IntroPageWindowTest, NoPhoneJoinsWhileTheGreyCoverWithItsPanelLiesBesideThePage)
{
    QWidget *pane = intro->view()->parentWidget();
    auto *cover = new QWidget(pane);
    cover->setObjectName(QStringLiteral("grayView"));
    auto *panel = new QWidget(cover);
    panel->setObjectName(QStringLiteral("authInfoView"));
    cover->show();
    EXPECT_FALSE(intro->introVCDisplayed());
    arrive(QStringLiteral("uuid-1"), QStringLiteral("Phone 1"));
    // The phone is dropped, not kept for later: after the cover has gone, the same identifier has
    // to arrive again before it is shown.
    EXPECT_TRUE(intro->phoneViews().isEmpty());
    // Deleted at once and not with deleteLater, because the next line expects the cover to be
    // gone. The panel is its child and goes with it.
    delete cover;
    EXPECT_TRUE(intro->introVCDisplayed());
    arrive(QStringLiteral("uuid-1"), QStringLiteral("Phone 1"));
    EXPECT_EQ(intro->phoneViews().size(), 1);
    // Without a trust page, resetView changes nothing.
    intro->resetView();
    EXPECT_EQ(intro->phoneViews().size(), 1);
    EXPECT_FALSE(intro->isShowingTrustPage());
}

// Adds what the pairing tests share: a click on a link in the prompt, a change of the reported
// address, and the way from the link to the shown code.
class IntroPairingTest : public IntroPageWindowTest
{
protected:
    // Clicks the link in the prompt; answers where, in the field.
    std::optional<QPoint> clickLink(const QString &value)
    {
        // The prompt is one text field with several links, so the click is aimed at the rectangle
        // that the field reports for the wanted link. No value comes back when the prompt has no
        // such link.
        ZVHyperlinkTextField *field = intro->wifiView()->promptField();
        for (const ZVHyperlinkTextField::LinkInfo &link : field->hyperlinkInfos())
            if (link.url.toString() == value) {
                const QPoint at = link.rect.center().toPoint();
                QTest::mouseClick(field, Qt::LeftButton, {}, at);
                return at;
            }
        return std::nullopt;
    }
    bool clickPairingLink() { return clickLink(QStringLiteral("IPPortQRCode")).has_value(); }
    // The computer's Wi-Fi reports the address, written into the simulated
    // network as the system would report it.
    bool reportAddress(const QString &address)
    {
        // The file is read, changed and written back whole, so the other facts about the network
        // stay as they were. The wait then makes sure that the new address is in force before the
        // test goes on.
        QVariantMap network = ZVSimulatedWirelessNetwork::read(f.phones.path());
        network.insert(QStringLiteral("address"), address);
        return ZVPhoneFolder::writeJson(ZVSimulatedWirelessNetwork::networkFile(f.phones.path()), network) &&
               testsupport::waitFor([&] { return platform::WifiFacts::shared().address() == address; }, Long);
    }
    // An address this machine does not hold (reserved for documentation): the
    // Wi-Fi reported it, but nothing can listen on it, as when the interface
    // loses its address just after it was read.
    static inline const QString Unreachable = QStringLiteral("192.0.2.1");
    // The alert that says why no code can be shown, when it was the last one asked.
    bool saidWhyNoCode(qsizetype alertsBefore) const
    {
        // Exactly one alert more than before is required, so a second alert for the same click
        // fails the check too.
        const QList<platform::AlertRequest> alerts = f.prompter.askedAlerts();
        if (alerts.size() != alertsBefore + 1)
            return false;
        const platform::AlertRequest &alert = alerts.last();
        const QString prefix = QStringLiteral("This computer cannot wait for the phone at %1: ").arg(Unreachable);
        // The text has to be longer than the prefix: the alert must give a reason after the colon,
        // but the wording of the reason is left open.
        return alert.title == QStringLiteral("The pairing code cannot be shown.") &&
               alert.informative.startsWith(prefix) && alert.informative.size() > prefix.size();
    }
    // Answers null when the link was not found or no code appeared in time, so callers check the
    // result before using it.
    ZVQRPopViewController *openCode()
    {
        if (!clickPairingLink())
            return nullptr;
        if (!testsupport::waitFor([&] { return intro->wifiView()->connectContent() != nullptr; }, Long))
            return nullptr;
        return intro->wifiView()->connectContent();
    }
};

TEST_F(IntroPairingTest, APhoneThatScansTheCodeFromThePopoverOpensTrusted)
{
    // TransportNone keeps the phone off both the cable and the found list, so the scanned code is
    // its only way in.
    f.makePhone(QStringLiteral("Pixel"), QStringLiteral("WIFI-QR"), ZVPhoneFolder::TransportNone);
    ZVQRPopViewController *code = openCode();
    ASSERT_NE(code, nullptr);
    const quint16 port = intro->wifiView()->listener()->port();
    EXPECT_EQ(code->content(), QStringLiteral("127.0.0.1:%1").arg(port));
    EXPECT_TRUE(intro->wifiView()->connectQRPopover()->isShown());
    // The user's phone reads the code from the screen.
    const QString shot = f.phones.filePath(QStringLiteral("code.png"));
    // The picture is taken of the whole popover window, so the tool has to find and read the code
    // as drawn, not a text handed to it.
    ASSERT_TRUE(code->window()->grab().save(shot));
    ASSERT_TRUE(zorviaPhone({QStringLiteral("scan"), QStringLiteral("Pixel"), QStringLiteral("--image"), shot}))
        << lastOutput.toStdString();
    ASSERT_TRUE(f.waitOpened(QStringLiteral("WIFI-QR"), Long));
    EXPECT_TRUE(trusted(QStringLiteral("WIFI-QR")));
    EXPECT_FALSE(intro->wifiView()->connectQRPopover()->isShown());
    // Once a phone has paired, the popover closes and the port is given up.
    EXPECT_FALSE(intro->wifiView()->listener()->isListening());
}

// A code holds the address it was made for, so after a change of address it would send a phone to
// the wrong place. It turns grey, and the user asks for a new one.
TEST_F(IntroPairingTest, AnAddressChangeGreysTheCodeAndRefreshListensOnANewPort)
{
    ZVQRPopViewController *code = openCode();
    ASSERT_NE(code, nullptr);
    const QString first = code->content();
    ASSERT_TRUE(zorviaPhone({QStringLiteral("wifi"), QStringLiteral("change")}));
    ASSERT_TRUE(testsupport::waitFor([&] { return code->isInvalid(); }, Long));
    EXPECT_FALSE(code->hintTF()->isHidden());
    EXPECT_FALSE(code->qrClickBtn()->isHidden());
    // The old listener ends together with the code, before the user refreshes.
    EXPECT_FALSE(intro->wifiView()->listener()->isListening());
    code->qrClickBtn()->click();
    EXPECT_FALSE(code->isInvalid());
    EXPECT_TRUE(code->hintTF()->isHidden());
    EXPECT_NE(code->content(), first);
    // The changed address is another loopback address, so a listener can really be opened on it.
    EXPECT_TRUE(code->content().startsWith(QStringLiteral("127.0.1.1:")));
    EXPECT_TRUE(intro->wifiView()->listener()->isListening());
    // Closing the popover ends the listener.
    intro->wifiView()->connectQRPopover()->close();
    EXPECT_FALSE(intro->wifiView()->listener()->isListening());
}

TEST_F(IntroPairingTest, WhenNothingCanListenOnTheAddressTheLinkSaysWhyAndShowsNoCode)
{
    ASSERT_TRUE(reportAddress(Unreachable));
    const qsizetype before = f.prompter.askedAlerts().size();
    // The address is already the unreachable one when the link is clicked, so the very first
    // attempt to listen fails.
    ASSERT_TRUE(clickPairingLink());
    EXPECT_TRUE(saidWhyNoCode(before));
    EXPECT_EQ(intro->wifiView()->connectContent(), nullptr);
    EXPECT_FALSE(intro->wifiView()->listener()->isListening());
}

TEST_F(IntroPairingTest, ARefreshThatCannotListenSaysWhyAndKeepsTheCodeGrey)
{
    ZVQRPopViewController *code = openCode();
    ASSERT_NE(code, nullptr);
    ASSERT_TRUE(reportAddress(Unreachable));
    ASSERT_TRUE(testsupport::waitFor([&] { return code->isInvalid(); }, Long));
    // Counted after the code has turned grey, so only an alert asked by the refresh is measured.
    const qsizetype before = f.prompter.askedAlerts().size();
    code->qrClickBtn()->click();
    EXPECT_TRUE(saidWhyNoCode(before));
    // A failed refresh leaves the code grey with its button in place, so the user can try again.
    EXPECT_TRUE(code->isInvalid());
    EXPECT_FALSE(code->qrClickBtn()->isHidden());
    EXPECT_FALSE(intro->wifiView()->listener()->isListening());
}

TEST_F(IntroPairingTest, WithoutWifiTheLinkShowsTheAlertAndNoCode)
{
    ASSERT_TRUE(zorviaPhone({QStringLiteral("wifi"), QStringLiteral("off")}));
    // Two separate waits: the shared facts lose the address, and the page hears that the network
    // has gone. The page may follow later than the facts.
    ASSERT_TRUE(testsupport::waitFor([] { return !platform::WifiFacts::shared().address().has_value(); }, Long));
    ASSERT_TRUE(testsupport::waitFor([&] { return !intro->wifiView()->hasNetwork(); }, Long));
    // The prompt is hidden off the network; the handler is what a click reaches.
    const qsizetype before = f.prompter.askedAlerts().size();
    // The answer false means that no code came up; when a code is already shown, the same call
    // answers true.
    EXPECT_FALSE(intro->wifiView()->hyperlinkTextFieldDidClickLinkWithEvent(intro->wifiView()->promptField(),
                                                                            QStringLiteral("IPPortQRCode"), nullptr));
    ASSERT_EQ(f.prompter.askedAlerts().size(), before + 1);
    EXPECT_EQ(f.prompter.askedAlerts().last().title,
              QStringLiteral("Please turn on Wi-Fi on this computer and join a network first."));
    EXPECT_EQ(intro->wifiView()->connectContent(), nullptr);
}

TEST_F(IntroPairingTest, AClickWhileTheCodeIsShownChangesNothing)
{
    ZVQRPopViewController *code = openCode();
    ASSERT_NE(code, nullptr);
    const QString shown = code->content();
    EXPECT_TRUE(intro->wifiView()->hyperlinkTextFieldDidClickLinkWithEvent(intro->wifiView()->promptField(),
                                                                           QStringLiteral("IPPortQRCode"), nullptr));
    // The same content object with the same text shows that the second click neither built a new
    // popover nor moved the listener to another port.
    EXPECT_EQ(intro->wifiView()->connectContent(), code);
    EXPECT_EQ(code->content(), shown);
}

// Where a popover's arrow points and where the popover lies, on the screen
// in top-left coordinates.
struct ShownPopover
{
    QPointF tip;
    QRectF frame;
};

// Finds the arrow window around a popover's content. No value comes back for null content, for
// content in another kind of window, or for a popover that is not visible.
std::optional<ShownPopover> shownPopover(QWidget *content)
{
    auto *window = content ? qobject_cast<ZVArrowPopoverWindow *>(content->window()) : nullptr;
    if (!window || !window->isVisible() || !window->popoverWindowFrame())
        return std::nullopt;
    const qreal screenHeight = ZVArrowPopoverWindow::screenSpaceHeight();
    // The window's own frame counts y from the bottom of the screen, so its topLeft is the lower
    // left corner there, and the attachment point is added to it. The sum is flipped afterwards:
    // on a screen 800 high, a tip at 300 becomes 500.
    const QPointF tip = window->frame().topLeft() + window->popoverWindowFrame()->attachmentPoint();
    // The tip needs the flip, while geometry comes from Qt and is already in top-left coordinates.
    return ShownPopover{QPointF(tip.x(), screenHeight - tip.y()), QRectF(window->geometry())};
}

struct PlacementCase
{
    const char *name;
    QStringList languages;
    QString link;
    // From the click to the middle of the rectangle's lower edge, top-left,
    // and the rectangle's size.
    QPointF offset;
    QSizeF size;
};

class IntroPopoverPlacementTest : public IntroPairingTest, public ::testing::WithParamInterface<PlacementCase>
{
protected:
    // The language choice is global, so it is reset for the tests that follow. A destructor does
    // this even when the test stopped at a failed ASSERT.
    ~IntroPopoverPlacementTest() override { ZVPreferredLanguage::setPreferredLanguages({}); }
};

// The popover hangs from the lower edge of its rectangle when the screen has
// room below; otherwise it takes another edge of the same rectangle. It
// stays on the screen.
TEST_P(IntroPopoverPlacementTest, ThePopoverPointsAtAnEdgeOfItsRectangleAroundTheClick)
{
    // Set before the click, because the position of the links and the expected offset both depend
    // on the language of the prompt.
    ZVPreferredLanguage::setPreferredLanguages(GetParam().languages);
    const bool connectCode = GetParam().link == QStringLiteral("IPPortQRCode");
    const auto at = clickLink(GetParam().link);
    ASSERT_TRUE(at.has_value());
    ZVIntroWifiView *view = intro->wifiView();
    ZVPopover *popover = connectCode ? view->connectQRPopover() : view->downloadQRPopover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(testsupport::waitFor([&] { return popover->isShown(); }, Long));
    const auto shown = shownPopover(popover->contentViewController());
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(popover->contentViewController()->size(), connectCode ? QSize(275, 383) : QSize(160, 160));
    // In English, a click at 600, 300 on the screen puts the lower edge's middle at 602.5, 310.
    // With the connect code's size of 275 by 383, the rectangle then runs from 465 to 740 across
    // and from -73 to 310 down.
    const QPointF lower = view->promptField()->mapToGlobal(QPointF(*at) + GetParam().offset);
    const QSizeF size = GetParam().size;
    const QRectF rect(lower.x() - size.width() / 2, lower.y() - size.height(), size.width(), size.height());
    // Half a pixel is allowed in each direction, because the window lies on whole pixels while the
    // rectangle's middle may not.
    const auto atTip = [&](const QPointF &point) {
        return std::abs(shown->tip.x() - point.x()) <= 0.5 && std::abs(shown->tip.y() - point.y()) <= 0.5;
    };
    const QRectF screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Decides whether there is room below. With the lower edge at 310, a popover 400 high and a
    // screen ending at 800, 710 fits and it must hang below; from 500 it would reach 900, so
    // another edge is expected.
    if (lower.y() + shown->frame.height() <= screen.bottom() + 1) {
        EXPECT_TRUE(atTip(lower)) << "the lower edge's middle";
        EXPECT_GE(shown->frame.top(), lower.y() - 0.5);
    } else {
        // Without room below, the test accepts the middle of the top, left or right edge and
        // leaves the choice among them to the popover.
        EXPECT_TRUE(atTip({rect.center().x(), rect.top()}) || atTip({rect.left(), rect.center().y()}) ||
                    atTip({rect.right(), rect.center().y()}))
            << "another edge's middle";
    }
    // Holds for either placement. One pixel on each side is allowed for rounding.
    EXPECT_TRUE(screen.adjusted(-1, -1, 1, 1).contains(shown->frame));
}

// The Simplified Chinese cases expect an offset of 20 and the others 10. In the second case
// English follows as a further language, so the first language in the list is the one that must
// decide.
INSTANTIATE_TEST_SUITE_P(Languages, IntroPopoverPlacementTest,
                         ::testing::Values(PlacementCase{"connect code in English",
                                                         {QStringLiteral("en-US")},
                                                         QStringLiteral("IPPortQRCode"),
                                                         {2.5, 10},
                                                         {275, 383}},
                                           PlacementCase{"connect code in Simplified Chinese",
                                                         {QStringLiteral("zh-Hans-CN"), QStringLiteral("en-US")},
                                                         QStringLiteral("IPPortQRCode"),
                                                         {2.5, 20},
                                                         {275, 383}},
                                           PlacementCase{"connect code in Traditional Chinese",
                                                         {QStringLiteral("zh-Hant-TW")},
                                                         QStringLiteral("IPPortQRCode"),
                                                         {2.5, 10},
                                                         {275, 383}},
                                           PlacementCase{"download code in Simplified Chinese",
                                                         {QStringLiteral("zh-Hans-CN")},
                                                         QStringLiteral("APKQRCode"),
                                                         {2, 20},
                                                         {160, 160}}),
                         testsupport::CaseName());

} // namespace
