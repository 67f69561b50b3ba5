#pragma once
// One download of a small picture by URL: one HTTP(S) GET whose body is kept
// in memory and handed to the completion exactly once, unless the operation
// was cancelled first, in which case the completion never runs. The request
// runs on the thread of the network manager it is started on, and the
// completion runs there too (never on the caller's thread, except when the
// request cannot even be made).
//
// The answer is bounded: bodies above kMaximumBodyBytes are dropped (the
// completion gets an error), only the allowed schemes are requested and
// followed through redirects (never from https to plain http), at most
// kMaximumRedirects of them, and a transfer that stalls for 30 s fails. The
// request itself is a ZVSafeHTTPFetch. The HTTP status is not examined; an
// error page comes back as data and its reader decides.
//
// Every member may be called from any thread.

#include "Utils/ZVSafeHTTPFetch.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;

class ZVImageDownloadOperation : public std::enable_shared_from_this<ZVImageDownloadOperation>
{
public:
    enum State : qint64 { Created = 0, Executing = 1, Finished = 2, Cancelled = 5 };

    // The body received (possibly empty) when a response came, otherwise the
    // failure (a null error when there is nothing to tell).
    using Completion = std::function<void(const QByteArray &data, const platform::Error &error)>;

    static inline const QString ErrorDomain = QStringLiteral("ZVImageDownloadErrorDomain");
    enum ErrorCode : qint64 {
        RequestNotCreated = -1,
        SchemeNotAllowed = -2,
        BodyTooLarge = -3,
        NetworkFailure = -4,
    };

    static constexpr int kTimeoutMilliseconds = 30000;
    static constexpr qint64 kMaximumBodyBytes = 16 * 1024 * 1024;
    static constexpr int kMaximumRedirects = 5;

    // cachePolicy: 0 use the protocol's rules, 1 always ask the network,
    // 2 prefer a cached copy, 3 only a cached copy.
    ZVImageDownloadOperation(const QUrl &url, const QString &uuid, quint64 cachePolicy, Completion callBack);
    ~ZVImageDownloadOperation();
    ZVImageDownloadOperation(const ZVImageDownloadOperation &) = delete;
    ZVImageDownloadOperation &operator=(const ZVImageDownloadOperation &) = delete;

    QUrl url() const;
    void setUrl(const QUrl &url);
    QString uuid() const;
    void setUuid(const QString &uuid);
    quint64 policy() const;
    void setPolicy(quint64 policy);
    Completion callback() const;
    void setCallback(Completion callback);
    // Lower-case schemes the request and its redirects may use: "http" and
    // "https" unless narrowed.
    QStringList allowedSchemes() const;
    void setAllowedSchemes(const QStringList &schemes);

    // Sends the request through the manager; events are handled on the
    // manager's thread. A request that cannot be made (no manager, a scheme
    // that is not allowed) finishes at once on the calling thread.
    void startOnDelegateQueue(QNetworkAccessManager *queue);
    // Stops the request and drops what was received; the completion will not run.
    void cancel();

    bool isConcurrent() const { return true; }
    bool isExecuting() const;
    bool isFinished() const;
    bool isCancelled() const;
    qint64 state() const;

    // "<product>/<version> (Linux <os version>)", sent in the "User_Agent" header.
    static QString userAgent();

private:
    void beginRequest(QNetworkAccessManager *manager);
    void connectionDidFinishLoading(const ZVSafeHTTPFetch::Result &result);
    void finish();
    bool schemeAllowed(const QUrl &url) const;

    mutable QMutex m_mutex;
    QUrl m_url;
    QString m_uuid;
    quint64 m_policy = 0;
    Completion m_callback;
    QStringList m_allowedSchemes{QStringLiteral("http"), QStringLiteral("https")};

    QPointer<ZVSafeHTTPFetch> m_connection;
    QPointer<QNetworkAccessManager> m_manager;
    QByteArray m_data;
    bool m_hasResponse = false;
    platform::Error m_error;
    qint64 m_flag = Created;
};
