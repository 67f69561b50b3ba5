#pragma once
// The photo-sync page of the preferences window. It shows which phone is
// open, lets the user turn complete automatic photo sync with the computer
// library on (after a confirmation; a sync with real-time sync starts at
// once) or off (no question; a running sync is not stopped), shows when the
// last sync ran, and while no phone is open offers "Connect Phone", which
// leads to the main window's connect-phone row and closes the preferences.
//
// The page follows the engine: start-type changes of its own item (from the
// enable-auto-sync prompt or the photo page) check or uncheck the box, any
// sync start puts it in the syncing style and any sync end (finished, failed
// or stopped) takes it out and re-reads the last sync time. A phone opened
// or leaving rebuilds the page about 1.2 s later (a second notice of the
// same kind within 1.5 s is dropped); when the page is on screen then, the
// preferences window closes at once and shows the page again once rebuilt.
// The main window's client going away rebuilds it at once.
//
// installInPreferences() is where the application hands the page to the
// preferences window. Main thread only; device notices from other threads
// are moved to it.

#include "photos/syncsettings/ZVPreferencePhotoConfigView.h"
#include "platform/NotificationCenter.h"
#include "sync/ZVSyncItem.h"
#include "zorviacore/ZVGenericDevice.h"

#include <QObject>
#include <QPointer>
#include <functional>

class TDMasterWindowController;
class VTPrefsWindowController;
class ZVDeviceClient;

class ZVPreferencePhotoController : public QObject
{
    Q_OBJECT
public:
    static constexpr double RepeatedDeviceNoticeSeconds = 1.5;
    static constexpr int CloseDelayMilliseconds = 200;
    static constexpr int RebuildDelayMilliseconds = 1000;

    explicit ZVPreferencePhotoController(const ZVGenericDevicePtr &device, QObject *parent = nullptr);
    ~ZVPreferencePhotoController() override;

    // Gives the preferences window the page: made once, for the phone the
    // main window has open, with the preferences controller as its window.
    static void installInPreferences();

    // The page's view (owns this controller).
    QWidget *view() const { return m_view; }
    VTPrefsWindowController *winController() const { return m_winController; }
    void setWinController(VTPrefsWindowController *controller) { m_winController = controller; }
    std::function<void()> clickConnectPhoneButtonBlock() const { return m_clickConnectPhoneButtonBlock; }
    void setClickConnectPhoneButtonBlock(std::function<void()> block)
    {
        m_clickConnectPhoneButtonBlock = std::move(block);
    }
    ZVPreferencePhotoConfigView *configView() const { return m_configView; }
    ZVSyncItemPtr syncItem() const { return m_syncItem; }
    double lastHandleLeftTime() const { return m_lastHandleLeftTime; }
    double lastHandleOpenTime() const { return m_lastHandleOpenTime; }

    // Builds a new content view for the device and item, in place of the old.
    void initConfigurationViewWithDeviceSyncItem(const ZVGenericDevicePtr &device, const ZVSyncItemPtr &item);
    // Rebuilds the page for the phone open now.
    void updateConfigView();
    // The device of the main window's client; none while no phone is open.
    ZVGenericDevicePtr device() const;
    // Whether this page is the one the preferences window shows.
    bool isShowing() const;

    // Notification handlers.
    void handleStartTypeChange(const platform::Notification &notification);
    // Any item's run starting or ending (finished, failed or stopped).
    void detectingSyncStart();
    void detectingSyncEnd();
    void detectingDeviceDidOpenedNotification(const platform::Notification &notification);
    void detectingDeviceWillLeftNotification(const platform::Notification &notification);

private:
    void rebuildWithDevice(const ZVGenericDevicePtr &device);
    void checkBoxChanged(bool selected);
    void connectPhone();
    // Seconds of the injectable clock.
    static double now();
    // The device notices: the 1.5 s test, then the delayed close and rebuild.
    void handleDeviceNotice(bool opened);
    void watchClient();

    QPointer<ZVCustomDrawBGView> m_view;
    QPointer<VTPrefsWindowController> m_winController;
    std::function<void()> m_clickConnectPhoneButtonBlock;
    QPointer<ZVPreferencePhotoConfigView> m_configView;
    ZVSyncItemPtr m_syncItem;
    double m_lastHandleLeftTime = 0;
    double m_lastHandleOpenTime = 0;
    QPointer<ZVDeviceClient> m_watchedClient;
};
