/*
 * Takes requests to sync an item, refuses them or makes them wait where needed, and otherwise
 * hands them to a session; it also keeps the per-item settings. A start passes a row of checks,
 * runs in a session and comes back through sessionDidEnd, which lets one waiting start follow
 * after a delay and then answers the caller. Running marks, the waiting queue and real-time flags
 * live in memory, while the start type, first-sync flag and scopes go to the user defaults. Marks
 * and settings are looked up by item id, so two item objects with the same id share them.
 * Switching real time on is itself a sync start, whereas switching it off goes to the phone.
 */
#include "sync/ZVSynchManager.h"

#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncSession.h"
#include "sync/ZVSyncUnequalItem.h"

#include "Utils/ZVLogger.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"

namespace {

platform::UserDefaults &defaults()
{
    return platform::UserDefaults::standard();
}

// Joins the id and the setting's word, so id "A" with "Scopes" gives "A::Scopes". A null item
// gives "::Scopes", one key shared by all calls without an item. Changing the format or a word
// cuts items off from the values already stored.
QString keyWithItem(const ZVSyncItemPtr &item, const QString &word)
{
    // Both values go into one arg() call, which replaces the markers in a single pass; with
    // chained calls, a "%2" inside an id would be replaced too.
    return QStringLiteral("%1::%2").arg(item ? item->itemID() : QString(), word);
}

QString describe(const ZVSyncItemPtr &item)
{
    return item ? item->description() : QStringLiteral("(null)");
}

// A missing device yields an empty UUID, which isPlainTrackFolderName refuses, so a start without
// one of its devices ends as a phone information error and needs no null check of its own.
QString uuidOf(const ZVSyncDevice *device)
{
    return device ? device->deviceUUID() : QString();
}

} // namespace

ZVSynchManager *ZVSynchManager::sharedManager()
{
    // Created on the first call and not deleted here, so code holding the pointer can use it until
    // the process ends.
    static ZVSynchManager *instance = new ZVSynchManager();
    return instance;
}

ZVSynchManager::ZVSynchManager(QObject *parent) : QObject(parent)
{
    defaults().registerDefaults({{trackKeepCountDefaultsKey(), DefaultTrackKeepCount}});
    observeNotifications();
}

ZVSynchManager::~ZVSynchManager()
{
    // The notification center must let go of this object before it is freed, or a later post would
    // reach a dead observer.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---------------------------------------------------------------- Control

void ZVSynchManager::startSyncWithItemRealTimeEnableCompletion(const ZVSyncItemPtr &item, bool realTimeEnable,
                                                               StartCompletion completion)
{
    // The checks run in a fixed order: kind, running id, folder names, empty push. A start that is
    // made to wait has passed just the first, and goes through all of them again when its turn
    // comes, since the item may have changed by then.
    if (!item || item->kind() == ZVSyncItem::Kind::Base) {
        // The item error is wrapped in an outer error and keyed by its own code, the same shape as
        // a finished session's combined result, so callers unpack both in one way.
        const platform::Error itemError = syncErrorWithCode(ZVSyncErrorCodeItemType);
        const platform::Error total = syncErrorWithCodeUserInfo(
            ZVSyncErrorCodeUnknown,
            QVariantMap{{ZVSyncTotalErrorsUserInfoKey,
                         QVariantMap{{ZVSyncErrorCodeItemType, QVariant::fromValue(itemError)}}}});
        if (completion)
            completion(nullptr, total);
        return;
    }
    // No mark is set in this method; the check relies on markSyncIngForItem having been called for
    // the id. The queue does not merge duplicates: two requests for one running id become two
    // entries and later two starts.
    if (isSyncIngForItem(item)) {
        ZVLogger::debug(QStringLiteral("[file_sync] item is syncing, wait for it {item=%1}").arg(describe(item)));
        // The waiting start keeps what its caller asked for, and the caller
        // hears back when its own run has ended.
        m_waitingSyncItems.append({item, realTimeEnable, std::move(completion)});
        return;
    }
    // A UUID that is no plain folder name would give a run that can neither
    // read nor store its record.
    if (!isPlainTrackFolderName(uuidOf(item->device1())) || !isPlainTrackFolderName(uuidOf(item->device2()))) {
        if (completion)
            completion(nullptr, syncErrorWithCode(ZVSyncErrorCodePhoneInformation));
        return;
    }
    // A push of nothing would only store the same record once more.
    if (item->kind() == ZVSyncItem::Kind::Unequal &&
        std::static_pointer_cast<ZVSyncUnequalItem>(item)->changedFiles().isEmpty()) {
        ZVLogger::debug(QStringLiteral("[file_sync] nothing to push {item=%1}").arg(describe(item)));
        // An empty push counts as success and is answered with neither session nor error, so a
        // caller must judge by the error and not take a null session for a failure.
        if (completion)
            completion(nullptr, platform::Error());
        return;
    }
    const ZVSyncSessionPtr session = ZVSyncSession::sessionWithItem(item);
    // Has to come before the start, so that the run carries the flag from its first step.
    session->setRealTimeEnable(realTimeEnable);
    ZVLogger::debug(QStringLiteral("[file_sync] session start sync"));
    // The manager is captured as a bare pointer, so it must outlive the run; the shared instance
    // does. The completion can be moved because nothing below uses it.
    session->startSyncWithCompletion([this, completion = std::move(completion)](const ZVSyncSessionPtr &ended) {
        sessionDidEnd(ended, completion);
    });
}

// Common end of the sessions started above. It folds the session's errors into one, moves the
// queue on and then answers the caller; without a session the error stays null.
void ZVSynchManager::sessionDidEnd(const std::shared_ptr<ZVSyncSession> &session, const StartCompletion &completion)
{
    ZVLogger::debug(QStringLiteral("[file_sync] session end sync"));
    const platform::Error error = session ? totalErrorWithSessionLoggingEvents(*session, true) : platform::Error();
    if (!m_waitingSyncItems.isEmpty())
        syncDidEndWithUserInfo({});
    // The next waiting start has only been scheduled at this point, so with the normal delay this
    // caller gets its result before that start begins.
    if (completion)
        completion(session, error);
}

// Moves the queue on by one entry, the oldest, whichever item has just ended. With A and B
// waiting, one end takes A out and schedules it, and B stays until the next end. The user info is
// not used.
void ZVSynchManager::syncDidEndWithUserInfo(const QVariantMap &)
{
    ZVLogger::debug(
        QStringLiteral("[file_sync] sync did end {waitingCount=%1}").arg(qsizetype(m_waitingSyncItems.size())));
    if (m_waitingSyncItems.isEmpty())
        return;
    WaitingStart next = m_waitingSyncItems.takeFirst();
    // The delayed call goes through the full start again. If the id is running once more by then,
    // the request joins the end of the queue with its flag and completion intact.
    platform::Dispatch::after(
        waitingStartDelayMilliseconds(),
        [this, next] { startSyncWithItemRealTimeEnableCompletion(next.item, next.realTimeEnable, next.completion); },
        this);
}

// Returns a reference, so assigning to the result changes the delay for starts scheduled
// afterwards.
int &ZVSynchManager::waitingStartDelayMilliseconds()
{
    static int delay = 10000;
    return delay;
}

void ZVSynchManager::dropWaitingStarts()
{
    // The queue is emptied before any caller is told, so a completion that asks for a new start
    // adds to a fresh queue and not to the list being walked.
    const QList<WaitingStart> dropped = std::exchange(m_waitingSyncItems, {});
    if (dropped.isEmpty())
        return;
    // The callers hear that their phone is gone, after the current handler.
    platform::Dispatch::main(
        [dropped] {
            for (const WaitingStart &start : dropped) {
                if (start.completion)
                    start.completion(nullptr, syncErrorWithCode(ZVSyncErrorCodePhoneInformation));
            }
        },
        this);
}

void ZVSynchManager::suspendSyncWithItemCompletion(const ZVSyncItemPtr &item, ResultCompletion completion)
{
    // The lookup goes by id, so the caller may pass a different object from the one that was
    // registered. An item that is not running is answered with the stopped error.
    const ZVSyncItemPtr running = isSyncIngForItem(item) ? m_syncIngItems.value(item->itemID()) : nullptr;
    if (!running) {
        if (completion)
            completion(false, syncErrorWithCode(ZVSyncErrorCodeStopped));
        return;
    }
    // The registered item is the one the running groups look at.
    running->setCancel(true);
    // Success means that the cancel flag is set, not that the run has ended; the end is reported
    // to whoever started it.
    if (completion)
        completion(true, platform::Error());
}

// ---------------------------------------------------------------- SyncIng

bool ZVSynchManager::isSyncIngForItem(const ZVSyncItemPtr &item) const
{
    // An empty id never counts as running, even if a mark was stored under it; otherwise unrelated
    // items without an id would block each other.
    return item && !item->itemID().isEmpty() && m_syncIngItems.contains(item->itemID());
}

// Marking an id that is already marked replaces the registered object, and
// suspendSyncWithItemCompletion then sets the cancel flag on the new one.
void ZVSynchManager::markSyncIngForItem(const ZVSyncItemPtr &item)
{
    if (item)
        m_syncIngItems.insert(item->itemID(), item);
}

// Both passes are needed. The first drops the mark under the current id, even if another object
// was registered there; the loop compares pointers and drops this object's marks under any earlier
// id.
void ZVSynchManager::unMarkSyncIngForItem(const ZVSyncItemPtr &item)
{
    if (!item)
        return;
    m_syncIngItems.remove(item->itemID());
    // The id of an item holding the phone device loses its phone part when
    // the phone goes; the mark registered under the old id goes with the item.
    for (auto it = m_syncIngItems.begin(); it != m_syncIngItems.end();) {
        if (it.value() == item)
            it = m_syncIngItems.erase(it);
        else
            ++it;
    }
}

// Clears the marks alone: waiting starts stay queued and real-time flags stay set.
void ZVSynchManager::unMarkSyncIngForAll()
{
    m_syncIngItems.clear();
}

void ZVSynchManager::forgetAllItems()
{
    m_syncIngItems.clear();
    m_waitingSyncItems.clear();
    m_realTimeSyncItems.clear();
}

// Returns the object registered under the id, which may differ from the one passed in.
ZVSyncItemPtr ZVSynchManager::runningItemWithItem(const ZVSyncItemPtr &item) const
{
    return item ? m_syncIngItems.value(item->itemID()) : nullptr;
}

// ---------------------------------------------------------------- StartType

qint64 ZVSynchManager::getStartTypeWithItem(const ZVSyncItemPtr &item) const
{
    return item ? defaults().integerForKey(startTypeDefaultsKeyWithItem(item)) : 0;
}

// Stores the type only if it differs, but posts the notification and reports success in both
// cases. A failed save returns early, so observers are not told of it.
void ZVSynchManager::updateStartTypeWithItemTypeCompletion(const ZVSyncItemPtr &item, qint64 type,
                                                           ResultCompletion completion)
{
    const QString key = startTypeDefaultsKeyWithItem(item);
    if (defaults().integerForKey(key) != type) {
        defaults().setIntegerForKey(type, key);
        if (!defaults().synchronize()) {
            if (completion)
                completion(false, syncErrorWithCodeUserInfo(ZVSyncErrorCodeUnknown, std::nullopt));
            return;
        }
    }
    // Posted after the value is stored, so an observer that reads the start type back gets the new
    // one.
    platform::NotificationCenter::defaultCenter().post(
        ZVSyncStartTypeChangedNotification, this,
        {{ZVSyncStartTypeChangedItemUserInfoKey, QVariant::fromValue(item)},
         {ZVSyncStartTypeChangedValueUserInfoKey, type}});
    if (completion)
        completion(true, platform::Error());
}

QString ZVSynchManager::startTypeDefaultsKeyWithItem(const ZVSyncItemPtr &item)
{
    return keyWithItem(item, QStringLiteral("StartType"));
}

// ---------------------------------------------------------------- FirstSync

bool ZVSynchManager::isFirstSyncWithItem(const ZVSyncItemPtr &item) const
{
    // Stored as "has had its first sync", so nothing stored means first.
    const bool isFirst = !defaults().boolForKey(hasSyncDefaultsKeyWithItem(item));
    ZVLogger::debug(
        QStringLiteral(
            "[file_sync] get first sync flag {device1UUID=%1; device2UUID=%2; isFirst=%3}================end")
            .arg(uuidOf(item ? item->device1() : nullptr), uuidOf(item ? item->device2() : nullptr))
            .arg(int(isFirst)));
    return isFirst;
}

// Stores the opposite of isFirst: passing false, once the first sync is done, writes true. The
// result tells whether the value is stored, and is also true when it already was.
bool ZVSynchManager::updateFirstSyncWithItemIsFirst(const ZVSyncItemPtr &item, bool isFirst)
{
    ZVLogger::debug(
        QStringLiteral(
            "[file_sync] update first sync flag {device1UUID=%1; device2UUID=%2; isFirst=%3}================end")
            .arg(uuidOf(item ? item->device1() : nullptr), uuidOf(item ? item->device2() : nullptr))
            .arg(int(isFirst)));
    const QString key = hasSyncDefaultsKeyWithItem(item);
    // The containsKey test matters when nothing is stored: boolForKey alone would then match
    // isFirst = true, and the explicit false would not be written.
    if (defaults().containsKey(key) && defaults().boolForKey(key) == !isFirst)
        return true;
    defaults().setBoolForKey(!isFirst, key);
    return defaults().synchronize();
}

QString ZVSynchManager::hasSyncDefaultsKeyWithItem(const ZVSyncItemPtr &item)
{
    return keyWithItem(item, QStringLiteral("FirstSync"));
}

// ---------------------------------------------------------------- SyncScopes

std::optional<QStringList> ZVSynchManager::getSyncScopesWithItem(const ZVSyncItemPtr &item) const
{
    const QString key = scopesDefaultsKeyWithItem(item);
    // Tells "never chosen" (no value) from a stored list, which may be empty; callers must keep
    // the two apart.
    if (!defaults().objectForKey(key).isValid())
        return std::nullopt;
    return defaults().stringArrayForKey(key);
}

void ZVSynchManager::updateScopesWithItemScopesCompletion(const ZVSyncItemPtr &item,
                                                          const std::optional<QStringList> &scopes,
                                                          ResultCompletion completion)
{
    // Missing scopes are written as an empty list, so this call does not remove the key.
    defaults().setObjectForKey(scopes.value_or(QStringList()), scopesDefaultsKeyWithItem(item));
    const bool saved = defaults().synchronize();
    if (completion)
        completion(saved, saved ? platform::Error() : syncErrorWithCode(ZVSyncErrorCodeScopes));
}

QString ZVSynchManager::scopesDefaultsKeyWithItem(const ZVSyncItemPtr &item)
{
    return keyWithItem(item, QStringLiteral("Scopes"));
}

// ---------------------------------------------------------------- RealTimeSync

bool ZVSynchManager::isRealTimeSyncWithItem(const ZVSyncItemPtr &item) const
{
    const bool enable = item && m_realTimeSyncItems.contains(realTimeSyncKeyWithItem(item));
    ZVLogger::debug(
        QStringLiteral("[file_sync] real time sync enable {enable=%1, item=%2}==========================end")
            .arg(int(enable))
            .arg(describe(item)));
    return enable;
}

namespace {
// Real-time sync of an item went on or off (user info: the item, when one).
QString realTimeChangedNotification()
{
    return QStringLiteral("ZVFileSyncRealTimeChangedNotification");
}
} // namespace

// Changes the in-memory flag and announces it, without contacting the phone or starting a sync.
void ZVSynchManager::updateCachedRealTimeSyncWithItemEnable(const ZVSyncItemPtr &item, bool enable)
{
    if (!item)
        return;
    const QString key = realTimeSyncKeyWithItem(item);
    // An unchanged flag ends here, so observers hear of real changes only and may call back with
    // the same value without causing a loop.
    if (m_realTimeSyncItems.contains(key) == enable)
        return;
    if (enable)
        m_realTimeSyncItems.insert(key, item);
    else
        m_realTimeSyncItems.remove(key);
    // What the pages offer depends on it ("Transport photos to phone" only
    // while real-time sync is off).
    platform::NotificationCenter::defaultCenter().post(realTimeChangedNotification(), this,
                                                       {{ZVSyncSyncItemUserInfoKey, QVariant::fromValue(item)}});
}

void ZVSynchManager::updateRealTimeSyncWithItemEnableCompletion(const ZVSyncItemPtr &item, bool enable,
                                                                ResultCompletion completion)
{
    const bool current = isRealTimeSyncWithItem(item);
    ZVLogger::debug(QStringLiteral("updateRealTimeSyncWithItem =============  begin "));
    // A null item reads as off: switching it off succeeds here at once, while switching it on goes
    // on to the start, which refuses it.
    if (current == enable) {
        if (completion)
            completion(true, platform::Error());
        return;
    }
    if (!enable) {
        ZVSyncPhoneDevice *phone = ZVSyncPhoneDevice::sharedInstance();
        phone->setSyncMonitorEnabled(false);
        // The phone answers later, when the manager may be gone. The guarded pointer skips the
        // flag update in that case, and the caller still gets its answer.
        QPointer<ZVSynchManager> self(this);
        phone->updateSyncMonitorSettingWithCompletion([self, item, completion](bool ok, const platform::Error &error) {
            if (!ok || error) {
                ZVLogger::debug(QStringLiteral("[file_sync] update phone real time sync setting using update sync "
                                               "monitor method failure {targetEnbale=%1, item=%2}")
                                    .arg(0)
                                    .arg(describe(item)));
                // The cached flag keeps its old value on failure. The error passed on is empty, so
                // the caller has to go by the success flag.
                if (completion)
                    completion(false, platform::Error());
                return;
            }
            ZVLogger::debug(QStringLiteral("[file_sync] update phone real time sync setting using update sync monitor "
                                           "method {enbale=%1, item=%2}")
                                .arg(0)
                                .arg(describe(item)));
            if (self)
                self->updateCachedRealTimeSyncWithItemEnable(item, false);
            if (completion)
                completion(true, platform::Error());
        });
        return;
    }
    ZVLogger::debug(QStringLiteral("[file_sync] start real time sync {item=%1}").arg(describe(item)));
    // The cached flag is not set on this path; the session is given the real-time wish instead. If
    // the id is already running, the request waits in the queue and the completion comes after its
    // own run.
    startSyncWithItemRealTimeEnableCompletion(item, true,
                                              [completion](const ZVSyncSessionPtr &, const platform::Error &error) {
                                                  if (completion)
                                                      completion(error.isNull(), error);
                                              });
}

// Drops all flags at once and posts a single notification without an item, so observers must cope
// with the item key being absent. Nothing is posted if no flag was set.
void ZVSynchManager::clearRealTimeSyncItems()
{
    if (m_realTimeSyncItems.isEmpty())
        return;
    m_realTimeSyncItems.clear();
    platform::NotificationCenter::defaultCenter().post(realTimeChangedNotification(), this);
}

QString ZVSynchManager::realTimeSyncKeyWithItem(const ZVSyncItemPtr &item)
{
    return keyWithItem(item, QStringLiteral("RealTimeSync"));
}
