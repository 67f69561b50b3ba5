/*
 * Posts the phone number and password as a JSON object to host kind 1; a null string leaves its
 * field out, while an empty one still goes.
 */
#include "network/ZVCheckPasswordRequest.h"

ZVCheckPasswordRequest::ZVCheckPasswordRequest(const QString &phone, const QString &pass) : m_phone(phone), m_pass(pass)
{}

QString ZVCheckPasswordRequest::url() const
{
    return urlWithHostTypeAndPath(1, QStringLiteral("/v2/password/"));
}

QVariantMap ZVCheckPasswordRequest::postParam() const
{
    QVariantMap param;
    if (!m_phone.isNull())
        param.insert(QStringLiteral("cellphone"), m_phone);
    if (!m_pass.isNull())
        param.insert(QStringLiteral("password"), m_pass);
    return param;
}
