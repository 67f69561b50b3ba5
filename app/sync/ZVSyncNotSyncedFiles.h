#pragma once
// The photos a run left behind, each with why, and the one error that tells
// the user how many and for which reasons: this computer's disk or the
// phone's storage full, a name the photo library cannot hold, a name that
// differs from another photo's of the same folder only in letter case, any
// other failure to copy, or a run that ended before it came to them. The
// error (code -1220) is one of the run's post-process errors, so a run that
// left photos behind never ends as complete. Each such photo stays out of
// the record on the side that did not get it, so the next run tries it again.

#include "platform/Error.h"

#include <QList>
#include <QString>

#include <QVariantMap>
#include <utility>

enum class ZVSyncNotSyncedReason {
    ComputerDiskFull = 1,
    PhoneStorageFull = 2,
    NameNotHeld = 3,
    CaseClash = 4,
    CopyFailed = 5,
    NotReached = 6,
    // The file could not be read where it lies: the run left its path
    // alone on both sides.
    UnreadableOnComputer = 7,
    UnreadableOnPhone = 8,
    // A photo the last run synced is now empty (0 bytes) where it lies: no
    // deletion by the user, so the run left its path alone on both sides.
    EmptyOnComputer = 9,
    EmptyOnPhone = 10,
    // A folder (or another item that is not a photo) stands at the photo's
    // place on the side it would go to: the run left both alone.
    NameTakenByOtherKind = 12,
    // A file was saved at the photo's place on the side it would go to
    // after the run looked there: that file stays, and the next run takes
    // the photo up again.
    NameTakenMeanwhile = 13,
    // What was to go into the phone's trash or the computer's bin (an old
    // version, a deleted photo's copy) could not go there: the trash or
    // the bin took nothing, and the run left it where it was.
    PhoneTrashRefused = 20,
    BinRefused = 21,
    // A push (which carries one side's change without listing the other)
    // found the other side's copy changed since the last sync: it left both
    // as they are for a full sync, which compares both sides.
    ChangedOnComputerSinceLastSync = 22,
    ChangedOnPhoneSinceLastSync = 23,
};

struct ZVSyncNotSyncedFile
{
    ZVSyncNotSyncedFile() = default;
    ZVSyncNotSyncedFile(QString path, ZVSyncNotSyncedReason why, QString what = {})
        : uniPath(std::move(path)), reason(why), detail(std::move(what))
    {}

    // The photo's uniPath as found, in its own letter case.
    QString uniPath;
    ZVSyncNotSyncedReason reason = ZVSyncNotSyncedReason::CopyFailed;
    // What the system said, where it tells more than the reason (why a file
    // could not be read); shown after the photo's name.
    QString detail;
};

namespace ZVSyncNotSynced {

// User-info keys of the error: the number of photos, and a list of maps
// {"uniPath": text, "reason": number of ZVSyncNotSyncedReason, "detail": text
// when there is one}.
inline const QString CountUserInfoKey = QStringLiteral("ZVSyncNotSyncedCountUserInfoKey");
inline const QString FilesUserInfoKey = QStringLiteral("ZVSyncNotSyncedFilesUserInfoKey");

// Why a file or metadata step failed with the device's error: a full disk
// is told by the side that answered it (the computer's own writes, or the
// phone's storage), a refused or too long name by its code; anything else
// is a failure to copy.
ZVSyncNotSyncedReason reasonOfError(const platform::Error &error);

// A photo a failed step left behind: its reason by reasonOfError, and for
// a failure to copy what the system said of it (the other reasons say why
// in their own line).
ZVSyncNotSyncedFile fileOfFailure(const QString &uniPath, const platform::Error &error);

// The error of a push's step left undone because the other side's copy
// changed since the last sync, on this computer or on the phone.
platform::Error changedSinceLastSyncError(bool onComputer);

// The run's error for these photos, its description naming the count and
// each reason (with a few of the photos' names); null for an empty list.
platform::Error errorWithFiles(const QList<ZVSyncNotSyncedFile> &files);

// The photo count of such an error; 0 for any other error.
qint64 countOfError(const platform::Error &error);

// Of a complete notification's user info: the not-synced error among its
// errors, or null.
platform::Error errorOfUserInfo(const QVariantMap &userInfo);

// A short line for the status strip ("3 photos not synced"); empty for 0.
QString shortMessageWithCount(qint64 count);

} // namespace ZVSyncNotSynced
