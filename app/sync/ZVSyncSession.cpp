#include "sync/ZVSyncSession.h"

#include "sync/ZVSyncCheckFreeDiskCapacityProcess.h"

ZVSyncSession::ZVSyncSession(QObject *parent) : ZVBaseModel(parent) {}
ZVSyncSession::~ZVSyncSession() = default;

ZVSyncSessionPtr ZVSyncSession::sessionWithItem(const ZVSyncItemPtr &item)
{
    auto session = std::make_shared<ZVSyncSession>();
    session->m_item = item;
    session->m_lastSession = std::make_shared<ZVSyncSession>();
    return session;
}

std::optional<ZVSyncFileMap> ZVSyncSession::stepGroupNeedFilesDict1BeforeSync(ZVSyncStepGroup *)
{
    return *filesDict1BeforeSync();
}

std::optional<ZVSyncFileMap> ZVSyncSession::stepGroupNeedFilesDict2BeforeSync(ZVSyncStepGroup *)
{
    return *filesDict2BeforeSync();
}

void ZVSyncSession::stepGroupDidDelFileWithStepPathFile(ZVSyncStepGroup *, const ZVSyncStepPtr &, const QString &,
                                                        const ZVSyncFilePtr &)
{}

void ZVSyncSession::stepGroupDidAddFileWithStepFile(ZVSyncStepGroup *, const ZVSyncStepPtr &, const ZVSyncFilePtr &) {}

void ZVSyncSession::stepGroupDidMetaDataUpdateWithStepMetaData(ZVSyncStepGroup *, const ZVSyncStepPtr &,
                                                               const ZVSyncFileMetaDataPtr &)
{}

void ZVSyncSession::stepGroupDidComplete(ZVSyncStepGroup *) {}
