#pragma once
// A login by phone number or e-mail address and password, answered with a
// ticket and a secret ("data"."ticket", "data"."secret") that the ticket
// exchange turns into a token; with errno 1502 the service asks for a captcha,
// which the next attempt carries. The two initialisers differ only in the
// field that names the account.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

#include <memory>

class ZVFetchTicketRequest : public ZVBaseRequest
{
public:
    static std::unique_ptr<ZVFetchTicketRequest> initWithCellPhoneAndPassword(const QString &cellPhone,
                                                                              const QString &password);
    static std::unique_ptr<ZVFetchTicketRequest> initWithMailAndPassword(const QString &mail, const QString &password);

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialJSON; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderAccount; }
    QString url() const override;
    QVariantMap postParam() const override;

    QString captcha() const { return m_captcha; }
    void setCaptcha(const QString &captcha) { m_captcha = captcha; }

private:
    ZVFetchTicketRequest(QString accountField, QString account, QString password);

    QString m_accountField;
    QString m_account;
    QString m_password;
    QString m_captcha;
};
