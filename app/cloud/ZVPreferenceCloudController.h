#pragma once
// The cloud page of the preferences window ("Orvello Cloud"). Logged out
// (no user id above 0 in "ZVCloudUserID") it shows the open-service panel,
// 460 x 220 points; logged in the account view, 460 x 250 points, built
// afresh for each login. Each switch posts "ZVPreferenceRefreshView" with
// the page's view, and the preferences window refits itself to it. The
// content changes only at creation, on ZVLoginSuccess and on
// ZVLogoutSuccess.
//
// The page owns the sheets of the cloud account: the login-service sheet (a
// new one per click), the login sheet (a new one per request) and the logout
// sheet (made once), each a window-modal dialog on the preferences window.
// Only one is ever shown: a request for the login sheet or for registration
// ends every sheet of the window first.
//
// The voice-note sync switch asks before it turns sync on (Cancel stores
// nothing and sets it back off), stores the new value in the app-group
// settings ("ZVCloudSyncQuipnotesState") and then posts
// "ZVCloudSyncQuipnotesSwitchChanged" {"state": the value}; each such post is
// recorded as the usage event "A400008" {"func": 5}. The voice-note
// plug-in's "ZVCloudSyncQuipnotesStateChanged" {"state": 1} shows the
// syncing hint, {"state": 2} reads the count and time of the last sync again.
//
// The view owns the controller. Main thread only.

#include "cloud/ZVCloudConfigView.h"
#include "cloud/ZVCloudOpenServiceView.h"
#include "cloud/ZVPreferenceCloudLoginServiceViewController.h"
#include "cloud/ZVPreferenceCloudLogoutViewController.h"
#include "cloud/login/ZVPreferenceCloudLoginViewController.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <QSize>

class ZVPreferenceCloudController : public QObject
{
    Q_OBJECT
public:
    static inline const QString ZVPreferenceRefreshView = QStringLiteral("ZVPreferenceRefreshView");
    static inline const QString ZVCloudSyncQuipnotesSwitchChanged = QStringLiteral("ZVCloudSyncQuipnotesSwitchChanged");
    static inline const QString ZVCloudSyncQuipnotesStateChanged = QStringLiteral("ZVCloudSyncQuipnotesStateChanged");
    static inline const QString kSyncSwitchEventID = QStringLiteral("A400008");
    static constexpr QSize kLoggedInSize{460, 250};
    static constexpr QSize kLoggedOutSize{460, 220};
    static constexpr QSize kLoginServiceSheetSize{420, 497};
    static constexpr QSize kLoginSheetSize{420, 540};
    static constexpr QSize kLogoutSheetSize{420, 228};

    // Makes the page's view, which owns the controller from then on.
    ZVPreferenceCloudController();
    ~ZVPreferenceCloudController() override;

    // Gives the preferences window this page: one controller, made when the
    // window first builds its pages and kept with its view.
    static void installInPreferences();

    QWidget *view() const { return m_view; }
    ZVCloudConfigView *cloudConfigView() const { return m_cloudConfigView; }
    void setCloudConfigView(ZVCloudConfigView *view);
    ZVCloudOpenServiceView *openServiceView() const { return m_openServiceView; }
    ZVPreferenceCloudLoginViewController *loginVC() const { return m_loginVC; }
    ZVPreferenceCloudLoginServiceViewController *loginService() const { return m_loginService; }
    ZVPreferenceCloudLogoutViewController *logoutVC() const { return m_logoutVC; }

    void refreshServiceView();
    void showConfigView();
    void showOpenServiceView();
    void refreshUserInfoDisplay();
    void refreshQNSyncState();
    // The last voice-note sync ("ZVCloudSyncQuipnoteTime", seconds since
    // 1970, absent as 0) as "yyyy-MM-dd HH:mm:ss" in the local zone, written
    // the same whatever the user's locale.
    static QString qnSyncTimeString();

    // Actions.
    void syncQuipnoteBtnPress();
    void openCloudService();
    void logout();

    // Notification handlers.
    void login(const platform::Notification &notification);
    void registerAcc(const platform::Notification &notification);
    void cancel(const platform::Notification &notification);
    void fetchUserInfoSuccess(const platform::Notification &notification);
    void loginSuccess(const platform::Notification &notification);
    void logoutSuccess(const platform::Notification &notification);
    void syncQuipnoteSwitchChanged(const platform::Notification &notification);
    void syncQuipnoteStateChanged(const platform::Notification &notification);

    // Ends every sheet shown on the page's window.
    void endSheet();

private:
    // The account view is the page's shown content.
    bool configViewIsPlaced() const;
    // Hides what the page shows, gives it the size and announces that.
    void clearContentForSize(const QSize &size);
    // Shows one content over the whole page.
    void placeContent(QWidget *content);
    // The window the sheets go on.
    QWidget *sheetWindow() const;

    QPointer<QWidget> m_view;
    QPointer<ZVCloudOpenServiceView> m_openServiceView;
    QPointer<ZVCloudConfigView> m_cloudConfigView;
    QPointer<ZVPreferenceCloudLoginViewController> m_loginVC;
    QPointer<ZVPreferenceCloudLoginServiceViewController> m_loginService;
    QPointer<ZVPreferenceCloudLogoutViewController> m_logoutVC;
};
