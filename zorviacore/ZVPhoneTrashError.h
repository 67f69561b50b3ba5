#pragma once
// The error of a phone's trash that took nothing (its folder or its list
// could not be written), so that what was to go there stayed where it was:
// an error of the device framework (a failure to write), marked so that a
// caller can tell it from the others, naming the trash's place and giving
// the system's reason.

#include "platform/Error.h"

#include <QString>

namespace ZVPhoneTrashError {

platform::Error refused(const QString &place, int errorNumber);
bool isRefused(const platform::Error &error);

} // namespace ZVPhoneTrashError
