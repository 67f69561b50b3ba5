/*
 * Records the transfer type as USB on construction, and sets a serial number from the properties
 * only when they carry a non-empty one.
 */
#include "zorviacore/ZVUSBDevice.h"

ZVUSBDevice::ZVUSBDevice(qint64 locationId, QObject *parent) : ZVGenericDevice(parent), m_locationId(locationId)
{
    setValue(QStringLiteral("transferType"), qint64(TransferTypeUSB));
}

void ZVUSBDevice::setProperties(const QVariantMap &properties)
{
    ZVGenericDevice::setProperties(properties);
    const QString serial = properties.value(QStringLiteral("USB Serial Number")).toString();
    if (!serial.isEmpty())
        setSerialNumber(serial);
}
