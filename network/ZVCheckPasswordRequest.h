#pragma once
// Checks a phone number's password with the account service.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVCheckPasswordRequest : public ZVBaseRequest
{
public:
    ZVCheckPasswordRequest(const QString &phone, const QString &pass);

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialJSON; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderAccount; }
    QString url() const override;
    QVariantMap postParam() const override;

private:
    QString m_phone;
    QString m_pass;
};
