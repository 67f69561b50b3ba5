#pragma once
// Cloud speech recognition of a recorded voice note at the speech vendor:
// the audio as Base64 in a form body, with the vendor's four header fields
// and none of the account service's. The checksum is the MD5 of the API key,
// the time, the parameter text and the body, so the header fields are made
// together and carry one time. The vendor's host, application id and API
// key are settings (ZVNetworkConfig); the key has no value in the
// repository, and without one the request goes out unsigned and is refused.
// Sent by the shared agent (ZVNetworkAgent); see ZVBaseRequest for the codes.

#include "network/ZVBaseRequest.h"

#include <QByteArray>

class ZVFlySoundRquest : public ZVBaseRequest
{
public:
    // Record types: 0 for 16 kHz audio, 1 for 8 kHz.
    ZVFlySoundRquest(const QByteArray &recordData, qint64 type);

    qint64 requestMethod() const override { return kMethodPOST; }
    qint64 requestSerialType() const override { return kSerialHTTP; }
    qint64 responseSerialType() const override { return kSerialJSON; }
    QString url() const override;
    QVariantMap postParam() const override;
    QVariantMap requestHeaderFieldValueDictionary() const override;

    // The Base64 of the pretty-printed {"auf", "aue", "scene"} object.
    QString xParam() const;

private:
    QByteArray m_recordData;
    qint64 m_type;
};
