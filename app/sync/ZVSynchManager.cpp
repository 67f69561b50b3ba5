#include "sync/ZVSynchManager.h"

#include "sync/ZVSyncDevice.h"

// Interim bodies: a start only marks the item as running; settings live in
// memory. The sync engine replaces them.

ZVSynchManager *ZVSynchManager::sharedManager()
{
    static ZVSynchManager *instance = new ZVSynchManager();
    return instance;
}

ZVSynchManager::ZVSynchManager(QObject *parent) : QObject(parent) {}
ZVSynchManager::~ZVSynchManager() = default;

void ZVSynchManager::startSyncWithItemRealTimeEnableCompletion(const ZVSyncItemPtr &item, bool realTimeEnable,
                                                               StartCompletion completion)
{
    Q_UNUSED(realTimeEnable);
    if (!item || !item->device1() || !item->device2() || item->device1()->deviceUUID().isEmpty() ||
        item->device2()->deviceUUID().isEmpty()) {
        if (completion)
            completion(nullptr, syncErrorWithCode(ZVSyncErrorCodePhoneInformation));
        return;
    }
    markSyncIngForItem(item);
    platform::NotificationCenter::defaultCenter().post(ZVSyncSyncStartNotification, this);
    if (completion)
        completion(nullptr, platform::Error());
}

void ZVSynchManager::suspendSyncWithItemCompletion(const ZVSyncItemPtr &item, ResultCompletion completion)
{
    Q_UNUSED(item);
    if (completion)
        completion(false, syncErrorWithCode(ZVSyncErrorCodeStopped));
}

void ZVSynchManager::syncDidEndWithUserInfo(const QVariantMap &) {}

int &ZVSynchManager::waitingStartDelayMilliseconds()
{
    static int delay = 10000;
    return delay;
}

bool ZVSynchManager::isSyncIngForItem(const ZVSyncItemPtr &item) const
{
    return item && !item->itemID().isEmpty() && m_syncIngItems.contains(item->itemID());
}

void ZVSynchManager::markSyncIngForItem(const ZVSyncItemPtr &item)
{
    if (item)
        m_syncIngItems.insert(item->itemID(), item);
}

void ZVSynchManager::unMarkSyncIngForItem(const ZVSyncItemPtr &item)
{
    if (item)
        m_syncIngItems.remove(item->itemID());
}

void ZVSynchManager::unMarkSyncIngForAll()
{
    m_syncIngItems.clear();
}

ZVSyncItemPtr ZVSynchManager::runningItemWithItem(const ZVSyncItemPtr &item) const
{
    return item ? m_syncIngItems.value(item->itemID()) : nullptr;
}

static QHash<QString, qint64> &startTypes()
{
    static QHash<QString, qint64> types;
    return types;
}

qint64 ZVSynchManager::getStartTypeWithItem(const ZVSyncItemPtr &item) const
{
    return item ? startTypes().value(startTypeDefaultsKeyWithItem(item)) : 0;
}

void ZVSynchManager::updateStartTypeWithItemTypeCompletion(const ZVSyncItemPtr &item, qint64 type,
                                                           ResultCompletion completion)
{
    if (item)
        startTypes().insert(startTypeDefaultsKeyWithItem(item), type);
    if (completion)
        completion(true, platform::Error());
}

QString ZVSynchManager::startTypeDefaultsKeyWithItem(const ZVSyncItemPtr &item)
{
    return item->itemID() + QLatin1String("::StartType");
}

bool ZVSynchManager::isFirstSyncWithItem(const ZVSyncItemPtr &) const
{
    return true;
}

bool ZVSynchManager::updateFirstSyncWithItemIsFirst(const ZVSyncItemPtr &, bool)
{
    return true;
}

QString ZVSynchManager::hasSyncDefaultsKeyWithItem(const ZVSyncItemPtr &item)
{
    return item->itemID() + QLatin1String("::FirstSync");
}

std::optional<QStringList> ZVSynchManager::getSyncScopesWithItem(const ZVSyncItemPtr &) const
{
    return std::nullopt;
}

void ZVSynchManager::updateScopesWithItemScopesCompletion(const ZVSyncItemPtr &, const std::optional<QStringList> &,
                                                          ResultCompletion completion)
{
    if (completion)
        completion(true, platform::Error());
}

QString ZVSynchManager::scopesDefaultsKeyWithItem(const ZVSyncItemPtr &item)
{
    return item->itemID() + QLatin1String("::Scopes");
}

bool ZVSynchManager::isRealTimeSyncWithItem(const ZVSyncItemPtr &item) const
{
    return item && m_realTimeSyncItems.contains(realTimeSyncKeyWithItem(item));
}

void ZVSynchManager::updateCachedRealTimeSyncWithItemEnable(const ZVSyncItemPtr &item, bool enable)
{
    if (!item)
        return;
    if (enable)
        m_realTimeSyncItems.insert(realTimeSyncKeyWithItem(item), item);
    else
        m_realTimeSyncItems.remove(realTimeSyncKeyWithItem(item));
}

void ZVSynchManager::updateRealTimeSyncWithItemEnableCompletion(const ZVSyncItemPtr &item, bool enable,
                                                                ResultCompletion completion)
{
    updateCachedRealTimeSyncWithItemEnable(item, enable);
    if (completion)
        completion(true, platform::Error());
}

void ZVSynchManager::clearRealTimeSyncItems()
{
    m_realTimeSyncItems.clear();
}

QString ZVSynchManager::realTimeSyncKeyWithItem(const ZVSyncItemPtr &item)
{
    return item->itemID() + QLatin1String("::RealTimeSync");
}

QString ZVSynchManager::fileSyncTrackFolderPath()
{
    return {};
}

QString ZVSynchManager::trackDirPathWithItem(const ZVSyncItemPtr &)
{
    return {};
}

bool ZVSynchManager::trackDirExistsWithItem(const ZVSyncItemPtr &)
{
    return false;
}

QString ZVSynchManager::trackFilePathWithSession(const ZVSyncSession &)
{
    return {};
}

void ZVSynchManager::cacheSyncTrackWithSessionCompletion(const std::shared_ptr<ZVSyncSession> &,
                                                         ResultCompletion completion)
{
    if (completion)
        completion(false, syncErrorWithCode(ZVSyncErrorCodeUpdateRecord));
}

void ZVSynchManager::handleLocalToRemoteImportingWithLocalAbsFilePathsItem(const QStringList &, const ZVSyncItemPtr &)
{}

void ZVSynchManager::handleRemoteToLocalImportingWithRemoteFilePathsItem(const QStringList &, const ZVSyncItemPtr &) {}

void ZVSynchManager::observeNotifications() {}
void ZVSynchManager::detectingDeviceWillLeftNotification(const platform::Notification &) {}
void ZVSynchManager::detectingSwitchToUSBNotification(const platform::Notification &) {}
void ZVSynchManager::detectingPhotoImportSuccess(const platform::Notification &) {}
void ZVSynchManager::detectingPhotoDeleteSuccess(const platform::Notification &) {}
void ZVSynchManager::sessionDidEnd(const std::shared_ptr<ZVSyncSession> &, const StartCompletion &) {}

QString ZVSynchManager::trackFilePathWithItemStartSeconds(const ZVSyncItemPtr &, qint64)
{
    return {};
}

QString ZVSynchManager::trackKeepCountDefaultsKey()
{
    return QStringLiteral("FileSyncTrackKeepCount");
}

qint64 ZVSynchManager::trackKeepCount()
{
    return DefaultTrackKeepCount;
}

void ZVSynchManager::pruneSyncTracksWithItem(const ZVSyncItemPtr &) {}
void ZVSynchManager::detectingPhotoChange(const platform::Notification &) {}
void ZVSynchManager::updateLastSessionWithItem(const ZVSyncItemPtr &,
                                               std::function<void(const std::shared_ptr<ZVSyncSession> &)>)
{}
