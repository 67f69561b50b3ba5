#include "zorviacore/ZVDevicePhotoSyncJobs.h"

#include "platform/Dispatch.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVLogging.h"
#include "zorviacore/ZVOtherKind.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <vector>

using platform::Error;
using namespace NSStringZVPath;

namespace {
const QString StarKey = QStringLiteral("star");
const QString OrientationKey = QStringLiteral("orientation");
const QString UpdateTimeKey = QStringLiteral("updateTime");
const QString SyncedKey = QStringLiteral("synced");
const QString MonitorKey = QStringLiteral("syncMonitorEnabled");
// The files of the phone's listing handed on at a time.
constexpr qsizetype HandedOnBlock = 8192;

bool isWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && number == std::floor(number) && std::abs(number) < 9.0e15;
}

// The path in its standard form; the scan's own paths and the recorded ones
// mostly are in it already and are taken as they are.
QString standardPathOf(const QString &path)
{
    // One pass over the path: a phone of 100,000 photos hands in twice as
    // many paths, nearly all standard already.
    const qsizetype size = path.size();
    bool standard = size > 0 && path.at(0) == QLatin1Char('/') && (size == 1 || path.at(size - 1) != QLatin1Char('/'));
    for (qsizetype start = 1, i = 1; standard && size > 1 && i <= size; ++i) {
        if (i < size && path.at(i) != QLatin1Char('/'))
            continue;
        // No empty, "." or ".." level.
        const qsizetype length = i - start;
        standard = length > 0 && !(path.at(start) == QLatin1Char('.') &&
                                   (length == 1 || (length == 2 && path.at(start + 1) == QLatin1Char('.'))));
        start = i + 1;
    }
    return standard ? path : standardizedPath(path);
}

// A path known by a digest of its standard form (128 bits of BLAKE2b): the scan's
// paths are checked against the record's without keeping each scanned
// path's text, which for a phone of 100,000 photos would be held beside all
// the files the sync makes of them. Two paths share a digest by design only,
// never by chance.
struct PathDigest
{
    quint64 high = 0;
    quint64 low = 0;
    bool operator==(const PathDigest &) const = default;
};

size_t qHash(const PathDigest &digest, size_t seed = 0) noexcept
{
    return size_t(digest.low) ^ seed;
}

PathDigest digestOf(const QString &path)
{
    const QString standardPath = standardPathOf(path);
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(standardPath.utf16()), standardPath.size() * 2));
    const QByteArrayView bytes = hash.resultView();
    PathDigest digest;
    std::memcpy(&digest.high, bytes.data(), sizeof digest.high);
    std::memcpy(&digest.low, bytes.data() + sizeof digest.high, sizeof digest.low);
    return digest;
}

// The digests of the paths, worked out on a few threads.
std::vector<PathDigest> digestsOf(qsizetype count, const std::function<QString(qsizetype)> &pathAt)
{
    std::vector<PathDigest> digests(static_cast<size_t>(count));
    platform::Dispatch::apply(digests.size(), 512, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            digests[i] = digestOf(pathAt(qsizetype(i)));
    });
    return digests;
}

// The photos the last sync recorded that are still on the phone although the
// media scan did not list them (it passes over hidden folders, folders marked
// .nomedia and the system's Android folder): a photo that is there was not
// deleted, and listing it keeps the sync from deleting its copy. `listed`
// holds the scanned files' paths; the ones found are added to it.
ZVFileList recordedFilesNotScanned(ZVDeviceTransport &transport, QSet<PathDigest> &listed,
                                   const QStringList &recordedPaths, const std::function<bool()> &cancelled)
{
    const std::vector<PathDigest> digests =
        digestsOf(recordedPaths.size(), [&](qsizetype i) { return recordedPaths[i]; });
    ZVFileList found;
    for (qsizetype i = 0; i < recordedPaths.size(); ++i) {
        if (cancelled())
            break;
        const PathDigest &digest = digests[size_t(i)];
        if (listed.contains(digest))
            continue;
        const QString path = standardPathOf(recordedPaths[i]);
        if (!ZVFile::isPhotoSyncFileName(lastPathComponent(path)))
            continue;
        // The entry in the photo's place is looked at itself: a link is not
        // followed (to a photo elsewhere, which would stand for this one)
        // and a pipe is not opened.
        Error ignored;
        const unsigned type = transport.itemTypeAt(path, &ignored);
        if (type == 0)
            continue;
        if (type == S_IFREG) {
            const ZVFilePtr file = transport.fileAtPath(path, &ignored);
            if (file && file->type() == ZVFile::TypeImage && file->size() > 0) {
                listed.insert(digest);
                found.append(file);
            }
            continue;
        }
        // Something else in the photo's place is no deletion: a folder, a
        // link wherever it leads, a pipe … It is listed as what it is.
        listed.insert(digest);
        found.append(ZVOtherKind::item(path, ZVOtherKind::ofMode(type)));
    }
    return found;
}

} // namespace

Error ZVDevicePhotoSyncJobs::syncError(const Error &error)
{
    if (error.domain() == ZVDeviceError::Domain &&
        (error.code() == ZVDeviceError::SendFailure || error.code() == ZVDeviceError::NotConnected))
        return ZVDeviceError::errorWithCode(ZVDeviceError::PhoneGone);
    return error;
}

bool ZVDevicePhotoSyncJobs::metaDataOfExtData(const QString &extData, QVariantMap *values)
{
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(extData.toUtf8(), &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    values->clear();
    // A star is set by true or 1 and cleared by false or 0; an unset star
    // (-1) keeps what the phone has.
    const QJsonValue star = object.value(StarKey);
    if (star.isBool())
        values->insert(StarKey, star.toBool());
    else if (isWholeNumber(star) && (star.toDouble() == 0 || star.toDouble() == 1))
        values->insert(StarKey, star.toDouble() == 1);
    // Rotations are quarter turns; anything else (the unset 9999) is no rotation to write.
    const QJsonValue orientation = object.value(OrientationKey);
    if (isWholeNumber(orientation)) {
        const qint64 degrees = qint64(orientation.toDouble());
        if (degrees >= 0 && degrees < 360 && degrees % 90 == 0)
            values->insert(OrientationKey, degrees);
    }
    const QJsonValue updateTime = object.value(UpdateTimeKey);
    if (isWholeNumber(updateTime))
        values->insert(UpdateTimeKey, qint64(updateTime.toDouble()));
    return true;
}

bool ZVDevicePhotoSyncJobs::isSyncMonitorEnabled(ZVDeviceSession &session)
{
    if (!session.transport())
        return false;
    Error error;
    const QVariant enabled = session.transport()->photoSyncState(session.photoSyncComputer(), &error).value(MonitorKey);
    return !error && enabled.typeId() == QMetaType::Bool && enabled.toBool();
}

void ZVDevicePhotoSyncJobs::execPhotoSync(const QString &macUUID, const ZVFileList &lastFiles,
                                          ZVDeviceClient::PhotoSyncCallback callback)
{
    // Read here, on the caller's thread, which owns the file objects.
    ZVRecordedPhotoPaths::Paths paths;
    paths.recordedCount = lastFiles.size();
    for (const ZVFilePtr &file : lastFiles)
        if (file && !file->path().isEmpty())
            paths.paths.append(file->path());
    auto recorded = std::make_shared<ZVRecordedPhotoPaths>();
    recorded->provide(std::move(paths));
    execPhotoSync(macUUID, recorded, std::move(callback));
}

void ZVDevicePhotoSyncJobs::execPhotoSync(const QString &macUUID, std::shared_ptr<ZVRecordedPhotoPaths> recorded,
                                          ZVDeviceClient::PhotoSyncCallback callback)
{
    // The whole list, gathered from the blocks as they come.
    auto gathered = std::make_shared<ZVFileList>();
    execPhotoSync(
        macUUID, std::move(recorded),
        [gathered](ZVFileList &block) {
            if (gathered->isEmpty())
                *gathered = std::move(block);
            else
                gathered->append(std::move(block));
        },
        [gathered, callback](bool isFirstSync, ZVFileList, const Error &error) {
            ZVFileList files = error ? ZVFileList() : std::move(*gathered);
            gathered->clear();
            callback(isFirstSync, std::move(files), error);
        });
}

void ZVDevicePhotoSyncJobs::execPhotoSync(const QString &macUUID, std::shared_ptr<ZVRecordedPhotoPaths> recorded,
                                          ZVDeviceClient::PhotoSyncBlockHandler take,
                                          ZVDeviceClient::PhotoSyncCallback callback)
{
    auto session = m_session;
    session->runScan([session, macUUID, recorded, take, callback](const std::function<bool()> &cancelled) {
        Error error = syncError(session->precheck());
        if (!error && macUUID.isEmpty())
            error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName);
        if (error)
            return callback(false, {}, error);
        ZVDeviceTransport &transport = *session->transport();
        session->setPhotoSyncComputer(macUUID);
        const QVariant synced = transport.photoSyncState(macUUID, &error).value(SyncedKey);
        if (error)
            return callback(false, {}, syncError(error));
        const bool isFirstSync = !(synced.typeId() == QMetaType::Bool && synced.toBool());
        // A sync begins with the phone clean of what writes cut short left
        // (a run killed while it sent a photo) where it writes: the
        // temporaries no transfer holds go, beside the scan, which passes
        // them by.
        platform::Dispatch::SerialQueue sweeping(QStringLiteral("photo sync sweep"));
        sweeping.async([&transport] {
            if (const int removed = transport.removeLeftoverTemporaries())
                qCInfo(lcZorvia) << "removed" << removed << "leftover temporaries of cut-short writes from the phone";
        });

        // Each file's hash reads its first bytes: a few threads read them,
        // each file touched by one. The digest of each file's path is worked
        // out on the same pass.
        const auto identify = [&](const ZVFileList &files, std::vector<PathDigest> *digests) {
            if (digests)
                digests->resize(size_t(files.size()));
            platform::Dispatch::apply(size_t(files.size()), 128, [&](size_t from, size_t to) {
                for (size_t i = from; i < to; ++i) {
                    if (cancelled())
                        break;
                    const ZVFilePtr &file = files[qsizetype(i)];
                    file->setUniPath(file->path());
                    if (digests)
                        (*digests)[i] = digestOf(file->path());
                    // An item of another kind has no bytes of a photo.
                    if (!ZVOtherKind::of(*file).isEmpty())
                        continue;
                    Error hashError;
                    file->setChecksum(transport.identityHashOfFile(file->path(), &hashError));
                    // A file that cannot be read (or went between the scan
                    // and its hash) has no identity: it is listed as
                    // unreadable, with the reason, never with a hash made
                    // up without its bytes.
                    if (hashError) {
                        qCDebug(lcZorvia) << "no identity hash for" << file->path() << hashError.description();
                        file->setChecksum(QString());
                        file->setReadError(hashError.localizedDescription().isEmpty()
                                               ? hashError.description()
                                               : hashError.localizedDescription());
                    }
                }
            });
        };
        // Photo sync owns photos only: the list holds exactly the files the
        // computer's side lists by the same rule, so nothing recorded on one
        // side can look deleted on the other. The scan's files are handed on
        // in blocks as soon as they carry their hashes: the caller turns them
        // into its own while the scan goes on, and the phone's items of a
        // large phone are never all held at once. A block gathers several of
        // the scan's own, as each one handed on waits for its threads, and it
        // is handed on beside the scan, which meanwhile gathers the next.
        QSet<PathDigest> listed;
        ZVFileList gathered;
        platform::Dispatch::SerialQueue handingOn(QStringLiteral("photo sync listing"));
        const auto handOn = [&] {
            // One block in hand at a time: the next waits until the last is taken.
            handingOn.waitUntilIdle();
            handingOn.async([&, files = std::exchange(gathered, {})]() mutable {
                std::vector<PathDigest> digests;
                identify(files, &digests);
                if (cancelled())
                    return;
                for (const PathDigest &digest : digests)
                    listed.insert(digest);
                take(files);
            });
        };
        transport.scanMediaLibraryInBlocks(ZVMediaKind::Image, &error, cancelled, [&](ZVFileList &block) {
            for (ZVFilePtr &file : block)
                if (file && ZVFile::isPhotoSyncFileName(file->name()))
                    gathered.append(std::move(file));
            block.clear();
            if (gathered.size() >= HandedOnBlock)
                handOn();
        });
        if (!error && !gathered.isEmpty())
            handOn();
        handingOn.waitUntilIdle();
        gathered = {};
        // The recorded paths may still be on their way: the computer reads
        // its record while the phone scans.
        std::optional<ZVRecordedPhotoPaths::Paths> given;
        if (!error && !cancelled()) {
            given = recorded->wait(cancelled);
            if (!given && !cancelled())
                error = ZVDeviceError::errorWithCode(ZVDeviceError::Cancelled);
        }
        if (given && !cancelled()) {
            ZVFileList recordedOnly = recordedFilesNotScanned(transport, listed, given->paths, cancelled);
            identify(recordedOnly, nullptr);
            if (!recordedOnly.isEmpty() && !cancelled())
                take(recordedOnly);
        }
        listed = {};
        const qint64 recordedCount = given ? given->recordedCount : 0;
        given.reset();
        if (cancelled())
            error = ZVDeviceError::errorWithCode(ZVDeviceError::NotConnected);
        // The phone may have gone during the scan: the list is then not the phone's.
        if (!error)
            error = session->precheck();
        sweeping.waitUntilIdle();
        if (!error)
            transport.updatePhotoSyncState(macUUID,
                                           {{QStringLiteral("lastSyncStart"), QDateTime::currentSecsSinceEpoch()},
                                            {QStringLiteral("lastFileCount"), recordedCount}},
                                           &error);
        if (error)
            return callback(false, {}, syncError(error));
        callback(isFirstSync, {}, {});
    });
}

void ZVDevicePhotoSyncJobs::change(std::function<bool(ZVDeviceTransport &, Error *)> work,
                                   ZVDeviceClient::SuccessCallback callback)
{
    auto session = m_session;
    ZVDeviceSession::run([session, work, callback] {
        Error error = session->precheck();
        bool success = false;
        if (!error)
            success = work(*session->transport(), &error);
        if (!error && !success)
            error = ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure);
        error = syncError(error);
        callback(!error && success, error);
    });
}

void ZVDevicePhotoSyncJobs::updateFiles(const ZVFileList &files, bool isSyncScene,
                                        ZVDeviceClient::SuccessCallback callback)
{
    // Read here, on the caller's thread, which owns the file objects.
    QMap<QString, QVariantMap> values;
    Error refused;
    for (const ZVFilePtr &file : files) {
        QVariantMap entry;
        const QString path = file ? standardizedPath(file->path()) : QString();
        if (path.isEmpty() || !path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0'))) {
            refused = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, file ? file->path() : QString());
            break;
        }
        if (!file->extData().isEmpty() && !metaDataOfExtData(file->extData(), &entry)) {
            refused = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, path);
            break;
        }
        if (!entry.isEmpty())
            values.insert(path, entry);
    }
    auto session = m_session;
    change(
        [session, values, refused, isSyncScene](ZVDeviceTransport &transport, Error *error) {
            if (refused) {
                *error = refused;
                return false;
            }
            // Records only of files the phone holds: a record left for a
            // missing file would star a later file of the same name.
            for (auto it = values.begin(); it != values.end(); ++it) {
                ZVTransportEntry entry;
                if (!transport.statItem(it.key(), &entry, error))
                    return false;
                if (entry.isDirectory) {
                    *error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, it.key());
                    return false;
                }
            }
            if (values.isEmpty())
                return true;
            if (isSyncScene)
                for (auto it = values.begin(); it != values.end(); ++it)
                    transport.markSyncChange(it.key());
            return transport.updateMetaData(values, error);
        },
        std::move(callback));
}

void ZVDevicePhotoSyncJobs::notifyPhotoSyncOver(bool monitorEnabled, ZVDeviceClient::SuccessCallback callback)
{
    auto session = m_session;
    change(
        [session, monitorEnabled](ZVDeviceTransport &transport, Error *error) {
            return transport.updatePhotoSyncState(
                session->photoSyncComputer(),
                {{SyncedKey, true},
                 {MonitorKey, monitorEnabled},
                 {QStringLiteral("lastSyncOver"), QDateTime::currentSecsSinceEpoch()}},
                error);
        },
        std::move(callback));
}

void ZVDevicePhotoSyncJobs::photoPlace(const QString &path, ZVDeviceClient::PhotoPlaceCallback callback)
{
    auto session = m_session;
    const QString clean = standardizedPath(path);
    ZVDeviceSession::run([session, clean, callback] {
        Error error = session->precheck();
        unsigned type = 0;
        QString hash;
        if (!error) {
            ZVDeviceTransport &transport = *session->transport();
            type = transport.itemTypeAt(clean, &error);
            if (type == 0 && error.domain() == ZVDeviceError::Domain && error.code() == ZVDeviceError::NotFound)
                error = {};
            else if (type == S_IFREG)
                hash = transport.identityHashOfFile(clean, &error);
        }
        callback(type, hash, syncError(error));
    });
}

void ZVDevicePhotoSyncJobs::updateSyncMonitorSetting(bool enabled, ZVDeviceClient::SuccessCallback callback)
{
    auto session = m_session;
    change(
        [session, enabled](ZVDeviceTransport &transport, Error *error) {
            return transport.updatePhotoSyncState(session->photoSyncComputer(), {{MonitorKey, enabled}}, error);
        },
        std::move(callback));
}
