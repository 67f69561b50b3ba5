#include "sync/ZVSyncPhoneDevice.h"

#include "zorviacore/ZVDeviceClient.h"

ZVSyncPhoneDevice *ZVSyncPhoneDevice::sharedInstance()
{
    static ZVSyncPhoneDevice *instance = new ZVSyncPhoneDevice();
    return instance;
}
