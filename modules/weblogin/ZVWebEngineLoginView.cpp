/*
 * Wraps the web engine's view for the login sheet. Requests go down to the wrapped view, while its
 * load starts, redirects and navigations come back through the private delegate methods and are
 * passed on with this object as the sender. Certificate errors are settled here, against the list
 * given at construction, without asking the delegate.
 */
#include "ZVWebEngineLoginView.h"

#include "Utils/ZVLogger.h"

#include <QWebEngineCertificateError>
#include <QWebEnginePage>

ZVWebEngineLoginView::ZVWebEngineLoginView(const QRect &frame, const QList<QSslCertificate> &trusted)
    : m_webView(std::make_unique<ZVWebView>(frame)), m_trusted(trusted)
{
    m_contentView = m_webView->webContentView();
    m_webView->setDelegate(this);
    QObject::connect(m_webView->webContentView()->page(), &QWebEnginePage::certificateError, m_webView.get(),
                     [this](const QWebEngineCertificateError &error) {
                         // The signal hands over a const reference, and answering needs a
                         // modifiable object; the copy answers for the same error.
                         QWebEngineCertificateError answer = error;
                         const QList<QSslCertificate> chain = error.certificateChain();
                         // Only the first certificate of the chain is compared, so listing an
                         // issuer does not admit the pages it signed. An empty chain is refused.
                         if (!chain.isEmpty() && m_trusted.contains(chain.first())) {
                             answer.acceptCertificate();
                             return;
                         }
                         ZVLogger::warning(QStringLiteral("web login refused the certificate of %1: %2")
                                               .arg(ZVWebView::loggable(error.url()), error.description()));
                         answer.rejectCertificate();
                     });
}

ZVWebEngineLoginView::~ZVWebEngineLoginView()
{
    // The wrapped view is destroyed after this body, so it is detached first and cannot call back
    // into a half-destroyed object.
    m_webView->setDelegate(nullptr);
}

QWidget *ZVWebEngineLoginView::webContentView() const
{
    return m_contentView;
}

void ZVWebEngineLoginView::loadRequest(const QUrl &request)
{
    m_webView->loadRequest(request);
}

void ZVWebEngineLoginView::stopLoading()
{
    // The guarded pointer turns null once the content widget is deleted, and the wrapped view is
    // then left alone.
    if (m_contentView)
        m_webView->stopLoading();
}

QUrl ZVWebEngineLoginView::URL() const
{
    return m_contentView ? m_webView->URL() : QUrl();
}

void ZVWebEngineLoginView::webViewDidStartProvisionalLoad(ZVWebView *, const QUrl &url)
{
    if (m_delegate)
        m_delegate->webViewDidStartProvisionalLoad(this, url);
}

void ZVWebEngineLoginView::webViewDidReceiveServerRedirect(ZVWebView *, const QUrl &target)
{
    if (m_delegate)
        m_delegate->webViewDidReceiveServerRedirect(this, target);
}

void ZVWebEngineLoginView::webViewDecidePolicyForNavigation(ZVWebView *, const QUrl &url)
{
    if (m_delegate)
        m_delegate->webViewDecidePolicyForNavigation(this, url);
}
