#pragma once
// Short texts kept as generic passwords in the user's keychain (the desktop's
// Secret Service), addressed by a service and an account name; the cloud
// tokens live here. Every call is synchronous and may run on any thread; it
// waits for the keychain, which may ask the user to unlock it.
//
// Failures come back as the result (false or nothing), a DEBUG line in the log
// and, when an error place is given, an error of kKeychainDomain whose code is
// the keychain status (-25300: no such item) and whose description is the
// keychain's message for it. Secrets never reach the log.

#include "platform/Error.h"

#include <QString>
#include <optional>

inline const QString kKeychainDomain = QStringLiteral("com.orvello.Tandemo.Keychain");

class ZVKeychainUtil
{
public:
    // The stored text; nothing when the item is missing or unreadable, or its
    // bytes are not UTF-8 (that last case leaves the error place alone).
    static std::optional<QString> fetchKeyStrWithServiceAndAccountError(const QString &service, const QString &account,
                                                                        platform::Error *error = nullptr);
    // Adds a new item; an existing one is not replaced (duplicate-item error).
    static bool createKeyStrWithServiceAndAccountError(const QString &keyStr, const QString &service,
                                                       const QString &account, platform::Error *error = nullptr);
    // Replaces the text of an existing item.
    static bool updateKeyStrWithServiceAndAccountError(const QString &keyStr, const QString &service,
                                                       const QString &account, platform::Error *error = nullptr);
    // Updates the item, or creates it when the keychain has none. The error
    // place receives only what the first lookup found: after creating a new
    // item it holds the not-found error although the result is true. Judge by
    // the result.
    static bool saveKeyStrWithServiceAndAccountError(const QString &keyStr, const QString &service,
                                                     const QString &account, platform::Error *error);
    static void deleteKeyStrWithServiceAndAccountError(const QString &service, const QString &account,
                                                       platform::Error *error = nullptr);
};
