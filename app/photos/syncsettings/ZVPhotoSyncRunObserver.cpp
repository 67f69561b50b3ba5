/*
 * Translates the engine's four run notifications into plain callbacks, registered in the default
 * notification center under the caller's owner object. The same owner is the key by which stop()
 * finds them again, so both calls must be given the same one.
 */
#include "photos/syncsettings/ZVPhotoSyncRunObserver.h"

#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "sync/ZVSyncConstants.h"

#include <QPointer>

void ZVPhotoSyncRunObserver::observe(QObject *owner, Handlers handlers)
{
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // Calling an empty std::function throws, so a part left out gets no registration.
    if (handlers.started)
        center.addObserver(owner, ZVSyncSyncStartNotification, nullptr,
                           [started = handlers.started](const platform::Notification &) { started(); });
    if (handlers.progressed)
        center.addObserver(owner, ZVSyncSyncInProcessNotification, nullptr,
                           [progressed = handlers.progressed](const platform::Notification &n) {
                               progressed(n.userInfo.value(ZVSyncSyncProcessRatioUserInfoKey).toDouble());
                           });
    if (handlers.freeDiskChecked) {
        // The hand-over to the main thread may run after the owner is gone; the guard is null by
        // then and the result is dropped.
        QPointer<QObject> guard(owner);
        center.addObserver(owner, ZVSyncDidCheckFreeDiskCapacity, nullptr,
                           [guard, checked = handlers.freeDiskChecked](const platform::Notification &n) {
                               // Read before the hand-over, so that the queued block carries a
                               // number and not the notification.
                               const double total =
                                   n.userInfo.value(QStringLiteral("resultExchangedFilesTotalSize")).toDouble();
                               platform::Dispatch::main(
                                   [guard, checked, total] {
                                       if (guard)
                                           checked(total);
                                   },
                                   guard);
                           });
    }
    // One registration serves both end handlers, which fixes their order.
    if (handlers.ended || handlers.endedWithUserInfo)
        center.addObserver(
            owner, ZVSyncSyncCompleteNotification, nullptr,
            [ended = handlers.ended, endedWithUserInfo = handlers.endedWithUserInfo](const platform::Notification &n) {
                if (ended)
                    ended();
                if (endedWithUserInfo)
                    endedWithUserInfo(n.userInfo);
            });
}

void ZVPhotoSyncRunObserver::stop(QObject *owner)
{
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // Removal goes by name, so the owner's registrations for other notifications stay. A
    // notification added to observe() must be added here too.
    for (const QString &name : {ZVSyncSyncStartNotification, ZVSyncSyncInProcessNotification,
                                ZVSyncDidCheckFreeDiskCapacity, ZVSyncSyncCompleteNotification})
        center.removeObserver(owner, name);
}
