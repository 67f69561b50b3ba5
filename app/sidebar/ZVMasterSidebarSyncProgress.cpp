/*
 * Turns the sync engine's start, progress and completion notifications into changes of the phone
 * photos row. Each handler hops to the main thread, looks the row's node up by its URL, edits it
 * and reloads the sidebar so that the views show the change. The controller's syncing flag, set at
 * start and cleared at completion, decides whether a photo count that answers late leaves the row
 * busy.
 */
#include "sidebar/ZVMasterSidebarSyncProgress.h"

// ZVSyncItem needs the complete sync side type.
#include "sync/ZVSyncDevice.h"

#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "sidebar/ZVMasterSidebarBadges.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/ZVDeviceClient.h"

#include <QPointer>

using Pointer = ZVMasterSidebarViewModel::Pointer;
using Sidebar = ZVMasterSidebarViewController;

ZVMasterSidebarSyncProgress::ZVMasterSidebarSyncProgress(ZVMasterSidebarViewController *owner) : m_owner(owner)
{
    auto &center = platform::NotificationCenter::defaultCenter();
    // Each hop to the main thread is dropped when this object has gone meanwhile.
    center.addObserver(this, ZVSyncSyncStartNotification, nullptr, [this](const platform::Notification &) {
        platform::Dispatch::main([this] { detectingSyncStart(); }, this);
    });
    center.addObserver(this, ZVSyncSyncCompleteNotification, nullptr, [this](const platform::Notification &) {
        platform::Dispatch::main([this] { detectingSyncEnd(); }, this);
    });
    center.addObserver(this, Sidebar::SyncInProcessNotification, nullptr, [this](const platform::Notification &note) {
        // Read out before the hop, so only a plain number is carried to the main thread.
        const double ratio = double(note.userInfo.value(Sidebar::SyncProcessRatioUserInfoKey).toFloat());
        platform::Dispatch::main([this, ratio] { processRateUpdate(ratio); }, this);
    });
}

ZVMasterSidebarSyncProgress::~ZVMasterSidebarSyncProgress()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ZVMasterSidebarSyncProgress::detectingSyncStart()
{
    m_owner->setIsPhotoSyncIng(true);
    // The row may be absent; the syncing flag above is set regardless.
    if (const Pointer row = m_owner->entityForUrl(Sidebar::SidebarPhonePicture)) {
        row->setLoading(true);
        row->setProgress(0.001);
    }
    m_owner->reloadData();
}

void ZVMasterSidebarSyncProgress::detectingSyncEnd()
{
    m_owner->setIsPhotoSyncIng(false);
    if (const Pointer row = m_owner->entityForUrl(Sidebar::SidebarPhonePicture))
        row->setLoading(false);
    m_owner->reloadData();
    // A sync changes the library whether or not its page is open.
    m_owner->recountLocalPhotos();
}

void ZVMasterSidebarSyncProgress::processRateUpdate(double ratio)
{
    const Pointer row = m_owner->entityForUrl(Sidebar::SidebarPhonePicture);
    QPointer<ZVDeviceClient> client = m_owner->client();
    if (!row || !client)
        return;
    row->setLoading(true);
    row->setProgress(ratio);
    // Shows the new ratio at once, without waiting for the phone to answer the count below.
    m_owner->reloadData();
    client->fetchPhotoLibraryWithCallback(
        {this, [this, client](const ZVFileListMap &result, const platform::Error &error) {
             const qint64 count = result.value(QStringLiteral("photos")).size();
             // Looked up again because the rows may have changed while the phone was answering.
             const Pointer row = m_owner->entityForUrl(Sidebar::SidebarPhonePicture);
             if (!row)
                 return;
             // Takes the flag as it is now: if the sync completed while the count was under way, a
             // plain true would turn the idle row busy again.
             row->setLoading(m_owner->isPhotoSyncIng());
             if (!error) {
                 // The weak client pointer is tested again, as the client may have gone since the
                 // request. The badge changes only for this kind of device, while the count is
                 // saved for every successful answer.
                 if (client && client->device() && client->device()->isOrvelloDevice())
                     row->setBadge(count);
                 m_owner->saveInfoForKey(QString::number(count), ZVMasterSidebarBadges::PhonePhotoBadgeKey);
             }
             m_owner->reloadData();
         }});
}
