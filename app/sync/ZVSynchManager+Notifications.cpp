// The manager's reactions to the world around a sync: the phone leaving
// (unplugged, Wi-Fi lost, ejected), a switch from Wi-Fi to the USB cable, and
// photos imported into or deleted from the computer's library, which push
// one-way syncs while real time is on.

#include "sync/ZVSynchManager.h"

#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncUnequalItem.h"

#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "sidebar/ZVLeftDeviceView.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVGenericDevice.h"

namespace {

// Serves for lookups by itemID(), so it need not be the very object a run was started with.
ZVSyncItemPtr photoItem()
{
    return ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                      ZVSyncPhoneDevice::sharedInstance(), ZVSyncFile::TypePhoto);
}

} // namespace

void ZVSynchManager::observeNotifications()
{
    auto &center = platform::NotificationCenter::defaultCenter();
    // The manager's state lives on the main thread; a notice posted on another
    // thread is handled there.
    const auto onMain = [this](void (ZVSynchManager::*handler)(const platform::Notification &)) {
        // On the main thread the handler runs within this call; otherwise it is queued with its
        // own copy of the notification, since the caller's reference may not outlive the call.
        return [this, handler](const platform::Notification &notification) {
            if (platform::Dispatch::isMainThread())
                (this->*handler)(notification);
            else
                platform::Dispatch::main([this, handler, notification] { (this->*handler)(notification); }, this);
        };
    };
    center.addObserver(this, ZVDeviceWillLeftNotification, nullptr,
                       onMain(&ZVSynchManager::detectingDeviceWillLeftNotification));
    center.addObserver(this, ZVDidWifiDeviceDisconnectedNotification, nullptr,
                       onMain(&ZVSynchManager::detectingDeviceWillLeftNotification));
    center.addObserver(this, ZVLeftDeviceView::EjectNotification, nullptr,
                       onMain(&ZVSynchManager::detectingDeviceWillLeftNotification));
    center.addObserver(this, switchToUSBNotification, nullptr,
                       onMain(&ZVSynchManager::detectingSwitchToUSBNotification));
    center.addObserver(this, ZVPhotoLocalDataProviderImportSuccessNotification, nullptr,
                       onMain(&ZVSynchManager::detectingPhotoImportSuccess));
    center.addObserver(this, ZVPhotoLocalDataProviderDeleteSuccessNotification, nullptr,
                       onMain(&ZVSynchManager::detectingPhotoDeleteSuccess));
}

// Acts only when the notice names the device the sync's phone is linked to, or when there is no
// link at all. For a run under way, the alert and the complete notification are queued rather than
// run here, so they find the marks, the real-time items, the link and the waiting starts already
// cleared.
void ZVSynchManager::detectingDeviceWillLeftNotification(const platform::Notification &notification)
{
    ZVSyncPhoneDevice *phone = ZVSyncPhoneDevice::sharedInstance();
    ZVDeviceClient *client = phone->client();
    // A second notice for the same departure lands here, as the first one has set the client to
    // null: the state is cleared again, but no second alert is queued.
    if (!client) {
        ZVLogger::debug(QStringLiteral("No device link to ZVSyncPhoneDevice, quit."));
        unMarkSyncIngForAll();
        clearRealTimeSyncItems();
        dropWaitingStarts();
        return;
    }
    // Null for a notice without an object as well as for an object of another class; the sync
    // state then stays as it is.
    auto *device = qobject_cast<ZVGenericDevice *>(notification.object.data());
    if (!device) {
        ZVLogger::debug(QStringLiteral("No device in deviceWillLeftNotification, quit."));
        return;
    }
    // Compared by address: another device that leaves must not stop this phone's sync.
    if (device != client->device().data()) {
        ZVLogger::debug(
            QStringLiteral("ZVSyncPhoneDevice and deviceWillLeftNotification contain diffirent devices, quit."));
        return;
    }
    // One-way items share the id of the two-way item, so a running push to the phone is found too.
    // The shared pointer keeps the item alive after its mark is gone.
    const ZVSyncItemPtr running = m_syncIngItems.value(photoItem()->itemID());
    if (running) {
        // Shown after this handler has cleared the state.
        platform::Dispatch::main(
            [] {
                platform::AlertRequest alert;
                alert.style = QStringLiteral("warning");
                alert.title = platform::L(
                    QStringLiteral("Because of the connection interrupt, the photo synchronization has stopped, such "
                                   "as automatic synchronization, and the next time it is connected, it will "
                                   "continue to synchronize."));
                alert.buttons = {platform::L(QStringLiteral("OK"))};
                platform::Prompter::current().runAlert(alert);
                FRLog::sharedReporter()->logEventEventData(QStringLiteral("A120004"), {{QStringLiteral("reason"), 1}});
            },
            this);
        // Without a phone id there is no complete notification from here, just the alert and the
        // general clearing below.
        if (!device->phoneId().isEmpty()) {
            unMarkSyncIngForItem(running);
            // The manager may be gone when the block runs, hence the QPointer; the item is kept
            // alive by the block itself.
            QPointer<ZVSynchManager> self(this);
            platform::Dispatch::main(
                [self, running] {
                    platform::NotificationCenter::defaultCenter().post(
                        ZVSyncSyncCompleteNotification, self,
                        {{ZVSyncSyncItemUserInfoKey, QVariant::fromValue(running)}});
                },
                this);
            updateCachedRealTimeSyncWithItemEnable(running, false);
        }
    }
    unMarkSyncIngForAll();
    clearRealTimeSyncItems();
    // The run under way fails at its next phone operation ("phone gone") and
    // ends with that error.
    phone->setClient(nullptr);
    dropWaitingStarts();
}

// Handled as a departure once the start type is updated. NeedDelayExecSyncAction is posted after
// the clearing, and also when the departure handler returned early because the notice named no
// device or another one.
void ZVSynchManager::detectingSwitchToUSBNotification(const platform::Notification &notification)
{
    updateStartTypeWithItemTypeCompletion(photoItem(), 0, nullptr);
    detectingDeviceWillLeftNotification(notification);
    platform::NotificationCenter::defaultCenter().post(NeedDelayExecSyncAction);
}

void ZVSynchManager::detectingPhotoImportSuccess(const platform::Notification &notification)
{
    detectingPhotoChange(notification);
}

void ZVSynchManager::detectingPhotoDeleteSuccess(const platform::Notification &notification)
{
    detectingPhotoChange(notification);
}

// Imports and deletions take the same path: the computer is set as master, so slaveDevice() gives
// the phone and the changes go one way.
void ZVSynchManager::detectingPhotoChange(const platform::Notification &notification)
{
    const auto item = ZVSyncUnequalItem::itemWithDevice1Device2FileType(
        ZVSyncMacDevice::sharedInstance(), ZVSyncPhoneDevice::sharedInstance(), ZVSyncFile::TypePhoto);
    item->setMasterDevice(ZVSyncMacDevice::sharedInstance());
    item->setChangedFiles(
        notification.userInfo.value(ZVPhotoLocalDataProviderRelatedFilesUserInfoKey).value<ZVSyncFileList>());
    // A notice without the related-files entry yields an empty list through value<>(), and so
    // starts nothing.
    if (isRealTimeSyncWithItem(item) && !item->changedFiles().isEmpty())
        startSyncWithItemRealTimeEnableCompletion(item, true, nullptr);
}
