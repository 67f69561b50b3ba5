#pragma once
// The login sheet: a window-modal dialog over the window it is begun on, whose
// content is the login form (ZVCloudLoginView). It signs in with a phone
// number (dialling prefix, a space, the digits) or an e-mail address and a
// password, with a captcha once the service asks for one, or through the
// WeChat, Weibo and QQ web pages; it turns the service's error numbers into
// field hints and alerts, and ends itself on success. Cancel ends it and
// posts "ZVCloudCancelLogin".
//
// Guarantees:
// - one login request at a time: the login button is disabled until the
//   manager's end callback, which comes back on the main thread;
// - with the network unreachable no request is made (unknown reachability
//   counts as reachable);
// - the captcha picture is fetched only from an https address, on a session
//   of its own with the "Device-Id" header and a time-out, and never leaves
//   the user without a way to enter one: a captcha request while the row is
//   still hidden fetches the picture again;
// - each web login makes a random state of its own and acts only on a
//   main-frame callback whose scheme, host, port and path are the provider's
//   callback address and whose state is that one; anything else counts as a
//   callback without a code. Addresses are logged without query or fragment;
// - callbacks that arrive after the sheet is gone do nothing.
// Main thread only.

#include "cloud/login/ZVCloudLoginView.h"
#include "cloud/login/ZVLoginWebView.h"
#include "cloud/login/ZVPRCountrySelectViewController.h"
#include "network/ZVNetworkAgent.h"

#include <QDialog>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

inline const QString ZVCloudCancelLogin = QStringLiteral("ZVCloudCancelLogin");

class ZVPreferenceCloudLoginViewController : public QObject,
                                             public ZVAccountFieldDelegate,
                                             public ZVPasswordFieldDelegate,
                                             public ZVLoginWebViewDelegate
{
    Q_OBJECT
public:
    // The web-login providers: 0 WeChat, 1 Weibo, 2 QQ.
    enum OAuthType { OAuthWechat = 0, OAuthWeibo = 1, OAuthQQ = 2 };
    struct OAuthProvider
    {
        OAuthType type;
        QString platform;     // sent to the account service
        QString clientID;     // also sent as the platform id
        QString callbackPath; // on the account web host
        QString hostKey;      // configuration key of the authorize host
        QString authorizePath;
    };
    static const OAuthProvider &provider(OAuthType type);

    explicit ZVPreferenceCloudLoginViewController(QObject *parent = nullptr);
    ~ZVPreferenceCloudLoginViewController() override;

    ZVCloudLoginView *view() const { return m_view; }
    // The sheet window, made on first use around the form's current size.
    QDialog *loginWindow();
    // Begins the sheet on the window; the handler gets the dialog's result when it ends.
    void beginSheetCompletionHandler(QWidget *window, std::function<void(int)> completionHandler = {});
    void endSheet();
    void cancel();
    void login();
    void makeFirstResponder();
    void switchLoginMethod();

    void showCaptchaWithUrl(const QString &url);
    void refreshCaptcha();
    void refreshLoginBtnState();

    void chooseCountry();
    // The anchor of the country popover, in the sheet window's bottom-left space.
    QPointF windowPointForCountryBtn(QWidget *button) const;
    ZVPRCountrySelectViewController *countrySelVC() const { return m_countrySelVC; }

    QString countryCode() const { return m_countryCode; }
    QString countryNameEn() const { return m_countryNameEn; }
    QString captchaURL() const { return m_captchaURL; }

    ZVNetworkAgent *netAgent() const { return m_netAgent; }
    void setNetAgent(ZVNetworkAgent *agent) { m_netAgent = agent; }

    // Whether the network is reachable now; the shell's answer by default.
    static void setReachabilitySource(std::function<bool()> source); // empty: the shell's
    static bool networkReachable();
    // Time-out of a captcha picture fetch.
    static constexpr int kCaptchaTimeoutMilliseconds = 15000;

    // Web logins.
    void wechatLogin();
    void weiboLogin();
    void qqLogin();
    // The authorize address of an attempt with the given state.
    static QUrl authorizeURL(OAuthType type, const QString &state);
    // "https://" + the account web host + the provider's callback path.
    static QUrl callbackURL(OAuthType type);
    static QVariantMap parseQueryString(const QString &query);
    QWidget *oauthWindow(OAuthType type) const;
    ZVLoginWebView *webview() const { return m_webview.get(); }
    // The state of the running attempt (empty when none).
    QString oauthState() const { return m_oauthState; }

    // ZVAccountFieldDelegate, ZVPasswordFieldDelegate
    void accountFieldTextDidChange(QObject *field) override;
    void accountFieldEnterAction(ZVAccountField *input) override;
    void accountFieldEndEditing(QObject *field) override;
    void passwordFieldTextDidChange(ZVPasswordField *input) override;
    void passwordFieldEnterAction(ZVPasswordField *input) override;

    // ZVLoginWebViewDelegate
    void webViewDidStartProvisionalLoad(ZVLoginWebView *webView, const QUrl &url) override;
    void webViewDidReceiveServerRedirect(ZVLoginWebView *webView, const QUrl &target) override;
    void webViewDecidePolicyForNavigation(ZVLoginWebView *webView, const QUrl &url) override;

private:
    void handleLoginResult(const QVariantMap &result);
    void markField(ZVOneLineInputField *input, const QString &key);
    void fetchCaptcha(const QString &url, std::function<void(bool ok, const QByteArray &body)> done);
    void changeCountry(QObject *object);
    bool phoneIsValid(const QString &phone) const;

    void startOAuth(OAuthType type);
    void showNoNetworkAlert();
    // The callback of the running attempt, when the address is one.
    bool isCallbackOfAttempt(const QUrl &url) const;
    void beginOAuth(OAuthType type, const QUrl &url);
    void closeOAuthWindow(OAuthType type);
    void requestTicketWithCode(OAuthType type, const QString &code);
    void processTicketResponse(const QVariantMap &response);
    void showUnbindingAlert();
    void showLoginErrorAlert();
    void showOAuthExceptionWithType(OAuthType type);

    QPointer<QWidget> m_mainWindow;
    QPointer<QDialog> m_loginWindow;
    QString m_countryCode = QStringLiteral("+86");
    QString m_countryNameEn;
    QPointer<QWidget> m_oauthWindows[3];
    std::unique_ptr<ZVLoginWebView> m_webview;
    OAuthType m_oauthType = OAuthWechat;
    QString m_oauthState;
    QPointer<ZVPRCountrySelectViewController> m_countrySelVC;
    QNetworkAccessManager *m_session = nullptr;
    QString m_captchaURL;
    QPointer<ZVNetworkAgent> m_netAgent;
    QPointer<ZVCloudLoginView> m_view;
};
