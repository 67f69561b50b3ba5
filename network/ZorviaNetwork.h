#pragma once
// The exported constants of the cloud request library: the account service's
// OAuth client, the names of the token items left in the keychain by earlier
// versions, and the library's version. Every request class and the agent
// live in headers of their own beside this one.

#include <QString>

// The account service's OAuth client id (8 decimal digits) and the state text
// of its authorize calls.
inline const QString kOAuthClientID = QStringLiteral("38516294");
inline const QString kOAuthClientAuthorizeState = QStringLiteral("tandemoauthorize");

// Keychain names of the tokens that earlier versions kept there.
inline const QString kTokenService = QStringLiteral("tandemo_tic_service");
inline const QString kAccessTokenAccount = QStringLiteral("tandemo_tic_account");
inline const QString kRefreshTokenAccount = QStringLiteral("tandemo_refresh_tic_account");

inline constexpr double ZorviaNetworkVersionNumber = 1.0;
inline const QString ZorviaNetworkVersionString = QStringLiteral("1.0.0");
