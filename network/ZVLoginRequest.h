#pragma once
// The password grant of the OAuth token endpoint: a user name and password for
// an access token (form body; the JSON reply is the caller's).
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVLoginRequest : public ZVBaseRequest
{
public:
    ZVLoginRequest(const QString &userName, const QString &password);

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialHTTP; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderOAuth; }
    QString url() const override;
    QVariantMap postParam() const override;

    QString userName() const { return m_userName; }
    void setUserName(const QString &userName) { m_userName = userName; }
    QString password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }

private:
    QString m_userName;
    QString m_password;
};
