#pragma once
// Registers this computer with the user's sync cloud: its model ("hw.model")
// and the address of its primary Ethernet interface, each "" when unknown.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVRegisterDeviceRequest : public ZVBaseRequest
{
public:
    explicit ZVRegisterDeviceRequest(const QString &uid);

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialHTTP; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderSync; }
    QString url() const override;
    QVariantMap postParam() const override;

    QString uid() const { return m_uid; }
    void setUid(const QString &uid) { m_uid = uid; }

private:
    QString m_uid;
};
