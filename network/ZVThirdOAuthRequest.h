#pragma once
// A WeChat, Weibo or QQ login: the platform's authorization code for a ticket
// and secret of the account service ("platform" is "wechat", "weibo" or "qq").
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVThirdOAuthRequest : public ZVBaseRequest
{
public:
    ZVThirdOAuthRequest(const QString &platform, const QString &platformID, const QString &code);

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialJSON; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderOAuth; }
    QString url() const override;
    QVariantMap postParam() const override;

private:
    QString m_platform;
    QString m_platformID;
    QString m_code;
};
