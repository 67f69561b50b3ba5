// The open phone: opening, reading its information, the change monitors and
// the merging of their notices during a transfer, the SD-card and clock
// checks, a lost heartbeat and eject. The pages shown when a phone cannot be
// used are in TDMasterWindowControllerDeviceError.cpp.

#include "window/TDMasterWindowController.h"

#include "common/TDSettingsKeys.h"
#include "content/ZVQuickLookPanel.h"

#include "Utils/ZVLogger.h"
#include "Views/ZVCustomDrawBGView.h"
#include "connect/ZVIntroViewController.h"
#include "content/ZVRightViewController.h"
#include "photos/browser/ZVPhotoViewController.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "shell/TDUsage.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncUnequalItem.h"
#include "sync/ZVSynchManager.h"
#include "window/TDMasterSplitView.h"
#include "zorviacore/ZVUSBDevice.h"

#include "common/ZVSidebarRows.h"

#include <QDateTime>
#include <cmath>

namespace {

using ZVSidebarRows::SidebarAudio;
using ZVSidebarRows::SidebarDevice;
using ZVSidebarRows::SidebarFile;
using ZVSidebarRows::SidebarLocalPicture;
using ZVSidebarRows::SidebarPhonePicture;
using ZVSidebarRows::SidebarTandemo;
using ZVSidebarRows::SidebarVideo;

// These three names are the keys of m_changedFileTypeDict and the argument of libraryChanged, so
// one string picks the held notices, the page URL and, for photos, the dispatch to the main queue.
const QString PhotoKind = QStringLiteral("photo");
const QString VideoKind = QStringLiteral("video");
const QString AudioKind = QStringLiteral("audio");

// Anything that is neither photo nor video falls through to the audio page, so a new kind needs
// its own branch here or its notices reach the wrong page.
QString urlForLibrary(const QString &kind)
{
    if (kind == PhotoKind)
        return SidebarPhonePicture;
    if (kind == VideoKind)
        return SidebarVideo;
    return SidebarAudio;
}

// The keys stay as they are, and each file list is wrapped whole in a QVariant. The page must take
// it out as that same list type, since QVariant::fromValue does no conversion to a plain
// QVariantList.
QVariantMap noticeAsVariantMap(const ZVFileListMap &notice)
{
    QVariantMap map;
    for (auto it = notice.cbegin(); it != notice.cend(); ++it)
        map.insert(it.key(), QVariant::fromValue(it.value()));
    return map;
}

// Whether the object's class or one of its bases has the name, namespaces aside.
bool isInstanceOfClassNamed(const QObject *object, const char *name)
{
    // Walks from the object's own class up to QObject. For a class named "ui::Page" the last "::"
    // is at 2, so mid(4) leaves "Page" to compare. A null object starts with a null meta object,
    // skips the loop and gives false.
    for (const QMetaObject *meta = object ? object->metaObject() : nullptr; meta; meta = meta->superClass()) {
        const QByteArray className(meta->className());
        const qsizetype colon = className.lastIndexOf("::");
        if ((colon < 0 ? className : className.mid(colon + 2)) == name)
            return true;
    }
    return false;
}

platform::UserDefaults &defaults()
{
    return platform::UserDefaults::standard();
}

} // namespace

// ---------------------------------------------------------------------------
// Device connection
// ---------------------------------------------------------------------------

ZVGenericDevicePtr TDMasterWindowController::currentDevice() const
{
    return m_client ? m_client->device() : ZVGenericDevicePtr();
}

// With no phone open this is a null QString, which Qt treats as equal to an empty one. Callers
// that compare serial numbers must therefore rule out the empty case themselves.
QString TDMasterWindowController::serialNumber() const
{
    const ZVGenericDevicePtr device = currentDevice();
    return device ? device->serialNumber() : QString();
}

void TDMasterWindowController::openDevice(const ZVGenericDevicePtr &device)
{
    // Notices held back during a transfer belong to the phone that sent them. They are dropped
    // here so that endFileTransfer cannot deliver them as changes of the phone being opened.
    resetFileTrasnferState();
    if (m_client) {
        ZVLogger::information(QStringLiteral("MasterWindowControler already has a device opened"));
        return;
    }
    ZVLogger::debug(QStringLiteral("dev %1 dev's serial number = %2")
                        .arg(device ? device->description() : QStringLiteral("(null)"),
                             device ? device->serialNumber() : QStringLiteral("(null)")));
    if (!device || device->serialNumber().isEmpty()) {
        ZVLogger::error(QStringLiteral("openDevice failed serialNumber = nil"));
        return;
    }
    // The controller becomes the client's parent, and dropClient later uses that parent to tell
    // whether the client is its own to delete.
    m_client = new ZVDeviceClient(device, this);
    ZVLogger::information(QStringLiteral("Device opened: %1").arg(device->serialNumber()));
    // Observers run with m_client already set, but the phone's information has not been asked for
    // yet and the sidebar has not been loaded with it.
    platform::NotificationCenter::defaultCenter().post(ZVDeviceDidOpenedNotification);

    readDeviceInformation(false);
}

// Needs an open client: openDevice has just made one, and _reloadDevice checks for it. The flag
// chooses what follows a good answer: false goes to the first-open path, true to the reload path
// with the SD-card state passed along.
void TDMasterWindowController::readDeviceInformation(bool reloading)
{
    // The reply is matched against this remembered client. After an eject m_client is null while
    // the old client may still await deleteLater, so a non-null pointer alone would not prove that
    // the answer belongs to the open phone.
    QPointer<ZVDeviceClient> client = m_client;
    m_client->updateDeviceInfoWithCallback(
        {this, [this, client, reloading](const QVariantMap &info, const platform::Error &error) {
             // The device may have been closed or replaced while the phone answered.
             const bool current = client && client == m_client;
             if (error) {
                 if (current)
                     displayDeviceError(error);
                 return;
             }
             // The clock check is scheduled before the phone is shown, so that
             // whoever sees the phone open knows its clock alert is on its way.
             handleHostClientTimeGap(info);
             if (current) {
                 if (reloading)
                     reloadDeviceWithCallbackSuccessedAction(client->sdcardRootDir() != nullptr);
                 else
                     updateDeviceInfoWithCallbackSuccessedAction();
                 TDUsage::logTag(QStringLiteral("CONNECT_EVENT"), QStringLiteral("SUCCESS"), {}, 1, 1);
             }
         }});
}

// The part shared by first open and reload: the sidebar gets the client, the page on show is
// detached from the window without being deleted, and the monitors are registered. Both callers
// select a page afterwards, which fills the right pane again.
void TDMasterWindowController::loadOpenDevice()
{
    cleangrayoutWindow();
    if (m_sidebarController)
        m_sidebarController->loadDevice(m_client);
    if (QWidget *view = viewOfPage(m_currentViewController)) {
        view->hide();
        view->setParent(nullptr);
    }
    monitorDevice();
}

void TDMasterWindowController::updateDeviceInfoWithCallbackSuccessedAction()
{
    loadOpenDevice();
    ZVSyncPhoneDevice::sharedInstance()->setClient(m_client);
    selectURLSendNotification(SidebarPhonePicture, true);
    resetIntroView();
}

void TDMasterWindowController::_reloadDevice()
{
    if (m_client)
        readDeviceInformation(true);
}

// Unlike the first open, this hands the client and phone id to the sync singleton before loading
// the phone, so the page chosen below finds the sync side already pointing at this phone.
void TDMasterWindowController::reloadDeviceWithCallbackSuccessedAction(bool hasSDCard)
{
    ZVSyncPhoneDevice::sharedInstance()->setClient(m_client);
    if (m_client && m_client->device())
        ZVSyncPhoneDevice::sharedInstance()->setDeviceUUID(m_client->device()->phoneId());
    loadOpenDevice();
    // The Mac library's photos come first while automatic sync is on or still
    // to be offered; otherwise the phone's overview.
    const bool photos =
        ZVPhotoViewController::isNeedRemindEnableAutoSync() || ZVPhotoViewController::isEnableAutoSync();
    selectURLSendNotification(photos ? SidebarLocalPicture : SidebarDevice, true);
    cleangrayoutWindow();
    // This is the baseline for checkSDCard, which stays silent until the card state differs from
    // it.
    m_hadSDCard = hasSDCard;
}

// Does nothing without an open client or with the watch setting off; in that case no change notice
// of any kind arrives through here. Called from loadOpenDevice, so it runs on first open and again
// on each reload.
void TDMasterWindowController::monitorDevice()
{
    if (!m_client || !defaults().boolForKey(TDSettingsKeys::UseWatchCommand))
        return;
    QPointer<ZVDeviceClient> client = m_client;
    m_client->registerDeviceInfoChangeWithBlock(
        {this, [this, client](const QVariantMap &info, const platform::Error &error) {
             if (error) {
                 ZVLogger::error(QStringLiteral("monitorDevice.updateDeviceInfo err:%1").arg(error.description()));
                 return;
             }
             if (client && client == m_client) {
                 if (m_sidebarController)
                     m_sidebarController->updateDeviceInfo(client, info);
                 // The card state is read from the client rather than from the info map, so each
                 // information change is a chance to notice a card put in or taken out.
                 checkSDCard();
             }
             handleHostClientTimeGap(info);
         }});
    // Builds one change block per library. The kind is captured by value because the block runs
    // long after this method has returned, and the client test drops notices from a phone that was
    // closed or replaced meanwhile.
    const auto library = [this, client](const QString &kind) {
        return ZVDeviceClient::ChangeBlock(this, [this, client, kind](const ZVFileListMap &notice) {
            if (client && client == m_client)
                libraryChanged(kind, notice);
        });
    };
    m_client->registerPhotoLibraryChangeWithBlock(library(PhotoKind));
    m_client->registerVideoLibraryChangeWithBlock(library(VideoKind));
    m_client->registerAudioLibraryChangeWithBlock(library(AudioKind));
    if (defaults().boolForKey(TDSettingsKeys::UseWatchCommand)) {
        // Building the sync run reads both libraries: it stays on the
        // framework's thread, guarded by hand.
        QPointer<TDMasterWindowController> self(this);
        m_client->registerFileChangedMonitorWithCallback([self](const ZVFileListMap &notice) {
            if (self)
                startRealTimePhotoSync(notice);
        });
    }
    ZVLogger::information(QStringLiteral("device monitored"));
}

// During a transfer the notices pile up per kind and nothing is redrawn; endFileTransfer hands
// them over as one. Outside a transfer they go straight to the page.
void TDMasterWindowController::libraryChanged(const QString &kind, const ZVFileListMap &notice)
{
    if (m_fileTransfering) {
        appendContentInDictToCachedDict(notice, m_changedFileTypeDict[kind]);
        return;
    }
    deliverLibraryNotice(kind, notice);
}

// Lists under the same key are joined in order of arrival and new keys are created on the way. A
// cache of {x: [a]} merged with {x: [b], y: [c]} becomes {x: [a, b], y: [c]}. Duplicates are kept,
// so a file reported twice stays in twice.
void TDMasterWindowController::appendContentInDictToCachedDict(const ZVFileListMap &notice, ZVFileListMap &cache)
{
    for (auto it = notice.cbegin(); it != notice.cend(); ++it)
        cache[it.key()].append(it.value());
}

// Does not look at the transfer flag, so whoever calls it directly bypasses the merging. The
// lambda holds copies of the URL and the notice because the photo delivery is queued and may run
// after the caller's map is gone.
void TDMasterWindowController::deliverLibraryNotice(const QString &kind, const ZVFileListMap &notice)
{
    const QString url = urlForLibrary(kind);
    const auto deliver = [this, url, notice] {
        // When there is no right-pane page for the URL the notice itself is dropped, yet the
        // sidebar badge and the file count are still refreshed.
        if (auto *page = qobject_cast<ZVRightViewController *>(managedViewControllerWithURL(url)))
            page->deviceLibraryCallback(noticeAsVariantMap(notice));
        reloadBadgeForUrlAnimationUseCacheReloadParent(url, false, false, false);
        // A burst of notices reloads the file count once, a second after the last.
        m_reloadAllFilesCountTimer.start();
    };
    if (kind == PhotoKind)
        platform::Dispatch::main(deliver, this);
    else
        deliver();
}

void TDMasterWindowController::monitorPhotoChanged(const ZVFileListMap &notice)
{
    deliverLibraryNotice(PhotoKind, notice);
}

void TDMasterWindowController::monitorVideoChanged(const ZVFileListMap &notice)
{
    deliverLibraryNotice(VideoKind, notice);
}

void TDMasterWindowController::monitorAudioChanged(const ZVFileListMap &notice)
{
    deliverLibraryNotice(AudioKind, notice);
}

void TDMasterWindowController::beginFileTransfer()
{
    m_fileTransfering = true;
}

// Delivers at most one merged notice for each kind, in the order photo, video, audio. Ten photo
// notices during a copy thus cost the photo page a single callback. Kinds without a held notice
// are passed over, so their pages are left alone.
void TDMasterWindowController::endFileTransfer()
{
    m_fileTransfering = false;
    // Copies: the photo delivery runs later, after the caches are emptied.
    const QMap<QString, ZVFileListMap> changed = m_changedFileTypeDict;
    for (const QString &kind : {PhotoKind, VideoKind, AudioKind}) {
        if (changed.contains(kind))
            deliverLibraryNotice(kind, changed.value(kind));
    }
    resetFileTrasnferState();
}

void TDMasterWindowController::resetFileTrasnferState()
{
    m_fileTransfering = false;
    m_changedFileTypeDict.clear();
}

void TDMasterWindowController::reloadBadgeForUrlAnimationUseCacheReloadParent(const QString &url, bool animation,
                                                                              bool useCache, bool reloadParent)
{
    if (m_sidebarController)
        m_sidebarController->reloadBadgeForUrlAnimationUseCacheReloadParent(url, animation, useCache, reloadParent);
}

void TDMasterWindowController::reloadAllFilesCount()
{
    reloadBadgeForUrlAnimationUseCacheReloadParent(SidebarFile, false, false, false);
}

// Acts on a change of state, not on the state itself. With m_hadSDCard false, the first check that
// finds a card sends sdcardDidAdded, and later checks return early until the card is gone.
void TDMasterWindowController::checkSDCard()
{
    if (!m_client)
        return;
    const bool hasCard = m_client->sdcardRootDir() != nullptr;
    if (hasCard == m_hadSDCard)
        return;
    // Stored before the page is looked up, so a change that happens while no file page exists is
    // still remembered and is not announced later.
    m_hadSDCard = hasCard;
    QObject *page = managedViewControllerWithURL(SidebarFile);
    auto *filePage = qobject_cast<ZVRightViewController *>(page);
    // The cast proves no more than the common page base class. Comparing the class name narrows it
    // to the file page without this source having to include that page's header.
    if (!filePage || !isInstanceOfClassNamed(page, "ZVFileViewController"))
        return;
    if (hasCard)
        filePage->sdcardDidAdded();
    else
        filePage->sdcardDidRemoved();
}

// Flattens the notice into one list of file and change number. Two files under the add key and one
// under the delete key give three entries numbered 2, 2 and 3. Keys missing from the table are
// skipped with their files.
QList<TDMasterWindowController::ChangedFile>
TDMasterWindowController::changedFilesFromNotice(const ZVFileListMap &notice)
{
    // The numbers go unchanged into ZVSyncFile::setChangedType and are compared with ZVSyncFile's
    // own constants in syncFilesFromChangedFiles, so a change on one side must be made on the
    // other.
    static const QList<QPair<QString, int>> kinds{{ZVDeviceClientFileChangedTypeAdd, 2},
                                                  {ZVDeviceClientFileChangedTypeDel, 3},
                                                  {ZVDeviceClientFileChangedTypeModify, 4},
                                                  {ZVDeviceClientFileChangedTypeMetaDataModify, 5},
                                                  {ZVDeviceClientFileChangedTypeFileAndMetaDataModify, 6}};
    QList<ChangedFile> changed;
    for (auto it = notice.cbegin(); it != notice.cend(); ++it) {
        const auto kind =
            std::find_if(kinds.cbegin(), kinds.cend(), [&](const auto &k) { return k.first == it.key(); });
        if (kind == kinds.cend())
            continue;
        for (const ZVFilePtr &file : it.value()) {
            if (file && !file->path().isEmpty())
                changed.append({file, kind->second});
        }
    }
    return changed;
}

// A chain of early exits, the cheapest first: nothing changed, sync not set up, no photos among
// the changes. What passes is handed to the sync manager as a list of changed files. It uses
// shared objects and no state of the window, which lets it run off the main thread.
void TDMasterWindowController::startRealTimePhotoSync(const ZVFileListMap &notice)
{
    const QList<ChangedFile> changed = changedFilesFromNotice(notice);
    ZVLogger::debug(QStringLiteral("[file_sync] receive changed files from phone {count=%1} =======================end")
                        .arg(changed.size()));
    // Nothing changed: a sync run would only walk both libraries again.
    if (changed.isEmpty())
        return;
    ZVSyncPhoneDevice *phone = ZVSyncPhoneDevice::sharedInstance();
    const auto item = ZVSyncUnequalItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), phone, 1);
    // Photo sync was never set up for this Mac and phone.
    if (ZVSynchManager::sharedManager()->getStartTypeWithItem(item) == 0)
        return;
    const ZVSyncFileList files = syncFilesFromChangedFiles(changed, phone->client());
    if (files.isEmpty())
        return;
    // Changes flow from the phone to the Mac library.
    item->setMasterDevice(phone);
    item->setChangedFiles(files);
    ZVSynchManager::sharedManager()->startSyncWithItemRealTimeEnableCompletion(item, true, nullptr);
}

// Keeps the order of the input but may return fewer entries, or none, which the caller takes as a
// reason not to start.
ZVSyncFileList TDMasterWindowController::syncFilesFromChangedFiles(const QList<ChangedFile> &changed,
                                                                   ZVDeviceClient *client)
{
    ZVSyncFileList files;
    for (const ChangedFile &entry : changed) {
        const ZVSyncFilePtr file = ZVSyncFile::transformFromFileClient(entry.file, client);
        // Photo sync owns photos only: a video the phone reports starts no run.
        if (!file || file->uniPath().isEmpty() || !ZVSyncFile::isPhotoSyncUniPath(file->uniPath()))
            continue;
        file->setChangedType(entry.changedType);
        // Only the metadata kinds carry metadata, keyed by the same path.
        ZVSyncFileMetaDataPtr meta;
        if (entry.changedType == ZVSyncFile::ChangedMetaDataModified ||
            entry.changedType == ZVSyncFile::ChangedFileAndMetaDataModified) {
            meta = ZVSyncFileMetaData::metaDataWithExtData(entry.file->extData());
            if (meta)
                meta->setUniPath(file->uniPath());
        }
        // Set for every kept file. For add, delete and plain modify entries it is null, and also
        // for a metadata entry whose extData yields nothing.
        file->setMetaData(meta);
        files.append(file);
    }
    return files;
}

// Takes the current time as an argument, so the result depends on the input alone. With
// clientTimestamp 1000, hostTimestamp 0 and nowSeconds 1600, the Mac time becomes 1600 and the gap
// 600 seconds. The gap is absolute, so a phone running ahead counts like one running behind.
TDMasterWindowController::ClockCheck TDMasterWindowController::clockCheckForInfo(const QVariantMap &info,
                                                                                 qint64 nowSeconds)
{
    const qint64 phoneTime = info.value(QStringLiteral("clientTimestamp")).toLongLong();
    qint64 macTime = info.value(QStringLiteral("hostTimestamp")).toLongLong();
    if (macTime == 0)
        macTime = nowSeconds;
    const double gap = std::fabs(double(macTime - phoneTime));
    ZVLogger::debug(
        QStringLiteral("clientTimestamp=%1, hostTimestamp=%2, fabs((double)(hostTimestamp-clientTimestamp))=%3")
            .arg(phoneTime)
            .arg(macTime)
            .arg(qint64(gap)));
    // A missing or unreadable timestamp converts to 0 and ends here, as does a negative one.
    // Tested before the gap, which would otherwise be huge and be reported as a wrong clock.
    if (phoneTime <= 0)
        return ClockCheck::ZeroPhoneTime;
    // The limit itself still counts as fine; only a larger gap is a skew.
    return gap > double(ClockSkewLimitSeconds) ? ClockCheck::Skew : ClockCheck::Fine;
}

void TDMasterWindowController::handleHostClientTimeGap(const QVariantMap &info)
{
    handleHostClientTimeGapFor(this, info);
}

// Takes a guarded pointer because the alert comes after a delay, during which the window
// controller may be destroyed. The check itself is done at once, so the delay does not add to the
// measured gap.
void TDMasterWindowController::handleHostClientTimeGapFor(const QPointer<TDMasterWindowController> &self,
                                                          const QVariantMap &info)
{
    const ClockCheck check = clockCheckForInfo(info, QDateTime::currentSecsSinceEpoch());
    if (check == ClockCheck::Fine)
        return;
    const bool zero = check == ClockCheck::ZeroPhoneTime;
    platform::Dispatch::after(zero ? ZeroClockAlertDelayMs : ClockSkewAlertDelayMs, [self, zero] {
        if (!self)
            return;
        if (zero)
            self->showClockAlert(platform::L(QStringLiteral("clientTimestamp 为0？")),
                                 platform::L(QStringLiteral("请程序员检查代码")));
        else
            self->showClockAlert(platform::L(QStringLiteral("Clock Error")),
                                 platform::L(QStringLiteral("Please adjust clock")));
    });
}

void TDMasterWindowController::showClockAlert(const QString &message, const QString &informative)
{
    // Brings the window forward before the alert runs, so the alert does not come up behind
    // another application's window.
    if (m_window && !m_window->isActiveWindow()) {
        m_window->raise();
        m_window->activateWindow();
    }
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    alert.title = message;
    alert.informative = informative;
    alert.buttons = {platform::L(QStringLiteral("OK"))};
    platform::Prompter::current().runAlert(alert);
}

void TDMasterWindowController::heartBeatGoneNotification(QObject *object)
{
    auto *device = qobject_cast<ZVGenericDevice *>(object);
    if (!device)
        return;
    const bool usb = qobject_cast<ZVUSBDevice *>(device) != nullptr;
    TDUsage::logEvent(QStringLiteral("A400005"),
                      {{QStringLiteral("connect_type"), usb ? 0 : 1}, {QStringLiteral("break_type"), 1}});
    // Read before the phone is closed, because the page shown at the end depends on it and closing
    // may change or release what belongs to the device.
    const qint64 transferType = device->transferType();
    const ZVGenericDevicePtr open = currentDevice();
    // The serial number is compared as well, since the notice may carry a different object for the
    // same phone.
    if (open && (open.data() == device || open->serialNumber() == device->serialNumber()))
        closeDevice(open);

    // The connection-lost page of the transport the phone used.
    if (const auto page = transportPageForTransferType(transferType))
        showPage(*page);
}

void TDMasterWindowController::resetIntroView()
{
    if (auto *intro = qobject_cast<ZVIntroViewController *>(managedViewControllerWithURL(SidebarTandemo))) {
        intro->resetView();
        intro->removeAllPhoneView();
    }
}

// Closing goes through the sidebar instead of clearing m_client here. The lambda holds the shared
// device pointer, so the device lives until the sidebar has dealt with it.
void TDMasterWindowController::closeDevice(const ZVGenericDevicePtr &device)
{
    QPointer<TDMasterWindowController> self(this);
    platform::Dispatch::mainSync([self, device] {
        if (self && self->m_sidebarController)
            self->m_sidebarController->ejectDevice(device);
    });
}

void TDMasterWindowController::closeUSBDevice(const QString &serialNumber)
{
    // The sidebar and the pages are widgets and may be touched on the main thread alone. The call
    // repeats itself there, and the serial number is checked after the hop, against the phone that
    // is open by then.
    if (!platform::Dispatch::isMainThread()) {
        QPointer<TDMasterWindowController> self(this);
        platform::Dispatch::mainSync([self, serialNumber] {
            if (self)
                self->closeUSBDevice(serialNumber);
        });
        return;
    }
    // The empty test matters because a closed or nameless phone also reports an empty serial
    // number, and the two would match.
    if (serialNumber.isEmpty() || !m_client || serialNumber != this->serialNumber())
        return;
    // The sidebar gets the first try. Without a sidebar, or when it reports that it ejected
    // nothing, the client is closed directly.
    const bool ejected = m_sidebarController && m_sidebarController->ejectDevice(m_client->device());
    if (!ejected)
        ejectAction(m_client);
}

// Removes the right-pane pages that are not plugins; plugin pages and other objects stay in the
// map. The iterator advances by hand because erase returns the next entry and the old one is no
// longer valid.
void TDMasterWindowController::ejectDevicePages()
{
    for (auto it = m_viewControllers.begin(); it != m_viewControllers.end();) {
        auto *page = qobject_cast<ZVRightViewController *>(it.value().object);
        if (!page || it.value().plugin) {
            ++it;
            continue;
        }
        page->cleanUp();
        if (QWidget *view = page->view()) {
            view->hide();
            view->setParent(nullptr);
        }
        if (m_currentViewController.object == page) {
            if (m_window)
                removeAllSubviews(m_window->titleBarView());
            removeAllSubviews(m_rightBaseView);
            // Cleared before the page is deleted, so that loadOpenDevice and others do not reach a
            // dead page through the current entry.
            m_currentViewController = {};
            m_currentURL.clear();
        }
        page->deleteLater();
        it = m_viewControllers.erase(it);
    }
}

// Stops the client first, then deletes it through the event loop, so a client whose own callback
// led here is not destroyed while that callback is still running.
void TDMasterWindowController::dropClient(ZVDeviceClient *client)
{
    if (!client)
        return;
    client->cleanUpForQuit();
    // Only the client this controller made is released here.
    if (client->parent() == this)
        client->deleteLater();
}

void TDMasterWindowController::ejectAction(ZVDeviceClient *client)
{
    // Right after start nothing is open yet, and a stray eject must not pull
    // the start page away; an open phone is always closed.
    if (now() - m_launchTime < EjectGuardSeconds && !m_client)
        return;
    ejectDevicePages();
    // The preview window shows a file of the phone that is leaving: nobody
    // controls it any more and it goes away.
    if (ZVQuickLookPanel::sharedPreviewPanelExists()) {
        ZVQuickLookPanel *panel = ZVQuickLookPanel::sharedPreviewPanel();
        panel->setController(nullptr);
        if (panel->isVisible())
            panel->orderOut();
    }
    if (hasAudioUI())
        closeAudioPlayerAction(nullptr);
    if (m_attachedSheet)
        endSheet(m_attachedSheet, 0);
    cleangrayoutWindow();

    // Must be read before m_client is cleared, since serialNumber() goes through it and would then
    // give an empty string for the log line below.
    const QString serial = serialNumber();
    QPointer<ZVDeviceClient> open = m_client;
    // Cleared before the clients are shut down: a notice or reply that arrives during the shutdown
    // then fails the comparison with m_client and is ignored.
    m_client = nullptr;
    dropClient(client);
    // The open client is ended too when the caller passed none or another one,
    // so it never keeps watching a phone that is gone.
    if (open && open != client)
        dropClient(open);
    if (!serial.isEmpty())
        ZVLogger::information(QStringLiteral("Device closed: %1").arg(serial));
    // Comes last, when the phone's pages are gone and no client is set, so the start page opens on
    // the closed state.
    selectURLSendNotification(SidebarTandemo, true);
}

bool TDMasterWindowController::isDeviceOpened(ZVGenericDevice *device) const
{
    Q_UNUSED(device);
    return m_client != nullptr;
}

bool TDMasterWindowController::isUSBDeviceOpened(const QString &serialNumber) const
{
    // The client test keeps an empty argument from matching the empty serial number that is
    // reported while no phone is open.
    return m_client && this->serialNumber() == serialNumber;
}

bool TDMasterWindowController::isAnyWifiDeviceOpened() const
{
    return m_client != nullptr;
}

bool TDMasterWindowController::isAnyDeviceOpened() const
{
    return m_client != nullptr;
}
