#include "sync/ZVSynchManager.h"

#include "platform/NotificationCenter.h"
#include "sync/ZVSyncDevice.h"

ZVSynchManager *ZVSynchManager::sharedManager()
{
    static ZVSynchManager *instance = new ZVSynchManager();
    return instance;
}

bool ZVSynchManager::isSyncIngForItem(const ZVSyncItem &item) const
{
    return m_running.contains(item.itemIdentifier());
}

void ZVSynchManager::startSyncWithItemRealTimeEnableCompletion(
    const ZVSyncItem &item, bool realTimeEnable, const std::function<void(const platform::Error &)> &completion)
{
    Q_UNUSED(realTimeEnable);
    if (!item.device1() || !item.device2() || item.device1()->deviceUUID().isEmpty() ||
        item.device2()->deviceUUID().isEmpty()) {
        if (completion)
            completion(platform::Error(QStringLiteral("ZVSyncErrorDomain"), -1,
                                       {{QStringLiteral("NSLocalizedDescription"),
                                         QStringLiteral("A device of the sync item has no identifier")}}));
        return;
    }
    m_running.insert(item.itemIdentifier());
    platform::NotificationCenter::defaultCenter().post(ZVSyncSyncStartNotification, this);
    if (completion)
        completion(platform::Error());
}

void ZVSynchManager::finishSyncWithItem(const ZVSyncItem &item)
{
    if (m_running.remove(item.itemIdentifier()))
        platform::NotificationCenter::defaultCenter().post(ZVSyncSyncCompleteNotification, this);
}

QString ZVSynchManager::pairKey(const ZVSyncItem &item)
{
    const auto uuid = [](ZVSyncDevice *device) { return device ? device->deviceUUID() : QString(); };
    return QStringLiteral("%1|%2|%3").arg(uuid(item.device1()), uuid(item.device2())).arg(item.fileType());
}

int ZVSynchManager::getStartTypeWithItem(const ZVSyncItem &item) const
{
    return m_startTypes.value(pairKey(item), 0);
}

void ZVSynchManager::setStartTypeWithItem(int startType, const ZVSyncItem &item)
{
    m_startTypes.insert(pairKey(item), startType);
}
