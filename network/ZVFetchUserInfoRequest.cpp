/*
 * Names the profile address and hands over the access token as its one query parameter.
 */
#include "network/ZVFetchUserInfoRequest.h"

#include "Utils/ZVLogger.h"

ZVFetchUserInfoRequest::ZVFetchUserInfoRequest(const QString &accessToken) : m_accessToken(accessToken) {}

QString ZVFetchUserInfoRequest::url() const
{
    return urlWithHostTypeAndPath(0, QStringLiteral("/oauth/users/info"));
}

QVariantMap ZVFetchUserInfoRequest::getParam() const
{
    // With no token the map is empty, and the agent builds the GET without a query.
    if (m_accessToken.isEmpty()) {
        ZVLogger::debug(QStringLiteral("token exception"));
        return {};
    }
    return {{QStringLiteral("access_token"), m_accessToken}};
}
