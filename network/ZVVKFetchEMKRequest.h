#pragma once
// The password vault's encrypted master-key information.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVVKFetchEMKRequest : public ZVBaseRequest
{
public:
    ZVVKFetchEMKRequest() = default;

    qint64 requestMethod() const override { return kMethodGET; }
    qint64 requestSerialType() const override { return kSerialHTTP; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderSync; }
    QString url() const override;
};
