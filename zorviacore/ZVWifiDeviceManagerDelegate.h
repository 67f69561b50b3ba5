#pragma once
// What the Wi-Fi device manager tells its delegate, always on the main thread:
// the search starting and stopping, phones found and lost on the network, and
// phones connecting and disconnecting.

#include "zorviacore/ZVWifiDevice.h"

class ZVWifiDeviceManager;

class ZVWifiDeviceManagerDelegate
{
public:
    virtual ~ZVWifiDeviceManagerDelegate() = default;

    virtual void wifiDeviceManagerWillSearch(ZVWifiDeviceManager *manager) { Q_UNUSED(manager); }
    virtual void wifiDeviceManagerDidStopSearch(ZVWifiDeviceManager *manager) { Q_UNUSED(manager); }
    virtual void wifiDeviceManagerDidNotSearch(ZVWifiDeviceManager *manager) { Q_UNUSED(manager); }
    virtual void didWifiDeviceArrived(const ZVWifiDevicePtr &device) { Q_UNUSED(device); }
    virtual void didWifiDeviceLeft(const ZVWifiDevicePtr &device) { Q_UNUSED(device); }
    virtual void didWifiDeviceConnected(const ZVWifiDevicePtr &device) { Q_UNUSED(device); }
    virtual void didWifiDeviceDisconnected(const ZVWifiDevicePtr &device) { Q_UNUSED(device); }
};
