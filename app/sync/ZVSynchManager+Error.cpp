/*
 * Builds the errors a sync hands on and the texts that go with them. A code, kept as decimal text,
 * is looked up in a message table that is filled on first use under one lock and can be dropped
 * again. The builders for listing and record failures add a text naming the folder or file and
 * pass it through syncErrorWithCodeUserInfo. For a whole run, the single errors are gathered into
 * one total error, and usage events are logged on the way.
 */
#include "sync/ZVSynchManager.h"

#include "sync/ZVSyncRecordError.h"
#include "sync/ZVSyncSession.h"

#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "platform/Localization.h"
#include "zorviacore/ZVDeviceError.h"

#include <QHash>
#include <QMutex>
#include <optional>

namespace {

// Code text → message key. The three disk-space codes share one message.
const QList<std::pair<QString, QString>> &messageKeys()
{
    // Made on the first call, not at program start, so it does not depend on the order in which
    // static objects of different files are set up. A code left out here gets the text of
    // ZVSyncErrorCodeUnknown.
    static const QList<std::pair<QString, QString>> keys{
        {ZVSyncErrorCodeUnknown, QStringLiteral("Unknown error")},
        {ZVSyncErrorCodeTrackFolderMissing, QStringLiteral("The folder for the synchronous log is missing")},
        {ZVSyncErrorCodePhoneInformation, QStringLiteral("Mobile phone information error")},
        {ZVSyncErrorCodeRealTimeOpen, QStringLiteral("Real-time synchronous open error")},
        {ZVSyncErrorCodeRealTimeClose, QStringLiteral("Real-time synchronous closing error")},
        {ZVSyncErrorCodeStopped, QStringLiteral("Sync stopped")},
        {ZVSyncErrorCodeAlreadyUnderway, QStringLiteral("Synchronization is already underway")},
        {ZVSyncErrorCodeAutoSyncOpened, QStringLiteral("Automatic synchronization has been opened")},
        {ZVSyncErrorCodeDevice1DiskSpace, QStringLiteral("Insufficient available space")},
        {ZVSyncErrorCodeDevice2DiskSpace, QStringLiteral("Insufficient available space")},
        {ZVSyncErrorCodeBothDiskSpace, QStringLiteral("Insufficient available space")},
        {ZVSyncErrorCodeUpdateRecord, QStringLiteral("Update synchronous record error")},
        {ZVSyncErrorCodeLocalFiles, QStringLiteral("Get local file error")},
        {ZVSyncErrorCodeRemoteFiles,
         QStringLiteral("To get the wrong file, please reconnect to the phone and then synchronize")},
        {ZVSyncErrorCodeCheckDiskSpace, QStringLiteral("Check for available space errors")},
        {ZVSyncErrorCodeItemType, QStringLiteral("Synchronous Item type error")},
        {ZVSyncErrorCodeEndNotification, QStringLiteral("Synchronous end notification error")},
        {ZVSyncErrorCodeFirstSync, QStringLiteral("Update the first sync identity error")},
        {ZVSyncErrorCodeScopes, QStringLiteral("Update synchronization scope error")},
        {ZVSyncErrorCodeFilesNotSynced, QStringLiteral("Some photos were not synced")},
        {ZVSyncErrorCodeRecordUnreadable, QStringLiteral("The sync record could not be read")},
    };
    return keys;
}

QMutex &messageTableLock()
{
    static QMutex lock;
    return lock;
}

// Touched only with messageTableLock() held; an unset optional means the texts are still to be
// looked up.
std::optional<QHash<QString, QString>> &storedMessageTable()
{
    static std::optional<QHash<QString, QString>> table;
    return table;
}

// Looked up once, on the first request, and kept for the process.
QHash<QString, QString> messageTable()
{
    // Held through the whole fill, platform::L included. QMutex does not let one thread lock it
    // twice, so nothing called from here may ask for an error message.
    QMutexLocker lock(&messageTableLock());
    std::optional<QHash<QString, QString>> &table = storedMessageTable();
    if (!table) {
        table.emplace();
        for (const auto &[code, key] : messageKeys())
            table->insert(code, platform::L(key));
    }
    // A copy that shares its data with the stored table: it stays whole after the lock is
    // released, even if forgetErrorMessages() drops the table meanwhile.
    return *table;
}

bool isDiskSpaceCode(qint64 code)
{
    return code == ZVSyncErrorCodeDevice1DiskSpace.toLongLong() ||
           code == ZVSyncErrorCodeDevice2DiskSpace.toLongLong() || code == ZVSyncErrorCodeBothDiskSpace.toLongLong();
}

// The usage event of one pre-process error of a session that ended; the
// free-disk check logs the disk-space ones itself.
void logUsageEventOfPreProcessError(const platform::Error &error)
{
    if (isDiskSpaceCode(error.code()))
        return;
    const int reason = error.code() == ZVSyncErrorCodePhoneInformation.toLongLong() ? 1 : 0;
    FRLog::sharedReporter()->logEventEventData(QStringLiteral("A120004"), {{QStringLiteral("reason"), reason}});
}

} // namespace

// The next request passes every key through platform::L again. Errors already built keep the text
// they were given.
void ZVSynchManager::forgetErrorMessages()
{
    QMutexLocker lock(&messageTableLock());
    storedMessageTable().reset();
}

QString ZVSynchManager::errorMessageWithCode(const QString &code)
{
    const QHash<QString, QString> table = messageTable();
    const QString message = table.value(code);
    return message.isEmpty() ? table.value(ZVSyncErrorCodeUnknown) : message;
}

platform::Error ZVSynchManager::syncErrorWithCode(const QString &code)
{
    return syncErrorWithCodeUserInfo(
        code, QVariantMap{{platform::Error::LocalizedDescriptionKey, errorMessageWithCode(code)}});
}

// Without userInfo the error's user info stays empty. With it, a missing description is filled in
// from the code, while one given by the caller is kept, so a specific text survives. The code
// becomes a number: "-1110" gives -1110, and text that is no number gives 0.
platform::Error ZVSynchManager::syncErrorWithCodeUserInfo(const QString &code,
                                                          const std::optional<QVariantMap> &userInfo)
{
    QVariantMap info = userInfo.value_or(QVariantMap());
    if (userInfo && !info.contains(platform::Error::LocalizedDescriptionKey) && !code.isEmpty())
        info.insert(platform::Error::LocalizedDescriptionKey, errorMessageWithCode(code));
    return platform::Error(ZVSyncErrorDomain, code.toLongLong(), info);
}

// Both outcomes keep ZVSyncErrorCodeRemoteFiles, so code that tests the number sees one kind of
// failure. The text naming the folder needs the device domain, the permission code and a path; a
// permission error without a path gets the general text.
platform::Error ZVSynchManager::remoteFilesErrorWithListingError(const platform::Error &listingError)
{
    const QString folder = listingError.userInfo().value(platform::Error::FilePathKey).toString();
    // A folder the phone cannot read stays so however often the phone is
    // reconnected: the user is told which one, and why.
    if (listingError.domain() != ZVDeviceError::Domain || listingError.code() != ZVDeviceError::PermissionDenied ||
        folder.isEmpty())
        return syncErrorWithCode(ZVSyncErrorCodeRemoteFiles);
    const QString text = platform::L(QStringLiteral(
        "The phone's photos could not be listed: the folder “%1” could not be read, as its permissions do not allow "
        "it. Make sure the phone's folders can be read, then sync again. Nothing was synced."));
    return syncErrorWithCodeUserInfo(ZVSyncErrorCodeRemoteFiles,
                                     QVariantMap{{platform::Error::LocalizedDescriptionKey, text.arg(folder)},
                                                 {platform::Error::FilePathKey, folder}});
}

platform::Error ZVSyncRecordError::errorWithCause(Failure failure, const platform::Error &cause)
{
    const QString place = cause.userInfo().value(platform::Error::FilePathKey).toString();
    // A cause without a path, such as the empty error passed when there is no session or no track
    // path, gets the general text of the code.
    if (place.isEmpty())
        return ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeUpdateRecord);
    QString text;
    // There is no default: a new Failure needs its own case, or the text stays empty and is still
    // passed on as the description.
    switch (failure) {
    case Failure::NotWritten:
        text = platform::L(QStringLiteral("The sync record “%1” could not be written: %2."));
        break;
    case Failure::PhoneDiskNotFlushed:
        text = platform::L(QStringLiteral("The sync record was not written: what the sync sent to the phone could not "
                                          "be saved on the phone's disk that holds “%1”: %2."));
        break;
    case Failure::LibraryDiskNotFlushed:
        text = platform::L(QStringLiteral("The sync record was not written: the photos the sync placed on this "
                                          "computer could not be saved on the disk that holds “%1”: %2."));
        break;
    }
    // The two-argument arg() fills both places in one pass, so a path that itself holds “%2” is
    // kept as it is; two chained calls would put the cause into the path.
    QVariantMap info{{platform::Error::LocalizedDescriptionKey, text.arg(place, cause.localizedDescription())},
                     {platform::Error::FilePathKey, place},
                     {platform::Error::UnderlyingErrorKey, QVariant::fromValue(cause)}};
    return ZVSynchManager::syncErrorWithCodeUserInfo(ZVSyncErrorCodeUpdateRecord, info);
}

platform::Error ZVSyncRecordError::unreadableErrorWithPath(const QString &path)
{
    const QString text = platform::L(
        QStringLiteral("The sync record “%1” could not be read, so this sync kept the photos of both sides: a photo "
                       "deleted on one side since the last sync was copied back from the other."));
    return ZVSynchManager::syncErrorWithCodeUserInfo(
        ZVSyncErrorCodeRecordUnreadable,
        QVariantMap{{platform::Error::LocalizedDescriptionKey, text.arg(path)}, {platform::Error::FilePathKey, path}});
}

// Logs as it builds, so a second call for the same session logs its events again. logSuccessEvent
// holds back only the success event; those of pre-process errors do not depend on it, and
// post-process errors get a debug line but no event.
platform::Error ZVSynchManager::totalErrorWithSessionLoggingEvents(const ZVSyncSession &session, bool logSuccessEvent)
{
    const QList<platform::Error> &preErrors = session.preProcessErrors();
    const QList<platform::Error> &sufErrors = session.sufProcessErrors();
    if (preErrors.isEmpty() && sufErrors.isEmpty()) {
        if (logSuccessEvent)
            FRLog::sharedReporter()->logEventEventData(QStringLiteral("A120003"));
        return {};
    }
    // Keyed by the code in decimal text; a later error of a code replaces an
    // earlier one, so a post-process error wins over a pre-process one.
    QVariantMap errors;
    for (const platform::Error &error : preErrors) {
        ZVLogger::debug(QStringLiteral("ProcessErrors1=======%1====").arg(error.description()));
        logUsageEventOfPreProcessError(error);
        errors.insert(QString::number(error.code()), QVariant::fromValue(error));
    }
    for (const platform::Error &error : sufErrors) {
        ZVLogger::debug(QStringLiteral("ProcessErrors2=======%1====").arg(error.description()));
        errors.insert(QString::number(error.code()), QVariant::fromValue(error));
    }
    // The total error has the unknown code whatever went wrong; the details lie in the map. If a
    // pre-process and a post-process error both have code -1110, one entry "-1110" is left,
    // holding the post-process one.
    return platform::Error(ZVSyncErrorDomain, ZVSyncErrorCodeUnknown.toLongLong(),
                           {{ZVSyncTotalErrorsUserInfoKey, errors}});
}
