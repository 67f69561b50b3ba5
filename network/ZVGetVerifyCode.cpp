/*
 * Posts the fixed action "make" with the phone number, which goes in even when it is null.
 */
#include "network/ZVGetVerifyCode.h"

ZVGetVerifyCode::ZVGetVerifyCode(const QString &phone) : m_phone(phone) {}

QString ZVGetVerifyCode::url() const
{
    return urlWithHostTypeAndPath(1, QStringLiteral("/v2/cellphone/"));
}

QVariantMap ZVGetVerifyCode::postParam() const
{
    return {{QStringLiteral("action"), QStringLiteral("make")}, {QStringLiteral("cellphone"), m_phone}};
}
