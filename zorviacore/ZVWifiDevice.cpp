#include "zorviacore/ZVWifiDevice.h"

ZVWifiDevice::ZVWifiDevice(QObject *parent) : ZVGenericDevice(parent)
{
    setValue(QStringLiteral("transferType"), qint64(TransferTypeWifi));
}

QVariantMap ZVWifiDevice::basicInfoDict() const
{
    return {{QStringLiteral("isOrvelloDevice"), isOrvelloDevice()},
            {QStringLiteral("deviceUUID"), deviceUUID()},
            {QStringLiteral("phoneName"), phoneName()}};
}

QString ZVWifiDevice::deviceUUID() const
{
    const QString id = phoneId();
    return id.isEmpty() ? serialNumber() : id;
}

qint64 ZVWifiDevice::handShake1NonfatalError() const
{
    return value(QStringLiteral("handShake1NonfatalError")).toLongLong();
}

void ZVWifiDevice::setHandShake1NonfatalError(qint64 code)
{
    setValue(QStringLiteral("handShake1NonfatalError"), code);
}
