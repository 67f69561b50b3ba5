#include "sync/ZVSyncGarbageDevice.h"

#include "Categories/NSFileManager+MD5.h"
#include "Categories/NSFileManager+UniquePath.h"
#include "Utils/ZVLogger.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/Dispatch.h"
#include "platform/FolderMaker.h"
#include "platform/NotificationCenter.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncFileNoneMetaData.h"
#include "sync/ZVSyncMacDevice.h"
#include "zorviacore/ZVConfinedTree.h"
#include "zorviacore/ZVDeviceTransport.h"
#include "zorviacore/ZVPlacementHook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const qint64 StoreFileType = 1;

void logSync(const QString &message)
{
    ZVLogger::debug(QStringLiteral("[file_sync] ") + message);
}

double nowSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

platform::Error garbageError(qint64 code, const QString &description)
{
    return platform::Error::withDescription(ZVSyncLocalDevice::ErrorDomain, code, description);
}

void failOnMain(const ZVSyncDevice::FailureBlock &failure, const platform::Error &error)
{
    platform::Dispatch::main([failure, error] {
        if (failure)
            failure(error);
    });
}

// Moves a photo between the library and the bin, never over a file at the
// target. The two may lie on different file systems: the photo then leaves
// its name in one rename on its own disk, is copied and flushed, and only
// then is what it left removed. With a judge, what the move took is judged
// first and goes back when the judge does not expect it (see
// ZVConfinedTree::moveAt). Not moved, with the errno, when the photo stayed.
platform::FilePlacement::MoveResult movePhoto(const QString &from, const QString &to,
                                              const platform::FilePlacement::Judge &judge = {})
{
    const QFileInfo source(from);
    const QFileInfo target(to);
    const ZVConfinedTree::Fd fromDir(
        ::open(QFile::encodeName(source.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const ZVConfinedTree::Fd toDir(fromDir.isValid() ? ::open(QFile::encodeName(target.absolutePath()).constData(),
                                                              O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                                     : -1);
    platform::FilePlacement::MoveResult moved;
    if (!toDir.isValid()) {
        moved.error = errno;
        return moved;
    }
    const QByteArray fromLeaf = QFile::encodeName(source.fileName());
    const QByteArray toLeaf = QFile::encodeName(target.fileName());
    if (judge)
        return ZVConfinedTree::moveAt(fromDir.get(), fromLeaf, toDir.get(), toLeaf, judge);
    moved.moved = ZVConfinedTree::moveAt(fromDir.get(), fromLeaf, toDir.get(), toLeaf);
    moved.error = moved.moved ? 0 : errno;
    return moved;
}

// The identity hash of what a move set aside, under the photo's own name.
QString identityOfAside(const platform::FilePlacement::Aside &aside, const QString &name)
{
    const ZVConfinedTree::Fd fd(::openat(aside.dir, aside.hidden.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const std::optional<QByteArray> head = fd.isValid() ? ZVByteSource::readHead(fd.get(), 100) : std::nullopt;
    return head ? NSFileManagerMD5::getMD5WithFileNameSizeHead(name, qint64(aside.st.st_size), *head) : QString();
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

ZVSyncGarbageDevice *ZVSyncGarbageDevice::sharedInstance()
{
    static ZVSyncGarbageDevice *instance = new ZVSyncGarbageDevice();
    return instance;
}

ZVSyncGarbageDevice::ZVSyncGarbageDevice(QObject *parent) : ZVSyncLocalDevice(QStringLiteral("Garbage"), parent) {}

QString ZVSyncGarbageDevice::deviceWorkspacePath() const
{
    return deviceLocalDirPath();
}

QString ZVSyncGarbageDevice::storedPathWithFile(const ZVSyncFilePtr &file) const
{
    if (!file)
        return QString(QLatin1String(""));
    // A photo that came in under a numbered name is found by the path the
    // take-in answered; its uniPath alone would name the first photo of that
    // uniPath instead.
    if (isInsideStorage(file->localAbsPath(), file->type()))
        return QDir::cleanPath(QFileInfo(file->localAbsPath()).absoluteFilePath());
    return localAbsFilePathWithFile(file);
}

void ZVSyncGarbageDevice::uploadFileWithFileSuccessFailure(const ZVSyncFilePtr &file, FileSuccessBlock success,
                                                           FailureBlock failure)
{
    platform::Dispatch::global([this, file, success = std::move(success), failure = std::move(failure)] {
        platform::Error error;
        const std::optional<ZVSyncFilePtr> taken = takeInFile(file, &error);
        if (!taken) {
            failOnMain(failure, error);
            return;
        }
        platform::Dispatch::main([copy = *taken, success] {
            if (success)
                success(copy);
        });
    });
}

std::optional<ZVSyncFilePtr> ZVSyncGarbageDevice::takeInFile(const ZVSyncFilePtr &file, platform::Error *error)
{
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    // Both ends come from the uniPath, never from the file's own path:
    // only a photo of the library can come in, only into the bin.
    const QString source = file ? library->localAbsFilePathWithFile(file) : QString();
    const QString firstTarget = file ? localAbsFilePathWithFile(file) : QString();
    if (source.isEmpty() || firstTarget.isEmpty()) {
        *error = garbageError(ErrorRefusedPath, QStringLiteral("The photo has no place here."));
        return std::nullopt;
    }
    // A bin folder that cannot be made is named with the system's reason,
    // not taken for a photo that is missing.
    const QString binFolder = QFileInfo(firstTarget).absolutePath();
    if (const int made = platform::FolderMaker::makePath(binFolder); made != 0) {
        const QString reason = errnoText(made);
        logSync(QStringLiteral("the bin's folder \"%1\" could not be made: %2").arg(binFolder, reason));
        *error = garbageError(ErrorBinRefused,
                              QStringLiteral("The bin's folder “%1” could not be made: %2").arg(binFolder, reason));
        return std::nullopt;
    }
    const QFileInfo targetInfo(firstTarget);
    const QString target = targetInfo.exists() && !targetInfo.isDir()
                               ? NSFileManagerUniquePath::uniquePathWithAttemptPathRequireDirUnique(firstTarget, false)
                               : firstTarget;
    // What the move takes is judged before it goes anywhere: a folder, a
    // link or a fifo is not the sync's, and a file of another identity than
    // the one the run looked at was saved since; either goes back to its
    // name (or beside it, when a save took the name meanwhile).
    sweepBeforeFirstWriteInto(QFileInfo(source).absolutePath());
    ZVPlacementHook::call(ZVPlacementMoment::BeforeSetAside, source);
    const QString name = QFileInfo(source).fileName();
    const QString expected = file->checksum();
    bool otherKind = false;
    const auto judge = [&](const platform::FilePlacement::Aside &aside) {
        ZVPlacementHook::call(ZVPlacementMoment::AfterSetAside, source);
        if (!S_ISREG(aside.st.st_mode)) {
            otherKind = true;
            return false;
        }
        return expected.isEmpty() || identityOfAside(aside, name).compare(expected, Qt::CaseInsensitive) == 0;
    };
    if (const platform::FilePlacement::MoveResult moved = movePhoto(source, target, judge); moved.unexpected) {
        const QString keptAs = QFile::decodeName(moved.keptAs);
        logSync(QStringLiteral("\"%1\" changed since the sync looked and stays%2")
                    .arg(source, keptAs == name || keptAs.isEmpty() ? QString() : QStringLiteral(" as ") + keptAs));
        *error = otherKind
                     ? garbageError(ErrorNameTakenByOtherKind,
                                    QStringLiteral("A folder or another item that is not a photo is named \"%1\" in "
                                                   "the library; it was left as it is.")
                                        .arg(name))
                     : garbageError(ErrorWriteFailed,
                                    QStringLiteral("\"%1\" changed in the library since the sync looked at it; it "
                                                   "was left as it is.")
                                        .arg(keptAs.isEmpty() ? name : keptAs));
        return std::nullopt;
    } else if (!moved) {
        errno = moved.error;
        const QString reason = errnoText(errno);
        logSync(QStringLiteral("moving \"%1\" into the bin failed: %2").arg(source, reason));
        *error = garbageError(ErrorWriteFailed, reason);
        return std::nullopt;
    }
    logSync(QStringLiteral("moved \"%1\" into the bin at \"%2\"").arg(source, target));
    const QDateTime now = QDateTime::currentDateTime();
    {
        QFile moved(target);
        // Linux file systems rarely let a birth time be set; the record's
        // deletion time below is the one that counts.
        if (moved.open(QIODevice::ReadWrite))
            moved.setFileTime(now, QFileDevice::FileBirthTime);
    }
    ZVThumbnailCacheCenter::sharedInstance().purgeCacheThumbnailWithPathWithFiledate(deviceUUID(), file->uniPath(),
                                                                                     file->modifiedDate());
    const ZVSyncFilePtr copy = file->deepCopy();
    copy->setLocalAbsPath(target);

    // The record moves with the photo: into the bin's store first, and out
    // of the library's only once the bin holds it, so a failed write never
    // loses the star and rotation.
    const QString key = ZVSyncFile::lowerUniPathForUniPath(file->uniPath());
    const std::optional<MetaDataMap> found = library->metaDataWithFileTypeUniPath(StoreFileType, file->uniPath());
    ZVSyncFileMetaDataPtr record;
    const bool hadRecord = found && found->contains(key);
    if (hadRecord) {
        const ZVSyncFileMetaDataPtr stored = found->value(key);
        record = stored->deepCopy();
        record->setWidth(stored->width());
        record->setHeight(stored->height());
        record->setTakenTime(stored->takenTime());
    } else {
        record = std::make_shared<ZVSyncFileMetaData>();
        record->setUniPath(file->uniPath());
    }
    record->setLocal_uuid(QString(QLatin1String("")));
    record->setRelatedFileDelTime(nowSeconds());
    const platform::Error binWrite = writeMetaDatas({record});
    if (binWrite.isNull() && hadRecord) {
        const platform::Error libraryWrite =
            library->writeMetaDatas({ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(found->value(key)->uniPath())});
        if (!libraryWrite.isNull())
            logSync(
                QStringLiteral("the library row of \"%1\" stays: %2").arg(file->uniPath(), libraryWrite.description()));
    } else if (!binWrite.isNull()) {
        logSync(QStringLiteral("the record of \"%1\" stays in the library: %2")
                    .arg(file->uniPath(), binWrite.description()));
    }
    platform::Dispatch::main([this] {
        platform::NotificationCenter::defaultCenter().post(ChangedNotification, this,
                                                           {{ChangedFileTypeUserInfoKey, qint64(1)}});
    });
    return copy;
}

void ZVSyncGarbageDevice::deleteFileWithFileSuccessFailure(const ZVSyncFilePtr &file, FileSuccessBlock success,
                                                           FailureBlock failure)
{
    platform::Dispatch::global([this, file, success = std::move(success), failure = std::move(failure)] {
        const QString path = storedPathWithFile(file);
        const QFileInfo info(path);
        // One file, never a folder tree: a folder (or a link to one) at the
        // place is refused.
        if (path.isEmpty() || (info.isDir() && !info.isSymLink())) {
            failOnMain(failure, garbageError(ErrorRefusedPath, QStringLiteral("No photo of the bin is there.")));
            return;
        }
        QFile photo(path);
        if (!photo.remove()) {
            logSync(QStringLiteral("removing \"%1\" from the bin failed: %2").arg(path, photo.errorString()));
            failOnMain(failure, garbageError(ErrorWriteFailed, photo.errorString()));
            return;
        }
        logSync(QStringLiteral("removed \"%1\" from the bin").arg(path));
        ZVThumbnailCacheCenter::sharedInstance().purgeCacheThumbnailWithPathWithFiledate(deviceUUID(), file->uniPath(),
                                                                                         file->modifiedDate());
        platform::Dispatch::main([this, success] {
            platform::NotificationCenter::defaultCenter().post(DeleteForGarbageNotification, this);
            if (success)
                success(nullptr);
        });
    });
}

namespace {
// Moves a restored photo's record from the bin's store to the library's; the
// bin's row goes only once the library holds it. On the calling thread.
void carryRecordBack(ZVSyncGarbageDevice *bin, ZVSyncMacDevice *library, const QString &uniPath,
                     const QString &libraryUniPath)
{
    const QString key = ZVSyncFile::lowerUniPathForUniPath(uniPath);
    const std::optional<ZVSyncDevice::MetaDataMap> found = bin->metaDataWithFileTypeUniPath(StoreFileType, uniPath);
    if (!found || !found->contains(key))
        return;
    const ZVSyncFileMetaDataPtr stored = found->value(key);
    const ZVSyncFileMetaDataPtr record = stored->deepCopy();
    record->setUniPath(libraryUniPath);
    record->setWidth(stored->width());
    record->setHeight(stored->height());
    record->setTakenTime(stored->takenTime());
    record->setLocal_uuid(QString(QLatin1String("")));
    record->setRelatedFileDelTime(0);
    const platform::Error libraryWrite = library->writeMetaDatas({record});
    if (!libraryWrite.isNull()) {
        logSync(QStringLiteral("the record of \"%1\" stays in the bin: %2").arg(uniPath, libraryWrite.description()));
        return;
    }
    bin->writeMetaDatas({ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(stored->uniPath())});
}

} // namespace

bool ZVSyncGarbageDevice::giveBackFile(const ZVSyncFilePtr &taken)
{
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    const QString place = taken ? library->localAbsFilePathWithFile(taken) : QString();
    const QString inBin = taken ? storedPathWithFile(taken) : QString();
    if (place.isEmpty() || inBin.isEmpty())
        return false;
    // Never over a file that took the place meanwhile.
    if (!movePhoto(inBin, place)) {
        logSync(QStringLiteral("giving \"%1\" back to the library failed: %2").arg(inBin, errnoText(errno)));
        return false;
    }
    logSync(QStringLiteral("gave \"%1\" back to the library at \"%2\"").arg(inBin, place));
    carryRecordBack(this, library, taken->uniPath(), taken->uniPath());
    return true;
}

void ZVSyncGarbageDevice::resumeFileWithFileSuccessFailure(const ZVSyncFilePtr &file, FileSuccessBlock success,
                                                           FailureBlock failure)
{
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    // A photo now in the library at the same place is never written over:
    // the restored one takes the next free name there.
    ZVSyncFilePtr incoming = file;
    const QString place = file ? library->localAbsFilePathWithFile(file) : QString();
    if (!place.isEmpty() && QFileInfo::exists(place)) {
        const QString freePlace = NSFileManagerUniquePath::uniquePathWithAttemptPathRequireDirUnique(place, true);
        const QString uniPath = file->uniPath();
        incoming = file->deepCopy();
        incoming->setUniPath(uniPath.left(uniPath.lastIndexOf(QLatin1Char('/')) + 1) + QFileInfo(freePlace).fileName());
        incoming->setLocalAbsPath(storedPathWithFile(file));
    }
    library->uploadFileWithFileFromDeviceSuccessFailure(
        incoming, this,
        [this, library, file, success, failure](const ZVSyncFilePtr &restored) {
            deleteFileWithFileSuccessFailure(
                file,
                [this, library, file, restored, success](const ZVSyncFilePtr &) {
                    const QString uniPath = file->uniPath();
                    const QString libraryUniPath = restored ? restored->uniPath() : uniPath;
                    // Success is reported once the record is back in the
                    // library, so a reload right after sees its star.
                    platform::Dispatch::global([this, library, uniPath, libraryUniPath, restored, success] {
                        carryRecordBack(this, library, uniPath, libraryUniPath);
                        platform::Dispatch::main([restored, success] {
                            if (success)
                                success(restored);
                        });
                    });
                },
                failure);
        },
        failure);
}
