#pragma once
// The web login's view over the web engine (ZVWebView): forwards the main
// frame's load starts, server redirects and navigations to the sheet, and
// accepts a certificate the system does not trust only when the page's own
// certificate is exactly one of the trusted ones it was given.

#include "WebView/ZVWebView.h"
#include "cloud/login/ZVLoginWebView.h"

#include <QPointer>

class ZVWebEngineLoginView : public ZVLoginWebView, private ZVWebViewDelegate
{
public:
    ZVWebEngineLoginView(const QRect &frame, const QList<QSslCertificate> &trusted);
    ~ZVWebEngineLoginView() override;

    QWidget *webContentView() const override;
    void loadRequest(const QUrl &request) override;
    void stopLoading() override;
    QUrl URL() const override;
    void setDelegate(ZVLoginWebViewDelegate *delegate) override { m_delegate = delegate; }

private:
    void webViewDidStartProvisionalLoad(ZVWebView *webView, const QUrl &url) override;
    void webViewDidReceiveServerRedirect(ZVWebView *webView, const QUrl &target) override;
    void webViewDecidePolicyForNavigation(ZVWebView *webView, const QUrl &url) override;

    std::unique_ptr<ZVWebView> m_webView;
    QPointer<QWidget> m_contentView;
    QList<QSslCertificate> m_trusted;
    ZVLoginWebViewDelegate *m_delegate = nullptr;
};
