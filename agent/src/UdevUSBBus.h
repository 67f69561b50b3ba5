#pragma once
// The live USB bus through libudev: devices of the "usb" subsystem with type
// "usb_device", their sysfs attributes and cached descriptors, and add and
// remove events of a udev monitor delivered on the owning thread's event loop.

#include "USBBus.h"

#include <memory>

struct udev;
struct udev_device;
struct udev_monitor;
class QSocketNotifier;

namespace tdagent {

class UdevUSBBus : public USBBus
{
    Q_OBJECT
public:
    explicit UdevUSBBus(QObject *parent = nullptr);
    ~UdevUSBBus() override;

    QList<USBDeviceDescription> presentDevices() override;
    bool startMonitoring() override;
    bool openDevice(const USBDeviceDescription &device) override;
    void pauseBeforeRetry() override;
    QString stringDescriptor(const USBDeviceDescription &device, quint8 index) override;
    std::optional<QByteArray> otherSpeedConfigurationDescriptor(const USBDeviceDescription &device, int index) override;

    // Describes one udev device; removed devices keep only what the event carries.
    static USBDeviceDescription describe(udev_device *device);

private:
    void receiveEvents();
    QString deviceNode(const USBDeviceDescription &device) const;

    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace tdagent
