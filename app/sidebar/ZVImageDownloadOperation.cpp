/*
 * Runs one picture download as a small state machine guarded by m_mutex. startOnDelegateQueue()
 * moves Created to Executing and passes beginRequest() to the manager's thread; the fetch result
 * goes to connectionDidFinishLoading(), and finish() delivers it. The mutex is released before the
 * fetch or the completion is called, since both can lead back into members that lock it. The
 * operation must be owned by a shared_ptr before it starts, because the pending calls keep it
 * alive through shared_from_this().
 */
#include "sidebar/ZVImageDownloadOperation.h"

#include "Utils/ZVLogger.h"
#include "platform/AppInfo.h"
#include "platform/SystemInfo.h"

#include <QMutexLocker>
#include <QNetworkAccessManager>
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
    // Every other value lands here, so 0 and 7 both give PreferNetwork.
    default:
        return QNetworkRequest::PreferNetwork;
    }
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
    // Replaces the whole list rather than adding to it; "HTTPS" is kept as "https".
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

// A snapshot: another thread may change the state as soon as the lock is released.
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

// Reads m_allowedSchemes without locking, so the caller must hold m_mutex. Locking here would
// deadlock, as QMutex is not recursive by default.
bool ZVImageDownloadOperation::schemeAllowed(const QUrl &url) const
{
    return ZVSafeHTTPFetch::isUrlAllowed(url, m_allowedSchemes, false);
}

void ZVImageDownloadOperation::startOnDelegateQueue(QNetworkAccessManager *queue)
{
    bool refused = false;
    {
        QMutexLocker lock(&m_mutex);
        // An operation starts once. A second start, or a start after cancel(), does nothing and
        // runs no completion.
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
    // finish() takes the mutex itself, so it is called only after the block above has released it.
    if (refused) {
        finish();
        return;
    }
    // Runs straight away when the caller is already on the manager's thread, otherwise it is
    // queued there. The captured self keeps the operation alive until then.
    QMetaObject::invokeMethod(
        queue, [self = shared_from_this(), queue] { self->beginRequest(queue); }, Qt::AutoConnection);
}

void ZVImageDownloadOperation::beginRequest(QNetworkAccessManager *manager)
{
    ZVSafeHTTPFetch::Request request;
    {
        QMutexLocker lock(&m_mutex);
        // cancel() may have come while this call was queued; then no request is made at all.
        if (m_flag != Executing)
            return;
        // The settings are copied here, so a later setUrl() or setPolicy() does not alter the
        // running request.
        request.url = m_url;
        request.cacheLoadControl = cacheLoadControlForPolicy(m_policy);
        request.timeoutMilliseconds = kTimeoutMilliseconds;
        request.maximumBodyBytes = kMaximumBodyBytes;
        request.maximumRedirects = kMaximumRedirects;
        request.allowedSchemes = m_allowedSchemes;
        request.headers.emplaceBack("User_Agent", userAgent().toUtf8());
    }
    const auto self = shared_from_this();
    const QPointer<ZVSafeHTTPFetch> fetch = ZVSafeHTTPFetch::start(
        manager, request, [self](const ZVSafeHTTPFetch::Result &result) { self->connectionDidFinishLoading(result); });
    bool cancelledMeanwhile = false;
    {
        QMutexLocker lock(&m_mutex);
        m_connection = fetch;
        // cancel() can slip in after the first check but before m_connection is set. It then finds
        // no fetch to abort, so the changed flag is noticed here and the fetch is aborted below.
        cancelledMeanwhile = m_flag != Executing;
    }
    if (cancelledMeanwhile && fetch)
        fetch->abort();
}

void ZVImageDownloadOperation::connectionDidFinishLoading(const ZVSafeHTTPFetch::Result &result)
{
    {
        QMutexLocker lock(&m_mutex);
        // After a cancel the result is ignored, but finish() still runs and closes the operation.
        if (m_flag == Executing) {
            // Any status counts as a response when there is no error: a 404 with a body is
            // delivered as data, with a null error.
            m_hasResponse = result.status.has_value() && !result.error;
            if (m_hasResponse) {
                m_data = result.body;
            } else {
                // The fetch's reasons, told in this operation's own codes.
                const qint64 code = result.error.code() == ZVSafeHTTPFetch::RequestNotCreated  ? RequestNotCreated
                                    : result.error.code() == ZVSafeHTTPFetch::SchemeNotAllowed ? SchemeNotAllowed
                                    : result.error.code() == ZVSafeHTTPFetch::BodyTooLarge     ? BodyTooLarge
                                                                                               : NetworkFailure;
                m_error = platform::Error::withDescription(ErrorDomain, code, result.error.description());
                m_data.clear();
            }
        }
    }
    finish();
}

void ZVImageDownloadOperation::finish()
{
    Completion completion;
    QByteArray data;
    platform::Error error;
    bool hasResponse = false;
    qint64 before = Created;
    {
        QMutexLocker lock(&m_mutex);
        // The first caller to get here sets Finished and any later one returns, which keeps the
        // completion to a single run.
        if (m_flag == Finished)
            return;
        before = m_flag;
        m_flag = Finished;
        m_connection = nullptr;
        completion = m_callback;
        // Moves the body out, so the finished operation no longer holds up to 16 MB.
        data = std::exchange(m_data, {});
        error = m_error;
        hasResponse = m_hasResponse;
    }
    // The earlier state decides, since m_flag already reads Finished. If the fetch reports after a
    // cancel, isCancelled() therefore turns false, yet the completion stays silent.
    if (before == Cancelled || !completion)
        return;
    if (hasResponse)
        completion(data, {});
    else
        completion({}, error);
}

void ZVImageDownloadOperation::cancel()
{
    QPointer<ZVSafeHTTPFetch> reply;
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
    // No manager means the operation was never started or the manager is gone, so there is nothing
    // to abort. The Cancelled flag alone blocks a later start.
    if (!manager)
        return;
    // The fetch belongs to the manager's thread; it is stopped there.
    QMetaObject::invokeMethod(
        manager.data(),
        [reply] {
            // Checked when the call runs, because the fetch may have been deleted while it was
            // queued.
            if (reply)
                reply->abort();
        },
        Qt::AutoConnection);
}
