#pragma once
// Asks the sync cloud whether this is the user's first login.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

class ZVFirstLoginCheckRequest : public ZVBaseRequest
{
public:
    explicit ZVFirstLoginCheckRequest(const QString &uid);

    qint64 requestMethod() const override { return kMethodGET; }
    qint64 requestSerialType() const override { return kSerialHTTP; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    qint64 requestHeaderType() const override { return kHeaderSync; }
    QString url() const override;

    QString uid() const { return m_uid; }
    void setUid(const QString &uid) { m_uid = uid; }

private:
    QString m_uid;
};
