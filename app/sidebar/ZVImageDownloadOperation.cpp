#include "sidebar/ZVImageDownloadOperation.h"

#include "Utils/ZVLogger.h"
#include "platform/AppInfo.h"
#include "platform/SystemInfo.h"

#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

QNetworkRequest::CacheLoadControl cacheLoadControlForPolicy(quint64 policy)
{
    switch (policy) {
    case 1:
        return QNetworkRequest::AlwaysNetwork;
    case 2:
        return QNetworkRequest::PreferCache;
    case 3:
        return QNetworkRequest::AlwaysCache;
    default:
        return QNetworkRequest::PreferNetwork;
    }
}

// Errors that Qt derives from an HTTP status still come with the server's
// body; everything else means the body is missing or cut off.
bool isTransportFailure(QNetworkReply::NetworkError code)
{
    if (code == QNetworkReply::NoError)
        return false;
    return code < QNetworkReply::ContentAccessDenied || code == QNetworkReply::ProtocolUnknownError ||
           code == QNetworkReply::ProtocolFailure;
}

} // namespace

ZVImageDownloadOperation::ZVImageDownloadOperation(const QUrl &url, const QString &uuid, quint64 cachePolicy,
                                                   Completion callBack)
    : m_url(url), m_uuid(uuid), m_policy(cachePolicy), m_callback(std::move(callBack))
{
    userAgent(); // made once, with the first operation
}

ZVImageDownloadOperation::~ZVImageDownloadOperation() = default;

QUrl ZVImageDownloadOperation::url() const
{
    QMutexLocker lock(&m_mutex);
    return m_url;
}

void ZVImageDownloadOperation::setUrl(const QUrl &url)
{
    QMutexLocker lock(&m_mutex);
    m_url = url;
}

QString ZVImageDownloadOperation::uuid() const
{
    QMutexLocker lock(&m_mutex);
    return m_uuid;
}

void ZVImageDownloadOperation::setUuid(const QString &uuid)
{
    QMutexLocker lock(&m_mutex);
    m_uuid = uuid;
}

quint64 ZVImageDownloadOperation::policy() const
{
    QMutexLocker lock(&m_mutex);
    return m_policy;
}

void ZVImageDownloadOperation::setPolicy(quint64 policy)
{
    QMutexLocker lock(&m_mutex);
    m_policy = policy;
}

ZVImageDownloadOperation::Completion ZVImageDownloadOperation::callback() const
{
    QMutexLocker lock(&m_mutex);
    return m_callback;
}

void ZVImageDownloadOperation::setCallback(Completion callback)
{
    QMutexLocker lock(&m_mutex);
    m_callback = std::move(callback);
}

QStringList ZVImageDownloadOperation::allowedSchemes() const
{
    QMutexLocker lock(&m_mutex);
    return m_allowedSchemes;
}

void ZVImageDownloadOperation::setAllowedSchemes(const QStringList &schemes)
{
    QMutexLocker lock(&m_mutex);
    m_allowedSchemes.clear();
    for (const QString &scheme : schemes)
        m_allowedSchemes.append(scheme.toLower());
}

bool ZVImageDownloadOperation::isExecuting() const
{
    return state() == Executing;
}

bool ZVImageDownloadOperation::isFinished() const
{
    return state() == Finished;
}

bool ZVImageDownloadOperation::isCancelled() const
{
    return state() == Cancelled;
}

qint64 ZVImageDownloadOperation::state() const
{
    QMutexLocker lock(&m_mutex);
    return m_flag;
}

QString ZVImageDownloadOperation::userAgent()
{
    static const QString text =
        QStringLiteral("%1/%2 (Linux %3)")
            .arg(platform::AppInfo::productName(), platform::AppInfo::version(), platform::SystemInfo::osVersion());
    return text;
}

bool ZVImageDownloadOperation::schemeAllowed(const QUrl &url) const
{
    return url.isValid() && !url.host().isEmpty() && m_allowedSchemes.contains(url.scheme().toLower());
}

void ZVImageDownloadOperation::startOnDelegateQueue(QNetworkAccessManager *queue)
{
    bool refused = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_flag != Created)
            return;
        m_flag = Executing;
        m_manager = queue;
        if (!queue)
            m_error =
                platform::Error::withDescription(ErrorDomain, RequestNotCreated, QStringLiteral("no network manager"));
        else if (!schemeAllowed(m_url))
            m_error = platform::Error::withDescription(ErrorDomain, SchemeNotAllowed,
                                                       QStringLiteral("refused URL %1").arg(m_url.toString()));
        refused = bool(m_error);
    }
    if (refused) {
        finish();
        return;
    }
    QMetaObject::invokeMethod(
        queue, [self = shared_from_this(), queue] { self->beginRequest(queue); }, Qt::AutoConnection);
}

void ZVImageDownloadOperation::beginRequest(QNetworkAccessManager *manager)
{
    QNetworkRequest request;
    {
        QMutexLocker lock(&m_mutex);
        if (m_flag != Executing)
            return;
        request.setUrl(m_url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, cacheLoadControlForPolicy(m_policy));
        request.setTransferTimeout(kTimeoutMilliseconds);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setMaximumRedirectsAllowed(kMaximumRedirects);
        request.setRawHeader("User_Agent", userAgent().toUtf8());
    }
    QNetworkReply *reply = manager->get(request);
    bool cancelledMeanwhile = false;
    {
        QMutexLocker lock(&m_mutex);
        m_connection = reply;
        cancelledMeanwhile = m_flag != Executing;
    }
    const auto self = shared_from_this();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [self, reply] { self->connectionDidReceiveResponse(reply); });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [self, reply] { self->connectionDidReceiveData(reply); });
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [self, reply](const QUrl &target) { self->connectionDidRedirect(reply, target); });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [self, reply] { self->connectionDidFinishLoading(reply); });
    if (cancelledMeanwhile)
        reply->abort();
}

void ZVImageDownloadOperation::connectionDidReceiveResponse(QNetworkReply *reply)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > kMaximumBodyBytes) {
        failAndAbort(reply, BodyTooLarge, QStringLiteral("announced body of %1 bytes").arg(length.toLongLong()));
        return;
    }
    QMutexLocker lock(&m_mutex);
    if (m_flag == Executing && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        m_hasResponse = true;
}

void ZVImageDownloadOperation::connectionDidReceiveData(QNetworkReply *reply)
{
    bool tooLarge = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_flag != Executing || m_error)
            return;
        m_data.append(reply->readAll());
        tooLarge = m_data.size() > kMaximumBodyBytes;
    }
    if (tooLarge)
        failAndAbort(reply, BodyTooLarge, QStringLiteral("body above %1 bytes").arg(kMaximumBodyBytes));
}

void ZVImageDownloadOperation::connectionDidRedirect(QNetworkReply *reply, const QUrl &target)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_flag != Executing)
            return;
        if (schemeAllowed(target)) {
            // The next response starts the body afresh.
            m_data.clear();
            m_hasResponse = false;
            lock.unlock();
            Q_EMIT reply->redirectAllowed();
            return;
        }
    }
    failAndAbort(reply, SchemeNotAllowed, QStringLiteral("refused redirect to %1").arg(target.toString()));
}

void ZVImageDownloadOperation::failAndAbort(QNetworkReply *reply, qint64 code, const QString &description)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_flag != Executing)
            return;
        ZVLogger::warning(QStringLiteral("%1: %2").arg(m_url.toString(), description));
        m_error = platform::Error::withDescription(ErrorDomain, code, description);
        m_data.clear();
        m_hasResponse = false;
    }
    reply->abort(); // finishes through connectionDidFinishLoading
}

void ZVImageDownloadOperation::connectionDidFinishLoading(QNetworkReply *reply)
{
    bool tooLarge = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_flag == Executing && !m_error) {
            m_data.append(reply->readAll());
            tooLarge = m_data.size() > kMaximumBodyBytes;
            if (tooLarge) {
                m_error = platform::Error::withDescription(
                    ErrorDomain, BodyTooLarge, QStringLiteral("body above %1 bytes").arg(kMaximumBodyBytes));
            } else if (isTransportFailure(reply->error()) || !m_hasResponse) {
                // A body cut short is not the picture; only a complete answer counts.
                m_error = platform::Error::withDescription(ErrorDomain, NetworkFailure, reply->errorString());
            }
            if (m_error) {
                m_data.clear();
                m_hasResponse = false;
            }
        }
    }
    finish();
}

void ZVImageDownloadOperation::finish()
{
    QPointer<QNetworkReply> reply;
    Completion completion;
    QByteArray data;
    platform::Error error;
    bool hasResponse = false;
    qint64 before = Created;
    {
        QMutexLocker lock(&m_mutex);
        if (m_flag == Finished)
            return;
        before = m_flag;
        m_flag = Finished;
        reply = m_connection;
        m_connection = nullptr;
        completion = m_callback;
        data = std::exchange(m_data, {});
        error = m_error;
        hasResponse = m_hasResponse;
    }
    if (reply)
        reply->deleteLater();
    if (before == Cancelled || !completion)
        return;
    if (hasResponse)
        completion(data, {});
    else
        completion({}, error);
}

void ZVImageDownloadOperation::cancel()
{
    QPointer<QNetworkReply> reply;
    QPointer<QNetworkAccessManager> manager;
    {
        QMutexLocker lock(&m_mutex);
        if (m_flag == Finished || m_flag == Cancelled)
            return;
        m_flag = Cancelled;
        m_data.clear();
        m_hasResponse = false;
        reply = m_connection;
        manager = m_manager;
    }
    if (!manager)
        return;
    // The reply belongs to the manager's thread; it is stopped there.
    QMetaObject::invokeMethod(
        manager.data(),
        [reply] {
            if (reply)
                reply->abort();
        },
        Qt::AutoConnection);
}
