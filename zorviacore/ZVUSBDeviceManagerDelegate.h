#pragma once
// What the USB device manager asks and tells its delegate, always on the main
// thread. The questions let it decide whether a phone plugged in while another
// connection is open may be connected over USB.

#include "zorviacore/ZVUSBDevice.h"

class ZVUSBDeviceManagerDelegate
{
public:
    virtual ~ZVUSBDeviceManagerDelegate() = default;

    virtual bool isDeviceOpened(ZVGenericDevice *device) = 0;
    virtual bool isUSBDeviceOpened(const QString &serialNumber) = 0;
    virtual bool isAnyWifiDeviceOpened() = 0;
    virtual bool isAnyDeviceOpened() = 0;
    // Asked before a phone is connected over USB while a device is open; NO
    // keeps the open connection and leaves the phone unannounced for now.
    virtual bool askConnectUSBDevice(const QString &serialNumber) = 0;
    virtual void didUSDDeviceArrived(const ZVUSBDevicePtr &device) = 0;
    virtual void didUSDDeviceLeft(const ZVUSBDevicePtr &device) = 0;
};
