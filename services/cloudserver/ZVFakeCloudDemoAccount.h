#pragma once
// The demo account of the fake cloud, so that a login can be tried in the
// demo run as a new user would: "demo@orvello.com" (or the phone number
// "13800000000") with the password "tandemo-demo". Installs answers for the
// password ticket, the ticket exchange (a redirect to the application's own
// address with a token made for the run), the token endpoint, the profile
// with a picture on the static host, the WeChat, Weibo and QQ ticket calls,
// their authorize pages (one path per provider, on any host: the demo run
// names the static host) whose consent redirects to the callback address
// given (loopback only) with a code and the state given, and the callback
// pages of the account web host; every other path answers
// {"errno": 0}. An unknown ticket answers 401.
// The phone number is known with or without the country code "+86" (also
// as the login sheet sends it, "+86 13800000000"). A test
// may give the account another user id, avatar key or avatar address.
//
// A password login is refused as the real service refuses it, so every hint
// of the login sheet can be seen in the demo run: an unknown phone number
// answers 1205, an unknown e-mail address 1208, a wrong password 1107. After
// three wrong passwords in a row the account asks for a captcha (1502 with
// the address of its picture, which shows kCaptcha) until it is logged in:
// a captcha that is not four digits answers 1301, a wrong one 1302. The
// maintenance account ("maintenance@orvello.com", phone "13800000901")
// answers 901, the service's maintenance code.

#include "cloudserver/ZVFakeCloudServer.h"

class ZVFakeCloudDemoAccount
{
public:
    static inline const QString kMail = QStringLiteral("demo@orvello.com");
    static inline const QString kCellPhone = QStringLiteral("13800000000");
    static inline const QString kCountryCode = QStringLiteral("+86");
    static inline const QString kPassword = QStringLiteral("tandemo-demo");
    static inline const QString kUid = QStringLiteral("100001");
    static inline const QString kNickName = QStringLiteral("Tandemo Demo");

    static inline const QString kAvatarKey = QStringLiteral("demo");

    static inline const QString kMaintenanceMail = QStringLiteral("maintenance@orvello.com");
    static inline const QString kMaintenanceCellPhone = QStringLiteral("13800000901");
    // The code the captcha picture shows, and the wrong passwords in a row
    // after which a login needs it.
    static inline const QString kCaptcha = QStringLiteral("4271");
    static constexpr int kFailuresBeforeCaptcha = 3;
    static inline const QString kCaptchaPath = QStringLiteral("/captcha/demo.png");

    // What the token answer and the profile say about the user.
    struct Profile
    {
        QString uid;
        QString avatarKey;
        QString avatarURL; // empty: the picture on the static host
    };
    static Profile defaultProfile();

    static void installOn(ZVFakeCloudServer &server);
    static void installOn(ZVFakeCloudServer &server, const Profile &profile);
    // A small PNG picture, the demo account's avatar.
    static QByteArray avatarPNG();
    // The captcha picture: kCaptcha in dark digits on a light ground.
    static QByteArray captchaPNG();
};
