// The device error pages in the real window, reached by opening simulated
// phones whose device information fails with a code: each page comes up
// over the grey cover, a retry once the phone is fixed loads it, a retry
// while it is still broken brings the page back ready to retry, "Back To
// Home" leaves the page beneath as it was, a second error reuses cover and
// panel, and the connect-a-phone page beneath gains no phone.

#include "app/window/WindowTestSupport.h"

#include "Utils/ZVPreferredLanguage.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVCustomDrawBGView.h"
#include "connect/ZVIntroViewController.h"
#include "platform/Localization.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "support/CaseName.h"
#include "window/TDMasterAuthInfoView.h"
#include "window/ZVGrayCoverView.h"
#include "zorviacore/ZVDeviceTrustStore.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace windowtest;

namespace {

// One serial ties the simulated phone, the trust entry for wifi and the window's open device
// together, so they must all use this constant.
const QString Serial = QStringLiteral("DEVERR-1");

// Page titles are compared after translation, so the expected text goes through the same lookup.
// The keys are read as UTF-8 because one of them contains a curly apostrophe.
QString L(const char *key)
{
    return platform::L(QString::fromUtf8(key));
}

// The fixture gives this to the window so that a request to stop adb processes does nothing, and a
// test run leaves the adb processes of the machine alone.
class NoAdbStopping : public TDMasterWindowController::AdbStopper
{
public:
    void stopAdbProcesses() override {}
};

class DeviceErrorWindowTest : public ::testing::Test
{
protected:
    // The member f is constructed before this body runs, so the window already exists when the
    // language is set. Fixing the language keeps the texts independent of the system's own
    // setting.
    DeviceErrorWindowTest()
    {
        ZVPreferredLanguage::setPreferredLanguages({QStringLiteral("en-US")});
        f.window->setAdbStopper(std::make_shared<NoAdbStopping>());
        f.window->window()->resize(1036, 687);
    }
    // The language preference is set through a static call and outlives the fixture, so it is
    // cleared here to keep it from leaking into later tests.
    ~DeviceErrorWindowTest() override { ZVPreferredLanguage::setPreferredLanguages({}); }

    // A phone plugged in over the transport whose device information fails
    // with the code from the start.
    QString plugInFailing(qint64 code, const QString &transport = ZVPhoneFolder::TransportUSB)
    {
        const QString path = f.makePhone(QStringLiteral("P1"), Serial, ZVPhoneFolder::TransportNone);
        ZVPhoneFolder(path).setFault(ZVPhoneFolder::DeviceInfoFault, code);
        f.startWatching();
        ZVPhoneFolder(path).setTransport(transport);
        return path;
    }
    bool waitForPage(const char *title)
    {
        return testsupport::waitFor(
            [&] {
                // The error check comes first, so the panel is not touched until a page is up. The
                // enabled button matters as well: a retry disables it, so a page still busy
                // retrying does not count as ready.
                return f.window->isShowingDeviceError() && f.window->authInfoView()->titleValue() == L(title) &&
                       f.window->authInfoView()->authYesButton()->isEnabled();
            },
            10000);
    }
    TDMasterAuthInfoView *panel() const { return f.window->authInfoView(); }
    // The same button serves every page. With code 3 it retries the phone, while with code 5 it
    // goes back to the page beneath.
    void click() { QTest::mouseClick(panel()->authYesButton(), Qt::LeftButton); }

    WindowFixture f;
};

struct OpenCase
{
    friend void PrintTo(const OpenCase &c, std::ostream *os) { *os << c.what; }
    const char *what;
    qint64 code;
    const char *transport;
    const char *title;
};

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class DeviceErrorOpenTest : public DeviceErrorWindowTest, public ::testing::WithParamInterface<OpenCase>
{
};

} // namespace

TEST_P(DeviceErrorOpenTest, AFailingPhoneShowsThePageOfItsCodeOverTheCover)
{
    const OpenCase c = GetParam();
    if (QString::fromUtf8(c.transport) == ZVPhoneFolder::TransportWifi)
        ZVDeviceTrustStore::sharedInstance().trustDevice(Serial, QStringLiteral("P1"));
    plugInFailing(c.code, QString::fromUtf8(c.transport));
    ASSERT_TRUE(waitForPage(c.title));
    // The phone stays open, not loaded, under the cover.
    EXPECT_EQ(f.window->serialNumber(), Serial);
    EXPECT_EQ(f.window->sidebarController()->client(), nullptr);
    ZVGrayCoverView *cover = f.window->grayView();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->isVisible());
    // The cover must span the whole right-hand area, so that no part of the page beneath can be
    // seen or clicked.
    EXPECT_EQ(cover->geometry(), f.window->rightBaseView()->rect());
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_FALSE(cover->isLoading());
}

// The titles are lookup keys and must match the strings in use letter for letter, odd spellings
// included. Code 14 appears twice because a code without a page of its own gets its title from the
// transport.
INSTANTIATE_TEST_SUITE_P(Codes, DeviceErrorOpenTest,
                         ::testing::Values(OpenCase{"unauthorized", 3, "usb", "Auth your device"},
                                           OpenCase{"not supported", 5, "usb", "Sorry, Your Phone Is Not Supported"},
                                           OpenCase{"unknown sources", 7, "usb",
                                                    "Unknow source apk can not be installed"},
                                           OpenCase{"certificate", 8, "usb", "Apk certificate is inconsistent"},
                                           OpenCase{"outdated", 11, "usb", "Zorvia is outdated"},
                                           OpenCase{"cannot launch", 16, "usb", "Can’t Launch Transfer Service"},
                                           OpenCase{"handshake failed", 18, "usb", "Handshake failed"},
                                           OpenCase{"handshake dropped", 19, "usb", "Handshake connection dropped"},
                                           OpenCase{"phone app too old", 40, "usb", "Apk version is low"},
                                           OpenCase{"application too old", 41, "usb", "App version is low"},
                                           OpenCase{"another code over usb", 14, "usb", "Re-plugin your device"},
                                           OpenCase{"another code over wifi", 14, "wifi", "Wifi session is closed"}),
                         testsupport::CaseName());

TEST_F(DeviceErrorWindowTest, ARetryAfterTheFaultEndsRemovesCoverAndPanelAndLoadsThePhone)
{
    const QString path = plugInFailing(3);
    ASSERT_TRUE(waitForPage("Auth your device"));
    TDMasterAuthInfoView *shown = panel();

    // The fault has to be gone before the click, because the retry asks the phone for its
    // information again.
    ZVPhoneFolder(path).clearFaults();
    click();
    ASSERT_TRUE(
        testsupport::waitFor([&] { return f.window->sidebarController()->client() == f.window->client(); }, 10000));
    EXPECT_EQ(f.window->grayView(), nullptr);
    EXPECT_FALSE(f.window->isShowingDeviceError());
    // The panel waits, out of the window, for a later page.
    EXPECT_EQ(panel(), shown);
    // The window keeps the pointer to the panel although the panel has no parent now, so the cover
    // can go away without taking the panel with it.
    EXPECT_EQ(shown->parentWidget(), nullptr);
    EXPECT_TRUE(f.window->rightBaseView()->findChildren<TDMasterAuthInfoView *>().isEmpty());
}

TEST_F(DeviceErrorWindowTest, ARetryWhileTheFaultLastsShowsThePageAgainReadyToRetry)
{
    plugInFailing(3);
    ASSERT_TRUE(waitForPage("Auth your device"));
    TDMasterAuthInfoView *shown = panel();
    ZVGrayCoverView *cover = f.window->grayView();
    // The first page has already posted the notification awaited below. Without this clearing, the
    // wait would succeed at once on that old entry.
    f.posted.clear();

    click();
    // Checked straight after the click with no waiting, so the button must be disabled and the
    // gear started by the click itself, before the phone has answered.
    EXPECT_FALSE(shown->authYesButton()->isEnabled());
    EXPECT_TRUE(shown->authGear()->isAnimating());
    // The phone answers with the same code: the same page, on the same
    // panel and cover, ready to be tried again.
    ASSERT_TRUE(
        testsupport::waitFor([&] { return f.posted.contains(TDMasterWindowController::ZVShowAuthInfoView); }, 10000));
    EXPECT_EQ(panel(), shown);
    EXPECT_EQ(f.window->grayView(), cover);
    EXPECT_EQ(shown->titleValue(), L("Auth your device"));
    EXPECT_TRUE(shown->authYesButton()->isEnabled());
    EXPECT_FALSE(shown->authGear()->isAnimating());
    EXPECT_EQ(f.window->sidebarController()->client(), nullptr);
}

TEST_F(DeviceErrorWindowTest, ASecondErrorReusesCoverAndPanelAndShowsItsQRCode)
{
    const QString path = plugInFailing(3);
    ASSERT_TRUE(waitForPage("Auth your device"));
    TDMasterAuthInfoView *shown = panel();
    ZVGrayCoverView *cover = f.window->grayView();
    EXPECT_TRUE(shown->apkQrcodeBodorView()->isHidden());

    // Changing the fault while the first page is up makes the retry fail in a different way. The
    // new title then tells the second page from the first one.
    ZVPhoneFolder(path).setFault(ZVPhoneFolder::DeviceInfoFault, 40);
    click();
    ASSERT_TRUE(waitForPage("Apk version is low"));
    EXPECT_EQ(panel(), shown);
    EXPECT_EQ(f.window->grayView(), cover);
    EXPECT_TRUE(shown->apkQrcodeBodorView()->isVisible());
    EXPECT_EQ(shown->qrcodeImage().size(), QSize(512, 512));
    // Counting the children catches a second panel or cover stacked on the first, which the
    // pointer comparisons above would not notice.
    EXPECT_EQ(cover->findChildren<TDMasterAuthInfoView *>().size(), 1);
    EXPECT_EQ(f.window->rightBaseView()->findChildren<ZVGrayCoverView *>().size(), 1);
}

TEST_F(DeviceErrorWindowTest, BackToHomeLeavesTheConnectPageBeneathAsItWasAndItGainsNoPhone)
{
    select(row(QStringLiteral("SidebarTandemo"), QStringLiteral("ZVIntroViewController")));
    auto *intro =
        qobject_cast<ZVIntroViewController *>(f.window->managedViewControllerWithURL(QStringLiteral("SidebarTandemo")));
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(f.window->currentViewController(), intro);
    // Empties the connect page first, so that a phone name found later can only have been added
    // while the error page was up.
    intro->removeAllPhoneView();
    const QRect before = intro->view()->geometry();

    plugInFailing(5);
    ASSERT_TRUE(waitForPage("Sorry, Your Phone Is Not Supported"));
    // Under the cover the connect page is untouched and lists no phone.
    EXPECT_EQ(f.window->currentViewController(), intro);
    EXPECT_TRUE(intro->phoneNames().isEmpty());
    // Forgets the selections made so far, so the check at the end shows that leaving the error
    // page selects nothing anew.
    f.selections.urls.clear();

    click();
    // There is no wait here: going back asks nothing of the phone, so the cover must be gone as
    // soon as the click returns.
    EXPECT_EQ(f.window->grayView(), nullptr);
    EXPECT_FALSE(f.window->isShowingDeviceError());
    EXPECT_EQ(f.window->currentViewController(), intro);
    EXPECT_TRUE(intro->view()->isVisible());
    EXPECT_EQ(intro->view()->geometry(), before);
    EXPECT_TRUE(intro->phoneNames().isEmpty());
    EXPECT_TRUE(f.selections.urls.isEmpty());
}

TEST_F(DeviceErrorWindowTest, ALostHeartBeatShowsTheConnectionLostPageAndBackToHomeTakesItAway)
{
    f.startWatching();
    const QString path = f.makePhone(QStringLiteral("P1"), Serial, ZVPhoneFolder::TransportUSB);
    // Unlike the other tests, the phone opens normally first and fails afterwards. The page is the
    // one that a code without its own page shows over usb, and here the window no longer has a
    // client.
    ASSERT_TRUE(f.waitOpened(Serial));
    ZVPhoneFolder(path).setFault(QStringLiteral("heartbeatLost"), true);
    ASSERT_TRUE(waitForPage("Re-plugin your device"));
    EXPECT_EQ(f.window->client(), nullptr);
    EXPECT_EQ(panel()->linkURL(), TDMasterWindowController::usbHelpURL());
    click();
    EXPECT_EQ(f.window->grayView(), nullptr);
    EXPECT_EQ(f.window->currentURL(), QStringLiteral("SidebarTandemo"));
}

namespace {

// Writes the whole window for review.
QString saveWindow(TDMasterWindowController *window, const QString &name)
{
    // Lets pending layout and paint events finish, so that the picture shows the page in its final
    // state.
    QCoreApplication::processEvents();
    const QString folder = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    return window->window()->grab().save(path) ? path : QString();
}

} // namespace

TEST_F(DeviceErrorWindowTest, PagesWithAndWithoutAQRCodeAreWrittenForReview)
{
    const QString path = plugInFailing(40);
    ASSERT_TRUE(waitForPage("Apk version is low"));
    EXPECT_FALSE(saveWindow(f.window, QStringLiteral("device-error-qrcode.png")).isEmpty());

    ZVPhoneFolder(path).setFault(ZVPhoneFolder::DeviceInfoFault, 3);
    // Reloads directly instead of clicking the button. The title awaited next differs from the
    // current one, so the wait cannot be satisfied by the page already showing.
    f.window->_reloadDevice();
    ASSERT_TRUE(waitForPage("Auth your device"));
    EXPECT_FALSE(saveWindow(f.window, QStringLiteral("device-error-authorize.png")).isEmpty());
}
