#pragma once
// The Mac-side photo library that the phone is kept in sync with: files under
// DeviceCache/Mac/Photo/{ROOT__DIR,SDCARD__DIR}/<album>/<name>, stars and
// rotations in DeviceCache/Mac/PhotoMetaData/metaDatas.db. One shared
// instance, UUID "Mac", made on first use and kept for the process.

#include "sync/ZVSyncLocalDevice.h"

class ZVSyncMacDevice : public ZVSyncLocalDevice
{
    Q_OBJECT
public:
    static ZVSyncMacDevice *sharedInstance();

    explicit ZVSyncMacDevice(QObject *parent = nullptr);
};
