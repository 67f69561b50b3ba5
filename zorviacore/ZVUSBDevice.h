#pragma once
// A phone on the USB bus: its location on the bus and its vendor and product
// ids beside the generic identity. The application also builds one from the
// identity the USB agent passes on its command line.

#include "zorviacore/ZVGenericDevice.h"

class ZVUSBDevice : public ZVGenericDevice
{
    Q_OBJECT
public:
    explicit ZVUSBDevice(qint64 locationId = 0, QObject *parent = nullptr);

    qint64 locationId() const { return m_locationId; }
    qint64 addressId() const { return m_addressId; }
    void setAddressId(qint64 addressId) { m_addressId = addressId; }

    // The serial number, from the registry property "USB Serial Number" when set.
    void setProperties(const QVariantMap &properties) override;

private:
    qint64 m_locationId = 0;
    qint64 m_addressId = 0;
};

using ZVUSBDevicePtr = QSharedPointer<ZVUSBDevice>;
