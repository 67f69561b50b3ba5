/*
 * Trades a ticket and secret for the values in a redirect's fragment. getRedirectInfoWithBlock()
 * checks the address, sends one GET that does not follow redirects, and leaves the reply to
 * onFinished(), which accepts only a redirect to redirectURI(). Each outcome goes through
 * answer(), whose flag keeps the block from running twice.
 */
#include "network/ZVGetTokenWithTicket.h"

#include "Utils/ZVLogger.h"
#include "network/ZVNetworkAgent.h"
#include "network/ZVNetworkUtil.h"
#include "network/ZorviaNetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QTimer>

ZVGetTokenWithTicket::ZVGetTokenWithTicket(const QString &ticket, const QString &secret, QObject *parent)
    : QObject(parent), m_ticket(ticket), m_secret(secret)
{}

ZVGetTokenWithTicket::~ZVGetTokenWithTicket()
{
    // Aborting makes the reply emit finished() while this object is still connected, so a pending
    // exchange answers with nothing from inside the destructor.
    if (m_reply)
        m_reply->abort();
}

QString ZVGetTokenWithTicket::url() const
{
    return urlWithHostTypeAndPath(0, QStringLiteral("/oauth/authorize"));
}

QString ZVGetTokenWithTicket::redirectURI()
{
    return QStringLiteral("ovapp%1://oauth").arg(kOAuthClientID);
}

QVariantMap ZVGetTokenWithTicket::getParam() const
{
    return {{QStringLiteral("client_id"), kOAuthClientID},
            {QStringLiteral("response_type"), QStringLiteral("token")},
            {QStringLiteral("scope"), QStringLiteral("user_info,orvello_cloud_sync")},
            {QStringLiteral("state"), kOAuthClientAuthorizeState},
            {QStringLiteral("redirect_uri"), redirectURI()},
            {QStringLiteral("auto_approve"), QStringLiteral("1")}};
}

QVariantMap ZVGetTokenWithTicket::requestHeaderFieldValueDictionary() const
{
    return {{QStringLiteral("Ticket"), m_ticket}, {QStringLiteral("Secret"), m_secret}};
}

QVariantMap ZVGetTokenWithTicket::fragmentEntries(const QUrl &url)
{
    // "access_token=ab&uid=7" gives two entries. "uid=" gives an empty value, and a repeated name
    // keeps the last one.
    QVariantMap entries;
    const QString fragment = url.fragment(QUrl::FullyEncoded);
    if (fragment.isEmpty())
        return entries;
    for (const QString &piece : fragment.split(QLatin1Char('&'))) {
        const QStringList parts = piece.split(QLatin1Char('='));
        if (parts.size() == 2)
            entries.insert(parts.at(0), parts.at(1));
    }
    return entries;
}

void ZVGetTokenWithTicket::getRedirectInfoWithBlock(RedirectBlock block)
{
    m_redirectBlk = std::move(block);
    if (m_started) {
        ZVLogger::error(QStringLiteral("a token exchange was started twice"));
        return;
    }
    m_started = true;

    QUrl target(url(), QUrl::StrictMode);
    if (!target.isValid() || target.scheme() != QLatin1String("https") || target.host().isEmpty()) {
        ZVLogger::error(QStringLiteral("token exchange refused: the authorize address is not https"));
        // The timer lets the caller return before the block runs, and tying it to this object
        // drops the answer if the object is deleted first.
        QTimer::singleShot(0, this, [this]() { answer(std::nullopt); });
        return;
    }
    // The values are already escaped, with "://" in the redirect address written as "%3A//".
    target.setQuery(QString::fromLatin1(ZVNetworkAgent::queryStringFromParameters(getParam())), QUrl::StrictMode);

    QNetworkRequest request(target);
    request.setSslConfiguration(ZVNetworkConfig::sslConfiguration());
    request.setTransferTimeout(m_transferTimeout);
    // The redirect itself is the result wanted, so Qt must hand it over instead of following it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("User-Agent", userAgent().toUtf8());
    const QVariantMap fields = requestHeaderFieldValueDictionary();
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
    // Added here because the dictionary holds the ticket and secret alone.
    request.setRawHeader("Device-Id", ZVNetworkUtil::getDeviceID().toUtf8());

    // A manager of its own per exchange: no cookies, cached credentials or
    // connections of another login come along.
    m_manager = new QNetworkAccessManager(this);
    m_manager->setCookieJar(new QNetworkCookieJar(m_manager));
    ZVLogger::debug(QStringLiteral("token exchange: GET %1").arg(ZVNetworkAgent::loggableURL(target)));
    m_reply = m_manager->get(request);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply]() { onFinished(reply); });
}

void ZVGetTokenWithTicket::onFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // Without an HTTP answer the attribute is invalid and the status becomes 0, which the range
    // check below turns into "no redirect".
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
    if (status < 300 || status > 399 || !location.isValid()) {
        ZVLogger::debug(QStringLiteral("token exchange: no redirect (status %1, network error %2)")
                            .arg(status)
                            .arg(int(reply->error())));
        answer(std::nullopt);
        return;
    }
    // A relative Location resolves against the https authorize address and so fails the scheme
    // comparison.
    const QUrl target = reply->url().resolved(location);
    const QUrl expected(redirectURI());
    // The fragment is not compared, since it carries the result: "://oauth/#uid=7" passes after
    // the right scheme, "://oauth?uid=7" does not.
    const bool toApplication = target.scheme() == expected.scheme() && target.host() == expected.host() &&
                               target.port() == -1 && target.userInfo().isEmpty() &&
                               (target.path().isEmpty() || target.path() == QLatin1String("/")) && !target.hasQuery();
    if (!toApplication) {
        // loggableURL() cuts off the fragment, so a token sent elsewhere stays out of the log.
        ZVLogger::debug(QStringLiteral("token exchange: redirect to another address (%1)")
                            .arg(ZVNetworkAgent::loggableURL(target)));
        answer(std::nullopt);
        return;
    }
    // A matching redirect without a fragment answers with an empty map, not with nothing.
    answer(fragmentEntries(target));
}

void ZVGetTokenWithTicket::answer(const std::optional<QVariantMap> &info)
{
    if (m_answered)
        return;
    // Set before the block runs, so a call that comes back here from inside it ends at the check
    // above.
    m_answered = true;
    if (m_redirectBlk)
        m_redirectBlk(info);
}
