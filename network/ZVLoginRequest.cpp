/*
 * Sends the client id and the password grant type along with the user's credentials as one form.
 */
#include "network/ZVLoginRequest.h"

#include "network/ZorviaNetwork.h"

ZVLoginRequest::ZVLoginRequest(const QString &userName, const QString &password)
    : m_userName(userName), m_password(password)
{}

QString ZVLoginRequest::url() const
{
    return urlWithHostTypeAndPath(0, QStringLiteral("/oauth/token"));
}

QVariantMap ZVLoginRequest::postParam() const
{
    QVariantMap param{{QStringLiteral("client_id"), kOAuthClientID},
                      {QStringLiteral("grant_type"), QStringLiteral("password")}};
    // A null name or password leaves its key out, while an empty one is sent as "username=" or
    // "password=".
    if (!m_userName.isNull())
        param.insert(QStringLiteral("username"), m_userName);
    if (!m_password.isNull())
        param.insert(QStringLiteral("password"), m_password);
    return param;
}
