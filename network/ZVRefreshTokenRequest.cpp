/*
 * Builds the address and form fields of the token refresh. The refresh token is read at each
 * postParam() call, so the request picks up one saved after it was created.
 */
#include "network/ZVRefreshTokenRequest.h"

#include "network/ZVNetworkUtil.h"
#include "network/ZorviaNetwork.h"

QString ZVRefreshTokenRequest::url() const
{
    return urlWithHostTypeAndPath(0, QStringLiteral("/oauth/token"));
}

QVariantMap ZVRefreshTokenRequest::postParam() const
{
    QVariantMap param{{QStringLiteral("client_id"), kOAuthClientID}};
    const QString refreshToken = ZVNetworkUtil::fetchUserDefaultsRefreshToken().value_or(QString());
    // A stored but empty token is treated like an absent one.
    if (!refreshToken.isEmpty())
        param.insert(QStringLiteral("refresh_token"), refreshToken);
    param.insert(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    return param;
}
