#pragma once
// The one sender of cloud requests. It asks a request for its codes, header
// fields, method, URL and parameters, makes one HTTP call, and hands the
// answer to exactly one of the caller's two callbacks on the main thread:
// success with the decoded reply (the raw bytes for plain replies, the parsed
// JSON for JSON replies; a reply whose "errno" is not 0 is still a success),
// or failure with an error of kErrorDomain. A failure is: a status outside
// 200 to 299 (also with a JSON body, which the error carries as
// "responseData"), a JSON reply of another content type than
// "application/json", "text/json" or "text/javascript", unparsable JSON, a
// transport error, a transfer that stalls for the time-out (30 s), a URL
// that is not https, or a method or serial code the agent does not know.
// Certificates are always checked; the trusted-certificate setting only adds
// one. URLs are logged without their query, and no error text holds one.
// No retry, no token refresh.
//
// Parameters: GET and DELETE put them in the query string; POST and PUT send
// them form-encoded (serial 0) or as a JSON body (serial 1). Keys are sorted;
// values are escaped as percentEscapedQueryValue() does.
//
// Used on the main thread only; the shared agent lives for the whole process.

#include "network/ZVBaseRequest.h"
#include "platform/Callback.h"
#include "platform/Error.h"

#include <QNetworkRequest>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

class ZVNetworkAgent : public QObject
{
    Q_OBJECT
public:
    static inline const QString kErrorDomain = QStringLiteral("ZVNetworkAgentErrorDomain");
    enum ErrorCode : qint64 {
        UnsupportedRequest = -1,
        SchemeNotAllowed = -2,
        TransportFailure = -3,
        TimedOut = -4,
        UnacceptableStatus = -5,
        UnacceptableContentType = -6,
        UnparsableJSON = -7,
    };
    static inline const QString kStatusCodeKey = QStringLiteral("statusCode");
    static inline const QString kResponseDataKey = QStringLiteral("responseData");
    static inline const QString kFailingURLKey = QStringLiteral("NSErrorFailingURLKey");
    static constexpr int kDefaultTransferTimeoutMilliseconds = 30000;

    // The task is the reply of the call while the callback runs (nothing for
    // a request that was refused before sending).
    using Success = platform::Callback<void(QNetworkReply *task, const QVariant &response)>;
    using Failure = platform::Callback<void(QNetworkReply *task, const platform::Error &error)>;

    static ZVNetworkAgent &sharedNetworkAgent();
    explicit ZVNetworkAgent(QObject *parent = nullptr);
    ~ZVNetworkAgent() override;

    void addRequestWithCompletionBlockSuccessFailure(const ZVBaseRequest &request, Success success, Failure failure);

    // The HTTP request of the request's serial type with its header fields
    // (no URL yet); none for an unknown type.
    std::optional<QNetworkRequest> configRequestSerializerWithRequest(const ZVBaseRequest &request) const;
    // The content types the reply may have (empty: any); none for an unknown type.
    static std::optional<QStringList> configResponseSerializerWithRequest(const ZVBaseRequest &request);

    // A transfer that receives nothing for this long fails (tests shorten it).
    void setTransferTimeoutMilliseconds(int milliseconds) { m_transferTimeout = milliseconds; }

    // Escapes a query value as the service expects: everything but letters,
    // digits and "-._~/?" becomes a percent escape of its UTF-8 bytes.
    static QString percentEscapedQueryValue(const QString &value);
    // "a=1&b=x%40y" from a dictionary, keys sorted; nested dictionaries and
    // lists as "key[sub]" and "key[]".
    static QByteArray queryStringFromParameters(const QVariantMap &parameters);
    // The URL as logs and errors may show it: without query, fragment or user info.
    static QString loggableURL(const QUrl &url);

private:
    void fail(QNetworkReply *task, Failure failure, platform::Error error);
    void finish(QNetworkReply *reply, qint64 responseSerialType, Success success, Failure failure);

    QNetworkAccessManager *m_manager;
    int m_transferTimeout = kDefaultTransferTimeoutMilliseconds;
};
