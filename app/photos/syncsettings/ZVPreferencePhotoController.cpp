/*
 * Builds the photo page of the preferences and keeps it in step with the sync engine and the open
 * phone. Notices of the start type and of a run's start and end adjust the present config view,
 * while a phone coming or going replaces it; m_view stays the same throughout, so the preferences
 * window keeps one page widget. The user's clicks travel the other way, from the config view's
 * blocks to the sync manager or the main window. Delayed steps hold weak pointers, as the page may
 * be gone before they run.
 */
#include "photos/syncsettings/ZVPreferencePhotoController.h"

#include "Utils/ZVLogger.h"
#include "Views/ZVAlert.h"
#include "photos/syncsettings/ZVPhotoSyncCurrentPhone.h"
#include "photos/syncsettings/ZVPhotoSyncRunObserver.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "preferences/ZVPreferenceController.h"
#include "sidebar/ZVLeftDeviceView.h"
#include "sidebar/ZVMasterSidebarViewController.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"
#include "window/TDMasterWindowController.h"
#include "zorviacore/ZVDeviceClient.h"

#include <QMainWindow>
#include <QVBoxLayout>

ZVPreferencePhotoController::ZVPreferencePhotoController(const ZVGenericDevicePtr &device, QObject *parent)
    : QObject(parent)
{
    m_syncItem = ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                            ZVSyncPhoneDevice::sharedInstance(), 1);
    m_view = new ZVCustomDrawBGView();
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The view owns the page: the preferences window keeps the view.
    if (!parent)
        setParent(m_view);
    initConfigurationViewWithDeviceSyncItem(device, m_syncItem);

    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, ZVSyncStartTypeChangedNotification, nullptr,
                       [this](const platform::Notification &n) { handleStartTypeChange(n); });
    // The parts go by position: started, progressed, free-disk result, ended, ended with user
    // info. Only the first and the fourth are used here.
    ZVPhotoSyncRunObserver::observe(this,
                                    {[this] { detectingSyncStart(); }, {}, {}, [this] { detectingSyncEnd(); }, {}});
    center.addObserver(this, ZVDeviceDidOpenedNotification, nullptr,
                       [this](const platform::Notification &n) { detectingDeviceDidOpenedNotification(n); });
    for (const QString &name :
         {ZVLeftDeviceView::EjectNotification, ZVDidWifiDeviceDisconnectedNotification, ZVDeviceWillLeftNotification})
        center.addObserver(this, name, nullptr,
                           [this](const platform::Notification &n) { detectingDeviceWillLeftNotification(n); });
    // Done once at the end for the client present now; each later rebuild looks again.
    watchClient();
}

ZVPreferencePhotoController::~ZVPreferencePhotoController()
{
    ZVLogger::debug(QStringLiteral(" ZVPreferencePhotoController ========= dealloc "));
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The view owns this controller unless it was given another owner.
    if (m_view && parent() != m_view)
        delete m_view;
}

void ZVPreferencePhotoController::installInPreferences()
{
    ZVPreferenceController::setPhotoSyncPageFactory([](std::function<void()> closePreferences) -> QWidget * {
        // Created without a parent, the controller becomes a child of its own view, so returning
        // the view hands over both. The window controller is set only after the constructor has
        // built the first content.
        auto *page = new ZVPreferencePhotoController(ZVPhotoSyncCurrentPhone::device());
        page->setWinController(ZVPreferenceController::sharedPrefsWindowController());
        page->setClickConnectPhoneButtonBlock(std::move(closePreferences));
        return page->view();
    });
}

void ZVPreferencePhotoController::initConfigurationViewWithDeviceSyncItem(const ZVGenericDevicePtr &device,
                                                                          const ZVSyncItemPtr &item)
{
    // The old content is hidden at once, because its deletion waits for the event loop and it
    // would otherwise show beside the new one.
    if (m_configView) {
        m_configView->hide();
        m_configView->deleteLater();
        m_configView = nullptr;
    }
    auto *configView = new ZVPreferencePhotoConfigView(device, item);
    configView->setCheckBoxSelected(item && item->startType() == 1);
    // A page built in the middle of a run has missed the start notice, so the state is asked for.
    // It is set before sizeToFit(), which measures the last-sync line as it reads at that moment.
    configView->setUsingSyncIngStyle(ZVSynchManager::sharedManager()->isSyncIngForItem(item));
    QPointer<ZVPreferencePhotoController> weakSelf(this);
    configView->setClickConnectPhoneBtnBlock([weakSelf] {
        if (weakSelf)
            weakSelf->connectPhone();
    });
    configView->setUpdateCheckBoxStateBlock([weakSelf](bool selected, ZVPreferencePhotoConfigView *) {
        if (weakSelf)
            weakSelf->checkBoxChanged(selected);
    });
    m_configView = configView;
    m_configView->sizeToFit();
    // The page takes the exact size of its content, which differs between the connected and the
    // lost state.
    m_view->setFixedSize(m_configView->size());
    m_view->layout()->addWidget(m_configView);
    m_configView->show();
    // The preferences window fits itself to a page whose size changed.
    if (m_winController && m_winController->currentView() == m_view)
        m_winController->refreshFrameForView(m_view);
}

void ZVPreferencePhotoController::updateConfigView()
{
    rebuildWithDevice(device());
}

void ZVPreferencePhotoController::rebuildWithDevice(const ZVGenericDevicePtr &device)
{
    initConfigurationViewWithDeviceSyncItem(device, m_syncItem);
    // A change of phone may have brought another client, so the watch is renewed after each
    // rebuild.
    watchClient();
}

ZVGenericDevicePtr ZVPreferencePhotoController::device() const
{
    return ZVPhotoSyncCurrentPhone::device();
}

bool ZVPreferencePhotoController::isShowing() const
{
    // The title alone decides, so the page's title must come from the same localized key.
    return m_winController && m_winController->window() &&
           m_winController->window()->windowTitle() == platform::L(QStringLiteral("PreferenceSyncOption"));
}

void ZVPreferencePhotoController::handleStartTypeChange(const platform::Notification &notification)
{
    const ZVSyncItemPtr item =
        notification.userInfo.value(ZVSyncStartTypeChangedItemUserInfoKey).value<ZVSyncItemPtr>();
    // The notice is posted for other sync pairs as well. They are compared with isEqual(), since
    // the posted item need not be the same object as m_syncItem.
    if (!item || !m_syncItem || !item->isEqual(m_syncItem.get()) || !m_configView)
        return;
    // A notice without a value reads as 0 and clears the box.
    m_configView->setCheckBoxSelected(
        notification.userInfo.value(ZVSyncStartTypeChangedValueUserInfoKey).toLongLong() == 1);
}

void ZVPreferencePhotoController::detectingSyncStart()
{
    if (m_configView)
        m_configView->setUsingSyncIngStyle(true);
}

void ZVPreferencePhotoController::detectingSyncEnd()
{
    if (!m_configView)
        return;
    // The syncing style must end before the new fetch. In the other order the fetch's waiting text
    // would be shown while the style is still on, and its answer might only be stored.
    m_configView->setUsingSyncIngStyle(false);
    m_configView->updateLastSyncTime();
}

void ZVPreferencePhotoController::detectingDeviceDidOpenedNotification(const platform::Notification &)
{
    handleDeviceNotice(true);
}

void ZVPreferencePhotoController::detectingDeviceWillLeftNotification(const platform::Notification &)
{
    handleDeviceNotice(false);
}

double ZVPreferencePhotoController::now()
{
    // Seconds with a fraction: 1500 ms become 1.5.
    return double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
}

void ZVPreferencePhotoController::handleDeviceNotice(bool opened)
{
    // The notice may come on any thread; its time is taken here, the test
    // and everything after it run on the main thread.
    const double noticeTime = now();
    QPointer<ZVPreferencePhotoController> weakSelf(this);
    platform::Dispatch::main(
        [weakSelf, opened, noticeTime] {
            ZVPreferencePhotoController *self = weakSelf.data();
            if (!self)
                return;
            // Opening and leaving have separate times, so a phone that opens right after another
            // has left is not taken for a repeat.
            double &last = opened ? self->m_lastHandleOpenTime : self->m_lastHandleLeftTime;
            if (noticeTime - last < RepeatedDeviceNoticeSeconds)
                return;
            // Only a handled notice moves the time. Dropped repeats do not, so a steady stream of
            // them cannot hold back the handling for good.
            last = noticeTime;
            // The rest runs in two delayed steps, first closing the window and then rebuilding the
            // page. The controller is looked up again in each, as it may be destroyed during the
            // wait.
            platform::Dispatch::after(
                CloseDelayMilliseconds,
                [weakSelf, opened] {
                    ZVPreferencePhotoController *self = weakSelf.data();
                    if (!self)
                        return;
                    ZVLogger::debug(opened ? QStringLiteral("detectingDeviceDidOpenedNotification: ====== end")
                                           : QStringLiteral("detectingDeviceWillLeftNotification: ====== end"));
                    // Noted before the window closes and carried to the last step, so that only a
                    // page the user was looking at is opened again.
                    const bool showing = self->isShowing();
                    if (showing)
                        self->m_winController->window()->close();
                    platform::Dispatch::after(
                        RebuildDelayMilliseconds,
                        [weakSelf, opened, showing] {
                            ZVPreferencePhotoController *self = weakSelf.data();
                            if (!self)
                                return;
                            // For a leaving phone the device is passed as none instead of being
                            // asked for, because the main window may still hold it at this point.
                            self->rebuildWithDevice(opened ? self->device() : ZVGenericDevicePtr());
                            // The cast gives null for a missing or different window controller;
                            // the page is then rebuilt but not displayed.
                            auto *preferences = qobject_cast<ZVPreferenceController *>(self->m_winController);
                            if (showing && preferences) {
                                preferences->displayViewForIdentifier(
                                    platform::L(QStringLiteral("PreferenceSyncOption")));
                            }
                        },
                        self);
                },
                self);
        },
        this);
}

void ZVPreferencePhotoController::watchClient()
{
    // The main window's client going away is the device changing to none.
    TDMasterWindowController *mainWindow = ZVPhotoSyncCurrentPhone::mainWindowController();
    ZVDeviceClient *client = mainWindow ? mainWindow->client() : nullptr;
    // A client already watched keeps its one connection; a second would rebuild the page twice
    // when it goes.
    if (client == m_watchedClient)
        return;
    // The end of a client that is no longer the main window's must not switch the page to the lost
    // state.
    if (m_watchedClient)
        disconnect(m_watchedClient, &QObject::destroyed, this, nullptr);
    m_watchedClient = client;
    // The device is given as none and not looked up, since the client is being destroyed while
    // this runs.
    if (client)
        connect(client, &QObject::destroyed, this, [this] { rebuildWithDevice(ZVGenericDevicePtr()); });
}

// Turning automatic sync on asks the user first; turning it off takes effect without a question.
void ZVPreferencePhotoController::checkBoxChanged(bool selected)
{
    if (!m_configView)
        return;
    if (selected) {
        // Checked only by the start-type notice that follows the user's "OK".
        m_configView->setCheckBoxSelected(false);
        if (!m_winController)
            return;
        ZVAlert alert;
        alert.setMessageText(platform::L(QStringLiteral("Make sure your phone is automatically in sync with Tandemo")));
        alert.setInformativeText(platform::L(
            QStringLiteral("The photos in Tandemo will be completely consistent after the full automatic "
                           "synchronization is turned on, and the contents can be viewed in Tandemo when the phone "
                           "is not connected")));
        alert.addButtonWithTitle(platform::L(QStringLiteral("OK")));
        alert.addButtonWithTitle(platform::L(QStringLiteral("Cancel")));
        if (alert.runModal() != ZVAlert::NSAlertFirstButtonReturn)
            return;
        // The same two devices and file type as m_syncItem, but built as a ZVSyncEqualItem, the
        // kind photoSyncItem() also returns.
        const ZVSyncItemPtr item =
            ZVSyncEqualItem::itemWithDevice1Device2FileType(m_syncItem->device1(), m_syncItem->device2(), 1);
        ZVSynchManager *manager = ZVSynchManager::sharedManager();
        // The start type is set before the run is started. Its change notice comes back through
        // handleStartTypeChange(), which ticks the box.
        manager->updateStartTypeWithItemTypeCompletion(item, 1, {});
        manager->startSyncWithItemRealTimeEnableCompletion(item, true, {});
        return;
    }
    // Unlike ZVPhotoSyncStopAction::stop(), this does not suspend a run; the box is disabled while
    // the syncing style is on.
    ZVSynchManager *manager = ZVSynchManager::sharedManager();
    manager->updateStartTypeWithItemTypeCompletion(m_syncItem, 0, {});
    manager->updateRealTimeSyncWithItemEnableCompletion(m_syncItem, false, {});
}

void ZVPreferencePhotoController::connectPhone()
{
    // The main window is made ready before the block runs, because the block given by
    // installInPreferences() closes the preferences.
    if (TDMasterWindowController *mainWindow = ZVPhotoSyncCurrentPhone::mainWindowController()) {
        if (ZVMasterSidebarViewController *sidebar = mainWindow->sidebarController())
            sidebar->selectURLSendNotification(ZVMasterSidebarViewController::SidebarTandemo, false);
        // A main window that is already visible is not brought forward.
        if (!mainWindow->window() || !mainWindow->window()->isVisible())
            mainWindow->makeKeyAndOrderFront();
    }
    // Runs even when there is no main window controller.
    if (const std::function<void()> block = m_clickConnectPhoneButtonBlock)
        block();
}
