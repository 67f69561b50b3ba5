/*
 * Hands the device, null included, to the shared naming rule with the enclosing-bundle search
 * switched off.
 */
#include "common/ZVGenericDevice+DeviceName.h"

#include "common/ZVGenericDevice+TDMasterDevice.h"

namespace ZVGenericDeviceDeviceName {

QString deviceName(const ZVGenericDevice *device)
{
    return ZVGenericDeviceTDMasterDevice::deviceNameSearchingEnclosingBundle(device, false);
}

} // namespace ZVGenericDeviceDeviceName
