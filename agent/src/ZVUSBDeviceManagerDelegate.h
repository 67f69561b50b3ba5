#pragma once
// Told by ZVUSBDeviceManager when a matched device has been recorded and when
// it is about to be dropped (the record is still in the manager's list then).

#include "ZVUSBDevice.h"

namespace tdagent {

class ZVUSBDeviceManagerDelegate
{
public:
    virtual ~ZVUSBDeviceManagerDelegate() = default;
    virtual void didUSDDeviceArrived(const ZVUSBDeviceRef &device) = 0;
    virtual void didUSDDeviceLeft(const ZVUSBDeviceRef &device) = 0;
};

} // namespace tdagent
