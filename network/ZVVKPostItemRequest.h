#pragma once
// Posts password-vault items as they are given; the caller's header fields
// are added to the sync family's and replace those of the same name.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVVKPostItemRequest : public ZVBaseRequest
{
public:
    ZVVKPostItemRequest(const QString &uid, const QVariantMap &itemsDict, const QVariantMap &headerDict);

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialJSON; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderSync; }
    QString url() const override;
    QVariantMap postParam() const override;
    QVariantMap requestHeaderFieldValueDictionary() const override;

private:
    QString m_uid;
    QVariantMap m_itemsDict;
    QVariantMap m_headerDict;
};
