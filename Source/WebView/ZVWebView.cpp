/*
 * Wraps a web engine view and tells a delegate about main-frame navigations: when one is asked
 * for, when it starts loading and when it is redirected. The page's navigation callback and a
 * request interceptor both report here, and the address kept in m_navigation tells a redirect from
 * the navigation's own first request. Each new navigation resets that record. Links that want a
 * new window go to the desktop through openExternally, which passes on only http and https
 * addresses.
 */
#include "WebView/ZVWebView.h"

#include "Utils/ZVLogger.h"

#include <QDesktopServices>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

std::function<void(const QUrl &)> &externalOpener()
{
    // A function-local static is built on first use, so it is ready whenever it is called.
    // Returning a reference lets setExternalOpener replace it.
    static std::function<void(const QUrl &)> opener = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return opener;
}

// Catches the first address a new-window request wants and hands it to the
// desktop; the page itself never shows anything.
class NewWindowCatcher : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        // The flag limits a catcher to one opened address, even if the engine asks again before
        // the deletion takes effect.
        if (!m_done) {
            m_done = true;
            ZVWebView::openExternally(url);
            // Deletion waits for the event loop because the engine is still inside a call on this
            // page.
            deleteLater();
        }
        // Refusing the navigation keeps the address from also loading in this hidden page.
        return false;
    }

private:
    bool m_done = false;
};

} // namespace

// Sees every request the page makes, the targets of server redirects included.
class ZVWebViewRequestWatcher : public QWebEngineUrlRequestInterceptor
{
public:
    ZVWebViewRequestWatcher(ZVWebView *owner, QObject *parent) : QWebEngineUrlRequestInterceptor(parent), m_owner(owner)
    {}
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // The engine labels a followed redirect with the navigation's own
        // type; a second main-frame request within one navigation is one.
        if (m_owner && info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            m_owner->pageDidRequestMainFrame(info.requestUrl(),
                                             info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeRedirect);
    }

private:
    // Becomes null when the wrapper is destroyed. The engine view, and with it the page and this
    // watcher, can live on under another parent.
    QPointer<ZVWebView> m_owner;
};

class ZVWebViewPage : public QWebEnginePage
{
public:
    ZVWebViewPage(ZVWebView *owner, QObject *parent) : QWebEnginePage(parent), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // Frames inside the page load without being reported; only the main frame counts as a
        // navigation.
        if (!m_owner || !isMainFrame)
            return true;
        // A redirect continues the current navigation, while any other type begins a new one and
        // resets the record. Both are accepted here, and the delegate is just informed.
        if (type == NavigationTypeRedirect)
            m_owner->pageDidRequestMainFrame(url, true);
        else
            m_owner->pageDecidePolicy(url);
        return true;
    }

    QWebEnginePage *createWindow(WebWindowType) override
    {
        // A link that wants a window of its own goes to the user's browser.
        return new NewWindowCatcher(profile(), this);
    }

private:
    QPointer<ZVWebView> m_owner;
};

ZVWebView::ZVWebView(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    if (!frame.isNull())
        setGeometry(frame);
    // Created without a parent so that other code can place it; the destructor uses the missing
    // parent to tell that nobody did.
    m_engineView = new QWebEngineView;
    m_engineView->setGeometry(frame.isNull() ? QRect(0, 0, 800, 600) : frame);
    auto *page = new ZVWebViewPage(this, m_engineView);
    m_engineView->setPage(page);
    // The page does not take ownership of an interceptor, so the watcher is made its child to be
    // deleted with it.
    page->setUrlRequestInterceptor(new ZVWebViewRequestWatcher(this, page));
    // Passing this as context ends the connection when the wrapper goes, even if the page
    // survives.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            pageDidStartLoad(info.url());
    });
}

ZVWebView::~ZVWebView()
{
    // The engine view belongs to whoever placed it; an unplaced one goes with the wrapper.
    if (m_engineView && !m_engineView->parent())
        delete m_engineView;
}

void ZVWebView::loadRequest(const QUrl &request)
{
    m_request = request;
    m_engineView->load(request);
}

void ZVWebView::stopLoading()
{
    m_engineView->stop();
}

QUrl ZVWebView::URL() const
{
    return m_engineView->url();
}

bool ZVWebView::openExternally(const QUrl &url)
{
    // Other schemes, such as file or mailto, are refused. True means that the address was handed
    // to the opener, not that a browser showed it.
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) {
        ZVLogger::debug(QStringLiteral("ZVWebView refuses to open %1 outside").arg(loggable(url)));
        return false;
    }
    externalOpener()(url);
    return true;
}

void ZVWebView::setExternalOpener(std::function<void(const QUrl &)> opener)
{
    // An empty function brings the desktop default back, so the stored opener can always be
    // called.
    externalOpener() = opener ? std::move(opener) : [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

QString ZVWebView::loggable(const QUrl &url)
{
    // Query, fragment and user info can carry tokens or names, so they stay out of the log; host
    // and path remain.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

void ZVWebView::pageDidRequestMainFrame(const QUrl &url, bool markedRedirect)
{
    // After pageDecidePolicy has recorded A, an unmarked request for A is that navigation itself.
    // An unmarked request for B then differs and counts as a redirect. With nothing recorded yet,
    // the first request simply becomes the navigation.
    if (!markedRedirect && (url == m_navigation || m_navigation.isEmpty())) {
        m_navigation = url;
        return;
    }
    m_navigation = url;
    pageDidRedirect(url);
}

void ZVWebView::pageDidRedirect(const QUrl &target)
{
    // The engine may tell of one redirect on more than one path.
    if (target == m_lastRedirect)
        return;
    m_lastRedirect = target;
    ZVLogger::debug(
        QStringLiteral("webView:didReceiveServerRedirectForProvisionalNavigation: %1").arg(loggable(target)));
    if (ZVWebViewDelegate *d = m_delegate.get())
        d->webViewDidReceiveServerRedirect(this, target);
}

void ZVWebView::pageDidStartLoad(const QUrl &url)
{
    ZVLogger::debug(QStringLiteral("webView:didStartProvisionalNavigation: %1").arg(loggable(url)));
    if (ZVWebViewDelegate *d = m_delegate.get())
        d->webViewDidStartProvisionalLoad(this, url);
}

void ZVWebView::pageDecidePolicy(const QUrl &url)
{
    // Recorded before the delegate is called, so the request that follows for this address is not
    // mistaken for a redirect.
    m_navigation = url;
    // Clearing this lets a new navigation report the same redirect target as the one before.
    m_lastRedirect.clear();
    ZVLogger::debug(
        QStringLiteral("webView:decidePolicyForNavigationAction:decisionHandler webView = %1").arg(loggable(url)));
    if (ZVWebViewDelegate *d = m_delegate.get())
        d->webViewDecidePolicyForNavigation(this, url);
}
