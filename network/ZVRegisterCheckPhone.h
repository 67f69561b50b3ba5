#pragma once
// Asks whether a phone number is registered; the number travels escaped in
// the path.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVRegisterCheckPhone : public ZVBaseRequest
{
public:
    explicit ZVRegisterCheckPhone(const QString &phone);

    qint64 requestMethod() const override { return kMethodGET; }
    qint64 requestSerialType() const override { return kSerialHTTP; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderOAuth; }
    QString url() const override;

    QString phone() const { return m_phone; }
    void setPhone(const QString &phone) { m_phone = phone; }

private:
    QString m_phone;
};
