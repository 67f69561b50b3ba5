/*
 * The uid in the path is the whole question; no query is added.
 */
#include "network/ZVFirstLoginCheckRequest.h"

ZVFirstLoginCheckRequest::ZVFirstLoginCheckRequest(const QString &uid) : m_uid(uid) {}

QString ZVFirstLoginCheckRequest::url() const
{
    return urlWithHostTypeAndPath(3, QStringLiteral("/v2/%1/u/first-login/").arg(m_uid));
}
