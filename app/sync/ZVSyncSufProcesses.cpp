/*
 * Closing work of a sync: storing the first-sync mark, caching the session's track, and telling
 * the phone and the rest of the app that the sync is over. Each process sets its result error
 * first and then calls the base class's execOperationWithEnd, which takes over the end block. A
 * failure therefore still reaches that hand-off and is passed on as the result error. The last
 * process also clears the item's syncing mark and posts the completion notification.
 */
#include "sync/ZVSyncSufProcesses.h"

#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncRemoteDevice.h"
#include "sync/ZVSyncSession.h"
#include "sync/ZVSynchManager.h"

#include "Utils/ZVLogger.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include "zorviacore/ZVDeviceClient.h"

namespace {

void log(const QString &message)
{
    ZVLogger::debug(QStringLiteral("[file_sync] ") + message);
}

} // namespace

// A missing item leaves the stored mark alone and gives a first-sync error. With an item, the
// result error is explicitly cleared.
void ZVSyncUpdateFirstMarkProcess::execOperationWithEnd(EndBlock end)
{
    if (m_item) {
        ZVSynchManager::sharedManager()->updateFirstSyncWithItemIsFirst(m_item, m_isFirst);
        setResultError({});
    } else {
        setResultError(ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeFirstSync));
    }
    ZVSyncSufProcess::execOperationWithEnd(std::move(end));
}

void ZVSyncCacheTrackProcess::execOperationWithEnd(EndBlock end)
{
    const std::shared_ptr<ZVSyncSession> session = this->session();
    if (!session) {
        setResultError(ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeUpdateRecord));
        ZVSyncSufProcess::execOperationWithEnd(std::move(end));
        return;
    }
    // The hand-off must find this process alive whenever the manager answers.
    const std::shared_ptr<ZVSyncProcess> self = shared_from_this();
    // The flag in the answer is ignored; the error alone becomes the result.
    ZVSynchManager::sharedManager()->cacheSyncTrackWithSessionCompletion(
        session, [self, end](bool, const platform::Error &error) {
            self->setResultError(error);
            // The class is named in the call to bypass virtual dispatch, which would run this
            // override again and cache the track in a loop.
            self->ZVSyncProcess::execOperationWithEnd(end);
        });
}

void ZVSyncNotifyOverProcess::execOperationWithEnd(EndBlock end)
{
    const platform::Error overError = ZVSynchManager::syncErrorWithCode(ZVSyncErrorCodeEndNotification);
    // The cast gives null for a missing device as well as for one that is not a phone. Either way
    // the sync is still announced as over, but with an error as the result.
    auto *phone = dynamic_cast<ZVSyncPhoneDevice *>(m_remoteDevice);
    ZVDeviceClient *client = phone ? phone->client() : nullptr;
    if (!client) {
        hanleOver();
        setResultError(overError);
        ZVSyncSufProcess::execOperationWithEnd(std::move(end));
        return;
    }
    const auto self = std::static_pointer_cast<ZVSyncNotifyOverProcess>(shared_from_this());
    // Copied once, so the value sent to the phone, the cached one and the logged one agree even if
    // the member changes before the answer.
    const bool enabled = m_monitorEnabled;
    // The phone may answer on any thread; the manager's flags, the end
    // announcement and the hand-off belong to the main thread.
    client->notifyPhotoSyncOverWithSyncMonitorEnabledCallback(
        enabled, [self, end, overError, enabled](bool success, const platform::Error &error) {
            platform::Dispatch::main([self, end, overError, enabled, success, error]() {
                log(QStringLiteral("notify over process callback================end"));
                const QString itemText = self->m_item ? self->m_item->description() : QStringLiteral("(null)");
                // Both signs must agree: an answer that claims success but carries an error counts
                // as a failure.
                if (success && error.isNull()) {
                    log(QStringLiteral("update phone real time sync setting using over notify method {enbale=%1, "
                                       "item=%2}")
                            .arg(int(enabled))
                            .arg(itemText));
                    // The cached setting follows the phone only after it has confirmed; on a
                    // failure the old value stays.
                    if (self->m_item)
                        ZVSynchManager::sharedManager()->updateCachedRealTimeSyncWithItemEnable(self->m_item, enabled);
                    self->setResultError({});
                } else {
                    log(QStringLiteral("update phone real time sync setting using over notify method failure "
                                       "{targetEnbale=%1, item=%2}")
                            .arg(int(enabled))
                            .arg(itemText));
                    self->setResultError(overError);
                }
                self->hanleOver();
                self->ZVSyncProcess::execOperationWithEnd(end);
            });
        });
}

// Without an item there is no mark to clear and nothing is posted.
void ZVSyncNotifyOverProcess::hanleOver()
{
    if (!m_item)
        return;
    // Done before the notification is queued, so observers find the item no longer marked as
    // syncing.
    ZVSynchManager::sharedManager()->unMarkSyncIngForItem(m_item);
    QVariantMap userInfo{{ZVSyncSyncItemUserInfoKey, QVariant::fromValue(m_item)}};
    // If the session is gone, the notification carries only the item, so observers must cope with
    // both error entries being absent.
    if (const std::shared_ptr<ZVSyncSession> session = this->session()) {
        userInfo.insert(ZVSyncPrePrecessErrorUserInfoKey, QVariant::fromValue(session->preProcessErrors()));
        userInfo.insert(ZVSyncSufPrecessErrorUserInfoKey, QVariant::fromValue(session->sufProcessErrors()));
    }
    // The notification passes a raw pointer as its sender; this reference keeps the process alive
    // until the post has been made.
    const std::shared_ptr<ZVSyncProcess> self = shared_from_this();
    platform::Dispatch::main([self, userInfo]() {
        platform::NotificationCenter::defaultCenter().post(ZVSyncSyncCompleteNotification, self.get(), userInfo);
    });
}
