#pragma once
// The profile of the logged-in user ("avatar_key", "avatar_url", "nick_name",
// "email", "cellphone"). The service takes the token in the query, so the
// agent logs this URL without it.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVFetchUserInfoRequest : public ZVBaseRequest
{
public:
    explicit ZVFetchUserInfoRequest(const QString &accessToken);

    qint64 requestMethod() const override { return kMethodGET; }
    qint64 requestSerialType() const override { return kSerialHTTP; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderOAuth; }
    QString url() const override;
    QVariantMap getParam() const override;

    QString accessToken() const { return m_accessToken; }
    void setAccessToken(const QString &accessToken) { m_accessToken = accessToken; }

private:
    QString m_accessToken;
};
