#include "cloudserver/ZVFakeCloudDemoAccount.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

namespace {

QString randomToken()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QVariantMap jsonBody(const ZVFakeCloudServer::LoggedRequest &request)
{
    return QJsonDocument::fromJson(request.body).toVariant().toMap();
}

QString displayName(const QString &platform)
{
    return platform == QLatin1String("qq") ? QStringLiteral("QQ") : platform.left(1).toUpper() + platform.mid(1);
}

QString htmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The provider's consent page: one link that agrees, through a server
// redirect (as the providers answer), to the application's callback address
// with a code and the attempt's state.
QByteArray providerPage(const QString &platform, const ZVFakeCloudServer::LoggedRequest &request)
{
    const QVariantMap query = ZVFakeCloudServer::LoggedRequest::formFields(request.query);
    QUrlQuery consent;
    consent.addQueryItem(QStringLiteral("platform"), platform);
    consent.addQueryItem(QStringLiteral("redirect_uri"), QString::fromUtf8(QUrl::toPercentEncoding(
                                                             query.value(QStringLiteral("redirect_uri")).toString())));
    consent.addQueryItem(QStringLiteral("state"),
                         QString::fromUtf8(QUrl::toPercentEncoding(query.value(QStringLiteral("state")).toString())));
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><h1>%1</h1><p>Tandemo Demo asks to sign in with your account.</p>"
                          "<a id=\"authorize\" href=\"/oauth/consent?%2\">Authorize</a>"
                          "</body></html>")
        .arg(displayName(platform), htmlEscaped(consent.toString(QUrl::FullyEncoded)))
        .toUtf8();
}

} // namespace

QByteArray ZVFakeCloudDemoAccount::avatarPNG()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(QColor(0x5c, 0x85, 0xe5));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(20, 10, 24, 24));
        painter.drawEllipse(QRectF(10, 38, 44, 36));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ZVFakeCloudDemoAccount::Profile ZVFakeCloudDemoAccount::defaultProfile()
{
    return {kUid, kAvatarKey, QString()};
}

void ZVFakeCloudDemoAccount::installOn(ZVFakeCloudServer &server)
{
    installOn(server, defaultProfile());
}

void ZVFakeCloudDemoAccount::installOn(ZVFakeCloudServer &server, const Profile &profile)
{
    // Tickets and tokens issued in this run, shared by the handlers.
    auto tickets = std::make_shared<QHash<QString, QString>>(); // ticket -> secret
    const QString accessToken = randomToken();
    const QString staticHost = server.hostName(QStringLiteral("static"));

    auto issueTicket = [tickets]() {
        const QString ticket = randomToken();
        const QString secret = randomToken();
        tickets->insert(ticket, secret);
        return ZVFakeCloudServer::Answer::json(
            QVariantMap{{QStringLiteral("errno"), 0},
                        {QStringLiteral("data"),
                         QVariantMap{{QStringLiteral("ticket"), ticket}, {QStringLiteral("secret"), secret}}}});
    };

    server.setHandler(
        QStringLiteral("/v2/oauth/ticket/"),
        [issueTicket](const ZVFakeCloudServer::LoggedRequest &request) {
            const QVariantMap body = jsonBody(request);
            const QString account =
                body.value(QStringLiteral("email"), body.value(QStringLiteral("cellphone"))).toString();
            const bool known = account.compare(kMail, Qt::CaseInsensitive) == 0 || account == kCellPhone ||
                               account == kCountryCode + kCellPhone ||
                               account == kCountryCode + QLatin1Char(' ') + kCellPhone;
            if (!known || body.value(QStringLiteral("password")).toString() != kPassword)
                return ZVFakeCloudServer::Answer::json(QVariantMap{{QStringLiteral("errno"), 1101}});
            return issueTicket();
        },
        "POST");

    for (const QString &platform : {QStringLiteral("wechat"), QStringLiteral("weibo"), QStringLiteral("qq")}) {
        server.setHandler(
            QStringLiteral("/v2/oauth/%1/ticket").arg(platform),
            [issueTicket](const ZVFakeCloudServer::LoggedRequest &) { return issueTicket(); }, "POST");
        server.setAnswer(
            QStringLiteral("/v2/oauth/callback/%1").arg(platform),
            {200, "text/html; charset=utf-8", "<!DOCTYPE html><html><body>Signed in.</body></html>", {}, false});
    }
    // The providers' authorize pages (each provider has a path of its own)
    // and the consent that sends the browser back to the callback.
    const QList<std::pair<QString, QString>> authorizePaths{
        {QStringLiteral("wechat"), QStringLiteral("/connect/qrconnect")},
        {QStringLiteral("weibo"), QStringLiteral("/oauth2/authorize")},
        {QStringLiteral("qq"), QStringLiteral("/oauth2.0/authorize")}};
    for (const auto &[platform, path] : authorizePaths) {
        server.setHandler(path, [platform](const ZVFakeCloudServer::LoggedRequest &request) {
            return ZVFakeCloudServer::Answer{
                200, "text/html; charset=utf-8", providerPage(platform, request), {}, false};
        });
    }
    server.setHandler(QStringLiteral("/oauth/consent"), [](const ZVFakeCloudServer::LoggedRequest &request) {
        const QVariantMap query = ZVFakeCloudServer::LoggedRequest::formFields(request.query);
        const QString platform = query.value(QStringLiteral("platform")).toString();
        QUrl callback(query.value(QStringLiteral("redirect_uri")).toString());
        // Only back to a loopback address: the stand-in never sends a browser elsewhere.
        if (!callback.isValid() || callback.host() != QLatin1String("127.0.0.1"))
            return ZVFakeCloudServer::Answer::json(QVariantMap{{QStringLiteral("errno"), 400}}, 400);
        QUrlQuery answer;
        answer.addQueryItem(QStringLiteral("code"), QStringLiteral("demo-%1-code").arg(platform));
        answer.addQueryItem(QStringLiteral("state"), query.value(QStringLiteral("state")).toString());
        callback.setQuery(answer);
        return ZVFakeCloudServer::Answer::redirect(callback.toEncoded());
    });

    server.setHandler(QStringLiteral("/oauth/authorize"),
                      [tickets, accessToken, uid = profile.uid](const ZVFakeCloudServer::LoggedRequest &request) {
                          const QString ticket = QString::fromUtf8(request.header("Ticket"));
                          const QString secret = QString::fromUtf8(request.header("Secret"));
                          if (!tickets->contains(ticket) || tickets->value(ticket) != secret)
                              return ZVFakeCloudServer::Answer::json(QVariantMap{{QStringLiteral("errno"), 401}}, 401);
                          tickets->remove(ticket);
                          return ZVFakeCloudServer::Answer::redirect(
                              QStringLiteral("ovapp38516294://oauth#access_token=%1&expires_in=2592000&uid=%2")
                                  .arg(accessToken, uid)
                                  .toUtf8());
                      });

    server.setHandler(
        QStringLiteral("/oauth/token"), [accessToken, uid = profile.uid](const ZVFakeCloudServer::LoggedRequest &) {
            return ZVFakeCloudServer::Answer::json(QVariantMap{{QStringLiteral("access_token"), accessToken},
                                                               {QStringLiteral("refresh_token"), randomToken()},
                                                               {QStringLiteral("expires_in"), 2592000},
                                                               {QStringLiteral("uid"), uid}});
        });

    const QString avatarURL =
        profile.avatarURL.isEmpty() ? QStringLiteral("https://%1/avatar/demo.png").arg(staticHost) : profile.avatarURL;
    server.setHandler(QStringLiteral("/oauth/users/info"), [accessToken, avatarURL, avatarKey = profile.avatarKey](
                                                               const ZVFakeCloudServer::LoggedRequest &request) {
        const QVariantMap query = ZVFakeCloudServer::LoggedRequest::formFields(request.query);
        if (query.value(QStringLiteral("access_token")).toString() != accessToken)
            return ZVFakeCloudServer::Answer::json(QVariantMap{{QStringLiteral("errno"), 401}}, 401);
        return ZVFakeCloudServer::Answer::json(QVariantMap{{QStringLiteral("errno"), 0},
                                                           {QStringLiteral("avatar_key"), avatarKey},
                                                           {QStringLiteral("avatar_url"), avatarURL},
                                                           {QStringLiteral("nick_name"), kNickName},
                                                           {QStringLiteral("email"), kMail},
                                                           {QStringLiteral("cellphone"), kCellPhone}});
    });

    server.setAnswer(QStringLiteral("/avatar/demo.png"), {200, "image/png", avatarPNG(), {}, false});
    server.setFallback([](const ZVFakeCloudServer::LoggedRequest &) {
        return ZVFakeCloudServer::Answer::json(QVariantMap{{QStringLiteral("errno"), 0}});
    });
}
