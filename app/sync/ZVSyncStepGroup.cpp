#include "sync/ZVSyncStepGroup.h"

ZVSyncStepGroup::ZVSyncStepGroup(QObject *parent) : ZVBaseModel(parent) {}
ZVSyncStepGroup::~ZVSyncStepGroup() = default;

std::optional<ZVSyncFileMap> ZVSyncStepGroupDelegate::stepGroupNeedFilesDict1BeforeSync(ZVSyncStepGroup *)
{
    return std::nullopt;
}

std::optional<ZVSyncFileMap> ZVSyncStepGroupDelegate::stepGroupNeedFilesDict2BeforeSync(ZVSyncStepGroup *)
{
    return std::nullopt;
}

void ZVSyncStepGroupDelegate::stepGroupDidDelFileWithStepPathFile(ZVSyncStepGroup *, const ZVSyncStepPtr &,
                                                                  const QString &, const ZVSyncFilePtr &)
{}

void ZVSyncStepGroupDelegate::stepGroupDidAddFileWithStepFile(ZVSyncStepGroup *, const ZVSyncStepPtr &,
                                                              const ZVSyncFilePtr &)
{}

void ZVSyncStepGroupDelegate::stepGroupDidMetaDataUpdateWithStepMetaData(ZVSyncStepGroup *, const ZVSyncStepPtr &,
                                                                         const ZVSyncFileMetaDataPtr &)
{}

void ZVSyncStepGroupDelegate::stepGroupDidComplete(ZVSyncStepGroup *) {}

void ZVSyncStepGroupDelegate::stepGroupDidForceEndWithError(ZVSyncStepGroup *, const platform::Error &) {}
