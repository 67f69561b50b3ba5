#pragma once
// Helpers of the cloud requests, class operations only:
// - the device identifier the service knows this computer by: the CRC-32 of
//   the platform UUID in decimal, left-padded with zeros to 15 characters,
//   computed anew on every call;
// - the access and refresh tokens, kept in the app-group settings
//   ("ZVPseudonym": Base64 of the access token's UTF-8 bytes,
//   "ZVRefPseudonym": the refresh token as it is), which the voice-note
//   plug-in and its helper read too. Before a token is written the settings
//   file is made owner-only (0600) and its folder too (0700), whatever the
//   umask; tokens are never logged;
// - the tokens that earlier versions left in the keychain, read once by the
//   compatibility step and then deleted;
// - the service's error number of a decoded reply.
// Called on the main thread; the settings themselves are thread-safe.

#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

class ZVNetworkUtil
{
public:
    static QString getDeviceID();
    // The platform UUID text; none when the machine does not say.
    static std::optional<QString> deviceUUID();
    // Tests stand in their own UUID (an empty optional: none); reset() ends it.
    static void setDeviceUUIDOverride(std::optional<QString> uuid);
    static void resetDeviceUUIDOverride();
    // 15 decimal characters; "" for none.
    static QString cloudDeviceId(const std::optional<QString> &uuid);
    // Lower-case hexadecimal without leading zeros.
    static QString CRC32(const QByteArray &data);

    // None when "ZVPseudonym" is absent; "" when it is empty.
    static std::optional<QString> fetchUserDefaultsAccessToken();
    static void saveUserDefaultsAccessToken(const QString &token);
    static std::optional<QString> fetchUserDefaultsRefreshToken();
    static void saveUserDefaultsRefreshToken(const QString &token);
    static void deleteUserDefaultsToken();

    static std::optional<QString> fetchAccessTokenWithError(platform::Error *error);
    static bool saveAccessTokenWithError(const QString &token, platform::Error *error);
    static std::optional<QString> fetchRefreshTokenWithError(platform::Error *error);
    static bool saveRefreshTokenWithError(const QString &token, platform::Error *error);
    // Tries both deletions; the error place holds the last failure.
    static void deleteTokenWithError(platform::Error *error);

    // The reply's "errno" as decimal text; none for 0, a missing entry, or a
    // reply that is no dictionary.
    static std::optional<QString> accountErrorStatus(const QVariant &response);

    static inline const QString kAccessTokenKey = QStringLiteral("ZVPseudonym");
    static inline const QString kRefreshTokenKey = QStringLiteral("ZVRefPseudonym");
};
