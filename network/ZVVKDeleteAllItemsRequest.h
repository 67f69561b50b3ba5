#pragma once
// Deletes every item of the user's password vault.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVVKDeleteAllItemsRequest : public ZVBaseRequest
{
public:
    explicit ZVVKDeleteAllItemsRequest(const QString &uid);

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialHTTP; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderSync; }
    QString url() const override;

private:
    QString m_uid;
};
