#pragma once
// Registers this computer for pushes: the MD5 of its platform UUID as device
// token, the kernel's name and release as "uname -sr" prints them (line feed
// included) and the host name.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVRegisterPushRequest : public ZVBaseRequest
{
public:
    explicit ZVRegisterPushRequest(const QString &uid);

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialJSON; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderSync; }
    QString url() const override;
    QVariantMap postParam() const override;

private:
    QString m_uid;
};
