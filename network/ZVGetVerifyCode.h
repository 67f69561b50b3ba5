#pragma once
// Asks the account service to text a verification code to a phone number.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVGetVerifyCode : public ZVBaseRequest
{
public:
    explicit ZVGetVerifyCode(const QString &phone);

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialJSON; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderOAuth; }
    QString url() const override;
    QVariantMap postParam() const override;

    QString phone() const { return m_phone; }
    void setPhone(const QString &phone) { m_phone = phone; }

private:
    QString m_phone;
};
