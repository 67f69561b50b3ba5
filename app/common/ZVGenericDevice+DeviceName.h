#pragma once
// The read-only name of a phone as lists of devices show it: the shell's
// naming rule (ZVGenericDevice+TDMasterDevice) with the device list of this
// application only, never that of an enclosing application.

#include "zorviacore/ZVGenericDevice.h"

#include <QString>

namespace ZVGenericDeviceDeviceName {

QString deviceName(const ZVGenericDevice *device);

} // namespace ZVGenericDeviceDeviceName
