// Before each test of the device framework: the phones a test before made
// leave and the phone watch stops, so the next watch starts afresh in the
// folder of phones the next test names (tests run together in one process
// see what each sees alone).

#include "support/TestSupport.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVPhoneDirectory.h"
#include "zorviacore/ZVUSBDeviceManager.h"
#include "zorviacore/ZVWifiDeviceManager.h"

namespace {

void stopWatchingPhones()
{
    ZVUSBDeviceManager::sharedInstance().stopWatching();
    ZVWifiDeviceManager::sharedInstance().stopWatching();
    ZVPhoneDirectory::sharedInstance().stop();
    testsupport::waitFor([] { return ZVDeviceClient::waitForIdle(0); }, 30000);
    testsupport::runQueuedEvents();
}

const testsupport::PerTestReset phoneWatchReset(stopWatchingPhones);

} // namespace
