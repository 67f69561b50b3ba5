#pragma once
// A phone as the device framework knows it: identity (serial number, phone id,
// model, maker version), how it is connected (transfer type 0 USB, 1 Wi-Fi),
// battery and disk figures (KiB). The figures change when the client reads the
// device information again; every accessor is safe from any thread.
//
// A device made by the managers carries the transport that reaches the phone;
// the client uses it. Devices are shared (QSharedPointer) between the managers,
// the client and the application, and are the object of the framework's
// notifications about them.

#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QVariantMap>
#include <memory>

class ZVDeviceTransport;

class ZVGenericDevice : public QObject
{
    Q_OBJECT
public:
    enum TransferType : qint64 { TransferTypeUSB = 0, TransferTypeWifi = 1 };

    explicit ZVGenericDevice(QObject *parent = nullptr);
    ~ZVGenericDevice() override;

    // Identifies this computer to phones and servers; stable across runs. It
    // is a keyed hash of the machine id and this program's own identifier, so the
    // text that travels to phones and into album names cannot be traced back
    // to the raw machine id or matched with other programs' identifiers.
    // Computed once per process.
    static QString getMacUUID();
    // The same identifier for a given machine id text (for tests and for a
    // machine without one, where the host name stands in).
    static QString macUUIDForMachineId(const QString &machineId);
    // Bytes free to the user on the file system holding the application
    // support folder (where the photo library and its bin live); 0 when it
    // cannot be read.
    static double getMacFreeDiskCapacity();
    // Bytes free to the user on the file system holding the path, or the
    // nearest folder above it that exists; 0 when none can be read.
    static double freeDiskCapacityAtPath(const QString &path);

    QString serialNumber() const;
    void setSerialNumber(const QString &serialNumber);
    // The phone's own identifier; empty until the device information is read.
    QString phoneId() const;
    QString phoneName() const;
    QString friendlyName() const;
    QString model() const;
    QString productName() const;
    qint64 productType() const;
    qint64 color() const;
    QString colorName() const;
    // The version of the maker's phone system.
    QString orvelloVersion() const;
    bool isOrvelloDevice() const;
    qint64 transferType() const;
    qint64 batteryPercentage() const;
    qint64 totalDiskSpace() const;
    qint64 freeDiskSpace() const;
    qint64 sdcardTotalDiskSpace() const;
    qint64 sdcardFreeDiskSpace() const;
    quint16 vendorId() const;
    quint16 productId() const;
    void setVendorId(quint16 vendorId);
    void setProductId(quint16 productId);
    // Absolute time (seconds since 1970, by platform::Clock) at which this object was made.
    double createOn() const;
    void setCreateOn(double seconds);

    // Registry-style properties ("USB Serial Number" …).
    QVariantMap properties() const;
    virtual void setProperties(const QVariantMap &properties);

    // Every figure as one map (the keys of the accessors above).
    QVariantMap info() const;
    // Merges figures read from the phone.
    void updateInfo(const QVariantMap &info);

    std::shared_ptr<ZVDeviceTransport> transport() const;
    void setTransport(std::shared_ptr<ZVDeviceTransport> transport);
    // Whether the phone behind this object has gone for good. A phone that
    // comes back is a new object, so an object that has left stays left. An
    // object without a transport never leaves.
    bool hasLeft() const;

    QString description() const;

protected:
    QVariant value(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);

private:
    mutable QMutex m_mutex;
    QVariantMap m_info;
    QVariantMap m_properties;
    double m_createOn = 0;
    std::shared_ptr<ZVDeviceTransport> m_transport;
};

using ZVGenericDevicePtr = QSharedPointer<ZVGenericDevice>;
