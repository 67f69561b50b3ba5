/*
 * Builds the sync cloud path from the given uid and a body describing this computer.
 */
#include "network/ZVRegisterDeviceRequest.h"

#include "UsageStatistics/SystemProfile+MacAddress.h"
#include "UsageStatistics/SystemProfile.h"

ZVRegisterDeviceRequest::ZVRegisterDeviceRequest(const QString &uid) : m_uid(uid) {}

QString ZVRegisterDeviceRequest::url() const
{
    return urlWithHostTypeAndPath(3, QStringLiteral("/v2/%1/u/device/").arg(m_uid));
}

QVariantMap ZVRegisterDeviceRequest::postParam() const
{
    // A value that cannot be determined is sent as empty text, so both keys are present every
    // time.
    return {{QStringLiteral("name"), SystemProfile::machinemodel().value_or(QString())},
            {QStringLiteral("mac"), SystemProfileMacAddress::getMacAddress().value_or(QString())}};
}
