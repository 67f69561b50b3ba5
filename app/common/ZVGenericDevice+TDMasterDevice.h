#pragma once
// How the shell names a phone and whether it offers the clipboard page. The
// name is the one the user gave the phone; else the default name of one of
// the maker's models; else the name that the device list "matchingdevices"
// gives the phone's USB vendor and product, without any part in parentheses;
// else "Android Phone". Both rules read only the device's current properties
// (and the device list file), hold no state and may be called from any
// thread. A null device gets the generic name and no clipboard.

#include "zorviacore/ZVGenericDevice.h"

#include <QString>

namespace ZVGenericDeviceTDMasterDevice {

// The naming rule; the device list is looked for in the application's
// resources and then in those of the application that encloses this one.
QString getDeviceName(const ZVGenericDevice *device);
// The maker's system at version 3.1 or later, on any model but product type 1.
bool hasClipboard(const ZVGenericDevice *device);

// The naming rule with the enclosing application's device list searched or not.
QString deviceNameSearchingEnclosingBundle(const ZVGenericDevice *device, bool searchEnclosingBundle);
// The localization key of the default name of the maker's model (product
// types 1 to 7; 2 and 4 share one); empty for any other product type.
QString defaultNameKeyForProductType(qint64 productType);
// The name with every parenthesised part removed and the ends trimmed.
QString cleanedDeviceName(const QString &name);

} // namespace ZVGenericDeviceTDMasterDevice
