/*
 * Starts uploads, downloads and deletions on the phone as background operations, and copies a song
 * to a local file while the caller waits. The background kinds share one path: a handle is
 * registered with the session, a worker checks the link, and then either the matching ZVTransfer
 * routine runs or the request's finish callback gets the error on the main thread. The song copy
 * has no handle, so ending the session does not cancel it midway.
 */
#include "zorviacore/ZVDeviceTransferJobs.h"

#include "platform/FolderMaker.h"
#include "zorviacore/ZVLocalFileSink.h"

#include <QFileInfo>

using platform::Error;

ZVOperationPtr
ZVDeviceTransferJobs::start(std::function<void(const Error &)> failed,
                            std::function<void(const std::shared_ptr<ZVDeviceTransport> &, const ZVOperationPtr &)> run)
{
    // The worker's task holds its own reference to the session, so it does not need this object to
    // exist when it runs.
    auto session = m_session;
    ZVOperationPtr operation = session->track();
    ZVDeviceSession::run([session, operation, failed, run] {
        // Without a path this checks quitting and the link, but not the storage.
        const Error error = session->precheck();
        if (error) {
            ZVTransfer::deliverOnMain([operation, failed, error] {
                // Marked before the callback, which therefore finds the operation already
                // finished.
                operation->markFinished();
                failed(error);
            });
            return;
        }
        run(session->transport(), operation);
    });
    return operation;
}

ZVOperationPtr ZVDeviceTransferJobs::upload(ZVTransfer::UploadRequest request)
{
    auto finish = request.finish;
    return start([finish](const Error &error) { finish(error, 0, false); },
                 [request](const std::shared_ptr<ZVDeviceTransport> &transport, const ZVOperationPtr &operation) {
                     ZVTransfer::runUpload(transport, operation, request);
                 });
}

ZVOperationPtr ZVDeviceTransferJobs::download(ZVTransfer::DownloadRequest request)
{
    auto finish = request.finish;
    return start([finish](const Error &error) { finish(error, false); },
                 [request](const std::shared_ptr<ZVDeviceTransport> &transport, const ZVOperationPtr &operation) {
                     ZVTransfer::runDownload(transport, operation, request);
                 });
}

ZVOperationPtr ZVDeviceTransferJobs::remove(ZVTransfer::DeleteRequest request)
{
    auto finish = request.finish;
    return start([finish](const Error &error) { finish(error); },
                 [request](const std::shared_ptr<ZVDeviceTransport> &transport, const ZVOperationPtr &operation) {
                     ZVTransfer::runDelete(transport, operation, request);
                 });
}

QUrl ZVDeviceTransferJobs::copySongToLocalPath(const ZVFilePtr &file, const QString &localPath)
{
    // Every failure answers an empty URL; the reason left in error is not passed on.
    if (!file || localPath.isEmpty())
        return {};
    Error error = m_session->precheck(file->path());
    if (error)
        return {};
    std::unique_ptr<ZVByteSource> source = m_session->transport()->openForReading(file->path(), &error);
    if (!source)
        return {};
    // The copy's folder lies in the application's temporary folder, which an
    // eject may have emptied: it is made again only as the user's own
    // private folder, never through whatever else was put there.
    if (platform::FolderMaker::makeFolderForCopy(QFileInfo(localPath).absolutePath()) != 0)
        return {};
    std::unique_ptr<ZVByteSink> sink = ZVLocalFileSink::open(localPath, true, source->modifiedDate(), &error);
    if (!sink)
        return {};
    QByteArray buffer(int(ZVTransfer::ChunkSize), Qt::Uninitialized);
    for (;;) {
        // A negative count is a failure, 0 the end of the file.
        const qint64 got = source->read(buffer.data(), buffer.size(), &error);
        if (got < 0)
            return {};
        if (got == 0)
            break;
        // Writes got bytes, not the buffer's size: after a short read the rest still holds older
        // or uninitialised bytes.
        if (!sink->write(buffer.constData(), got, &error))
            return {};
    }
    if (!sink->commit(&error))
        return {};
    return QUrl::fromLocalFile(localPath);
}
