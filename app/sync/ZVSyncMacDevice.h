#pragma once
// The sync side that stands for the Mac photo library; one per process.

#include "sync/ZVSyncDevice.h"

class ZVSyncMacDevice : public ZVSyncDevice
{
    Q_OBJECT
public:
    static ZVSyncMacDevice *sharedInstance();

private:
    using ZVSyncDevice::ZVSyncDevice;
};
