/*
 * Creates a none marker, flagged by its constructor, and sets its uniPath.
 */
#include "sync/ZVSyncFileNoneMetaData.h"

std::shared_ptr<ZVSyncFileNoneMetaData> ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(const QString &uniPath)
{
    auto marker = std::make_shared<ZVSyncFileNoneMetaData>();
    marker->setUniPath(uniPath);
    return marker;
}
