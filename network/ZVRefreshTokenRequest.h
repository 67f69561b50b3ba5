#pragma once
// The refresh grant of the OAuth token endpoint, with the refresh token kept
// in the shared settings (left out when there is none).
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVRefreshTokenRequest : public ZVBaseRequest
{
public:
    ZVRefreshTokenRequest() = default;

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialHTTP; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderOAuth; }
    QString url() const override;
    QVariantMap postParam() const override;
};
