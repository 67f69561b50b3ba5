#pragma once
// Generic passwords addressed by service and account, kept in the desktop's
// Secret Service (GNOME Keyring, KWallet …) through QtKeychain. Calls are
// synchronous: each waits for the service in a local event loop. Results use
// the keychain status codes callers already know (0 success, -25300 not found,
// -25299 duplicate item, -25291 no keychain available, -25293 denied).

#include <QByteArray>
#include <QString>

namespace platform::SecretStore {

enum Status : int {
    Success = 0,
    ItemNotFound = -25300,
    DuplicateItem = -25299,
    NotAvailable = -25291,
    AuthFailed = -25293,
    InteractionNotAllowed = -25308,
    IOError = -36,
    Param = -50,
    Unimplemented = -4,
};

struct ReadResult
{
    int status = Success;
    QByteArray data;
};

ReadResult read(const QString &service, const QString &account);
// Adds a new item; DuplicateItem when one already exists.
int add(const QString &service, const QString &account, const QByteArray &data);
// Replaces an existing item's data; ItemNotFound when there is none.
int update(const QString &service, const QString &account, const QByteArray &data);
int remove(const QString &service, const QString &account);

// The human-readable message for a status, as the keychain words it.
QString statusMessage(int status);

} // namespace platform::SecretStore
