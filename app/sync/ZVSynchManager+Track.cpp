// The manager's Track and ManualSync groups: where the stored sync records
// live, how they are written and pruned, and how manual copies between the
// library and the phone are entered into the newest record.

#include "sync/ZVSynchManager.h"

#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncPreProcesses.h"
#include "sync/ZVSyncRecordError.h"
#include "sync/ZVSyncSession.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSFileManager+MD5.h"
#include "Utils/ZVLogger.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/FolderMaker.h"
#include "platform/UserDefaults.h"
#include "zorviacore/ZVPhoneWrites.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

namespace {

const QString RecordSuffix = QStringLiteral(".db");

// The number a record file is named by, or none for any other entry.
std::optional<qint64> recordNumberOfName(const QString &name)
{
    if (!name.endsWith(RecordSuffix))
        return std::nullopt;
    bool ok = false;
    const qint64 number = name.left(name.size() - RecordSuffix.size()).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Makes the record's folder; false when it is not a folder afterwards.
bool makeTrackFolder(const QString &recordPath)
{
    return platform::FolderMaker::makePath(QFileInfo(recordPath).absolutePath()) == 0;
}

qint64 nowSeconds()
{
    return platform::Clock::currentMSecsSinceEpoch() / 1000;
}

} // namespace

// ---------------------------------------------------------------- Track

bool ZVSynchManager::isPlainTrackFolderName(const QString &uuid)
{
    return !uuid.isEmpty() && uuid != QLatin1String(".") && uuid != QLatin1String("..") &&
           !uuid.contains(QLatin1Char('/')) && !uuid.contains(QChar(u'\0'));
}

QString ZVSynchManager::fileSyncTrackFolderPath()
{
    return QDir::cleanPath(
        QStringLiteral("%1/%2").arg(NSApplicationZorvia::applicationSupportFolder(), QStringLiteral("FileSyncTrack")));
}

QString ZVSynchManager::trackDirPathWithItem(const ZVSyncItemPtr &item)
{
    if (!item || !item->device1() || !item->device2())
        return {};
    // Each UUID becomes a part of a folder name: one that could step out of
    // the track folder (or into another item's) names none.
    if (!isPlainTrackFolderName(item->device1()->deviceUUID()) ||
        !isPlainTrackFolderName(item->device2()->deviceUUID()))
        return {};
    const QString uuids =
        ZVSyncDevice::sortedDeviceUUIDsWithDevicesSep({item->device1(), item->device2()}, QStringLiteral("::"));
    if (uuids.isEmpty())
        return {};
    return QStringLiteral("%1/%2/%3/")
        .arg(fileSyncTrackFolderPath(), uuids, ZVSyncFile::titleForType(item->fileType()));
}

bool ZVSynchManager::trackDirExistsWithItem(const ZVSyncItemPtr &item)
{
    const QString path = trackDirPathWithItem(item);
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString ZVSynchManager::trackFilePathWithItemStartSeconds(const ZVSyncItemPtr &item, qint64 startSeconds)
{
    const QString folder = trackDirPathWithItem(item);
    if (folder.isEmpty())
        return {};
    return folder + QString::number(startSeconds) + RecordSuffix;
}

QString ZVSynchManager::trackFilePathWithSession(const ZVSyncSession &session)
{
    // Whole seconds, truncated toward zero; a run that never started is
    // filed under now, so it is not taken for the oldest record.
    const QDateTime start = session.startTime();
    const qint64 seconds = start.isValid() ? start.toMSecsSinceEpoch() / 1000 : nowSeconds();
    return trackFilePathWithItemStartSeconds(session.item(), seconds);
}

void ZVSynchManager::cacheSyncTrackWithSessionCompletion(const std::shared_ptr<ZVSyncSession> &session,
                                                         ResultCompletion completion)
{
    // Says what could not be written or flushed, and why, when the cause
    // names a place; otherwise the code's own text.
    const auto fail = [](const ResultCompletion &completion, ZVSyncRecordError::Failure failure,
                         const platform::Error &cause) {
        const platform::Error error = ZVSyncRecordError::errorWithCause(failure, cause);
        ZVLogger::debug(QStringLiteral("[file_sync] %1").arg(error.localizedDescription()));
        if (completion)
            completion(false, error);
    };
    // The record says the phone holds the photos sent to it: they are on
    // the phone's disk before it is written (each was only started on its
    // way there), or a pulled cable or a power cut could take them while
    // the next run reads them as deleted there. One flush of each disk
    // written to, off the main thread.
    if (session && ZVPhoneWrites::hasUnflushed()) {
        platform::Dispatch::global([this, session, completion, fail] {
            platform::Error error;
            const bool flushed = ZVPhoneWrites::flush(&error);
            platform::Dispatch::main([this, session, completion, flushed, error, fail] {
                if (!flushed) {
                    fail(completion, ZVSyncRecordError::Failure::PhoneDiskNotFlushed, error);
                    return;
                }
                cacheSyncTrackWithSessionCompletion(session, completion);
            });
        });
        return;
    }
    // The record says the photos placed from the phone arrived: they are on
    // the disk before it is written (flushed once, off the main thread).
    if (session && ZVSyncMacDevice::sharedInstance()->hasUnflushedPlacedFiles()) {
        platform::Dispatch::global([this, session, completion, fail] {
            platform::Error error;
            const bool flushed = ZVSyncMacDevice::sharedInstance()->flushPlacedFiles(&error);
            platform::Dispatch::main([this, session, completion, flushed, error, fail] {
                if (!flushed) {
                    fail(completion, ZVSyncRecordError::Failure::LibraryDiskNotFlushed, error);
                    return;
                }
                cacheSyncTrackWithSessionCompletion(session, completion);
            });
        });
        return;
    }
    const QString path = session ? trackFilePathWithSession(*session) : QString();
    if (path.isEmpty()) {
        fail(completion, ZVSyncRecordError::Failure::NotWritten, platform::Error());
        return;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (const int made = platform::FolderMaker::makePath(folder); made != 0) {
        fail(completion, ZVSyncRecordError::Failure::NotWritten, platform::FolderMaker::posixError(made, folder));
        return;
    }
    // The text of a record of 100,000 photos is tens of megabytes: built
    // only when debug lines are written.
    if (ZVLogger::debugLinesWanted())
        ZVLogger::debug(QStringLiteral("[file_sync] archive session {session=%1}").arg(session->description()));
    // Replaced whole: a crash leaves the earlier file or the new one. The
    // record goes to the file as it is made, never held whole in memory.
    platform::Error writeError;
    if (!platform::AtomicFile::writeStreamed(
            path, [&session](const platform::AtomicFile::Sink &sink) { return session->writeArchiveTo(sink); },
            &writeError)) {
        fail(completion, ZVSyncRecordError::Failure::NotWritten, writeError);
        return;
    }
    pruneTrackFolder(QFileInfo(path).absolutePath(), QFileInfo(path).fileName());
    if (completion)
        completion(true, platform::Error());
}

QString ZVSynchManager::trackKeepCountDefaultsKey()
{
    return QStringLiteral("FileSyncTrackKeepCount");
}

qint64 ZVSynchManager::trackKeepCount()
{
    const QVariant stored = platform::UserDefaults::standard().objectForKey(trackKeepCountDefaultsKey());
    bool ok = false;
    const qint64 count = stored.toLongLong(&ok);
    return ok ? std::max<qint64>(count, 1) : DefaultTrackKeepCount;
}

void ZVSynchManager::pruneSyncTracksWithItem(const ZVSyncItemPtr &item)
{
    const QString folder = trackDirPathWithItem(item);
    if (!folder.isEmpty())
        pruneTrackFolder(folder, QString());
}

void ZVSynchManager::pruneTrackFolder(const QString &folder, const QString &keptName)
{
    const QDir dir(folder);
    // What a killed write (or a prune killed before its removal) left goes;
    // a file that only looks like it, another user's, a link or a write
    // under way stays.
    platform::AtomicFile::removeStaleTemporariesIn(folder);
    QList<QPair<qint64, QString>> records;
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = entry.fileName();
        if (const auto number = recordNumberOfName(name))
            records.append({*number, name});
    }
    // Newest first: the reader takes the greatest number.
    std::sort(records.begin(), records.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    const qint64 keep = trackKeepCount();
    for (qsizetype i = keep; i < records.size(); ++i) {
        if (records.at(i).second == keptName)
            continue;
        const QString path = dir.filePath(records.at(i).second);
        ZVLogger::debug(QStringLiteral("[file_sync] prune sync record {path=%1}").arg(path));
        // Removing a record of 100,000 photos (tens of megabytes, most of it
        // still cached) took a sixth of a run's end: it is renamed out of
        // the records at once, under a name of the writer's temporaries
        // that the next prune sweeps if this process ends first, and
        // removed on a worker.
        const QString pruned = dir.filePath(platform::AtomicFile::newTemporaryName(records.at(i).second));
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(pruned).constData()) == 0)
            platform::Dispatch::global([pruned] { QFile::remove(pruned); });
        else
            QFile::remove(path);
    }
}

// ---------------------------------------------------------------- ManualSync

void ZVSynchManager::handleLocalToRemoteImportingWithLocalAbsFilePathsItem(const QStringList &localAbsFilePaths,
                                                                           const ZVSyncItemPtr &item)
{
    updateLastSessionWithItem(item, [localAbsFilePaths] {
        QList<QPair<QString, QString>> entries;
        for (const QString &path : localAbsFilePaths) {
            const std::optional<QString> checksum = NSFileManagerMD5::getMD5WithFilePath(path);
            const std::optional<QString> uniPath = ZVSyncFile::mockPathWithLocalAbsFilePath(path);
            if (checksum && uniPath && !uniPath->isEmpty())
                entries.append({*uniPath, *checksum});
        }
        return entries;
    });
}

void ZVSynchManager::handleRemoteToLocalImportingWithRemoteFilePathsItem(const QStringList &remoteFilePaths,
                                                                         const ZVSyncItemPtr &item)
{
    const qint64 fileType = item ? item->fileType() : ZVSyncFile::TypePhoto;
    updateLastSessionWithItem(item, [remoteFilePaths, fileType] {
        ZVDeviceClient *client = ZVSyncPhoneDevice::sharedInstance()->client();
        QList<QPair<QString, QString>> entries;
        for (const QString &remotePath : remoteFilePaths) {
            // The library copy lies in the folder of the item's own type.
            const QString localPath = ZVSyncMacDevice::sharedInstance()->localAbsFilePathWithRemotePathClientType(
                remotePath, client, fileType);
            const std::optional<QString> checksum =
                localPath.isEmpty() ? std::nullopt : NSFileManagerMD5::getMD5WithFilePath(localPath);
            const QString uniPath =
                ZVSyncFile::pathByAwesomeReplaceFirstPathComponentWithClientPath(client, remotePath);
            if (checksum && !uniPath.isEmpty())
                entries.append({uniPath, *checksum});
        }
        return entries;
    });
}

void ZVSynchManager::updateLastSessionWithItem(const ZVSyncItemPtr &item, ManualEntriesMaker makeEntries)
{
    if (trackDirPathWithItem(item).isEmpty())
        return;
    auto reader = std::make_shared<ZVSyncGetLastSessionProcess>();
    reader->getLastSessionWithItemCompletion(item, [reader, item, makeEntries](const ZVSyncSessionPtr &lastSession,
                                                                               const QString &recordPath,
                                                                               const platform::Error &error) {
        if (error)
            return;
        const ZVSyncSessionPtr record = lastSession ? lastSession : ZVSyncSession::sessionWithItem(item);
        const QList<QPair<QString, QString>> entries = makeEntries();
        if (entries.isEmpty())
            return;
        for (const auto &[uniPath, checksum] : entries) {
            const QString key = ZVSyncFile::lowerUniPathForUniPath(uniPath);
            for (const ZVSyncFileMapRef &dict : {record->filesDict1AfterSync(), record->filesDict2AfterSync()}) {
                ZVSyncFilePtr file = dict->value(key);
                if (!file) {
                    file = std::make_shared<ZVSyncFile>();
                    file->setUniPath(uniPath);
                    dict->insert(key, file);
                }
                // A library photo carries the photo type, as the item does.
                file->setType(item->fileType());
                file->setChecksum(checksum);
            }
        }
        // Stored again in place of the record it came from (or as the first
        // record), so the next run counts the copies as synced.
        const QString path = recordPath.isEmpty() ? trackFilePathWithItemStartSeconds(item, nowSeconds()) : recordPath;
        if (path.isEmpty() || !makeTrackFolder(path) || !platform::AtomicFile::write(path, record->archivedData()))
            ZVLogger::error(
                QStringLiteral("[file_sync] could not store the manual copies in the sync record {path=%1}").arg(path));
    });
}
