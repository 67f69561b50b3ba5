/*
 * Builds a login exchange in which the platform name is used twice, in the path and in the body:
 * "weibo" gives "/v2/oauth/weibo/ticket" and "platform": "weibo".
 */
#include "network/ZVThirdOAuthRequest.h"

ZVThirdOAuthRequest::ZVThirdOAuthRequest(const QString &platform, const QString &platformID, const QString &code)
    : m_platform(platform), m_platformID(platformID), m_code(code)
{}

QString ZVThirdOAuthRequest::url() const
{
    return urlWithHostTypeAndPath(1, QStringLiteral("/v2/oauth/%1/ticket").arg(m_platform));
}

QVariantMap ZVThirdOAuthRequest::postParam() const
{
    return {{QStringLiteral("platform"), m_platform},
            {QStringLiteral("client_id"), m_platformID},
            {QStringLiteral("code"), m_code}};
}
