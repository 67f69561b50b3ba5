#pragma once
// Replaces the vault's encrypted master-key information with the given
// dictionary, sent as it is.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVVKUpdateEMKRequest : public ZVBaseRequest
{
public:
    explicit ZVVKUpdateEMKRequest(const QVariantMap &encrptKeyInfo);

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialJSON; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderSync; }
    QString url() const override;
    QVariantMap postParam() const override;

private:
    QVariantMap m_encrptKeyInfo;
};
