#pragma once
// The one door to the USB bus. The watcher asks it for the devices present,
// asks it to report arrivals and removals on the event loop of the thread it
// lives in, and (only when told to open devices) to open one. The live bus is
// UdevUSBBus; tests hand the watcher recorded devices through this interface.

#include "USBDeviceDescription.h"

#include <QList>
#include <QObject>
#include <optional>

namespace tdagent {

class USBBus : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~USBBus() override = default;

    // Every USB device (not interface) attached now.
    virtual QList<USBDeviceDescription> presentDevices() = 0;
    // Starts reporting deviceAdded / deviceRemoved. Answers false when live
    // events cannot be had; the devices present can still be listed.
    virtual bool startMonitoring() = 0;
    // Opens the device for exclusive use and closes it again at once.
    virtual bool openDevice(const USBDeviceDescription &device) = 0;
    // Waits before the next try to open a device.
    virtual void pauseBeforeRetry() = 0;
    // The text of a string descriptor of the device, empty when it has none.
    virtual QString stringDescriptor(const USBDeviceDescription &device, quint8 index) = 0;
    // The other-speed configuration descriptor at `index`, when the device
    // can be asked for it.
    virtual std::optional<QByteArray> otherSpeedConfigurationDescriptor(const USBDeviceDescription &device,
                                                                        int index) = 0;

Q_SIGNALS:
    void deviceAdded(const tdagent::USBDeviceDescription &device);
    // Only the kernel name (and what the removal event carries) is known.
    void deviceRemoved(const tdagent::USBDeviceDescription &device);
};

} // namespace tdagent
