#pragma once
// The phone the main window has open, as the photo-sync views see it: the
// application's main window controller, its client and that client's device.
// The application tells this class once how to reach its main window
// controller; until then (and while no phone is open) there is no device, and
// the views name the phone with the localized "Phone".
//
// Main thread only.

#include "sync/ZVSyncItem.h"
#include "zorviacore/ZVGenericDevice.h"

#include <QString>
#include <functional>

class TDMasterWindowController;

class ZVPhotoSyncCurrentPhone
{
public:
    using MainWindowSource = std::function<TDMasterWindowController *()>;

    static void setMainWindowSource(MainWindowSource source);
    // The application's main window controller, or none.
    static TDMasterWindowController *mainWindowController();
    // The device of the main window's client, or none.
    static ZVGenericDevicePtr device();
    // The device's phone name when it has at least one character, else the
    // localized "Phone".
    static QString displayNameOfDevice(const ZVGenericDevicePtr &device);
    // The two-way photo pair of the computer library and the phone device
    // (file type 1), as the sync manager keys its settings and runs.
    static ZVSyncItemPtr photoSyncItem();
    // The localized text of the key with every "%@" replaced by the name.
    static QString formatted(const QString &key, const QString &name);
};
