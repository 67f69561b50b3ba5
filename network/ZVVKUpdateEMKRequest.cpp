/*
 * Sends the dictionary without checking or transforming it, so its values must be in final form
 * when handed over.
 */
#include "network/ZVVKUpdateEMKRequest.h"

ZVVKUpdateEMKRequest::ZVVKUpdateEMKRequest(const QVariantMap &encrptKeyInfo) : m_encrptKeyInfo(encrptKeyInfo) {}

QString ZVVKUpdateEMKRequest::url() const
{
    return urlWithHostTypeAndPath(4, QStringLiteral("/v1/user/update-info"));
}

QVariantMap ZVVKUpdateEMKRequest::postParam() const
{
    return m_encrptKeyInfo;
}
