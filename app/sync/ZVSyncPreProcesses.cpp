#include "sync/ZVSyncPreProcesses.h"

#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncSession.h"
#include "sync/ZVSynchManager.h"

#include "Categories/NSString+ReplaceComponent.h"
#include "Utils/ZVLogger.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVImageAlbum.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <algorithm>
#include <atomic>
#include <sys/mman.h>
#include <sys/stat.h>

namespace {

void log(const QString &message)
{
    ZVLogger::debug(QStringLiteral("[file_sync] ") + message);
}

platform::Error errorWithCode(const QString &code)
{
    return ZVSynchManager::syncErrorWithCodeUserInfo(code, std::nullopt);
}

// The listing error of a library folder that is missing or cannot be read,
// naming the folder and what to do.
// Why the library could not be listed.
enum class LibraryFault {
    Missing,    // no folder where the library should be
    Empty,      // a folder without photos where the last run left some
    Unreadable, // a folder that could not be read to its end
};

platform::Error libraryError(LibraryFault fault, const QString &folder)
{
    QString text;
    switch (fault) {
    case LibraryFault::Missing:
        text = platform::L(QStringLiteral("The photo library folder “%1” cannot be found. If it lies on a disk "
                                          "that is not connected, connect the disk and sync again. Nothing was "
                                          "synced."));
        break;
    case LibraryFault::Empty:
        text = platform::L(QStringLiteral("The photo library folder “%1” is empty, although the last sync left "
                                          "photos in it. It was left alone, and nothing was deleted from the phone. "
                                          "If the photos lie on a disk that is not connected, connect the disk and "
                                          "sync again. Nothing was synced."));
        break;
    case LibraryFault::Unreadable:
        text = platform::L(QStringLiteral("The photo library folder “%1” could not be read completely. Make sure "
                                          "it can be read, then sync again. Nothing was synced."));
        break;
    }
    return ZVSynchManager::syncErrorWithCodeUserInfo(
        ZVSyncErrorCodeLocalFiles,
        QVariantMap{{platform::Error::LocalizedDescriptionKey, text.arg(QDir::toNativeSeparators(folder))}});
}

} // namespace

// ---- Notify begin ----------------------------------------------------------

void ZVSyncNotifyBeginProcess::execOperationWithEnd(EndBlock end)
{
    if (!m_item) {
        m_resultUserInfo.clear();
        setResultError(errorWithCode(ZVSyncErrorCodeUnknown));
        ZVSyncPreProcess::execOperationWithEnd(std::move(end));
        return;
    }
    ZVSynchManager::sharedManager()->markSyncIngForItem(m_item);
    m_resultUserInfo = QVariantMap{{ZVSyncSyncItemUserInfoKey, QVariant::fromValue(m_item)}};
    setResultError(platform::Error());
    // Views follow this notification, so it is posted on the main thread: at
    // once there (where a chain is started), otherwise queued ahead of the
    // hand-off, which goes through the same queue.
    if (platform::Dispatch::isMainThread()) {
        platform::NotificationCenter::defaultCenter().post(ZVSyncSyncStartNotification, this, m_resultUserInfo);
    } else {
        const ZVSyncProcessPtr self = shared_from_this();
        const QVariantMap userInfo = m_resultUserInfo;
        platform::Dispatch::main([self, userInfo] {
            platform::NotificationCenter::defaultCenter().post(ZVSyncSyncStartNotification, self.get(), userInfo);
        });
    }
    ZVSyncPreProcess::execOperationWithEnd(std::move(end));
}

// ---- Allow metadata --------------------------------------------------------

void ZVSyncCheckAllowSyncMetaDataProcess::execOperationWithEnd(EndBlock end)
{
    m_resultAllow = false;
    if (m_item) {
        ZVSyncPhoneDevice *phone = qobject_cast<ZVSyncPhoneDevice *>(m_item->device1());
        if (!phone)
            phone = qobject_cast<ZVSyncPhoneDevice *>(m_item->device2());
        if (phone)
            m_resultAllow = ZVDeviceClientSupportPhotoMetaData::supportPhotoMetaData(phone->client());
    }
    setResultError(platform::Error());
    ZVSyncPreProcess::execOperationWithEnd(std::move(end));
}

// ---- Last record -----------------------------------------------------------

void ZVSyncGetLastSessionProcess::execOperationWithEnd(EndBlock end)
{
    const auto self = std::static_pointer_cast<ZVSyncGetLastSessionProcess>(shared_from_this());
    if (m_willRead)
        std::exchange(m_willRead, nullptr)();
    readNewestRecord(m_item, [self, end = std::move(end)](const std::shared_ptr<ZVSyncSession> &session,
                                                          const QString &path, const QString &unreadable) mutable {
        self->m_resultLastSession = session;
        self->m_resultLastSessionDBLocalAbsPath = path;
        self->m_unreadableRecordPath = session ? QString() : unreadable;
        self->setResultError(platform::Error());
        self->ZVSyncPreProcess::execOperationWithEnd(std::move(end));
    });
}

namespace {

// The record names of a track folder ("<n>" of every "<n>.db" below it, by
// its path relative to the folder), newest (greatest number) first. A name
// that does not start with a number counts as 0.
QStringList recordNamesNewestFirst(const QString &trackDir)
{
    struct Name
    {
        QString text;
        qint64 value;
    };
    QList<Name> names;
    const QDir dir(trackDir);
    QDirIterator it(trackDir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileName().endsWith(QLatin1String(".db")))
            continue;
        const QString relative = dir.relativeFilePath(path);
        const QString text = relative.left(relative.lastIndexOf(QLatin1String(".db")));
        qsizetype digits = 0;
        if (digits < text.size() && (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+')))
            ++digits;
        while (digits < text.size() && text.at(digits).isDigit() && text.at(digits).unicode() < 128)
            ++digits;
        bool ok = false;
        qint64 value = text.left(digits).toLongLong(&ok);
        if (!ok)
            value = 0;
        names.append({text, value});
    }
    std::stable_sort(names.begin(), names.end(), [](const Name &a, const Name &b) { return a.value > b.value; });
    QStringList result;
    result.reserve(names.size());
    for (const Name &name : std::as_const(names))
        result.append(name.text);
    return result;
}

void logRecord(const std::shared_ptr<ZVSyncSession> &session)
{
    log(QStringLiteral("get last session complete enumerate files"));
    if (session && ZVLogger::debugLinesWanted()) {
        int number = 0;
        for (const ZVSyncFilePtr &file : std::as_const(*session->filesDict1AfterSync()))
            log(QStringLiteral("filesDict1AfterSync(%1) {file=%2}")
                    .arg(number++)
                    .arg(file ? file->description() : QStringLiteral("(null)")));
        ZVLogger::debug(QStringLiteral("\n"));
        number = 0;
        for (const ZVSyncFilePtr &file : std::as_const(*session->filesDict2AfterSync()))
            log(QStringLiteral("filesDict2AfterSync(%1) {file=%2}")
                    .arg(number++)
                    .arg(file ? file->description() : QStringLiteral("(null)")));
    }
    log(QStringLiteral("get last session complete enumerate files========================end"));
}

} // namespace

namespace {

// A record of 100,000 photos a side is some 65 MB, read while both sides are
// listed. It is read through a mapping of the file, whose pages are let go
// of as the reading goes on, rather than held whole beside the files made
// from it. Records are only ever replaced whole (written beside and renamed
// over), so a mapped record never shrinks under its reader.
ZVSyncSessionPtr readRecord(QFile &file)
{
    struct stat status = {};
    const bool stamped = ::fstat(file.handle(), &status) == 0;
    const qint64 size = file.size();
    ZVSyncSessionPtr session;
    if (uchar *mapped = file.map(0, size)) {
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size);
        session = ZVSyncSession::sessionWithArchivedData(
            bytes, [mapped, size] { ::madvise(mapped, size_t(size), MADV_DONTNEED); });
        file.unmap(mapped);
    } else {
        session = ZVSyncSession::sessionWithArchivedData(file.readAll());
    }
    if (session && stamped)
        session->noteReadFromFile(file.fileName(), platform::FileStamp::of(status));
    return session;
}

} // namespace

void ZVSyncGetLastSessionProcess::getLastSessionWithItemCompletion(const ZVSyncItemPtr &item,
                                                                   LastSessionCompletion completion)
{
    readNewestRecord(item, [completion = std::move(completion)](const std::shared_ptr<ZVSyncSession> &session,
                                                                const QString &path, const QString &) {
        if (completion)
            completion(session, path, platform::Error());
    });
}

void ZVSyncGetLastSessionProcess::readNewestRecord(const ZVSyncItemPtr &item, RecordCompletion completion)
{
    if (!item || !ZVSynchManager::trackDirExistsWithItem(item)) {
        completion(nullptr, QString(), QString());
        return;
    }
    const QString trackDir = ZVSynchManager::trackDirPathWithItem(item);
    platform::Dispatch::global([trackDir, completion = std::move(completion)] {
        std::shared_ptr<ZVSyncSession> session;
        QString recordPath;
        // The newest record passed over, told to the user when none reads back.
        QString unreadable;
        // The newest record that reads back. A record left empty or damaged
        // (a write cut short) is passed over for the one before it: starting
        // from no record at all would bring back every photo deleted since.
        for (const QString &name : recordNamesNewestFirst(trackDir)) {
            if (name.isEmpty())
                continue;
            const QString path = QDir(trackDir).filePath(name + QStringLiteral(".db"));
            if (unreadable.isEmpty())
                unreadable = path;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                log(QStringLiteral("sync record %1 cannot be opened, the one before it is used").arg(path));
                continue;
            }
            if (file.size() <= 0) {
                log(QStringLiteral("sync record %1 is empty, the one before it is used").arg(path));
                continue;
            }
            session = readRecord(file);
            if (session) {
                recordPath = path;
                break;
            }
            log(QStringLiteral("sync record %1 cannot be read back, the one before it is used").arg(path));
        }
        logRecord(session);
        platform::Dispatch::main(
            [session, recordPath, unreadable, completion] { completion(session, recordPath, unreadable); });
    });
}

// ---- Real time off ---------------------------------------------------------

void ZVSyncDisableRealTimeSyncProcess::execOperationWithEnd(EndBlock end)
{
    const auto self = std::static_pointer_cast<ZVSyncDisableRealTimeSyncProcess>(shared_from_this());
    // The manager answers once; the flag keeps a second answer from handing
    // on twice.
    auto answered = std::make_shared<bool>(false);
    ZVSynchManager::sharedManager()->updateRealTimeSyncWithItemEnableCompletion(
        m_item, false, [self, answered, end = std::move(end)](bool success, const platform::Error &error) mutable {
            if (*answered)
                return;
            *answered = true;
            log(QStringLiteral("update real time sync item {enable=%1, success=%2} ====================end")
                    .arg(0)
                    .arg(success ? 1 : 0));
            self->setResultError(success && !error ? platform::Error() : errorWithCode(ZVSyncErrorCodeRealTimeClose));
            self->ZVSyncPreProcess::execOperationWithEnd(std::move(end));
        });
}

// ---- Computer library listing ----------------------------------------------

namespace {

// What a run that was killed left half-done goes before the next run lists
// anything: the temporaries of library and bin writes, and the phone
// downloads. Whatever a write under way holds stays.
void removeLeftoversOfKilledRuns()
{
    ZVSyncMacDevice::sharedInstance()->removeStaleWriteTemporaries();
    ZVSyncGarbageDevice::sharedInstance()->removeStaleWriteTemporaries();
    ZVSyncPhoneDevice::removeStaleDownloads();
}

} // namespace

namespace {

ZVSyncGetLocalFilesDictProcess::Listing readLibraryFolder()
{
    log(QStringLiteral("get mac files"));
    removeLeftoversOfKilledRuns();
    const QString folder = ZVSyncMacDevice::sharedInstance()->fileTypeLocalDirPathWithWithFileType(1);
    const QString mark = ZVImageAlbum::albumMarkFilename();
    ZVSyncGetLocalFilesDictProcess::Listing listing;
    listing.folder = folder;
    listing.files = ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(
        folder, true, true, [mark](const QString &path) { return !path.endsWith(mark); }, &listing.unreadable, true);
    return listing;
}

} // namespace

void ZVSyncGetLocalFilesDictProcess::startListingEarly()
{
    if (m_early || m_device != ZVSyncMacDevice::sharedInstance())
        return;
    const auto early = std::make_shared<ZVSyncEarlyResult<Listing>>();
    m_early = early;
    platform::Dispatch::global([early] { early->set(readLibraryFolder()); });
}

void ZVSyncGetLocalFilesDictProcess::takeListing(std::function<void(Listing)> use)
{
    const std::shared_ptr<ZVSyncEarlyResult<Listing>> early = std::exchange(m_early, nullptr);
    if (!early) {
        platform::Dispatch::global([use = std::move(use)] { use(readLibraryFolder()); });
        return;
    }
    // What follows the listing blocks: never on the main queue.
    early->take([use = std::move(use)](Listing listing) mutable {
        if (!platform::Dispatch::isMainThread()) {
            use(std::move(listing));
            return;
        }
        platform::Dispatch::global(
            [use = std::move(use), listing = std::move(listing)]() mutable { use(std::move(listing)); });
    });
}

void ZVSyncGetLocalFilesDictProcess::execOperationWithEnd(EndBlock end)
{
    if (m_willRun)
        std::exchange(m_willRun, nullptr)();
    const auto self = std::static_pointer_cast<ZVSyncGetLocalFilesDictProcess>(shared_from_this());
    ZVSyncMacDevice *mac = ZVSyncMacDevice::sharedInstance();
    if (m_device != mac) {
        m_resultLocalFilesDict.reset();
        setResultError(errorWithCode(ZVSyncErrorCodeLocalFiles));
        ZVSyncPreProcess::execOperationWithEnd(std::move(end));
        return;
    }
    const QString folder = mac->fileTypeLocalDirPathWithWithFileType(1);
    const std::shared_ptr<ZVSyncSession> session = currentSession();
    const bool needMetaData = session && session->needSyncMetaData();
    const bool hasRecord = session && session->lastSession() &&
                           (!session->lastSession()->filesDict1AfterSync()->isEmpty() ||
                            !session->lastSession()->filesDict2AfterSync()->isEmpty());
    const bool recordedOnComputer =
        session && session->lastSession() && !session->lastSession()->filesDict1AfterSync()->isEmpty();
    const QString binFolder = ZVSyncGarbageDevice::sharedInstance()->fileTypeLocalDirPathWithWithFileType(1);
    QElapsedTimer timer;
    timer.start();
    takeListing([self, mac, folder, needMetaData, hasRecord, recordedOnComputer, binFolder, timer,
                 end = std::move(end)](Listing listing) mutable {
        // The library moved since the early reading began: it is read
        // again where it is now.
        if (listing.folder != folder)
            listing = readLibraryFolder();
        QString unreadable = std::move(listing.unreadable);
        auto files = std::make_shared<std::optional<ZVSyncFileMap>>(std::move(listing.files));
        // A library that is not there (a disk not connected, a folder renamed
        // away) or could not be read whole is no list of the library: taken
        // for one, every photo the last run recorded would look deleted and
        // go from the phone. Before the first run there is nothing to lose.
        // An empty library where the last run left photos, none of which went
        // to the bin, is a library folder made anew in place of the real one
        // (a page opened while the disk was away, an empty mount point): the
        // user deleted nothing, and mirroring it would empty the phone.
        const bool madeAnew =
            unreadable.isEmpty() && recordedOnComputer && (!*files || (*files)->isEmpty()) &&
            !QDirIterator(binFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories).hasNext();
        if (madeAnew)
            unreadable = folder;
        if (!unreadable.isEmpty() && hasRecord) {
            log(QStringLiteral("get mac files failed: %1 cannot be read").arg(unreadable));
            const LibraryFault fault = !QFileInfo(folder).isDir() ? LibraryFault::Missing
                                       : madeAnew                 ? LibraryFault::Empty
                                                                  : LibraryFault::Unreadable;
            self->m_resultLocalFilesDict.reset();
            self->setResultError(libraryError(fault, fault == LibraryFault::Unreadable ? unreadable : folder));
            self->ZVSyncPreProcess::execOperationWithEnd(std::move(end));
            return;
        }
        // Stars and rotations of photos deleted outside the application are
        // not handed on to a later photo of the same path; only a listing
        // that saw the whole library can tell a photo is gone.
        if (*files && unreadable.isEmpty())
            mac->removeMetaDataOfGoneFiles(**files);
        auto finish = [self, files, timer, end = std::move(end)]() mutable {
            const qsizetype count = *files ? (*files)->size() : 0;
            log(QStringLiteral("get mac files {time=%1ms, filesCount=%2} =====================end")
                    .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f')
                    .arg(count));
            log(QStringLiteral("mac files"));
            if (*files && ZVLogger::debugLinesWanted()) {
                int number = 0;
                for (const ZVSyncFilePtr &file : std::as_const(**files))
                    log(QStringLiteral("mac file(%1)  %2").arg(number++).arg(file->description()));
            }
            log(QStringLiteral("mac files =================end"));
            self->m_resultLocalFilesDict = std::move(*files);
            self->setResultError(platform::Error());
            self->ZVSyncPreProcess::execOperationWithEnd(std::move(end));
        };
        if (!needMetaData) {
            finish();
            return;
        }
        mac->getMetaDataWithFileTypeCompletion(
            1, [files, finish = std::move(finish)](std::optional<ZVSyncDevice::MetaDataMap> metaDatas) mutable {
                if (*files && metaDatas) {
                    for (auto it = (*files)->begin(); it != (*files)->end(); ++it) {
                        const auto record = metaDatas->constFind(it.key());
                        if (record != metaDatas->constEnd() && it.value())
                            it.value()->setMetaData(record.value());
                    }
                }
                finish();
            });
    });
}

// ---- Phone listing ---------------------------------------------------------

int &ZVSyncGetRemoteFilesDictProcess::disableRealTimeTimeoutMilliseconds()
{
    static int timeout = 10000;
    return timeout;
}

ZVSyncGetRemoteFilesDictProcess::~ZVSyncGetRemoteFilesDictProcess()
{
    withdrawRecordedPaths();
}

std::optional<ZVSyncFileList> ZVSyncGetRemoteFilesDictProcess::lastFilesForPhone(QStringList *phonePaths)
{
    // The files of this device's side in the last record, given their phone
    // paths. Without a record (or a record that names no pair) the phone is
    // sent an empty list: it only counts them.
    ZVSyncFileList lastFiles;
    const ZVSyncItemPtr lastItem = m_lastSession ? m_lastSession->item() : nullptr;
    if (lastItem) {
        ZVSyncFileMapRef lastDict;
        if (m_device && lastItem->device1() && m_device->isEqual(lastItem->device1()))
            lastDict = m_lastSession->filesDict1AfterSync();
        else if (m_device && lastItem->device2() && m_device->isEqual(lastItem->device2()))
            lastDict = m_lastSession->filesDict2AfterSync();
        if (!lastDict) {
            // Not a side of the pair: there is no listing of it, and an absent
            // listing must not reach the plan as an empty phone, which would
            // delete every photo of the record on the computer.
            log(QStringLiteral("get remote files: device %1 is not a side of %2")
                    .arg(m_device ? m_device->description() : QStringLiteral("(null)"), lastItem->description()));
            return std::nullopt;
        }
        lastFiles.reserve(lastDict->size());
        for (const ZVSyncFilePtr &file : std::as_const(*lastDict))
            if (file)
                lastFiles.append(file);
        const QString mockRoot = ZVSyncDevice::mockRootDirPath();
        const QString mockSDCard = ZVSyncDevice::mockSDCardDirPath();
        const bool debugLines = ZVLogger::debugLinesWanted();
        // Each file's phone path on its own, on several threads (a record
        // holds 100,000 of them); each file is changed by one thread only.
        std::vector<QString> paths(size_t(lastFiles.size()));
        platform::Dispatch::apply(paths.size(), 4096, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                const ZVSyncFilePtr &file = lastFiles.at(qsizetype(i));
                const QString uniPath = file->uniPath();
                // A record mostly holds the phone path already: the file is
                // changed only where it differs.
                const auto setPhonePath = [&](const QString &phonePath) {
                    if (file->remoteAbsPath() != phonePath)
                        file->setRemoteAbsPath(phonePath);
                    paths[i] = phonePath;
                };
                if (uniPath.startsWith(mockRoot, Qt::CaseInsensitive) && !m_deviceRootDir.isEmpty())
                    setPhonePath(
                        NSStringReplaceComponent::replaceWithComponentUsingString(uniPath, mockRoot, m_deviceRootDir));
                else if (uniPath.startsWith(mockSDCard, Qt::CaseInsensitive) && !m_deviceSDCardDir.isEmpty())
                    setPhonePath(NSStringReplaceComponent::replaceWithComponentUsingString(uniPath, mockSDCard,
                                                                                           m_deviceSDCardDir));
                // A file of a storage the phone does not report now keeps the
                // phone path it had; it is still sent.
                else if (phonePaths)
                    paths[i] = file->remoteAbsPath();
                if (debugLines)
                    log(QStringLiteral("lastFiles=11111=========%1=========== %2 =====")
                            .arg(m_deviceRootDir, file->description()));
            }
        });
        if (phonePaths) {
            phonePaths->reserve(qsizetype(paths.size()));
            for (QString &path : paths)
                if (!path.isEmpty())
                    phonePaths->append(std::move(path));
        }
    }
    return lastFiles;
}

void ZVSyncGetRemoteFilesDictProcess::fetch(std::function<void(Fetched)> done)
{
    const std::optional<ZVSyncFileList> lastFiles = lastFilesForPhone();
    if (!lastFiles) {
        Fetched fetched;
        fetched.notASide = true;
        done(std::move(fetched));
        return;
    }
    ZVSyncPhoneDevice::sharedInstance()->fetchCurrentFilesWithLastFilesCompletion(
        *lastFiles, [done = std::move(done)](qint64 firstSync, const std::optional<ZVSyncFileMap> &files,
                                             const platform::Error &error) mutable {
            done(Fetched{false, firstSync, files, error});
        });
}

void ZVSyncGetRemoteFilesDictProcess::startFetchEarly()
{
    if (m_early)
        return;
    log(QStringLiteral("get remote files early"));
    const auto early = std::make_shared<ZVSyncEarlyResult<Fetched>>();
    m_early = early;
    m_recordedPaths = std::make_shared<ZVRecordedPhotoPaths>();
    ZVSyncPhoneDevice::sharedInstance()->fetchCurrentFilesWithRecordedPathsCompletion(
        m_recordedPaths,
        [early](qint64 firstSync, const std::optional<ZVSyncFileMap> &files, const platform::Error &error) {
            early->set(Fetched{false, firstSync, files, error});
        });
}

void ZVSyncGetRemoteFilesDictProcess::recordIsIn()
{
    if (!m_recordedPaths || m_recordedPaths->isSettled())
        return;
    ZVRecordedPhotoPaths::Paths paths;
    const std::optional<ZVSyncFileList> lastFiles = lastFilesForPhone(&paths.paths);
    if (!lastFiles) {
        // The early listing is of no use: the process fails as unasked.
        m_notASide = true;
        m_recordedPaths->withdraw();
        return;
    }
    // The phone paths as they were set, without building each again.
    paths.recordedCount = lastFiles->size();
    m_recordedPaths->provide(std::move(paths));
}

void ZVSyncGetRemoteFilesDictProcess::withdrawRecordedPaths()
{
    if (m_recordedPaths)
        m_recordedPaths->withdraw();
}

void ZVSyncGetRemoteFilesDictProcess::execOperationWithEnd(EndBlock end)
{
    log(QStringLiteral("exec ing get remote files process"));
    const auto self = std::static_pointer_cast<ZVSyncGetRemoteFilesDictProcess>(shared_from_this());
    auto use = [self, end = std::move(end)](Fetched fetched) mutable {
        self->didFetch(std::move(fetched), std::move(end));
    };
    if (const std::shared_ptr<ZVSyncEarlyResult<Fetched>> early = std::exchange(m_early, nullptr)) {
        recordIsIn();
        if (std::exchange(m_notASide, false)) {
            Fetched fetched;
            fetched.notASide = true;
            use(std::move(fetched));
            return;
        }
        early->take(std::move(use));
    } else {
        fetch(std::move(use));
    }
}

void ZVSyncGetRemoteFilesDictProcess::didFetch(Fetched fetched, EndBlock end)
{
    if (fetched.notASide) {
        m_resultRemoteFilesDict.reset();
        m_resultIsFirst = false;
        setResultError(ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeRemoteFiles));
        ZVSyncPreProcess::execOperationWithEnd(std::move(end));
        return;
    }
    didFetchCurrentFiles(fetched.firstSync, fetched.files, fetched.error, std::move(end));
}

void ZVSyncGetRemoteFilesDictProcess::didFetchCurrentFiles(qint64 firstSync, const std::optional<ZVSyncFileMap> &files,
                                                           const platform::Error &error, EndBlock end)
{
    log(QStringLiteral("fetch current files {count=%1, error=%2}")
            .arg(files ? files->size() : -1)
            .arg(error ? error.description() : QStringLiteral("(null)")));
    log(QStringLiteral("files from phone=========================="));
    log(QStringLiteral("{count=%1}").arg(files ? files->size() : 0));
    if (files && ZVLogger::debugLinesWanted()) {
        int number = 0;
        for (const ZVSyncFilePtr &file : *files)
            log(QStringLiteral("file %1 = %2")
                    .arg(number++)
                    .arg(file ? file->description() : QStringLiteral("(null)")));
    }
    log(QStringLiteral("files from phone=======================end"));

    // A listing of another phone than the run's (bound since the run began,
    // while the library was being read) is no listing of this phone: against
    // the record of the run's phone every photo it lacks would look deleted.
    const QString bound = ZVSyncPhoneDevice::sharedInstance()->deviceUUID();
    if (!error && !m_expectedDeviceUUID.isEmpty() && bound != m_expectedDeviceUUID) {
        log(QStringLiteral("files listed from phone %1, the run's phone is %2")
                .arg(bound.isEmpty() ? QStringLiteral("(none)") : bound, m_expectedDeviceUUID));
        didFetchCurrentFiles(firstSync, std::nullopt, ZVDeviceError::errorWithCode(ZVDeviceError::PhoneGone),
                             std::move(end));
        return;
    }
    if (!error) {
        m_resultRemoteFilesDict = files.value_or(ZVSyncFileMap());
        m_resultIsFirst = firstSync == 1;
        setResultError(platform::Error());
        ZVSyncPreProcess::execOperationWithEnd(std::move(end));
        return;
    }

    m_resultRemoteFilesDict.reset();
    m_resultIsFirst = false;
    setResultError(ZVSynchManager::remoteFilesErrorWithListingError(error));
    // Real time goes off with a failed listing; the chain goes on when the
    // manager has answered or the wait has passed, whichever comes first,
    // and only once. The wait is a timer: the answer comes through the main
    // queue, which must stay free.
    const auto self = std::static_pointer_cast<ZVSyncGetRemoteFilesDictProcess>(shared_from_this());
    auto handedOn = std::make_shared<bool>(false);
    auto sharedEnd = std::make_shared<EndBlock>(std::move(end));
    auto handOn = [self, handedOn, sharedEnd] {
        if (*handedOn)
            return;
        *handedOn = true;
        self->ZVSyncPreProcess::execOperationWithEnd(*sharedEnd);
    };
    platform::Dispatch::after(disableRealTimeTimeoutMilliseconds(), handOn);
    const ZVSyncItemPtr photoItem = ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                                               ZVSyncPhoneDevice::sharedInstance(), 1);
    ZVSynchManager::sharedManager()->updateRealTimeSyncWithItemEnableCompletion(
        photoItem, false, [handOn](bool success, const platform::Error &realTimeError) {
            ZVLogger::debug(
                QStringLiteral("ZVSyncGetRemoteFilesDictProcess failure =========== success = %1 ; error = %2")
                    .arg(success ? 1 : 0)
                    .arg(realTimeError ? realTimeError.description() : QStringLiteral("(null)")));
            // The manager may answer from another thread; the hand-on runs
            // on the main queue like the wait.
            platform::Dispatch::main(handOn);
        });
}
