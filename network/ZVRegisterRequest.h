#pragma once
// Registers a new account from a user-info dictionary ("email", "password",
// "cellphone", "cellphone_code", each used when present) and logs it in.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVRegisterRequest : public ZVBaseRequest
{
public:
    explicit ZVRegisterRequest(const QVariantMap &userInfo);

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialJSON; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderOAuth; }
    QString url() const override;
    QVariantMap postParam() const override;

    QVariantMap userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariantMap &userInfo) { m_userInfo = userInfo; }

private:
    QVariantMap m_userInfo;
};
