/*
 * Builds the framework's error objects from numeric codes. A code is mapped to a localization key,
 * the key is translated, and the text goes into the error's info map together with the path, if
 * there is one. Codes without a case share one fallback key, so every error carries a description
 * entry.
 */
#include "zorviacore/ZVDeviceError.h"

#include "platform/Localization.h"

// Takes a plain integer so that codes outside the enum work too: 99 gets the Unknown key. Two keys
// don't follow the prefix-and-name pattern, so a key can't be derived from the enumerator's name.
QString ZVDeviceError::descriptionKey(qint64 code)
{
    switch (code) {
    case EmptyList:
        return QStringLiteral("ZVDeviceError.EmptyList");
    case NotFound:
        return QStringLiteral("ZVDeviceError.NotFound");
    case PermissionDenied:
        // The page base recognises permission failures by this text.
        return QStringLiteral("File IO permission error");
    case AlreadyExists:
        return QStringLiteral("FILE_IO_TARGET_ALREADY_EXIST");
    case InvalidName:
        return QStringLiteral("ZVDeviceError.InvalidName");
    case IOFailure:
        return QStringLiteral("ZVDeviceError.IOFailure");
    case SendFailure:
        return QStringLiteral("ZVDeviceError.SendFailure");
    case TimeOut:
        return QStringLiteral("ZVDeviceError.TimeOut");
    case NotConnected:
        return QStringLiteral("ZVDeviceError.NotConnected");
    case Cancelled:
        return QStringLiteral("ZVDeviceError.Cancelled");
    case NameTooLong:
        return QStringLiteral("ZVDeviceError.NameTooLong");
    case StorageUnavailable:
        return QStringLiteral("ZVDeviceError.StorageUnavailable");
    case PhoneGone:
        return QStringLiteral("ZVDeviceError.PhoneGone");
    case Unsupported:
        return QStringLiteral("ZVDeviceError.Unsupported");
    case StorageFull:
        return QStringLiteral("ZVDeviceError.StorageFull");
    case HostStorageFull:
        return QStringLiteral("ZVDeviceError.HostStorageFull");
    case NameTakenByOtherKind:
        return QStringLiteral("ZVDeviceError.NameTakenByOtherKind");
    default:
        return QStringLiteral("ZVDeviceError.Unknown");
    }
}

platform::Error ZVDeviceError::errorWithCode(qint64 code, const QString &path)
{
    QVariantMap info;
    info.insert(platform::Error::LocalizedDescriptionKey, platform::L(descriptionKey(code)));
    // Without a path the entry is left out rather than stored empty.
    if (!path.isEmpty())
        info.insert(platform::Error::FilePathKey, path);
    // The code is passed on unchanged, so 99 stays 99 even though its description is the generic
    // one.
    return platform::Error(Domain, code, info);
}
