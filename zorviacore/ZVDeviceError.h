#pragma once
// The errors of the device framework: one domain, numeric codes that callers
// test (27 send failure, 28 time-out, 43 storage unavailable, 44 phone gone
// during a photo sync, 46 phone storage full, 47 computer disk full) and a localized
// description, so that an error can be logged or shown as it stands.

#include "platform/Error.h"

class ZVDeviceError
{
public:
    static inline const QString Domain = QStringLiteral("ZVDeviceErrorDomain");

    enum Code : qint64 {
        EmptyList = 1,
        NotFound = 2,
        PermissionDenied = 13,
        AlreadyExists = 17,
        InvalidName = 22,
        IOFailure = 26,
        SendFailure = 27,
        TimeOut = 28,
        NotConnected = 29,
        Cancelled = 30,
        NameTooLong = 36,
        StorageUnavailable = 43,
        // A photo-sync operation found no connected phone, or lost it.
        PhoneGone = 44,
        Unsupported = 45,
        // The phone's storage is full.
        StorageFull = 46,
        // This computer's disk is full (a file taken from the phone could
        // not be written here).
        HostStorageFull = 47,
        // A photo sync met an item of another kind at a photo's place (a
        // folder where the photo goes): not the sync's to remove.
        NameTakenByOtherKind = 48,
    };

    // An error of the framework with its localized description.
    static platform::Error errorWithCode(qint64 code, const QString &path = {});
    // The form callers of the original framework used for ad-hoc codes.
    static platform::Error adbErrorWithCode(qint64 code) { return errorWithCode(code); }
    // The localization key of a code's description.
    static QString descriptionKey(qint64 code);
};
