/*
 * Describes a network phone from the values stored in its generic device. The handshake problem is
 * kept there as a bare code, and the error and its text are built from it on each read.
 */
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
    // The phone id is preferred; the serial number stands in while it is empty, and both may be
    // empty.
    const QString id = phoneId();
    return id.isEmpty() ? serialNumber() : id;
}

platform::Error ZVWifiDevice::handShake1NonfatalError() const
{
    const qint64 code = value(QStringLiteral("handShake1NonfatalError")).toLongLong();
    // A value that was not set or is not a number also reads as 0, so it means no problem.
    if (code == 0)
        return {};
    return platform::Error::withDescription(QStringLiteral("ZVWifiHandShakeErrorDomain"), code,
                                            descriptionOfNonfatalError(code));
}

QString ZVWifiDevice::descriptionOfNonfatalError(qint64 code)
{
    switch (code) {
    case 2050:
        return QStringLiteral("The Forward Service on this phone is out of date. Update it to connect over Wi-Fi.");
    case 2052:
        return QStringLiteral("This phone is on another network. Join the same Wi-Fi network as the computer.");
    case 2054:
        return QStringLiteral("This phone is connected to another computer. Disconnect it there first.");
    // An unlisted code is put into the text itself, so 2051 reads as a connection problem (2051).
    default:
        return QStringLiteral("This phone reported a connection problem (%1). Restart Wi-Fi on the phone and try "
                              "again.")
            .arg(code);
    }
}

void ZVWifiDevice::setHandShake1NonfatalError(qint64 code)
{
    setValue(QStringLiteral("handShake1NonfatalError"), code);
}
