/*
 * Builds a vault listing from the user id, a difference flag sent as the text "1" or "0", and
 * merged header fields.
 */
#include "network/ZVVKFetchItemRequest.h"

ZVVKFetchItemRequest::ZVVKFetchItemRequest(const QString &uid, bool diff, const QVariantMap &headerDict)
    : m_uid(uid), m_diff(diff), m_headerDict(headerDict)
{}

QString ZVVKFetchItemRequest::url() const
{
    return urlWithHostTypeAndPath(3, QStringLiteral("/v2/%1/r/vaultpass/list").arg(m_uid));
}

QVariantMap ZVVKFetchItemRequest::getParam() const
{
    return {{QStringLiteral("showDiff"), m_diff ? QStringLiteral("1") : QStringLiteral("0")}};
}

QVariantMap ZVVKFetchItemRequest::requestHeaderFieldValueDictionary() const
{
    QVariantMap fields = commonSyncRequestHeader();
    // Must come second: QMap's insert overwrites equal keys, so the later map wins.
    fields.insert(m_headerDict);
    return fields;
}
