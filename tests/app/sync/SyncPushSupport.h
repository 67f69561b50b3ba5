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
