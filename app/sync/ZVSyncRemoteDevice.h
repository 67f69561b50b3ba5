#pragma once
// The base of sync devices reached over a connection (the phone). It adds
// nothing: a session tells the remote side of an item by this type.

#include "sync/ZVSyncDevice.h"

class ZVSyncRemoteDevice : public ZVSyncDevice
{
    Q_OBJECT
public:
    using ZVSyncDevice::ZVSyncDevice;
};
