#pragma once
// The photo sync manager as the shell uses it: whether a sync runs for an
// item, and starting one. A sync runs from its start until the engine reports
// it complete (finishSyncWithItem).

#include "platform/Error.h"
#include "sync/ZVSyncItem.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>

// Posted by the sync engine when a run starts and ends; no user info.
inline const QString ZVSyncSyncStartNotification = QStringLiteral("ZVSyncSyncStartNotification");
inline const QString ZVSyncSyncCompleteNotification = QStringLiteral("ZVSyncSyncCompleteNotification");
// Posted by the application (object: its delegate) when a phone open over
// Wi-Fi is switched to the USB cable while a sync runs.
inline const QString switchToUSBNotification = QStringLiteral("switchToUSBNotification");
// Posted when a Wi-Fi phone disconnects; object: the device.
inline const QString ZVDidWifiDeviceDisconnectedNotification =
    QStringLiteral("ZVDidWifiDeviceDisconnectedNotification");

class ZVSynchManager : public QObject
{
    Q_OBJECT
public:
    static ZVSynchManager *sharedManager();

    bool isSyncIngForItem(const ZVSyncItem &item) const;
    // Starts a sync for the item; the completion gets an error when either
    // side has no identifier.
    void startSyncWithItemRealTimeEnableCompletion(const ZVSyncItem &item, bool realTimeEnable,
                                                   const std::function<void(const platform::Error &)> &completion);
    void finishSyncWithItem(const ZVSyncItem &item);

    // How sync starts for the item's pair (0: never set up, 1: automatic).
    // Kept for the running process only until the sync engine stores it.
    int getStartTypeWithItem(const ZVSyncItem &item) const;
    void setStartTypeWithItem(int startType, const ZVSyncItem &item);

private:
    using QObject::QObject;
    static QString pairKey(const ZVSyncItem &item);

    QSet<QString> m_running;
    QHash<QString, int> m_startTypes;
};
