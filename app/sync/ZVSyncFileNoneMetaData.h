#pragma once
// The marker that a uniPath has no metadata any more: a device given one
// removes what it keeps for that uniPath and stores nothing new. It carries
// only its uniPath; a deep copy of it is a plain record.

#include "sync/ZVSyncFileMetaData.h"

class ZVSyncFileNoneMetaData : public ZVSyncFileMetaData
{
public:
    ZVSyncFileNoneMetaData() { markAsNone(); }

    // A new marker for the uniPath, with the defaults of a new record.
    static std::shared_ptr<ZVSyncFileNoneMetaData> noneMetaDataWithUniPath(const QString &uniPath);
};
using ZVSyncFileNoneMetaDataPtr = std::shared_ptr<ZVSyncFileNoneMetaData>;
