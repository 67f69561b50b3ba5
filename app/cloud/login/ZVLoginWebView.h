#pragma once
// The web view of the WeChat, Weibo and QQ logins as the login sheet sees
// it. The web engine is large, so starting the program must not load it: the
// view lives in the module TandemoWebLogin, loaded the first time a web
// login starts, and is reached only through this interface. The module's
// view reports main-frame events only, and trusts a page's certificate that
// the system does not when it is exactly one of the given certificates (the
// cloud's trusted-certificate setting), as the cloud requests do.

#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <optional>

class ZVLoginWebView;

// Every operation is optional; all arrive on the main thread.
class ZVLoginWebViewDelegate
{
public:
    virtual ~ZVLoginWebViewDelegate() = default;
    virtual void webViewDidStartProvisionalLoad(ZVLoginWebView *webView, const QUrl &url)
    {
        Q_UNUSED(webView);
        Q_UNUSED(url);
    }
    virtual void webViewDidReceiveServerRedirect(ZVLoginWebView *webView, const QUrl &target)
    {
        Q_UNUSED(webView);
        Q_UNUSED(target);
    }
    virtual void webViewDecidePolicyForNavigation(ZVLoginWebView *webView, const QUrl &url)
    {
        Q_UNUSED(webView);
        Q_UNUSED(url);
    }
};

class ZVLoginWebView
{
public:
    virtual ~ZVLoginWebView() = default;
    // The engine's view, for the caller to place; it is deleted with the caller's window.
    virtual QWidget *webContentView() const = 0;
    virtual void loadRequest(const QUrl &request) = 0;
    virtual void stopLoading() = 0;
    virtual QUrl URL() const = 0;
    virtual void setDelegate(ZVLoginWebViewDelegate *delegate) = 0;

    // A new view from the module; null (logged) when the module is missing
    // or the engine cannot run in this process (unavailableReasonKey()).
    static std::unique_ptr<ZVLoginWebView> create(const QRect &frame, const QList<QSslCertificate> &trusted);

    // The text key of why the web engine cannot run in this process, or an
    // empty text. Run by root, the engine's sandbox refuses to start and
    // ends the whole process; the engine starts there only when its sandbox
    // was turned off on purpose (QTWEBENGINE_DISABLE_SANDBOX, or
    // "--no-sandbox" in QTWEBENGINE_CHROMIUM_FLAGS), so the login refuses
    // with this text instead of taking the program down.
    static QString unavailableReasonKey();
    // Tests: whether the process counts as run by root (nullopt: ask the system).
    static void setRunsAsRootOverride(std::optional<bool> root);
};
