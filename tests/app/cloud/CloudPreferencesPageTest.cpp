// The cloud page in the real preferences window, tried as a new user would
// against the fake cloud: the open-service panel, the login-service sheet and
// its three ways out, the login sheet taking its place, a login that fills
// the account view (picture from the server, nick name, phone), the account
// pages in the browser over https, and the logout sheet's Cancel and OK.
#include "CloudLoginTestSheet.h"
#include "CloudPaneTestSupport.h"

#include "cloud/ZVCloudAccountManager.h"
#include "platform/NotificationCenter.h"
#include "preferences/ZVPreferenceController.h"
#include "support/TestSupport.h"

#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using cloudtest::CloudPane;
using testsupport::waitFor;

// Records the notifications of one name.
class Recorder
{
public:
    // Hears only what is posted after it is made, so a test creates it before the action it
    // watches. The handler keeps this, and the QObject member rules out copying, so that pointer
    // can't end up meaning another object.
    explicit Recorder(const QString &name)
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            &m_owner, name, nullptr, [this](const platform::Notification &n) { posts.append(n.userInfo); });
    }
    QList<QVariantMap> posts;

private:
    QObject m_owner;
};

// Selecting everything first makes the typed text replace what the field held. An empty text sends
// no keys and leaves the old content.
void type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Each test gets its own pane and so its own fake server. The preferences window exists only after
// pane.controller() has been called; before that preferences() is null, and prefsWindow() and
// pageHeight() must not be used.
class CloudPreferencesPageTest : public ::testing::Test
{
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs against a server
    // that didn't start.
    void SetUp() override { ASSERT_TRUE(pane.harness().started()) << qPrintable(pane.harness().error()); }

    QMainWindow *prefsWindow() { return pane.preferences()->window(); }
    int pageHeight() { return pane.preferences()->contentSubview()->height(); }
    // Builds the page if needed, then clicks. The controller is read straight after the click, so
    // it has to be created within the click handler. This works only while the open-service panel
    // is the page's content.
    ZVPreferenceCloudLoginServiceViewController *openService()
    {
        pane.controller().openServiceView()->openCloudSvrBtn()->click();
        return pane.controller().loginService();
    }

    CloudPane pane{CloudPane::Host::PreferencesWindow};
};

} // namespace

TEST_F(CloudPreferencesPageTest, ANewUserSeesTheOpenServicePanelAndItsButtonOpensTheLoginServiceSheet)
{
    ZVPreferenceCloudController &page = pane.controller();
    ASSERT_NE(page.openServiceView(), nullptr);
    EXPECT_TRUE(page.openServiceView()->isVisible());
    // The account view doesn't exist before a login; it is null, not merely hidden.
    EXPECT_EQ(page.cloudConfigView(), nullptr);
    EXPECT_EQ(page.view()->size(), QSize(460, 220));
    // The window's content area has to follow the page's height, here 220 for the open-service
    // panel and 250 once the account view is shown.
    EXPECT_EQ(pageHeight(), 220);
    EXPECT_EQ(pane.preferences()->selectedIdentifier(), QStringLiteral("Orvello Cloud"));

    ZVPreferenceCloudLoginServiceViewController *service = openService();
    ASSERT_NE(service, nullptr);
    QDialog *sheet = service->loginServiceWindow();
    ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), prefsWindow());
    EXPECT_EQ(service->view()->size(), QSize(420, 497));
    EXPECT_EQ(pane.sheets(), QList<QDialog *>{sheet});
}

TEST_F(CloudPreferencesPageTest, RegisterOpensTheRegistrationPageOverHttpsAndEndsTheSheet)
{
    Recorder cancels(ZVCloudCancelLogin);
    ZVPreferenceCloudLoginServiceViewController *service = openService();
    service->view()->registerBtn()->click();
    EXPECT_EQ(pane.openedInBrowser(),
              QList<QUrl>{QUrl(pane.url(QStringLiteral("web"), QStringLiteral("/#/register")))});
    EXPECT_FALSE(service->loginServiceWindow()->isVisible());
    EXPECT_TRUE(pane.sheets().isEmpty());
    // Nothing changes until a login succeeds.
    EXPECT_TRUE(pane.controller().openServiceView()->isVisible());
    EXPECT_EQ(pageHeight(), 220);
    // Leaving through Register is not a cancel, so observers of the cancel notification must hear
    // nothing. The recorder was made before the sheet opened so that an early post would be caught
    // as well.
    EXPECT_TRUE(cancels.posts.isEmpty());
}

TEST_F(CloudPreferencesPageTest, CancelAndEscapeEndTheLoginServiceSheetAndOnlyAnnounceTheCancel)
{
    Recorder cancels(ZVCloudCancelLogin);
    ZVPreferenceCloudLoginServiceViewController *first = openService();
    first->view()->cancelBtn()->click();
    EXPECT_FALSE(first->loginServiceWindow()->isVisible());
    EXPECT_EQ(cancels.posts.size(), 1);

    // Each click makes a new sheet; Escape ends it as Cancel does.
    ZVPreferenceCloudLoginServiceViewController *second = openService();
    EXPECT_NE(second, first);
    // The key goes to the sheet's window, so the test waits until that is on screen.
    ASSERT_TRUE(waitFor([&] { return second->loginServiceWindow()->isVisible(); }));
    QTest::keyClick(second->loginServiceWindow(), Qt::Key_Escape);
    EXPECT_FALSE(second->loginServiceWindow()->isVisible());
    // The recorder has counted since the start: one post from the Cancel button and one from
    // Escape. A second post for either would make this 3 or more.
    EXPECT_EQ(cancels.posts.size(), 2);
    EXPECT_TRUE(pane.openedInBrowser().isEmpty());
    EXPECT_TRUE(pane.controller().openServiceView()->isVisible());
    EXPECT_FALSE(ZVCloudAccountManager::hasLogin());
}

TEST_F(CloudPreferencesPageTest, LoggingInThroughTheSheetsFillsTheAccountViewWithPictureNameAndPhone)
{
    ZVPreferenceCloudLoginServiceViewController *service = openService();
    // One click both ends the service sheet and creates the login controller, which is why
    // loginVC() is read only afterwards.
    service->view()->loginBtn()->click();
    // The login sheet takes the service sheet's place: one sheet at a time.
    ZVPreferenceCloudLoginViewController *login = pane.controller().loginVC();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(service->loginServiceWindow()->isVisible());
    ASSERT_TRUE(waitFor([&] { return login->loginWindow()->isVisible(); }));
    EXPECT_EQ(pane.sheets(), QList<QDialog *>{login->loginWindow()});
    EXPECT_EQ(login->loginWindow()->parentWidget(), prefsWindow());
    EXPECT_EQ(login->view()->size(), QSize(420, 540));

    type(login->view()->phoneTF()->field1(), ZVFakeCloudDemoAccount::kCellPhone);
    type(login->view()->passwordTF()->field1(), ZVFakeCloudDemoAccount::kPassword);
    // click() does nothing on a disabled button, so without this check a rejected input would show
    // up only as a timeout in the wait below.
    ASSERT_TRUE(login->view()->loginBtn()->isEnabled());
    login->view()->loginBtn()->click();
    ASSERT_TRUE(pane.harness().waitForEvent(ZVFetchUserInfoSuccess, 15000));
    // No waiting here or for the account view: by the time the event has been seen, the sheet must
    // be closed and the page switched.
    EXPECT_FALSE(login->loginWindow()->isVisible());

    ZVCloudConfigView *account = pane.controller().cloudConfigView();
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(account->isVisible());
    EXPECT_FALSE(pane.controller().openServiceView()->isVisible());
    EXPECT_EQ(pageHeight(), 250);
    EXPECT_EQ(account->nickTF()->text(), ZVFakeCloudDemoAccount::kNickName);
    EXPECT_EQ(account->phoneTF()->text(), ZVFakeCloudDemoAccount::kCellPhone);
    // The picture comes from the server, in place of the placeholder.
    const QImage served = QImage::fromData(ZVFakeCloudDemoAccount::avatarPNG());
    // The placeholder is an image with a name, and the name turns empty once the downloaded
    // picture replaces it. The picture arrives separately from the profile, so it needs a wait of
    // its own.
    ASSERT_TRUE(waitFor([&] { return account->avatarView()->imageName().isEmpty(); }, 15000));
    // QImage compares pixels only between equal formats, so both sides are converted to the same
    // one.
    EXPECT_EQ(account->avatarView()->image().convertToFormat(QImage::Format_ARGB32),
              served.convertToFormat(QImage::Format_ARGB32));
    EXPECT_FALSE(account->syncQuipnoteBtn()->isChecked());
    EXPECT_TRUE(account->notSyncedLabel()->isVisible());
}

TEST_F(CloudPreferencesPageTest, TheAccountDetailsButtonAndThePictureOpenTheInformationPageOverHttps)
{
    // Here the login comes before the page is built, so the page has to find the stored login and
    // start with the account view.
    ASSERT_TRUE(pane.loginAsDemo());
    ZVCloudConfigView *account = pane.controller().cloudConfigView();
    ASSERT_NE(account, nullptr);
    account->changeUserInfoBtn()->click();
    QTest::mouseClick(account->avatarView(), Qt::LeftButton);
    const QUrl information(pane.url(QStringLiteral("web"), QStringLiteral("/account/#/information")));
    // Exactly two entries: the first from the button, the second from the picture. A picture that
    // called back on press and again on release would add a third.
    EXPECT_EQ(pane.openedInBrowser(), (QList<QUrl>{information, information}));
    EXPECT_EQ(information.scheme(), QStringLiteral("https"));
}

TEST_F(CloudPreferencesPageTest, CancelInTheLogoutSheetKeepsTheLoginAndOkLogsOut)
{
    ASSERT_TRUE(pane.loginAsDemo());
    // Planted so that Cancel has a sync setting to keep and OK has one to remove; otherwise the
    // later check on this key could pass without anything being deleted.
    cloudtest::groupDefaults().setObjectForKey(1, QStringLiteral("ZVCloudSyncQuipnoteCount"));
    // Taken before the sheet opens, so that the comparison after Cancel covers everything the
    // login stored.
    const QStringList keysBefore = cloudtest::CloudAccountHarness::storedLoginKeys();
    ZVPreferenceCloudController &page = pane.controller();
    page.cloudConfigView()->exitLoginBtn()->click();
    ZVPreferenceCloudLogoutViewController *logout = page.logoutVC();
    ASSERT_NE(logout, nullptr);
    QDialog *sheet = logout->logoutWindow();
    ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->parentWidget(), prefsWindow());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(logout->view()->size(), QSize(420, 228));

    // Drops the events of the login. The exact comparison near the end then also proves that
    // Cancel posted nothing and OK posted a single logout event.
    pane.harness().clearEvents();
    logout->view()->cancelBtn()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(ZVCloudAccountManager::hasLogin());
    EXPECT_EQ(cloudtest::CloudAccountHarness::storedLoginKeys(), keysBefore);
    EXPECT_TRUE(cloudtest::groupDefaults().containsKey(QStringLiteral("ZVCloudSyncQuipnoteCount")));
    EXPECT_TRUE(page.cloudConfigView()->isVisible());

    // The second presentation reuses the controller, its view and its window.
    page.cloudConfigView()->exitLoginBtn()->click();
    // Unlike the login-service sheet, which is made anew on each click, this one has to be the
    // same object, so the pointers taken earlier stay usable for the OK click.
    EXPECT_EQ(page.logoutVC(), logout);
    EXPECT_EQ(logout->logoutWindow(), sheet);
    ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
    logout->view()->okBtn()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(ZVCloudAccountManager::hasLogin());
    // The account keys are checked as well as the sync ones, so that the next login doesn't
    // inherit the state of the old account.
    for (const char *key : {"ZVCloudUserID", "ZVCloudSyncQuipnotesState", "ZVCloudSyncQuipnoteTime",
                            "ZVCloudSyncQuipnoteCount", "ZVCloudSyncQuipnoteErrCode"})
        EXPECT_FALSE(cloudtest::groupDefaults().containsKey(QString::fromLatin1(key))) << key;
    EXPECT_EQ(pane.harness().events(), QStringList{ZVLogoutSuccess});
    // The page is back at the open-service panel, and the account view is gone.
    EXPECT_TRUE(page.openServiceView()->isVisible());
    // The open-service panel is back at once, but the old account view may go a little later,
    // hence the wait.
    EXPECT_TRUE(waitFor([&] { return page.cloudConfigView() == nullptr; }));
    EXPECT_EQ(pageHeight(), 220);
}

TEST_F(CloudPreferencesPageTest, LoggingInAgainAfterALogoutBuildsANewAccountViewFromTheStoredState)
{
    ASSERT_TRUE(pane.loginAsDemo());
    ZVPreferenceCloudController &page = pane.controller();
    // A QPointer turns null when the view is deleted, so the wait below can see the deletion
    // without touching a dead object.
    QPointer<ZVCloudConfigView> first = page.cloudConfigView();
    // The answer has to be queued before the click, because the alert is answered while the click
    // is still being handled.
    pane.prompter().queueAlertAnswer(0);
    first->syncQuipnoteBtn()->click();
    // The switch must really be on before the logout; otherwise finding it off in the second view
    // would prove nothing.
    ASSERT_TRUE(first->syncQuipnoteBtn()->isChecked());
    // Posting the notification logs out without the sheet, so the page has to react to the
    // notification itself.
    platform::NotificationCenter::defaultCenter().post(ZVCloudLogout);
    ASSERT_TRUE(waitFor([&] { return first.isNull(); }));

    // The manager stores the switch off at each login; the new view shows that.
    ASSERT_TRUE(pane.loginAsDemo());
    ZVCloudConfigView *second = page.cloudConfigView();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->syncQuipnoteBtn()->isChecked());
    EXPECT_FALSE(second->quipnoteHintBar()->isVisible());
    EXPECT_TRUE(second->notSyncedLabel()->isVisible());
}

TEST_F(CloudPreferencesPageTest, ALoginWhileAnotherPageIsShownLeavesThatPageInPlace)
{
    // The page is built first and then left for another one, so it exists and can hear about the
    // login while it is off screen.
    ZVPreferenceCloudController &page = pane.controller();
    pane.preferences()->displayViewForIdentifierAnimate(QStringLiteral("General"), false);
    QWidget *general = pane.preferences()->currentView();
    const QSize generalSize = pane.preferences()->contentSubview()->size();
    ASSERT_TRUE(pane.loginAsDemo());
    // The page switched its content but stays off screen until it is chosen.
    EXPECT_NE(page.cloudConfigView(), nullptr);
    EXPECT_EQ(pane.preferences()->currentView(), general);
    EXPECT_FALSE(page.view()->isVisible());
    // The cloud page's content grows from 220 to 250 in the background, and that must not resize
    // the window under the General page.
    EXPECT_EQ(pane.preferences()->contentSubview()->size(), generalSize);
    pane.preferences()->displayViewForIdentifierAnimate(QStringLiteral("Orvello Cloud"), false);
    EXPECT_TRUE(page.cloudConfigView()->isVisible());
    // The new height takes effect when the page is chosen again.
    EXPECT_EQ(pageHeight(), 250);
}
