#pragma once
// The agent's record of one matched USB device. The watcher and the
// application delegate share records; a record is found again by its
// location id when the device goes. Main thread only.

#include <QString>
#include <QVariantMap>
#include <memory>

namespace tdagent {

class ZVUSBDevice
{
public:
    explicit ZVUSBDevice(qint64 locationId = 0) : m_locationId(locationId) {}

    qint64 locationId() const { return m_locationId; }
    void setLocationId(qint64 locationId) { m_locationId = locationId; }
    quint16 vendorId() const { return m_vendorId; }
    void setVendorId(quint16 vendorId) { m_vendorId = vendorId; }
    quint16 productId() const { return m_productId; }
    void setProductId(quint16 productId) { m_productId = productId; }
    quint16 releaseId() const { return m_releaseId; }
    void setReleaseId(quint16 releaseId) { m_releaseId = releaseId; }
    quint16 addressId() const { return m_addressId; }
    void setAddressId(quint16 addressId) { m_addressId = addressId; }
    // Never set by the agent.
    quint16 busLocation() const { return m_busLocation; }
    // Handle of the watch that reports the device's removal.
    quint32 notification() const { return m_notification; }
    void setNotification(quint32 notification) { m_notification = notification; }
    // Not filled by the agent: the serial number is read from properties().
    QString serialNumber() const { return m_serialNumber; }
    void setSerialNumber(const QString &serialNumber) { m_serialNumber = serialNumber; }
    QVariantMap properties() const { return m_properties; }
    void setProperties(const QVariantMap &properties) { m_properties = properties; }

private:
    qint64 m_locationId = 0;
    quint16 m_vendorId = 0;
    quint16 m_productId = 0;
    quint16 m_releaseId = 0;
    quint16 m_addressId = 0;
    quint16 m_busLocation = 0;
    quint32 m_notification = 0;
    QString m_serialNumber;
    QVariantMap m_properties;
};

using ZVUSBDeviceRef = std::shared_ptr<ZVUSBDevice>;

} // namespace tdagent
