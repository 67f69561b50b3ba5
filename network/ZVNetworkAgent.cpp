/*
 * Turns a request description into an HTTP transfer and its reply into a success or failure call.
 * addRequestWithCompletionBlockSuccessFailure() checks the codes and the address, then places the
 * parameters in the query or the body. When the transfer ends, finish() checks status, content
 * type and JSON in that order. All failures pass through fail(), which logs them and keeps the
 * callback from running before the sending call has returned.
 */
#include "network/ZVNetworkAgent.h"

#include "Utils/ZVLogger.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

QString parameterText(const QVariant &value)
{
    // Booleans as the service's clients have always sent them.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

// Flattens nested values into repeated pairs: {"a": {"b": [1, 2]}} becomes a[b][]=1 and a[b][]=2,
// with the brackets percent-escaped. An empty map or list adds no pair at all.
void appendPairs(QList<QByteArray> &pairs, const QString &key, const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            appendPairs(pairs, key + QLatin1Char('[') + it.key() + QLatin1Char(']'), it.value());
        return;
    }
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        for (const QVariant &item : value.toList())
            appendPairs(pairs, key + QStringLiteral("[]"), item);
        return;
    }
    pairs.append(ZVNetworkAgent::percentEscapedQueryValue(key).toUtf8() + '=' +
                 ZVNetworkAgent::percentEscapedQueryValue(parameterText(value)).toUtf8());
}

QByteArray methodName(qint64 method)
{
    switch (method) {
    case ZVBaseRequest::kMethodGET:
        return "GET";
    case ZVBaseRequest::kMethodPOST:
        return "POST";
    case ZVBaseRequest::kMethodPUT:
        return "PUT";
    case ZVBaseRequest::kMethodDELETE:
        return "DELETE";
    default:
        // The empty name marks an unknown code, which the sending method refuses.
        return QByteArray();
    }
}

QVariantMap parametersOf(const ZVBaseRequest &request)
{
    switch (request.requestMethod()) {
    case ZVBaseRequest::kMethodGET:
        return request.getParam();
    case ZVBaseRequest::kMethodPOST:
        return request.postParam();
    case ZVBaseRequest::kMethodPUT:
        return request.putParam();
    // Only DELETE arrives here, because unknown codes are refused before the parameters are read.
    default:
        return request.deleteParam();
    }
}

QStringList jsonContentTypes()
{
    return {QStringLiteral("application/json"), QStringLiteral("text/json"), QStringLiteral("text/javascript")};
}

platform::Error agentError(qint64 code, const QString &description, const QUrl &url, QVariantMap extra = {})
{
    extra.insert(platform::Error::LocalizedDescriptionKey, description);
    // The address goes in without its query, which can hold an access token.
    extra.insert(ZVNetworkAgent::kFailingURLKey, ZVNetworkAgent::loggableURL(url));
    return platform::Error(ZVNetworkAgent::kErrorDomain, code, extra);
}

} // namespace

ZVNetworkAgent &ZVNetworkAgent::sharedNetworkAgent()
{
    // Made on the main thread on first use and kept to the end of the process.
    static ZVNetworkAgent *agent = new ZVNetworkAgent;
    return *agent;
}

ZVNetworkAgent::ZVNetworkAgent(QObject *parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

ZVNetworkAgent::~ZVNetworkAgent() = default;

QString ZVNetworkAgent::percentEscapedQueryValue(const QString &value)
{
    // Leaves "/" and "?" as they are and escapes the other reserved characters: "a b&c/d" becomes
    // "a%20b%26c/d". A space is never written as "+".
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("/?")));
}

QByteArray ZVNetworkAgent::queryStringFromParameters(const QVariantMap &parameters)
{
    QList<QByteArray> pairs;
    // QVariantMap iterates in key order, so equal parameters give the same text.
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        appendPairs(pairs, it.key(), it.value());
    return pairs.join('&');
}

QString ZVNetworkAgent::loggableURL(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

std::optional<QNetworkRequest> ZVNetworkAgent::configRequestSerializerWithRequest(const ZVBaseRequest &request) const
{
    const qint64 type = request.requestSerialType();
    if (type != ZVBaseRequest::kSerialHTTP && type != ZVBaseRequest::kSerialJSON)
        return std::nullopt;
    QNetworkRequest http;
    http.setSslConfiguration(ZVNetworkConfig::sslConfiguration());
    http.setTransferTimeout(m_transferTimeout);
    // Asked for once per request, since fields such as the time can differ between two calls.
    const QVariantMap fields = request.requestHeaderFieldValueDictionary();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        http.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    return http;
}

std::optional<QStringList> ZVNetworkAgent::configResponseSerializerWithRequest(const ZVBaseRequest &request)
{
    switch (request.responseSerialType()) {
    case ZVBaseRequest::kSerialHTTP:
        // The empty list still counts as supported; only nullopt makes the agent refuse the
        // request.
        return QStringList();
    case ZVBaseRequest::kSerialJSON:
        return jsonContentTypes();
    default:
        return std::nullopt;
    }
}

void ZVNetworkAgent::addRequestWithCompletionBlockSuccessFailure(const ZVBaseRequest &request, Success success,
                                                                 Failure failure)
{
    const QUrl url(request.url(), QUrl::StrictMode);
    const QByteArray method = methodName(request.requestMethod());
    std::optional<QNetworkRequest> http = configRequestSerializerWithRequest(request);
    // Codes are checked before the address, so a request wrong in both reports UnsupportedRequest.
    if (method.isEmpty() || !http || !configResponseSerializerWithRequest(request)) {
        fail(
            nullptr, std::move(failure),
            agentError(UnsupportedRequest, QStringLiteral("the request has a method or encoding no agent sends"), url));
        return;
    }
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        fail(nullptr, std::move(failure),
             agentError(SchemeNotAllowed, QStringLiteral("only https addresses are asked for"), url));
        return;
    }

    const QVariantMap parameters = parametersOf(request);
    const bool inQuery =
        request.requestMethod() == ZVBaseRequest::kMethodGET || request.requestMethod() == ZVBaseRequest::kMethodDELETE;
    QUrl target = url;
    QByteArray body;
    if (inQuery) {
        if (!parameters.isEmpty()) {
            // Keeps a query the address already has: "?a=1" with the parameter b=2 becomes
            // "?a=1&b=2".
            QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
            if (!query.isEmpty())
                query += '&';
            target.setQuery(QString::fromLatin1(query + queryStringFromParameters(parameters)), QUrl::StrictMode);
        }
    } else if (request.requestSerialType() == ZVBaseRequest::kSerialJSON) {
        // An empty map still sends the body "{}".
        body = QJsonDocument::fromVariant(parameters).toJson(QJsonDocument::Compact);
        http->setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    } else {
        body = queryStringFromParameters(parameters);
        http->setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    }
    // The serializer leaves the address unset, because it is final only once the query has been
    // added.
    http->setUrl(target);

    ZVLogger::debug(QStringLiteral("send %1 %2").arg(QString::fromLatin1(method), loggableURL(target)));
    QNetworkReply *reply = inQuery && body.isEmpty() ? m_manager->sendCustomRequest(*http, method)
                                                     : m_manager->sendCustomRequest(*http, method, body);
    // Copied now so that the handler does not touch the request, which may be gone when the reply
    // arrives.
    const qint64 responseType = request.responseSerialType();
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, responseType, success = std::move(success), failure = std::move(failure)]() {
                finish(reply, responseType, success, failure);
            });
}

void ZVNetworkAgent::fail(QNetworkReply *task, Failure failure, platform::Error error)
{
    ZVLogger::debug(QStringLiteral("request failed: %1").arg(error.description()));
    // With a reply in hand the event loop is already running the handler, so the callback can be
    // called directly.
    if (task) {
        failure(task, error);
        return;
    }
    // Refused before sending: answered from the event loop like any other.
    QTimer::singleShot(0, this, [failure = std::move(failure), error]() { failure(nullptr, error); });
}

void ZVNetworkAgent::finish(QNetworkReply *reply, qint64 responseSerialType, Success success, Failure failure)
{
    // Deletion waits for the event loop, so callbacks can use the reply while they run but must
    // not keep it.
    reply->deleteLater();
    const QUrl url = reply->url();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply that failed may already be closed, and reading it would only bring a Qt warning.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    // No status means that no HTTP answer came, so the fault lies in the transfer and not with the
    // server.
    if (!statusAttribute.isValid()) {
        // Qt ends a transfer that outlived the transfer time-out as cancelled;
        // nothing else cancels the agent's requests.
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError;
        fail(reply, failure,
             timedOut ? agentError(TimedOut, QStringLiteral("the request timed out"), url)
                      : agentError(TransportFailure,
                                   QStringLiteral("the request failed (network error %1)").arg(int(reply->error())),
                                   url, {{platform::Error::UnderlyingErrorKey, int(reply->error())}}));
        return;
    }
    const int status = statusAttribute.toInt();
    if (status < 200 || status > 299) {
        // The body is passed on as raw bytes even if it is JSON; a caller that wants the service's
        // error code parses it.
        fail(reply, failure,
             agentError(UnacceptableStatus, QStringLiteral("the server answered with status %1").arg(status), url,
                        {{kStatusCodeKey, status}, {kResponseDataKey, body}}));
        return;
    }
    // Raw replies are delivered whatever their content type, as images need.
    if (responseSerialType == ZVBaseRequest::kSerialHTTP) {
        success(reply, body);
        return;
    }
    // An empty body, as with status 204, succeeds with an invalid QVariant, so callers must expect
    // no value.
    if (body.isEmpty()) {
        success(reply, QVariant());
        return;
    }
    // Drops the parameters and the case: "Application/JSON; charset=utf-8" becomes
    // "application/json". A missing header gives an empty text, which is refused below.
    const QString contentType = reply->header(QNetworkRequest::ContentTypeHeader)
                                    .toString()
                                    .section(QLatin1Char(';'), 0, 0)
                                    .trimmed()
                                    .toLower();
    if (!jsonContentTypes().contains(contentType)) {
        fail(reply, failure,
             agentError(UnacceptableContentType,
                        QStringLiteral("the server answered with content type \"%1\"").arg(contentType), url,
                        {{kStatusCodeKey, status}, {kResponseDataKey, body}}));
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        fail(reply, failure,
             agentError(UnparsableJSON, QStringLiteral("the answer is no JSON: %1").arg(parseError.errorString()), url,
                        {{kStatusCodeKey, status}, {kResponseDataKey, body}}));
        return;
    }
    // A JSON object arrives as a QVariantMap and an array as a QVariantList.
    success(reply, document.toVariant());
}
