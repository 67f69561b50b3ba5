#pragma once
// Shows web pages inside the application (the cloud account's web logins)
// over the web engine, and turns the engine's callbacks into one small
// delegate interface about the main frame only: a server redirect (with the
// address it leads to), the start of a load, and each navigation about to
// happen. Every navigation is allowed. A link that asks for a new window
// opens in the user's browser instead, and only when it is http or https.
// Debug lines never carry an address's query or fragment, which hold login
// results. The engine view is made at creation and placed by the caller.

#include "platform/ZVWeakDelegate.h"

#include <QPointer>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>
#include <functional>

class ZVWebView;

// Every operation is optional.
class ZVWebViewDelegate
{
public:
    virtual ~ZVWebViewDelegate() = default;
    virtual void webViewDidReceiveServerRedirect(ZVWebView *webView, const QUrl &target)
    {
        Q_UNUSED(webView);
        Q_UNUSED(target);
    }
    virtual void webViewDidStartProvisionalLoad(ZVWebView *webView, const QUrl &url)
    {
        Q_UNUSED(webView);
        Q_UNUSED(url);
    }
    virtual void webViewDecidePolicyForNavigation(ZVWebView *webView, const QUrl &url)
    {
        Q_UNUSED(webView);
        Q_UNUSED(url);
    }
};

class ZVWebView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVWebView(const QRect &frame = QRect(), QWidget *parent = nullptr);
    ~ZVWebView() override;

    QWebEngineView *webContentView() const { return m_engineView; }
    void loadRequest(const QUrl &request);
    void stopLoading();
    QUrl URL() const;
    QUrl request() const { return m_request; }
    ZVWebViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ZVWebViewDelegate *delegate) { m_delegate.set(delegate); }

    // Opens an address with the desktop when it is http or https; answers whether it did.
    // The opener can be replaced (tests, sandboxes); by default the desktop's is used.
    static bool openExternally(const QUrl &url);
    static void setExternalOpener(std::function<void(const QUrl &)> opener);

    // An address as it may appear in debug lines: without query and fragment.
    static QString loggable(const QUrl &url);

private:
    friend class ZVWebViewPage;
    friend class ZVWebViewRequestWatcher;
    void pageDidRequestMainFrame(const QUrl &url, bool markedRedirect);
    void pageDidRedirect(const QUrl &target);
    void pageDidStartLoad(const QUrl &url);
    void pageDecidePolicy(const QUrl &url);

    QPointer<QWebEngineView> m_engineView;
    ZVWeakDelegate<ZVWebViewDelegate> m_delegate;
    QUrl m_request;
    QUrl m_navigation; // the main-frame address the current navigation asked for
    QUrl m_lastRedirect;
};
