#pragma once
// The process-wide cloud login. It turns a phone number or e-mail address and
// password into a ticket, a ticket and its secret into an access token, and
// records the login: the token and its expiry, the user id in the app-group
// settings (which the voice-note plug-in and its helper read), and the
// user's row in the user's own database (ZVAccountModelManager). It fetches
// the profile into that row and the avatar into the user's folder, and logs
// out (on request by the notification ZVCloudLogout).
//
// Guarantees:
// - every login ends with exactly one call of its end callback, on the main
//   thread and never inside the caller's call: {"success": 1} once the login
//   is recorded, after ZVLoginSuccess; otherwise {"success": 0}, with
//   "errcode" (the service's errno, when it sent one) and "response" (the
//   whole answer) when the ticket answer was a refusal, or "unreachable": 1
//   when the cloud never answered the ticket request (no connection, no
//   secure channel, no reply in time);
// - the user id of the token answer is used only when it is a positive
//   decimal number of at most 20 digits (ZVAccountFileManager); any other id
//   ends the login with {"success": 0} and stores nothing;
// - logout removes the user's settings, tokens, row and folder and nothing
//   outside that folder; only logout() announces ZVLogoutSuccess;
// - no log line carries a ticket, secret, token or redirect fragment.
// Notifications are posted with no object and no user info. Main thread.

#include "cloud/ZVAccountModel.h"
#include "cloud/ZVAccountModelManager.h"
#include "platform/Callback.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>

class ZVNetworkAgent;

// Posted to ask for a logout; the manager observes it.
inline const QString ZVCloudLogout = QStringLiteral("ZVCloudLogout");
// A login has been recorded (before its end callback).
inline const QString ZVLoginSuccess = QStringLiteral("ZVLoginSuccess");
// The profile after a login is stored in the account row.
inline const QString ZVFetchUserInfoSuccess = QStringLiteral("ZVFetchUserInfoSuccess");
// logout() has finished.
inline const QString ZVLogoutSuccess = QStringLiteral("ZVLogoutSuccess");

class ZVCloudAccountManager : public QObject
{
    Q_OBJECT
public:
    // The login result: "success" (0 or 1), "errcode", "response", "unreachable".
    using EndBlock = platform::Callback<void(const QVariantMap &result)>;
    using CompletionBlock = platform::Callback<void(bool success)>;
    using AvatarBlock = platform::Callback<void(const QImage &avatar)>;

    // App-group settings of the login.
    static inline const QString kUserIDKey = QStringLiteral("ZVCloudUserID");
    static inline const QString kSyncStateKey = QStringLiteral("ZVCloudSyncQuipnotesState");
    static inline const QString kSyncTimeKey = QStringLiteral("ZVCloudSyncQuipnoteTime");
    static inline const QString kSyncCountKey = QStringLiteral("ZVCloudSyncQuipnoteCount");
    static inline const QString kSyncErrorCodeKey = QStringLiteral("ZVCloudSyncQuipnoteErrCode");
    // Standard setting: the token's expiry in seconds since 1970.
    static inline const QString kTokenExpiresInKey = QStringLiteral("ZVTokenExpiresIn");

    static ZVCloudAccountManager *shareInstance();

    // Logged in: the app-group setting "ZVCloudUserID" is a non-empty text.
    static bool hasLogin();
    // That text, or null when there is none.
    static QString currentUserID();

    // accountType: true for a phone number (with its country code), false for
    // an e-mail address; an empty captcha is not sent.
    void loginWithUserNamePasswordCaptchaAccountTypeAndEndBlk(const QString &userName, const QString &password,
                                                              const QString &captcha, bool accountType,
                                                              EndBlock endBlk);
    // userName is null for a WeChat, Weibo or QQ login (thirdPlatform true).
    void loginWithTicketAndSecretUserNameThirdPlatformAndEndBlk(const QString &ticket, const QString &secret,
                                                                const QString &userName, bool thirdPlatform,
                                                                EndBlock endBlk);
    // Records the login on a later turn of the main loop.
    void registerDeviceWithUIDUserNameThirdPlatformEndBlk(const QString &uid, const QString &userName,
                                                          bool thirdPlatform, EndBlock endBlk);
    void requestUserInfoWithTokenCompletBlk(const QString &token, CompletionBlock completBlk);
    // Now in seconds since 1970 plus the given seconds.
    static double getExpireTimeWithLimitTime(const QVariant &limitTime);
    // Answers from the user's folder when the picture is there, else fetches
    // it (https only) and keeps it there; not called back on failure.
    void requestUserAvatarWithURLKeyCompleTBlk(const QString &avatarURL, const QString &avatarKey,
                                               AvatarBlock compleTBlk);

    ZVAccountModelPtr currentAccountModel();
    ZVAccountModelPtr fetchUserWithID(const QString &uid);
    bool setUserWithIDAccountName(const QString &uid, const QString &accountName);
    bool clearLoginInfo();
    void logout();
    void forceLogout();
    // Run once at start: a login whose token earlier versions kept in the
    // keychain gets it moved into the app-group settings; a login with no
    // usable token or an invalid user id is ended without announcement.
    void excuteCompatibilityLogic();

    ZVAccountModelManager &accountModelManager() { return *m_accountModelManager; }

private:
    ZVCloudAccountManager();
    void removeLoginSettings();
    // Opens the user's database unless it is the one open.
    void openDatabaseOfUser(const QString &uid);

    QPointer<ZVNetworkAgent> m_netAgent;
    std::unique_ptr<ZVAccountModelManager> m_accountModelManager;
};
