#pragma once
// The user's picture at the absolute address the profile names; the reply is
// the raw image bytes.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVFetchAvatarRequest : public ZVBaseRequest
{
public:
    explicit ZVFetchAvatarRequest(const QString &avatarURL);

    qint64 requestMethod() const override { return kMethodGET; }
    qint64 requestSerialType() const override { return kSerialHTTP; }
    qint64 responseSerialType() const override { return kSerialHTTP; }
    qint64 requestHeaderType() const override { return kHeaderOAuth; }
    QString url() const override;

private:
    QString m_avatarURL;
};
