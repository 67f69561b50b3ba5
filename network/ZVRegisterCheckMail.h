#pragma once
// Asks whether an e-mail address is registered; the address travels escaped
// in the path ("+" as "%2B", "@" as "%40").
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVRegisterCheckMail : public ZVBaseRequest
{
public:
    explicit ZVRegisterCheckMail(const QString &mail);

    qint64 requestMethod() const override { return kMethodGET; }
    qint64 requestSerialType() const override { return kSerialHTTP; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderOAuth; }
    QString url() const override;

    QString mail() const { return m_mail; }
    void setMail(const QString &mail) { m_mail = mail; }

private:
    QString m_mail;
};
