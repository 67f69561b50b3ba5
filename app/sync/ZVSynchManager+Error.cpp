#include "sync/ZVSynchManager.h"

// Interim bodies; the error vocabulary replaces them.

QString ZVSynchManager::errorMessageWithCode(const QString &code)
{
    return code;
}

platform::Error ZVSynchManager::syncErrorWithCode(const QString &code)
{
    return syncErrorWithCodeUserInfo(
        code, QVariantMap{{platform::Error::LocalizedDescriptionKey, errorMessageWithCode(code)}});
}

platform::Error ZVSynchManager::syncErrorWithCodeUserInfo(const QString &code,
                                                          const std::optional<QVariantMap> &userInfo)
{
    return platform::Error(ZVSyncErrorDomain, code.toLongLong(), userInfo.value_or(QVariantMap()));
}

platform::Error ZVSynchManager::totalErrorWithSessionLoggingEvents(const ZVSyncSession &, bool)
{
    return {};
}
