#pragma once
// Deletes all of the user's data in the sync cloud.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVClearCloudDataRequest : public ZVBaseRequest
{
public:
    explicit ZVClearCloudDataRequest(const QString &uid);

    qint64 requestMethod() const override { return kMethodDELETE; }
    qint64 requestSerialType() const override { return kSerialHTTP; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderSync; }
    QString url() const override;

    QString uid() const { return m_uid; }
    void setUid(const QString &uid) { m_uid = uid; }

private:
    QString m_uid;
};
