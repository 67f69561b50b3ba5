// Before each application test: the process-wide state the application keeps
// in shared objects, settings and folders is put back as a new process has
// it, so that tests run together in one process (in any order) see what each
// sees alone. What is reset:
// - the phones of the test before leave and the phone watch stops;
// - background work of the test before (global thread pool, device workers)
//   is let finish, and what it queued for the main thread runs;
// - the sync manager forgets its running marks, waiting starts and real-time
//   flags; the phone side is bound to no phone; the library's and the bin's
//   metadata stores are closed; the computer's side has its first device id
//   again (tests that pair the library with a named phone rename it); the
//   tunable delays of sync and the photo page are back at their first
//   values; no free-space override; no photo transfer is marked running;
// - the preferences window of the test before is gone;
// - the thumbnail cache forgets its memory entries and what it knew of the
//   disk;
// - the cloud account's database is closed (its file goes with the support
//   folder);
// - the application's own settings and the shared suite's are emptied;
// - the application's support folder (photo library, bin, sync records,
//   temporaries, thumbnails), the shared folder and the login items'
//   autostart folder are emptied, and the temporary folder is emptied and
//   there;
// - the prompter and the language are the defaults again.

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "cloud/ZVCloudAccountManager.h"
#include "photos/browser/ZVPhotoViewController.h"
#include "photos/data/ZVPhotoHandlingFlag.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/Localization.h"
#include "platform/LoginItems.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "preferences/VTPrefsWindowController.h"
#include "support/StateReset.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncCheckFreeDiskCapacityProcess.h"
#include "sync/ZVSyncGarbageDevice.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncPreProcesses.h"
#include "sync/ZVSyncSession.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVPhoneDirectory.h"
#include "zorviacore/ZVUSBDeviceManager.h"
#include "zorviacore/ZVWifiDeviceManager.h"

#include <QDir>
#include <QThreadPool>
#include <optional>

namespace {

// The first values of the tunable delays, read before the first test could
// change them.
struct Delays
{
    int waitingStart = ZVSynchManager::waitingStartDelayMilliseconds();
    double remoteFilesRetry = ZVSyncSession::remoteFilesRetryIntervalMilliseconds();
    int disableRealTime = ZVSyncGetRemoteFilesDictProcess::disableRealTimeTimeoutMilliseconds();
    int autoSync = ZVPhotoViewController::autoSyncDelayMilliseconds();
    int syncErrorAlert = ZVPhotoViewController::syncErrorAlertDelayMilliseconds();

    void restore() const
    {
        ZVSynchManager::waitingStartDelayMilliseconds() = waitingStart;
        ZVSyncSession::remoteFilesRetryIntervalMilliseconds() = remoteFilesRetry;
        ZVSyncGetRemoteFilesDictProcess::disableRealTimeTimeoutMilliseconds() = disableRealTime;
        ZVPhotoViewController::autoSyncDelayMilliseconds() = autoSync;
        ZVPhotoViewController::syncErrorAlertDelayMilliseconds() = syncErrorAlert;
    }
};

void finishBackgroundWork()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    // Waited on the main loop: a worker may be waiting for the main thread.
    testsupport::waitFor([pool] { return pool->waitForDone(0) && ZVDeviceClient::waitForIdle(0); }, 30000);
    testsupport::runQueuedEvents();
}

void resetApplicationState()
{
    static const Delays firstDelays;
    static const QString firstMacUUID = ZVSyncMacDevice::sharedInstance()->deviceUUID();
    // The phones of the test before leave; the next watch starts afresh in
    // the folder of phones the next test names.
    ZVUSBDeviceManager::sharedInstance().stopWatching();
    ZVWifiDeviceManager::sharedInstance().stopWatching();
    ZVPhoneDirectory::sharedInstance().stop();
    finishBackgroundWork();

    VTPrefsWindowController::releaseShared();
    ZVSynchManager::sharedManager()->forgetAllItems();
    ZVSynchManager::forgetErrorMessages();
    ZVSyncPhoneDevice *phone = ZVSyncPhoneDevice::sharedInstance();
    phone->setClient(nullptr);
    phone->setSyncMonitorEnabled(false);
    ZVSyncMacDevice::sharedInstance()->closeStore();
    ZVSyncMacDevice::sharedInstance()->setDeviceUUID(firstMacUUID);
    ZVSyncGarbageDevice::sharedInstance()->closeStore();
    ZVSyncCheckFreeDiskCapacityProcess::setMacFreeDiskCapacityOverride(std::nullopt);
    firstDelays.restore();
    ZVPhotoHandlingFlag *flags = ZVPhotoHandlingFlag::shareInstance();
    flags->setIsHandlingLocalDel(false);
    flags->setIsHandlingPhoneDel(false);
    flags->setIsHandlingLocalExport(false);
    flags->setIsHandlingPhoneExport(false);
    flags->setIsHandlingLocalImport(false);
    flags->setIsHandlingPhoneImport(false);

    // The cloud user's database goes with the support folder below; left
    // open, the next login of the same user would write to the removed file.
    ZVCloudAccountManager::shareInstance()->accountModelManager().cleanDBConnectionInfo();
    testsupport::emptySettings(platform::UserDefaults::standard());
    testsupport::emptySettings(NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults());
    testsupport::emptyFolder(NSApplicationZorvia::applicationSupportFolder());
    // The usage log keeps its folder for the process.
    QDir().mkpath(NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/logs"));
    testsupport::emptyFolder(NSApplicationZorvia::applicationSharedFolder());
    testsupport::emptyFolder(platform::LoginItems::autostartDirectory());
    // The temporary folder is made once for the process: put back as made
    // when a test before removed it.
    const QString temporary = NSApplicationZorvia::applicationTemporaryFolder();
    testsupport::emptyFolder(temporary);
    if (QDir().mkpath(temporary))
        QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ZVThumbnailCacheCenter::sharedInstance().forgetEverything();

    platform::Prompter::setCurrent(nullptr);
    platform::Localization::setLanguage(QString());
}

const testsupport::PerTestReset applicationStateReset(resetApplicationState);

} // namespace
