#include "zorviacore/ZVDeviceInfoJobs.h"

#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVTransfer.h"

using platform::Error;
using Delivery = ZVDeviceSession::Delivery;
using namespace NSStringZVPath;

namespace {
// Files below the folder, hidden items left out; sub-folders that fail to
// list count as empty. Stops at the next item once cancelled answers true.
// Counting needs names and kinds only: the cheap listing reads no file (the
// full one probes every photo, which kept a quit waiting for seconds on a
// folder of thousands).
qint64 countFiles(ZVDeviceTransport &transport, const QString &folder, const std::function<bool()> &cancelled,
                  Error *error)
{
    if (error) {
        // The cheap listing answers a folder it cannot read as empty; the
        // folder asked for fails as the full listing fails.
        ZVTransportEntry entry;
        if (!transport.statItem(folder, &entry, error))
            return 0;
        if (!entry.isDirectory) {
            *error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, folder);
            return 0;
        }
    }
    const QList<ZVTransportEntry> children = transport.entriesInDirectory(folder, error);
    qint64 count = 0;
    for (const ZVTransportEntry &child : children) {
        if (cancelled())
            return count;
        if (lastPathComponent(child.path).startsWith(QLatin1Char('.')))
            continue;
        if (child.isDirectory)
            count += countFiles(transport, child.path, cancelled, nullptr);
        else
            ++count;
    }
    return count;
}

// A count runs as a scan of the client: a client that ends stops it and
// waits for it, and a stopped count fails as any request of an ended client.
qint64 countStopping(ZVDeviceSession &session, const QString &folder, const std::function<bool()> &cancelled,
                     Error *error)
{
    const qint64 count = countFiles(*session.transport(), folder, cancelled, error);
    if (cancelled())
        *error = ZVDeviceError::errorWithCode(ZVDeviceError::NotConnected);
    return count;
}
} // namespace

void ZVDeviceInfoJobs::updateDeviceInfo(ZVDeviceClient::DeviceInfoCallback callback)
{
    auto session = m_session;
    ZVDeviceSession::run([session, callback] {
        // A phone that answers but cannot be used fails with its own code;
        // one that does not answer fails as any request does.
        Error error = session->precheck();
        if (!error)
            error = session->transport()->deviceInformationFault();
        if (error) {
            callback({}, error);
            return;
        }
        const QVariantMap info = session->readInfo(&error);
        callback(info, error);
    });
}

void ZVDeviceInfoJobs::updateDiskspace(ZVDeviceClient::DeviceInfoCallback callback)
{
    auto session = m_session;
    ZVDeviceSession::run([session, callback] {
        Error error;
        QVariantMap info = session->readInfo(&error);
        // The figures stay in KiB as everywhere; the photo sync's free-space
        // check reads whole MiB.
        if (!error) {
            info.insert(QStringLiteral("freeDiskSpaceMiB"),
                        info.value(QStringLiteral("freeDiskSpace")).toLongLong() / 1024);
            info.insert(QStringLiteral("sdcardFreeDiskSpaceMiB"),
                        info.value(QStringLiteral("sdcardFreeDiskSpace")).toLongLong() / 1024);
        }
        ZVTransfer::deliverOnMain([callback, info, error] { callback(info, error); });
    });
}

void ZVDeviceInfoJobs::countFilesInRoot(ZVDeviceClient::CountCallback callback)
{
    auto session = m_session;
    session->runScan([session, callback](const std::function<bool()> &cancelled) {
        const QString root = session->transport() ? session->transport()->storageRoot() : QString();
        Error error = session->precheck(root);
        const qint64 count = error ? 0 : countStopping(*session, root, cancelled, &error);
        callback(error ? 0 : count, error);
    });
}

void ZVDeviceInfoJobs::countFilesInSDCardRoot(ZVDeviceClient::CountCallback callback)
{
    auto session = m_session;
    session->runScan([session, callback](const std::function<bool()> &cancelled) {
        Error error = session->precheck();
        QString root = error ? QString() : session->transport()->sdcardRoot();
        if (!error && root.isEmpty())
            error = ZVDeviceError::errorWithCode(ZVDeviceError::StorageUnavailable);
        if (!error)
            error = session->transport()->storageError(root);
        const qint64 count = error ? 0 : countStopping(*session, root, cancelled, &error);
        callback(error ? 0 : count, error);
    });
}

void ZVDeviceInfoJobs::countFilesInDownload(const ZVDirectoryFilePtr &downloads, ZVDeviceClient::CountCallback callback)
{
    auto session = m_session;
    session->runScan([session, callback, downloads](const std::function<bool()> &cancelled) {
        Error error = session->precheck(downloads ? downloads->path() : QString());
        qint64 count = 0;
        if (!error && downloads) {
            count = session->transport()->itemExists(downloads->path())
                        ? countStopping(*session, downloads->path(), cancelled, &error)
                        : 0;
        }
        callback(error ? 0 : count, error);
    });
}

void ZVDeviceInfoJobs::countClipboards(ZVDeviceClient::CountCallback callback)
{
    m_session->answer<qint64>(
        {}, Delivery::WorkerThread,
        [](ZVDeviceTransport &transport, Error *error) { return qint64(transport.clipboardEntries(error).size()); },
        std::move(callback));
}

void ZVDeviceInfoJobs::exifForFile(const ZVFilePtr &file, ZVDeviceClient::ExifCallback callback)
{
    const QString path = file ? file->path() : QString();
    m_session->answer<QVariantMap>(
        path, Delivery::MainThread,
        [path](ZVDeviceTransport &transport, Error *error) { return transport.exifOfFile(path, error); },
        std::move(callback));
}
