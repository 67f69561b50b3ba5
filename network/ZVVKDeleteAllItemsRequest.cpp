/*
 * The user id in the path is all this class adds; it sets no body.
 */
#include "network/ZVVKDeleteAllItemsRequest.h"

ZVVKDeleteAllItemsRequest::ZVVKDeleteAllItemsRequest(const QString &uid) : m_uid(uid) {}

QString ZVVKDeleteAllItemsRequest::url() const
{
    return urlWithHostTypeAndPath(3, QStringLiteral("/v2/%1/r/vaultpass/destroy").arg(m_uid));
}
