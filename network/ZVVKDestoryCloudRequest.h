#pragma once
// Destroys the user's cloud vault, proven by the SHA-256 of the master key.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVVKDestoryCloudRequest : public ZVBaseRequest
{
public:
    explicit ZVVKDestoryCloudRequest(const QString &emk);

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialJSON; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderSync; }
    QString url() const override;
    QVariantMap postParam() const override;

private:
    QString m_emk;
};
