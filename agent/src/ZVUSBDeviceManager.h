#pragma once
// Watches the USB bus for the devices of the device list ("matchingdevices",
// a property list beside the agent or, failing that, beside the application)
// and keeps one record per matched device and matching dictionary, in arrival
// order. Devices of vendors that no dictionary names, and devices reporting
// the placeholder serial "0123456789ABCDEF", are never recorded.
//
// Everything runs on the main thread: bus events arrive through its event
// loop. The delegate hears of an arrival after the record joins the list and
// of a removal before the record leaves it, outside the list's lock.

#include "USBBus.h"
#include "ZVUSBDevice.h"
#include "ZVUSBDeviceManagerDelegate.h"

#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace tdagent {

class ZVUSBDeviceManager : public QObject
{
    Q_OBJECT
public:
    // The message a removal watch gets when its device is gone.
    static constexpr quint32 kIOMessageServiceIsTerminated = 0xE0000010;
    // A device reporting this serial number is never recorded.
    static inline const QString IgnoredSerialNumber = QStringLiteral("0123456789ABCDEF");

    // The process-wide watcher over the live bus.
    static ZVUSBDeviceManager *sharedInstance();

    explicit ZVUSBDeviceManager(std::unique_ptr<USBBus> bus, QObject *parent = nullptr);
    ~ZVUSBDeviceManager() override;

    // Reads the device list and watches each of its matching dictionaries.
    // Refuses (false, nothing changed) without a delegate or once watching has
    // begun; with no usable list it answers true and watches nothing.
    bool startWatchingWithDelegate(ZVUSBDeviceManagerDelegate *delegate);
    // Records the devices present that match and watches for new ones. The
    // dictionary needs "IOProviderClass", "idVendor" and "idProduct"; every
    // key but "IOProviderClass" must equal the device's property of that name.
    bool watchDevice(const QVariantMap &matchingDictionary);

    void matchingDeviceAdded(const ZVUSBDeviceRef &device);
    void matchingDeviceRemoved(qint64 locationId);
    // Tells the delegate the device left (recorded or not) and drops it.
    void removeDevice(const ZVUSBDeviceRef &device);

    // Describes one configuration of a device: its string, length, interface
    // count, value, attributes and power. Nothing when it cannot be read.
    std::optional<QVariantMap> decodeBytesDeviceInterfaceConfigNumberCurrentConfigIsOtherSpeedDesc(
        const USBDeviceDescription &deviceInterface, int configNumber, bool currentConfig, bool isOtherSpeedDesc);

    // The bus while watching is under way, else none.
    USBBus *notificationPort() const { return m_portOpen ? m_bus.get() : nullptr; }
    QList<ZVUSBDeviceRef> devices() const { return m_devices; }
    void setDevices(const QList<ZVUSBDeviceRef> &devices);
    bool shouldOpenDevice() const { return m_shouldOpenDevice; }
    void setShouldOpenDevice(bool shouldOpenDevice) { m_shouldOpenDevice = shouldOpenDevice; }

    // The idVendor values of the watched dictionaries.
    QSet<qint64> vendorSet() const { return m_vendorSet; }
    // Folders searched for the device list, in order.
    QStringList resourceDirectories() const { return m_resourceDirectories; }
    void setResourceDirectories(const QStringList &directories) { m_resourceDirectories = directories; }
    // The device list in use: the first existing "matchingdevices.plist".
    QString matchingDevicesPath() const;

    // The registry-style properties of a device (ids, strings, address,
    // location, speed, device descriptor fields), or nothing when its ids,
    // address or location cannot be read.
    static std::optional<QVariantMap> registryProperties(const USBDeviceDescription &device);
    static bool matches(const QVariantMap &matchingDictionary, const QVariantMap &properties);

private:
    struct Interest
    {
        quint32 handle = 0;
        qint64 serviceLocation = 0;
        qsizetype dictionary = 0; // which watch recorded the device
        ZVUSBDeviceRef record;
    };

    void usbDeviceAddedCallback(qsizetype dictionary, const QList<USBDeviceDescription> &services);
    void usbDeviceInterestCallback(const ZVUSBDeviceRef &record, quint32 messageType);
    bool openWithRetries(const USBDeviceDescription &device);
    void busDeviceAdded(const USBDeviceDescription &device);
    void busDeviceRemoved(const USBDeviceDescription &device);

    std::unique_ptr<USBBus> m_bus;
    bool m_portOpen = false;
    QRecursiveMutex m_lock;
    ZVUSBDeviceManagerDelegate *m_delegate = nullptr;
    bool m_shouldOpenDevice = false;
    QList<ZVUSBDeviceRef> m_devices;
    QSet<qint64> m_vendorSet;
    QList<QVariantMap> m_matchingDictionaries;
    QList<Interest> m_interests;
    quint32 m_nextInterestHandle = 1;
    QStringList m_resourceDirectories;
};

} // namespace tdagent
