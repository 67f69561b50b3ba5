#pragma once
// The process-wide coordinator of photo sync. Every request to start, stop or
// query a sync, and every change of a per-item setting, goes through the
// shared manager, keyed by the item's id. It runs at most one session per id
// (later requests wait in a queue and start 10 s after a session ends, each
// with its own real-time flag, and every caller hears back once, with the
// result of its own run), keeps the running marks and the in-memory
// real-time flags, stores the start type, first-sync flag and scopes in the
// user defaults ("<item id>::StartType", "::FirstSync", "::Scopes"), writes
// the stored sync records under "FileSyncTrack" (atomically, keeping the
// newest few per item), turns a finished session's errors into one result,
// and reacts to the phone leaving, to a switch to USB and to computer-side
// imports and deletes (which push one-way syncs while real time is on).
//
// A device UUID that is not one plain folder name (empty, ".", "..", holding
// "/") names no track folder: no record is read or written for it, and a
// start with it is refused as a phone information error.
//
// Everything runs on the main thread.

#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncItem.h"

#include "platform/Error.h"
#include "platform/NotificationCenter.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class ZVSyncSession;

class ZVSynchManager : public QObject
{
    Q_OBJECT
public:
    // (session or none, error or null).
    using StartCompletion =
        std::function<void(const std::shared_ptr<ZVSyncSession> &session, const platform::Error &error)>;
    // (success, error or null).
    using ResultCompletion = std::function<void(bool success, const platform::Error &error)>;

    static ZVSynchManager *sharedManager();
    ~ZVSynchManager() override;

    // ---- Control ----
    void startSyncWithItemRealTimeEnableCompletion(const ZVSyncItemPtr &item, bool realTimeEnable,
                                                   StartCompletion completion);
    void suspendSyncWithItemCompletion(const ZVSyncItemPtr &item, ResultCompletion completion);
    void syncDidEndWithUserInfo(const QVariantMap &userInfo);
    // How long a waiting item waits after a session ended (10 s; tests
    // shorten it).
    static int &waitingStartDelayMilliseconds();

    // ---- SyncIng ----
    bool isSyncIngForItem(const ZVSyncItemPtr &item) const;
    void markSyncIngForItem(const ZVSyncItemPtr &item);
    void unMarkSyncIngForItem(const ZVSyncItemPtr &item);
    void unMarkSyncIngForAll();
    // The registered item of an id that is running, or none.
    ZVSyncItemPtr runningItemWithItem(const ZVSyncItemPtr &item) const;
    int waitingItemCount() const { return int(m_waitingSyncItems.size()); }
    // Forgets every running mark, waiting start (without answering its
    // caller) and in-memory real-time flag, as a new process starts; for
    // tests that share the process.
    void forgetAllItems();

    // ---- StartType ----
    qint64 getStartTypeWithItem(const ZVSyncItemPtr &item) const;
    void updateStartTypeWithItemTypeCompletion(const ZVSyncItemPtr &item, qint64 type, ResultCompletion completion);
    static QString startTypeDefaultsKeyWithItem(const ZVSyncItemPtr &item);

    // ---- FirstSync ----
    bool isFirstSyncWithItem(const ZVSyncItemPtr &item) const;
    bool updateFirstSyncWithItemIsFirst(const ZVSyncItemPtr &item, bool isFirst);
    static QString hasSyncDefaultsKeyWithItem(const ZVSyncItemPtr &item);

    // ---- SyncScopes ----
    std::optional<QStringList> getSyncScopesWithItem(const ZVSyncItemPtr &item) const;
    void updateScopesWithItemScopesCompletion(const ZVSyncItemPtr &item, const std::optional<QStringList> &scopes,
                                              ResultCompletion completion);
    static QString scopesDefaultsKeyWithItem(const ZVSyncItemPtr &item);

    // ---- RealTimeSync ----
    bool isRealTimeSyncWithItem(const ZVSyncItemPtr &item) const;
    void updateCachedRealTimeSyncWithItemEnable(const ZVSyncItemPtr &item, bool enable);
    void updateRealTimeSyncWithItemEnableCompletion(const ZVSyncItemPtr &item, bool enable,
                                                    ResultCompletion completion);
    void clearRealTimeSyncItems();
    static QString realTimeSyncKeyWithItem(const ZVSyncItemPtr &item);

    // ---- Track ----
    static QString fileSyncTrackFolderPath();
    static QString trackDirPathWithItem(const ZVSyncItemPtr &item);
    static bool trackDirExistsWithItem(const ZVSyncItemPtr &item);
    // "<track folder>/<start time in whole seconds>.db"; empty when the item
    // has no track folder.
    static QString trackFilePathWithSession(const ZVSyncSession &session);
    static QString trackFilePathWithItemStartSeconds(const ZVSyncItemPtr &item, qint64 startSeconds);
    // Writes the record atomically (a crash leaves the old file or the new
    // one, never half of one), then prunes the item's older records.
    void cacheSyncTrackWithSessionCompletion(const std::shared_ptr<ZVSyncSession> &session,
                                             ResultCompletion completion);
    // How many records each item keeps (user default
    // "FileSyncTrackKeepCount", registered as 5; at least 1, so the newest,
    // which the next run reads, always stays).
    static QString trackKeepCountDefaultsKey();
    static constexpr qint64 DefaultTrackKeepCount = 5;
    static qint64 trackKeepCount();
    // Removes all but the newest trackKeepCount() records of the item.
    static void pruneSyncTracksWithItem(const ZVSyncItemPtr &item);
    // Whether a device UUID can name a folder below "FileSyncTrack": not
    // empty, not "." or "..", no "/" and no NUL.
    static bool isPlainTrackFolderName(const QString &uuid);

    // ---- ManualSync ----
    // Enter the copied files into both after-sync lists of the newest record
    // and store it again, so the next run counts them as synced.
    void handleLocalToRemoteImportingWithLocalAbsFilePathsItem(const QStringList &localAbsFilePaths,
                                                               const ZVSyncItemPtr &item);
    void handleRemoteToLocalImportingWithRemoteFilePathsItem(const QStringList &remoteFilePaths,
                                                             const ZVSyncItemPtr &item);

    // ---- Error ----
    // The message of a code, in the language of the first request; the
    // table is read once and kept for the process.
    static QString errorMessageWithCode(const QString &code);
    // Drops the table; the next request reads it again (for tests that
    // share the process).
    static void forgetErrorMessages();
    static platform::Error syncErrorWithCode(const QString &code);
    static platform::Error syncErrorWithCodeUserInfo(const QString &code, const std::optional<QVariantMap> &userInfo);
    // The -1130 error of a phone listing that failed with listingError: the
    // code's message, or, when the phone could not read one of its folders
    // for its permissions, a message naming the folder and why.
    static platform::Error remoteFilesErrorWithListingError(const platform::Error &listingError);
    // The combined result of a finished session: code -1000 with
    // ZVSyncTotalErrorsUserInfoKey, or null when it had no errors. Logs the
    // usage events of its pre-process errors, and "A120003" for a clean
    // session when asked.
    static platform::Error totalErrorWithSessionLoggingEvents(const ZVSyncSession &session, bool logSuccessEvent);

private:
    explicit ZVSynchManager(QObject *parent = nullptr);
    void observeNotifications();
    void detectingDeviceWillLeftNotification(const platform::Notification &notification);
    void detectingSwitchToUSBNotification(const platform::Notification &notification);
    void detectingPhotoImportSuccess(const platform::Notification &notification);
    void detectingPhotoDeleteSuccess(const platform::Notification &notification);
    void detectingPhotoChange(const platform::Notification &notification);
    // Empties the waiting queue; each dropped caller hears "-1020".
    void dropWaitingStarts();
    void sessionDidEnd(const std::shared_ptr<ZVSyncSession> &session, const StartCompletion &completion);
    // (uniPath, identity hash) of each copied file that can be entered.
    using ManualEntriesMaker = std::function<QList<QPair<QString, QString>>()>;
    // Loads the newest record (or a new empty one), enters the files in both
    // of its after-sync lists and stores it again.
    void updateLastSessionWithItem(const ZVSyncItemPtr &item, ManualEntriesMaker makeEntries);
    // Removes record temporaries left by a killed write and all but the
    // newest trackKeepCount() records; keptName is never removed.
    static void pruneTrackFolder(const QString &folder, const QString &keptName);

    // A start that waits for its id to be free, with what its caller asked.
    struct WaitingStart
    {
        ZVSyncItemPtr item;
        bool realTimeEnable = false;
        StartCompletion completion;
    };

    QHash<QString, ZVSyncItemPtr> m_syncIngItems;
    QHash<QString, ZVSyncItemPtr> m_realTimeSyncItems;
    QList<WaitingStart> m_waitingSyncItems;
};
