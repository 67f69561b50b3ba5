#pragma once
// One HTTP request whose answer can be trusted to stay within bounds. Every
// place that talks to a web server (usage statistics, picture downloads, the
// phone picture list) goes through it, so the rules live in one place:
// - only the schemes the request allows are asked for: https, unless the
//   request also allows plain http, or plain http to this machine's loopback
//   address (the local servers tests run);
// - a redirect is followed only to an allowed scheme, never from https to a
//   less safe one, and at most maximumRedirects times;
// - a transfer that stalls for timeoutMilliseconds fails;
// - a body above maximumBodyBytes (announced or received) fails;
// - the answer comes exactly once: the result of the request, or an error
//   when it failed, timed out, was aborted or its network manager went. When
//   the answer is bound to a context that has gone, nothing runs.
//
// A fetch lives on the thread of the network manager it was started with and
// must be started, aborted and answered there. The answer never comes before
// start returns: a request that cannot be made at all (no manager, a refused
// URL) is answered from the event loop like any other.

#include "platform/Callback.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <utility>

class QNetworkAccessManager;

class ZVSafeHTTPFetch : public QObject
{
    Q_OBJECT

public:
    static inline const QString ErrorDomain = QStringLiteral("ZVSafeHTTPFetchErrorDomain");
    enum ErrorCode : qint64 {
        RequestNotCreated = -1,
        SchemeNotAllowed = -2,
        BodyTooLarge = -3,
        NetworkFailure = -4,
        TimedOut = -5,
        Aborted = -6,
        TooManyRedirects = -7,
    };

    static constexpr int kDefaultTimeoutMilliseconds = 30000;
    static constexpr qint64 kDefaultMaximumBodyBytes = 16 * 1024 * 1024;
    static constexpr int kDefaultMaximumRedirects = 5;

    struct Request
    {
        QUrl url;
        QByteArray method = "GET";
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        // Lower-case schemes the request and its redirects may use; only
        // "http" and "https" are ever fetched.
        QStringList allowedSchemes{QStringLiteral("https")};
        // Plain http to 127.0.0.1 or ::1 even when http is not allowed.
        bool allowLoopbackHttp = false;
        int timeoutMilliseconds = kDefaultTimeoutMilliseconds;
        qint64 maximumBodyBytes = kDefaultMaximumBodyBytes;
        int maximumRedirects = kDefaultMaximumRedirects;
        QNetworkRequest::CacheLoadControl cacheLoadControl = QNetworkRequest::PreferNetwork;
    };

    struct Result
    {
        // Absent when no complete HTTP answer came (then error tells why).
        std::optional<int> status;
        QList<QNetworkReply::RawHeaderPair> headers;
        // The whole body of an answer, whatever its status; empty on error.
        QByteArray body;
        // Where the answer came from, after redirects.
        QUrl url;
        platform::Error error;
    };
    using Done = platform::Callback<void(const ZVSafeHTTPFetch::Result &result)>;

    // Sends the request through the manager (on the manager's thread). The
    // returned fetch deletes itself after answering.
    static QPointer<ZVSafeHTTPFetch> start(QNetworkAccessManager *manager, const Request &request, Done done);
    static bool isUrlAllowed(const QUrl &url, const QStringList &allowedSchemes, bool allowLoopbackHttp);

    // Stops the request; the answer is the Aborted error unless it was given.
    void abort();
    // Answers Aborted when destroyed unanswered (its manager went).
    ~ZVSafeHTTPFetch() override;

private:
    ZVSafeHTTPFetch(QNetworkAccessManager *manager, const Request &request, Done done);
    void refuse(platform::Error error);

    void send(QNetworkAccessManager *manager);
    void onMetaDataChanged();
    void onReadyRead();
    void onRedirected(const QUrl &target);
    void onFinished();
    void failAndAbort(qint64 code, const QString &description);
    void answer(Result result);
    bool isAllowed(const QUrl &url) const;

    Request m_request;
    Done m_done;
    QPointer<QNetworkReply> m_reply;
    QUrl m_currentUrl;
    int m_redirectCount = 0;
    QByteArray m_body;
    platform::Error m_failure;
    bool m_abortedByCaller = false;
    bool m_answered = false;
};
