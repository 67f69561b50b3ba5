#pragma once
// Checks a master key against the vault by the lower-case SHA-256 of its UTF-8
// bytes; the key itself never leaves.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVVKCheckEMKRequest : public ZVBaseRequest
{
public:
    explicit ZVVKCheckEMKRequest(const QString &emk);

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialJSON; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderSync; }
    QString url() const override;
    QVariantMap postParam() const override;

private:
    QString m_emk;
};
