#include "sync/ZVSyncLocalDevice.h"

#include "Categories/NSFileManager+VTExtension.h"
#include "Categories/NSString+IsDirectory.h"
#include "Utils/ZVLogger.h"
#include "ZVDBModelConvertor/ZVDBModelConvertor.h"
#include "ZVDBModelConvertor/ZVDBResultSet.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/AtomicFile.h"
#include "platform/CorruptFile.h"
#include "platform/Dispatch.h"
#include "platform/FilePlacement.h"
#include "platform/FolderMaker.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncFileMetaDataRow.h"
#include "sync/ZVSyncFileMoveResult.h"
#include "sync/ZVSyncFileNoneMetaData.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVConfinedTree.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceTransport.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVLocalFileSink.h"
#include "zorviacore/ZVPlacementHook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const qint64 StoreFileType = 1;

void logSync(const QString &message)
{
    ZVLogger::debug(QStringLiteral("[file_sync] ") + message);
}

platform::Error deviceError(qint64 code, const QString &description)
{
    return platform::Error::withDescription(ZVSyncLocalDevice::ErrorDomain, code, description);
}

// Hands a failure to its block on the main thread; no block, no call.
void failOnMain(const ZVSyncDevice::FailureBlock &failure, const platform::Error &error)
{
    platform::Dispatch::main([failure, error] {
        if (failure)
            failure(error);
    });
}

// Stored rows by normalised uniPath, in table order.
using RowsByKey = QMap<QString, QList<ZVSyncFileMetaDataPtr>>;

// What tells whether the store changed since a moment: the changes this
// connection made, and the store's version, which moves when another
// connection commits. None when they cannot be read.
std::optional<std::pair<qint64, qint64>> changeMarks(ZVDBModelConvertor &db)
{
    std::optional<std::pair<qint64, qint64>> marks;
    db.executeSQLActionTypeWithBlock(QStringLiteral("SELECT total_changes()"), 0,
                                     [&](bool success, ZVDBResultSet *result, const QString &) {
                                         if (success && result && result->next())
                                             marks = std::pair<qint64, qint64>(result->value(0).toLongLong(), 0);
                                     });
    if (!marks)
        return std::nullopt;
    bool versionRead = false;
    db.executeSQLActionTypeWithBlock(QStringLiteral("PRAGMA data_version"), 0,
                                     [&](bool success, ZVDBResultSet *result, const QString &) {
                                         if (success && result && result->next()) {
                                             marks->second = result->value(0).toLongLong();
                                             versionRead = true;
                                         }
                                     });
    if (!versionRead)
        return std::nullopt;
    return marks;
}

// The records of the stored rows matching the condition (all without one);
// none when they cannot be read.
std::optional<QList<ZVSyncFileMetaDataPtr>> storedRecords(ZVDBModelConvertor &db, const ZVDBCondition &where = {})
{
    const auto rows = db.selectModels<ZVSyncFileMetaDataRow>(where, QString(), -1);
    if (!rows)
        return std::nullopt;
    QList<ZVSyncFileMetaDataPtr> records;
    records.reserve(rows->size());
    for (const ZVSyncFileMetaDataRowPtr &row : *rows) {
        if (row)
            records.append(row->record());
    }
    return records;
}

QString rootPathOf(const ZVDirectoryFilePtr &root)
{
    return root ? root->path() : QString();
}

bool startsWithRoot(const QString &path, const QString &root)
{
    return !root.isEmpty() && NSStringZVPath::isPathUnderRoot(path, root);
}

// Runs the work on the global pool and hands its result to the completion on
// the main thread.
template <typename Work, typename Completion>
void runThenAnswerOnMain(Work work, Completion completion)
{
    platform::Dispatch::global([work = std::move(work), completion = std::move(completion)] {
        auto result = work();
        platform::Dispatch::main([completion, result = std::move(result)] {
            if (completion)
                completion(result);
        });
    });
}

// A file's birth time is not kept from its source: Linux gives no way to set
// it, so a copy here is born when it is written.

// A photo that would take the place of a file the library already holds.
platform::Error alreadyThereError(const QString &name)
{
    return deviceError(ZVSyncLocalDevice::ErrorWriteFailed,
                       QStringLiteral("\"%1\" is already in the library and was left as it is.").arg(name));
}

// Why a photo cannot go where something already stands: a folder (or any
// other item that is not a file) at its place is a name clash the sync does
// not own, a file is one the library already holds. By lstat, so a link is
// judged as itself.
platform::Error standingThereError(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    struct stat there = {};
    if (::lstat(QFile::encodeName(path).constData(), &there) == 0 && !S_ISREG(there.st_mode))
        return deviceError(
            ZVSyncLocalDevice::ErrorNameTakenByOtherKind,
            QStringLiteral("A folder or another item that is not a photo is named \"%1\" in the library; it was "
                           "left as it is.")
                .arg(name));
    return alreadyThereError(name);
}

// Why a downloaded file did not take its place.
platform::Error placingError(int failed, const QString &path, const QString &downloaded)
{
    // The download left nothing to place, as a read of it would fail.
    if (failed == ENOENT && !QFileInfo::exists(downloaded))
        return platform::Error();
    if (failed == EEXIST)
        return standingThereError(path);
    // As the library's writer reports it, so a full disk reads as one.
    return platform::FolderMaker::posixError(failed, path);
}

// Frees the name from an empty regular file (it holds nothing to lose). The
// file is moved aside in one rename first and dropped only when what the
// rename took is still empty: bytes written into it meanwhile go back to its
// name. False when the name holds anything else, or was not freed.
bool clearEmptyFile(const QByteArray &path)
{
    struct stat there = {};
    if (::lstat(path.constData(), &there) != 0 || !S_ISREG(there.st_mode) || there.st_size != 0)
        return false;
    const qsizetype slash = path.lastIndexOf('/');
    const ZVConfinedTree::Fd folder(
        ::open(slash > 0 ? path.left(slash).constData() : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isValid())
        return false;
    return platform::FilePlacement::moveAside(
               folder.get(), path.mid(slash + 1),
               [](const platform::FilePlacement::Aside &aside) {
                   return S_ISREG(aside.st.st_mode) && aside.st.st_size == 0;
               },
               [](const platform::FilePlacement::Aside &) { return 0; })
        .moved;
}

// How a downloaded file was moved to its place.
enum class Placing {
    Done,
    NotMovable, // the place lies on another file system, or one that cannot move without replacing
    Failed,     // errno tells why
};

// Starts writing the file at from to the disk, then gives it the name to,
// never in place of a file there (an empty one excepted: it holds nothing to
// lose). The bytes reach the disk in the background: the run that placed
// the file waits for them once, for all its files, before its record says
// they arrived (flushPlacedFiles). A killed process loses nothing of it.
Placing moveIntoPlace(const QByteArray &from, const QByteArray &to)
{
    const int fd = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Placing::Failed;
    const struct timespec now[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    ::futimens(fd, now);
    if (::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) != 0 && errno != ESPIPE && errno != EINVAL) {
        // The disk already refuses the bytes: the file is not placed.
        const int failed = errno;
        ::close(fd);
        errno = failed;
        return Placing::Failed;
    }
    ::close(fd);
    ZVPlacementHook::call(ZVPlacementMoment::BeforePlace, QFile::decodeName(to));
    if (platform::FilePlacement::place(AT_FDCWD, from.constData(), AT_FDCWD, to.constData()) != 0) {
        if (errno == EXDEV)
            return Placing::NotMovable;
        // A folder that takes no new name (its permissions, a read-only
        // disk) is told as such, not as a file already there.
        if (errno != EEXIST)
            return Placing::Failed;
        if (!clearEmptyFile(to)) {
            errno = EEXIST;
            return Placing::Failed;
        }
        if (platform::FilePlacement::place(AT_FDCWD, from.constData(), AT_FDCWD, to.constData()) != 0)
            return Placing::Failed;
    }
    return Placing::Done;
}

// A downloaded file moved to its place on another disk: copied beside it
// under a locked temporary, flushed, and placed without replacing; false
// with errno set when the file is not placed.
bool moveAcrossDisks(const QByteArray &from, const QByteArray &to)
{
    const auto parentOf = [](const QByteArray &path) {
        const qsizetype slash = path.lastIndexOf('/');
        return ZVConfinedTree::Fd(
            ::open(slash > 0 ? path.left(slash).constData() : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    };
    const ZVConfinedTree::Fd fromDir = parentOf(from);
    const ZVConfinedTree::Fd toDir = fromDir.isValid() ? parentOf(to) : ZVConfinedTree::Fd();
    return toDir.isValid() && ZVConfinedTree::moveAt(fromDir.get(), from.mid(from.lastIndexOf('/') + 1), toDir.get(),
                                                     to.mid(to.lastIndexOf('/') + 1));
}

void setModificationTime(const QString &path, const QDateTime &date)
{
    if (!date.isValid())
        return;
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(date, QFileDevice::FileModificationTime);
}

// Whether two files hold the very same bytes, read to their ends (an
// identity hash tells files apart but never proves them equal); false when
// either cannot be read.
bool holdSameBytes(const QString &path, const QString &otherPath)
{
    const ZVConfinedTree::Fd one(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    const ZVConfinedTree::Fd other(
        one.isValid() ? ::open(QFile::encodeName(otherPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1);
    return other.isValid() && ZVByteSource::holdSameBytes(one.get(), other.get());
}

// Sets a damaged store aside and opens a new one in its place; false when
// it is damaged and cannot be moved aside (nothing is opened then).
bool setAsideDamagedStore(std::unique_ptr<ZVDBModelConvertor> &opened, const QString &path)
{
    // A store cut short by a crash or a full disk, or overwritten by other
    // bytes, would fail every write of a star or a turn from now on. The
    // records are the phone's as much as the library's: a new store is
    // filled again from the phone at the next run, and the damaged one is
    // kept beside for a rescue by hand, with its journal.
    const QString damage = opened->damage();
    if (damage.isEmpty())
        return true;
    opened.reset();
    platform::Error error;
    const QString aside = platform::CorruptFile::setAside(
        path, {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}, &error);
    if (aside.isEmpty()) {
        ZVLogger::error(QStringLiteral("[file_sync] the metadata store \"%1\" is damaged (%2) and cannot be moved "
                                       "aside: %3")
                            .arg(path, damage, error.localizedDescription()));
        return false;
    }
    ZVLogger::warning(
        QStringLiteral("[file_sync] the metadata store \"%1\" is damaged (%2); it is kept as \"%3\" and made anew")
            .arg(path, damage, aside));
    opened = ZVDBModelConvertor::initWithDB(path);
    return true;
}

} // namespace

ZVSyncLocalDevice::ZVSyncLocalDevice(const QString &deviceUUID, QObject *parent) : ZVSyncDevice(deviceUUID, parent) {}

ZVSyncLocalDevice::~ZVSyncLocalDevice() = default;

QString ZVSyncLocalDevice::starDirPathWithFileType(qint64 fileType) const
{
    const QString device = deviceLocalDirPath();
    if (device.isEmpty())
        return device;
    return device + ZVSyncFile::titleForType(fileType) + QStringLiteral("MetaData");
}

QString ZVSyncLocalDevice::starDBPathWithFileType(qint64 fileType) const
{
    const QString folder = starDirPathWithFileType(fileType);
    if (folder.isEmpty())
        return folder;
    return folder + QStringLiteral("/metaDatas.db");
}

struct ZVSyncLocalDevice::RowIndex
{
    std::weak_ptr<ZVDBModelConvertor> store;
    std::pair<qint64, qint64> marks;
    RowsByKey rows;
};

std::shared_ptr<ZVDBModelConvertor> ZVSyncLocalDevice::getConvertor()
{
    logSync(QStringLiteral("taking the store lock of %1").arg(description()));
    QMutexLocker locker(&m_lock);
    if (m_convertor)
        return m_convertor;
    const QString folder = starDirPathWithFileType(StoreFileType);
    if (folder.isEmpty() || !NSFileManagerVTExtension::lazyCreateFolder(folder)) {
        logSync(QStringLiteral("no metadata folder at \"%1\"").arg(folder));
        return nullptr;
    }
    const QString path = starDBPathWithFileType(StoreFileType);
    std::unique_ptr<ZVDBModelConvertor> opened = ZVDBModelConvertor::initWithDB(path);
    if (opened && !setAsideDamagedStore(opened, path))
        return nullptr;
    if (!opened || !opened->zvdb_createTableWithModelClass(&ZVSyncFileMetaDataRow::staticMetaObject)) {
        logSync(QStringLiteral("the metadata store of %1 cannot be opened").arg(description()));
        return nullptr;
    }
    m_convertor = std::move(opened);
    return m_convertor;
}

std::shared_ptr<ZVDBModelConvertor> ZVSyncLocalDevice::convertor() const
{
    QMutexLocker locker(&m_lock);
    return m_convertor;
}

void ZVSyncLocalDevice::closeStore()
{
    QMutexLocker locker(&m_lock);
    m_convertor.reset();
}

QString ZVSyncLocalDevice::localAbsFilePathWithRemotePathClientType(const QString &remotePath, ZVDeviceClient *client,
                                                                    qint64 fileType) const
{
    const QString internalRoot = client ? rootPathOf(client->rootDir()) : QString();
    const QString cardRoot = client ? rootPathOf(client->sdcardRootDir()) : QString();
    QString relative;
    QString mockRoot;
    if (!client || internalRoot.isEmpty() || startsWithRoot(remotePath, internalRoot)) {
        mockRoot = mockRootDirPath();
        relative = internalRoot.isEmpty() ? remotePath
                                          : NSStringZVPath::relativeStringWithBaseString(remotePath, internalRoot);
    } else if (startsWithRoot(remotePath, cardRoot)) {
        mockRoot = mockSDCardDirPath();
        relative = NSStringZVPath::relativeStringWithBaseString(remotePath, cardRoot);
    } else {
        return QString(QLatin1String(""));
    }
    // A path given with its mock root already keeps it.
    if (relative.startsWith(mockRootDirPath()))
        relative = relative.mid(mockRootDirPath().size());
    else if (relative.startsWith(mockSDCardDirPath()))
        relative = relative.mid(mockSDCardDirPath().size());
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    auto file = std::make_shared<ZVSyncFile>();
    file->setUniPath(mockRoot + relative);
    file->setType(fileType);
    return localAbsFilePathWithFile(file);
}

std::optional<ZVSyncDevice::MetaDataMap> ZVSyncLocalDevice::metaDataWithFileTypeWhere(qint64,
                                                                                      const ZVDBCondition &where)
{
    const std::shared_ptr<ZVDBModelConvertor> db = getConvertor();
    if (!db)
        return std::nullopt;
    const auto rows = storedRecords(*db, where);
    if (!rows)
        return std::nullopt;
    MetaDataMap result;
    // A line per row only when it is written: a library's whole table would
    // otherwise be put in words for nothing.
    const bool debugLines = ZVLogger::debugLinesWanted();
    for (const ZVSyncFileMetaDataPtr &row : *rows) {
        if (!row || row->uniPath().isEmpty())
            continue;
        if (debugLines)
            logSync(QStringLiteral("read %1").arg(row->description()));
        result.insert(ZVSyncFile::lowerUniPathForUniPath(row->uniPath()), row);
    }
    return result;
}

void ZVSyncLocalDevice::getMetaDataWithFileTypeWhereCompletion(qint64 fileType, const ZVDBCondition &where,
                                                               MetaDataCompletion completion)
{
    runThenAnswerOnMain([this, fileType, where] { return metaDataWithFileTypeWhere(fileType, where); },
                        std::move(completion));
}

void ZVSyncLocalDevice::getMetaDataWithFileTypeCompletion(qint64 fileType, MetaDataCompletion completion)
{
    getMetaDataWithFileTypeWhereCompletion(fileType, ZVDBCondition(), std::move(completion));
}

std::optional<ZVSyncDevice::MetaDataMap> ZVSyncLocalDevice::metaDataWithFileTypeUniPath(qint64 fileType,
                                                                                        const QString &uniPath)
{
    if (uniPath.isEmpty())
        return metaDataWithFileTypeWhere(fileType, ZVDBCondition());
    const QString key = ZVSyncFile::lowerUniPathForUniPath(uniPath);
    // The letter case of a stored uniPath is the one it was found in; a row is
    // the uniPath's when its normalised form is the same. SQLite folds ASCII
    // letters only, so the bound, case-blind comparison finds every row of a
    // plain-ASCII key and the rest is checked here.
    bool asciiOnly = true;
    for (const QChar c : uniPath)
        asciiOnly = asciiOnly && c.unicode() < 0x80;
    const ZVDBCondition where =
        asciiOnly ? ZVDBCondition(QStringLiteral("uniPath = ? COLLATE NOCASE"), {uniPath}) : ZVDBCondition();
    std::optional<MetaDataMap> rows = metaDataWithFileTypeWhere(fileType, where);
    if (!rows)
        return rows;
    MetaDataMap result;
    if (rows->contains(key))
        result.insert(key, rows->value(key));
    return result;
}

void ZVSyncLocalDevice::getMetaDataWithFileTypeUniPathCompletion(qint64 fileType, const QString &uniPath,
                                                                 MetaDataCompletion completion)
{
    runThenAnswerOnMain([this, fileType, uniPath] { return metaDataWithFileTypeUniPath(fileType, uniPath); },
                        std::move(completion));
}

platform::Error ZVSyncLocalDevice::writeMetaDatas(const QList<ZVSyncFileMetaDataPtr> &metaDatas)
{
    // One write at a time per device: two writes of one new uniPath would
    // otherwise both find no row and store two.
    QMutexLocker writing(&m_writeLock);
    const std::shared_ptr<ZVDBModelConvertor> db = getConvertor();
    if (!db)
        return deviceError(ErrorStoreUnavailable, QStringLiteral("The metadata store cannot be opened."));
    // The rows as the last write left them, unless anything changed the
    // store since (a page's own write, another connection).
    RowsByKey rowsByKey;
    const std::shared_ptr<RowIndex> index = std::exchange(m_rowIndex, nullptr);
    const std::optional<std::pair<qint64, qint64>> marks = changeMarks(*db);
    if (index && marks && index->store.lock() == db && index->marks == *marks) {
        rowsByKey = std::move(index->rows);
    } else {
        const auto stored = storedRecords(*db);
        if (!stored)
            return deviceError(ErrorStoreUnavailable, QStringLiteral("The metadata store cannot be read."));
        for (const ZVSyncFileMetaDataPtr &row : *stored) {
            if (row && !row->uniPath().isEmpty())
                rowsByKey[ZVSyncFile::lowerUniPathForUniPath(row->uniPath())].append(row);
        }
    }

    platform::Error firstFailure;
    const auto fail = [&firstFailure](const QString &uniPath, const QString &statement) {
        logSync(QStringLiteral("%1 of \"%2\" failed").arg(statement, uniPath));
        if (firstFailure.isNull())
            firstFailure = deviceError(ErrorRowWriteFailed,
                                       QStringLiteral("The metadata of \"%1\" could not be stored.").arg(uniPath));
    };

    // Many rows go to disk in one commit: one at a time, each row waits for
    // its own sync to the disk (seconds for a few thousand).
    const bool inTransaction = metaDatas.size() > 1 && db->executeSQLs(QStringLiteral("BEGIN IMMEDIATE"));

    for (const ZVSyncFileMetaDataPtr &given : metaDatas) {
        if (!given || given->uniPath().isEmpty())
            continue;
        const QString key = ZVSyncFile::lowerUniPathForUniPath(given->uniPath());
        QList<ZVSyncFileMetaDataPtr> &rows = rowsByKey[key];
        // A row is only found through a non-empty identity: an empty one could
        // name no row, or every row without one.
        ZVSyncFileMetaDataPtr row;
        for (const ZVSyncFileMetaDataPtr &candidate : rows) {
            if (!candidate->local_uuid().isEmpty()) {
                row = candidate;
                break;
            }
        }

        if (given->isNoneMetaData()) {
            // Every row of the uniPath goes, also one without an identity,
            // which is removed through its row id.
            QList<ZVSyncFileMetaDataPtr> kept;
            for (const ZVSyncFileMetaDataPtr &candidate : rows) {
                const bool removed = candidate->local_uuid().isEmpty()
                                         ? db->zvdb_deleteFromTableWhere(&ZVSyncFileMetaDataRow::staticMetaObject,
                                                                         {QStringLiteral("autoincrement_id = ?"),
                                                                          {candidate->autoincrement_id()}})
                                         : db->zvdb_deleteModel(ZVSyncFileMetaDataRow::rowWithRecord(*candidate).get());
                logSync(QStringLiteral("delete %1 %2")
                            .arg(removed ? QStringLiteral("YES") : QStringLiteral("NO"), given->uniPath()));
                if (!removed) {
                    kept.append(candidate);
                    fail(given->uniPath(), QStringLiteral("delete"));
                }
            }
            rows = kept;
            continue;
        }

        const ZVSyncFileMetaDataPtr record = given->deepCopy();
        record->setRelatedFileDelTime(given->relatedFileDelTime());
        record->setWidth(given->width());
        record->setHeight(given->height());
        record->setTakenTime(given->takenTime());
        if (record->starred() == ZVSyncFileMetaData::StarredUnset)
            record->setStarred(row ? row->starred() : 0);
        if (record->rotation() == ZVSyncFileMetaData::RotationUnset)
            record->setRotation(row ? row->rotation() : 0);
        if (keepsStoredDeletionTime() && row && record->relatedFileDelTime() == 0 && row->relatedFileDelTime() > 0)
            record->setRelatedFileDelTime(row->relatedFileDelTime());

        if (row) {
            record->setLocal_uuid(row->local_uuid());
            record->setAutoincrement_id(row->autoincrement_id());
            const bool updated = db->zvdb_updateModel(ZVSyncFileMetaDataRow::rowWithRecord(*record).get());
            logSync(QStringLiteral("update %1 %2")
                        .arg(updated ? QStringLiteral("YES") : QStringLiteral("NO"), given->uniPath()));
            if (updated)
                rows.replace(rows.indexOf(row), record);
            else
                fail(given->uniPath(), QStringLiteral("update"));
        } else {
            record->setLocal_uuid(QString());
            const ZVSyncFileMetaDataRowPtr inserting = ZVSyncFileMetaDataRow::rowWithRecord(*record);
            const bool inserted = db->zvdb_insertModel(inserting.get());
            record->setLocal_uuid(inserting->local_uuid());
            record->setAutoincrement_id(inserting->autoincrement_id());
            logSync(QStringLiteral("insert %1 %2")
                        .arg(inserted ? QStringLiteral("YES") : QStringLiteral("NO"), given->uniPath()));
            if (inserted)
                rows.prepend(record);
            else
                fail(given->uniPath(), QStringLiteral("insert"));
        }
    }
    if (inTransaction && !db->executeSQLs(QStringLiteral("COMMIT"))) {
        db->executeSQLs(QStringLiteral("ROLLBACK"));
        return deviceError(ErrorRowWriteFailed, QStringLiteral("The metadata could not be stored."));
    }
    // Kept only when every row that was written is known to be stored.
    if (firstFailure.isNull()) {
        if (const std::optional<std::pair<qint64, qint64>> after = changeMarks(*db))
            m_rowIndex = std::make_shared<RowIndex>(RowIndex{db, *after, std::move(rowsByKey)});
    }
    return firstFailure;
}

namespace {

// The folders a run has swept of leftovers so far; a new run starts afresh.
struct SweptFolders
{
    QMutex mutex;
    QSet<QString> folders;
};

SweptFolders &sweptFolders()
{
    static SweptFolders swept;
    return swept;
}

// Removes from the folder alone (nothing below it is entered) what writes of
// a killed run left there: the copy sink's partials and the atomic writer's
// temporaries that no write holds.
int removeLeftoversIn(const QString &folder)
{
    int removed = platform::AtomicFile::removeStaleTemporariesIn(folder);
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return removed;
    DIR *entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return removed;
    }
    QList<QByteArray> partials;
    QList<QByteArray> asides;
    while (const dirent *entry = ::readdir(entries)) {
        if (ZVLocalFileSink::isTemporaryName(QByteArrayView(entry->d_name)))
            partials.append(QByteArray(entry->d_name));
        else if (platform::FilePlacement::isAsideName(QByteArrayView(entry->d_name)))
            asides.append(QByteArray(entry->d_name));
    }
    for (const QByteArray &name : std::as_const(partials)) {
        if (ZVLocalFileSink::removeIfUnheld(::dirfd(entries), name))
            ++removed;
    }
    // What a stopped move set aside goes back to its name.
    for (const QByteArray &name : std::as_const(asides))
        platform::FilePlacement::recoverAside(::dirfd(entries), name);
    ::closedir(entries);
    return removed;
}

// Before a run's first write into a folder of the library (a photo's album
// folder, where a conflict copy goes too), the leftovers a killed run left
// there go. A run that writes nothing reads no folder for them, whatever
// the size of the library.
void removeLeftoversBeforeFirstWriteInto(const QString &folder)
{
    {
        SweptFolders &swept = sweptFolders();
        const QMutexLocker lock(&swept.mutex);
        if (swept.folders.contains(folder))
            return;
        swept.folders.insert(folder);
    }
    if (const int removed = removeLeftoversIn(folder))
        logSync(QStringLiteral("removed %1 leftover temporaries from %2").arg(removed).arg(folder));
}

} // namespace

void ZVSyncLocalDevice::sweepBeforeFirstWriteInto(const QString &folder)
{
    removeLeftoversBeforeFirstWriteInto(folder);
}

int ZVSyncLocalDevice::removeStaleWriteTemporaries() const
{
    const QString folder = deviceLocalDirPath();
    if (folder.isEmpty() || !NSStringIsDirectory::isDirectoryForPath(folder))
        return 0;
    // A new run sweeps each folder again before its first write there.
    {
        SweptFolders &swept = sweptFolders();
        const QMutexLocker lock(&swept.mutex);
        swept.folders.clear();
    }
    // The device's own files lie in its folder and the photo folder's top;
    // the album folders below are swept as the run writes into them.
    int removed = removeLeftoversIn(folder);
    const QString photos = fileTypeLocalDirPathWithWithFileType(ZVSyncFile::TypePhoto);
    if (!photos.isEmpty() && QDir::cleanPath(photos) != QDir::cleanPath(folder))
        removed += removeLeftoversIn(photos);
    if (removed > 0)
        logSync(QStringLiteral("removed %1 leftover temporaries from %2").arg(removed).arg(description()));
    return removed;
}

namespace {

// Whether no file of any type lies at the uniPath's place in the device:
// only a place that certainly does not exist counts; one that cannot be
// looked at (no permission, a refused path) does not.
bool isGoneFromDevice(const ZVSyncDevice &device, const QString &uniPath)
{
    const std::optional<QString> relative = ZVSyncFile::libraryRelativePathWithUniPath(uniPath);
    if (!relative || relative->isEmpty())
        return false;
    for (const qint64 type : {ZVSyncFile::TypePhoto, ZVSyncFile::TypeAudio, ZVSyncFile::TypeVideo}) {
        const QByteArray place =
            QFile::encodeName(device.fileTypeLocalDirPathWithWithFileType(type) + QLatin1Char('/') + *relative);
        struct stat st = {};
        if (::lstat(place.constData(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR))
            return false;
    }
    return true;
}

} // namespace

int ZVSyncLocalDevice::removeMetaDataOfGoneFiles(const QMap<QString, ZVSyncFilePtr> &listed)
{
    // A photo folder that is not there (a library on a disk not mounted now)
    // has lost nothing.
    if (!NSStringIsDirectory::isDirectoryForPath(fileTypeLocalDirPathWithWithFileType(ZVSyncFile::TypePhoto)))
        return 0;
    const std::optional<MetaDataMap> rows = metaDataWithFileTypeWhere(StoreFileType, ZVDBCondition());
    if (!rows)
        return 0;
    QList<ZVSyncFileMetaDataPtr> gone;
    for (auto it = rows->cbegin(); it != rows->cend(); ++it) {
        if (listed.contains(it.key()) || !isGoneFromDevice(*this, it.value()->uniPath()))
            continue;
        logSync(QStringLiteral("the file of %1 is gone; its metadata goes").arg(it.value()->uniPath()));
        gone.append(ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(it.value()->uniPath()));
    }
    if (gone.isEmpty())
        return 0;
    if (const platform::Error error = writeMetaDatas(gone)) {
        logSync(QStringLiteral("the metadata of gone files stays: %1").arg(error.description()));
        return 0;
    }
    return int(gone.size());
}

void ZVSyncLocalDevice::updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
    qint64, const QList<ZVSyncFileMetaDataPtr> &metaDatas, bool, ErrorCompletion completion)
{
    runThenAnswerOnMain([this, metaDatas] { return writeMetaDatas(metaDatas); }, std::move(completion));
}

QString ZVSyncLocalDevice::storedPathWithFile(const ZVSyncFilePtr &file) const
{
    return localAbsFilePathWithFile(file);
}

bool ZVSyncLocalDevice::isInsideStorage(const QString &path, qint64 fileType) const
{
    if (deviceLocalDirPath().isEmpty() || path.isEmpty())
        return false;
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (const bool inSDCard : {false, true}) {
        const QString storage = dirPathWithFileTypeInSDCard(fileType, inSDCard) + QLatin1Char('/');
        if (cleaned.startsWith(storage) && cleaned.size() > storage.size())
            return true;
    }
    return false;
}

void ZVSyncLocalDevice::moveFilesWithFilesToDirPathCompletion(const ZVSyncFileList &files, const QString &dirPath,
                                                              MoveCompletion completion)
{
    platform::Dispatch::global([this, files, dirPath, completion = std::move(completion)] {
        MoveResultMap results;
        QList<QPair<QString, QDateTime>> purged;
        for (const ZVSyncFilePtr &file : files) {
            if (!file)
                continue;
            auto result = std::make_shared<ZVSyncFileMoveResult>();
            result->setSrcSyncFile(file);
            results.insert(file->uniPath(), result);

            const QString name = NSStringZVPath::lastPathComponent(file->uniPath());
            const QString target = QDir::cleanPath(dirPath + QLatin1Char('/') + name);
            // Both ends of a move lie in this device's folders: a library
            // move never takes a photo out of the library or brings one in.
            if (!NSStringZVPath::isSafeFileName(name) || !isInsideStorage(target, file->type()) ||
                !isInsideStorage(file->localAbsPath(), file->type())) {
                logSync(QStringLiteral("refusing to move \"%1\" to \"%2\"").arg(file->localAbsPath(), target));
                continue;
            }
            const QString parent = QFileInfo(target).absolutePath();
            if (!NSStringIsDirectory::isDirectoryForPath(parent) && !createDetailFolderWithPath(parent))
                continue;
            // QFile::rename never replaces an existing file: a taken name
            // fails and the photo stays where it was.
            if (!QFile::rename(file->localAbsPath(), target)) {
                logSync(QStringLiteral("move of \"%1\" to \"%2\" failed").arg(file->localAbsPath(), target));
                continue;
            }
            const ZVSyncFilePtr moved = ZVSyncFile::localFileWithLocalAbsPath(target);
            if (moved && !carryMetaDataFromTo(file->uniPath(), moved->uniPath())) {
                // The star and rotation could not follow: the photo goes back
                // rather than lose them.
                if (QFile::rename(target, file->localAbsPath()))
                    continue;
                logSync(QStringLiteral("\"%1\" could not be put back").arg(target));
            }
            result->setIsSuccess(true);
            result->setDstSyncFile(moved);
            purged.append({file->uniPath(), file->modifiedDate()});
        }
        const QString uuid = deviceUUID();
        for (const auto &[uniPath, date] : purged)
            ZVThumbnailCacheCenter::sharedInstance().purgeCacheThumbnailWithPathWithFiledate(uuid, uniPath, date);
        platform::Dispatch::main([completion, results] {
            if (completion)
                completion(results);
        });
    });
}

bool ZVSyncLocalDevice::carryMetaDataFromTo(const QString &fromUniPath, const QString &toUniPath)
{
    if (ZVSyncFile::lowerUniPathForUniPath(fromUniPath) == ZVSyncFile::lowerUniPathForUniPath(toUniPath))
        return true;
    const std::optional<MetaDataMap> found = metaDataWithFileTypeUniPath(StoreFileType, fromUniPath);
    if (!found)
        return false;
    if (found->isEmpty())
        return true;
    const ZVSyncFileMetaDataPtr stored = found->first();
    const ZVSyncFileMetaDataPtr carried = stored->deepCopy();
    carried->setUniPath(toUniPath);
    carried->setRelatedFileDelTime(stored->relatedFileDelTime());
    carried->setWidth(stored->width());
    carried->setHeight(stored->height());
    carried->setTakenTime(stored->takenTime());
    if (writeMetaDatas({carried}))
        return false;
    // The old row is dropped only once the new one is stored.
    if (writeMetaDatas({ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(fromUniPath)}))
        logSync(QStringLiteral("the old metadata row of \"%1\" stays").arg(fromUniPath));
    return true;
}

void ZVSyncLocalDevice::moveFileWithFileToDeviceSuccessFailure(const ZVSyncFilePtr &file, ZVSyncDevice *device,
                                                               VoidBlock success, FailureBlock failure)
{
    if (!device) {
        failOnMain(failure, deviceError(ErrorRefusedPath, QStringLiteral("No device to move to.")));
        return;
    }
    device->uploadFileWithFileFromDeviceSuccessFailure(
        file, this,
        [this, file, success, failure](const ZVSyncFilePtr &) {
            deleteFileWithFileSuccessFailure(
                file,
                [success](const ZVSyncFilePtr &) {
                    if (success)
                        success();
                },
                failure);
        },
        failure);
}

void ZVSyncLocalDevice::downloadFileWithFileSuccessFailure(const ZVSyncFilePtr &file, DataSuccessBlock success,
                                                           FailureBlock failure)
{
    platform::Dispatch::global([this, file, success = std::move(success), failure = std::move(failure)] {
        const QString path = storedPathWithFile(file);
        const std::optional<QByteArray> bytes = readWholeFile(path);
        platform::Dispatch::main([bytes, path, success, failure] {
            if (bytes) {
                if (success)
                    success(*bytes);
            } else if (failure) {
                failure(path.isEmpty() ? deviceError(ErrorRefusedPath, QStringLiteral("The file has no place here."))
                                       : platform::Error());
            }
        });
    });
}

// The bytes go whole and flushed under a temporary name first, then take
// the place with a rename that never replaces.
QString ZVSyncLocalDevice::writeBytesAtPlaceOfFile(const ZVSyncFilePtr &file, const QByteArray &bytes,
                                                   platform::Error *error) const
{
    const QString path = localAbsFilePathWithFile(file);
    if (path.isEmpty()) {
        *error = deviceError(ErrorRefusedPath, QStringLiteral("The file has no place here."));
        return QString();
    }
    // The library holds no name that leaves the library's file writer no
    // room for its temporary beside it.
    if (!platform::AtomicFile::hasRoomForTemporary(QFileInfo(path).fileName())) {
        *error = platform::FolderMaker::posixError(ENAMETOOLONG, path);
        return QString();
    }
    const QString folder = QFileInfo(path).absolutePath();
    createDetailFolderWithPath(folder);
    removeLeftoversBeforeFirstWriteInto(folder);
    // Whole under a temporary name first, then placed with a rename that
    // never replaces: a file saved at the name after the run looked stays,
    // and the write fails naming it.
    std::unique_ptr<ZVByteSink> sink = ZVLocalFileSink::open(path, false, QDateTime(), error);
    if (!sink)
        return QString();
    if (!sink->write(bytes.constData(), bytes.size(), error))
        return QString();
    if (::fdatasync(sink->nativeDescriptor()) != 0) {
        *error = platform::FolderMaker::posixError(errno, path);
        return QString();
    }
    if (!sink->commit(error)) {
        if (error->domain() == ZVDeviceError::Domain && error->code() == ZVDeviceError::AlreadyExists)
            *error = standingThereError(path);
        return QString();
    }
    notePlacedUnflushed(folder);
    return path;
}

std::optional<ZVSyncFilePtr> ZVSyncLocalDevice::placeDownloadedFile(const ZVSyncFilePtr &file,
                                                                    const QString &downloaded,
                                                                    platform::Error *error) const
{
    const QString path = localAbsFilePathWithFile(file);
    if (path.isEmpty()) {
        *error = deviceError(ErrorRefusedPath, QStringLiteral("The file has no place here."));
        return std::nullopt;
    }
    const QString folder = QFileInfo(path).absolutePath();
    createDetailFolderWithPath(folder);
    removeLeftoversBeforeFirstWriteInto(folder);
    // The library holds no name that leaves its file writer no room for a
    // temporary beside it: such a file goes through that writer, which
    // refuses it as it always has.
    const QString name = QFileInfo(path).fileName();
    const bool heldName = platform::AtomicFile::hasRoomForTemporary(name);
    const Placing placing =
        heldName ? moveIntoPlace(QFile::encodeName(downloaded), QFile::encodeName(path)) : Placing::NotMovable;
    switch (placing) {
    case Placing::Done:
        notePlacedUnflushed(folder);
        break;
    case Placing::NotMovable: {
        // Another file system, or a name for the writer to judge: the bytes
        // are written here anew, and, as a move would, never over a file
        // already there (an empty one excepted).
        const QByteArray place = QFile::encodeName(path);
        struct stat there = {};
        if (::lstat(place.constData(), &there) == 0 && !clearEmptyFile(place)) {
            *error = standingThereError(path);
            return std::nullopt;
        }
        if (heldName) {
            // The copy takes the name only while it is free: a file saved
            // there meanwhile stays.
            if (!moveAcrossDisks(QFile::encodeName(downloaded), place)) {
                *error = placingError(errno, path, downloaded);
                return std::nullopt;
            }
            break;
        }
        const std::optional<QByteArray> bytes = readWholeFile(downloaded);
        if (!bytes) {
            *error = platform::Error();
            return std::nullopt;
        }
        if (writeBytesAtPlaceOfFile(file, *bytes, error).isEmpty())
            return std::nullopt;
        break;
    }
    case Placing::Failed:
        *error = placingError(errno, path, downloaded);
        return std::nullopt;
    }
    logSync(QStringLiteral("copied \"%1\" to \"%2\"").arg(file->uniPath(), path));
    return ZVSyncFile::localFileWithLocalAbsPath(path);
}

void ZVSyncLocalDevice::notePlacedUnflushed(const QString &folder) const
{
    m_placedDisks.note(folder);
}

bool ZVSyncLocalDevice::hasUnflushedPlacedFiles() const
{
    return m_placedDisks.hasUnflushed();
}

bool ZVSyncLocalDevice::flushPlacedFiles(platform::Error *error)
{
    // One flush of the whole file system writes every placed photo and the
    // names it took, where one per photo waited on the disk each time. The
    // disk was kept from the first photo placed on it: a folder removed,
    // replaced or closed to reading since then neither skips the disk nor
    // fails its flush.
    platform::Error failed;
    if (m_placedDisks.flush(&failed))
        return true;
    // The run that placed the photos fails its record; the disk is tried
    // again before the next run's record.
    logSync(QStringLiteral("flushing the photos placed on the disk that holds \"%1\" failed: %2")
                .arg(failed.userInfo().value(platform::Error::FilePathKey).toString(), failed.localizedDescription()));
    if (error)
        *error = failed;
    return false;
}

void ZVSyncLocalDevice::checkFileWithFileSuccessFailure(const ZVSyncFilePtr &file, VoidBlock success,
                                                        FailureBlock failure)
{
    platform::Dispatch::global([this, file, success = std::move(success), failure = std::move(failure)] {
        const QString path = storedPathWithFile(file);
        // Why the file cannot be read, in the system's words: the user is
        // told which photo stayed behind and why.
        platform::Error unreadable = path.isEmpty()
                                         ? deviceError(ErrorRefusedPath, QStringLiteral("The file has no place here."))
                                         : platform::Error();
        if (!path.isEmpty()) {
            // A link at the photo's name (swapped in after the listing) is
            // the link itself, not the file it leads to: never sent.
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
            struct stat st = {};
            if (fd < 0 && errno == ELOOP)
                unreadable = standingThereError(path);
            else if (fd < 0 || ::fstat(fd, &st) != 0)
                unreadable = platform::FolderMaker::posixError(errno, path);
            else if (!S_ISREG(st.st_mode))
                unreadable = standingThereError(path);
            if (fd >= 0)
                ::close(fd);
        }
        platform::Dispatch::main([unreadable, success, failure] {
            if (unreadable.isNull()) {
                if (success)
                    success();
            } else if (failure) {
                failure(unreadable);
            }
        });
    });
}

void ZVSyncLocalDevice::uploadFileWithFileUsingDataSuccessFailure(const ZVSyncFilePtr &file, const QByteArray &data,
                                                                  FileSuccessBlock success, FailureBlock failure)
{
    platform::Dispatch::global([this, file, data, success = std::move(success), failure = std::move(failure)] {
        platform::Error error;
        // A file of the place is replaced; a folder (or anything else that
        // is not a file) standing there is not the sync's and stays.
        const QString place = file ? localAbsFilePathWithFile(file) : QString();
        struct stat there = {};
        if (!place.isEmpty() && ::lstat(QFile::encodeName(place).constData(), &there) == 0 && !S_ISREG(there.st_mode)) {
            logSync(QStringLiteral("\"%1\" is not a file; nothing written").arg(place));
            failOnMain(failure, standingThereError(place));
            return;
        }
        const QString path = writeBytesAtPlaceOfFile(file, data, &error);
        if (path.isEmpty()) {
            logSync(QStringLiteral("writing \"%1\" failed").arg(file ? file->uniPath() : QString()));
            failOnMain(failure, error);
            return;
        }
        const ZVSyncFilePtr copy = file->deepCopy();
        copy->setLocal_uuid(QString(QLatin1String("")));
        platform::Dispatch::main([path, file, copy, success] {
            setModificationTime(path, file->modifiedDate());
            if (success)
                success(copy);
        });
    });
}

void ZVSyncLocalDevice::uploadFileWithFileFromDeviceSuccessFailure(const ZVSyncFilePtr &file, ZVSyncDevice *device,
                                                                   FileSuccessBlock success, FailureBlock failure)
{
    if (!device) {
        failOnMain(failure, deviceError(ErrorRefusedPath, QStringLiteral("No device to copy from.")));
        return;
    }
    const auto readFailed = [failure](const platform::Error &error) {
        logSync(QStringLiteral("reading from the other device failed: %1").arg(error.description()));
        if (failure)
            failure(error);
    };
    // A phone's file goes straight from its download to its place here.
    if (auto *phone = qobject_cast<ZVSyncPhoneDevice *>(device)) {
        phone->downloadFileThenPlaceSuccessFailure(
            file,
            [this, file](const QString &downloaded, platform::Error *error) {
                const std::optional<ZVSyncFilePtr> placed = placeDownloadedFile(file, downloaded, error);
                if (!placed)
                    logSync(QStringLiteral("copying \"%1\" here failed").arg(file ? file->uniPath() : QString()));
                return placed;
            },
            std::move(success), readFailed);
        return;
    }
    device->downloadFileWithFileSuccessFailure(
        file,
        [this, file, success, failure](const QByteArray &bytes) {
            platform::Dispatch::global([this, file, bytes, success, failure] {
                platform::Error error;
                const QString path = writeBytesAtPlaceOfFile(file, bytes, &error);
                if (path.isEmpty()) {
                    logSync(QStringLiteral("copying \"%1\" here failed").arg(file ? file->uniPath() : QString()));
                    failOnMain(failure, error);
                    return;
                }
                const ZVSyncFilePtr scanned = ZVSyncFile::localFileWithLocalAbsPath(path);
                logSync(QStringLiteral("copied \"%1\" to \"%2\"").arg(file->uniPath(), path));
                platform::Dispatch::main([scanned, success] {
                    if (success)
                        success(scanned);
                });
            });
        },
        readFailed);
}

void ZVSyncLocalDevice::replaceFileWithFileFromPhoneSuccessFailure(const ZVSyncFilePtr &target,
                                                                   const ZVSyncFilePtr &source,
                                                                   ZVSyncPhoneDevice *phone, FileSuccessBlock success,
                                                                   FailureBlock failure)
{
    if (!phone || !target || !source) {
        failOnMain(failure, deviceError(ErrorRefusedPath, QStringLiteral("No device to copy from.")));
        return;
    }
    phone->downloadFileThenPlaceSuccessFailure(
        source,
        [this, target, source](const QString &downloaded, platform::Error *error) -> std::optional<ZVSyncFilePtr> {
            // The phone's version may hold the library's very bytes (its mode,
            // owner or times changed, or the same bytes were written again):
            // the library's file stays, and nothing goes into the bin.
            const QString current = localAbsFilePathWithFile(target);
            if (!current.isEmpty() && holdSameBytes(current, downloaded)) {
                logSync(QStringLiteral("\"%1\" holds the phone's bytes already").arg(target->uniPath()));
                return ZVSyncFile::localFileWithLocalAbsPath(current);
            }
            // A photo cut to nothing on the phone (a failed save, a crashed
            // editor) is no new version: the library's copy stays live.
            if (QFileInfo(downloaded).size() == 0) {
                logSync(QStringLiteral("the phone's \"%1\" is empty; the library's copy stays").arg(target->uniPath()));
                if (error)
                    *error = deviceError(ErrorEmptyOnPhone,
                                         QStringLiteral("The phone's copy is empty (0 bytes); the computer's copy "
                                                        "was left as it is."));
                return std::nullopt;
            }
            // The new version is whole on this disk: only now does the old
            // one make room for it.
            const std::optional<ZVSyncFilePtr> taken = ZVSyncGarbageDevice::sharedInstance()->takeInFile(target, error);
            if (!taken)
                return std::nullopt;
            const std::optional<ZVSyncFilePtr> placed = placeDownloadedFile(source, downloaded, error);
            if (!placed) {
                logSync(QStringLiteral("replacing \"%1\" here failed").arg(source->uniPath()));
                ZVSyncGarbageDevice::sharedInstance()->giveBackFile(*taken);
            }
            return placed;
        },
        std::move(success),
        [failure](const platform::Error &error) {
            logSync(QStringLiteral("reading from the other device failed: %1").arg(error.description()));
            if (failure)
                failure(error);
        });
}

void ZVSyncLocalDevice::deleteFileWithFileSuccessFailure(const ZVSyncFilePtr &file, FileSuccessBlock success,
                                                         FailureBlock failure)
{
    ZVSyncGarbageDevice::sharedInstance()->uploadFileWithFileSuccessFailure(file, std::move(success),
                                                                            std::move(failure));
}
