#pragma once
// The application delegate: drives the life of the process. At start it
// registers the defaults, installs the crash reporters, keeps one copy
// running, reads the launch options, sets up the logger, records the launch,
// stops helper processes left by earlier runs, keeps the login-item agent in
// line with the setting, starts the USB and Wi-Fi device managers with itself
// as their delegate, loads the plug-ins and opens the main window. At the end
// it brings the agent in line again, records the quit and stops helpers.
//
// It is the delegate of both device managers: arrivals in the first 1.2 s
// after the managers start are postponed by 1.2 s (a Wi-Fi connection then is
// only announced as found), departures in that time and of devices younger
// than 0.3 s are ignored, and every open runs under one recursive lock.
//
// Everything runs on the main thread.

#include "platform/ProcessList.h"
#include "shell/TDIdleSleepInhibitor.h"
#include "shell/TDInstanceChannel.h"
#include "shell/TDLaunchOptions.h"
#include "shell/TDMainMenu.h"
#include "zorviacore/ZVUSBDeviceManagerDelegate.h"
#include "zorviacore/ZVWifiDeviceManagerDelegate.h"

#include <QLockFile>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class AudioPlayerHost;
class QMenu;
class QNetworkInformation;
class QWidget;
#include "shell/TDAutostartKeeper.h"
#include "window/TDMasterWindowController.h"

class AppDelegate : public QObject, public ZVUSBDeviceManagerDelegate, public ZVWifiDeviceManagerDelegate
{
    Q_OBJECT
public:
    // Registers the defaults table; run once before any delegate code.
    static void initialize();

    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence. False when another copy runs: that copy took
    // this launch over, or the user was told that it could not be reached;
    // either way the process should end with status 0.
    bool applicationDidFinishLaunching(const QStringList &arguments);
    // A later launch of the program handed over its arguments: the window
    // comes to the front (shown again when it was closed) and the start row
    // and device options are taken as at start-up. Before the window exists
    // the launch waits for it.
    void laterLaunch(const QStringList &arguments);
    // The menu bar on the main window (made at start-up).
    void installMainMenu();
    TDMainMenu *mainMenu() const { return m_mainMenu; }
    void applicationShouldTerminate();
    void applicationWillTerminate();
    bool applicationShouldHandleReopenHasVisibleWindows(bool hasVisibleWindows);
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }

    // Menu actions.
    void preferenceAction();
    // The preferences window in front with the page of the identifier (its
    // title), or the first page when the identifier is empty.
    void preferenceActionSelectedIdentifier(const QString &identifier);
    // Hands the file models what they need of the application: the app-folder
    // table, the connection state and the image downloader.
    void installViewModelServices();
    // Joins the plug-ins' preference classes to the preferences window.
    void installPluginPreferencePages();
    void checkLogAction();
    // Opens the folder of the log files in the desktop's file manager.
    void openLogFolderAction();
    void sendFeedbackAction();
    void aboutAction();
    void helpAction();
    void quickguideAction();
    void checkForUpdate();
    void reopenTandemo();

    // The Help menu's items tagged 77 and 78 (the "tag" property of their
    // actions) show only while Alt is held as the menu opens.
    void setHelpMenu(QMenu *menu);
    void menuWillOpen(QMenu *menu);
    static void showHiddenHelpItems(QMenu *menu, bool optionHeld);

    // Accessors used by other parts of the application.
    TDMasterWindowController *masterWindowController() const { return m_masterWindowController; }
    // Whether the internet is reachable; plug-ins ask it through the
    // application object's delegate (TDHostServices).
    Q_INVOKABLE bool connectionOK() const { return m_connectionOK; }
    QVariantMap appIcons();
    ZVGenericDevicePtr device() const;
    QString launchSerialNum() const { return m_launchSerialNum; }
    TDAutostartKeeper *launchController() const { return m_launchController; }
    AudioPlayerHost *audioPlayerHost() const { return m_audioPlayerHost; }
    const TDLaunchOptions &launchOptions() const { return m_options; }
    // Quits as a quit signal asks: cancels the questions on screen and ends
    // the main loop. A request made before the main loop runs (a question
    // during start-up) is remembered in quitRequested().
    void requestQuit();
    bool quitRequested() const { return m_quitRequested; }
    double launchTime() const { return m_launchTime; }
    void setLaunchTime(double seconds) { m_launchTime = seconds; }
    bool processActivityBegun() const { return m_processActivity.isBegun(); }
    // The lock against idle sleep begun at the first open, held until the
    // delegate goes with the process.
    const TDIdleSleepInhibitor &processActivity() const { return m_processActivity; }
    void setMasterWindowController(TDMasterWindowController *controller);

    // Device manager delegate.
    bool isDeviceOpened(ZVGenericDevice *device) override;
    bool isUSBDeviceOpened(const QString &serialNumber) override;
    bool isAnyWifiDeviceOpened() override;
    bool isAnyDeviceOpened() override;
    bool askConnectUSBDevice(const QString &serialNumber) override;
    void didUSDDeviceArrived(const ZVUSBDevicePtr &device) override;
    void didUSDDeviceLeft(const ZVUSBDevicePtr &device) override;
    void wifiDeviceManagerWillSearch(ZVWifiDeviceManager *manager) override;
    void wifiDeviceManagerDidStopSearch(ZVWifiDeviceManager *manager) override;
    void wifiDeviceManagerDidNotSearch(ZVWifiDeviceManager *manager) override;
    void didWifiDeviceArrived(const ZVWifiDevicePtr &device) override;
    void didWifiDeviceLeft(const ZVWifiDevicePtr &device) override;
    void didWifiDeviceConnected(const ZVWifiDevicePtr &device) override;
    void didWifiDeviceDisconnected(const ZVWifiDevicePtr &device) override;
    void openDevice(const ZVGenericDevicePtr &device);

    // Login-item agent and the other transfer program.
    void initLaunchAgent();
    // Asks once whether to launch at login and stores the answer in
    // "launchAtLogin" (and the date of the first launch).
    void askFirstLaunchQuestion();
    void registerLaunchAgentBeforeQuit();
    QString agentUrl() const;
    bool agentIsRunning() const;
    void killAgent();
    void launchAgent();
    void killOldVersionAgent();
    void launchAFT();
    void androidfiletransferChecking();
    bool hadAFTRunning() const { return m_hadAFTRunning; }

    // The launch records: app open, version report or its event, setup state.
    void recordLaunchEvents();

    // Stops every "adb" of this user, as found in the listing given (a fresh
    // one when none is).
    static void killAdb(const std::optional<platform::ProcessList::Snapshot> &processes = std::nullopt);

    // The notifications the start-up observes: the vault and cloud requests
    // ("ZVCloudJumpToLogin" opens the preferences on the cloud page).
    void observeNotifications();

private:
    // Within the guard after launch: runs retry once the guard has passed and answers true.
    bool deferDuringLaunchGuard(std::function<void()> retry);
    // A departure within the guards (after launch, or of a device just made):
    // answers true and, once the guards have passed, closes the open phone if
    // it has really gone and offers the phones still there again.
    bool deferDepartureDuringGuards(const ZVGenericDevicePtr &device);
    void closeGoneDeviceAfter(double guardEnd);
    // Closes the open phone when the phone behind it has gone; answers whether it did.
    bool closeOpenDeviceIfGone();
    bool enforceSingleInstance(const QStringList &arguments);
    void listenForLaterLaunches(const QString &socketPath);
    void setUpLogger();
    // Removes, from the folders this program saves its files in, the
    // temporaries that saves left when the program was killed during one.
    void sweepLeftoverSaves();

    void readDeviceOption(const TDLaunchOptions &options);
    void startReachability();
    void launchAtLoginObserverA();
    void launchAtLoginObserverB();
    void createDemoPhoneIfDefaultRun(const QStringList &arguments);
    void step(const QString &what);
    static double now();

    QRecursiveMutex m_lock;
    QPointer<TDMasterWindowController> m_masterWindowController;
    QNetworkInformation *m_internetReach = nullptr;
    double m_launchTime = 0;
    TDIdleSleepInhibitor m_processActivity;
    bool m_quitRequested = false;
    bool m_hadAFTRunning = false;
    // Start-up's one listing of the running processes: its checks (earlier
    // agents, adb, the login-item agent and the first-launch answer, the
    // other transfer program) read it instead of listing /proc each; dropped
    // once the main window is up, so later checks see the processes as they
    // are then.
    std::optional<platform::ProcessList::Snapshot> m_startProcesses;
    platform::ProcessList::Snapshot runningProcesses() const;
    std::atomic<bool> m_connectionOK = true; // read by the file models' worker threads
    bool m_appIconsBuilt = false;
    QVariantMap m_appIcons;
    QString m_launchSerialNum;
    QPointer<TDAutostartKeeper> m_launchController;
    AudioPlayerHost *m_audioPlayerHost = nullptr;
    QWidget *m_window = nullptr;
    QPointer<QMenu> m_helpMenu;
    TDLaunchOptions m_options;
    std::unique_ptr<QLockFile> m_instanceLock;
    QPointer<TDInstanceChannel> m_instanceChannel;
    QList<QStringList> m_pendingLaterLaunches;
    QPointer<TDMainMenu> m_mainMenu;
    QPointer<QMessageBox> m_aboutBox;
    double m_lastLaunchAtLoginWrite = 0;
    bool m_loggerReady = false;
    QStringList m_pendingSteps;
};
