// The page and the sync engine: binding the phone sync device to the
// page's client, the automatic start after a connection, and what the page
// shows of a run (strip, cover, the space-error alert, reloads).
//
// The automatic start is one pending wait per page, a timer the page owns:
// arming it again restarts it, cleanUp stops it, and it dies with the page,
// so a phone that left or a page that went never has a decision run for it.
// A decision to start asks the engine only while the pair is not syncing
// already, so it never queues a second run behind a running one.

#include "photos/browser/ZVPhotoViewController.h"

#include "Utils/ZVLogger.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/ZVAlert.h"
#include "photos/browser/ZVPhotoAlbumItemView.h"
#include "photos/data/ZVPhotoHandlingFlag.h"
#include "photos/data/ZVPhotoLocalConfig.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "photos/data/ZVPhotoPhoneConfig.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"
#include "photos/syncsettings/ZVPhotoStatusView.h"
#include "photos/syncsettings/ZVPhotoSyncConfigWindowController.h"
#include "photos/syncsettings/ZVPhotoSyncCoverView.h"
#include "photos/syncsettings/ZVPhotoSyncCurrentPhone.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncItem.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncNotSyncedFiles.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/ZVDeviceClient.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>

namespace {

ZVSyncItemPtr photoSyncItem()
{
    return ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                           ZVSyncPhoneDevice::sharedInstance(), 1);
}

QList<platform::Error> errorsOf(const QVariantMap &userInfo, const QString &key)
{
    return userInfo.value(key).value<QList<platform::Error>>();
}

// What makes two end notifications "equal" for the error alert: the codes
// of both error lists.
QString errorSignature(const QVariantMap &userInfo)
{
    QStringList codes;
    for (const platform::Error &e : errorsOf(userInfo, ZVSyncPrePrecessErrorUserInfoKey))
        codes << QString::number(e.code());
    codes << QStringLiteral("|");
    for (const platform::Error &e : errorsOf(userInfo, ZVSyncSufPrecessErrorUserInfoKey))
        codes << QString::number(e.code());
    return codes.join(QLatin1Char(','));
}

// One alert for a run's errors, however many photo pages heard its end: the
// page in front shows it (the user may be on either), else the computer
// page. Ends with the same errors within the delay give one alert; an end
// with other errors shows the waiting one at once.
class SyncErrorAlertSchedule
{
public:
    static SyncErrorAlertSchedule &shared()
    {
        static SyncErrorAlertSchedule schedule;
        return schedule;
    }

    void submit(ZVPhotoViewController *page, const QVariantMap &userInfo)
    {
        if (isPending() && errorSignature(m_pending) != errorSignature(userInfo))
            flush();
        if (!isPending())
            m_hosts.clear();
        m_pending = userInfo;
        if (!m_hosts.contains(page))
            m_hosts.append(page);
        timer()->start(ZVPhotoViewController::syncErrorAlertDelayMilliseconds());
    }

    // A page that goes (or lost its phone) hosts nothing; with no host left
    // the alert is dropped.
    void withdraw(ZVPhotoViewController *page)
    {
        m_hosts.removeAll(page);
        m_hosts.removeIf([](const QPointer<ZVPhotoViewController> &host) { return host.isNull(); });
        if (m_hosts.isEmpty() && m_timer) {
            m_timer->stop();
            m_pending.clear();
        }
    }

    bool isPending() const { return m_timer && m_timer->isActive(); }

private:
    QTimer *timer()
    {
        if (!m_timer) {
            m_timer = new QTimer(QCoreApplication::instance());
            m_timer->setObjectName(QStringLiteral("syncErrorAlert"));
            m_timer->setSingleShot(true);
            QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { flush(); });
        }
        return m_timer;
    }

    void flush()
    {
        if (m_timer)
            m_timer->stop();
        ZVPhotoViewController *host = nullptr;
        for (const QPointer<ZVPhotoViewController> &page : std::as_const(m_hosts)) {
            if (page && page->view() && page->view()->isVisible()) {
                host = page;
                break;
            }
        }
        for (const QPointer<ZVPhotoViewController> &page : std::as_const(m_hosts)) {
            if (!host && page && page->isLocalDataProvider())
                host = page;
        }
        for (const QPointer<ZVPhotoViewController> &page : std::as_const(m_hosts)) {
            if (!host && page)
                host = page;
        }
        m_hosts.clear();
        const QVariantMap userInfo = std::exchange(m_pending, {});
        if (host)
            host->showSyncErrorWithUserInfo(userInfo);
    }

    QPointer<QTimer> m_timer;
    QVariantMap m_pending;
    QList<QPointer<ZVPhotoViewController>> m_hosts;
};

} // namespace

bool ZVPhotoViewController::isSyncErrorAlertPending()
{
    return SyncErrorAlertSchedule::shared().isPending();
}

int &ZVPhotoViewController::autoSyncDelayMilliseconds()
{
    static int delay = 20000;
    return delay;
}

int &ZVPhotoViewController::syncErrorAlertDelayMilliseconds()
{
    static int delay = 1000;
    return delay;
}

// ---------------------------------------------------------------- binding

namespace {

// Binds the sync's phone to the page's client once the phone has told its
// information, then lets the page go on. A page that went, or was given
// another phone meanwhile, has nothing to bind.
void bindSyncPhoneOnceInfoArrives(ZVPhotoViewController *page, ZVDeviceClient *client,
                                  std::function<void(ZVPhotoViewController *)> then)
{
    QPointer<ZVPhotoViewController> self(page);
    QPointer<ZVDeviceClient> asked(client);
    client->updateDeviceInfoWithCallback(
        [self, asked, then = std::move(then)](const QVariantMap &, const platform::Error &) {
            platform::Dispatch::main(
                [self, asked, then] {
                    if (!self || !asked || self->client() != asked)
                        return;
                    ZVSyncPhoneDevice::sharedInstance()->setClient(self->client());
                    then(self.data());
                },
                self.data());
        });
}

} // namespace

void ZVPhotoViewController::setClient(ZVDeviceClient *client)
{
    ZVRightViewController::setClient(client);
    updateEmptyView();
    if (!client)
        return;
    if (std::dynamic_pointer_cast<ZVPhotoLocalConfig>(m_config)) {
        const ZVGenericDevicePtr device = client->device();
        if (device && !device->phoneId().isEmpty()) {
            ZVSyncPhoneDevice::sharedInstance()->setClient(client);
            return;
        }
        bindSyncPhoneOnceInfoArrives(this, client, [](ZVPhotoViewController *page) { page->setDeviceDone(); });
        return;
    }
    if (std::dynamic_pointer_cast<ZVPhotoPhoneConfig>(m_config)) {
        bindSyncPhoneOnceInfoArrives(this, client, [](ZVPhotoViewController *page) { page->armAutoSyncDecision(); });
    }
}

void ZVPhotoViewController::armAutoSyncDecision()
{
    m_prepareAutoSync = true;
    QPointer<ZVPhotoViewController> self(this);
    m_delayAutoSyncAction = [self] {
        if (self)
            self->runAutoSyncDecision();
    };
    delayExecSyncAction();
}

bool ZVPhotoViewController::isAutoSyncWaitPending() const
{
    return m_autoSyncWait && m_autoSyncWait->isActive();
}

void ZVPhotoViewController::delayExecSyncAction()
{
    if (!m_autoSyncWait) {
        m_autoSyncWait = new QTimer(this);
        m_autoSyncWait->setObjectName(QStringLiteral("autoSyncWait"));
        m_autoSyncWait->setSingleShot(true);
        connect(m_autoSyncWait, &QTimer::timeout, this, [this] {
            // A photo import, export or delete on either side: decide later.
            if (ZVPhotoHandlingFlag::shareInstance()->hasHandlingOperation()) {
                delayExecSyncAction();
                return;
            }
            if (const std::function<void()> action = m_delayAutoSyncAction)
                action();
        });
    }
    // One wait per page: arming again restarts it.
    m_autoSyncWait->start(autoSyncDelayMilliseconds());
}

void ZVPhotoViewController::runAutoSyncDecision()
{
    if (!m_prepareAutoSync)
        return;
    const ZVSyncItemPtr item = photoSyncItem();
    ZVSynchManager *manager = ZVSynchManager::sharedManager();
    if (manager->getStartTypeWithItem(item) == 1)
        detectingDeviceInfoUpdate(nullptr);
    else if (ZVPhotoSyncConfigWindowController::shouldOfferPrompt())
        openEnableAutoSyncPrompt();
}

void ZVPhotoViewController::openEnableAutoSyncPrompt()
{
    // A second decision while the prompt is open replaces it.
    if (m_syncConfigWinController) {
        m_syncConfigWinController->closeWindow();
        m_syncConfigWinController.reset();
    }
    m_syncConfigWinController = ZVPhotoSyncConfigWindowController::openPromptForPhotoPage();
}

void ZVPhotoViewController::enableAutoSyncAction()
{
    if (ZVDeviceClient *device = client())
        if (const ZVGenericDevicePtr generic = device->device())
            ZVSyncPhoneDevice::sharedInstance()->setDeviceUUID(generic->phoneId());
    const ZVSyncItemPtr item = photoSyncItem();
    ZVSynchManager *manager = ZVSynchManager::sharedManager();
    manager->updateStartTypeWithItemTypeCompletion(item, 1, {});
    if (!manager->isSyncIngForItem(item))
        manager->startSyncWithItemRealTimeEnableCompletion(item, true, {});
}

void ZVPhotoViewController::detectingDeviceInfoUpdate(QObject *sender)
{
    (void)sender;
    ZVSyncPhoneDevice::sharedInstance()->setClient(client());
    const ZVSyncItemPtr item = photoSyncItem();
    ZVSynchManager *manager = ZVSynchManager::sharedManager();
    if (manager->getStartTypeWithItem(item) != 1)
        return;
    // A run of the pair already going (a real-time one, say) is the sync the
    // user wants; asking again would only queue a second one behind it.
    if (manager->isSyncIngForItem(item))
        return;
    manager->startSyncWithItemRealTimeEnableCompletion(item, true, {});
}

void ZVPhotoViewController::cancelSyncWaits()
{
    if (m_autoSyncWait)
        m_autoSyncWait->stop();
    m_delayAutoSyncAction = nullptr;
    m_prepareAutoSync = false;
    SyncErrorAlertSchedule::shared().withdraw(this);
    if (m_syncConfigWinController) {
        m_syncConfigWinController->closeWindow();
        m_syncConfigWinController.reset();
    }
}

// ---------------------------------------------------------------- notifications

void ZVPhotoViewController::detectingSyncStart(const QVariantMap &userInfo)
{
    (void)userInfo;
    platform::Dispatch::main(
        [this] {
            m_prepareAutoSync = false;
            // Automatic sync was turned on elsewhere (the sync settings): the
            // offer to turn it on has nothing left to ask.
            if (m_syncConfigWinController &&
                ZVSynchManager::sharedManager()->getStartTypeWithItem(photoSyncItem()) == 1)
                m_syncConfigWinController->closeWindow();
            updateStatusLabel();
            if (isLocalDataProvider() && m_statusView)
                m_statusView->showSyncStarted();
            if (m_gridView && !selectedViewModelItems().isEmpty())
                m_gridView->deselectAll();
            validationButtons();
            updateSyncMenuEnableState();
            updateEmptyView();
        },
        this);
}

void ZVPhotoViewController::processRateUpdate(const QVariantMap &userInfo)
{
    const double ratio = userInfo.value(ZVSyncSyncProcessRatioUserInfoKey).toDouble();
    platform::Dispatch::main(
        [this, ratio] {
            if (isLocalDataProvider() && m_statusView) {
                // At the end of the transfer the strip's controls go together.
                const bool done = ratio >= 1.0;
                m_statusView->showSyncProgress(ratio);
                m_statusView->syncProgress()->setHidden(done);
                m_statusView->syncProcessLabel()->setStringValue(platform::L(QStringLiteral("Syncing...")));
                m_statusView->syncProcessLabel()->setHidden(done);
                m_statusView->stopSyncButton()->setHidden(done);
            }
            if (m_syncCover)
                m_syncCover->syncDidProgress(ratio);
        },
        this);
}

void ZVPhotoViewController::detectingSyncCheckFreeDiskCapacity(const QVariantMap &userInfo)
{
    // The engine may post this from the thread of the phone's answer; the
    // cover is a widget.
    const double total = userInfo.value(QStringLiteral("resultExchangedFilesTotalSize")).toDouble();
    platform::Dispatch::main(
        [this, total] {
            if (m_syncCover)
                m_syncCover->syncDidCheckFreeDiskCapacity(total);
        },
        this);
}

void ZVPhotoViewController::detectingSyncEnd(const QVariantMap &userInfo)
{
    platform::Dispatch::main(
        [this, userInfo] {
            updateStatusLabel();
            validationButtons();
            updateSyncMenuEnableState();
            if (isLocalDataProvider() && m_statusView) {
                const platform::Error notSynced = ZVSyncNotSynced::errorOfUserInfo(userInfo);
                m_statusView->showSyncEndedWithProblem(
                    ZVSyncNotSynced::shortMessageWithCount(ZVSyncNotSynced::countOfError(notSynced)),
                    notSynced.localizedDescription());
            }
            if (m_syncCover)
                m_syncCover->syncDidEnd();
            m_loadGarbageData = false;
            if (m_config && m_config->isMemoryCacheEnabled()) {
                reloadBadge();
            } else {
                m_lastreloadTime = 0;
                reloadDataFromDeviceWithIgnoreCacheCompletion(true, {});
            }
            SyncErrorAlertSchedule::shared().submit(this, userInfo);
        },
        this);
}

void ZVPhotoViewController::showSyncErrorWithUserInfo(const QVariantMap &userInfo)
{
    const QList<platform::Error> pre = errorsOf(userInfo, ZVSyncPrePrecessErrorUserInfoKey);
    const QList<platform::Error> suf = errorsOf(userInfo, ZVSyncSufPrecessErrorUserInfoKey);
    if (pre.isEmpty() && suf.isEmpty())
        return;
    const QString head = platform::L(QStringLiteral("Synchronous error:"));
    QStringList parts;
    qint64 decisive = 0;
    for (const platform::Error &e : pre) {
        if (e.code() == -1130 || e.code() == -1100 || e.code() == -1200 || e.code() == -1210) {
            decisive = e.code();
            break;
        }
    }
    // Photos the run left behind are named whatever else it met; a run whose
    // only trouble they are keeps real-time sync as it is (they are tried
    // again at the next run).
    // So is a sync record that could not be read: the run went through,
    // keeping the photos of both sides, and the user is told why.
    const platform::Error notSynced = ZVSyncNotSynced::errorOfUserInfo(userInfo);
    const auto isToldOnly = [](const platform::Error &e) {
        return ZVSyncNotSynced::countOfError(e) > 0 || e.code() == ZVSyncErrorCodeRecordUnreadable.toLongLong();
    };
    const bool onlyNotSynced =
        std::all_of(pre.begin(), pre.end(), isToldOnly) && std::all_of(suf.begin(), suf.end(), isToldOnly);
    for (const platform::Error &e : suf)
        if (e.code() == ZVSyncErrorCodeRecordUnreadable.toLongLong())
            parts << e.localizedDescription();
    if (decisive == -1100 || decisive == -1210)
        parts << platform::L(QStringLiteral("Mac Insufficient available space"));
    if (decisive == -1200 || decisive == -1210)
        parts << platform::L(QStringLiteral("Phone Insufficient available space"));
    if (notSynced)
        parts << notSynced.localizedDescription();
    const bool shortOfSpace = decisive == -1100 || decisive == -1200 || decisive == -1210;
    if (!shortOfSpace && !onlyNotSynced) {
        // Any other failure: the phone stops reporting changes until the user
        // turns automatic sync on again.
        ZVSynchManager::sharedManager()->updateRealTimeSyncWithItemEnableCompletion(
            ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                       ZVSyncPhoneDevice::sharedInstance(), 1),
            false, {});
        ZVSyncPhoneDevice::sharedInstance()->setSyncMonitorEnabled(false);
        ZVSyncPhoneDevice::sharedInstance()->updateSyncMonitorSettingWithCompletion({});
        // A library that could not be listed (a disk not connected, a folder
        // that cannot be read) stopped the run: its error names the folder
        // and what to do. So does a phone folder that cannot be read, which
        // no reconnection mends; a phone that could not be listed otherwise
        // (mostly one that left) is not told again.
        for (const platform::Error &e : pre) {
            if (e.code() == ZVSyncErrorCodeLocalFiles.toLongLong()) {
                parts << e.localizedDescription();
                break;
            }
        }
        for (const platform::Error &e : pre) {
            if (e.code() == ZVSyncErrorCodeRemoteFiles.toLongLong() &&
                e.userInfo().contains(platform::Error::FilePathKey)) {
                parts << e.localizedDescription();
                break;
            }
        }
        // A record that could not be written (a full disk, a disk that
        // failed its flush) is named with the system's reason: the user can
        // mend that, and until then each run does its work again.
        for (const platform::Error &e : suf) {
            if (e.code() == ZVSyncErrorCodeUpdateRecord.toLongLong() &&
                e.userInfo().contains(platform::Error::FilePathKey)) {
                parts << e.localizedDescription();
                break;
            }
        }
    }
    if (parts.isEmpty())
        return;
    const QString message = head + parts.join(QLatin1Char('\n'));
    ZVAlert alert;
    alert.setMessageText(message);
    alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
    alert.runModal();
}

void ZVPhotoViewController::detectingRealTimeChanged(const QVariantMap &userInfo)
{
    (void)userInfo;
    // The engine may change it from a run's thread; the menu is a widget's.
    if (platform::Dispatch::isMainThread())
        updateSyncMenuEnableState();
    else
        platform::Dispatch::main([this] { updateSyncMenuEnableState(); }, this);
}

void ZVPhotoViewController::detectingSyncDeviceFileChanged(const QVariantMap &userInfo)
{
    if (!isLocalDataProvider())
        return;
    auto *device = qobject_cast<ZVSyncDevice *>(
        userInfo.value(ZVSyncDeviceFileChangedRelatedDeviceUserInfoKey).value<QObject *>());
    if (!device || device->deviceUUID() != QStringLiteral("Mac"))
        return;
    const ZVSyncFileList added = userInfo.value(ZVSyncDeviceFileChangedAddFilesUserInfoKey).value<ZVSyncFileList>();
    const ZVSyncFileList deleted = userInfo.value(ZVSyncDeviceFileChangedDelFilesUserInfoKey).value<ZVSyncFileList>();
    const QList<ZVSyncFileMetaDataPtr> metaDatas =
        userInfo.value(ZVSyncDeviceFileChangedUpdateMetaDatasUserInfoKey).value<QList<ZVSyncFileMetaDataPtr>>();
    // The provider's stores and the page's models are main-thread state.
    platform::Dispatch::mainSync([&] {
        if (!m_dataProvider)
            return;
        if (!added.isEmpty())
            m_dataProvider->addFilesFromGarbage(added, false);
        if (!deleted.isEmpty())
            m_dataProvider->deleteFilesToGarbage(deleted, true);
        if (!metaDatas.isEmpty()) {
            m_lastreloadTime = 0;
            m_dataProvider->updateMetaDatas(metaDatas);
        }
        // A load under way may have read the library before these files
        // changed: its answer replaces the models this edits.
        if (m_libraryLoadsUnderWay > 0)
            m_syncChangesDuringLoad.append({added, deleted, metaDatas});
        applySyncFileChangesToModels(added, deleted, metaDatas);
    });
}

void ZVPhotoViewController::handleStartTypeChange(const QVariantMap &userInfo)
{
    (void)userInfo;
    updateEmptyView();
}

void ZVPhotoViewController::detectingDeviceWillLeft(const QVariantMap &userInfo)
{
    (void)userInfo;
    if (platform::Dispatch::isMainThread())
        updateEmptyView();
    else
        platform::Dispatch::main([this] { updateEmptyView(); }, this);
}

void ZVPhotoViewController::handleResumeFromGarbage(QObject *sender)
{
    // This page's own restore has already put its photos back in place.
    if (sender && sender == m_dataProvider)
        return;
    m_lastreloadTime = 0;
    m_loadGarbageData = false;
    reloadDataFromDevice();
}

void ZVPhotoViewController::handleGarbageChanged(const QVariantMap &userInfo)
{
    if (userInfo.value(ZVSyncGarbageDevice::ChangedFileTypeUserInfoKey).toLongLong() != 1)
        return;
    handleDeleteForGarbage();
}

void ZVPhotoViewController::handleDeleteForGarbage()
{
    if (!isLocalDataProvider() || m_garbageRefreshQueued)
        return;
    // The bin posts once per photo: one read after the last of a batch, and
    // after the caller's own success step (queued before the post).
    m_garbageRefreshQueued = true;
    platform::Dispatch::main(
        [this] {
            m_garbageRefreshQueued = false;
            fetchGarbage(true);
        },
        this);
}

void ZVPhotoViewController::editFileTitleNotification(QObject *sender)
{
    auto *tile = qobject_cast<ZVPhotoAlbumItemView *>(sender);
    if (!tile || !m_gridView)
        return;
    for (IBCollectionItemView *visible : m_gridView->visibleItemViews()) {
        if (visible == tile) {
            showEditingItemView(tile);
            return;
        }
    }
}

void ZVPhotoViewController::reapplySyncChangesMadeDuringLoad()
{
    if (m_syncChangesDuringLoad.isEmpty())
        return;
    // Kept while another load is still to answer: it may have read the
    // library as early as this one.
    const QList<SyncChange> changes =
        m_libraryLoadsUnderWay == 0 ? std::exchange(m_syncChangesDuringLoad, {}) : m_syncChangesDuringLoad;
    if (!m_config || !m_config->isMemoryCacheEnabled()) {
        // Without the memory cache the page reads the library again; the
        // reloads the changes asked for were dropped as too soon after this one.
        m_lastreloadTime = 0;
        reloadDataFromDevice();
        return;
    }
    ZVLogger::information(
        QStringLiteral("photo page: %1 sync changes made during the load applied again").arg(changes.size()));
    for (const SyncChange &change : changes) {
        // The load replaced the provider's records with those it read first.
        if (m_dataProvider && !change.metaDatas.isEmpty())
            m_dataProvider->updateMetaDatas(change.metaDatas);
        applySyncFileChangesToModels(change.added, change.deleted, change.metaDatas);
    }
}

void ZVPhotoViewController::applySyncFileChangesToModels(const QList<ZVSyncFilePtr> &added,
                                                         const QList<ZVSyncFilePtr> &deleted,
                                                         const QList<ZVSyncFileMetaDataPtr> &metaDatas)
{
    if (!m_config || !m_config->isMemoryCacheEnabled()) {
        reloadDataFromDevice();
        return;
    }
    if (!added.isEmpty())
        addSyncFiles(added);
    if (!deleted.isEmpty())
        deleteSyncFilesToGarbage(deleted, true);
    if (!metaDatas.isEmpty())
        updateMetaDatas(metaDatas);
}
