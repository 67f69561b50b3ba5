/*
 * Takes the application through start-up, phone connections and quit. Start-up is one fixed
 * sequence: the single-copy lock decides whether this process runs at all, then come options and
 * logger, notifications, the login-item agent, the device managers and the main window. The device
 * managers report arrivals and departures back here; short time guards hold these back around
 * launch, and what passes is opened or closed through the main window controller. User defaults
 * are the meeting point for the preferences window, the login item and the agent, which observers
 * keep in step. One process listing is shared by the start-up steps and dropped as soon as it is
 * out of date.
 */
#include "shell/AppDelegate.h"
#include "pluginapi/TDHostServices.h"

#include <QDialog>

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "Utils/ZVLogger.h"
#include "cloud/ZVAccountFileManager.h"
#include "cloud/ZVCloudAccountManager.h"
#include "cloud/ZVDemoCloud.h"
#include "cloud/ZVPreferenceCloudController.h"
#include "common/TDSettingsKeys.h"
#include "content/ZVViewModelServices.h"
#include "media/AudioPlayerHost.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "photos/syncsettings/ZVPhotoSyncCurrentPhone.h"
#include "photos/syncsettings/ZVPreferencePhotoController.h"
#include "platform/AppInfo.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Localization.h"
#include "platform/LoginItems.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessList.h"
#include "platform/Prompter.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "pluginapi/TDMasterAppPreferenceProtocol.h"
#include "pluginhost/TDClassRegistry.h"
#include "pluginhost/TDMasterPluginController.h"
#include "preferences/ZVPreferenceController.h"
#include "shell/Prefs.h"
#include "shell/TDAutostartKeeper.h"
#include "shell/TDCrashReporter.h"
#include "shell/TDInstanceChannel.h"
#include "shell/TDMainMenu.h"
#include "shell/TDSleepWatcher.h"
#include "shell/TDUsage.h"
#include "sidebar/ZVImageDownloader.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSynchManager.h"
#include "window/TDMasterWindowController.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceTrustStore.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVUSBDevice.h"
#include "zorviacore/ZVUSBDeviceManager.h"
#include "zorviacore/ZVWifiDeviceManager.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkInformation>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <utility>

namespace {

// Arrivals in this span after the device managers start are postponed, and departures are looked
// at again later. It is compared with now(), which counts in seconds; the constant below is the
// same span for the timer, so the two must be changed together.
constexpr double LaunchGuardSeconds = 1.2;
constexpr int LaunchGuardMilliseconds = 1200;
// A departure reported this soon after the device object was created is not acted on at once;
// deferDepartureDuringGuards() adds it to the creation time.
constexpr double YoungDeviceSeconds = 0.3;
// Shortest time between two writes of the launch-at-login setting by launchAtLoginObserverA().
constexpr double LoginItemWriteGuardSeconds = 0.2;

// These two keys are also compared with the key name that the defaults report on a change, in
// initLaunchAgent(), so a setting stored under another key would not reach the observers.
const QString LaunchAtLogin = TDSettingsKeys::launchAtLogin;
const QString AutokillAFT = TDSettingsKeys::autokillAFT;

// Program names of agents that earlier versions installed.
const QStringList OldAgentProgramNames{QStringLiteral("ZorviaAgent"), QStringLiteral("ZorviaHelper")};
// The other vendor's transfer program and its agent.
const QStringList AFTProgramNames{QStringLiteral("Android File Transfer Agent"),
                                  QStringLiteral("Android File Transfer")};
// launchAFT() looks this name up on the executable search path, so it has to be a program name and
// not a path.
const QString AFTAgentProgram = QStringLiteral("Android File Transfer Agent");

// Puts the argument in place of every "%@" of a translated text. A text without the placeholder
// comes back unchanged, so a translation may leave it out.
QString withArgument(const QString &format, const QString &argument)
{
    // QString::replace() changes the string it is called on, hence the copy of the const format.
    QString text = format;
    return text.replace(QStringLiteral("%@"), argument);
}

platform::UserDefaults &defaults()
{
    return platform::UserDefaults::standard();
}

} // namespace

void AppDelegate::initialize()
{
    // A function-local static is initialized once per process, so the defaults are registered a
    // single time however many delegates are made or however often this is called.
    static const bool registered = [] {
        Prefs::registerUserDefaults();
        return true;
    }();
    Q_UNUSED(registered);
}

AppDelegate::AppDelegate(QObject *parent) : QObject(parent)
{
    // Comes first because applicationDidFinishLaunching() decides from the defaults whether to
    // install the crash reporters, before nearly anything else is set up.
    initialize();
    TDHostServices::setApplicationDelegate(this);
}

AppDelegate::~AppDelegate()
{
    // Another delegate may have registered itself since; only this object's own registration is
    // withdrawn.
    if (TDHostServices::applicationDelegate() == this)
        TDHostServices::setApplicationDelegate(nullptr);
    // The connection source set in installViewModelServices() and the notification observers
    // capture this object as a plain pointer, so both are taken back before the members they read
    // go away.
    ZVViewModelServices::reset();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    delete m_masterWindowController;
    delete m_window;
}

// Records one start-up step in the log. Until applicationDidFinishLaunching() sets m_loggerReady
// the lines are queued, and they are written there in their original order. A launch that ends at
// the single-copy check never reaches that point, so its queued lines are dropped with the object.
void AppDelegate::step(const QString &what)
{
    const QString line = QStringLiteral("Start-up: %1").arg(what);
    // Steps taken before the logger has its file are written once it has.
    if (!m_loggerReady) {
        m_pendingSteps.append(line);
        return;
    }
    ZVLogger::information(line);
}

// Gives seconds since the epoch with a fraction: 1500 ms reads as 1.5. The launch time, the last
// login-item write and a device's createOn() are all compared with this value, so they have to be
// on the same scale.
double AppDelegate::now()
{
    // Through the injectable clock, so the device guards can be passed without waiting.
    return platform::Clock::currentMSecsSinceEpoch() / 1000.0;
}

// A controller set before launch is kept: start-up makes its own only when there is none.
void AppDelegate::setMasterWindowController(TDMasterWindowController *controller)
{
    m_masterWindowController = controller;
}

// Runs the start-up sequence and returns false only when enforceSingleInstance() finds that
// another copy should serve this launch; nothing after that check has then been set up. The order
// matters throughout, because later steps read the options, the logger, the process snapshot and
// the observers that earlier ones put in place.
bool AppDelegate::applicationDidFinishLaunching(const QStringList &arguments)
{
    step(QStringLiteral("defaults registered"));

    // 1, 2: crash reporters.
    if (defaults().boolForKey(TDSettingsKeys::InstallUncaughtExceptionHandler)) {
        TDCrashReporter::installExceptionReporter();
        step(QStringLiteral("exception reporter installed"));
    }
    if (defaults().boolForKey(TDSettingsKeys::InstallUncaughtSignalHandler)) {
        // A caught signal leaves through requestQuit(), which also closes a question that is on
        // screen, instead of ending the process on the spot.
        TDCrashReporter::installSignalReporter(this, [this](int signal) {
            ZVLogger::information(QStringLiteral("Quitting on signal %1").arg(signal));
            requestQuit();
        });
        step(QStringLiteral("signal reporter installed"));
    }

    // 3: one copy per user; a later launch is handed to the running copy.
    if (!enforceSingleInstance(arguments))
        return false;
    step(QStringLiteral("single copy"));

    // 4: sleep is watched on the system bus with reachability, below; the
    // player is stopped through the audio host when it needs to be.

    // 5-8: arguments and logger.
    m_options = TDLaunchOptions::fromArguments(arguments);
    // Needs the options parsed on the line before, because the log level comes from them.
    setUpLogger();
    m_loggerReady = true;
    // Written straight to the logger and before the next step() call, so the log keeps the order
    // in which the steps happened.
    for (const QString &line : std::as_const(m_pendingSteps))
        ZVLogger::information(line);
    m_pendingSteps.clear();
    step(QStringLiteral("logger set up at level %1").arg(m_options.logLevel));
    sweepLeftoverSaves();

    // 9: launch records.
    recordLaunchEvents();
    step(QStringLiteral("launch recorded"));

    // 10: agents of earlier versions.
    m_startProcesses = platform::ProcessList::Snapshot::take();
    // Uses the snapshot just taken. While m_startProcesses is set, runningProcesses() returns it,
    // so the start-up steps share one listing of the system's processes until something starts or
    // kills the agent.
    killOldVersionAgent();
    step(QStringLiteral("old agents stopped"));

    // 11-13: notifications and reachability.
    observeNotifications();
    startReachability();
    TDSleepWatcher::startShared();
    installViewModelServices();
    installPluginPreferencePages();
    // The photo-sync views name the phone the main window has open.
    ZVPhotoSyncCurrentPhone::setMainWindowSource([self = QPointer<AppDelegate>(this)]() -> TDMasterWindowController * {
        // The source stays installed after this delegate is destroyed; the guarded pointer then
        // makes it answer with no window.
        return self ? self->m_masterWindowController.data() : nullptr;
    });
    ZVPreferencePhotoController::installInPreferences();
    ZVPreferenceCloudController::installInPreferences();
    step(QStringLiteral("reachability watched, connection %1")
             .arg(m_connectionOK ? QStringLiteral("OK") : QStringLiteral("down")));

    // 14: helpers left by earlier runs.
    killAdb(m_startProcesses);
    step(QStringLiteral("adb stopped"));

    // 15: the device the agent launched us for.
    readDeviceOption(m_options);

    // 16: the devices-list window.
    m_window = new QWidget();
    m_window->setWindowTitle(QStringLiteral("Tandemo - %1").arg(platform::L(QStringLiteral("Devices List"))));
    // The size is set before the move, because the centring below subtracts the centre of the
    // window's own rectangle. With no primary screen the window keeps its default position.
    m_window->resize(480, 360);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());

    // 17: login-item agent (its observers fire once now).
    initLaunchAgent();
    step(QStringLiteral("login-item agent set up"));

    // 18.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("StartWifiDeviceScan"), nullptr,
        [](const platform::Notification &) { ZVWifiDeviceManager::sharedInstance().startScan(); });

    // 19: first launch.
    if (!defaults().containsKey(QStringLiteral("firstLaunchAt")))
        askFirstLaunchQuestion();

    // 20.
    if (defaults().boolForKey(TDSettingsKeys::UseAudioPlayer)) {
        // Made only when the setting is on at launch; applicationWillTerminate() therefore checks
        // the pointer as well as the setting.
        m_audioPlayerHost = new AudioPlayerHost(this);
        m_audioPlayerHost->initAudioPlayerObserver();
        step(QStringLiteral("audio player host started"));
    }

    // 21, 22: device managers.
    createDemoPhoneIfDefaultRun(arguments);
    ZVDemoCloud::startIfDefaultRun(arguments, this);
    // Set immediately before the managers start, because their callbacks measure the launch guard
    // from it. With a launch time of 100.0, an arrival reported before 101.2 is postponed.
    m_launchTime = now();
    ZVUSBDeviceManager::sharedInstance().startWatchingWithDelegate(this);
    ZVWifiDeviceManager::sharedInstance().startWatchingWithDelegate(this);
    step(QStringLiteral("device managers started"));

    // 23: plug-ins.
    TDMasterPluginController *plugins = TDMasterPluginController::sharedInstance();
    step(QStringLiteral("plug-ins loaded: sidebar (%1), preferences (%2)")
             .arg(plugins->appSidebarClasses().join(QStringLiteral(", ")),
                  plugins->appPreferenceClasses().join(QStringLiteral(", "))));

    // 24: cloud account.
    ZVCloudAccountManager::shareInstance()->excuteCompatibilityLogic();
    step(QStringLiteral("cloud account checked"));

    // 25: main window, with the menu bar, sized for the screen it opens on.
    if (!m_masterWindowController)
        m_masterWindowController = new TDMasterWindowController(this);
    // The menu is built from the main window, so it can be installed only after the controller
    // exists.
    installMainMenu();
    TDMasterWindow *window = m_masterWindowController->window();
    // Fitted before the window is brought to the front, so it is not first shown at a size the
    // screen cannot hold.
    if (window)
        window->fitToScreen(QGuiApplication::primaryScreen());
    m_masterWindowController->makeKeyAndOrderFront();
    step(QStringLiteral("main window opened"));
    if (window)
        step(QStringLiteral("main window at %1 x %2 with its frame")
                 .arg(window->frameGeometry().width())
                 .arg(window->frameGeometry().height()));
    step(QStringLiteral("running processes listed %1 time(s)").arg(platform::ProcessList::listingCount()));
    // The start-up snapshot is let go; from here runningProcesses() lists the processes anew at
    // each call.
    m_startProcesses.reset();

    // 26: start row.
    if (!m_options.startURL.isEmpty()) {
        // The address is copied because the timer runs after this block has ended. The row is
        // selected a quarter of a second later, from the event loop, and the guarded pointer
        // covers a delegate or controller that is gone by then.
        const QString url = m_options.startURL;
        QPointer<AppDelegate> self(this);
        platform::Dispatch::after(
            250,
            [self, url] {
                if (self && self->m_masterWindowController)
                    self->m_masterWindowController->selectURLSendNotification(url, true);
            },
            this);
    }

    // Thumbnails expire after two weeks; sweep the old ones once the window is
    // up, away from the main thread.
    platform::Dispatch::after(
        30000,
        [] {
            platform::Dispatch::global([] { ZVThumbnailCacheCenter::sharedInstance().purgeExpiredDiskThumbnails(); });
        },
        this);

    // Launches that arrived while the window was still being made.
    const QList<QStringList> pending = std::exchange(m_pendingLaterLaunches, {});
    // The member list was emptied before this loop, and the main window controller is set by now,
    // so laterLaunch() acts on these entries instead of queueing them again.
    for (const QStringList &later : pending)
        laterLaunch(later);
    return true;
}

// Makes the menu bar once; a second call changes nothing. Without a window it does nothing either,
// so it can be called again when there is one.
void AppDelegate::installMainMenu()
{
    if (!m_mainMenu && m_masterWindowController && m_masterWindowController->window())
        m_mainMenu = new TDMainMenu(this, m_masterWindowController);
}

// Handles the arguments of a launch that another process passed on. The channel listens from the
// single-copy check onwards, and a question asked during start-up runs an event loop in which such
// a launch can arrive; it then waits until the main window controller exists.
void AppDelegate::laterLaunch(const QStringList &arguments)
{
    if (!m_masterWindowController) {
        m_pendingLaterLaunches.append(arguments);
        return;
    }
    ZVLogger::information(QStringLiteral("A later launch brings the window to the front"));
    const TDLaunchOptions options = TDLaunchOptions::fromArguments(arguments);
    // A device named by the later launch replaces the remembered serial number; without one the
    // earlier number stays.
    readDeviceOption(options);
    reopenTandemo();
    if (!options.startURL.isEmpty())
        m_masterWindowController->selectURLSendNotification(options.startURL, true);
}

// Decides whether this process goes on. With the lock taken it does. With the lock refused, the
// arguments are first offered to the running copy over the socket, and success ends this launch.
// If nobody answers, the kind of lock error decides: a lock held by another process ends the
// launch with an alert, any other failure lets it continue.
bool AppDelegate::enforceSingleInstance(const QStringList &arguments)
{
    const QString folder = NSApplicationZorvia::applicationSupportFolder();
    const QString socketPath = TDInstanceChannel::socketPathFor(folder);
    m_instanceLock = std::make_unique<QLockFile>(folder + QStringLiteral("/Tandemo.lock"));
    // The lock is held for the whole run; only a lock whose owner is gone is stale.
    m_instanceLock->setStaleLockTime(0);
    // A wait of zero makes the attempt return at once, so a second launch is not held up while the
    // first copy keeps its lock.
    if (m_instanceLock->tryLock(0)) {
        listenForLaterLaunches(socketPath);
        return true;
    }
    // Another copy runs: it takes this launch over when it can be reached.
    if (TDInstanceChannel::sendArguments(socketPath, arguments)) {
        std::fputs("Tandemo is already running; its window was brought to the front.\n", stdout);
        std::fflush(stdout);
        return false;
    }
    // LockFailedError means another process holds the lock. The remaining errors, such as a folder
    // that cannot be written, say nothing about a second copy.
    if (m_instanceLock->error() != QLockFile::LockFailedError) {
        // A lock that cannot be made must not keep the program from running.
        step(QStringLiteral("could not take the single-copy lock in %1").arg(folder));
        listenForLaterLaunches(socketPath);
        return true;
    }
    // Reached when the lock is held but its owner did not take the arguments. The user has to be
    // told, since no window will come forward.
    const QString name = platform::AppInfo::infoValue(QStringLiteral("CFBundleName")).toString();
    platform::AlertRequest alert;
    alert.style = QStringLiteral("critical");
    alert.title = withArgument(platform::L(QStringLiteral("Another copy of %@ is already running.")),
                               name.isEmpty() ? platform::AppInfo::productName() : name);
    alert.informative = platform::L(QStringLiteral("This copy will now quit."));
    alert.buttons = {platform::L(QStringLiteral("OK"))};
    platform::Prompter::current().runAlert(alert);
    return false;
}

// Called on both paths of enforceSingleInstance() that let the program run. A failure to listen is
// only noted: the program works without it, but later launches cannot hand over their arguments.
void AppDelegate::listenForLaterLaunches(const QString &socketPath)
{
    m_instanceChannel = new TDInstanceChannel(this);
    connect(m_instanceChannel, &TDInstanceChannel::argumentsReceived, this, &AppDelegate::laterLaunch);
    if (!m_instanceChannel->listen(socketPath))
        step(socketPath.isEmpty() ? QStringLiteral("later launches are not heard: the runtime folder is not private")
                                  : QStringLiteral("later launches are not heard at %1").arg(socketPath));
}

// Has to run after the options are parsed, for the level, and before m_loggerReady is set, because
// step() writes directly from then on. The folder is created first so that the log file has a
// place to go.
void AppDelegate::setUpLogger()
{
    const QString logs = NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/logs");
    QDir().mkpath(logs);
    ZVLogger::setMaximumLogFileCount(10);
    ZVLogger::setMinimumLogLevel(m_options.logLevel);
    ZVLogger::setFilenameAtFolderPath(QStringLiteral("tandemo"), logs);
}

void AppDelegate::sweepLeftoverSaves()
{
    // A save writes a temporary beside its file and renames it over the
    // file; a kill in between leaves the temporary, and nothing else ever
    // removes it. Each folder a save of this program writes to is swept, and
    // only it: the settings (with the shared group's), the usage logs, the
    // phones' trust store, the thumbnail and icon cache, the cloud users'
    // folders and the login items. The photo library is swept by the sync
    // before each run. Only one copy runs from here on, and a save under
    // way, of this program or another, holds its temporary, which the
    // sweep leaves alone.
    QStringList folders{QFileInfo(defaults().filePath()).absolutePath(),
                        NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/logs"),
                        QFileInfo(ZVDeviceTrustStore::sharedInstance().filePath()).absolutePath(),
                        platform::LoginItems::autostartDirectory()};
    folders += ZVThumbnailCacheCenter::sharedInstance().diskFolders();
    folders += ZVAccountFileManager::userFolders();
    // Several of these settings and caches may live in one folder; it is then swept once.
    folders.removeDuplicates();
    int removed = 0;
    for (const QString &folder : std::as_const(folders))
        removed += platform::AtomicFile::removeStaleTemporariesIn(folder);
    step(QStringLiteral("leftovers of unfinished saves removed: %1").arg(removed));
}

// Records the launch and, when they differ from what was stored last time, the program version and
// the cloud set-up. The stored copies in the defaults are what keeps an unchanged state from being
// reported at the next launch.
void AppDelegate::recordLaunchEvents()
{
    // Set before the first event is logged below.
    TDUsage::setDelegate(this);
    TDUsage::logTag(QStringLiteral("APP_EVENT"), QStringLiteral("APP_OPEN"), {}, 1, 1);

    const QString version = platform::AppInfo::infoValue(QStringLiteral("CFBundleVersion")).toString();
    // With "12" stored and "12" running, the plain event is logged. With "13" running, or no
    // readable version, the application details are sent instead.
    if (!version.isEmpty() && defaults().stringForKey(QStringLiteral("TandemoVersion")) == version) {
        TDUsage::logEvent(QStringLiteral("A400001"));
    } else {
        TDUsage::sendAppInfo([version] {
            // The version is stored from the callback and not beside the call, so until the
            // callback has run the next launch still counts as one with a new version.
            defaults().setObjectForKey(version, QStringLiteral("TandemoVersion"));
            defaults().synchronize();
        });
    }

    const bool login = ZVCloudAccountManager::hasLogin();
    const bool sync = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults()
                          .objectForKey(TDSettingsKeys::ZVCloudSyncQuipnotesState)
                          .toBool();
    const QVariantMap stored = defaults().dictionaryForKey(QStringLiteral("TandemoSetupInfo"));
    const QString loginKey = QStringLiteral("TandemoSetupInfoCloudLogin");
    const QString syncKey = QStringLiteral("TandemoSetupInfoQuipnoteSyncState");
    // Both keys must be present as well as equal. A missing value would read as false and pass for
    // an unchanged "off", so a first launch without login and sync would go unreported.
    const bool same = stored.contains(loginKey) && stored.contains(syncKey) &&
                      stored.value(loginKey).toBool() == login && stored.value(syncKey).toBool() == sync;
    // With login false and sync true stored, and login now true, the event carries login 1 and
    // quipcapture 1, and the new pair replaces the old one as a whole.
    if (!same) {
        TDUsage::logEvent(QStringLiteral("A400002"),
                          {{QStringLiteral("login"), login ? 1 : 0}, {QStringLiteral("quipcapture"), sync ? 1 : 0}});
        defaults().setObjectForKey(QVariantMap{{loginKey, login}, {syncKey, sync}}, QStringLiteral("TandemoSetupInfo"));
    }
}

// Remembers the serial number of the phone named in the launch options and logs its details;
// without a device option nothing changes. The phone is not opened here: that happens when a
// device manager reports its arrival.
void AppDelegate::readDeviceOption(const TDLaunchOptions &options)
{
    if (!options.device)
        return;
    const TDLaunchDevice &device = *options.device;
    m_launchSerialNum = device.serialNumber;
    // This local object serves the log line below and is gone when the method returns.
    ZVUSBDevice description(device.locationId);
    description.setAddressId(device.addressId);
    description.setVendorId(device.vendorId);
    description.setProductId(device.productId);
    description.setProperties({{QStringLiteral("USB Serial Number"), device.serialNumber}});
    ZVLogger::debug(QStringLiteral("applicationDidFinishLaunching with device=<ZVUSBDevice serial=%1 locationId=%2 "
                                   "addressId=%3 vendorId=%4 productId=%5>")
                        .arg(description.serialNumber())
                        .arg(description.locationId())
                        .arg(description.addressId())
                        .arg(description.vendorId())
                        .arg(description.productId()));
}

// Asks once whether to launch at login. The call blocks start-up until it is answered. It comes
// after initLaunchAgent(), whose connection to the defaults passes the answer on to the login item
// and the agent.
void AppDelegate::askFirstLaunchQuestion()
{
    platform::AlertRequest question;
    question.style = QStringLiteral("informational");
    question.title = platform::L(QStringLiteral("Welcome"));
    question.informative = platform::L(QStringLiteral("Do you want auto-launch Zorvia?"));
    question.buttons = {platform::L(QStringLiteral("AutoLaunch")), platform::L(QStringLiteral("No"))};
    const platform::AlertAnswer answer = platform::Prompter::current().runAlert(question);
    // Only the first button turns the setting on; any other answer counts as no.
    defaults().setBoolForKey(answer.buttonIndex == 0, LaunchAtLogin);
    // Stored whatever the answer was, since the presence of this key is what stops the question
    // from being asked at the next launch.
    defaults().setObjectForKey(QDateTime::currentDateTime(), QStringLiteral("firstLaunchAt"));
    defaults().synchronize();
    step(QStringLiteral("first-launch question answered (%1)")
             .arg(answer.buttonIndex == 0 ? QStringLiteral("launch at login") : QStringLiteral("no")));
}

// Keeps m_connectionOK up to date and tells the main window about changes.
void AppDelegate::startReachability()
{
    // The assumption when the system offers no network information: features that need a
    // connection are then tried instead of being blocked.
    m_connectionOK = true;
    if (!QNetworkInformation::loadDefaultBackend())
        return;
    m_internetReach = QNetworkInformation::instance();
    if (!m_internetReach)
        return;
    const auto update = [this](QNetworkInformation::Reachability reachability) {
        // Only a definite "disconnected" counts as down. An unknown state, or one that reaches
        // just the local network, still counts as connected.
        m_connectionOK = reachability != QNetworkInformation::Reachability::Disconnected;
        if (m_masterWindowController)
            m_masterWindowController->reachabilityChanged(m_connectionOK);
    };
    // The state is read once by hand, because the signal connected below reports only later
    // changes.
    m_connectionOK = m_internetReach->reachability() != QNetworkInformation::Reachability::Disconnected;
    connect(m_internetReach, &QNetworkInformation::reachabilityChanged, this, update);
}

void AppDelegate::observeNotifications()
{
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    // Goes to the row first and posts the follow-up notification last, when the row has been
    // selected and the window is in front. Before there is a main window the request is dropped.
    center.addObserver(this, QStringLiteral("ZVVKGotoCreateSecurityDB"), nullptr, [this](const auto &) {
        if (!m_masterWindowController)
            return;
        m_masterWindowController->selectURLSendNotification(QStringLiteral("SidebarVaultpass"), false);
        m_masterWindowController->makeKeyAndOrderFront();
        platform::NotificationCenter::defaultCenter().post(QStringLiteral("VKOpenCreateAction"), nullptr,
                                                           {{QStringLiteral("object"), QString()}});
    });
    // Shared by the two notifications below. The preferences window is shown first, because
    // showing it rebuilds the pages, and only then is the page chosen. Pages are found by their
    // translated title, so this text must go through the same translation as the page's own.
    const auto gotoCloud = [this](const auto &) {
        preferenceAction();
        ZVPreferenceController::sharedPrefsWindowController()->displayViewForIdentifierAnimate(
            platform::L(QStringLiteral("Orvello Cloud")), true);
    };
    center.addObserver(this, QStringLiteral("ZVCloudJumpToLogin"), nullptr, gotoCloud);
    center.addObserver(this, QStringLiteral("VKOpenCloudAction"), nullptr, gotoCloud);
}

// Makes the demo phone only for a run with no more than one entry in the argument list and without
// the environment variable that turns it off. Failure is logged and start-up goes on without it.
void AppDelegate::createDemoPhoneIfDefaultRun(const QStringList &arguments)
{
    if (arguments.size() > 1 || qEnvironmentVariableIsSet("TANDEMO_NO_DEMO_PHONE"))
        return;
    QString created;
    platform::Error error;
    if (!ZVDemoPhone::createIfNeeded(&created, &error)) {
        ZVLogger::warning(QStringLiteral("Could not create the demo phone: %1").arg(error.description()));
        return;
    }
    // The name stays empty when no new phone was made; the transport is set only on a new one, so
    // a change made to an existing phone's folder is kept.
    if (!created.isEmpty()) {
        ZVPhoneFolder(created).setTransport(ZVPhoneFolder::TransportUSB);
        ZVLogger::information(QStringLiteral("Demo phone created in %1").arg(created));
    }
}

// The quit event is logged before the usage log is saved, otherwise it would be absent from the
// saved file. The agent is dealt with first, so that it is started or stopped while the program is
// still whole.
void AppDelegate::applicationShouldTerminate()
{
    registerLaunchAgentBeforeQuit();
    TDUsage::logTag(QStringLiteral("APP_EVENT"), QStringLiteral("APP_QUIT"), {}, 1, 1);
    TDUsage::save();
    ZVLogger::information(QStringLiteral("Quit: agent in line, quit recorded, usage log saved"));
}

void AppDelegate::applicationWillTerminate()
{
    // The setting can be turned on during the run, when no host was made at start-up, hence the
    // second condition.
    if (defaults().boolForKey(TDSettingsKeys::UseAudioPlayer) && m_audioPlayerHost)
        m_audioPlayerHost->removeAudioPlayerObserver();
    TDSleepWatcher::stopShared();
    // Called without a snapshot, so the processes are listed afresh and an adb started during the
    // run is found too.
    killAdb();
    // Ends the phone client's work; when it returns, every library scan it
    // ran has stopped, so none goes on past the quit.
    if (m_masterWindowController && m_masterWindowController->client())
        m_masterWindowController->client()->cleanUpForQuit();
    ZVLogger::information(QStringLiteral("Quit: adb stopped, device scans stopped"));
}

// Brings the main window forward whether or not a window is visible, and returns true in either
// case.
bool AppDelegate::applicationShouldHandleReopenHasVisibleWindows(bool hasVisibleWindows)
{
    Q_UNUSED(hasVisibleWindows);
    if (m_masterWindowController)
        m_masterWindowController->makeKeyAndOrderFront();
    return true;
}

// Menu actions.

void AppDelegate::preferenceAction()
{
    preferenceActionSelectedIdentifier(QString());
}

// Shows the preferences window on the page with this identifier, or on the default page when it is
// empty. The main window is raised first, so that the preferences window ends up in front of it.
// The page is set without animation, so the size read further down is the final one.
void AppDelegate::preferenceActionSelectedIdentifier(const QString &identifier)
{
    if (m_masterWindowController)
        m_masterWindowController->makeKeyAndOrderFront();
    ZVPreferenceController *preferences = ZVPreferenceController::sharedPrefsWindowController();
    preferences->showWindow(this);
    // Showing builds the pages afresh; one of them must be put in the window.
    if (!identifier.isEmpty())
        preferences->displayViewForIdentifierAnimate(identifier, false);
    else
        preferences->displayViewForDefaultIdentifierAnimate(false);
    // It is placed from its starting frame before a page gives it its size,
    // so on a short screen it can start above the top; keep it on the screen,
    // title bar included. Until the window manager has framed the window its
    // frame margins read as nothing, so the title bar's height is taken from
    // the style; the client area is placed, which does not depend on when the
    // window manager answers.
    QWidget *window = preferences->window();
    if (window && window->screen()) {
        const QRect available = window->screen()->availableGeometry();
        const QRect client = window->geometry();
        const QRect frame = window->frameGeometry();
        // The frame's thickness on the four sides. Before the window manager has framed the window
        // both rectangles are equal and the margins come out as zero.
        QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
        if (margins.top() <= 0)
            margins.setTop(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
        // The area in which the client rectangle may lie so that its frame still fits. On a 1280
        // by 800 screen with a 24-pixel title bar and no other margins it starts at y = 24 and
        // ends at y = 799.
        const QRect room = available.marginsRemoved(margins);
        // std::clamp() needs its lower bound not to exceed the upper one, which the inner
        // std::max() ensures for a window larger than the room; such a window starts at the left
        // and top edges. The + 1 is there because QRect's right() and bottom() are the last pixel
        // inside. For a room from 24 to 799 and a client 500 high at y = -40, the upper bound is
        // 300 and y becomes 24.
        const int x = std::clamp(client.x(), room.left(), std::max(room.left(), room.right() - client.width() + 1));
        const int y = std::clamp(client.y(), room.top(), std::max(room.top(), room.bottom() - client.height() + 1));
        if (QPoint(x, y) != client.topLeft())
            window->setGeometry(QRect(QPoint(x, y), client.size()));
    }
}

// Gives the view models their sources of icons, connection state and image downloads. appIcons()
// fills its cache without a lock, so it is called here, on the calling thread, and the source
// hands out the finished table.
void AppDelegate::installViewModelServices()
{
    // Worker threads ask too: hand them a copy of the table and the atomic flag.
    const QVariantMap table = appIcons();
    ZVViewModelServices::setAppFolderTableSource([table] { return table; });
    // Captures this object, which is why the destructor resets the services.
    ZVViewModelServices::setConnectionSource([this] { return m_connectionOK.load(); });
    // Both functions go to the shared downloader and match by uuid: a cancel finds its download
    // only under the uuid it was started with.
    ZVViewModelServices::setImageDownloader(
        [](const QUrl &url, const QString &uuid, const ZVViewModelServices::DownloadCompletion &completion) {
            ZVImageDownloader::sharedInstance().downloadImageWithUUIDCallback(url, uuid, completion);
        },
        [](const QString &uuid) { ZVImageDownloader::sharedInstance().cancelDownloadImageWithUUID(uuid); });
}

namespace {
// Keeps a plug-in's preference object alive as long as its page.
class PluginPreferenceHolder : public QObject
{
public:
    // Takes ownership of the page. The class is a QObject because the controller field of
    // ZVPluginPreferencePage is a shared pointer to one, while the page itself comes as its
    // protocol type.
    explicit PluginPreferenceHolder(TDMasterAppPreferenceProtocol *page) : m_page(page) {}
    std::unique_ptr<TDMasterAppPreferenceProtocol> m_page;
};
} // namespace

// Installs a source that is asked at each showing of the preferences window and returns one
// factory per plug-in class. A factory captures only the class name and looks the class up when it
// is run, so a class that is no longer registered just gives no page.
void AppDelegate::installPluginPreferencePages()
{
    ZVPreferenceController::setPluginPagesSource([] {
        QList<ZVPluginPreferencePageFactory> factories;
        for (const QString &name : TDMasterPluginController::sharedInstance()->appPreferenceClasses()) {
            factories.append([name]() -> std::optional<ZVPluginPreferencePage> {
                const std::optional<TDPluginClass> cls = TDClassRegistry::classNamed(name);
                if (!cls || !cls->create)
                    return std::nullopt;
                TDMasterAppPreferenceProtocol *page = cls->create();
                if (!page)
                    return std::nullopt;
                // The holder owns the page from here on, before the title, icon and view are asked
                // for; should one of those calls throw, the page is freed with the holder.
                auto holder = std::make_shared<PluginPreferenceHolder>(page);
                ZVPluginPreferencePage result;
                // Without a title function the class name serves as title, so the page still has a
                // label in the toolbar.
                result.title = cls->preferenceTitle ? cls->preferenceTitle() : name;
                if (cls->preferenceIcon)
                    result.icon = QIcon(cls->preferenceIcon());
                result.view = page->view();
                result.controller = holder;
                return result;
            });
        }
        return factories;
    });
}

// A failure to open the folder is only logged; the user sees no message.
void AppDelegate::openLogFolderAction()
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(ZVLogger::folderPath())))
        ZVLogger::debug(QStringLiteral("Opening the log folder failed: %1").arg(ZVLogger::folderPath()));
}

void AppDelegate::checkLogAction()
{
    const QString path = ZVLogger::folderPath() + QLatin1Char('/') + ZVLogger::filename();
    // The path is one argument of the command, never part of a shell text.
    platform::Error error;
    if (platform::Workspace::runInTerminal({QStringLiteral("tail"), QStringLiteral("-f"), path}, &error))
        return;
    // No terminal: the log opens in the desktop's program for text files.
    ZVLogger::debug(QStringLiteral("Showing the log in a terminal failed: %1").arg(error.description()));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ZVLogger::debug(QStringLiteral("Opening the log failed: %1").arg(path));
}

void AppDelegate::sendFeedbackAction()
{
    // A report that did not reach the service stays on this computer; the
    // user is told, so that they can send it again.
    QPointer<AppDelegate> self(this);
    // The callback may come after this delegate is gone, so it captures the guarded pointer
    // instead of this.
    TDUsage::sendReport([self](bool sent) {
        if (sent)
            return;
        // Alerts belong on the main thread, and the callback need not run there. The pointer is
        // tested after the switch, on the thread where the delegate lives.
        platform::Dispatch::main([self] {
            if (!self)
                return;
            platform::AlertRequest alert;
            alert.style = QStringLiteral("warning");
            alert.title = platform::L(QStringLiteral("FeedbackNotSentTitle"));
            alert.informative = platform::L(QStringLiteral("FeedbackNotSentInformative"));
            alert.buttons = {platform::L(QStringLiteral("OK"))};
            platform::Prompter::current().runAlert(alert);
        });
    });
}

void AppDelegate::aboutAction()
{
    // One box, not modal: choosing About again brings it to the front.
    if (!m_aboutBox) {
        const QString product = platform::AppInfo::productName();
        auto *box = new QMessageBox(m_masterWindowController ? m_masterWindowController->window() : nullptr);
        box->setObjectName(QStringLiteral("TDAboutBox"));
        // Closing destroys the box, and the next About builds a new one. The test above depends on
        // m_aboutBox reading as null after that.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->setWindowTitle(withArgument(platform::L(QStringLiteral("About %@")), product));
        box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
        // The text is shown as HTML, so the product name is escaped; a "&" or "<" in it would
        // otherwise be taken for markup.
        box->setText(QStringLiteral("<b>%1</b>").arg(product.toHtmlEscaped()));
        box->setInformativeText(withArgument(platform::L(QStringLiteral("Version %@")), platform::AppInfo::version()) +
                                QStringLiteral("\n\n") + platform::L(QStringLiteral("AboutDescription")));
        box->setStandardButtons(QMessageBox::Ok);
        m_aboutBox = box;
    }
    m_aboutBox->show();
    m_aboutBox->raise();
    m_aboutBox->activateWindow();
}

void AppDelegate::helpAction()
{
    const QString address = QStringLiteral("https://www.orvello.com/apps/tandemo");
    // When the browser could be started there is nothing more to do; the alert further down is for
    // failure only.
    if (QDesktopServices::openUrl(QUrl(address)))
        return;
    // Without a browser nothing would show: the user is told, with the
    // address to open elsewhere.
    ZVLogger::information(QStringLiteral("No browser could be started for the help: %1").arg(address));
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    alert.title = platform::L(QStringLiteral("HelpNotOpenedTitle"));
    alert.informative = withArgument(platform::L(QStringLiteral("HelpNotOpenedInformative")), address);
    alert.buttons = {platform::L(QStringLiteral("OK"))};
    platform::Prompter::current().runAlert(alert);
}

// Repeats the present Wi-Fi state as notifications: a search under way, then one arrival per
// available phone. A view that was not listening when these first happened can fill itself from
// them. No phone is opened by this.
void AppDelegate::quickguideAction()
{
    ZVWifiDeviceManager &wifi = ZVWifiDeviceManager::sharedInstance();
    if (wifi.wifiScanning())
        wifiDeviceManagerWillSearch(&wifi);
    for (const ZVWifiDevicePtr &device : wifi.availableDevices())
        didWifiDeviceArrived(device);
}

void AppDelegate::checkForUpdate()
{
    // There is no updater inside the program: new versions come the way
    // this one came, and the user is told so with the version installed.
    platform::AlertRequest alert;
    alert.style = QStringLiteral("informational");
    alert.title = withArgument(platform::L(QStringLiteral("UpdateCheckTitle")), platform::AppInfo::version());
    alert.informative = platform::L(QStringLiteral("UpdateCheckInformative"));
    alert.buttons = {platform::L(QStringLiteral("OK"))};
    platform::Prompter::current().runAlert(alert);
}

void AppDelegate::reopenTandemo()
{
    if (!m_masterWindowController)
        return;
    // Only the minimized flag is cleared, so a window that was maximized or full-screen before
    // comes back that way.
    if (QWidget *window = m_masterWindowController->window(); window && window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    m_masterWindowController->makeKeyAndOrderFront();
}

// Replaces the menu whose opening is watched. The earlier menu is disconnected first, since
// otherwise its opening would still call menuWillOpen(). Null ends the watching.
void AppDelegate::setHelpMenu(QMenu *menu)
{
    if (m_helpMenu)
        disconnect(m_helpMenu, nullptr, this, nullptr);
    m_helpMenu = menu;
    if (menu)
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuWillOpen(menu); });
}

void AppDelegate::menuWillOpen(QMenu *menu)
{
    // Asks for the keys held at this moment, not those of the last event handled, and does so at
    // each opening, so the extra items come and go with the key.
    if (menu && menu == m_helpMenu)
        showHiddenHelpItems(menu, QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier));
}

void AppDelegate::showHiddenHelpItems(QMenu *menu, bool optionHeld)
{
    for (QAction *action : menu->actions()) {
        const int tag = action->property("tag").toInt();
        // An action without the property reads as 0 and keeps its visibility; only these two tags
        // are touched.
        if (tag == 77 || tag == 78)
            action->setVisible(optionHeld);
    }
}

// Builds, once, a table from folder path to the entry of the resource list that describes it. Keys
// are lower case without surrounding blanks, so a lookup must prepare its path in the same way.
QVariantMap AppDelegate::appIcons()
{
    // A flag and not a test for an empty table: a file that is missing or unreadable gives an
    // empty table, and it is not read again at each call.
    if (m_appIconsBuilt)
        return m_appIcons;
    m_appIconsBuilt = true;
    const QVariantList entries =
        platform::PropertyList::readFile(platform::AppInfo::resourcePath(QStringLiteral("apps.plist")))
            .value_or(QVariant())
            .toList();
    QVariantMap table;
    QStringList duplicates;
    for (const QVariant &value : entries) {
        const QVariantMap entry = value.toMap();
        // The presence of the key is enough; its value is not looked at.
        if (entry.contains(QStringLiteral("noicon")))
            continue;
        for (const QVariant &pathValue : entry.value(QStringLiteral("path")).toList()) {
            const QString key = pathValue.toString().toLower().trimmed();
            if (table.contains(key)) {
                duplicates.append(key);
                continue;
            }
            table.insert(key, entry);
            // A path is entered with and without a closing slash, so both spellings are found:
            // "Music" gives "music" and "music/". A path that already ends in a slash is entered
            // only as it stands.
            if (!key.endsWith(QLatin1Char('/')))
                table.insert(key + QLatin1Char('/'), entry);
        }
    }
    // Removed after the loop and not at the first clash: while the key is still in the table a
    // third entry with the same path is recognized as well, whereas after an early removal it
    // would be inserted.
    for (const QString &key : duplicates)
        table.remove(key);
    m_appIcons = table;
    return m_appIcons;
}

// The phone open in the main window, or an empty pointer when there is no window, client or phone;
// callers test the result before using it.
ZVGenericDevicePtr AppDelegate::device() const
{
    if (!m_masterWindowController || !m_masterWindowController->client())
        return {};
    return m_masterWindowController->client()->device();
}

// Device managers' delegate.

bool AppDelegate::isDeviceOpened(ZVGenericDevice *device)
{
    // Before the main window controller exists nothing can be open, so this and the three queries
    // after it answer false.
    return m_masterWindowController && m_masterWindowController->isDeviceOpened(device);
}

bool AppDelegate::isUSBDeviceOpened(const QString &serialNumber)
{
    return m_masterWindowController && m_masterWindowController->isUSBDeviceOpened(serialNumber);
}

bool AppDelegate::isAnyWifiDeviceOpened()
{
    return m_masterWindowController && m_masterWindowController->isAnyWifiDeviceOpened();
}

bool AppDelegate::isAnyDeviceOpened()
{
    return m_masterWindowController && m_masterWindowController->isAnyDeviceOpened();
}

// Tells whether the phone just plugged in may be connected by cable; true means go ahead. If the
// open phone has left, it is closed and the answer is true without a question. If a phone with
// another serial number is open, the answer is false without a question. Otherwise, with the same
// phone open or none, the user decides.
bool AppDelegate::askConnectUSBDevice(const QString &serialNumber)
{
    // The open phone is gone already: nothing to ask about, the cable wins.
    if (closeOpenDeviceIfGone())
        return true;
    const ZVGenericDevicePtr open = device();
    if (open && open->serialNumber() != serialNumber)
        return false;
    const ZVSyncItemPtr item = ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                                          ZVSyncPhoneDevice::sharedInstance(), 1);
    // Read before the alert is shown, and used both for its wording and for the notification after
    // it.
    const bool syncing = ZVSynchManager::sharedManager()->isSyncIngForItem(item);
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    alert.title = platform::L(QStringLiteral("Alert"));
    alert.buttons = {platform::L(QStringLiteral("Connect via USB")), platform::L(QStringLiteral("No"))};
    alert.informative = platform::L(
        syncing ? QStringLiteral("Do you want to connect to this phone via USB cable? The detection is currently in "
                                 "sync, and the synchronization will automatically stop when you connect via USB.")
                : QStringLiteral("Do you want to connect to this phone via USB cable?"));
    if (platform::Prompter::current().runAlert(alert).buttonIndex != 0)
        return false;
    // Posted only when a sync was running at the time of the question, and before the connection
    // is closed below.
    if (syncing)
        platform::NotificationCenter::defaultCenter().post(switchToUSBNotification, this);
    // The existing connection under this serial number is closed to make room; opening the cable
    // connection is left to the caller.
    if (m_masterWindowController)
        m_masterWindowController->closeUSBDevice(serialNumber);
    return true;
}

void AppDelegate::openDevice(const ZVGenericDevicePtr &device)
{
    {
        // The inner braces release the lock before the process activity is begun.
        QMutexLocker lock(&m_lock);
        if (m_masterWindowController)
            m_masterWindowController->openDevice(device);
    }
    // Keeps the computer from idling to sleep while phones are worked on;
    // begun once, held until the process ends.
    if (!m_processActivity.isBegun())
        m_processActivity.begin(QStringLiteral("Tandemo"), QStringLiteral("Batch processing files"));
}

// Postpones an arrival during the first 1.2 seconds. True means the retry has been scheduled and
// the caller must return at once, or the device would be handled twice. The timer runs its full
// length from now, not just for the rest of the guard: launched at 100.0, an arrival at 100.4 is
// tried again at about 101.6, when the guard is over.
bool AppDelegate::deferDuringLaunchGuard(std::function<void()> retry)
{
    if (now() - m_launchTime >= LaunchGuardSeconds)
        return false;
    // The retry is bound to this delegate: it does nothing once the delegate is gone.
    platform::Dispatch::after(LaunchGuardMilliseconds, std::move(retry), this);
    return true;
}

// Holds a departure back during the guards; true means the caller must not act on it. What happens
// at the end of the guard depends on the phone that is open then, not on the device passed in
// here.
bool AppDelegate::deferDepartureDuringGuards(const ZVGenericDevicePtr &device)
{
    // The later of the two guards counts. Launched at 100.0 with a device created at 101.1, the
    // ends are 101.2 and 101.4, so a departure at 101.3 is held back for about 100 ms.
    const double guardEnd = std::max(m_launchTime + LaunchGuardSeconds, device->createOn() + YoungDeviceSeconds);
    if (now() >= guardEnd)
        return false;
    // Not acted on now, so a flicker of the connection does not tear the
    // phone down; but a phone that has really gone must not stay open.
    closeGoneDeviceAfter(guardEnd);
    return true;
}

// Waits until guardEnd and then closes the open phone if it has left. A phone that came back in
// the meantime is no longer reported as gone and stays open.
void AppDelegate::closeGoneDeviceAfter(double guardEnd)
{
    const double remaining = guardEnd - now();
    if (remaining > 0) {
        // Rounded up so the timer does not fire before the end, and at least 1 ms. Should now()
        // still lie before guardEnd when it fires, the method schedules itself again for the
        // remainder.
        const int ms = std::max(1, int(std::ceil(remaining * 1000)));
        platform::Dispatch::after(
            ms, [this, guardEnd] { closeGoneDeviceAfter(guardEnd); }, this);
        return;
    }
    if (!closeOpenDeviceIfGone())
        return;
    // Phones that arrived while the gone one was still counted as open were
    // refused or ignored: they are offered again now that nothing is open.
    ZVUSBDeviceManager::sharedInstance().offerUnopenedDevices();
    // Asked again because the line above may have opened a phone by cable; Wi-Fi phones are
    // offered only if it did not.
    if (!device())
        ZVWifiDeviceManager::sharedInstance().offerConnectedDevices();
}

// Closes the open phone when it reports that it has left, and returns true only in that case.
// Shared by the guard timer, the cable question and the arrivals, which must not open a phone
// while a dead connection is still counted as open.
bool AppDelegate::closeOpenDeviceIfGone()
{
    // This shared pointer keeps the device alive through the logging, the notification and the
    // closing below.
    const ZVGenericDevicePtr open = device();
    if (!open || !open->hasLeft() || !m_masterWindowController)
        return false;
    ZVLogger::information(QStringLiteral("The open phone %1 has gone; closing it").arg(open->serialNumber()));
    // Closed as its departure would have closed it.
    const bool usb = !open.objectCast<ZVUSBDevice>().isNull();
    TDUsage::logTagData(usb ? QStringLiteral("USB_EVENT") : QStringLiteral("WIFI_EVENT"), QStringLiteral("DeviceLeft"),
                        open->properties());
    // Sent as didWifiDeviceDisconnected() would have sent it, because that method returned early
    // when the guard held the departure back.
    if (!usb)
        platform::NotificationCenter::defaultCenter().post(ZVDidWifiDeviceDisconnectedNotification, open.data());
    // Also closes a phone whose pages were never loaded (its first answer failed).
    m_masterWindowController->closeUSBDevice(open->serialNumber());
    return true;
}

// Opens a phone plugged in by cable, after the launch guard. The retry runs the whole method
// again, so a postponed phone passes through the same checks as a fresh one.
void AppDelegate::didUSDDeviceArrived(const ZVUSBDevicePtr &device)
{
    if (!device)
        return;
    if (deferDuringLaunchGuard([this, device] { didUSDDeviceArrived(device); }))
        return;
    // Unplugged while its arrival waited for the guard: there is nothing to open.
    if (device->hasLeft())
        return;
    // Logged only past the guard and the departure check, so a postponed arrival is counted once
    // and an abandoned one not at all.
    TDUsage::logTagData(QStringLiteral("USB_EVENT"), QStringLiteral("DeviceArrived"), device->properties());
    // The same phone may also be known over Wi-Fi; that entry is dropped by serial number before
    // the cable connection is opened.
    ZVWifiDeviceManager::sharedInstance().lazyRemoveDeviceBySerialNumber(device->serialNumber());
    // A phone plugged back in replaces its own gone connection.
    closeOpenDeviceIfGone();
    openDevice(device);
}

void AppDelegate::didUSDDeviceLeft(const ZVUSBDevicePtr &device)
{
    if (!device)
        return;
    // A departure held back here is neither logged nor closed now; closeOpenDeviceIfGone() does
    // both later if the phone is still gone.
    if (deferDepartureDuringGuards(device))
        return;
    TDUsage::logTagData(QStringLiteral("USB_EVENT"), QStringLiteral("DeviceLeft"), device->properties());
    if (m_masterWindowController)
        m_masterWindowController->closeUSBDevice(device->serialNumber());
}

// This and the two methods below only pass the manager's search states on as notifications, with
// the manager as the object, so views need not know the delegate.
void AppDelegate::wifiDeviceManagerWillSearch(ZVWifiDeviceManager *manager)
{
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("ZVWifiDeviceManagerWillSearch"), manager);
}

void AppDelegate::wifiDeviceManagerDidStopSearch(ZVWifiDeviceManager *manager)
{
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("ZVWifiDeviceManagerDidStopSearch"), manager);
}

void AppDelegate::wifiDeviceManagerDidNotSearch(ZVWifiDeviceManager *manager)
{
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("ZVWifiDeviceManagerDidNotSearch"), manager);
}

// An available Wi-Fi phone is announced with its basic details but not opened; opening waits for
// didWifiDeviceConnected().
void AppDelegate::didWifiDeviceArrived(const ZVWifiDevicePtr &device)
{
    if (device)
        platform::NotificationCenter::defaultCenter().post(QStringLiteral("ZVDidWifiDeviceArrivedNotification"),
                                                           device.data(), device->basicInfoDict());
}

void AppDelegate::didWifiDeviceLeft(const ZVWifiDevicePtr &device)
{
    if (device)
        platform::NotificationCenter::defaultCenter().post(QStringLiteral("ZVDidWifiDeviceLeftNotification"),
                                                           device.data(), device->basicInfoDict());
}

void AppDelegate::didWifiDeviceConnected(const ZVWifiDevicePtr &device)
{
    if (!device)
        return;
    // Unlike the cable case, the retry does not open the phone: one that connected during the
    // guard is only announced as available, provided it is still there.
    if (deferDuringLaunchGuard([this, device] {
            if (!device->hasLeft())
                didWifiDeviceArrived(device);
        }))
        return;
    if (device->hasLeft())
        return;
    TDUsage::logTagData(QStringLiteral("WIFI_EVENT"), QStringLiteral("DeviceArrived"), device->properties());
    ZVLogger::debug(QStringLiteral("Wifi device connected and begin open device"));
    // Clears away a connection that has died before the new one is opened, as for a phone on a
    // cable.
    closeOpenDeviceIfGone();
    openDevice(device);
}

void AppDelegate::didWifiDeviceDisconnected(const ZVWifiDevicePtr &device)
{
    if (!device)
        return;
    if (deferDepartureDuringGuards(device))
        return;
    TDUsage::logTagData(QStringLiteral("WIFI_EVENT"), QStringLiteral("DeviceLeft"), device->properties());
    // Posted before the window closes the phone, so listeners hear of it while its pages still
    // exist.
    platform::NotificationCenter::defaultCenter().post(ZVDidWifiDeviceDisconnectedNotification, device.data());
    if (m_masterWindowController)
        m_masterWindowController->closeDevice(device);
}

// Login-item agent and the other transfer program.

QString AppDelegate::agentUrl() const
{
    // The environment variable takes precedence, so another agent program can be used without
    // moving files. Otherwise the agent is expected beside the application's own program. Either
    // way the result is a plain file path.
    const QString fromEnv = qEnvironmentVariable("TANDEMO_AGENT_PATH");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/TandemoAgent");
}

// Returns the start-up snapshot while there is one and a fresh listing otherwise. The snapshot
// does not change by itself, so code that starts or ends the agent must reset it.
platform::ProcessList::Snapshot AppDelegate::runningProcesses() const
{
    return m_startProcesses ? *m_startProcesses : platform::ProcessList::Snapshot::take();
}

bool AppDelegate::agentIsRunning() const
{
    return !runningProcesses().userProcessesRunning(agentUrl()).isEmpty();
}

// Kills the agent's processes of this user, without giving them a chance to finish. In a sandbox
// nothing is done.
void AppDelegate::killAgent()
{
    if (TDAutostartKeeper::isSandboxed())
        return;
    for (qint64 pid : runningProcesses().userProcessesRunning(agentUrl()))
        platform::ProcessList::sendSignal(pid, SIGKILL);
    // The listing no longer tells the truth about the agent.
    m_startProcesses.reset();
}

void AppDelegate::launchAgent()
{
    if (TDAutostartKeeper::isSandboxed())
        return;
    // Dropped before the launch. With the old listing agentIsRunning() would go on saying no
    // during start-up, and the next pass of launchAtLoginObserverB() would start a second agent.
    m_startProcesses.reset();
    platform::Error error;
    if (!platform::Workspace::launchApplication(agentUrl(), {}, nullptr, &error))
        ZVLogger::error(QStringLiteral("launchAgent error = %1").arg(error.description()));
}

void AppDelegate::killOldVersionAgent()
{
    if (TDAutostartKeeper::isSandboxed())
        return;
    // One listing serves both names.
    const platform::ProcessList::Snapshot processes = runningProcesses();
    for (const QString &name : OldAgentProgramNames)
        platform::ProcessList::signalUserProcessesNamed(processes, name, SIGKILL);
}

void AppDelegate::launchAFT()
{
    if (TDAutostartKeeper::isSandboxed())
        return;
    const QString program = QStandardPaths::findExecutable(AFTAgentProgram);
    // Where the other program's agent is not installed there is nothing to restart.
    if (program.isEmpty())
        return;
    ZVLogger::information(QStringLiteral("AFT was running, restart the AFT agent"));
    platform::Workspace::launchApplication(program);
}

// Runs at start-up and whenever the setting changes. If the setting is off and the other program
// was seen earlier in this run, its agent is started again. In the remaining cases its processes
// are looked for, and the user is asked about them if there are any.
void AppDelegate::androidfiletransferChecking()
{
    if (!defaults().boolForKey(AutokillAFT) && m_hadAFTRunning) {
        launchAFT();
        return;
    }
    QList<qint64> pids;
    const platform::ProcessList::Snapshot processes = runningProcesses();
    for (const QString &name : AFTProgramNames)
        pids += processes.userProcessesNamed(name);
    if (pids.isEmpty())
        return;
    const QString name = platform::AppInfo::infoValue(QStringLiteral("CFBundleName")).toString();
    platform::AlertRequest alert;
    alert.style = QStringLiteral("warning");
    alert.title = withArgument(platform::L(QStringLiteral("Android File Transfer is running")), name);
    alert.iconName = QStringLiteral("com.google.android.mtpviewer");
    // In a sandbox the user gets a request to quit the programs by hand, and neither the settings
    // nor m_hadAFTRunning change.
    if (TDAutostartKeeper::isSandboxed()) {
        alert.buttons = {platform::L(QStringLiteral("OK"))};
        alert.informative =
            platform::L(QStringLiteral("Please quit Android File Transfer and Android File Transfer Agent!"));
        platform::Prompter::current().runAlert(alert);
        return;
    }
    // Set before the question is put, so it holds after Cancel as well. It lets the agent be
    // restarted when the setting is turned off or the application quits.
    m_hadAFTRunning = true;
    alert.buttons = {platform::L(QStringLiteral("Quit Android File Transfer")), platform::L(QStringLiteral("Cancel"))};
    alert.informative = platform::L(QStringLiteral("Do you want to quit Android File Transfer?"));
    const platform::AlertAnswer answer = platform::Prompter::current().runAlert(alert);
    defaults().setBoolForKey(true, TDSettingsKeys::didaskkillAFT);
    if (answer.buttonIndex != 0)
        return;
    defaults().setBoolForKey(true, AutokillAFT);
    for (qint64 pid : pids)
        platform::ProcessList::sendSignal(pid, SIGKILL);
}

// Prepares the login item and then joins it with the settings in both directions. The agent's path
// is set before the item is taken over or read, and the signals are connected before the first
// pass, so changes made by that pass are seen.
void AppDelegate::initLaunchAgent()
{
    m_launchController = new TDAutostartKeeper(this);
    m_launchController->removeOldVersionLaunchAtLogin();
    m_launchController->setHide(true);
    m_launchController->setAppURL(agentUrl());
    m_launchController->takeOverOtherCopysItem();

    // A: the login items changed (also by the user, elsewhere).
    connect(m_launchController, &TDAutostartKeeper::launchAtLoginChanged, this, &AppDelegate::launchAtLoginObserverA);
    // B and C: the settings changed.
    connect(&defaults(), &platform::UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == LaunchAtLogin)
            launchAtLoginObserverB();
        else if (key == AutokillAFT)
            androidfiletransferChecking();
    });
    // The order decides who wins at start-up. If the user removed the login item elsewhere while
    // the setting is still on, A first turns the setting off and B then stops the agent; with B
    // first the item would be put back.
    launchAtLoginObserverA();
    launchAtLoginObserverB();
    androidfiletransferChecking();
}

// Copies the real state of the login item into the setting. Equal values end the exchange with
// launchAtLoginObserverB(), which works in the other direction.
void AppDelegate::launchAtLoginObserverA()
{
    if (!m_launchController)
        return;
    const bool real = m_launchController->willLaunchAtLogin();
    if (real == defaults().boolForKey(LaunchAtLogin))
        return;
    const double t = now();
    // Limits how fast the two observers can answer each other: after a write at 50.0, a call at
    // 50.1 is ignored and one at 50.3 may write again.
    if (t - m_lastLaunchAtLoginWrite <= LoginItemWriteGuardSeconds)
        return;
    // Noted before the write, because the change of the setting can lead through B back to this
    // method while the write is still going on.
    m_lastLaunchAtLoginWrite = t;
    defaults().setBoolForKey(real, LaunchAtLogin);
    defaults().synchronize();
}

// Carries the setting over to the login item and to the agent of this session. The agent is
// started only if it is not running and killed only if it is, so repeated calls do no harm.
void AppDelegate::launchAtLoginObserverB()
{
    if (!m_launchController)
        return;
    if (defaults().boolForKey(LaunchAtLogin)) {
        m_launchController->setLaunchAtLogin(true);
        if (!agentIsRunning())
            launchAgent();
    } else {
        m_launchController->setLaunchAtLogin(false);
        if (agentIsRunning())
            killAgent();
    }
}

// Brings the agent in line with the setting one last time, since it may have ended or been started
// by itself during the run. The login item is not touched.
void AppDelegate::registerLaunchAgentBeforeQuit()
{
    if (m_hadAFTRunning)
        launchAFT();
    const bool on = defaults().boolForKey(LaunchAtLogin);
    // Read once, before either action, so both conditions judge the same state.
    const bool running = agentIsRunning();
    if (on && !running)
        launchAgent();
    else if (!on && running)
        killAgent();
}

// Kills this user's adb processes. Start-up passes its shared snapshot to save a listing; without
// one the processes are listed now.
void AppDelegate::killAdb(const std::optional<platform::ProcessList::Snapshot> &processes)
{
    platform::ProcessList::signalUserProcessesNamed(processes ? *processes : platform::ProcessList::Snapshot::take(),
                                                    QStringLiteral("adb"), SIGKILL);
}

// Ends the program from any state, including a start-up that is waiting for an answer. Open modal
// windows are closed first, from the innermost outwards, because each runs its own event loop on
// top of the main one.
void AppDelegate::requestQuit()
{
    // Keeps the request on record: before the main loop runs, the exit() at the end has no loop to
    // stop.
    m_quitRequested = true;
    // A question on screen runs a loop of its own (during start-up even the
    // only one): answer it with Cancel so that the quit is not held up by it.
    for (int guard = 0; guard < 16; ++guard) {
        // Asked anew in each round, as closing one window can uncover another. The limit of 16
        // rounds keeps a window that refuses to close from holding the quit up for good.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
    // Ends the main loop whatever is on screen: quit() first asks every
    // window to close, and a panel that only its own buttons answer (the
    // photo sync offer) refuses, which left the program running.
    QCoreApplication::exit(0);
}
