#pragma once
// The post-processes every run ends with, also after failed pre-processes:
// the first-sync mark, the stored record of the run, and the end notice to the
// phone (which says whether its change monitor stays on for real-time sync)
// with the complete notification.

#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncProcess.h"

#include <memory>

class ZVSyncRemoteDevice;
class ZVSyncSession;

// Records through the manager that the item has been synced; does not block
// the chain on error (-1180 without an item).
class ZVSyncUpdateFirstMarkProcess : public ZVSyncSufProcess
{
public:
    ZVSyncItemPtr item() const { return m_item; }
    void setItem(const ZVSyncItemPtr &item) { m_item = item; }
    bool isFirst() const { return m_isFirst; }
    void setIsFirst(bool isFirst) { m_isFirst = isFirst; }
    void execOperationWithEnd(EndBlock end) override;
    QString processName() const override { return QStringLiteral("ZVSyncUpdateFirstMarkProcess"); }

private:
    ZVSyncItemPtr m_item;
    bool m_isFirst = false;
};

// Stores the session as the item's sync record (-1110 when it cannot).
class ZVSyncCacheTrackProcess : public ZVSyncSufProcess
{
public:
    std::shared_ptr<ZVSyncSession> session() const { return m_session.lock(); }
    void setSession(const std::shared_ptr<ZVSyncSession> &session) { m_session = session; }
    void execOperationWithEnd(EndBlock end) override;
    QString processName() const override { return QStringLiteral("ZVSyncCacheTrackProcess"); }

private:
    std::weak_ptr<ZVSyncSession> m_session;
};

// Tells the phone the sync is over and announces the end
// (ZVSyncSyncCompleteNotification on the main queue).
class ZVSyncNotifyOverProcess : public ZVSyncSufProcess
{
public:
    ZVSyncItemPtr item() const { return m_item; }
    void setItem(const ZVSyncItemPtr &item) { m_item = item; }
    std::shared_ptr<ZVSyncSession> session() const { return m_session.lock(); }
    void setSession(const std::shared_ptr<ZVSyncSession> &session) { m_session = session; }
    ZVSyncRemoteDevice *remoteDevice() const { return m_remoteDevice; }
    void setRemoteDevice(ZVSyncRemoteDevice *device) { m_remoteDevice = device; }
    bool monitorEnabled() const { return m_monitorEnabled; }
    void setMonitorEnabled(bool enabled) { m_monitorEnabled = enabled; }
    void execOperationWithEnd(EndBlock end) override;
    QString processName() const override { return QStringLiteral("ZVSyncNotifyOverProcess"); }
    // The end announcement.
    void hanleOver();

private:
    ZVSyncItemPtr m_item;
    std::weak_ptr<ZVSyncSession> m_session;
    ZVSyncRemoteDevice *m_remoteDevice = nullptr;
    bool m_monitorEnabled = false;
};
