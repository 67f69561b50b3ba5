// The work of one step group on the devices: a single file step with its
// metadata tail, the two-sided replacement of a conflict, and the
// metadata-only group. Every path ends the group exactly once; every device
// answer arrives on the main queue and the next operation starts from it.

#include "Categories/NSFileManager+MD5.h"
#include "Categories/NSString+PathRename.h"
#include "Utils/ZVLogger.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncFileNoneMetaData.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncLocalDevice.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncNotSyncedFiles.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncStepGroup.h"
#include "sync/ZVSyncUnequalItem.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVConfinedTree.h"
#include "zorviacore/ZVDeviceError.h"

#include <QFile>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void logExec(const QString &message)
{
    ZVLogger::debug(QStringLiteral("[file_sync] ") + message);
}

platform::Error unknownError()
{
    return ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeUnknown);
}

// What a push's check of the other side's place answers: whether it holds
// what the last run recorded, whether anything stands there, and why it
// could not be told.
using PlaceAnswer = std::function<void(bool asRecorded, bool somethingThere, const platform::Error &error)>;

// Whether the library's place of the file's uniPath holds what the last
// run's record says it held: the recorded file, by the identity a listing
// gives it (as the full plan compares a listing with the record), or nothing
// when the record holds none. A folder or link there is neither. Answers on
// the main thread, with whether anything stands at the place.
void checkLibraryPlaceHoldsRecord(const ZVSyncFilePtr &file, const ZVSyncFilePtr &recorded, PlaceAnswer answer)
{
    platform::Dispatch::global([file, recorded, answer = std::move(answer)] {
        const QString place = file ? ZVSyncMacDevice::sharedInstance()->localAbsFilePathWithFile(file) : QString();
        struct stat there = {};
        const bool somethingThere =
            place.isEmpty() || ::lstat(QFile::encodeName(place).constData(), &there) == 0 || errno != ENOENT;
        bool asRecorded = false;
        if (!place.isEmpty() && !somethingThere) {
            asRecorded = !recorded;
        } else if (!place.isEmpty() && S_ISREG(there.st_mode) && recorded) {
            auto now = std::make_shared<ZVSyncFile>();
            now->setChecksum(NSFileManagerMD5::getMD5WithFilePath(place).value_or(QString()));
            asRecorded = ZVSyncFile::isSameWithEitherOther(now, recorded);
        }
        platform::Dispatch::main(
            [answer, asRecorded, somethingThere] { answer(asRecorded, somethingThere, platform::Error()); });
    });
}

// The same for the phone's place of the file's uniPath, looked at on the
// phone itself (a link there is not followed, nothing but a regular file is
// read). A place the phone cannot tell about answers its error.
void checkPhonePlaceHoldsRecord(const ZVSyncFilePtr &file, const ZVSyncFilePtr &recorded, PlaceAnswer answer)
{
    ZVSyncPhoneDevice::sharedInstance()->lookAtPlaceOfFileCompletion(
        file, [recorded, answer](unsigned type, const QString &hash, const platform::Error &error) {
            if (error) {
                answer(false, true, error);
                return;
            }
            bool asRecorded = type == 0 && !recorded;
            if (type == S_IFREG && recorded) {
                auto now = std::make_shared<ZVSyncFile>();
                now->setChecksum(hash);
                asRecorded = ZVSyncFile::isSameWithEitherOther(now, recorded);
            }
            answer(asRecorded, type != 0, platform::Error());
        });
}

// A push left a photo changed on both sides as it was: the full run that
// sees both and settles it (a change beats a deletion, two edits keep both)
// follows the push while sync starts by itself. Asked once per push.
void askFullRunAfterPush(const ZVSyncItemPtr &push)
{
    static std::weak_ptr<ZVSyncItem> asked;
    if (!push || asked.lock() == push)
        return;
    asked = push;
    ZVSynchManager *manager = ZVSynchManager::sharedManager();
    const ZVSyncItemPtr full =
        ZVSyncEqualItem::itemWithDevice1Device2FileType(push->device1(), push->device2(), push->fileType());
    if (manager->getStartTypeWithItem(full) == 1)
        manager->startSyncWithItemRealTimeEnableCompletion(full, true, nullptr);
}

// A new record for the path with the star and rotation of the metadata step
// (both 0 when it carries none) and the current time.
ZVSyncFileMetaDataPtr newRecordWithUniPath(const QString &uniPath, const ZVSyncStepPtr &metaDataStep)
{
    auto record = std::make_shared<ZVSyncFileMetaData>();
    record->setUniPath(uniPath);
    const ZVSyncFileMetaDataPtr from = metaDataStep ? metaDataStep->metaData() : nullptr;
    record->setStarred(from ? from->starred() : 0);
    record->setRotation(from ? from->rotation() : 0);
    return record;
}

void setRelatedFileFields(const ZVSyncFileMetaDataPtr &record, const ZVSyncFilePtr &file)
{
    const QDateTime created = file->createdDate();
    record->setRelatedFileCreateTime(created.isValid() ? double(created.toMSecsSinceEpoch()) / 1000.0 : 0);
    record->setRelatedFileChecksum(file->checksum());
    record->setRelatedFileSize(file->size());
}

// The uniPath a record for the group's path is written under: the file's own
// letter case when a file is known (the phone finds its files by it), else
// the group's path.
QString recordUniPath(const ZVSyncFilePtr &file, const QString &path)
{
    return file && !file->uniPath().isEmpty() ? file->uniPath() : path;
}

// The phone record of an upload, carrying the place of the library file to
// send: the phone spells the photo's path as it has it, and the library
// may spell it otherwise in letter case.
ZVSyncFilePtr sentFrom(const ZVSyncFilePtr &phoneRecord, const ZVSyncFilePtr &libraryFile)
{
    if (phoneRecord == libraryFile || phoneRecord->localAbsPath() == libraryFile->localAbsPath())
        return phoneRecord;
    const ZVSyncFilePtr record = phoneRecord->deepCopy();
    record->setLocalAbsPath(libraryFile->localAbsPath());
    return record;
}

// Sends the library's file to the phone under the record (the phone's
// upload sends the library file where the library's listing found it; a
// look at that place first makes sure there is one to read, without reading
// it twice). With keepReplacedInTrash the phone's file at that place goes to
// its trash once the new one is whole beside it, unless the phone keeps its
// whole content at keptCopyUniPath already.
void sendLibraryFileToPhone(const ZVSyncFilePtr &libraryFile, const ZVSyncFilePtr &phoneRecordOfFile,
                            ZVSyncDevice::FileSuccessBlock success, ZVSyncDevice::FailureBlock failure,
                            bool keepReplacedInTrash = false, const QString &keptCopyUniPath = QString())
{
    const ZVSyncFilePtr phoneRecord = sentFrom(phoneRecordOfFile, libraryFile);
    ZVSyncMacDevice::sharedInstance()->checkFileWithFileSuccessFailure(
        libraryFile,
        [phoneRecord, success, failure, keepReplacedInTrash, keptCopyUniPath] {
            ZVSyncPhoneDevice *phone = ZVSyncPhoneDevice::sharedInstance();
            if (keepReplacedInTrash)
                phone->replaceFileWithFileKeepingOldInTrashSuccessFailure(phoneRecord, success, failure,
                                                                          keptCopyUniPath);
            else
                phone->uploadFileWithFileSuccessFailure(phoneRecord, success, failure);
        },
        failure);
}

// Where a conflict keeps the phone's version, and the file each side already
// holds there (a run killed half-way through the same conflict made it).
struct ConflictCopy
{
    QString uniPath;
    ZVSyncFilePtr onMac;
    ZVSyncFilePtr onPhone;
};

// Whether the file may hold these bytes: its identity (name, size and first
// bytes) is theirs. Only a whole comparison tells that it does.
bool mayHoldBytes(const ZVSyncFilePtr &file, const QByteArray &bytes)
{
    return file && !file->checksum().isEmpty() &&
           file->checksum() ==
               NSFileManagerMD5::getMD5WithFileNameData(NSStringZVPath::lastPathComponent(file->uniPath()), bytes);
}

// The places a conflict may keep the phone's version in, best first: copies
// made before ("<name>_<digits>.<ext>") whose identity on every side that
// holds them is that of the bytes, then the first new name "_<seconds>"
// (counting up) that no side lists and nothing takes in the library. A copy
// made before is only used once its whole content proved to be the bytes
// (chooseConflictCopy); the new name always comes last. None when the path
// cannot be renamed or no new name is free.
std::optional<QList<ConflictCopy>>
conflictCopiesFor(const QString &uniPath, const QByteArray &bytes, const ZVSyncFileMap &mac, const ZVSyncFileMap &phone,
                  qint64 seconds, const std::function<bool(const QString &)> &takenInLibrary, platform::Error *error)
{
    QList<ConflictCopy> candidates;
    const QString marker = QStringLiteral("_ZVCONFLICTCOPY");
    const std::optional<QString> pattern = NSStringPathRename::renameWithPathDiffError(uniPath, marker, error);
    if (!pattern)
        return std::nullopt;
    const QString patternKey = ZVSyncFile::lowerUniPathForUniPath(*pattern);
    const qsizetype at = patternKey.lastIndexOf(marker.toLower());
    const QString head = patternKey.left(at) + QLatin1Char('_');
    const QString tail = patternKey.mid(at + marker.size());
    QSet<QString> seen;
    for (const ZVSyncFileMap *side : {&mac, &phone}) {
        for (auto it = side->lowerBound(head); it != side->cend() && it.key().startsWith(head); ++it) {
            const QString key = it.key();
            if (seen.contains(key) || !key.endsWith(tail) || key.size() <= head.size() + tail.size())
                continue;
            const QString digits = key.mid(head.size(), key.size() - head.size() - tail.size());
            if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
                continue;
            seen.insert(key);
            const ZVSyncFilePtr onMac = mac.value(key);
            const ZVSyncFilePtr onPhone = phone.value(key);
            if ((onMac && !mayHoldBytes(onMac, bytes)) || (onPhone && !mayHoldBytes(onPhone, bytes)))
                continue;
            candidates.append({onMac ? onMac->uniPath() : onPhone->uniPath(), onMac, onPhone});
        }
    }

    for (qint64 n = seconds; n < seconds + 1000; ++n) {
        const std::optional<QString> renamed =
            NSStringPathRename::renameWithPathDiffError(uniPath, QStringLiteral("_%1").arg(n), error);
        if (!renamed)
            return std::nullopt;
        const QString key = ZVSyncFile::lowerUniPathForUniPath(*renamed);
        if (!mac.contains(key) && !phone.contains(key) && !takenInLibrary(*renamed)) {
            candidates.append({*renamed, nullptr, nullptr});
            return candidates;
        }
    }
    return std::nullopt;
}

// Whether anything (a file the listing left out, a folder) stands at the
// library's place of the uniPath.
bool takenInLibrary(const QString &uniPath)
{
    auto record = std::make_shared<ZVSyncFile>();
    record->setUniPath(uniPath);
    record->setType(ZVSyncFile::TypePhoto);
    const QString path = ZVSyncMacDevice::sharedInstance()->localAbsFilePathWithFile(record);
    struct stat there = {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &there) == 0;
}

// Whether the file at the path holds exactly these bytes, read and compared
// in steps, so that an earlier copy of any size is never held whole beside
// them; false when it cannot be read or is no regular file.
bool fileHoldsBytes(const QString &path, const QByteArray &bytes)
{
    const ZVConfinedTree::Fd file(
        path.isEmpty() ? -1 : ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st = {};
    if (!file.isValid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != bytes.size())
        return false;
    QByteArray block(256 * 1024, Qt::Uninitialized);
    qint64 offset = 0;
    for (;;) {
        const ssize_t n = ::read(file.get(), block.data(), size_t(block.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0 && offset == bytes.size();
        // A file that grew since it was looked at holds other bytes.
        if (offset + n > bytes.size() || std::memcmp(block.constData(), bytes.constData() + offset, size_t(n)) != 0)
            return false;
        offset += n;
    }
}

// Hands `chosen` the first candidate whose files (on either side) hold the
// bytes whole: each such file is compared with them in steps; one that
// differs or cannot be read passes the turn to the next. The last candidate
// holds no file and is always taken.
void chooseConflictCopy(const std::shared_ptr<const QList<ConflictCopy>> &candidates, qsizetype index,
                        const QByteArray &bytes, const QPointer<ZVSyncStepGroup> &self,
                        const std::function<void(const ConflictCopy &)> &chosen)
{
    if (!self)
        return;
    const ConflictCopy &candidate = candidates->at(index);
    const auto next = [candidates, index, bytes, self, chosen] {
        chooseConflictCopy(candidates, index + 1, bytes, self, chosen);
    };
    const auto passOn = [candidate, next](const char *side) {
        logExec(QStringLiteral("%1's earlier copy %2 does not hold the phone's version")
                    .arg(QLatin1String(side), candidate.uniPath));
        next();
    };
    const auto checkPhone = [self, candidate, bytes, chosen, passOn] {
        if (!self)
            return;
        if (!candidate.onPhone) {
            chosen(candidate);
            return;
        }
        // Compared where it was downloaded to, off the main thread; nothing
        // is placed anywhere.
        ZVSyncPhoneDevice::sharedInstance()->downloadFileThenPlaceSuccessFailure(
            candidate.onPhone,
            [bytes](const QString &downloaded, platform::Error *) -> std::optional<ZVSyncFilePtr> {
                if (fileHoldsBytes(downloaded, bytes))
                    return ZVSyncFilePtr();
                return std::nullopt;
            },
            [self, candidate, chosen](const ZVSyncFilePtr &) {
                if (self)
                    chosen(candidate);
            },
            [self, passOn](const platform::Error &) {
                if (self)
                    passOn("the phone");
            });
    };
    if (!candidate.onMac) {
        checkPhone();
        return;
    }
    const QString onMac = ZVSyncMacDevice::sharedInstance()->localAbsFilePathWithFile(candidate.onMac);
    platform::Dispatch::global([onMac, bytes, self, checkPhone, passOn] {
        const bool same = fileHoldsBytes(onMac, bytes);
        platform::Dispatch::main([same, self, checkPhone, passOn] {
            if (!self)
                return;
            if (same)
                checkPhone();
            else
                passOn("the computer");
        });
    });
}

// The phone's record of a file sent from the library: the library file's
// identity under the phone's uniPath (the identity hashes the name in lower
// case, so it is the phone's as well).
ZVSyncFilePtr phoneRecordOf(const ZVSyncFilePtr &libraryFile, const QString &uniPath)
{
    const ZVSyncFilePtr record = libraryFile->deepCopy();
    record->setUniPath(uniPath);
    record->setLocalAbsPath(QString());
    record->setRemoteAbsPath(QString());
    record->setLocal_uuid(QString());
    return record;
}

// The library's file at the record's place as the library listing sees it,
// read off the main thread; null when it cannot be read.
void scanLibraryFile(const ZVSyncFilePtr &record, std::function<void(const ZVSyncFilePtr &)> done)
{
    const QString path = ZVSyncMacDevice::sharedInstance()->localAbsFilePathWithFile(record);
    platform::Dispatch::global([path, done = std::move(done)] {
        const ZVSyncFilePtr scanned = path.isEmpty() ? nullptr : ZVSyncFile::localFileWithLocalAbsPath(path);
        platform::Dispatch::main([scanned, done] { done(scanned); });
    });
}

} // namespace

ZVSyncFileMap ZVSyncStepGroup::filesBeforeSync(bool device1)
{
    const auto delegate = this->delegate();
    if (!delegate)
        return {};
    return (device1 ? delegate->stepGroupNeedFilesDict1BeforeSync(this)
                    : delegate->stepGroupNeedFilesDict2BeforeSync(this))
        .value_or(ZVSyncFileMap());
}

ZVSyncFilePtr ZVSyncStepGroup::fileBeforeSyncInDevice1(bool device1, const QString &path)
{
    const auto delegate = this->delegate();
    if (!delegate)
        return nullptr;
    const std::optional<ZVSyncFileMap> files =
        device1 ? delegate->stepGroupNeedFilesDict1BeforeSync(this) : delegate->stepGroupNeedFilesDict2BeforeSync(this);
    if (!files)
        return nullptr;
    return files->value(ZVSyncFile::lowerUniPathForUniPath(path));
}

ZVSyncDevice *ZVSyncStepGroup::chosenDeviceForMetaDataStep(const ZVSyncStepPtr &metaDataStep) const
{
    if (!m_item || !metaDataStep)
        return nullptr;
    ZVSyncDevice *device1 = m_item->device1();
    if (device1 && metaDataStep->effectedDeviceUUID() == device1->deviceUUID())
        return device1;
    return m_item->device2();
}

bool ZVSyncStepGroup::endIfCancelled()
{
    // Another phone bound in place of the run's: every phone operation of
    // this run would reach the wrong phone.
    const auto delegate = this->delegate();
    if (delegate && !delegate->stepGroupCanReachTheRunsPhone(this)) {
        logExec(QStringLiteral("the run's phone is no longer bound before %1").arg(m_uniPath));
        endLater([](ZVSyncStepGroup *group) {
            group->forceEndWithError(ZVDeviceError::errorWithCode(ZVDeviceError::PhoneGone));
        });
        return true;
    }
    if (!m_item || !m_item->cancel())
        return false;
    logExec(QStringLiteral("sync cancelled before %1").arg(m_uniPath));
    endLater([](ZVSyncStepGroup *group) {
        group->forceEndWithError(ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeStopped));
    });
    return true;
}

void ZVSyncStepGroup::failStepsWithError(const QList<ZVSyncStepPtr> &steps, const platform::Error &error)
{
    for (const ZVSyncStepPtr &step : steps) {
        if (step)
            step->setStatus(ZVSyncStepStatusFailure);
    }
    // Once the phone is gone every later phone operation fails the same way:
    // the run ends with the phone's error instead of failing group by group.
    if (error.code() == ZVDeviceError::PhoneGone)
        forceEndWithError(error);
    else
        endWithFailure(error);
}

void ZVSyncStepGroup::writeMetaDataThenEnd(ZVSyncDevice *device, const ZVSyncStepPtr &metaDataStep,
                                           const ZVSyncFileMetaDataPtr &record, bool report)
{
    if (!device || !record) {
        endLater([metaDataStep](ZVSyncStepGroup *group) { group->failStepsWithError({metaDataStep}, unknownError()); });
        return;
    }
    // The phone's metadata write answers success without a phone (the photo
    // page relies on that); a sync must not count it as written.
    auto *phone = qobject_cast<ZVSyncPhoneDevice *>(device);
    if (phone && !phone->client()) {
        endLater([metaDataStep](ZVSyncStepGroup *group) {
            group->failStepsWithError({metaDataStep}, ZVDeviceError::errorWithCode(ZVDeviceError::PhoneGone));
        });
        return;
    }
    logExec(QStringLiteral("write metadata %1 to %2").arg(record->description(), device->description()));
    const QPointer<ZVSyncStepGroup> self(this);
    device->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
        ZVSyncFile::TypePhoto, {record}, true, [self, metaDataStep, record, report](const platform::Error &error) {
            if (!self)
                return;
            if (error) {
                logExec(QStringLiteral("metadata write failed: %1").arg(error.description()));
                self->failStepsWithError({metaDataStep}, error);
                return;
            }
            metaDataStep->setStatus(ZVSyncStepStatusSuccess);
            if (report)
                self->notifyMetaDataUpdateWithStepMetaData(metaDataStep, record);
            self->didCompleteWithSuccess(true);
        });
}

void ZVSyncStepGroup::execSingleStepMetaDataStepPathCompletion(const ZVSyncStepPtr &fileStep,
                                                               const ZVSyncStepPtr &metaDataStep, const QString &path,
                                                               const std::function<void()> &)
{
    logExec(QStringLiteral("exec single step %1 on %2 for %3")
                .arg(ZVSyncStep::debugWordForType(fileStep->type()), fileStep->effectedDeviceUUID(), path));
    if (!m_item) {
        endLater([fileStep](ZVSyncStepGroup *group) { group->failStepsWithError({fileStep}, unknownError()); });
        return;
    }
    if (endIfCancelled())
        return;

    ZVSyncFilePtr targetFile;
    ZVSyncFilePtr sourceFile;
    if (m_item->kind() == ZVSyncItem::Kind::Unequal) {
        const auto unequal = std::static_pointer_cast<ZVSyncUnequalItem>(m_item);
        const ZVSyncFileList changed = unequal->changedFiles();
        const auto found = std::find_if(changed.begin(), changed.end(),
                                        [&](const ZVSyncFilePtr &file) { return file && file->uniPath() == path; });
        if (found != changed.end())
            targetFile = sourceFile = *found;
    } else {
        const bool local = fileStep->isEffectLocalDevice();
        targetFile = fileBeforeSyncInDevice1(local, path);
        sourceFile = fileBeforeSyncInDevice1(!local, path);
    }

    const qint64 type = fileStep->type();
    const bool needsTarget = type == ZVSyncStepTypeDel || type == ZVSyncStepTypeReplace;
    const bool needsSource = type == ZVSyncStepTypeAdd || type == ZVSyncStepTypeReplace;
    if (!(needsTarget || needsSource) || (needsTarget && !targetFile) || (needsSource && !sourceFile)) {
        // Without the files the step works on (no delegate, a path missing
        // from the lists) nothing is touched and the group fails.
        logExec(QStringLiteral("no file to %1 for %2").arg(ZVSyncStep::debugWordForType(type), path));
        endLater([fileStep](ZVSyncStepGroup *group) { group->failStepsWithError({fileStep}, unknownError()); });
        return;
    }

    const bool local = fileStep->isEffectLocalDevice();
    if (m_item->kind() == ZVSyncItem::Kind::Unequal && (local || needsTarget)) {
        // A push acts on one side's change alone, without a listing of the
        // other side: the other side's copy is touched (replaced, deleted,
        // or in the library written anew) only while it is what the last
        // run recorded. A copy changed since (edited, removed, or new) is
        // the other half of a change on both sides, which only a full run,
        // seeing both, settles; until then nothing of it goes into the bin
        // or the phone's trash.
        const ZVSyncFilePtr changed = targetFile ? targetFile : sourceFile;
        const ZVSyncFilePtr recorded = fileBeforeSyncInDevice1(local, path);
        // The phone deletes or replaces only the file it looks at here: the
        // one the record names (in the phone's own letter case, with the
        // phone's identity, which the trash move judges what it takes by),
        // which the look below finds there. Not when the library's photo is
        // not the one the record synced (a photo whose name differs from it
        // only in letter case, left out of the sync): the phone's photo is
        // not its.
        const ZVSyncFilePtr libraryRecord = fileBeforeSyncInDevice1(true, path);
        const bool recordedPair = changed && libraryRecord && libraryRecord->uniPath() == changed->uniPath();
        const ZVSyncFilePtr deleted = !local && needsTarget && recorded && recordedPair ? recorded : changed;
        const QPointer<ZVSyncStepGroup> self(this);
        const ZVSyncItemPtr push = m_item;
        PlaceAnswer judge = [self, push, fileStep, metaDataStep, path, changed, deleted,
                             local](bool asRecorded, bool somethingThere, const platform::Error &error) {
            if (!self)
                return;
            if (error) {
                logExec(QStringLiteral("%1 could not be looked at before the push: %2").arg(path, error.description()));
                self->failStepsWithError({fileStep}, error);
                return;
            }
            // A photo gone from both sides leaves its delete nothing to judge.
            if (asRecorded || (fileStep->type() == ZVSyncStepTypeDel && !somethingThere)) {
                if (local)
                    self->execLocalFileStep(fileStep, metaDataStep, path, changed, changed);
                else
                    self->execRemoteFileStep(fileStep, metaDataStep, deleted, changed);
                return;
            }
            logExec(QStringLiteral("%1 changed on the %2 since the last run: left for a full run")
                        .arg(path, local ? QStringLiteral("computer") : QStringLiteral("phone")));
            askFullRunAfterPush(push);
            self->failStepsWithError({fileStep}, ZVSyncNotSynced::changedSinceLastSyncError(local));
        };
        if (local)
            checkLibraryPlaceHoldsRecord(changed, recorded, std::move(judge));
        else
            checkPhonePlaceHoldsRecord(changed, recorded, std::move(judge));
        return;
    }
    if (local)
        execLocalFileStep(fileStep, metaDataStep, path, targetFile, sourceFile);
    else
        execRemoteFileStep(fileStep, metaDataStep, targetFile, sourceFile);
}

void ZVSyncStepGroup::execLocalFileStep(const ZVSyncStepPtr &fileStep, const ZVSyncStepPtr &metaDataStep,
                                        const QString &path, const ZVSyncFilePtr &targetFile,
                                        const ZVSyncFilePtr &sourceFile)
{
    fileStep->setStatus(ZVSyncStepStatusExecuting);
    if (fileStep->type() == ZVSyncStepTypeAdd) {
        uploadToLocalFromPhone(fileStep, metaDataStep, path, sourceFile);
        return;
    }
    const QPointer<ZVSyncStepGroup> self(this);
    const auto deleteFailed = [self, fileStep](const platform::Error &error) {
        if (!self)
            return;
        logExec(QStringLiteral("deleting on the computer failed: %1").arg(error.description()));
        fileStep->setStatus(ZVSyncStepStatusFailure);
        self->endWithFailure(error);
    };
    const QString deletedKey = ZVSyncFile::lowerUniPathForUniPath(targetFile->uniPath());
    if (fileStep->type() == ZVSyncStepTypeReplace) {
        uploadToLocalFromPhone(fileStep, metaDataStep, path, sourceFile, targetFile);
        return;
    }
    // A delete: the photo goes into the bin with its record.
    ZVSyncMacDevice::sharedInstance()->deleteFileWithFileSuccessFailure(
        targetFile,
        [self, fileStep, metaDataStep, path, targetFile, deletedKey](const ZVSyncFilePtr &) {
            if (!self)
                return;
            // Nothing is deleted on the phone: its listing (or its change
            // notice) found the name empty, and a file that stands there now
            // is a new photo the phone saved since.
            fileStep->setStatus(ZVSyncStepStatusSuccess);
            self->notifyDelFileWithStepPathFile(fileStep, deletedKey, targetFile);
            self->notifyPushSourceWithStepPathFile(fileStep, deletedKey, nullptr);
            logExec(QStringLiteral("metadata step after delete: %1")
                        .arg(metaDataStep ? metaDataStep->description() : QStringLiteral("(null)")));
            if (!metaDataStep) {
                self->didCompleteWithSuccess(true);
                return;
            }
            ZVSyncDevice *chosen = self->chosenDeviceForMetaDataStep(metaDataStep);
            if (chosen && chosen == self->m_item->device1()) {
                logExec(QStringLiteral("metadata of %1 goes into the bin").arg(path));
                self->writeMetaDataThenEnd(ZVSyncGarbageDevice::sharedInstance(), metaDataStep,
                                           newRecordWithUniPath(recordUniPath(targetFile, path), metaDataStep), true);
                return;
            }
            // Metadata toward the phone for a photo the phone no longer has:
            // the photo's record went into the bin with it, so there is
            // nothing left to write anywhere.
            logExec(QStringLiteral("metadata of deleted %1 not written to the phone").arg(path));
            metaDataStep->setStatus(ZVSyncStepStatusSuccess);
            self->didCompleteWithSuccess(true);
        },
        deleteFailed);
}

void ZVSyncStepGroup::uploadToLocalFromPhone(const ZVSyncStepPtr &fileStep, const ZVSyncStepPtr &metaDataStep,
                                             const QString &path, const ZVSyncFilePtr &sourceFile,
                                             const ZVSyncFilePtr &replacedFile)
{
    const QPointer<ZVSyncStepGroup> self(this);
    auto success = [self, fileStep, metaDataStep, path, sourceFile, replacedFile](const ZVSyncFilePtr &file) {
        if (!self)
            return;
        if (replacedFile)
            self->notifyDelFileWithStepPathFile(fileStep, ZVSyncFile::lowerUniPathForUniPath(replacedFile->uniPath()),
                                                replacedFile);
        fileStep->setStatus(ZVSyncStepStatusSuccess);
        self->notifyAddFileWithStepFile(fileStep, file);
        // The phone held what the library now holds, under its own name.
        if (file && sourceFile)
            self->notifyPushSourceWithStepPathFile(fileStep, sourceFile->uniPath(),
                                                   phoneRecordOf(file, sourceFile->uniPath()));
        self->localMetaDataTail(metaDataStep, recordUniPath(sourceFile, path));
    };
    auto failure = [self, fileStep](const platform::Error &error) {
        if (!self)
            return;
        logExec(QStringLiteral("copying to the computer failed: %1").arg(error.description()));
        self->failStepsWithError({fileStep}, error);
    };
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    if (replacedFile) {
        // The library's version goes to the bin only once the phone's is
        // whole on this computer: a phone that cannot hand it over leaves
        // the library as it was.
        library->replaceFileWithFileFromPhoneSuccessFailure(
            replacedFile, sourceFile, ZVSyncPhoneDevice::sharedInstance(), std::move(success), std::move(failure));
        return;
    }
    library->uploadFileWithFileFromDeviceSuccessFailure(sourceFile, ZVSyncPhoneDevice::sharedInstance(),
                                                        std::move(success), std::move(failure));
}

void ZVSyncStepGroup::localMetaDataTail(const ZVSyncStepPtr &metaDataStep, const QString &uniPath)
{
    if (!metaDataStep) {
        didCompleteWithSuccess(true);
        return;
    }
    writeMetaDataThenEnd(chosenDeviceForMetaDataStep(metaDataStep), metaDataStep,
                         newRecordWithUniPath(uniPath, metaDataStep), true);
}

void ZVSyncStepGroup::execRemoteFileStep(const ZVSyncStepPtr &fileStep, const ZVSyncStepPtr &metaDataStep,
                                         const ZVSyncFilePtr &targetFile, const ZVSyncFilePtr &sourceFile)
{
    const QPointer<ZVSyncStepGroup> self(this);
    auto *phone = ZVSyncPhoneDevice::sharedInstance();
    const auto failed = [self, fileStep](const platform::Error &error) {
        if (!self)
            return;
        logExec(QStringLiteral("phone-side step failed: %1").arg(error.description()));
        self->failStepsWithError({fileStep}, error);
    };
    const auto reportDeleted = [self, fileStep, targetFile] {
        self->notifyDelFileWithStepPathFile(fileStep, ZVSyncFile::lowerUniPathForUniPath(targetFile->uniPath()),
                                            targetFile);
    };

    switch (fileStep->type()) {
    case ZVSyncStepTypeAdd:
        sendLibraryFileToPhone(
            sourceFile, sourceFile,
            [self, fileStep, metaDataStep, sourceFile](const ZVSyncFilePtr &file) {
                if (!self)
                    return;
                fileStep->setStatus(ZVSyncStepStatusSuccess);
                self->notifyAddFileWithStepFile(fileStep, file);
                self->notifyPushSourceWithStepPathFile(fileStep, sourceFile->uniPath(), sourceFile);
                // The phone answers once the new file is in place under its
                // name, so its metadata follows at once.
                platform::Dispatch::main(
                    [self, metaDataStep, sourceFile] {
                        if (self)
                            self->phoneAddMetaDataTail(metaDataStep, sourceFile);
                    },
                    self);
            },
            failed);
        return;
    case ZVSyncStepTypeDel:
        phone->requireDeleteFileWithFileSuccessFailure(
            targetFile,
            [self, fileStep, metaDataStep, targetFile, reportDeleted] {
                if (!self)
                    return;
                fileStep->setStatus(ZVSyncStepStatusSuccess);
                reportDeleted();
                self->notifyPushSourceWithStepPathFile(fileStep, targetFile->uniPath(), nullptr);
                if (!metaDataStep) {
                    self->didCompleteWithSuccess(true);
                    return;
                }
                ZVSyncDevice *chosen = self->chosenDeviceForMetaDataStep(metaDataStep);
                if (chosen && chosen != self->m_item->device1()) {
                    // Metadata toward the phone for the photo it just deleted:
                    // its star went into the phone's trash with it, and the
                    // write could only fail on a photo that is gone, failing
                    // a delete that was done.
                    logExec(
                        QStringLiteral("metadata of deleted %1 not written to the phone").arg(targetFile->uniPath()));
                    metaDataStep->setStatus(ZVSyncStepStatusSuccess);
                    self->didCompleteWithSuccess(true);
                    return;
                }
                // The photo was deleted on the computer, which is why it went
                // from the phone: a row there would belong to no photo and
                // hand its star to the next photo of the path, so it goes.
                self->writeMetaDataThenEnd(chosen, metaDataStep,
                                           ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(targetFile->uniPath()),
                                           false);
            },
            failed);
        return;
    case ZVSyncStepTypeReplace:
        // The phone writes the library's version whole under a temporary
        // name beside its own; only then does its own go to its trash and
        // the new one take its place. A library file that cannot be read, a
        // transfer that fails or a trash that refuses the old version leaves
        // the phone's version where it is.
        sendLibraryFileToPhone(
            sourceFile, targetFile,
            [self, fileStep, metaDataStep, targetFile, sourceFile, reportDeleted](const ZVSyncFilePtr &) {
                if (!self)
                    return;
                reportDeleted();
                fileStep->setStatus(ZVSyncStepStatusSuccess);
                // The phone now holds the library's version at its own
                // path: recorded with the old version's identity, the next
                // edit on the computer would read as a change on both sides.
                self->notifyAddFileWithStepFile(fileStep, phoneRecordOf(sourceFile, targetFile->uniPath()));
                self->notifyPushSourceWithStepPathFile(fileStep, sourceFile->uniPath(), sourceFile);
                if (!metaDataStep) {
                    self->didCompleteWithSuccess(true);
                    return;
                }
                // Record f: the step's own record carries the sent
                // file's identity.
                ZVSyncFileMetaDataPtr record = metaDataStep->metaData();
                if (!record)
                    record = ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(targetFile->uniPath());
                setRelatedFileFields(record, sourceFile);
                self->writeMetaDataThenEnd(self->chosenDeviceForMetaDataStep(metaDataStep), metaDataStep, record,
                                           false);
            },
            failed, true);
        return;
    default:
        break;
    }
}

void ZVSyncStepGroup::phoneAddMetaDataTail(const ZVSyncStepPtr &metaDataStep, const ZVSyncFilePtr &sourceFile)
{
    auto record = newRecordWithUniPath(sourceFile->uniPath(), metaDataStep);
    setRelatedFileFields(record, sourceFile);
    if (metaDataStep) {
        // Record d.
        writeMetaDataThenEnd(chosenDeviceForMetaDataStep(metaDataStep), metaDataStep, record, false);
        return;
    }
    // Record e: the phone gets the star and rotation the library holds. The
    // photo is there, so the group succeeds whatever the write answers. Only
    // a set star (1) is a star; an unset one (-1) stars nothing.
    const ZVSyncFileMetaDataPtr source = sourceFile->metaData();
    record->setStarred(source && source->isStarred() ? 1 : 0);
    record->setRotation(source ? source->rotation() : ZVSyncFileMetaData::RotationUnset);
    const QPointer<ZVSyncStepGroup> self(this);
    ZVSyncPhoneDevice::sharedInstance()->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
        ZVSyncFile::TypePhoto, {record}, true, [self](const platform::Error &error) {
            if (error)
                logExec(QStringLiteral("phone metadata write: %1").arg(error.description()));
            if (self)
                self->didCompleteWithSuccess(true);
        });
}

void ZVSyncStepGroup::execReplaceBothSidesWithStepsMetaDataStep(const QList<ZVSyncStepPtr> &fileSteps,
                                                                const ZVSyncStepPtr &metaDataStep)
{
    logExec(QStringLiteral("exec two-sided replacement for %1").arg(m_uniPath));
    if (endIfCancelled())
        return;
    const ZVSyncStepPtr macStep = fileSteps.value(0)->isEffectLocalDevice() ? fileSteps.value(0) : fileSteps.value(1);
    const ZVSyncStepPtr phoneStep = macStep == fileSteps.value(0) ? fileSteps.value(1) : fileSteps.value(0);
    const ZVSyncFilePtr phoneFile = fileBeforeSyncInDevice1(false, m_uniPath);
    const ZVSyncFilePtr macFile = fileBeforeSyncInDevice1(true, m_uniPath);
    // Only one replacement per side makes a conflict; anything else (a plan
    // never builds it) and a side without its file fail without touching a
    // device.
    const bool wellFormed = m_item && macStep->isEffectLocalDevice() && !phoneStep->isEffectLocalDevice() &&
                            macStep->type() == ZVSyncStepTypeReplace && phoneStep->type() == ZVSyncStepTypeReplace;
    if (!wellFormed || !phoneFile || !macFile) {
        logExec(QStringLiteral("two-sided replacement of %1 cannot run").arg(m_uniPath));
        endLater([fileSteps](ZVSyncStepGroup *group) { group->failStepsWithError(fileSteps, unknownError()); });
        return;
    }

    const QPointer<ZVSyncStepGroup> self(this);
    auto *mac = ZVSyncMacDevice::sharedInstance();
    auto *phone = ZVSyncPhoneDevice::sharedInstance();
    const auto bothFailed = [self, fileSteps](const platform::Error &error) {
        if (!self)
            return;
        logExec(QStringLiteral("two-sided replacement failed: %1").arg(error.description()));
        self->failStepsWithError(fileSteps, error);
    };
    const auto phoneStepFailed = [self, phoneStep](const platform::Error &error) {
        if (!self)
            return;
        logExec(QStringLiteral("two-sided replacement, phone side failed: %1").arg(error.description()));
        self->failStepsWithError({phoneStep}, error);
    };

    // The phone's version is kept on both sides under a time-suffixed name;
    // then the computer's version takes the path on the phone. Every file
    // this puts on a side is reported, so the record of the run holds what
    // both sides hold.
    const auto finish = [self, macStep, phoneStep, metaDataStep, phoneFile, macFile,
                         phoneStepFailed](const QString &keptCopyUniPath) {
        if (!self)
            return;
        macStep->setStatus(ZVSyncStepStatusSuccess);
        if (const auto &hook = conflictOverwriteHook())
            hook(phoneFile->uniPath());
        // The computer's version is written whole beside the phone's file,
        // and whatever stands at the path then goes to the phone's trash, as
        // in a plain replace: nothing the phone holds is written over. Only
        // the very bytes kept in the copy above go without a trash copy; a
        // version the phone made since it was read differs from them.
        // The phone reads the library's file itself; it is only looked at
        // here.
        sendLibraryFileToPhone(
            macFile, phoneFile,
            [self, phoneStep, metaDataStep, phoneFile, macFile](const ZVSyncFilePtr &) {
                if (!self)
                    return;
                self->notifyDelFileWithStepPathFile(phoneStep, ZVSyncFile::lowerUniPathForUniPath(phoneFile->uniPath()),
                                                    phoneFile);
                phoneStep->setStatus(ZVSyncStepStatusSuccess);
                self->notifyAddFileWithStepFile(phoneStep, phoneRecordOf(macFile, phoneFile->uniPath()));
                if (metaDataStep && metaDataStep->metaData()) {
                    self->writeMetaDataThenEnd(self->chosenDeviceForMetaDataStep(metaDataStep), metaDataStep,
                                               metaDataStep->metaData(), false);
                    return;
                }
                self->didCompleteWithSuccess(true);
            },
            phoneStepFailed, true, keptCopyUniPath);
    };

    phone->downloadFileWithFileSuccessFailure(
        phoneFile,
        [self, mac, phone, macStep, phoneStep, phoneFile, bothFailed, finish](const QByteArray &phoneBytes) {
            if (!self)
                return;
            const qint64 seconds = platform::Clock::currentMSecsSinceEpoch() / 1000;
            platform::Error placeError;
            const std::optional<QList<ConflictCopy>> places =
                conflictCopiesFor(phoneFile->uniPath(), phoneBytes, self->filesBeforeSync(true),
                                  self->filesBeforeSync(false), seconds, takenInLibrary, &placeError);
            if (!places) {
                bothFailed(placeError ? placeError : unknownError());
                return;
            }
            const auto keepCopy = [self, mac, phone, macStep, phoneStep, phoneFile, phoneBytes, bothFailed,
                                   finish](const ConflictCopy &place) {
                if (!self)
                    return;
                // A copy placed by its new uniPath alone.
                const ZVSyncFilePtr copy = phoneFile->deepCopy();
                copy->setChecksum(QString(QLatin1String("")));
                copy->setUniPath(place.uniPath);
                copy->setLocalAbsPath(QString());
                copy->setRemoteAbsPath(QString());
                logExec(QStringLiteral("the phone's version of %1 is kept as %2%3")
                            .arg(phoneFile->uniPath(), place.uniPath,
                                 place.onMac || place.onPhone ? QStringLiteral(", made before") : QString()));
                const ZVSyncFilePtr onPhone = place.onPhone;
                const auto sendCopyToPhone = [self, phone, phoneStep, copy, onPhone, bothFailed,
                                              finish](const ZVSyncFilePtr &libraryCopy) {
                    if (!self)
                        return;
                    if (onPhone) {
                        finish(onPhone->uniPath());
                        return;
                    }
                    // Sent from the library's copy, to a name the phone
                    // listed nothing at.
                    phone->uploadFileWithFileSuccessFailure(
                        copy,
                        [self, phoneStep, copy, libraryCopy, finish](const ZVSyncFilePtr &) {
                            if (!self)
                                return;
                            if (libraryCopy)
                                self->notifyAddFileWithStepFile(phoneStep, phoneRecordOf(libraryCopy, copy->uniPath()));
                            finish(copy->uniPath());
                        },
                        bothFailed);
                };
                if (place.onMac) {
                    sendCopyToPhone(place.onMac);
                    return;
                }
                mac->uploadFileWithFileUsingDataSuccessFailure(
                    copy, phoneBytes,
                    [self, macStep, copy, sendCopyToPhone](const ZVSyncFilePtr &) {
                        if (!self)
                            return;
                        scanLibraryFile(copy, [self, macStep, sendCopyToPhone](const ZVSyncFilePtr &scanned) {
                            if (!self)
                                return;
                            if (scanned)
                                self->notifyAddFileWithStepFile(macStep, scanned);
                            sendCopyToPhone(scanned);
                        });
                    },
                    bothFailed);
            };
            chooseConflictCopy(std::make_shared<const QList<ConflictCopy>>(*places), 0, phoneBytes, self, keepCopy);
        },
        bothFailed);
}

void ZVSyncStepGroup::execMetaDataOnlyWithSteps(const QList<ZVSyncStepPtr> &metaDataSteps)
{
    logExec(QStringLiteral("exec metadata-only group for %1").arg(m_uniPath));
    const ZVSyncStepPtr metaDataStep = metaDataSteps.value(0);
    if (endIfCancelled())
        return;
    if (metaDataStep && metaDataStep->metaData() && m_item) {
        writeMetaDataThenEnd(chosenDeviceForMetaDataStep(metaDataStep), metaDataStep, metaDataStep->metaData(), true);
        return;
    }
    logExec(QStringLiteral("文件步骤是空==============end 数据异常"));
    endLater([metaDataStep](ZVSyncStepGroup *group) { group->failStepsWithError({metaDataStep}, unknownError()); });
}
