/*
 * Builds a signed speech recognition call: the audio as the form field "data", and four header
 * fields whose checksum ties the key, the time, the parameters and the audio together.
 */
#include "network/ZVFlySoundRquest.h"

#include "Utils/ZVLogger.h"
#include "platform/Clock.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

ZVFlySoundRquest::ZVFlySoundRquest(const QByteArray &recordData, qint64 type) : m_recordData(recordData), m_type(type)
{}

QString ZVFlySoundRquest::url() const
{
    return networkConfig().protocol() + ZVNetworkConfig::configValue(ZVNetworkConfig::kSpeechHostKey) +
           QStringLiteral("/v1/aiui/v1/iat");
}

QVariantMap ZVFlySoundRquest::postParam() const
{
    return {{QStringLiteral("data"), QString::fromLatin1(m_recordData.toBase64())}};
}

QString ZVFlySoundRquest::xParam() const
{
    // Only type 1 selects 8k; any other value is described as 16k.
    const QJsonObject param{{QStringLiteral("auf"), m_type == 1 ? QStringLiteral("8k") : QStringLiteral("16k")},
                            {QStringLiteral("aue"), QStringLiteral("raw")},
                            {QStringLiteral("scene"), QStringLiteral("main")}};
    const QByteArray text = QJsonDocument(param).toJson(QJsonDocument::Indented);
    ZVLogger::debug(QString::fromUtf8(text));
    return QString::fromLatin1(text.toBase64());
}

QVariantMap ZVFlySoundRquest::requestHeaderFieldValueDictionary() const
{
    const QString apiKey = ZVNetworkConfig::configValue(ZVNetworkConfig::kSpeechAPIKeyKey);
    // An empty key is only logged; the four fields are still built.
    if (apiKey.isEmpty())
        ZVLogger::error(QStringLiteral("the speech API key is not configured"));
    const QString curTime = QString::number(platform::Clock::now().toSecsSinceEpoch());
    // Made once, because the checksum must cover the same text, line breaks included, that X-Param
    // carries as Base64.
    const QString param = xParam();
    // The hash takes the Base64 as it is before the agent escapes the form, where "+" becomes
    // "%2B" and "=" becomes "%3D". A change to postParam() must be repeated here.
    const QString checkSum =
        QString::fromLatin1(QCryptographicHash::hash((apiKey + curTime + param + QStringLiteral("data=") +
                                                      QString::fromLatin1(m_recordData.toBase64()))
                                                         .toUtf8(),
                                                     QCryptographicHash::Md5)
                                .toHex());
    return {{QStringLiteral("X-Appid"), ZVNetworkConfig::configValue(ZVNetworkConfig::kSpeechAppIdKey)},
            {QStringLiteral("X-CurTime"), curTime},
            {QStringLiteral("X-Param"), param},
            {QStringLiteral("X-CheckSum"), checkSum}};
}
