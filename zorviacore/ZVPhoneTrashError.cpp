/*
 * Builds the error for a trash that could not be written and recognises it later by a marker in
 * its user info, because other write failures share its domain and code.
 */
#include "zorviacore/ZVPhoneTrashError.h"

#include "platform/Localization.h"
#include "zorviacore/ZVDeviceError.h"

#include <cerrno>
#include <cstring>

namespace {

const QString RefusedUserInfoKey = QStringLiteral("ZVPhoneTrashRefused");

} // namespace

platform::Error ZVPhoneTrashError::refused(const QString &place, int errorNumber)
{
    // An errorNumber of 0 is worded as EIO, so the message still gives a failure as its reason.
    const QString reason = QString::fromLocal8Bit(std::strerror(errorNumber ? errorNumber : EIO));
    return platform::Error(
        ZVDeviceError::Domain, ZVDeviceError::IOFailure,
        {{platform::Error::LocalizedDescriptionKey,
          platform::L(QStringLiteral("The phone's trash “%1” could not be written: %2.")).arg(place, reason)},
         {platform::Error::FilePathKey, place},
         {RefusedUserInfoKey, true}});
}

bool ZVPhoneTrashError::isRefused(const platform::Error &error)
{
    return error.domain() == ZVDeviceError::Domain && error.userInfo().value(RefusedUserInfoKey).toBool();
}
