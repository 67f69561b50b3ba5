/*
 * Turns the failures of single photos into one sync error that a user can read and other code can
 * count. A failure is first mapped by its error's domain and code to a reason and paired with the
 * photo's uniPath, for some reasons with the system's own words too. The collected entries are
 * then grouped by reason into a description of several lines, and the count and the raw entries
 * travel beside it in the userInfo. The last functions go the other way: they recognise that
 * error, find it among a run's errors and shorten its count to a phrase.
 */
#include "sync/ZVSyncNotSyncedFiles.h"

#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncLocalDevice.h"
#include "sync/ZVSynchManager.h"

#include "platform/Localization.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVPhoneTrashError.h"

#include <QMap>
#include <cerrno>

namespace {

// Compared as text with an error's domain; the codes under it are read as this computer's errno
// values.
const QString PosixDomain = QStringLiteral("NSPOSIXErrorDomain");
// The push's own error, one code per side whose copy changed.
const QString ChangedSinceLastSyncDomain = QStringLiteral("ZVSyncChangedSinceLastSyncErrorDomain");
// These numbers mean something only together with the domain above: 1 and 2 are also codes of
// ZVSyncLocalDevice's own domain, for a store that cannot be opened and a row that cannot be
// written.
constexpr qint64 ChangedOnComputer = 1;
constexpr qint64 ChangedOnPhone = 2;
// Names shown per reason; the rest are counted.
constexpr int NamesShown = 3;

// The number is put in after platform::L has returned, so the text being looked up is the same for
// every count above one.
QString reasonLine(ZVSyncNotSyncedReason reason, qsizetype count)
{
    // One photo has a text of its own: "1 differs", not "1 differ".
    const bool one = count == 1;
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // reason that has no text yet.
    switch (reason) {
    case ZVSyncNotSyncedReason::ComputerDiskFull:
        return one ? platform::L(QStringLiteral("1 did not fit: this computer's disk is full."))
                   : platform::L(QStringLiteral("%1 did not fit: this computer's disk is full.")).arg(count);
    case ZVSyncNotSyncedReason::PhoneStorageFull:
        return one ? platform::L(QStringLiteral("1 did not fit: the phone's storage is full."))
                   : platform::L(QStringLiteral("%1 did not fit: the phone's storage is full.")).arg(count);
    case ZVSyncNotSyncedReason::NameNotHeld:
        return one ? platform::L(QStringLiteral(
                         "1 has a name the photo library cannot hold (too long, or a folder name with \"___\")."))
                   : platform::L(
                         QStringLiteral(
                             "%1 have names the photo library cannot hold (too long, or a folder name with \"___\")."))
                         .arg(count);
    case ZVSyncNotSyncedReason::CaseClash:
        return one ? platform::L(QStringLiteral(
                         "1 differs from another photo of the same folder only in upper and lower case."))
                   : platform::L(QStringLiteral(
                                     "%1 differ from another photo of the same folder only in upper and lower case."))
                         .arg(count);
    case ZVSyncNotSyncedReason::NameTakenByOtherKind:
        return one ? platform::L(QStringLiteral("1 has the name of a folder (or another item that is not a photo) at "
                                                "the same place on the other side; both were left as they are."))
                   : platform::L(QStringLiteral("%1 have the names of folders (or other items that are not photos) at "
                                                "the same place on the other side; both were left as they are."))
                         .arg(count);
    case ZVSyncNotSyncedReason::CopyFailed:
        return one ? platform::L(QStringLiteral("1 could not be copied."))
                   : platform::L(QStringLiteral("%1 could not be copied.")).arg(count);
    case ZVSyncNotSyncedReason::NotReached:
        return one ? platform::L(QStringLiteral("1 was not reached before the sync ended."))
                   : platform::L(QStringLiteral("%1 were not reached before the sync ended.")).arg(count);
    case ZVSyncNotSyncedReason::UnreadableOnComputer:
        return one ? platform::L(
                         QStringLiteral("1 could not be read on this computer and stayed as before on both sides."))
                   : platform::L(
                         QStringLiteral("%1 could not be read on this computer and stayed as before on both sides."))
                         .arg(count);
    case ZVSyncNotSyncedReason::UnreadableOnPhone:
        return one ? platform::L(QStringLiteral("1 could not be read on the phone and stayed as before on both sides."))
                   : platform::L(
                         QStringLiteral("%1 could not be read on the phone and stayed as before on both sides."))
                         .arg(count);
    case ZVSyncNotSyncedReason::EmptyOnComputer:
        return one ? platform::L(
                         QStringLiteral("1 is empty (0 bytes) on this computer and stayed as before on both sides."))
                   : platform::L(
                         QStringLiteral("%1 are empty (0 bytes) on this computer and stayed as before on both sides."))
                         .arg(count);
    case ZVSyncNotSyncedReason::EmptyOnPhone:
        return one ? platform::L(
                         QStringLiteral("1 is empty (0 bytes) on the phone and stayed as before on both sides."))
                   : platform::L(
                         QStringLiteral("%1 are empty (0 bytes) on the phone and stayed as before on both sides."))
                         .arg(count);
    case ZVSyncNotSyncedReason::PhoneTrashRefused:
        return one ? platform::L(QStringLiteral(
                         "1 stayed on the phone as it was: its old version could not be moved into the phone's trash."))
                   : platform::L(QStringLiteral("%1 stayed on the phone as they were: their old versions could not be "
                                                "moved into the phone's trash."))
                         .arg(count);
    case ZVSyncNotSyncedReason::BinRefused:
        return one ? platform::L(
                         QStringLiteral("1 stayed on this computer as it was: it could not be moved into the bin."))
                   : platform::L(QStringLiteral(
                                     "%1 stayed on this computer as they were: they could not be moved into the bin."))
                         .arg(count);
    case ZVSyncNotSyncedReason::ChangedOnComputerSinceLastSync:
        return one ? platform::L(QStringLiteral("1 was left as it is on both sides: its copy on this computer changed "
                                                "since the last sync, and a full sync compares both sides."))
                   : platform::L(QStringLiteral("%1 were left as they are on both sides: their copies on this computer "
                                                "changed since the last sync, and a full sync compares both sides."))
                         .arg(count);
    case ZVSyncNotSyncedReason::ChangedOnPhoneSinceLastSync:
        return one ? platform::L(QStringLiteral("1 was left as it is on both sides: its copy on the phone changed "
                                                "since the last sync, and a full sync compares both sides."))
                   : platform::L(QStringLiteral("%1 were left as they are on both sides: their copies on the phone "
                                                "changed since the last sync, and a full sync compares both sides."))
                         .arg(count);
    case ZVSyncNotSyncedReason::NameTakenMeanwhile:
        return one ? platform::L(QStringLiteral("1 met a file saved at its place during the sync; that file was kept, "
                                                "and the next sync takes the photo up again."))
                   : platform::L(QStringLiteral("%1 met files saved at their places during the sync; those files were "
                                                "kept, and the next sync takes the photos up again."))
                         .arg(count);
    }
    // Reached only by a value outside the cases above; its line in the list would then be just the
    // names in brackets.
    return {};
}

// The photo's path as the user knows it on the phone.
QString shownName(const QString &uniPath)
{
    // Cuts off whichever mock root the path starts with. The comparison is case-sensitive, which
    // suits normalised paths too, as they keep the root unchanged; a path under neither root is
    // shown whole.
    for (const QString &root : {ZVSyncDevice::mockRootDirPath(), ZVSyncDevice::mockSDCardDirPath()})
        if (uniPath.startsWith(root))
            return uniPath.mid(root.size());
    return uniPath;
}

} // namespace

// The domain is tested before the code, because the same number means different things in
// different domains. Whatever is not recognised ends as CopyFailed. CaseClash, NotReached,
// EmptyOnComputer and the two unreadable reasons are never answered here, so an entry with one of
// them has to be built without this function.
ZVSyncNotSyncedReason ZVSyncNotSynced::reasonOfError(const platform::Error &error)
{
    if (error.domain() == PosixDomain) {
        // A used-up disk quota counts as a full disk, since either way no more bytes fit for this
        // user. Other errno values, such as EACCES, fall through to CopyFailed, where the system's
        // words are shown.
        if (error.code() == ENOSPC || error.code() == EDQUOT)
            return ZVSyncNotSyncedReason::ComputerDiskFull;
        if (error.code() == ENAMETOOLONG)
            return ZVSyncNotSyncedReason::NameNotHeld;
    } else if (error.domain() == ChangedSinceLastSyncDomain) {
        // Any code other than ChangedOnPhone counts as the computer's side;
        // changedSinceLastSyncError makes just these two.
        return error.code() == ChangedOnPhone ? ZVSyncNotSyncedReason::ChangedOnPhoneSinceLastSync
                                              : ZVSyncNotSyncedReason::ChangedOnComputerSinceLastSync;
    } else if (ZVPhoneTrashError::isRefused(error)) {
        // This is asked before the device domain is looked at, so a refused trash move keeps its
        // own reason even if its error carries that domain.
        return ZVSyncNotSyncedReason::PhoneTrashRefused;
    } else if (error.domain() == ZVDeviceError::Domain) {
        switch (error.code()) {
        case ZVDeviceError::StorageFull:
            return ZVSyncNotSyncedReason::PhoneStorageFull;
        // The device domain reports full storage on either side, so the two codes must stay apart:
        // this one tells the user to make room on the computer, not on the phone.
        case ZVDeviceError::HostStorageFull:
            return ZVSyncNotSyncedReason::ComputerDiskFull;
        case ZVDeviceError::NameTooLong:
        case ZVDeviceError::InvalidName:
            return ZVSyncNotSyncedReason::NameNotHeld;
        case ZVDeviceError::NameTakenByOtherKind:
            return ZVSyncNotSyncedReason::NameTakenByOtherKind;
        case ZVDeviceError::AlreadyExists:
            return ZVSyncNotSyncedReason::NameTakenMeanwhile;
        // Leaves only the switch; the remaining device codes go on to the CopyFailed at the end of
        // the function.
        default:
            break;
        }
    } else if (error.domain() == ZVSyncLocalDevice::ErrorDomain) {
        // The codes of this domain not tested here, such as ErrorStoreUnavailable and
        // ErrorWriteFailed, end as CopyFailed and so carry their description along.
        if (error.code() == ZVSyncLocalDevice::ErrorRefusedPath)
            return ZVSyncNotSyncedReason::NameNotHeld;
        if (error.code() == ZVSyncLocalDevice::ErrorNameTakenByOtherKind)
            return ZVSyncNotSyncedReason::NameTakenByOtherKind;
        if (error.code() == ZVSyncLocalDevice::ErrorEmptyOnPhone)
            return ZVSyncNotSyncedReason::EmptyOnPhone;
        if (error.code() == ZVSyncLocalDevice::ErrorBinRefused)
            return ZVSyncNotSyncedReason::BinRefused;
    }
    return ZVSyncNotSyncedReason::CopyFailed;
}

// Pairs the photo with its reason and, for three reasons only, with the error's description as the
// detail.
ZVSyncNotSyncedFile ZVSyncNotSynced::fileOfFailure(const QString &uniPath, const platform::Error &error)
{
    const ZVSyncNotSyncedReason reason = reasonOfError(error);
    // Where the reason's line alone does not tell what stood in the way,
    // the place and the system's words follow the photo's name.
    const bool toldWhy = reason == ZVSyncNotSyncedReason::CopyFailed ||
                         reason == ZVSyncNotSyncedReason::PhoneTrashRefused ||
                         reason == ZVSyncNotSyncedReason::BinRefused;
    // The detail is left at its default here, and errorWithFiles then shows the bare name.
    if (!toldWhy)
        return {uniPath, reason};
    // Only a text the error was given: the made-up text of an error without
    // one tells the user nothing.
    QString said = error.userInfo().value(platform::Error::LocalizedDescriptionKey).toString().trimmed();
    // The detail lands inside brackets, followed by a comma or the closing bracket, so one final
    // full stop is dropped: "Permission denied." becomes "Permission denied". A text ending in two
    // or more dots keeps them as an ellipsis.
    if (said.endsWith(QLatin1Char('.')) && !said.endsWith(QStringLiteral("..")))
        said.chop(1);
    // The text may still be empty, when the error had no description; that is treated like no
    // detail at all.
    return {uniPath, reason, said};
}

// Makes the error that reasonOfError maps back to one of the two changed-since reasons. Its
// description does not reach the list of photos, because fileOfFailure keeps no detail for those
// reasons.
platform::Error ZVSyncNotSynced::changedSinceLastSyncError(bool onComputer)
{
    return platform::Error::withDescription(
        ChangedSinceLastSyncDomain, onComputer ? ChangedOnComputer : ChangedOnPhone,
        onComputer ? platform::L(QStringLiteral(
                         "The library's copy changed since the last sync; a full sync compares both sides"))
                   : platform::L(QStringLiteral(
                         "The phone's copy changed since the last sync; a full sync compares both sides")));
}

// Entries are counted as given: a photo listed twice counts twice, in the total and in its
// reason's line.
platform::Error ZVSyncNotSynced::errorWithFiles(const QList<ZVSyncNotSyncedFile> &files)
{
    // No files means no failure: a default-made error goes back instead of a message about zero
    // photos.
    if (files.isEmpty())
        return {};
    // Iterating the map goes by ascending enum value, so the order of the lines depends on the
    // reasons and not on which photo failed first. Within a reason the names keep the order of the
    // list.
    QMap<ZVSyncNotSyncedReason, QStringList> byReason;
    QVariantList listed;
    for (const ZVSyncNotSyncedFile &file : files) {
        const QString name = shownName(file.uniPath);
        byReason[file.reason].append(file.detail.isEmpty() ? name : name + QStringLiteral(": ") + file.detail);
        // The raw uniPath is stored here, not the shortened name, and the reason as a plain int,
        // so renumbering the enum changes what readers of this list see.
        QVariantMap entry{{QStringLiteral("uniPath"), file.uniPath}, {QStringLiteral("reason"), int(file.reason)}};
        if (!file.detail.isEmpty())
            entry.insert(QStringLiteral("detail"), file.detail);
        listed.append(entry);
    }
    QStringList lines;
    lines << (files.size() == 1 ? platform::L(QStringLiteral("1 photo was not synced."))
                                : platform::L(QStringLiteral("%1 photos were not synced.")).arg(files.size()));
    for (auto it = byReason.cbegin(); it != byReason.cend(); ++it) {
        // With five names in a group, the first three are shown, followed by "and 2 more"; with
        // three or fewer, mid returns them all and nothing is added. The count at the head of the
        // line is still the whole group's, here 5.
        QStringList names = it.value().mid(0, NamesShown);
        if (it.value().size() > NamesShown)
            names << platform::L(QStringLiteral("and %1 more")).arg(it.value().size() - NamesShown);
        lines << reasonLine(it.key(), it.value().size()) + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                     QLatin1Char(')');
    }
    // countOfError relies on this domain, code and count key, so they have to change together.
    return ZVSynchManager::syncErrorWithCodeUserInfo(
        ZVSyncErrorCodeFilesNotSynced,
        QVariantMap{{platform::Error::LocalizedDescriptionKey, lines.join(QLatin1Char('\n'))},
                    {CountUserInfoKey, qint64(files.size())},
                    {FilesUserInfoKey, listed}});
}

// Answers 0 for every other error, which lets callers use it as the test for this kind of error as
// well. The code constant is held as text and is converted before comparing.
qint64 ZVSyncNotSynced::countOfError(const platform::Error &error)
{
    if (error.domain() != ZVSyncErrorDomain || error.code() != ZVSyncErrorCodeFilesNotSynced.toLongLong())
        return 0;
    return error.userInfo().value(CountUserInfoKey).toLongLong();
}

// The errors under the first key are searched before those under the second, and the first match
// wins, even if a later one counts more photos. A missing key gives an empty list and is passed
// over.
platform::Error ZVSyncNotSynced::errorOfUserInfo(const QVariantMap &userInfo)
{
    for (const QString &key : {ZVSyncPrePrecessErrorUserInfoKey, ZVSyncSufPrecessErrorUserInfoKey})
        for (const platform::Error &error : userInfo.value(key).value<QList<platform::Error>>())
            if (countOfError(error) > 0)
                return error;
    return {};
}

// A count of 0, as countOfError answers for unrelated errors, gives empty text, so the two calls
// can be chained without a check between them.
QString ZVSyncNotSynced::shortMessageWithCount(qint64 count)
{
    if (count <= 0)
        return {};
    return count == 1 ? platform::L(QStringLiteral("1 photo not synced"))
                      : platform::L(QStringLiteral("%1 photos not synced")).arg(count);
}
