#pragma once
// One sync run of one item: its pre-process chain (announce, allow metadata,
// the last record, real time off, both listings, the plan, the free-disk
// check), the chain of step groups that does the file work, its post-process
// chain (first-sync mark, the stored record, the end notice), and finally its
// completion, called exactly once on the main queue.
//
// The session is the delegate of every step group: from their reports it
// keeps the after-sync file dictionaries up to date and posts progress. At
// the end the session itself is stored as the item's sync record: only
// "startTime", "endTime", "filesDict1AfterSync" and "filesDict2AfterSync".
//
// The four file dictionaries are shared objects (during a run a side's after
// dictionary is the very object of its before dictionary); their readers
// never answer none: an absent one is created empty. Everything runs on the
// main thread except the progress report, which serialises on the session's
// own lock.

#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncNotSyncedFiles.h"
#include "sync/ZVSyncProcess.h"
#include "sync/ZVSyncStepGroup.h"

#include "ZVBaseModel/ZVBaseModel.h"
#include "platform/Error.h"
#include "platform/FileStamp.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class ZVSyncCacheTrackProcess;
class ZVSyncCheckAllowSyncMetaDataProcess;
class ZVSyncCheckFreeDiskCapacityProcess;
class ZVSyncDisableRealTimeSyncProcess;
class ZVSyncGetLastSessionProcess;
class ZVSyncGetLocalFilesDictProcess;
class ZVSyncGetRemoteFilesDictProcess;
class ZVSyncGetStepGroupDictProcess;
class ZVSyncKeyTable;
class ZVSyncNotifyBeginProcess;
class ZVSyncNotifyOverProcess;
class ZVSyncSession;
class ZVSyncUpdateFirstMarkProcess;
using ZVSyncSessionPtr = std::shared_ptr<ZVSyncSession>;
// A file dictionary whose identity is shared (normalised uniPath → file).
using ZVSyncFileMapRef = std::shared_ptr<ZVSyncFileMap>;

class ZVSyncSession : public ZVBaseModel,
                      public ZVSyncStepGroupDelegate,
                      public std::enable_shared_from_this<ZVSyncSession>
{
    Q_OBJECT
public:
    using Completion = std::function<void(const ZVSyncSessionPtr &session)>;

    Q_INVOKABLE explicit ZVSyncSession(QObject *parent = nullptr);
    ~ZVSyncSession() override;

    // A new session for the item, with a new empty `lastSession`.
    static ZVSyncSessionPtr sessionWithItem(const ZVSyncItemPtr &item);

    ZVSyncItemPtr item() const { return m_item; }
    void setItem(const ZVSyncItemPtr &item) { m_item = item; }
    ZVSyncSessionPtr lastSession() const { return m_lastSession; }
    void setLastSession(const ZVSyncSessionPtr &session) { m_lastSession = session; }

    ZVSyncFileMapRef filesDict1BeforeSync() { return ensure(m_filesDict1BeforeSync); }
    void setFilesDict1BeforeSync(const ZVSyncFileMapRef &dict) { m_filesDict1BeforeSync = dict; }
    ZVSyncFileMapRef filesDict2BeforeSync() { return ensure(m_filesDict2BeforeSync); }
    void setFilesDict2BeforeSync(const ZVSyncFileMapRef &dict) { m_filesDict2BeforeSync = dict; }
    ZVSyncFileMapRef filesDict1AfterSync() { return ensure(m_filesDict1AfterSync); }
    void setFilesDict1AfterSync(const ZVSyncFileMapRef &dict) { m_filesDict1AfterSync = dict; }
    ZVSyncFileMapRef filesDict2AfterSync() { return ensure(m_filesDict2AfterSync); }
    void setFilesDict2AfterSync(const ZVSyncFileMapRef &dict) { m_filesDict2AfterSync = dict; }

    ZVSyncStepGroupMap &stepGroupDict() { return m_stepGroupDict; }
    void setStepGroupDict(const ZVSyncStepGroupMap &dict) { m_stepGroupDict = dict; }
    ZVSyncStepGroupPtr stepGroupsHeader() const { return m_stepGroupsHeader; }
    void setStepGroupsHeader(const ZVSyncStepGroupPtr &header) { m_stepGroupsHeader = header; }
    qint64 stepGroupCount() const { return m_stepGroupCount; }
    void setStepGroupCount(qint64 count) { m_stepGroupCount = count; }
    std::shared_ptr<ZVSyncCheckFreeDiskCapacityProcess> checkFreeDiskCapacityProcess() const
    {
        return m_checkFreeDiskCapacityProcess;
    }
    bool needSyncMetaData() const { return m_needSyncMetaData; }
    void setNeedSyncMetaData(bool need) { m_needSyncMetaData = need; }
    bool realTimeEnable() const { return m_realTimeEnable; }
    void setRealTimeEnable(bool enable) { m_realTimeEnable = enable; }
    QDateTime startTime() const { return m_startTime; }
    QDateTime endTime() const { return m_endTime; }
    // A run sets both itself; these are for records made outside a run.
    void setStartTime(const QDateTime &time) { m_startTime = time; }
    void setEndTime(const QDateTime &time) { m_endTime = time; }
    QList<platform::Error> &preProcessErrors() { return m_preProcessErrors; }
    QList<platform::Error> &sufProcessErrors() { return m_sufProcessErrors; }
    const QList<platform::Error> &preProcessErrors() const { return m_preProcessErrors; }
    const QList<platform::Error> &sufProcessErrors() const { return m_sufProcessErrors; }

    // The whole run; the completion is called once, on the main queue, after
    // everything else.
    void startSyncWithCompletion(Completion completion);
    void preProcessWithCompletion(Completion completion);
    void execSyncWithCompletion(Completion completion);
    void sufProcessWithCompletion(Completion completion);

    // Build, link and return the processes of a chain.
    QList<ZVSyncProcessPtr> preProcessesDidLoad();
    QList<ZVSyncProcessPtr> sufProcessesDidLoad();

    // One factory per process: it makes the process, sets its inputs and
    // sets its completion to this session's handling of its result.
    std::shared_ptr<ZVSyncNotifyBeginProcess> notifyBeginPreProcess();
    std::shared_ptr<ZVSyncCheckAllowSyncMetaDataProcess> checkAllowSyncMetaDataPreProcess();
    std::shared_ptr<ZVSyncGetLastSessionProcess> getLastSessionPreProcess();
    std::shared_ptr<ZVSyncDisableRealTimeSyncProcess> disableRealTimeSyncProcess();
    std::shared_ptr<ZVSyncGetLocalFilesDictProcess> getDevice1FilesPreProcess();
    std::shared_ptr<ZVSyncGetRemoteFilesDictProcess> getDevice2FilesPreProcess();
    std::shared_ptr<ZVSyncGetStepGroupDictProcess> getStepGroupsPreProcess();
    std::shared_ptr<ZVSyncCheckFreeDiskCapacityProcess> checkFreeDiskCapacityPreProcess();
    std::shared_ptr<ZVSyncUpdateFirstMarkProcess> updateFirstMarkProcess();
    std::shared_ptr<ZVSyncCacheTrackProcess> cacheTrackProcess();
    std::shared_ptr<ZVSyncNotifyOverProcess> notifyOverProcess();

    // The error with which a step group cut the run short (the phone gone,
    // code 44), or null. It is also appended to `sufProcessErrors` when the
    // post-process chain starts, so the complete notification and the
    // manager's combined error carry it.
    platform::Error forcedEndError() const { return m_forcedEndError; }
    void setForcedEndError(const platform::Error &error) { m_forcedEndError = error; }

    // The photos this run did not bring across so far, each with why: photos
    // of a listing left out for a name that differs from another only in
    // letter case, and the photo of every group that failed. When the list is
    // not empty at the end of the file work, the post-process errors start
    // with the error that names them (-1220, ZVSyncNotSyncedFiles.h).
    const QList<ZVSyncNotSyncedFile> &notSyncedFiles() const { return m_notSyncedFiles; }

    // The wait between the attempts of the phone listing (2 s; tests shorten
    // it).
    static double &remoteFilesRetryIntervalMilliseconds();
    // How long after a run's end, with no other run started, what the runs
    // let go of is handed back to the system (5 s: less than the wait before
    // a queued run starts).
    static int idleTrimDelayMilliseconds();

    // ZVSyncStepGroupDelegate: copies of the before dictionaries as they are
    // now; the reports update the after dictionaries and post
    // ZVSyncDeviceFileChangedNotification (computer side only) and progress.
    std::optional<ZVSyncFileMap> stepGroupNeedFilesDict1BeforeSync(ZVSyncStepGroup *group) override;
    std::optional<ZVSyncFileMap> stepGroupNeedFilesDict2BeforeSync(ZVSyncStepGroup *group) override;
    void stepGroupDidDelFileWithStepPathFile(ZVSyncStepGroup *group, const ZVSyncStepPtr &step, const QString &path,
                                             const ZVSyncFilePtr &file) override;
    void stepGroupDidAddFileWithStepFile(ZVSyncStepGroup *group, const ZVSyncStepPtr &step,
                                         const ZVSyncFilePtr &file) override;
    void stepGroupDidMetaDataUpdateWithStepMetaData(ZVSyncStepGroup *group, const ZVSyncStepPtr &step,
                                                    const ZVSyncFileMetaDataPtr &metaData) override;
    void stepGroupDidRecordSourceWithStepPathFile(ZVSyncStepGroup *group, const ZVSyncStepPtr &step,
                                                  const QString &path, const ZVSyncFilePtr &file) override;
    void stepGroupDidComplete(ZVSyncStepGroup *group) override;
    // Keeps the error (the phone gone, a stop, too many failures) as the
    // run's forced-end error.
    void stepGroupDidForceEndWithError(ZVSyncStepGroup *group, const platform::Error &error) override;
    bool stepGroupCanReachTheRunsPhone(ZVSyncStepGroup *group) override;
    // Whether the phone bound to the phone device is the one this run
    // started with (always, for a run that started with none).
    bool isRunsPhoneBound() const;

    // The stored record: a keyed archive whose root class is "ZVSyncSession"
    // with the four keys above. Reading back gives a session holding only
    // those fields, or none when the bytes are not such a record.
    QByteArray archivedData() const;
    // The same record handed to sink a piece at a time as it is made, so a
    // record of many photos is never held whole; false when the sink stopped
    // it. A session whose files are still those of the record file it
    // started from (noteReadFromFile) hands on a copy of that file with its
    // own two times, as a run that changed nothing would otherwise write
    // every file of it again.
    bool writeArchiveTo(const std::function<bool(QByteArrayView)> &sink) const;
    // shed, when given, is called now and then while the files are read:
    // the bytes read so far may be let go of (see the record's reader).
    static ZVSyncSessionPtr sessionWithArchivedData(const QByteArray &data, const std::function<void()> &shed = {});
    // Called once this session was read from the record file at path, which
    // had the stamp when it was opened: what it keeps of its files is noted,
    // for a copy of the file later.
    void noteReadFromFile(const QString &path, const platform::FileStamp &stamp);

    QString description() const;

protected:
    static ZVSyncFileMapRef &ensure(ZVSyncFileMapRef &dict)
    {
        if (!dict)
            dict = std::make_shared<ZVSyncFileMap>();
        return dict;
    }

    ZVSyncItemPtr m_item;
    ZVSyncSessionPtr m_lastSession;
    ZVSyncFileMapRef m_filesDict1BeforeSync;
    ZVSyncFileMapRef m_filesDict2BeforeSync;
    ZVSyncFileMapRef m_filesDict1AfterSync;
    ZVSyncFileMapRef m_filesDict2AfterSync;
    ZVSyncStepGroupMap m_stepGroupDict;
    ZVSyncStepGroupPtr m_stepGroupsHeader;
    qint64 m_stepGroupCount = 0;
    std::shared_ptr<ZVSyncCheckFreeDiskCapacityProcess> m_checkFreeDiskCapacityProcess;
    bool m_needSyncMetaData = false;
    bool m_realTimeEnable = false;
    QDateTime m_startTime;
    QDateTime m_endTime;
    QList<platform::Error> m_preProcessErrors;
    QList<platform::Error> m_sufProcessErrors;
    QMutex m_progressLock;
    platform::Error m_forcedEndError;

private:
    using ProcessHandler = std::function<void(ZVSyncSession &self, ZVSyncProcess *process)>;
    // The completion of a chain's process: `always` first, then its error
    // goes to `errors`, or on success `onSuccess` takes its results.
    ZVSyncProcess::Completion reportingTo(QList<platform::Error> ZVSyncSession::*errors, ProcessHandler onSuccess = {},
                                          ProcessHandler always = {});
    // A side's listing (1 the computer, 2 the phone) as its before and after
    // list.
    void takeListing(int side, const std::optional<ZVSyncFileMap> &listed);
    // Of a side's listing, once the photo that takes part at each key is
    // chosen: leaves alone (no step, record entries kept, the user told) a
    // photo that could not be read or that the last run synced and is now
    // empty, leaves out a new empty file, and names the case twins.
    void setAsideWhatCannotTakePart(int side, ZVSyncFileMap &listed);
    void finishWithCompletion(const Completion &completion);
    // Hands the listings and records this session holds to a worker to let
    // go of; only for the session's last holder, once the run has ended.
    void releaseFilesOffTheMainThread();
    // What the stored record keeps for a path whose group did not finish.
    void settleAfterDictionariesForRecord();
    // Once they are settled, lets go of the record the run started from
    // (unless the new record is that record's own dictionaries), before the
    // new one is written.
    void letGoOfTheRecordItStartedFrom();
    // After a record or a side's listing of so many files has been taken:
    // hands what reading it left behind back to the system, on a worker.
    static void handBackWhatReadingLeft(qsizetype files);
    bool shouldStoreRecord() const;
    void takeLastRecord(const ZVSyncSessionPtr &record);
    bool isUnequalRun() const;
    QString itemKindName() const;
    // Starts the chain's first process; when the chain ends, logs `endLine`
    // and calls the completion with this session (still alive).
    void runChainLoggingEndCompletion(const QList<ZVSyncProcessPtr> &chain, const QString &endLine,
                                      const Completion &completion);
    bool stepChangesDevice1(const ZVSyncStepPtr &step) const;
    QVariantMap fileChangedUserInfo(const QString &key, const QVariant &value) const;
    void postOnMainThread(const QString &name, const QVariantMap &userInfo);

    // Holds the session from its start until its completion is queued.
    ZVSyncSessionPtr m_selfWhileRunning;
    // Held while the run lasts: the lists read for it share their keys.
    std::shared_ptr<ZVSyncKeyTable> m_keyTable;
    // Held while the step groups run: the phone's downloads keep one folder
    // for the whole run (released when the run ends or the session goes).
    std::shared_ptr<void> m_downloadFoldersHold;
    // The run's phone listing, which may wait for the record's paths.
    std::weak_ptr<ZVSyncGetRemoteFilesDictProcess> m_phoneListing;
    // The groups of the chain at the start of the file work.
    qint64 m_stepGroupTotal = 0;

    // The previous record's dictionaries as loaded, before anything changed
    // them; a path this run did not finish keeps these entries.
    ZVSyncFileMap m_previousFilesDict1;
    ZVSyncFileMap m_previousFilesDict2;
    bool m_previousRecordLoaded = false;
    // The newest record file when records were there but none read back.
    QString m_unreadableRecordPath;
    // Keys of the groups that ended with every step done.
    QSet<QString> m_finishedGroupPaths;
    // Keys at which this run's steps deleted or added a file, per side.
    QSet<QString> m_changedPaths1;
    QSet<QString> m_changedPaths2;
    // Keys of photos a listing could not read: no step, the record's entries
    // kept on both sides.
    QSet<QString> m_unreadablePaths;
    // The record's entries of a storage the phone does not have this run
    // (its SD card taken out): left out of the run on both sides and stored
    // again as they were, so none of its photos is taken for deleted.
    void setAsideStorageNotOnThePhone();
    // Library photos inside a folder named like a photo the phone holds
    // ("Holiday.jpg/inner.jpg" beside a phone photo "Holiday.jpg"): on the
    // phone a file stands where their folder would go. Each is left alone
    // and named with that clash.
    void setAsideLibraryPhotosBelowPhonePhotos();
    // The phone the run started with: its record, its listing and every
    // phone operation of the run belong to this phone only.
    QString m_phoneId;
    ZVSyncFileMap m_setAsideFilesDict1;
    ZVSyncFileMap m_setAsideFilesDict2;
    QList<ZVSyncNotSyncedFile> m_notSyncedFiles;
    // Keys of the groups that failed.
    QSet<QString> m_failedGroupPaths;
    // Notes the photo of a failed group, once.
    void noteFailedGroup(ZVSyncStepGroup *group);
    // The error naming every photo the run left behind (the groups a run
    // ended by force never reached count too), or null.
    platform::Error notSyncedError();
    // The uniPath of a group's key in the letter case the listings found.
    QString shownUniPathOfKey(const QString &key);

    // The record file this session's files were read from or started as:
    // its version, where its two times lie (-1 where it holds none), and a
    // digest of every file it holds, taken as it was read.
    struct ArchiveFile
    {
        QString path;
        platform::FileStamp stamp;
        qint64 startTimeAt = -1;
        qint64 endTimeAt = -1;
        qsizetype files1 = 0;
        qsizetype files2 = 0;
        QByteArray filesDigest;
    };
    std::optional<ArchiveFile> m_archiveFile;
    // Where the start and end times of a record read from bytes lie in them,
    // -1 for a time the record does not hold.
    std::optional<std::pair<qint64, qint64>> m_archivedTimePlaces;
    // The copy of the record file with this session's times, when its files
    // are still the file's; nothing, before any byte went to the sink, when
    // they are not or the file changed since it was read.
    std::optional<bool> copyArchiveFileTo(const std::function<bool(QByteArrayView)> &sink) const;
};

Q_DECLARE_METATYPE(ZVSyncSessionPtr)
