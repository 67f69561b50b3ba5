#include "sync/ZVSyncItem.h"

#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSynchManager.h"

ZVSyncItemPtr ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncDevice *device1, ZVSyncDevice *device2, qint64 fileType)
{
    return std::make_shared<ZVSyncItem>(device1, device2, fileType);
}

ZVSyncItem::ZVSyncItem(ZVSyncDevice *device1, ZVSyncDevice *device2, qint64 fileType)
    : m_device1(device1), m_device2(device2), m_fileType(fileType)
{}

ZVSyncItem::~ZVSyncItem() = default;

QString ZVSyncItem::itemID() const
{
    QString uuids;
    const QString uuid1 = m_device1 ? m_device1->deviceUUID() : QString();
    const QString uuid2 = m_device2 ? m_device2->deviceUUID() : QString();
    if (!uuid1.isEmpty() && !uuid2.isEmpty())
        uuids = uuid1 < uuid2 ? uuid1 + QLatin1String("::") + uuid2 : uuid2 + QLatin1String("::") + uuid1;
    return uuids + QLatin1String("::") + ZVSyncFile::titleForType(m_fileType);
}

bool ZVSyncItem::isEqual(const ZVSyncItem *other) const
{
    if (!other)
        return false;
    const auto sameDevice = [](const ZVSyncDevice *a, const ZVSyncDevice *b) {
        return a == b || (a && b && a->isEqual(b));
    };
    return sameDevice(m_device1, other->m_device1) && sameDevice(m_device2, other->m_device2) &&
           m_fileType == other->m_fileType;
}

QString ZVSyncItem::description() const
{
    const auto describe = [](const ZVSyncDevice *device) {
        return device ? device->description() : QStringLiteral("(null)");
    };
    const auto scopeList = scopes();
    return QStringLiteral("{itemID=%1, device1=%2, device2=%3, scopes=%4}")
        .arg(itemID(), describe(m_device1), describe(m_device2),
             scopeList ? QLatin1Char('(') + scopeList->join(QLatin1String(", ")) + QLatin1Char(')')
                       : QStringLiteral("(null)"));
}

qint64 ZVSyncItem::startType() const
{
    return ZVSynchManager::sharedManager()->getStartTypeWithItem(
        std::const_pointer_cast<ZVSyncItem>(shared_from_this()));
}

bool ZVSyncItem::isRealTimeSync() const
{
    return ZVSynchManager::sharedManager()->isRealTimeSyncWithItem(
        std::const_pointer_cast<ZVSyncItem>(shared_from_this()));
}

std::optional<QStringList> ZVSyncItem::scopes() const
{
    return ZVSynchManager::sharedManager()->getSyncScopesWithItem(
        std::const_pointer_cast<ZVSyncItem>(shared_from_this()));
}

void ZVSyncItem::updateScopesWithScopes(const QStringList &scopes)
{
    ZVSynchManager::sharedManager()->updateScopesWithItemScopesCompletion(shared_from_this(), scopes, nullptr);
}

void ZVSyncItem::updateSyncTimeWithCompletion(std::function<void(const ZVSyncItemPtr &)> completion)
{
    // Filled from the stored records once they exist.
    if (completion)
        completion(shared_from_this());
}

QDateTime ZVSyncItem::lastSyncStartTime() const
{
    QMutexLocker locker(&m_lock);
    return m_lastSyncStartTime;
}

void ZVSyncItem::setLastSyncStartTime(const QDateTime &time)
{
    QMutexLocker locker(&m_lock);
    m_lastSyncStartTime = time;
}

QDateTime ZVSyncItem::lastSyncEndTime() const
{
    QMutexLocker locker(&m_lock);
    return m_lastSyncEndTime;
}

void ZVSyncItem::setLastSyncEndTime(const QDateTime &time)
{
    QMutexLocker locker(&m_lock);
    m_lastSyncEndTime = time;
}

std::shared_ptr<ZVSyncEqualItem> ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncDevice *device1,
                                                                                 ZVSyncDevice *device2, qint64 fileType)
{
    return std::make_shared<ZVSyncEqualItem>(device1, device2, fileType);
}
