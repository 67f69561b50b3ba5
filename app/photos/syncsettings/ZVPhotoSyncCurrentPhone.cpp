/*
 * Finds the open phone afresh on each call, going from the registered function to the window
 * controller, its client and that client's device, and giving up with a null result at the first
 * missing link. Only the function is stored, so it has to be registered before a lookup can find a
 * phone.
 */
#include "photos/syncsettings/ZVPhotoSyncCurrentPhone.h"

#include "platform/Localization.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "window/TDMasterWindowController.h"
#include "zorviacore/ZVDeviceClient.h"

namespace {

ZVPhotoSyncCurrentPhone::MainWindowSource &source()
{
    // Built on the first call, so a registration made during static initialisation still finds it
    // ready.
    static ZVPhotoSyncCurrentPhone::MainWindowSource mainWindowSource;
    return mainWindowSource;
}

} // namespace

void ZVPhotoSyncCurrentPhone::setMainWindowSource(MainWindowSource mainWindowSource)
{
    source() = std::move(mainWindowSource);
}

TDMasterWindowController *ZVPhotoSyncCurrentPhone::mainWindowController()
{
    return source() ? source()() : nullptr;
}

ZVGenericDevicePtr ZVPhotoSyncCurrentPhone::device()
{
    TDMasterWindowController *controller = mainWindowController();
    if (!controller)
        return {};
    ZVDeviceClient *client = controller->client();
    return client ? client->device() : ZVGenericDevicePtr();
}

QString ZVPhotoSyncCurrentPhone::displayNameOfDevice(const ZVGenericDevicePtr &device)
{
    // A missing device and a device with an empty name take the same path to the fallback.
    const QString name = device ? device->phoneName() : QString();
    return name.isEmpty() ? platform::L(QStringLiteral("Phone")) : name;
}

ZVSyncItemPtr ZVPhotoSyncCurrentPhone::photoSyncItem()
{
    return ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                           ZVSyncPhoneDevice::sharedInstance(), 1);
}

QString ZVPhotoSyncCurrentPhone::formatted(const QString &key, const QString &name)
{
    QString text = platform::L(key);
    return text.replace(QStringLiteral("%@"), name);
}
