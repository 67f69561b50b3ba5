#pragma once
// The password vault's items, optionally as a difference; the caller's header
// fields are added to the sync family's and replace those of the same name.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVVKFetchItemRequest : public ZVBaseRequest
{
public:
    ZVVKFetchItemRequest(const QString &uid, bool diff, const QVariantMap &headerDict);

    qint64 requestMethod() const override { return kMethodGET; }
    qint64 requestSerialType() const override { return kSerialHTTP; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderSync; }
    QString url() const override;
    QVariantMap getParam() const override;
    QVariantMap requestHeaderFieldValueDictionary() const override;

private:
    QString m_uid;
    bool m_diff = false;
    QVariantMap m_headerDict;
};
