/*
 * Passes the items dictionary through untouched as the body and merges the caller's header fields
 * over the common ones.
 */
#include "network/ZVVKPostItemRequest.h"

ZVVKPostItemRequest::ZVVKPostItemRequest(const QString &uid, const QVariantMap &itemsDict,
                                         const QVariantMap &headerDict)
    : m_uid(uid), m_itemsDict(itemsDict), m_headerDict(headerDict)
{}

QString ZVVKPostItemRequest::url() const
{
    return urlWithHostTypeAndPath(3, QStringLiteral("/v2/%1/r/vaultpass/").arg(m_uid));
}

QVariantMap ZVVKPostItemRequest::postParam() const
{
    return m_itemsDict;
}

QVariantMap ZVVKPostItemRequest::requestHeaderFieldValueDictionary() const
{
    QVariantMap fields = commonSyncRequestHeader();
    // Inserted after the common fields because the later map wins on equal keys.
    fields.insert(m_headerDict);
    return fields;
}
