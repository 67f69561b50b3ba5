/*
 * Gives a sync item its id, its equality test and its text form, and passes questions about its
 * settings on to the shared manager. The sync times come through a callback: a reader fetches the
 * stored session, its times go through the locked setters, and then the caller's callback runs.
 * Calls that hand the item on use shared_from_this, so a shared_ptr must already own it, as the
 * factory methods ensure. The last part decides from a version text whether a phone supports photo
 * metadata.
 */
#include "sync/ZVSyncItem.h"

#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncPreProcesses.h"
#include "sync/ZVSyncSession.h"
#include "sync/ZVSynchManager.h"

#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVGenericDevice.h"

#include <algorithm>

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
    // Sorted, so the item and its swapped twin share one id; empty while
    // either device has no UUID.
    const QString uuids =
        ZVSyncDevice::sortedDeviceUUIDsWithDevicesSep({m_device1.data(), m_device2.data()}, QStringLiteral("::"));
    return uuids + QLatin1String("::") + ZVSyncFile::titleForType(m_fileType);
}

bool ZVSyncItem::isEqual(const ZVSyncItem *other) const
{
    if (!other)
        return false;
    // Two null devices count as the same, a null and a live one do not. The members are QPointers,
    // so a device destroyed after the item was made shows up here as null.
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
    // In a const method shared_from_this yields a pointer to const, hence the cast. It throws
    // std::bad_weak_ptr when no shared_ptr owns the item.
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
    // No completion is passed, so the caller is not told when or whether the scopes were stored.
    ZVSynchManager::sharedManager()->updateScopesWithItemScopesCompletion(shared_from_this(), scopes, nullptr);
}

void ZVSyncItem::updateSyncTimeWithCompletion(std::function<void(const ZVSyncItemPtr &)> completion)
{
    // The callback captures this pointer, which keeps the item alive until the session has been
    // read.
    const ZVSyncItemPtr self = shared_from_this();
    auto reader = std::make_shared<ZVSyncGetLastSessionProcess>();
    reader->getLastSessionWithItemCompletion(
        self, [self, completion = std::move(completion)](const ZVSyncSessionPtr &session, const QString &,
                                                         const platform::Error &) {
            // Without a session both dates are cleared, so values from an earlier call do not
            // linger.
            self->setLastSyncStartTime(session ? session->startTime() : QDateTime());
            self->setLastSyncEndTime(session ? session->endTime() : QDateTime());
            if (completion)
                completion(self);
        });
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

namespace {

// The leading run of digits of a version component, without leading zeros
// ("007" → "7", "3rc" → "3", "rc" → "").
QString numberOf(const QString &component)
{
    qsizetype end = 0;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps ASCII ones only, whose
    // code order is their numeric order, as compareNumbers needs.
    while (end < component.size() && component.at(end).isDigit() && component.at(end).unicode() < 128)
        ++end;
    QString digits = component.left(end);
    // The last digit stays even when it is a zero, so "000" becomes "0" and not an empty text.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

// -1, 0 or 1 as the numbers compare; compared as digit texts, so a component
// of any length compares rightly.
int compareNumbers(const QString &a, const QString &b)
{
    // Holds only for texts without leading zeros, as numberOf returns them: the longer is then the
    // larger number, so "10" beats "9". At equal length, text order is numeric order.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a == b ? 0 : (a < b ? -1 : 1);
}

} // namespace

bool ZVDeviceClientSupportPhotoMetaData::supportPhotoMetaData(const ZVDeviceClient *client)
{
    if (!client)
        return false;
    const ZVGenericDevicePtr device = client->device();
    return device && supportPhotoMetaDataWithVersion(device->orvelloVersion());
}

bool ZVDeviceClientSupportPhotoMetaData::supportPhotoMetaDataWithVersion(const QString &orvelloVersion)
{
    // Text after the first "-" (a build or channel tag) takes no part.
    const QString version = orvelloVersion.section(QLatin1Char('-'), 0, 0);
    if (version.isEmpty() || !version.at(0).isDigit() || version.at(0).unicode() >= 128)
        return false;
    const QStringList parts = version.split(QLatin1Char('.'));
    static const QStringList minimum{QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("0")};
    const qsizetype count = std::max(parts.size(), minimum.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString have = i < parts.size() ? numberOf(parts.at(i)) : QStringLiteral("0");
        const QString need = i < minimum.size() ? minimum.at(i) : QStringLiteral("0");
        // The first component that differs decides; later ones are not looked at.
        if (const int order = compareNumbers(have, need))
            return order > 0;
    }
    // No component differed, so the version equals the minimum, which is enough.
    return true;
}
