#pragma once
// Reporting an error that a device or file operation returned. Socket errors
// and the device framework's send failure (27) and time-out (28) are only
// logged, at debug level between two banners naming the case; every other
// error is shown to the user once, through the prompter.

#include "platform/Error.h"

namespace NSErrorVTExtension {

// True when the error was shown to the user, false when it was only logged.
bool processError(const platform::Error &error);

} // namespace NSErrorVTExtension
