#pragma once
// The pre-processes that gather what the plan needs before a run touches any
// file: announce the start, whether metadata takes part, the newest stored
// record, real time off for a full sync, and the listings of the computer
// library and of the phone. Each is one process of the chain (ZVSyncProcess);
// the session builds them, sets their inputs and reads their results in its
// completion blocks. The plan and the free-disk check, which close the chain,
// have their own headers.

#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncProcess.h"

#include <QMutex>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class ZVRecordedPhotoPaths;

class ZVSyncDevice;
class ZVSyncSession;

// Marks the item as syncing and posts ZVSyncSyncStartNotification (object:
// the process; user info: the item). Without an item: error -1000.
class ZVSyncNotifyBeginProcess : public ZVSyncPreProcess
{
public:
    ZVSyncItemPtr item() const { return m_item; }
    void setItem(const ZVSyncItemPtr &item) { m_item = item; }
    QVariantMap resultUserInfo() const { return m_resultUserInfo; }
    void execOperationWithEnd(EndBlock end) override;
    QString processName() const override { return QStringLiteral("ZVSyncNotifyBeginProcess"); }

private:
    ZVSyncItemPtr m_item;
    QVariantMap m_resultUserInfo;
};

// Whether the item's phone can sync photo metadata. Never fails.
class ZVSyncCheckAllowSyncMetaDataProcess : public ZVSyncPreProcess
{
public:
    ZVSyncItemPtr item() const { return m_item; }
    void setItem(const ZVSyncItemPtr &item) { m_item = item; }
    bool resultAllow() const { return m_resultAllow; }
    void execOperationWithEnd(EndBlock end) override;
    QString processName() const override { return QStringLiteral("ZVSyncCheckAllowSyncMetaDataProcess"); }

private:
    ZVSyncItemPtr m_item;
    bool m_resultAllow = false;
};

// Reads the newest stored sync record of the item (the greatest number among
// the "<n>.db" files of its track folder). Having no record is a success with
// no session; a record that is empty or cannot be read back is passed over
// for the next-newest one.
class ZVSyncGetLastSessionProcess : public ZVSyncPreProcess
{
public:
    // (session or none, record path or empty, error or null).
    using LastSessionCompletion = std::function<void(const std::shared_ptr<ZVSyncSession> &session,
                                                     const QString &recordPath, const platform::Error &error)>;

    ZVSyncItemPtr item() const { return m_item; }
    void setItem(const ZVSyncItemPtr &item) { m_item = item; }
    std::shared_ptr<ZVSyncSession> resultLastSession() const { return m_resultLastSession; }
    QString resultLastSessionDBLocalAbsPath() const { return m_resultLastSessionDBLocalAbsPath; }
    // The newest record file when there were records but none read back
    // (each damaged, empty or unreadable); empty otherwise.
    QString unreadableRecordPath() const { return m_unreadableRecordPath; }
    // Runs on the main queue as the reading starts: work that does not need
    // the record can start beside it.
    void setWillRead(std::function<void()> willRead) { m_willRead = std::move(willRead); }
    void execOperationWithEnd(EndBlock end) override;
    QString processName() const override { return QStringLiteral("ZVSyncGetLastSessionProcess"); }

    // Usable without starting the process. With no track folder the
    // completion runs at once on the calling thread; otherwise the folder is
    // read on a background queue and the completion runs on the main queue.
    void getLastSessionWithItemCompletion(const ZVSyncItemPtr &item, LastSessionCompletion completion);

private:
    // (the newest record that reads back or none, its path, the newest
    // record file passed over), on the same threads as above.
    using RecordCompletion = std::function<void(const std::shared_ptr<ZVSyncSession> &session,
                                                const QString &recordPath, const QString &unreadablePath)>;
    static void readNewestRecord(const ZVSyncItemPtr &item, RecordCompletion completion);

    ZVSyncItemPtr m_item;
    std::shared_ptr<ZVSyncSession> m_resultLastSession;
    QString m_resultLastSessionDBLocalAbsPath;
    QString m_unreadableRecordPath;
    std::function<void()> m_willRead;
};

// Turns real-time sync off for the item for the length of a full sync;
// failure: -1040.
class ZVSyncDisableRealTimeSyncProcess : public ZVSyncPreProcess
{
public:
    ZVSyncItemPtr item() const { return m_item; }
    void setItem(const ZVSyncItemPtr &item) { m_item = item; }
    void execOperationWithEnd(EndBlock end) override;
    QString processName() const override { return QStringLiteral("ZVSyncDisableRealTimeSyncProcess"); }

private:
    ZVSyncItemPtr m_item;
};

// A result a process starts making before it runs: handed to the one who
// takes it, at once when it is there, else as soon as it comes. Thread-safe.
template <typename T>
class ZVSyncEarlyResult
{
public:
    void set(T value)
    {
        std::function<void(T)> waiting;
        {
            const QMutexLocker lock(&m_mutex);
            m_ready = true;
            waiting = std::move(m_waiting);
            if (!waiting)
                m_value = std::move(value);
        }
        if (waiting)
            waiting(std::move(value));
    }

    // Answers whether use ran here (the result was there); else it runs
    // where set() is called.
    bool take(std::function<void(T)> use)
    {
        T value;
        {
            const QMutexLocker lock(&m_mutex);
            if (!m_ready) {
                m_waiting = std::move(use);
                return false;
            }
            value = std::move(m_value);
        }
        use(std::move(value));
        return true;
    }

private:
    QMutex m_mutex;
    bool m_ready = false;
    T m_value;
    std::function<void(T)> m_waiting;
};

// Lists the computer library's photos with their identity hashes (and their
// metadata when the session syncs metadata). Another device: -1120. An empty
// library gives no dictionary and no error.
class ZVSyncGetLocalFilesDictProcess : public ZVSyncPreProcess
{
public:
    ZVSyncDevice *device() const { return m_device; }
    void setDevice(ZVSyncDevice *device) { m_device = device; }
    std::shared_ptr<ZVSyncSession> currentSession() const { return m_currentSession.lock(); }
    void setCurrentSession(const std::shared_ptr<ZVSyncSession> &session) { m_currentSession = session; }
    std::optional<ZVSyncFileMap> resultLocalFilesDict() const { return m_resultLocalFilesDict; }
    // Starts reading the library folder on a background queue before the
    // process runs, so the reading overlaps the steps before it (the record
    // being read); the process then takes what was read. Reading the folder
    // changes nothing: what depends on the record is decided when the
    // process runs. Once at most.
    void startListingEarly();
    // Runs on the main queue as the process starts: the phone can be listed
    // while the library's listing is still under way.
    void setWillRun(std::function<void()> willRun) { m_willRun = std::move(willRun); }
    void execOperationWithEnd(EndBlock end) override;
    QString processName() const override { return QStringLiteral("ZVSyncGetLocalFilesDictProcess"); }

    // What one reading of the library folder found.
    struct Listing
    {
        QString folder;
        std::optional<ZVSyncFileMap> files;
        QString unreadable;
    };

private:
    // Hands the listing to `use` on a background queue: the early one when
    // it was started (as soon as it is read), else one read now.
    void takeListing(std::function<void(Listing)> use);

    ZVSyncDevice *m_device = nullptr;
    std::weak_ptr<ZVSyncSession> m_currentSession;
    std::optional<ZVSyncFileMap> m_resultLocalFilesDict;
    std::shared_ptr<ZVSyncEarlyResult<Listing>> m_early;
    std::function<void()> m_willRun;
};

// Lists the phone's photos, handing it the files of the last record with
// their phone paths; a failure (-1130) also turns real-time sync off, and the
// chain goes on once that is done or the wait has passed. A device that is
// not a side of the last record's pair fails with -1130 too: no listing is
// never handed on as an empty phone.
class ZVSyncGetRemoteFilesDictProcess : public ZVSyncPreProcess
{
public:
    ZVSyncDevice *device() const { return m_device; }
    void setDevice(ZVSyncDevice *device) { m_device = device; }
    QString deviceRootDir() const { return m_deviceRootDir; }
    void setDeviceRootDir(const QString &dir) { m_deviceRootDir = dir; }
    // Empty when the phone has no SD card.
    QString deviceSDCardDir() const { return m_deviceSDCardDir; }
    void setDeviceSDCardDir(const QString &dir) { m_deviceSDCardDir = dir; }
    std::shared_ptr<ZVSyncSession> lastSession() const { return m_lastSession; }
    // The phone the run started with (its identity); a listing of another
    // phone bound meanwhile is refused. Empty: any bound phone.
    QString expectedDeviceUUID() const { return m_expectedDeviceUUID; }
    void setExpectedDeviceUUID(const QString &uuid) { m_expectedDeviceUUID = uuid; }
    void setLastSession(const std::shared_ptr<ZVSyncSession> &session) { m_lastSession = session; }
    std::optional<ZVSyncFileMap> resultRemoteFilesDict() const { return m_resultRemoteFilesDict; }
    bool resultIsFirst() const { return m_resultIsFirst; }
    ~ZVSyncGetRemoteFilesDictProcess() override;
    // Asks the phone for its listing before the process runs, while the last
    // record and the library are still being read; the phone waits for the
    // record's paths (recordIsIn) only at the end of its scan. The process
    // then takes the answer. Once at most.
    void startFetchEarly();
    // The last record is read: the early listing gets its recorded paths.
    void recordIsIn();
    // The run ends before the process ran: an early listing waiting for
    // paths ends as cancelled.
    void withdrawRecordedPaths();
    void execOperationWithEnd(EndBlock end) override;
    QString processName() const override { return QStringLiteral("ZVSyncGetRemoteFilesDictProcess"); }

    // How long a failed listing waits for real time to be turned off before
    // it hands on (10 s; tests shorten it).
    static int &disableRealTimeTimeoutMilliseconds();

private:
    // What the phone answered; notASide when the device is no side of the
    // last record's pair and the phone was not asked.
    struct Fetched
    {
        bool notASide = false;
        qint64 firstSync = 0;
        std::optional<ZVSyncFileMap> files;
        platform::Error error;
    };
    // The files of this device's side in the last record, given their phone
    // paths; nothing when the device is no side of the record's pair. With
    // phonePaths, each file's phone path (where it has one) is added to it.
    std::optional<ZVSyncFileList> lastFilesForPhone(QStringList *phonePaths = nullptr);
    void fetch(std::function<void(Fetched)> done);
    void didFetch(Fetched fetched, EndBlock end);
    void didFetchCurrentFiles(qint64 firstSync, const std::optional<ZVSyncFileMap> &files, const platform::Error &error,
                              EndBlock end);

    ZVSyncDevice *m_device = nullptr;
    QString m_deviceRootDir;
    QString m_deviceSDCardDir;
    std::shared_ptr<ZVSyncSession> m_lastSession;
    QString m_expectedDeviceUUID;
    std::optional<ZVSyncFileMap> m_resultRemoteFilesDict;
    bool m_resultIsFirst = false;
    std::shared_ptr<ZVSyncEarlyResult<Fetched>> m_early;
    std::shared_ptr<ZVRecordedPhotoPaths> m_recordedPaths;
    bool m_notASide = false;
};
