/*
 * Stores and reads texts as UTF-8 bytes through platform::SecretStore, turning each failing status
 * into a log line and an optional error. Saving is built from the other operations: a fetch
 * decides between create and update. Updating and deleting first read the item, so a missing one
 * is reported as a read error before anything is changed. No state is kept between calls.
 */
#include "Utils/ZVKeychainUtil.h"

#include "Utils/ZVLogger.h"
#include "platform/SecretStore.h"

#include <QStringDecoder>

namespace {

platform::Error keychainError(int status)
{
    return platform::Error::withDescription(kKeychainDomain, status, platform::SecretStore::statusMessage(status));
}

// The format needs one %1, which receives the message for the status. The error place is written
// only on failure, so after a success it still holds whatever the caller had in it.
void report(int status, const QString &format, platform::Error *error)
{
    ZVLogger::debug(format.arg(platform::SecretStore::statusMessage(status)));
    if (error)
        *error = keychainError(status);
}

} // namespace

std::optional<QString> ZVKeychainUtil::fetchKeyStrWithServiceAndAccountError(const QString &service,
                                                                             const QString &account,
                                                                             platform::Error *error)
{
    const platform::SecretStore::ReadResult result = platform::SecretStore::read(service, account);
    if (result.status != platform::SecretStore::Success) {
        report(result.status, QStringLiteral("keychain read error = %1"), error);
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder converts only when its result becomes a QString, so this assignment has to come
    // before hasError() is asked.
    QString text = utf8(result.data);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

bool ZVKeychainUtil::createKeyStrWithServiceAndAccountError(const QString &keyStr, const QString &service,
                                                            const QString &account, platform::Error *error)
{
    const int status = platform::SecretStore::add(service, account, keyStr.toUtf8());
    if (status != platform::SecretStore::Success) {
        report(status, QStringLiteral("keychain write error =%1"), error);
        return false;
    }
    return true;
}

bool ZVKeychainUtil::updateKeyStrWithServiceAndAccountError(const QString &keyStr, const QString &service,
                                                            const QString &account, platform::Error *error)
{
    // Only the status is used and the bytes are not decoded, so an item that is not valid UTF-8
    // can still be replaced here.
    const int found = platform::SecretStore::read(service, account).status;
    if (found != platform::SecretStore::Success) {
        report(found, QStringLiteral("keychain read error %1"), error);
        return false;
    }
    const int status = platform::SecretStore::update(service, account, keyStr.toUtf8());
    if (status != platform::SecretStore::Success) {
        report(status, QStringLiteral("keychain update error =%1"), error);
        return false;
    }
    return true;
}

bool ZVKeychainUtil::saveKeyStrWithServiceAndAccountError(const QString &keyStr, const QString &service,
                                                          const QString &account, platform::Error *error)
{
    platform::Error fetchError;
    const std::optional<QString> current = fetchKeyStrWithServiceAndAccountError(service, account, &fetchError);
    // Copied before the branches below, which keep their own errors in local objects and only log
    // them.
    if (error && fetchError)
        *error = fetchError;
    if (!current) {
        // Creation needs a confirmed "not found". Any other status stops here, and so does a null
        // error, which means the item exists but its bytes could not be decoded; such an item is
        // left unchanged.
        if (fetchError.code() != platform::SecretStore::ItemNotFound || fetchError.isNull()) {
            ZVLogger::debug(QStringLiteral("unexpected keychain exception error = %1")
                                .arg(fetchError.isNull() ? QStringLiteral("(null)") : fetchError.description()));
            return false;
        }
        platform::Error createError;
        const bool created = createKeyStrWithServiceAndAccountError(keyStr, service, account, &createError);
        if (createError)
            ZVLogger::debug(QStringLiteral("create error = %1").arg(createError.description()));
        return created;
    }
    platform::Error updateError;
    // The update looks the item up again itself, so saving over an existing item reads the
    // keychain twice before writing.
    const bool updated = updateKeyStrWithServiceAndAccountError(keyStr, service, account, &updateError);
    if (updateError)
        ZVLogger::debug(QStringLiteral("update error = %1").arg(updateError.description()));
    return updated;
}

// With no result to return, failure shows only in the log and the error place. Deleting an item
// that does not exist counts as a failure.
void ZVKeychainUtil::deleteKeyStrWithServiceAndAccountError(const QString &service, const QString &account,
                                                            platform::Error *error)
{
    const int found = platform::SecretStore::read(service, account).status;
    if (found != platform::SecretStore::Success) {
        report(found, QStringLiteral("keychain read error = %1"), error);
        return;
    }
    const int status = platform::SecretStore::remove(service, account);
    if (status != platform::SecretStore::Success)
        report(status, QStringLiteral("keychain delete error = %1"), error);
}
