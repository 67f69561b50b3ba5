#include "sync/ZVSyncSession.h"

#include "sync/ZVSyncCheckFreeDiskCapacityProcess.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncGetStepGroupDictProcess.h"
#include "sync/ZVSyncKeyTable.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncOtherKind.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncPreProcesses.h"
#include "sync/ZVSyncRecordError.h"
#include "sync/ZVSyncSufProcesses.h"
#include "sync/ZVSyncUnequalItem.h"
#include "sync/ZVSynchManager.h"

#include "Utils/ZVLogger.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "zorviacore/ZVFile.h"

#include <QMutexLocker>

#include <atomic>
#include <malloc.h>
#include <vector>

namespace {

// How long after a run, with no other started, the memory it let go of is
// handed back to the system.
constexpr int IdleTrimDelayMilliseconds = 5000;
// A record or listing of so many files leaves enough behind it to be worth
// handing back to the system at once (see handBackWhatReadingLeft).
constexpr qsizetype LargeListing = 20000;

// Photos added at once, and the most bytes they may come to: a small
// photo's transfer spends most of its time handing over between threads,
// which a few at once overlap; a stop waits for those being added.
constexpr int OverlappingAddGroups = 8;
constexpr qint64 OverlappingAddBytes = 64 * 1024 * 1024;

std::atomic<quint64> &runsStarted()
{
    static std::atomic<quint64> count{0};
    return count;
}

void log(const QString &message)
{
    ZVLogger::debug(QStringLiteral("[file_sync] ") + message);
}

// The item's side that is the shared computer library, or none.
ZVSyncDevice *macDeviceOfItem(const ZVSyncItemPtr &item)
{
    if (!item)
        return nullptr;
    ZVSyncMacDevice *mac = ZVSyncMacDevice::sharedInstance();
    if (item->device1() == mac)
        return item->device1();
    if (item->device2() == mac)
        return item->device2();
    return nullptr;
}

// The item's side reached over a connection, or none.
ZVSyncRemoteDevice *remoteDeviceOfItem(const ZVSyncItemPtr &item)
{
    if (!item)
        return nullptr;
    if (auto *remote = qobject_cast<ZVSyncRemoteDevice *>(item->device1()))
        return remote;
    return qobject_cast<ZVSyncRemoteDevice *>(item->device2());
}

// Puts the previous record's entry of a key back (or leaves the key out when
// the previous record had none).
void restoreEntry(ZVSyncFileMap &after, const ZVSyncFileMap &previous, const QString &key)
{
    const auto found = previous.constFind(key);
    if (found == previous.constEnd())
        after.remove(key);
    else
        after.insert(key, found.value());
}

// What stands in a photo's place and where, for the user: "a symbolic link
// stands in its place on the phone" (kind as ZVOtherKind names it).
QString otherKindDetail(const QString &kind, bool onComputer)
{
    QString what = platform::L(QStringLiteral("another item that is not a photo"));
    if (kind == QStringLiteral("inode/directory"))
        what = platform::L(QStringLiteral("a folder"));
    else if (kind == QStringLiteral("inode/symlink"))
        what = platform::L(QStringLiteral("a symbolic link"));
    else if (kind == QStringLiteral("inode/fifo"))
        what = platform::L(QStringLiteral("a named pipe"));
    else if (kind == QStringLiteral("inode/socket"))
        what = platform::L(QStringLiteral("a socket"));
    else if (kind.endsWith(QStringLiteral("device")))
        what = platform::L(QStringLiteral("a device file"));
    return onComputer ? platform::L(QStringLiteral("%1 stands in its place on this computer")).arg(what)
                      : platform::L(QStringLiteral("%1 stands in its place on the phone")).arg(what);
}

// Of the paths left alone, those where an item of another kind stands in the
// place of a photo the other side lists, or of one the last run synced: each
// such item, named with its kind and side. One with no photo on either side
// is nothing to sync and goes unnamed.
QList<ZVSyncNotSyncedFile> otherKindClashes(const QSet<QString> &leftAlone, const ZVSyncFileMap &listed1,
                                            const ZVSyncFileMap &listed2, const ZVSyncFileMap &last1,
                                            const ZVSyncFileMap &last2)
{
    QStringList keys(leftAlone.cbegin(), leftAlone.cend());
    keys.sort();
    QList<ZVSyncNotSyncedFile> named;
    for (const QString &key : std::as_const(keys)) {
        const bool recorded = last1.contains(key) || last2.contains(key);
        for (const bool onComputer : {true, false}) {
            const ZVSyncFilePtr item = (onComputer ? listed1 : listed2).value(key);
            if (!item || !ZVSyncOtherKind::isOtherKind(*item))
                continue;
            const ZVSyncFilePtr there = (onComputer ? listed2 : listed1).value(key);
            if (!recorded && !(there && !ZVSyncOtherKind::isOtherKind(*there)))
                continue;
            named.append({item->uniPath(), ZVSyncNotSyncedReason::NameTakenByOtherKind,
                          otherKindDetail(ZVSyncOtherKind::of(*item), onComputer)});
        }
    }
    return named;
}

// The entries of a record side whose files the photo item owns.
ZVSyncFileMapRef ownedFilesOf(const ZVSyncFileMap &side)
{
    const auto uniPathOf = [](ZVSyncFileMap::const_iterator it) {
        QString uniPath = it.value() ? it.value()->uniPath() : QString();
        return uniPath.isEmpty() ? it.key() : uniPath;
    };
    // Mostly the record holds only photos: then it is shared as it is, not
    // built anew entry by entry. Told on several threads, as each file's
    // text is built to tell it.
    std::vector<ZVSyncFileMap::const_iterator> entries;
    entries.reserve(size_t(side.size()));
    for (auto it = side.cbegin(); it != side.cend(); ++it)
        entries.push_back(it);
    // The name is read from the file's packed texts where it can be: the
    // whole path is built only for one that ends with "/" or has none.
    const auto owned = [&uniPathOf](ZVSyncFileMap::const_iterator it) {
        if (it.value()) {
            const QString name = it.value()->uniPathName();
            if (!name.isEmpty())
                return ZVFile::isPhotoSyncFileName(name);
        }
        return ZVSyncFile::isPhotoSyncUniPath(uniPathOf(it));
    };
    std::atomic<bool> allOwned = true;
    platform::Dispatch::apply(entries.size(), 4096, [&](size_t from, size_t to) {
        for (size_t i = from; i < to && allOwned.load(std::memory_order_relaxed); ++i)
            if (!owned(entries[i]))
                allOwned = false;
    });
    if (allOwned)
        return std::make_shared<ZVSyncFileMap>(side);
    auto ownedFiles = std::make_shared<ZVSyncFileMap>();
    for (auto it = side.cbegin(); it != side.cend(); ++it) {
        // In rising order: each key goes at the end without a search.
        if (owned(it))
            ownedFiles->insert(ownedFiles->cend(), it.key(), it.value());
        else
            log(QStringLiteral("recorded file left out of the run {path=%1}").arg(uniPathOf(it)));
    }
    return ownedFiles;
}

} // namespace

ZVSyncSession::ZVSyncSession(QObject *parent) : ZVBaseModel(parent) {}
ZVSyncSession::~ZVSyncSession() = default;

ZVSyncSessionPtr ZVSyncSession::sessionWithItem(const ZVSyncItemPtr &item)
{
    auto session = std::make_shared<ZVSyncSession>();
    session->m_item = item;
    session->m_lastSession = std::make_shared<ZVSyncSession>();
    return session;
}

double &ZVSyncSession::remoteFilesRetryIntervalMilliseconds()
{
    static double interval = 2000;
    return interval;
}

// ---- The run ----

void ZVSyncSession::startSyncWithCompletion(Completion completion)
{
    // The run keeps its session alive until the completion has been queued;
    // the completion itself holds it until it has run.
    m_selfWhileRunning = shared_from_this();
    m_keyTable = ZVSyncKeyTable::hold();
    ++runsStarted();
    std::weak_ptr<ZVSyncSession> weakSelf = weak_from_this();
    preProcessWithCompletion([weakSelf, completion](const ZVSyncSessionPtr &) {
        const ZVSyncSessionPtr self = weakSelf.lock();
        if (!self)
            return;
        const auto finish = [weakSelf, completion](const ZVSyncSessionPtr &) {
            if (const ZVSyncSessionPtr self = weakSelf.lock())
                self->finishWithCompletion(completion);
        };
        const auto post = [weakSelf, finish](const ZVSyncSessionPtr &) {
            if (const ZVSyncSessionPtr self = weakSelf.lock())
                self->sufProcessWithCompletion(finish);
        };
        if (!self->m_preProcessErrors.isEmpty()) {
            log(QStringLiteral("pre process has errors"));
            post(self);
            return;
        }
        self->execSyncWithCompletion(post);
    });
}

void ZVSyncSession::finishWithCompletion(const Completion &completion)
{
    ZVSynchManager::sharedManager()->unMarkSyncIngForItem(m_item);
    // The step groups and the free-disk check hold blocks of this run; they
    // are of no use once it has ended.
    m_checkFreeDiskCapacityProcess.reset();
    m_downloadFoldersHold.reset();
    // A run that stopped before the phone's listing ran leaves the phone
    // waiting for the record's paths.
    if (const auto phone = m_phoneListing.lock())
        phone->withdrawRecordedPaths();
    // The lists keep the keys they took; the table's hold on them goes
    // with the last run that held it, on a worker (a text per path).
    platform::Dispatch::global([table = std::move(m_keyTable)]() mutable { table.reset(); });
    ZVSyncSessionPtr self = std::move(m_selfWhileRunning);
    platform::Dispatch::main([self, completion]() {
        if (completion)
            completion(self);
        // Nobody kept the session: nothing reads its files any more.
        if (self.use_count() == 1)
            self->releaseFilesOffTheMainThread();
    });
}

int ZVSyncSession::idleTrimDelayMilliseconds()
{
    return IdleTrimDelayMilliseconds;
}

namespace {

// File lists a session hands over to be let go of.
struct FilesToLetGo
{
    std::vector<ZVSyncFileMapRef> refs;
    std::vector<ZVSyncFileMap> maps;
};

// A run over 100,000 photos a side holds several hundred thousand file
// objects; letting go of them kept the main thread busy for a fifth of a
// second. With handBack, what they leave with the allocator goes back to the
// system at once.
void letGoOnAWorker(std::shared_ptr<FilesToLetGo> files, bool handBack)
{
    platform::Dispatch::global([files = std::move(files), handBack]() mutable {
        files.reset();
        if (handBack)
            ::malloc_trim(0);
    });
}

} // namespace

void ZVSyncSession::releaseFilesOffTheMainThread()
{
    auto files = std::make_shared<FilesToLetGo>();
    const auto take = [&files](ZVSyncSession &session) {
        for (ZVSyncFileMapRef *ref : {&session.m_filesDict1BeforeSync, &session.m_filesDict2BeforeSync,
                                      &session.m_filesDict1AfterSync, &session.m_filesDict2AfterSync})
            if (*ref)
                files->refs.push_back(std::exchange(*ref, nullptr));
        for (ZVSyncFileMap *map : {&session.m_previousFilesDict1, &session.m_previousFilesDict2,
                                   &session.m_setAsideFilesDict1, &session.m_setAsideFilesDict2})
            files->maps.push_back(std::exchange(*map, {}));
    };
    take(*this);
    // The record read for this run, unless someone else still holds it.
    if (m_lastSession && m_lastSession.use_count() == 1)
        take(*m_lastSession);
    letGoOnAWorker(std::move(files), false);
    // Once no run has started for a while, what was let go of goes back to
    // the system and not only to the allocator: the program no longer holds
    // the peak of its last run while it sits idle. Not at once, as the next
    // run would then fault every page in again.
    const quint64 started = runsStarted().load();
    platform::Dispatch::after(idleTrimDelayMilliseconds(), [started] {
        if (runsStarted().load() == started)
            platform::Dispatch::global([] { ::malloc_trim(0); });
    });
}

void ZVSyncSession::handBackWhatReadingLeft(qsizetype files)
{
    // What a large record or listing let go of once its files were made
    // (the record's reader, the library walk's tables, the phone's file
    // objects, several times the size of the sync files made of them) stays
    // in the allocator's areas of the threads that read them, which the rest
    // of the run mostly does not use. Over 100,000 photos a side that was
    // tens of megabytes on top of the run's peak.
    if (files >= LargeListing)
        platform::Dispatch::global([] { ::malloc_trim(0); });
}

void ZVSyncSession::letGoOfTheRecordItStartedFrom()
{
    // A one-way run's record is the previous record's own dictionaries, and
    // a run whose pre-processes failed stores the previous record again.
    if (isUnequalRun() || !m_preProcessErrors.isEmpty())
        return;
    // The after dictionaries now hold all the new record keeps. Over 100,000
    // photos a side, the previous record's files held beside them while the
    // new record is written (its tables tens of megabytes) were a run's peak.
    auto files = std::make_shared<FilesToLetGo>();
    files->maps.push_back(std::exchange(m_previousFilesDict1, {}));
    files->maps.push_back(std::exchange(m_previousFilesDict2, {}));
    // The record read for this run, unless someone else still holds it.
    if (m_lastSession && m_lastSession.use_count() == 1)
        for (ZVSyncFileMapRef *ref : {&m_lastSession->m_filesDict1AfterSync, &m_lastSession->m_filesDict2AfterSync})
            if (*ref)
                files->refs.push_back(std::exchange(*ref, nullptr));
    // Handed back at once: the writer's tables are blocks of their own and
    // would not reuse what the files leave with the allocator.
    letGoOnAWorker(std::move(files), true);
}

void ZVSyncSession::preProcessWithCompletion(Completion completion)
{
    log(QStringLiteral("pre process start exec"));
    m_preProcessErrors.clear();
    runChainLoggingEndCompletion(preProcessesDidLoad(), QStringLiteral("pre process end exec ===================end"),
                                 completion);
}

void ZVSyncSession::runChainLoggingEndCompletion(const QList<ZVSyncProcessPtr> &chain, const QString &endLine,
                                                 const Completion &completion)
{
    std::weak_ptr<ZVSyncSession> weakSelf = weak_from_this();
    const auto end = [weakSelf, endLine, completion]() {
        log(endLine);
        if (const ZVSyncSessionPtr self = weakSelf.lock(); self && completion)
            completion(self);
    };
    if (chain.isEmpty()) {
        end();
        return;
    }
    chain.first()->execOperationWithEnd(end);
}

void ZVSyncSession::execSyncWithCompletion(Completion completion)
{
    // Count the groups that will run: two changed files of one path make two
    // groups of the chain but one key of the dictionary.
    qint64 count = 0;
    for (ZVSyncStepGroupPtr group = m_stepGroupsHeader; group; group = group->next())
        ++count;
    {
        QMutexLocker locker(&m_progressLock);
        m_stepGroupCount = count;
        m_stepGroupTotal = count;
    }
    log(QStringLiteral("exec sync start {type=%1, item=%2, stepGroupCount=%3}")
            .arg(itemKindName(), m_item ? m_item->description() : QString())
            .arg(count));
    if (count == 0) {
        completion(shared_from_this());
        return;
    }
    ZVSyncPhoneDevice::holdDownloadFolders();
    m_downloadFoldersHold = std::shared_ptr<void>(nullptr, [](void *) { ZVSyncPhoneDevice::releaseDownloadFolders(); });
    std::weak_ptr<ZVSyncSession> weakSelf = weak_from_this();
    ZVSyncStepGroup::execChainWithEnd(m_stepGroupsHeader, OverlappingAddGroups, OverlappingAddBytes,
                                      [weakSelf, completion]() {
                                          if (const ZVSyncSessionPtr self = weakSelf.lock())
                                              completion(self);
                                      });
}

void ZVSyncSession::sufProcessWithCompletion(Completion completion)
{
    log(QStringLiteral("suf process start exec"));
    settleAfterDictionariesForRecord();
    m_sufProcessErrors.clear();
    if (!m_forcedEndError.isNull())
        m_sufProcessErrors.append(m_forcedEndError);
    if (const platform::Error notSynced = notSyncedError())
        m_sufProcessErrors.append(notSynced);
    // Without a record a full run keeps every photo of both sides, also one
    // the user deleted on one side since: the user is told why it is back.
    if (!m_unreadableRecordPath.isEmpty() && !isUnequalRun() && m_preProcessErrors.isEmpty())
        m_sufProcessErrors.append(ZVSyncRecordError::unreadableErrorWithPath(m_unreadableRecordPath));
    letGoOfTheRecordItStartedFrom();
    runChainLoggingEndCompletion(sufProcessesDidLoad(), QStringLiteral("suf process end exec===================end"),
                                 completion);
}

QString ZVSyncSession::itemKindName() const
{
    if (!m_item)
        return QStringLiteral("(null)");
    switch (m_item->kind()) {
    case ZVSyncItem::Kind::Equal:
        return QStringLiteral("ZVSyncEqualItem");
    case ZVSyncItem::Kind::Unequal:
        return QStringLiteral("ZVSyncUnequalItem");
    case ZVSyncItem::Kind::Base:
        break;
    }
    return QStringLiteral("ZVSyncItem");
}

bool ZVSyncSession::isUnequalRun() const
{
    return m_item && m_item->kind() == ZVSyncItem::Kind::Unequal;
}

void ZVSyncSession::settleAfterDictionariesForRecord()
{
    // A one-way run works on the previous record's own dictionaries and only
    // applies what its groups did, so there is nothing to put back.
    if (isUnequalRun())
        return;
    if (!m_preProcessErrors.isEmpty()) {
        // Nothing ran: the record stays what it was. A listing that did
        // succeed is no record of a sync.
        if (m_previousRecordLoaded) {
            m_filesDict1AfterSync = std::make_shared<ZVSyncFileMap>(m_previousFilesDict1);
            m_filesDict2AfterSync = std::make_shared<ZVSyncFileMap>(m_previousFilesDict2);
        }
        return;
    }
    // A storage the phone did not have keeps what the record said of it.
    for (auto it = m_setAsideFilesDict1.cbegin(); it != m_setAsideFilesDict1.cend(); ++it)
        filesDict1AfterSync()->insert(it.key(), it.value());
    for (auto it = m_setAsideFilesDict2.cbegin(); it != m_setAsideFilesDict2.cend(); ++it)
        filesDict2AfterSync()->insert(it.key(), it.value());
    // A path whose group did not finish keeps what the previous record says of
    // it, on both sides, so the next run plans it again as it was planned
    // now: a deletion is neither undone nor forgotten.
    // A side this run did change at such a path (a copy it moved to the bin
    // or the trash, or put there) is recorded as it now is: kept at the
    // previous entry, that change would read as the user's next run.
    const ZVSyncFileMap last1 = *m_lastSession->filesDict1AfterSync();
    const ZVSyncFileMap last2 = *m_lastSession->filesDict2AfterSync();
    ZVSyncFileMap &after1 = *filesDict1AfterSync();
    ZVSyncFileMap &after2 = *filesDict2AfterSync();
    for (auto it = m_stepGroupDict.cbegin(); it != m_stepGroupDict.cend(); ++it) {
        if (m_finishedGroupPaths.contains(it.key()))
            continue;
        if (!m_changedPaths1.contains(it.key()))
            restoreEntry(after1, last1, it.key());
        if (!m_changedPaths2.contains(it.key()))
            restoreEntry(after2, last2, it.key());
    }
    // A photo that could not be read was left alone: what the record said of
    // its path stands on both sides.
    for (const QString &key : std::as_const(m_unreadablePaths)) {
        restoreEntry(after1, last1, key);
        restoreEntry(after2, last2, key);
    }
}

bool ZVSyncSession::shouldStoreRecord() const
{
    // An empty push changes nothing worth a record.
    if (isUnequalRun() && !m_stepGroupsHeader)
        return false;
    // A push knows only what it did: over records none of which read back,
    // its record would hide them from the full run that keeps both sides
    // and tells the user why.
    if (isUnequalRun() && !m_unreadableRecordPath.isEmpty())
        return false;
    // Without the previous record (the run failed before reading it) a record
    // would replace it with less than it knew.
    if (!m_preProcessErrors.isEmpty() && !m_previousRecordLoaded)
        return false;
    // Another phone bound in place of the run's: the record would be filed
    // as that phone's, and its next run would take every photo of this one
    // that it does not hold for deleted.
    if (!isRunsPhoneBound()) {
        log(QStringLiteral("the run's phone is no longer bound: no record is stored"));
        return false;
    }
    return true;
}

// ---- The chains ----

QList<ZVSyncProcessPtr> ZVSyncSession::preProcessesDidLoad()
{
    QList<ZVSyncProcessPtr> processes;
    if (!m_item)
        return processes;
    const ZVSyncItem::Kind kind = m_item->kind();
    if (kind != ZVSyncItem::Kind::Equal && kind != ZVSyncItem::Kind::Unequal)
        return processes;
    // A full run lists the phone and files a record under it: it belongs to
    // the phone it started with. A push of library changes carries its own
    // files and follows whichever phone is bound when its steps run.
    if (kind == ZVSyncItem::Kind::Equal)
        m_phoneId = ZVSyncPhoneDevice::sharedInstance()->deviceUUID();
    const auto lastRecord = getLastSessionPreProcess();
    processes << notifyBeginPreProcess() << checkAllowSyncMetaDataPreProcess() << lastRecord;
    const auto freeSpace = checkFreeDiskCapacityPreProcess();
    if (kind == ZVSyncItem::Kind::Equal) {
        // The library and the phone are listed while the record is read:
        // neither needs the library, and the phone needs the record only at
        // the end of its scan. Both sides' free space is read beside them
        // too (a phone may take as long to answer as a plan takes to make);
        // the check after the plan takes what they said.
        const auto library = getDevice1FilesPreProcess();
        const std::weak_ptr<ZVSyncGetLocalFilesDictProcess> weakLibrary = library;
        const auto phone = getDevice2FilesPreProcess();
        const std::weak_ptr<ZVSyncGetRemoteFilesDictProcess> weakPhone = phone;
        const std::weak_ptr<ZVSyncCheckFreeDiskCapacityProcess> weakFreeSpace = freeSpace;
        m_phoneListing = phone;
        lastRecord->setWillRead([weakLibrary, weakPhone, weakFreeSpace] {
            if (const auto process = weakLibrary.lock())
                process->startListingEarly();
            if (const auto process = weakPhone.lock())
                process->startFetchEarly();
            if (const auto process = weakFreeSpace.lock())
                process->readFreeSpaceAhead();
        });
        library->setWillRun([weakPhone] {
            if (const auto process = weakPhone.lock())
                process->recordIsIn();
        });
        processes << disableRealTimeSyncProcess() << library << phone;
    }
    processes << getStepGroupsPreProcess() << freeSpace;
    ZVSyncProcess::linkWithProcesses(processes);
    return processes;
}

QList<ZVSyncProcessPtr> ZVSyncSession::sufProcessesDidLoad()
{
    QList<ZVSyncProcessPtr> processes;
    processes << updateFirstMarkProcess();
    if (shouldStoreRecord())
        processes << cacheTrackProcess();
    processes << notifyOverProcess();
    ZVSyncProcess::linkWithProcesses(processes);
    return processes;
}

ZVSyncProcess::Completion ZVSyncSession::reportingTo(QList<platform::Error> ZVSyncSession::*errors,
                                                     ProcessHandler onSuccess, ProcessHandler always)
{
    std::weak_ptr<ZVSyncSession> weakSelf = weak_from_this();
    return [weakSelf, errors, onSuccess, always](ZVSyncProcess *done) {
        const ZVSyncSessionPtr self = weakSelf.lock();
        if (!self)
            return;
        if (always)
            always(*self, done);
        if (done->resultError()) {
            ((*self).*errors).append(done->resultError());
            return;
        }
        if (onSuccess)
            onSuccess(*self, done);
    };
}

std::shared_ptr<ZVSyncNotifyBeginProcess> ZVSyncSession::notifyBeginPreProcess()
{
    auto process = std::make_shared<ZVSyncNotifyBeginProcess>();
    process->setItem(m_item);
    process->setCompletion(
        reportingTo(&ZVSyncSession::m_preProcessErrors, {},
                    [](ZVSyncSession &self, ZVSyncProcess *) { self.m_startTime = platform::Clock::now(); }));
    return process;
}

std::shared_ptr<ZVSyncCheckAllowSyncMetaDataProcess> ZVSyncSession::checkAllowSyncMetaDataPreProcess()
{
    auto process = std::make_shared<ZVSyncCheckAllowSyncMetaDataProcess>();
    process->setItem(m_item);
    process->setCompletion(
        reportingTo(&ZVSyncSession::m_preProcessErrors, [](ZVSyncSession &self, ZVSyncProcess *done) {
            self.m_needSyncMetaData = static_cast<ZVSyncCheckAllowSyncMetaDataProcess *>(done)->resultAllow();
        }));
    return process;
}

std::shared_ptr<ZVSyncGetLastSessionProcess> ZVSyncSession::getLastSessionPreProcess()
{
    auto process = std::make_shared<ZVSyncGetLastSessionProcess>();
    process->setItem(m_item);
    process->setCompletion(
        reportingTo(&ZVSyncSession::m_preProcessErrors, [](ZVSyncSession &self, ZVSyncProcess *done) {
            const auto *reader = static_cast<ZVSyncGetLastSessionProcess *>(done);
            self.m_unreadableRecordPath = reader->unreadableRecordPath();
            self.takeLastRecord(reader->resultLastSession());
        }));
    return process;
}

void ZVSyncSession::takeLastRecord(const ZVSyncSessionPtr &record)
{
    if (record) {
        // Records of earlier versions also hold videos (and whatever else
        // the item no longer owns). Neither side lists them now, so kept in
        // the comparison they would look deleted on both sides and be
        // deleted or copied anew: they are left out of it, and so out of the
        // record this run writes.
        m_lastSession->setFilesDict1AfterSync(ownedFilesOf(*record->filesDict1AfterSync()));
        m_lastSession->setFilesDict2AfterSync(ownedFilesOf(*record->filesDict2AfterSync()));
        // A run that ends with the very files of the record writes a copy of
        // its file; not when some were left out, which the new record drops.
        if (m_lastSession->filesDict1AfterSync()->size() == record->filesDict1AfterSync()->size() &&
            m_lastSession->filesDict2AfterSync()->size() == record->filesDict2AfterSync()->size())
            m_archiveFile = record->m_archiveFile;
    }
    m_lastSession->setItem(ZVSyncItem::itemWithDevice1Device2FileType(
        ZVSyncMacDevice::sharedInstance(), ZVSyncPhoneDevice::sharedInstance(), m_item ? m_item->fileType() : 0));
    // Copies: the run changes the record's own dictionaries (a one-way run
    // works on them, a first sync empties them).
    m_previousFilesDict1 = *m_lastSession->filesDict1AfterSync();
    m_previousFilesDict2 = *m_lastSession->filesDict2AfterSync();
    m_previousRecordLoaded = true;
    handBackWhatReadingLeft(m_previousFilesDict1.size() + m_previousFilesDict2.size());
    if (isUnequalRun()) {
        m_filesDict1BeforeSync = m_lastSession->filesDict1AfterSync();
        m_filesDict2BeforeSync = m_lastSession->filesDict2AfterSync();
        m_filesDict1AfterSync = m_filesDict1BeforeSync;
        m_filesDict2AfterSync = m_filesDict2BeforeSync;
    }
}

std::shared_ptr<ZVSyncDisableRealTimeSyncProcess> ZVSyncSession::disableRealTimeSyncProcess()
{
    auto process = std::make_shared<ZVSyncDisableRealTimeSyncProcess>();
    process->setItem(m_item);
    process->setCompletion(reportingTo(&ZVSyncSession::m_preProcessErrors));
    return process;
}

void ZVSyncSession::takeListing(int side, const std::optional<ZVSyncFileMap> &listed)
{
    // The listing becomes the side's before list, and the after list is the
    // same object, so the groups' reports change both.
    ZVSyncFileMapRef &before = side == 1 ? m_filesDict1BeforeSync : m_filesDict2BeforeSync;
    before = std::make_shared<ZVSyncFileMap>(listed.value_or(ZVSyncFileMap()));
    // Photos whose names differ from a listed one only in letter case share
    // its key and cannot take part: the one the last run synced keeps its
    // place. That is chosen first, so that what follows is said of the photo
    // that takes part at the key, not of one left out beside it.
    if (m_lastSession)
        ZVSyncFile::keepRecordedCaseTwins(
            *before, *(side == 1 ? m_lastSession->filesDict1AfterSync() : m_lastSession->filesDict2AfterSync()));
    setAsideWhatCannotTakePart(side, *before);
    if (m_checkFreeDiskCapacityProcess) {
        if (side == 1)
            m_checkFreeDiskCapacityProcess->setFilesDict1BeforeSync(*before);
        else
            m_checkFreeDiskCapacityProcess->setFilesDict2BeforeSync(*before);
    }
    (side == 1 ? m_filesDict1AfterSync : m_filesDict2AfterSync) = before;
    handBackWhatReadingLeft(before->size());
}

void ZVSyncSession::setAsideWhatCannotTakePart(int side, ZVSyncFileMap &listed)
{
    const bool onComputer = side == 1;
    const auto isEmpty = [](const ZVSyncFilePtr &file) { return file->size() <= 0 && !file->isUnreadable(); };
    const auto isRecorded = [this](const QString &key) {
        return m_lastSession && (m_lastSession->filesDict1AfterSync()->contains(key) ||
                                 m_lastSession->filesDict2AfterSync()->contains(key));
    };
    // Keys whose file changes (none: the key goes), gathered first: most
    // listings have none, and a large one is then never copied.
    QList<std::pair<QString, ZVSyncFilePtr>> changes;
    for (auto it = std::as_const(listed).cbegin(); it != std::as_const(listed).cend(); ++it) {
        ZVSyncFilePtr file = it.value();
        if (!file)
            continue;
        // An empty file beside a photo of another letter case is a new one
        // (the recorded photo was kept above): no photo yet, it is left out
        // as the listings leave out every new empty file.
        ZVSyncFileList twins = file->caseTwins();
        const qsizetype twinCount = twins.size();
        twins.removeIf(isEmpty);
        if (twins.size() != twinCount)
            file->setCaseTwins(twins);
        if (isEmpty(file) && !isRecorded(it.key())) {
            ZVSyncFilePtr next;
            if (!twins.isEmpty()) {
                next = twins.takeFirst();
                next->setCaseTwins(twins);
                file->setCaseTwins({});
            }
            changes.append({it.key(), next});
            file = next;
            if (!file)
                continue;
        }
        // An item of another kind is not the sync's and holds no photo: its
        // path is left alone on both sides and its record entries stay, so a
        // photo it took the place of is not taken for deleted. Whether it
        // clashes with a photo is known once both sides are listed.
        if (ZVSyncOtherKind::isOtherKind(*file)) {
            m_unreadablePaths.insert(it.key());
            log(QStringLiteral("left alone, not a file {side=%1, uniPath=%2, kind=%3}")
                    .arg(side)
                    .arg(file->uniPath(), ZVSyncOtherKind::of(*file)));
        } else if (isEmpty(file)) {
            // A photo that could not be read has no identity this run, and
            // one the last run synced that is now empty (a save cut short, a
            // crashed editor) is no deletion by the user: either way its path
            // is left alone on both sides, its record entries stay, and the
            // user is told which and why.
            file->setReadError(QStringLiteral("The file is empty"));
            m_unreadablePaths.insert(it.key());
            m_notSyncedFiles.append({file->uniPath(), onComputer ? ZVSyncNotSyncedReason::EmptyOnComputer
                                                                 : ZVSyncNotSyncedReason::EmptyOnPhone});
            log(QStringLiteral("left alone, a synced photo is now empty {side=%1, uniPath=%2}")
                    .arg(side)
                    .arg(file->uniPath()));
        } else if (file->isUnreadable()) {
            m_unreadablePaths.insert(it.key());
            m_notSyncedFiles.append(
                {file->uniPath(),
                 onComputer ? ZVSyncNotSyncedReason::UnreadableOnComputer : ZVSyncNotSyncedReason::UnreadableOnPhone,
                 file->readError()});
            log(QStringLiteral("left alone, cannot be read {side=%1, uniPath=%2, error=%3}")
                    .arg(side)
                    .arg(file->uniPath(), file->readError()));
        }
        for (const QString &twin : file->caseTwinUniPaths())
            m_notSyncedFiles.append({twin, ZVSyncNotSyncedReason::CaseClash});
    }
    for (const auto &[key, file] : changes) {
        if (file)
            listed.insert(key, file);
        else
            listed.remove(key);
    }
}

std::shared_ptr<ZVSyncGetLocalFilesDictProcess> ZVSyncSession::getDevice1FilesPreProcess()
{
    auto process = std::make_shared<ZVSyncGetLocalFilesDictProcess>();
    process->setDevice(m_item ? m_item->device1() : nullptr);
    process->setCurrentSession(shared_from_this());
    process->setCompletion(
        reportingTo(&ZVSyncSession::m_preProcessErrors, [](ZVSyncSession &self, ZVSyncProcess *done) {
            self.takeListing(1, static_cast<ZVSyncGetLocalFilesDictProcess *>(done)->resultLocalFilesDict());
        }));
    return process;
}

std::shared_ptr<ZVSyncGetRemoteFilesDictProcess> ZVSyncSession::getDevice2FilesPreProcess()
{
    auto process = std::make_shared<ZVSyncGetRemoteFilesDictProcess>();
    ZVSyncPhoneDevice *phone = ZVSyncPhoneDevice::sharedInstance();
    process->setDevice(phone);
    process->setLastSession(m_lastSession);
    process->setDeviceRootDir(phone->rootDir());
    process->setDeviceSDCardDir(phone->SDCardRootDir());
    process->setExpectedDeviceUUID(m_phoneId);
    process->setRetryCountIfHasError(3);
    process->setRetryIntervalIfHasError(remoteFilesRetryIntervalMilliseconds());
    const auto logFirst = [](ZVSyncSession &, ZVSyncProcess *done) {
        log(QStringLiteral("getDevice2FilesPreProcess =======================haha"));
        log(QStringLiteral("isFirst %1 =======================haha")
                .arg(int(static_cast<ZVSyncGetRemoteFilesDictProcess *>(done)->resultIsFirst())));
    };
    const auto take = [](ZVSyncSession &self, ZVSyncProcess *done) {
        auto *listing = static_cast<ZVSyncGetRemoteFilesDictProcess *>(done);
        if (listing->resultIsFirst()) {
            // The phone starts afresh: every file on either side counts as new.
            self.m_lastSession->filesDict1AfterSync()->clear();
            self.m_lastSession->filesDict2AfterSync()->clear();
        }
        self.takeListing(2, listing->resultRemoteFilesDict());
        self.setAsideStorageNotOnThePhone();
        self.setAsideLibraryPhotosBelowPhonePhotos();
    };
    process->setCompletion(reportingTo(&ZVSyncSession::m_preProcessErrors, take, logFirst));
    return process;
}

void ZVSyncSession::setAsideLibraryPhotosBelowPhonePhotos()
{
    if (!m_filesDict1BeforeSync || !m_filesDict2BeforeSync)
        return;
    const ZVSyncFileMap &library = *m_filesDict1BeforeSync;
    const ZVSyncFileMap &phone = *m_filesDict2BeforeSync;
    QList<std::pair<QString, ZVSyncFilePtr>> clashes;
    for (auto it = library.cbegin(); it != library.cend(); ++it) {
        const QString &key = it.key();
        // A folder named like a photo has a dot in it: most keys have none
        // before their own name, and are passed over at once.
        const qsizetype nameStart = key.lastIndexOf(QLatin1Char('/'));
        if (nameStart <= 0 || key.lastIndexOf(QLatin1Char('.'), nameStart) < 0 || !it.value() ||
            it.value()->isUnreadable() || phone.contains(key))
            continue;
        // Each folder of the photo's path below the storage's root, nearest
        // the storage first.
        const qsizetype rootEnd = key.indexOf(QLatin1Char('/'), 1);
        for (qsizetype end = key.indexOf(QLatin1Char('/'), rootEnd + 1); end > 0 && end <= nameStart;
             end = key.indexOf(QLatin1Char('/'), end + 1)) {
            const QString folder = key.left(end);
            if (!ZVFile::isPhotoSyncFileName(folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1)))
                continue;
            const ZVSyncFilePtr there = phone.value(folder);
            if (there && !ZVSyncOtherKind::isOtherKind(*there)) {
                clashes.append({key, it.value()});
                break;
            }
        }
    }
    for (const auto &[key, file] : clashes) {
        // Unreadable for this run: no step takes it up, and the record keeps
        // what it said of the path on both sides.
        const QString detail = platform::L(QStringLiteral("a file stands where its folder would go on the phone"));
        const ZVSyncFilePtr leftAlone = file->deepCopy();
        leftAlone->setReadError(detail);
        m_filesDict1BeforeSync->insert(key, leftAlone);
        m_unreadablePaths.insert(key);
        m_notSyncedFiles.append({file->uniPath(), ZVSyncNotSyncedReason::NameTakenByOtherKind, detail});
        log(QStringLiteral("left alone, a phone file stands where its folder would go {uniPath=%1}")
                .arg(file->uniPath()));
    }
}

void ZVSyncSession::setAsideStorageNotOnThePhone()
{
    // Without its SD card the phone lists none of the card's photos: they
    // are not deleted, they are out of reach. The card's paths stay out of
    // this run on both sides, and the record keeps what it said of them.
    if (!ZVSyncPhoneDevice::sharedInstance()->SDCardRootDir().isEmpty())
        return;
    const QString card = ZVSyncDevice::mockSDCardDirPath();
    const auto setAside = [&card](ZVSyncFileMap &from, ZVSyncFileMap &kept) {
        // The card's keys lie together in the sorted map. A record without
        // them is left as it is: walking it for writing would copy the whole
        // map, which the run's copy of the record still shares.
        const auto first = std::as_const(from).lowerBound(card);
        if (first == from.cend() || !first.key().startsWith(card))
            return;
        for (auto it = from.begin(); it != from.end();) {
            if (!it.key().startsWith(card)) {
                ++it;
                continue;
            }
            kept.insert(it.key(), it.value());
            it = from.erase(it);
        }
    };
    setAside(*m_lastSession->filesDict1AfterSync(), m_setAsideFilesDict1);
    setAside(*m_lastSession->filesDict2AfterSync(), m_setAsideFilesDict2);
    // The library's copies of the recorded card photos wait with them; a
    // card photo the record does not know goes on as before (and fails to
    // reach a phone without a card).
    if (m_setAsideFilesDict1.isEmpty() && m_setAsideFilesDict2.isEmpty())
        return;
    for (auto it = filesDict1BeforeSync()->begin(); it != filesDict1BeforeSync()->end();) {
        if (m_setAsideFilesDict1.contains(it.key()) || m_setAsideFilesDict2.contains(it.key()))
            it = filesDict1BeforeSync()->erase(it);
        else
            ++it;
    }
    log(QStringLiteral("the phone has no SD card: %1 recorded files of it are left out of the run")
            .arg(m_setAsideFilesDict1.size() + m_setAsideFilesDict2.size()));
    if (m_checkFreeDiskCapacityProcess)
        m_checkFreeDiskCapacityProcess->setFilesDict1BeforeSync(*filesDict1BeforeSync());
}

std::shared_ptr<ZVSyncGetStepGroupDictProcess> ZVSyncSession::getStepGroupsPreProcess()
{
    auto process = std::make_shared<ZVSyncGetStepGroupDictProcess>();
    process->setCurrentSession(shared_from_this());
    if (isUnequalRun())
        process->setUnequalItem(std::static_pointer_cast<ZVSyncUnequalItem>(m_item));
    else
        process->setLastSession(m_lastSession);
    // A failed plan leaves no group to run.
    const auto clear = [](ZVSyncSession &self, ZVSyncProcess *) {
        self.m_stepGroupsHeader.reset();
        self.m_stepGroupDict.clear();
    };
    const auto take = [](ZVSyncSession &self, ZVSyncProcess *done) {
        auto *plan = static_cast<ZVSyncGetStepGroupDictProcess *>(done);
        // Both sides are listed by now: an item of another kind clashes
        // with a photo or it does not.
        if (self.m_filesDict1BeforeSync && self.m_filesDict2BeforeSync && self.m_lastSession)
            self.m_notSyncedFiles.append(otherKindClashes(
                self.m_unreadablePaths, *self.m_filesDict1BeforeSync, *self.m_filesDict2BeforeSync,
                *self.m_lastSession->filesDict1AfterSync(), *self.m_lastSession->filesDict2AfterSync()));
        self.m_stepGroupDict = plan->resultStepGroupDict();
        if (self.m_checkFreeDiskCapacityProcess)
            self.m_checkFreeDiskCapacityProcess->setStepGroupDict(self.m_stepGroupDict);
        self.m_stepGroupsHeader = plan->resultStepGroupsHeader();
    };
    process->setCompletion(reportingTo(&ZVSyncSession::m_preProcessErrors, take, clear));
    return process;
}

std::shared_ptr<ZVSyncCheckFreeDiskCapacityProcess> ZVSyncSession::checkFreeDiskCapacityPreProcess()
{
    auto process = std::make_shared<ZVSyncCheckFreeDiskCapacityProcess>();
    process->setDevice1(ZVSyncMacDevice::sharedInstance());
    process->setDevice2(ZVSyncPhoneDevice::sharedInstance());
    process->setFilesDict1BeforeSync(*filesDict1BeforeSync());
    process->setFilesDict2BeforeSync(*filesDict2BeforeSync());
    process->setStepGroupDict(m_stepGroupDict);
    if (isUnequalRun())
        process->setUnequalItem(std::static_pointer_cast<ZVSyncUnequalItem>(m_item));
    process->setCompletion(reportingTo(&ZVSyncSession::m_preProcessErrors));
    m_checkFreeDiskCapacityProcess = process;
    return process;
}

std::shared_ptr<ZVSyncUpdateFirstMarkProcess> ZVSyncSession::updateFirstMarkProcess()
{
    auto process = std::make_shared<ZVSyncUpdateFirstMarkProcess>();
    process->setItem(m_item);
    process->setIsFirst(false);
    process->setBlockedIfHasError(false);
    process->setCompletion(reportingTo(&ZVSyncSession::m_sufProcessErrors));
    return process;
}

std::shared_ptr<ZVSyncCacheTrackProcess> ZVSyncSession::cacheTrackProcess()
{
    auto process = std::make_shared<ZVSyncCacheTrackProcess>();
    process->setSession(shared_from_this());
    // A record that cannot be written must still end the run with its error
    // and the complete notification, or the views would stay in "syncing".
    process->setBlockedIfHasError(false);
    process->setCompletion(reportingTo(&ZVSyncSession::m_sufProcessErrors));
    return process;
}

std::shared_ptr<ZVSyncNotifyOverProcess> ZVSyncSession::notifyOverProcess()
{
    auto process = std::make_shared<ZVSyncNotifyOverProcess>();
    process->setItem(m_item);
    process->setSession(shared_from_this());
    process->setRemoteDevice(remoteDeviceOfItem(m_item));
    const bool monitorEnabled = m_realTimeEnable && m_item && !m_item->cancel();
    process->setMonitorEnabled(monitorEnabled);
    log(QStringLiteral("notifyOverProcess ====== %1 ").arg(int(monitorEnabled)));
    process->setCompletion(
        reportingTo(&ZVSyncSession::m_sufProcessErrors, {},
                    [](ZVSyncSession &self, ZVSyncProcess *) { self.m_endTime = platform::Clock::now(); }));
    return process;
}

// ---- Step-group delegate ----

std::optional<ZVSyncFileMap> ZVSyncSession::stepGroupNeedFilesDict1BeforeSync(ZVSyncStepGroup *)
{
    return *filesDict1BeforeSync();
}

std::optional<ZVSyncFileMap> ZVSyncSession::stepGroupNeedFilesDict2BeforeSync(ZVSyncStepGroup *)
{
    return *filesDict2BeforeSync();
}

QVariantMap ZVSyncSession::fileChangedUserInfo(const QString &key, const QVariant &value) const
{
    QVariantMap userInfo;
    if (ZVSyncDevice *mac = macDeviceOfItem(m_item))
        userInfo.insert(ZVSyncDeviceFileChangedRelatedDeviceUserInfoKey, QVariant::fromValue<QObject *>(mac));
    userInfo.insert(key, value);
    return userInfo;
}

bool ZVSyncSession::stepChangesDevice1(const ZVSyncStepPtr &step) const
{
    return m_item && m_item->device1() && step && m_item->device1()->deviceUUID() == step->effectedDeviceUUID();
}

void ZVSyncSession::stepGroupDidDelFileWithStepPathFile(ZVSyncStepGroup *, const ZVSyncStepPtr &step,
                                                        const QString &path, const ZVSyncFilePtr &file)
{
    if (step && step->effectedDeviceUUID() == ZVSyncMacDevice::sharedInstance()->deviceUUID())
        postOnMainThread(
            ZVSyncDeviceFileChangedNotification,
            fileChangedUserInfo(ZVSyncDeviceFileChangedDelFilesUserInfoKey, QVariant::fromValue(ZVSyncFileList{file})));
    if (stepChangesDevice1(step)) {
        filesDict1AfterSync()->remove(path);
        m_changedPaths1.insert(path);
    } else {
        filesDict2AfterSync()->remove(path);
        m_changedPaths2.insert(path);
    }
}

void ZVSyncSession::stepGroupDidAddFileWithStepFile(ZVSyncStepGroup *, const ZVSyncStepPtr &step,
                                                    const ZVSyncFilePtr &file)
{
    if (step && step->effectedDeviceUUID() == ZVSyncMacDevice::sharedInstance()->deviceUUID())
        postOnMainThread(
            ZVSyncDeviceFileChangedNotification,
            fileChangedUserInfo(ZVSyncDeviceFileChangedAddFilesUserInfoKey, QVariant::fromValue(ZVSyncFileList{file})));
    if (!file)
        return;
    const QString key = ZVSyncFile::lowerUniPathForUniPath(file->uniPath());
    if (stepChangesDevice1(step)) {
        filesDict1AfterSync()->insert(key, file);
        m_changedPaths1.insert(key);
    } else {
        filesDict2AfterSync()->insert(key, file);
        m_changedPaths2.insert(key);
    }
}

void ZVSyncSession::stepGroupDidRecordSourceWithStepPathFile(ZVSyncStepGroup *, const ZVSyncStepPtr &step,
                                                             const QString &path, const ZVSyncFilePtr &file)
{
    // The side the step did not touch: the one the change came from.
    const bool source1 = !stepChangesDevice1(step);
    ZVSyncFileMap &after = *(source1 ? filesDict1AfterSync() : filesDict2AfterSync());
    if (file)
        after.insert(path, file);
    else
        after.remove(path);
    (source1 ? m_changedPaths1 : m_changedPaths2).insert(path);
}

void ZVSyncSession::stepGroupDidMetaDataUpdateWithStepMetaData(ZVSyncStepGroup *, const ZVSyncStepPtr &step,
                                                               const ZVSyncFileMetaDataPtr &metaData)
{
    if (step && step->effectedDeviceUUID() == ZVSyncMacDevice::sharedInstance()->deviceUUID())
        postOnMainThread(ZVSyncDeviceFileChangedNotification,
                         fileChangedUserInfo(ZVSyncDeviceFileChangedUpdateMetaDatasUserInfoKey,
                                             QVariant::fromValue(QList<ZVSyncFileMetaDataPtr>{metaData})));
}

void ZVSyncSession::stepGroupDidComplete(ZVSyncStepGroup *group)
{
    double ratio = 1.0;
    {
        QMutexLocker locker(&m_progressLock);
        log(QStringLiteral("step group did complete {stepGroupCount=%1}").arg(m_stepGroupCount));
        if (group && !group->isFailure())
            m_finishedGroupPaths.insert(group->uniPath());
        else if (group)
            noteFailedGroup(group);
        if (m_stepGroupCount > 0)
            --m_stepGroupCount;
        // The groups of the chain, not the keys of the dictionary, are what
        // completes; the ratio stays within 0 to 1 whatever the counts.
        const qint64 total = qMax<qint64>(m_stepGroupTotal, qint64(m_stepGroupDict.size()));
        if (total > 0)
            ratio = qBound(0.0, double(total - m_stepGroupCount) / double(total), 1.0);
        if (m_stepGroupCount == 0)
            log(QStringLiteral("all step groups have run"));
    }
    postOnMainThread(ZVSyncSyncInProcessNotification, {{ZVSyncSyncProcessRatioUserInfoKey, ratio}});
}

bool ZVSyncSession::isRunsPhoneBound() const
{
    return m_phoneId.isEmpty() || ZVSyncPhoneDevice::sharedInstance()->deviceUUID() == m_phoneId;
}

bool ZVSyncSession::stepGroupCanReachTheRunsPhone(ZVSyncStepGroup *)
{
    return isRunsPhoneBound();
}

void ZVSyncSession::stepGroupDidForceEndWithError(ZVSyncStepGroup *group, const platform::Error &error)
{
    log(QStringLiteral("step groups ended by force {error=%1}").arg(error.code()));
    m_forcedEndError = error;
    // The last of too many failures in a row is a failed photo too; a stop
    // or the phone gone is told by its own error.
    if (group && !group->failureError().isNull())
        noteFailedGroup(group);
}

void ZVSyncSession::noteFailedGroup(ZVSyncStepGroup *group)
{
    const QString key = group->uniPath();
    if (m_failedGroupPaths.contains(key))
        return;
    m_failedGroupPaths.insert(key);
    const QString uniPath = shownUniPathOfKey(key);
    const ZVSyncNotSyncedFile file = ZVSyncNotSynced::fileOfFailure(uniPath, group->failureError());
    log(QStringLiteral("not synced {uniPath=%1, reason=%2, error=%3}")
            .arg(uniPath)
            .arg(int(file.reason))
            .arg(group->failureError().description()));
    m_notSyncedFiles.append(file);
}

QString ZVSyncSession::shownUniPathOfKey(const QString &key)
{
    // The photo's own letter case, as the user named it.
    const QString lowered = ZVSyncFile::lowerUniPathForUniPath(key);
    ZVSyncFilePtr file = filesDict2BeforeSync()->value(lowered);
    if (!file)
        file = filesDict1BeforeSync()->value(lowered);
    return file && !file->uniPath().isEmpty() ? file->uniPath() : key;
}

platform::Error ZVSyncSession::notSyncedError()
{
    if (m_notSyncedFiles.isEmpty())
        return {};
    QList<ZVSyncNotSyncedFile> files = m_notSyncedFiles;
    // A run that failures ended early never reached the rest of its groups.
    if (!m_forcedEndError.isNull() && !m_failedGroupPaths.isEmpty()) {
        for (auto it = m_stepGroupDict.cbegin(); it != m_stepGroupDict.cend(); ++it) {
            if (m_finishedGroupPaths.contains(it.key()) || m_failedGroupPaths.contains(it.key()))
                continue;
            files.append({shownUniPathOfKey(it.key()), ZVSyncNotSyncedReason::NotReached});
        }
    }
    return ZVSyncNotSynced::errorWithFiles(files);
}

void ZVSyncSession::postOnMainThread(const QString &name, const QVariantMap &userInfo)
{
    if (platform::Dispatch::isMainThread()) {
        platform::NotificationCenter::defaultCenter().post(name, this, userInfo);
        return;
    }
    // Views follow these notifications; they are only touched on the main
    // thread.
    std::weak_ptr<ZVSyncSession> weakSelf = weak_from_this();
    platform::Dispatch::main([weakSelf, name, userInfo]() {
        if (const ZVSyncSessionPtr self = weakSelf.lock())
            platform::NotificationCenter::defaultCenter().post(name, self.get(), userInfo);
    });
}

QString ZVSyncSession::description() const
{
    QString text = QStringLiteral("\nfilesDict1AfterSync ================================begin\n");
    if (m_filesDict1AfterSync)
        for (const ZVSyncFilePtr &file : *m_filesDict1AfterSync)
            text += (file ? file->description() : QStringLiteral("(null)")) + QLatin1Char('\n');
    text += QStringLiteral("filesDict1AfterSync ================================end\n");
    text += QStringLiteral("filesDict2AfterSync ================================begin\n");
    if (m_filesDict2AfterSync)
        for (const ZVSyncFilePtr &file : *m_filesDict2AfterSync)
            text += (file ? file->description() : QStringLiteral("(null)")) + QLatin1Char('\n');
    text += QStringLiteral("filesDict2AfterSync ================================end");
    return text;
}
