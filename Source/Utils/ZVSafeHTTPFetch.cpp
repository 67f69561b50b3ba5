/*
 * Carries one HTTP request from start() to a single answer, checking URLs and body size on the
 * way. start() either queues a refusal or sends; the reply's signals then gather the body, vet
 * redirects and stop the transfer through failAndAbort(). Stopping it makes Qt emit finished, so a
 * sent request's outcome is settled in onFinished() and handed over by answer(). m_failure keeps
 * the first error, m_answered guards the callback, and the destructor answers if nothing else has.
 */
#include "Utils/ZVSafeHTTPFetch.h"

#include "Utils/ZVLogger.h"

#include <QHostAddress>
#include <QNetworkAccessManager>

namespace {

const QString kHttp = QStringLiteral("http");
const QString kHttps = QStringLiteral("https");

// Errors that Qt derives from an HTTP status still come with the server's
// body; everything else means the body is missing or cut off.
bool isTransportFailure(QNetworkReply::NetworkError code)
{
    // Codes below ContentAccessDenied are Qt's network and proxy errors. A 404 arrives as
    // ContentNotFoundError, which lies above them, so it gives false here and the server's error
    // page still reaches the caller as a body.
    if (code == QNetworkReply::NoError)
        return false;
    return code < QNetworkReply::ContentAccessDenied || code == QNetworkReply::ProtocolUnknownError ||
           code == QNetworkReply::ProtocolFailure;
}

platform::Error fetchError(qint64 code, const QString &description)
{
    return platform::Error::withDescription(ZVSafeHTTPFetch::ErrorDomain, code, description);
}

} // namespace

bool ZVSafeHTTPFetch::isUrlAllowed(const QUrl &url, const QStringList &allowedSchemes, bool allowLoopbackHttp)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != kHttp && scheme != kHttps)
        return false;
    if (allowedSchemes.contains(scheme))
        return true;
    return allowLoopbackHttp && scheme == kHttp && QHostAddress(url.host()).isLoopback();
}

QPointer<ZVSafeHTTPFetch> ZVSafeHTTPFetch::start(QNetworkAccessManager *manager, const Request &request, Done done)
{
    auto *fetch = new ZVSafeHTTPFetch(manager, request, std::move(done));
    if (!manager)
        fetch->refuse(fetchError(RequestNotCreated, QStringLiteral("no network manager")));
    else if (!isUrlAllowed(request.url, request.allowedSchemes, request.allowLoopbackHttp))
        fetch->refuse(fetchError(SchemeNotAllowed, QStringLiteral("refused URL %1").arg(request.url.toString())));
    else
        fetch->send(manager);
    return fetch;
}

// The manager becomes the parent, so destroying it destroys the fetch, and the destructor then
// answers. Without a manager there is no parent, and the deleteLater() in answer() ends the
// object's life.
ZVSafeHTTPFetch::ZVSafeHTTPFetch(QNetworkAccessManager *manager, const Request &request, Done done)
    : QObject(manager), m_request(request), m_done(std::move(done)), m_currentUrl(request.url)
{}

ZVSafeHTTPFetch::~ZVSafeHTTPFetch()
{
    if (m_reply) {
        // Disconnecting comes first because abort() emits finished at once, which would otherwise
        // run onFinished() on an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    if (!m_answered) {
        Result result;
        result.url = m_currentUrl;
        // A refused fetch destroyed before its queued answer ran still reports the refusal, not
        // Aborted.
        result.error = m_failure ? m_failure : fetchError(Aborted, QStringLiteral("the request was dropped"));
        m_answered = true;
        m_done(result);
    }
}

void ZVSafeHTTPFetch::refuse(platform::Error error)
{
    ZVLogger::warning(QStringLiteral("%1: %2").arg(m_request.url.toString(), error.description()));
    m_failure = error;
    // Queued so that start() returns before the callback runs. With this object as context, the
    // call is dropped if the fetch is destroyed first, and the destructor answers in its place.
    QMetaObject::invokeMethod(
        this,
        [this] {
            Result result;
            result.url = m_request.url;
            result.error = m_failure;
            answer(std::move(result));
        },
        Qt::QueuedConnection);
}

bool ZVSafeHTTPFetch::isAllowed(const QUrl &url) const
{
    return isUrlAllowed(url, m_request.allowedSchemes, m_request.allowLoopbackHttp);
}

void ZVSafeHTTPFetch::send(QNetworkAccessManager *manager)
{
    QNetworkRequest request(m_request.url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, m_request.cacheLoadControl);
    request.setTransferTimeout(m_request.timeoutMilliseconds);
    // Every redirect is checked here against the allowed schemes.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(m_request.maximumRedirects);
    for (const auto &[name, value] : std::as_const(m_request.headers))
        request.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
    if (m_request.method == "GET")
        reply = manager->get(request);
    else if (m_request.method == "POST")
        reply = manager->post(request, m_request.body);
    else
        reply = manager->sendCustomRequest(request, m_request.method, m_request.body);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &ZVSafeHTTPFetch::onMetaDataChanged);
    connect(reply, &QNetworkReply::readyRead, this, &ZVSafeHTTPFetch::onReadyRead);
    connect(reply, &QNetworkReply::redirected, this, &ZVSafeHTTPFetch::onRedirected);
    connect(reply, &QNetworkReply::finished, this, &ZVSafeHTTPFetch::onFinished);
}

void ZVSafeHTTPFetch::abort()
{
    // A refused request keeps its own answer, already on its way.
    if (m_answered || !m_reply)
        return;
    // Set before the abort, since onFinished() runs inside that call and reads the flag to tell a
    // caller's abort from a stalled transfer.
    m_abortedByCaller = true;
    m_reply->abort(); // answers through onFinished
}

void ZVSafeHTTPFetch::onMetaDataChanged()
{
    if (!m_reply)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // Stops an oversized body before it is downloaded. A response without a Content-Length passes
    // here and is caught by the count of received bytes.
    if (length.isValid() && length.toLongLong() > m_request.maximumBodyBytes)
        failAndAbort(BodyTooLarge, QStringLiteral("announced body of %1 bytes").arg(length.toLongLong()));
}

void ZVSafeHTTPFetch::onReadyRead()
{
    if (!m_reply || m_failure)
        return;
    m_body.append(m_reply->readAll());
    // A body of exactly the maximum is accepted; one byte more fails.
    if (m_body.size() > m_request.maximumBodyBytes)
        failAndAbort(BodyTooLarge, QStringLiteral("body above %1 bytes").arg(m_request.maximumBodyBytes));
}

void ZVSafeHTTPFetch::onRedirected(const QUrl &target)
{
    if (!m_reply)
        return;
    // Qt does not hold a user-verified chain to the request's limit: count here.
    if (++m_redirectCount > m_request.maximumRedirects) {
        // With a limit of 5, the fifth redirect brings the count to 5 and is followed; the sixth
        // makes it 6 and ends here.
        failAndAbort(TooManyRedirects, QStringLiteral("more than %1 redirects").arg(m_request.maximumRedirects));
        return;
    }
    // Leaving https is refused even when the request lists http as allowed, so https to http fails
    // while http to https may pass.
    const bool downgrade = m_currentUrl.scheme().toLower() == kHttps && target.scheme().toLower() != kHttps;
    if (downgrade || !isAllowed(target)) {
        failAndAbort(SchemeNotAllowed, QStringLiteral("refused redirect to %1").arg(target.toString()));
        return;
    }
    // The next response starts the body afresh.
    m_currentUrl = target;
    m_body.clear();
    // Under the user-verified policy Qt waits for this signal before it follows the redirect.
    Q_EMIT m_reply->redirectAllowed();
}

void ZVSafeHTTPFetch::failAndAbort(qint64 code, const QString &description)
{
    if (m_failure)
        return;
    ZVLogger::warning(QStringLiteral("%1: %2").arg(m_request.url.toString(), description));
    // Recorded before the abort because onFinished() runs inside it and must find the reason;
    // otherwise the cancelled reply would be taken for a timeout.
    m_failure = fetchError(code, description);
    m_body.clear();
    m_reply->abort(); // answers through onFinished
}

void ZVSafeHTTPFetch::onFinished()
{
    QNetworkReply *reply = m_reply.data();
    if (!reply)
        return;
    Result result;
    result.url = reply->url();
    if (!m_failure && !m_abortedByCaller) {
        // Takes the bytes that no readyRead has delivered yet, which is why the size is checked
        // once more below.
        m_body.append(reply->readAll());
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError code = reply->error();
        if (m_body.size() > m_request.maximumBodyBytes) {
            m_failure = fetchError(BodyTooLarge, QStringLiteral("body above %1 bytes").arg(m_request.maximumBodyBytes));
        } else if (code == QNetworkReply::OperationCanceledError || code == QNetworkReply::TimeoutError) {
            // Nobody here aborted it: the transfer stalled.
            m_failure = fetchError(TimedOut, reply->errorString());
        } else if (isTransportFailure(code) || !status.isValid()) {
            // A body cut short is not the answer; only a complete one counts.
            m_failure = fetchError(NetworkFailure, reply->errorString());
        } else if (status.toInt() >= 300 && status.toInt() < 400 && reply->hasRawHeader("Location")) {
            // A redirect left unfollowed ends a chain that went on too long.
            m_failure = fetchError(
                TooManyRedirects,
                QStringLiteral("redirect to %1 not followed").arg(QString::fromUtf8(reply->rawHeader("Location"))));
        } else if (!isAllowed(reply->url())) {
            m_failure = fetchError(SchemeNotAllowed, QStringLiteral("answer from %1").arg(reply->url().toString()));
        } else {
            // Any other status counts as an answer, so a 404 or 500 arrives with its status,
            // headers and body and no error.
            result.status = status.toInt();
            result.headers = reply->rawHeaderPairs();
            result.body = std::exchange(m_body, {});
        }
    }
    if (m_abortedByCaller && !m_failure)
        m_failure = fetchError(Aborted, QStringLiteral("aborted"));
    if (m_failure)
        result.error = m_failure;
    // Cleared so that later calls to abort() return early and the destructor leaves the finished
    // reply alone. The reply is deleted later because this code runs inside its own signal.
    m_reply = nullptr;
    reply->deleteLater();
    answer(std::move(result));
}

void ZVSafeHTTPFetch::answer(Result result)
{
    if (m_answered)
        return;
    // Set before the callback, so an abort() made from within it does nothing and the destructor
    // does not answer a second time.
    m_answered = true;
    deleteLater();
    m_done(result);
}
