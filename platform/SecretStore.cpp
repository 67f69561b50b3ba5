/*
 * Stores, reads and removes secrets through QtKeychain, turning its asynchronous jobs into
 * blocking calls that return a status number. Reading, adding, updating and removing each set up a
 * job on the stack and hand it to runJob, which waits in a local event loop and maps the job's
 * error to a status. The three calls that change an entry first read it, so that read's status
 * decides whether they go on. No state is kept between calls.
 */
#include "platform/SecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace platform::SecretStore {

namespace {

// QtKeychain keys one entry by a service name and a key; the account is the key.
int statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return Success;
    case QKeychain::EntryNotFound:
        return ItemNotFound;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return AuthFailed;
    case QKeychain::NoBackendAvailable:
        return NotAvailable;
    case QKeychain::NotImplemented:
        return Unimplemented;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError:
        return IOError;
    }
    // Reached only by an error value outside the cases above; with no default there, a compiler
    // can warn about an unhandled enumerator.
    return IOError;
}

template <typename Job>
int runJob(Job &job)
{
    // The job lives on the caller's stack and its error is read after it finishes, so it must not
    // delete itself.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // User input waits until the job ends, but timers and other events still run, so other code
    // may be entered during this call.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return statusOf(job.error());
}

} // namespace

ReadResult read(const QString &service, const QString &account)
{
    // Refused only when both are empty; add, update and remove pass this status on through their
    // first read.
    if (service.isEmpty() && account.isEmpty())
        return {Param, {}};
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    ReadResult result;
    result.status = runJob(job);
    if (result.status == Success)
        result.data = job.binaryData();
    return result;
}

int add(const QString &service, const QString &account, const QByteArray &data)
{
    const ReadResult existing = read(service, account);
    if (existing.status == Success)
        return DuplicateItem;
    // Any other failure, such as denied access, doesn't prove the entry is absent, and writing
    // could replace it.
    if (existing.status != ItemNotFound)
        return existing.status;
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setBinaryData(data);
    return runJob(job);
}

int update(const QString &service, const QString &account, const QByteArray &data)
{
    const ReadResult existing = read(service, account);
    // A write job would create a missing entry, so ItemNotFound has to come from this read.
    if (existing.status != Success)
        return existing.status;
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setBinaryData(data);
    return runJob(job);
}

int remove(const QString &service, const QString &account)
{
    const ReadResult existing = read(service, account);
    if (existing.status != Success)
        return existing.status;
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    return runJob(job);
}

QString statusMessage(int status)
{
    switch (status) {
    case Success:
        return QStringLiteral("No error.");
    case ItemNotFound:
        return QStringLiteral("The specified item could not be found in the keychain.");
    case DuplicateItem:
        return QStringLiteral("The specified item already exists in the keychain.");
    case NotAvailable:
        return QStringLiteral("No keychain is available. You may need to restart your computer.");
    case AuthFailed:
        return QStringLiteral("The user name or passphrase you entered is not correct.");
    case InteractionNotAllowed:
        return QStringLiteral("User interaction is not allowed.");
    case IOError:
        return QStringLiteral("I/O error (bummers)");
    case Param:
        return QStringLiteral("One or more parameters passed to a function were not valid.");
    case Unimplemented:
        return QStringLiteral("Function or operation not implemented.");
    default:
        return QStringLiteral("OSStatus %1").arg(status);
    }
}

} // namespace platform::SecretStore
