#pragma once
// Error objects of the application's own "ZVError" domain. Codes 1 (the
// phone has not allowed USB debugging for this computer) and 2 (the phone
// could not be connected) carry a localized description and recovery
// suggestion; other codes carry no user info.

#include "platform/Error.h"

namespace NSErrorZorvia {

inline const QString ZVErrorDomain = QStringLiteral("ZVError");
inline const QString LocalizedRecoverySuggestionKey = QStringLiteral("NSLocalizedRecoverySuggestion");

platform::Error ZVErrorWithCode(qint64 code);

} // namespace NSErrorZorvia
