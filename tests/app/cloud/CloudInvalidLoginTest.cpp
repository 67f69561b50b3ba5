// The invalid-login road: the voice-note helper leaves error 4, 24 or 44 and
// reports the end of a sync; the main window logs the user out and half a
// second later shows the invalid-login window, whose OK opens the
// preferences on the cloud page (now the open-service panel). Cancel and the
// window's close button only close it.
#include "CloudAccountHarness.h"
#include "CloudPaneTestSupport.h"
#include "app/window/WindowTestSupport.h"

#include "cloud/ZVInvalidTokenWindow.h"
#include "platform/Localization.h"
#include "preferences/ZVPreferenceController.h"
#include "support/CaseName.h"

#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testsupport::waitFor;

// Takes a signed-in main window from a sync error code to the cloud page of the preferences, then
// tests the prompt window by itself. The road test logs in, installs the cloud page, starts the
// delegate's observers and empties the recorded events, in that order, so that what is recorded
// afterwards stems from the sync notification. The remaining tests build the prompt directly,
// without a login or main window, to check how it closes and where it is placed. The preferences
// controller and the notification center are shared instances, so state can outlive a test unless
// it is reset.
struct ErrorCase
{
    const char *name;
    int errCode;
};

class InvalidLoginRoadTest : public ::testing::TestWithParam<ErrorCase>
{
protected:
    // The preferences controller is a shared instance: a window left open or a page factory left
    // set would carry over into the next case.
    void TearDown() override
    {
        ZVPreferenceController::sharedPrefsWindowController()->window()->close();
        ZVPreferenceController::setCloudPageFactory({});
    }

    // Members are destroyed in reverse order, so the window fixture goes first, while the account
    // harness still exists.
    cloudtest::CloudAccountHarness harness;
    windowtest::WindowFixture f;
};

} // namespace

TEST_P(InvalidLoginRoadTest, TheHelpersErrorLogsOutAndTheWindowsOkLeadsToTheCloudPage)
{
    ASSERT_TRUE(harness.started()) << qPrintable(harness.error());
    const auto login =
        harness.passwordLogin(ZVFakeCloudDemoAccount::kMail, ZVFakeCloudDemoAccount::kPassword, /*phone=*/false);
    ASSERT_EQ(login.result.value(QStringLiteral("success")).toInt(), 1);
    ASSERT_TRUE(harness.waitForEvent(ZVFetchUserInfoSuccess));
    ZVPreferenceCloudController::installInPreferences();
    f.delegate->observeNotifications();
    // The login has already recorded events of its own. Without clearing them, the comparison with
    // a list holding just ZVLogoutSuccess would fail, as could the exact count of posted
    // notifications.
    harness.clearEvents();
    f.posted.clear();

    // The code has to be stored before the post, because the notification carries only the state
    // and not the error.
    cloudtest::groupDefaults().setObjectForKey(GetParam().errCode, QStringLiteral("ZVCloudSyncQuipnoteErrCode"));
    platform::NotificationCenter::defaultCenter().post(ZVPreferenceCloudController::ZVCloudSyncQuipnotesStateChanged,
                                                       nullptr, {{QStringLiteral("state"), 2}});
    // Logged out at once, the window only after its delay.
    EXPECT_EQ(harness.events(), QStringList{ZVLogoutSuccess});
    EXPECT_FALSE(ZVCloudAccountManager::hasLogin());
    // Checked straight after the post, with no wait in between: this is what shows that the prompt
    // is delayed while the logout is not.
    EXPECT_EQ(f.window->invalidTokenWindow(), nullptr);
    // The pointer is null until the prompt is created, so it is tested before isVisible() is
    // called on it. The 5000 ms limit leaves ample room beyond the half-second delay.
    ASSERT_TRUE(
        waitFor([&] { return f.window->invalidTokenWindow() && f.window->invalidTokenWindow()->isVisible(); }, 5000));
    ZVInvalidTokenWindow *prompt = f.window->invalidTokenWindow();
    EXPECT_EQ(prompt->size(), QSize(471, 174));
    EXPECT_TRUE(prompt->windowTitle().isEmpty());
    EXPECT_EQ(prompt->view()->title()->text(), platform::L(QStringLiteral("Preference.Cloud.InvalidToken")));

    prompt->okButton()->click();
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_EQ(f.posted.count(ZVCloudJumpToLogin), 1);
    ZVPreferenceController *preferences = ZVPreferenceController::sharedPrefsWindowController();
    ASSERT_TRUE(waitFor([&] { return preferences->window()->isVisible(); }));
    EXPECT_EQ(preferences->selectedIdentifier(), platform::L(QStringLiteral("Orvello Cloud")));
    QWidget *shown = preferences->currentView();
    ASSERT_NE(shown, nullptr);
    // The empty name matches a child of any name, and the search stops at direct children, so the
    // page must sit immediately inside the shown view.
    auto *page = shown->findChild<ZVPreferenceCloudController *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->openServiceView()->isVisible());
    // The account has been logged out by now, so the page must offer the service panel and have no
    // configuration view.
    EXPECT_EQ(page->cloudConfigView(), nullptr);
    EXPECT_EQ(preferences->contentSubview()->height(), 220);
}

INSTANTIATE_TEST_SUITE_P(HelperErrors, InvalidLoginRoadTest,
                         ::testing::Values(ErrorCase{"Code4", 4}, ErrorCase{"Code24", 24}, ErrorCase{"Code44", 44}),
                         testsupport::CaseName());

// How the user leaves the window, and whether that asks for the login page.
struct LeaveCase
{
    const char *name;
    std::function<void(ZVInvalidTokenWindow &)> leave;
    // The exact number of ZVCloudJumpToLogin posts expected, so a double post on OK fails just as
    // a missing one does.
    int jumps;
};

class InvalidTokenWindowTest : public ::testing::TestWithParam<LeaveCase>
{
};

TEST_P(InvalidTokenWindowTest, EveryWayOutClosesTheWindowAndOnlyOkAsksForTheLoginPage)
{
    // The observer below increments this by reference, so it has to outlive the window whose
    // buttons trigger the post.
    int jumps = 0;
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(&owner, ZVCloudJumpToLogin, nullptr,
                                                              [&](const platform::Notification &n) {
                                                                  // Posted once the window has closed.
                                                                  EXPECT_EQ(n.object, nullptr);
                                                                  ++jumps;
                                                              });
    ZVInvalidTokenWindow window(QRectF(683, 408, 471, 174));
    window.show();
    // Waiting until the window is really on screen makes the later isVisible() check prove that it
    // was closed, not that it had yet to appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    GetParam().leave(window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(jumps, GetParam().jumps);
    // The window is kept by its owner after closing.
    EXPECT_FALSE(window.testAttribute(Qt::WA_DeleteOnClose));
}

INSTANTIATE_TEST_SUITE_P(Ways, InvalidTokenWindowTest,
                         ::testing::Values(LeaveCase{"Ok", [](ZVInvalidTokenWindow &w) { w.okButton()->click(); }, 1},
                                           LeaveCase{"Cancel",
                                                     [](ZVInvalidTokenWindow &w) { w.cancelButton()->click(); }, 0},
                                           LeaveCase{"CloseButton", [](ZVInvalidTokenWindow &w) { w.close(); }, 0}),
                         testsupport::CaseName());

TEST(InvalidTokenWindowPlacementTest, TheWindowIsTitledClosableAndPlacedFromTheScreensBottomLeft)
{
    ZVInvalidTokenWindow window(QRectF(683, 408, 471, 174));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Comparing with the helper shows that the window uses it; the branch below checks the
    // helper's own arithmetic. On a 1920 x 1080 screen the top edge is 1080 - 408 - 174 = 498,
    // giving QRect(683, 498, 471, 174). A screen under 1154 wide or 582 high cannot hold that
    // position, so there the frame just has to lie inside the available area.
    const QRect expected = ZVInvalidTokenWindow::screenGeometryForContentRect(QRectF(683, 408, 471, 174));
    EXPECT_EQ(window.geometry(), expected);
    EXPECT_EQ(expected.size(), QSize(471, 174));
    // Where the screen has room, the content's bottom edge is 408 points above the screen's.
    if (screen.height() >= 408 + 174 && screen.width() >= 683 + 471)
        EXPECT_EQ(expected, QRect(683, screen.height() - 408 - 174, 471, 174));
    else
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(expected));
}
