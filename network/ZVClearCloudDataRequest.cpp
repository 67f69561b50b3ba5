/*
 * The uid goes into the path as given; the DELETE needs no parameters.
 */
#include "network/ZVClearCloudDataRequest.h"

ZVClearCloudDataRequest::ZVClearCloudDataRequest(const QString &uid) : m_uid(uid) {}

QString ZVClearCloudDataRequest::url() const
{
    return urlWithHostTypeAndPath(3, QStringLiteral("/v2/%1/u/").arg(m_uid));
}
