/*
 * Scripts a whole login on a ZVFakeCloudServer through handlers that together act as one account.
 * A ticket comes from the password call or from a provider's ticket call, /oauth/authorize trades
 * it and its secret for the access token, and /oauth/users/info accepts that token. The open
 * tickets and the count of wrong passwords sit behind shared pointers captured by the handlers, so
 * they live as long as the handlers and start afresh with each installOn. The server must be
 * listening before installOn, because the picture addresses contain the static host's port.
 */
#include "cloudserver/ZVFakeCloudDemoAccount.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <string_view>

namespace {

// Id128 gives 32 hex digits without braces or dashes, so a token can stand in a header or a URL
// fragment without escaping.
QString randomToken()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// A body that is not a JSON object gives an empty map. The handlers then see missing fields as
// empty texts and refuse the login by the usual path, with no parse error of their own.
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
    // formFields has decoded the values, so they are encoded again below before they go into the
    // next query. Otherwise an "&" inside the callback address would end redirect_uri early and
    // the rest would arrive as separate fields.
    const QVariantMap query = ZVFakeCloudServer::LoggedRequest::formFields(request.query);
    QUrlQuery consent;
    consent.addQueryItem(QStringLiteral("platform"), platform);
    consent.addQueryItem(QStringLiteral("redirect_uri"), QString::fromUtf8(QUrl::toPercentEncoding(
                                                             query.value(QStringLiteral("redirect_uri")).toString())));
    consent.addQueryItem(QStringLiteral("state"),
                         QString::fromUtf8(QUrl::toPercentEncoding(query.value(QStringLiteral("state")).toString())));
    // Both texts go in with one arg() call: the query holds escapes such as "%3A", which a second,
    // chained call could take for a placeholder. The HTML escaping turns the query's "&" into
    // "&amp;", which the browser turns back when it follows the link.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><h1>%1</h1><p>Tandemo Demo asks to sign in with your account.</p>"
                          "<a id=\"authorize\" href=\"/oauth/consent?%2\">Authorize</a>"
                          "</body></html>")
        .arg(displayName(platform), htmlEscaped(consent.toString(QUrl::FullyEncoded)))
        .toUtf8();
}

// Whether the account text of a ticket request names this mail address or
// phone number (the phone with or without the country code, as the sheet
// sends it or not).
bool namesAccount(const QString &account, const QString &mail, const QString &cellPhone)
{
    const QString code = ZVFakeCloudDemoAccount::kCountryCode;
    // Case is ignored for the mail address alone. The phone number has to match one of three exact
    // spellings: "13800000000", "+8613800000000" or "+86 13800000000".
    return account.compare(mail, Qt::CaseInsensitive) == 0 || account == cellPhone || account == code + cellPhone ||
           account == code + QLatin1Char(' ') + cellPhone;
}

// A refusal still has HTTP status 200; the client learns of it from errno in the body. The data
// field is left out when there is nothing to put in it.
ZVFakeCloudServer::Answer refusal(int number, const QVariantMap &data = {})
{
    QVariantMap answer{{QStringLiteral("errno"), number}};
    if (!data.isEmpty())
        answer.insert(QStringLiteral("data"), data);
    return ZVFakeCloudServer::Answer::json(answer);
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QByteArray ZVFakeCloudDemoAccount::captchaPNG()
{
    // Seven-segment digits drawn as strokes: the program that serves the
    // picture has no fonts (no GUI application), so no text is drawn.
    static const char *const segmentsOfDigit[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                                    "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    // Each digit is 12 wide and starts 22 after the one before: the four start at x = 17, 39, 61
    // and 83, so the last ends at 95 of 110. A longer kCaptcha needs a wider image.
    QImage image(110, 42, QImage::Format_RGB32);
    image.fill(QColor(0xee, 0xf1, 0xf6));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xb8, 0xc4, 0xd8), 2));
    // The slanting line is drawn before the digits, so their darker strokes lie over it.
    painter.drawLine(6, 30, 104, 12);
    painter.setPen(QPen(QColor(0x22, 0x33, 0x55), 3, Qt::SolidLine, Qt::RoundCap));
    const qreal width = 12;
    const qreal half = 11;
    for (int i = 0; i < kCaptcha.size(); ++i) {
        const int digit = kCaptcha.at(i).digitValue();
        // A character that is no digit would index outside segmentsOfDigit. It is skipped but
        // keeps its place, since the position comes from i.
        if (digit < 0)
            continue;
        const QPointF topLeft(17 + i * 22, 9);
        // Six points span the digit: a and b at the top, f and c at half height, e and d at the
        // bottom. The segment letters in the switch are separate names: segment 'g' is the middle
        // bar from f to c. A 4, "bcfg", thus gets both right strokes, the upper left one and the
        // middle bar.
        const QPointF a = topLeft, b = topLeft + QPointF(width, 0), c = topLeft + QPointF(width, half),
                      d = topLeft + QPointF(width, 2 * half), e = topLeft + QPointF(0, 2 * half),
                      f = topLeft + QPointF(0, half);
        for (const char segment : std::string_view(segmentsOfDigit[digit])) {
            switch (segment) {
            case 'a':
                painter.drawLine(a, b);
                break;
            case 'b':
                painter.drawLine(b, c);
                break;
            case 'c':
                painter.drawLine(c, d);
                break;
            case 'd':
                painter.drawLine(e, d);
                break;
            case 'e':
                painter.drawLine(f, e);
                break;
            case 'f':
                painter.drawLine(a, f);
                break;
            case 'g':
                painter.drawLine(f, c);
                break;
            default:
                break;
            }
        }
    }
    // The painter must be finished with the image before the image is encoded; avatarPNG gets the
    // same effect by closing the painter's scope.
    painter.end();
    return pngBytes(image);
}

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
        // The shoulders reach down to y = 74, so the lower edge of the 64-pixel image cuts them
        // off.
        painter.drawEllipse(QRectF(10, 38, 44, 36));
    }
    return pngBytes(image);
}

ZVFakeCloudDemoAccount::Profile ZVFakeCloudDemoAccount::defaultProfile()
{
    // The empty avatar address makes installOn fill in the picture on the static host, whose port
    // is not known here.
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
    // Made once per installOn and copied into the handlers, so repeated logins in one run get the
    // same access token.
    const QString accessToken = randomToken();
    const QString staticHost = server.hostName(QStringLiteral("static"));

    // The handlers that use this lambda copy it, but the copies hold the same table. A ticket from
    // any of them can therefore be redeemed at /oauth/authorize.
    auto issueTicket = [tickets]() {
        const QString ticket = randomToken();
        const QString secret = randomToken();
        tickets->insert(ticket, secret);
        return ZVFakeCloudServer::Answer::json(
            QVariantMap{{QStringLiteral("errno"), 0},
                        {QStringLiteral("data"),
                         QVariantMap{{QStringLiteral("ticket"), ticket}, {QStringLiteral("secret"), secret}}}});
    };

    // Wrong passwords in a row; from kFailuresBeforeCaptcha on, a login
    // needs the captcha until one succeeds.
    auto failures = std::make_shared<int>(0);
    const QString captchaURL = QStringLiteral("https://%1%2").arg(staticHost, kCaptchaPath);
    server.setHandler(
        QStringLiteral("/v2/oauth/ticket/"),
        [issueTicket, failures, captchaURL](const ZVFakeCloudServer::LoggedRequest &request) {
            const QVariantMap body = jsonBody(request);
            const bool byPhone = body.contains(QStringLiteral("cellphone"));
            const QString account =
                body.value(QStringLiteral("email"), body.value(QStringLiteral("cellphone"))).toString();
            // Tested before the check for unknown accounts, which would otherwise answer 1208 or
            // 1205 for this one too. Neither of the two checks touches the failure count.
            if (namesAccount(account, kMaintenanceMail, kMaintenanceCellPhone))
                return refusal(901);
            if (!namesAccount(account, kMail, kCellPhone))
                return refusal(byPhone ? 1205 : 1208);
            // The captcha is checked before the password, so after three wrong passwords even the
            // right one is refused without it. Wrong passwords 1 to 3 answer 1107; the fourth
            // attempt answers 1502 if it brings no captcha. A wrong captcha does not raise the
            // count.
            if (*failures >= kFailuresBeforeCaptcha) {
                const QString captcha = body.value(QStringLiteral("captcha")).toString();
                if (captcha.isEmpty())
                    return refusal(1502, {{QStringLiteral("captcha"), captchaURL}});
                // The form is tested before the value: "42a1" answers 1301, "1234" answers 1302,
                // and "4271" goes on to the password.
                static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
                if (!fourDigits.match(captcha).hasMatch())
                    return refusal(1301);
                if (captcha != kCaptcha)
                    return refusal(1302);
            }
            if (body.value(QStringLiteral("password")).toString() != kPassword) {
                // A wrong password sent with the right captcha counts as well, so the captcha
                // stays required until a login succeeds.
                ++*failures;
                return refusal(1107);
            }
            *failures = 0;
            return issueTicket();
        },
        "POST");
    server.setAnswer(kCaptchaPath, {200, "image/png", captchaPNG(), {}, false});

    // The provider ticket calls do not look at the request: a POST gets a ticket at once, whether
    // or not the consent page was visited.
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
    // The consent link of providerPage leads here. The platform it carries ends up in the code,
    // for example "demo-weibo-code", and the state goes back as it came so that the application
    // can match the answer to its attempt.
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
                          // The contains() test matters: value() gives an empty text for an
                          // unknown ticket, which would equal the secret of a request that sends
                          // no Secret header.
                          if (!tickets->contains(ticket) || tickets->value(ticket) != secret)
                              return ZVFakeCloudServer::Answer::json(QVariantMap{{QStringLiteral("errno"), 401}}, 401);
                          // A ticket works once. A request with a wrong secret returns before this
                          // line and leaves the ticket usable.
                          tickets->remove(ticket);
                          return ZVFakeCloudServer::Answer::redirect(
                              QStringLiteral("ovapp38516294://oauth#access_token=%1&expires_in=2592000&uid=%2")
                                  .arg(accessToken, uid)
                                  .toUtf8());
                      });

    // The request is not examined. The access token is the one from the login, while the refresh
    // token is new on each call and is not kept.
    server.setHandler(
        QStringLiteral("/oauth/token"), [accessToken, uid = profile.uid](const ZVFakeCloudServer::LoggedRequest &) {
            return ZVFakeCloudServer::Answer::json(QVariantMap{{QStringLiteral("access_token"), accessToken},
                                                               {QStringLiteral("refresh_token"), randomToken()},
                                                               {QStringLiteral("expires_in"), 2592000},
                                                               {QStringLiteral("uid"), uid}});
        });

    const QString avatarURL =
        profile.avatarURL.isEmpty() ? QStringLiteral("https://%1/avatar/demo.png").arg(staticHost) : profile.avatarURL;
    // The token is expected in the query, not in a header. Name, mail and phone are the fixed demo
    // values; a Profile changes just the avatar fields here and the uid in the two token answers.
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
    // Replaces the server's own 404 fallback, so calls outside the login look successful to the
    // application.
    server.setFallback([](const ZVFakeCloudServer::LoggedRequest &) {
        return ZVFakeCloudServer::Answer::json(QVariantMap{{QStringLiteral("errno"), 0}});
    });
}
