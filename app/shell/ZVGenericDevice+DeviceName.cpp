/*
 * Gives a device's name through the master-device lookup, with its enclosing-bundle argument
 * switched off.
 */
#include "shell/ZVGenericDevice+DeviceName.h"

#include "shell/ZVGenericDevice+TDMasterDevice.h"

namespace ZVGenericDeviceDeviceName {

QString deviceName(const ZVGenericDevice *device)
{
    return ZVGenericDeviceTDMasterDevice::deviceNameSearchingEnclosingBundle(device, false);
}

} // namespace ZVGenericDeviceDeviceName
