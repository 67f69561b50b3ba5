#pragma once
// The phone's sync-monitor notices taken as the main window takes them while
// sync is on: each notice starts a one-way push from the phone
// (TDMasterWindowController::startRealTimePhotoSync), and the next one is
// taken once that push has ended.

#include "SyncHarness.h"

#include "window/TDMasterWindowController.h"

#include <QMutex>
#include <QMutexLocker>
#include <functional>

namespace syncharness {

// Automatic sync on, as a user turns it on, and a first run with real time on
// (which leaves the phone's change monitor on) over one photo on the phone.
inline void syncOnceWithAutomaticSync(SyncHarness &h, const QString &relative, const QByteArray &bytes)
{
    ZVSynchManager::sharedManager()->updateStartTypeWithItemTypeCompletion(SyncHarness::item(), 1, nullptr);
    h.putOnPhone(relative, bytes);
    const RunOutcome first = h.runTwoWay(true);
    ASSERT_TRUE(first.ended);
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());
    ASSERT_EQ(SyncHarness::inLibrary(relative), bytes);
}

// Clears what an earlier test of the program left in the shared HOME: the
// library, its bin and the sync records.
inline void startWithNothingSynced()
{
    for (const QString &folder : {libraryFolder(), SyncHarness::bin()->fileTypeLocalDirPathWithWithFileType(1),
                                  ZVSynchManager::fileSyncTrackFolderPath()})
        QDir(folder).removeRecursively();
}

// Pushes a change of the library's photo as the photo pages do while sync
// starts by itself (a delete moves it into the bin first, as the user's
// does); the push's session once it has ended, none when it did not end.
inline ZVSyncSessionPtr pushLibraryChange(const QString &relative, qint64 changedType)
{
    const ZVSyncFilePtr changed = ZVSyncFile::localFileWithLocalAbsPath(SyncHarness::libraryFile(relative));
    EXPECT_TRUE(changed) << relative.toStdString();
    if (!changed)
        return nullptr;
    if (changedType == ZVSyncFile::ChangedDeleted)
        SyncHarness::deleteInLibrary(relative);
    changed->setChangedType(changedType);
    auto push = ZVSyncUnequalItem::itemWithDevice1Device2FileType(SyncHarness::library(),
                                                                  ZVSyncPhoneDevice::sharedInstance(), 1);
    push->setMasterDevice(SyncHarness::library());
    push->setChangedFiles({changed});
    ZVSyncSessionPtr session;
    bool ended = false;
    ZVSynchManager::sharedManager()->startSyncWithItemRealTimeEnableCompletion(
        push, true, [&](const ZVSyncSessionPtr &done, const platform::Error &) {
            session = done;
            ended = true;
        });
    EXPECT_TRUE(testsupport::waitFor([&] { return ended; }, 60000));
    testsupport::runQueuedEvents();
    return session;
}

class PhoneNoticePusher
{
public:
    PhoneNoticePusher()
    {
        ZVSyncPhoneDevice::sharedInstance()->client()->registerFileChangedMonitorWithCallback(
            ZVDeviceClient::ChangeBlock(&m_receiver, [this](const ZVFileListMap &notice) {
                const QMutexLocker lock(&m_mutex);
                m_notices.append(notice);
            }));
        platform::NotificationCenter::defaultCenter().addObserver(&m_receiver, ZVSyncSyncCompleteNotification, nullptr,
                                                                  [this](const platform::Notification &notice) {
                                                                      ++m_completes;
                                                                      m_completions.append(notice.userInfo);
                                                                  });
    }
    PhoneNoticePusher(const PhoneNoticePusher &) = delete;
    PhoneNoticePusher &operator=(const PhoneNoticePusher &) = delete;

    // Pushes every notice as it comes until `enough` holds for the names of
    // the files reported so far; false when that took over 30 s.
    bool pushUntil(const std::function<bool(const QStringList &reported)> &enough)
    {
        const bool done = testsupport::waitFor(
            [&] {
                QList<ZVFileListMap> taken;
                {
                    const QMutexLocker lock(&m_mutex);
                    taken.swap(m_notices);
                }
                for (const ZVFileListMap &notice : std::as_const(taken))
                    push(notice);
                return enough(m_reported);
            },
            30000);
        testsupport::runQueuedEvents();
        return done;
    }
    // Waits, pushing nothing, until `enough` holds for the names of the files
    // the notices not pushed yet report; false when that took over 30 s. The
    // next pushUntil pushes them in order.
    bool holdUntil(const std::function<bool(const QStringList &pending)> &enough)
    {
        return testsupport::waitFor(
            [&] {
                QStringList pending;
                const QMutexLocker lock(&m_mutex);
                for (const ZVFileListMap &notice : std::as_const(m_notices))
                    for (const ZVFileList &files : notice)
                        for (const ZVFilePtr &file : files)
                            pending.append(QFileInfo(file->path()).fileName());
                return enough(pending);
            },
            30000);
    }
    const QStringList &reported() const { return m_reported; }
    // The user info of every complete notification since the pusher began,
    // pushes' and full runs' alike, in order.
    const QList<QVariantMap> &completions() const { return m_completions; }

private:
    void push(const ZVFileListMap &notice)
    {
        for (const ZVFileList &files : notice)
            for (const ZVFilePtr &file : files)
                m_reported.append(QFileInfo(file->path()).fileName());
        const int before = m_completes;
        TDMasterWindowController::startRealTimePhotoSync(notice);
        const auto running = [] { return ZVSynchManager::sharedManager()->isSyncIngForItem(SyncHarness::item()); };
        // A notice with no photo starts nothing.
        if (m_completes > before || running()) {
            EXPECT_TRUE(testsupport::waitFor([&] { return m_completes > before && !running(); }, 60000));
        }
    }

    QObject m_receiver;
    QMutex m_mutex;
    QList<ZVFileListMap> m_notices;
    int m_completes = 0;
    QList<QVariantMap> m_completions;
    QStringList m_reported;
};

} // namespace syncharness
