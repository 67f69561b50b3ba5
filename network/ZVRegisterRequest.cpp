/*
 * Turns the stored user-info dictionary into a nested body: "user" holds the account fields, "ext"
 * the login options.
 */
#include "network/ZVRegisterRequest.h"

ZVRegisterRequest::ZVRegisterRequest(const QVariantMap &userInfo) : m_userInfo(userInfo) {}

QString ZVRegisterRequest::url() const
{
    return urlWithHostTypeAndPath(1, QStringLiteral("/v2/users/"));
}

QVariantMap ZVRegisterRequest::postParam() const
{
    QVariantMap user;
    for (const QString &key : {QStringLiteral("email"), QStringLiteral("password"), QStringLiteral("cellphone")}) {
        // Tests for the key, not its value, so an absent field is left out while an empty one is
        // still sent.
        if (m_userInfo.contains(key))
            user.insert(key, m_userInfo.value(key));
    }
    user.insert(QStringLiteral("action"), QStringLiteral("make"));
    QVariantMap ext{{QStringLiteral("login"), true}, {QStringLiteral("durable"), true}};
    // The code travels in "ext", apart from the number in "user".
    if (m_userInfo.contains(QStringLiteral("cellphone_code")))
        ext.insert(QStringLiteral("cellphone_code"), m_userInfo.value(QStringLiteral("cellphone_code")));
    return {{QStringLiteral("user"), user}, {QStringLiteral("ext"), ext}};
}
