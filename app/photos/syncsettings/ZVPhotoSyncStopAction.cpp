/*
 * Ends the photo sync on the user's wish: a modal question comes first, and its answer decides
 * whether the shared sync manager is told to turn the pair's automatic sync off and suspend its
 * run.
 */
#include "photos/syncsettings/ZVPhotoSyncStopAction.h"

#include "Views/ZVAlert.h"
#include "photos/syncsettings/ZVPhotoSyncCurrentPhone.h"
#include "platform/Localization.h"
#include "sync/ZVSynchManager.h"

bool ZVPhotoSyncStopAction::confirmAndStop()
{
    const QString message = ZVPhotoSyncCurrentPhone::formatted(
        QStringLiteral("The current %@ is in sync with the photos in Tandemo, please confirm whether to stop?"),
        ZVPhotoSyncCurrentPhone::displayNameOfDevice(ZVPhotoSyncCurrentPhone::device()));
    ZVAlert alert;
    alert.setMessageText(message);
    alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
    alert.addButtonWithTitle(platform::L(QStringLiteral("Cancel")));
    // An answer other than the first button, "OK", changes nothing.
    if (alert.runModal() != ZVAlert::NSAlertFirstButtonReturn)
        return false;
    stop();
    return true;
}

void ZVPhotoSyncStopAction::stop()
{
    const ZVSyncItemPtr item = ZVPhotoSyncCurrentPhone::photoSyncItem();
    ZVSynchManager *manager = ZVSynchManager::sharedManager();
    // Automatic sync goes off before the suspension; the other way round, the pair would still be
    // marked automatic while its run is being stopped.
    manager->updateStartTypeWithItemTypeCompletion(item, 0, {});
    manager->updateCachedRealTimeSyncWithItemEnable(item, false);
    manager->suspendSyncWithItemCompletion(item, {});
}
