// The WeChat, Weibo and QQ logins of the login sheet: the provider's authorize
// page in a window of its own, the callback caught in the web view, the code
// exchanged for a ticket and the ticket logged in through the manager.
#include "cloud/login/ZVPreferenceCloudLoginViewController.h"

#include "Utils/ZVLogger.h"
#include "Views/ZVWindowPlacement.h"
#include "cloud/ZVCloudAccountManager.h"
#include "network/ZVNetworkAgent.h"
#include "network/ZVNetworkConfig.h"
#include "network/ZVThirdOAuthRequest.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"

#include <QRandomGenerator>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// 128 random bits in hexadecimal: the state of one web-login attempt.
QString newState()
{
    // Left uninitialized because the next call overwrites all 16 bytes.
    QByteArray bytes(16, Qt::Uninitialized);
    // The range is read as four 32-bit words, so the byte count has to stay a multiple of 4 for
    // the whole array to be filled.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes.data()),
                                         reinterpret_cast<quint32 *>(bytes.data() + bytes.size()));
    // 16 bytes become 32 characters out of 0-9 and a-f. None of them needs escaping, so the state
    // goes into the authorize query as it is and can be compared with the still encoded callback
    // query in beginOAuth().
    return QString::fromLatin1(bytes.toHex());
}

// The list is empty both when no path is configured and when nothing in PEM form can be read from
// the path; callers cannot tell the two apart.
QList<QSslCertificate> trustedCertificates()
{
    const QString path = ZVNetworkConfig::configValue(ZVNetworkConfig::kTrustedCertificateKey);
    return path.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(path, QSsl::Pem);
}

// The web logins' "login failed" alert with OK and Cancel; the button chosen.
int runWebLoginFailedAlert(const QString &informativeKey)
{
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    alert.title = platform::L(QStringLiteral("Preference.Cloud.VKHint.LoginFailed"));
    alert.informative = platform::L(informativeKey);
    // The order counts: showUnbindingAlert() takes index 0 as OK.
    alert.buttons = {platform::L(QStringLiteral("OK")), platform::L(QStringLiteral("Cancel"))};
    return platform::Prompter::current().runAlert(alert).buttonIndex;
}

int defaultPort(const QUrl &url)
{
    return url.port(url.scheme().compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0 ? 80 : 443);
}

} // namespace

const ZVPreferenceCloudLoginViewController::OAuthProvider &
ZVPreferenceCloudLoginViewController::provider(OAuthType type)
{
    // The rows are looked up by enum value, so they have to stay in the order of OAuthType: 0, 1,
    // 2. The table is built once, on the first call, and the references handed out stay valid
    // after that.
    static const OAuthProvider providers[3] = {
        {OAuthWechat, QStringLiteral("wechat"), QStringLiteral("wx2d6b1e5a07c3f8b9"),
         QStringLiteral("/v2/oauth/callback/wechat"), QStringLiteral("ZVWechatAuthorizeHost"),
         QStringLiteral("/connect/qrconnect")},
        {OAuthWeibo, QStringLiteral("weibo"), QStringLiteral("4703826150"), QStringLiteral("/v2/oauth/callback/weibo"),
         QStringLiteral("ZVWeiboAuthorizeHost"), QStringLiteral("/oauth2/authorize")},
        {OAuthQQ, QStringLiteral("qq"), QStringLiteral("536870942"), QStringLiteral("/v2/oauth/callback/qq"),
         QStringLiteral("ZVQQAuthorizeHost"), QStringLiteral("/oauth2.0/authorize")},
    };
    return providers[type];
}

QUrl ZVPreferenceCloudLoginViewController::callbackURL(OAuthType type)
{
    return ZVCloudLoginView::accountWebURL(provider(type).callbackPath);
}

// Puts the address together from the configured protocol and host, the provider's path and a query
// that differs by provider. startOAuth() has already turned away an empty host before it calls
// this.
QUrl ZVPreferenceCloudLoginViewController::authorizeURL(OAuthType type, const QString &state)
{
    const OAuthProvider &p = provider(type);
    const QString callback = callbackURL(type).toString();
    QString query;
    switch (type) {
    case OAuthWeibo:
        query =
            QStringLiteral("client_id=%1&redirect_uri=%2&response_type=code&state=%3").arg(p.clientID, callback, state);
        break;
    case OAuthWechat:
        query = QStringLiteral("appid=%1&redirect_uri=%2&response_type=code&scope=snsapi_login&state=%3")
                    .arg(p.clientID, QString::fromLatin1(QUrl::toPercentEncoding(callback, "/?")), state);
        break;
    case OAuthQQ:
        query =
            QStringLiteral("client_id=%1&redirect_uri=%2&response_type=code&state=%3").arg(p.clientID, callback, state);
        break;
    }
    const QString host = ZVNetworkConfig::configValue(p.hostKey);
    // Strict mode gives an invalid URL for a malformed address instead of quietly repairing it.
    return QUrl(ZVNetworkConfig::sharedConfig().protocol() + host + p.authorizePath + QLatin1Char('?') + query,
                QUrl::StrictMode);
}

// Splits at "&" and then at the first "=" of each piece, without percent-decoding. For example
// "a=1&b=&c&=x&d=y=z" gives a="1", b="" and d="y=z"; "c" and "=x" are dropped. When a name comes
// twice the later value wins.
QVariantMap ZVPreferenceCloudLoginViewController::parseQueryString(const QString &query)
{
    if (query.isEmpty())
        return {};
    QVariantMap result;
    for (const QString &piece : query.split(QLatin1Char('&'))) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        // A piece without "=" has no value and is left out.
        if (equals <= 0)
            continue;
        result.insert(piece.left(equals), piece.mid(equals + 1));
    }
    return result;
}

// Null until an attempt of this type opens a window, and again as soon as the attempt is closed or
// replaced, even though the widget itself is deleted a little later.
QWidget *ZVPreferenceCloudLoginViewController::oauthWindow(OAuthType type) const
{
    return m_oauthWindows[type];
}

void ZVPreferenceCloudLoginViewController::wechatLogin()
{
    ZVLogger::debug(QStringLiteral("wechatLogin:"));
    startOAuth(OAuthWechat);
}

void ZVPreferenceCloudLoginViewController::weiboLogin()
{
    ZVLogger::debug(QStringLiteral("weiboLogin:"));
    startOAuth(OAuthWeibo);
}

void ZVPreferenceCloudLoginViewController::qqLogin()
{
    ZVLogger::debug(QStringLiteral("qqLogin:"));
    startOAuth(OAuthQQ);
}

void ZVPreferenceCloudLoginViewController::showNoNetworkAlert()
{
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    alert.title = platform::L(QStringLiteral("Preference.Cloud.NoNetwork"));
    alert.buttons = {platform::L(QStringLiteral("OK"))};
    platform::Prompter::current().runAlert(alert);
}

// Checks first and tears down afterwards: when the network, the host or the web engine is missing
// it returns before touching an attempt that is already open. Past the checks, one attempt
// replaces any other, whatever its provider.
void ZVPreferenceCloudLoginViewController::startOAuth(OAuthType type)
{
    if (!networkReachable()) {
        showNoNetworkAlert();
        return;
    }
    const QString host = ZVNetworkConfig::configValue(provider(type).hostKey);
    if (host.isEmpty()) {
        ZVLogger::warning(QStringLiteral("no web login: %1 names no host").arg(provider(type).hostKey));
        return;
    }
    if (const QString reason = ZVLoginWebView::unavailableReasonKey(); !reason.isEmpty()) {
        ZVLogger::warning(QStringLiteral("no web login: the web engine cannot run in this process"));
        runWebLoginFailedAlert(reason);
        return;
    }
    // The previous attempt, if any, is over: its window and view go.
    if (m_webview)
        m_webview->setDelegate(nullptr);
    // The pointers are cleared by hand because deleteLater() only takes effect back in the event
    // loop, and until then a QPointer would still show the old window.
    for (QPointer<QWidget> &window : m_oauthWindows) {
        if (window)
            window->deleteLater();
        window = nullptr;
    }
    m_webview.reset();

    // Type and state are stored before anything loads, since the web view callbacks compare
    // addresses against both.
    m_oauthType = type;
    m_oauthState = newState();
    const QUrl request = authorizeURL(type, m_oauthState);

    auto *window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("ZVOAuthWindow-%1").arg(provider(type).platform));
    // Closing the window by hand only hides it; deletion is left to closeOAuthWindow(), the next
    // startOAuth() or the destructor.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(800, 800);
    ZVWindowPlacement::placeOver(window, m_loginWindow ? static_cast<QWidget *>(m_loginWindow) : m_mainWindow.data());
    m_oauthWindows[type] = window;

    m_webview = ZVLoginWebView::create(QRect(0, 0, 800, 400), trustedCertificates());
    if (!m_webview) {
        window->deleteLater();
        m_oauthWindows[type] = nullptr;
        showLoginErrorAlert();
        return;
    }
    // Set before loadRequest() so that the first load start is already reported here.
    m_webview->setDelegate(this);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the content view a child of the window and stretches it over the whole 800
    // by 800, whatever size it was created with. Deleting the window therefore deletes the content
    // view too.
    layout->addWidget(m_webview->webContentView());
    m_webview->loadRequest(request);
    window->show();
    window->raise();
    window->activateWindow();
}

// Compares the address only; code and state in the query are left to beginOAuth(). Scheme and host
// ignore case, while the path has to match exactly. An empty state means no attempt is waiting, so
// a callback reported a second time is turned down here.
bool ZVPreferenceCloudLoginViewController::isCallbackOfAttempt(const QUrl &url) const
{
    if (m_oauthState.isEmpty())
        return false;
    const QUrl callback = callbackURL(m_oauthType);
    return url.scheme().compare(callback.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(callback.host(), Qt::CaseInsensitive) == 0 && defaultPort(url) == defaultPort(callback) &&
           url.path() == callback.path();
}

void ZVPreferenceCloudLoginViewController::webViewDidStartProvisionalLoad(ZVLoginWebView *webView, const QUrl &url)
{
    ZVLogger::debug(QStringLiteral("webView = %1").arg(ZVNetworkAgent::loggableURL(url)));
    if (webView != m_webview.get())
        return;
    // The page web engine reports a load start and a server redirect in
    // either order; whichever sees the callback first ends the web part.
    if (isCallbackOfAttempt(url))
        beginOAuth(m_oauthType, url);
}

void ZVPreferenceCloudLoginViewController::webViewDidReceiveServerRedirect(ZVLoginWebView *webView, const QUrl &target)
{
    if (webView == m_webview.get() && isCallbackOfAttempt(target))
        beginOAuth(m_oauthType, target);
}

// Handles a refusal on the Weibo page: a callback with error=access_denied ends the attempt
// quietly, with no ticket request and no exception log. Other callbacks are left to the load start
// and redirect methods.
void ZVPreferenceCloudLoginViewController::webViewDecidePolicyForNavigation(ZVLoginWebView *webView, const QUrl &url)
{
    if (webView != m_webview.get() || m_oauthType != OAuthWeibo || !isCallbackOfAttempt(url))
        return;
    const QUrlQuery query(url);
    if (!query.queryItems().isEmpty() &&
        query.queryItemValue(QStringLiteral("error")) == QLatin1String("access_denied")) {
        // With the state gone, a load start or redirect for the same address no longer counts as a
        // callback, so beginOAuth() is not run for it.
        m_oauthState.clear();
        closeOAuthWindow(OAuthWeibo);
    }
}

// Detaches the web view first, so that stopping and closing report nothing more to this
// controller. With a window present, the view outlives this call and goes with the window; without
// one, it is deleted at once by the reset at the end.
void ZVPreferenceCloudLoginViewController::closeOAuthWindow(OAuthType type)
{
    if (m_webview) {
        m_webview->stopLoading();
        m_webview->setDelegate(nullptr);
    }
    if (QWidget *window = m_oauthWindows[type]) {
        window->close();
        // The engine may still be inside a callback of this view; let it return first.
        window->deleteLater();
        m_oauthWindows[type] = nullptr;
        if (m_webview) {
            // Ownership passes from the unique_ptr to the lambda, which deletes the view once the
            // window is destroyed. The connection has no context object, so it still runs if this
            // controller is gone by then.
            ZVLoginWebView *released = m_webview.release();
            QObject::connect(window, &QObject::destroyed, [released] { delete released; });
        }
    }
    m_webview.reset();
}

void ZVPreferenceCloudLoginViewController::beginOAuth(OAuthType type, const QUrl &url)
{
    // The query is taken fully encoded, so an escaped "&" inside a value stays escaped and does
    // not split the piece.
    const QVariantMap query = parseQueryString(url.query(QUrl::FullyEncoded));
    const QString code = query.value(QStringLiteral("code")).toString();
    // Has to be compared before the state is cleared: afterwards a callback without any state
    // would match the empty string.
    const bool rightState = query.value(QStringLiteral("state")).toString() == m_oauthState;
    // One callback per attempt.
    m_oauthState.clear();
    closeOAuthWindow(type);
    if (!query.isEmpty() && !code.isEmpty() && rightState)
        requestTicketWithCode(type, code);
    else
        showOAuthExceptionWithType(type);
}

// Exchanges the code for a ticket. The agent is the one set on this controller, or the shared one
// when that is null or has been destroyed.
void ZVPreferenceCloudLoginViewController::requestTicketWithCode(OAuthType type, const QString &code)
{
    const OAuthProvider &p = provider(type);
    const ZVThirdOAuthRequest request(p.platform, p.clientID, code);
    ZVNetworkAgent *agent = m_netAgent ? m_netAgent.data() : &ZVNetworkAgent::sharedNetworkAgent();
    agent->addRequestWithCompletionBlockSuccessFailure(
        request,
        {this,
         [this](QNetworkReply *, const QVariant &response) {
             // Only a map can be read as an answer; any other type of response ends in the same
             // alert as a failed request.
             if (response.typeId() == QMetaType::QVariantMap) {
                 processTicketResponse(response.toMap());
             } else {
                 ZVLogger::debug(QStringLiteral("bad response = %1").arg(QString::fromLatin1(response.typeName())));
                 showLoginErrorAlert();
             }
         }},
        {this, [this](QNetworkReply *, const platform::Error &error) {
             ZVLogger::debug(QStringLiteral("request error = %1").arg(error.description()));
             showLoginErrorAlert();
         }});
}

// Goes through three gates in order: a nonzero errno is an error, a state_code that is not empty
// asks the user to bind a phone, and only then are ticket and secret used to log in. A missing
// errno reads as 0 and passes the first gate.
void ZVPreferenceCloudLoginViewController::processTicketResponse(const QVariantMap &response)
{
    if (response.value(QStringLiteral("errno")).toLongLong() != 0) {
        ZVLogger::debug(
            QStringLiteral("response error = %1").arg(response.value(QStringLiteral("errno")).toLongLong()));
        showLoginErrorAlert();
        return;
    }
    const QVariantMap data = response.value(QStringLiteral("data")).toMap();
    if (!data.value(QStringLiteral("state_code")).toString().isEmpty()) {
        showUnbindingAlert();
        return;
    }
    // The user name is empty because ticket and secret stand in for the account here.
    ZVCloudAccountManager::shareInstance()->loginWithTicketAndSecretUserNameThirdPlatformAndEndBlk(
        data.value(QStringLiteral("ticket")).toString(), data.value(QStringLiteral("secret")).toString(), QString(),
        true,
        {this, [this](const QVariantMap &result) {
             if (result.value(QStringLiteral("success")).toBool()) {
                 endSheet();
             } else if (result.contains(QStringLiteral("errcode"))) {
                 ZVLogger::debug(
                     QStringLiteral("loginFailed = %1").arg(result.value(QStringLiteral("errcode")).toLongLong()));
                 showLoginErrorAlert();
             }
         }});
}

// The alert has OK and Cancel, but the choice is ignored since there is nothing to go on with.
void ZVPreferenceCloudLoginViewController::showLoginErrorAlert()
{
    runWebLoginFailedAlert(QStringLiteral("Preference.Cloud.VKHint.RequestError"));
}

void ZVPreferenceCloudLoginViewController::showUnbindingAlert()
{
    // Index 0 is OK, which opens the account web page in the browser; any other answer leaves
    // things as they are.
    if (runWebLoginFailedAlert(QStringLiteral("Preference.Cloud.VKHint.UnbindPhone")) == 0)
        ZVCloudLoginView::openInBrowser(ZVCloudLoginView::accountWebURL(QStringLiteral("/#/v2/login")));
}

// Only writes a debug line. After a callback with no code or a wrong state the user sees the
// window close and gets no alert.
void ZVPreferenceCloudLoginViewController::showOAuthExceptionWithType(OAuthType type)
{
    const QString name = type == OAuthWechat  ? platform::L(QStringLiteral("Preference.Cloud.ThirdPlatform.Wechat"))
                         : type == OAuthWeibo ? platform::L(QStringLiteral("Preference.Cloud.ThirdPlatform.Weibo"))
                                              : QStringLiteral("QQ");
    ZVLogger::debug(QStringLiteral("%1%2").arg(name, platform::L(QStringLiteral("Preference.Cloud.VKHint.JumpError"))));
}
