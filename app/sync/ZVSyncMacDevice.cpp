/*
 * Makes the "Mac" library device once, on first call, and never destroys it.
 */
#include "sync/ZVSyncMacDevice.h"

ZVSyncMacDevice *ZVSyncMacDevice::sharedInstance()
{
    static ZVSyncMacDevice *instance = new ZVSyncMacDevice();
    return instance;
}

ZVSyncMacDevice::ZVSyncMacDevice(QObject *parent) : ZVSyncLocalDevice(QStringLiteral("Mac"), parent) {}
