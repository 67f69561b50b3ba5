/*
 * Resolves folders on the phone's two storage roots and lists, creates and renames items there.
 * The folder lookups answer at once from the current transport, while listing, creating and
 * renaming run as session jobs that report on the main thread. Creating and renaming pass through
 * a chain of checks before the phone is asked to change anything, and the first error found is the
 * one the callback receives.
 */
#include "zorviacore/ZVDeviceFolderJobs.h"

#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVTransfer.h"

using platform::Error;
using namespace NSStringZVPath;

namespace {
// Root "/a" with relative "b" gives "/a/b/", and with an empty relative gives "/a/". The slash is
// added only when missing, so a root that already ends in one isn't doubled.
ZVDirectoryFilePtr folderUnder(const QString &root, const QString &relative)
{
    // An empty root means there is no such storage to offer, and callers get null instead of a
    // folder at a bare relative path.
    if (root.isEmpty())
        return nullptr;
    QString path = relative.isEmpty() ? root : stringByAppendingPathComponent(root, relative);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return ZVDirectoryFile::directoryWithPath(path);
}
} // namespace

ZVDirectoryFilePtr ZVDeviceFolderJobs::internalFolder(const QString &relative) const
{
    const auto &transport = m_session->transport();
    ZVDirectoryFilePtr folder = transport ? folderUnder(transport->storageRoot(), relative) : nullptr;
    // A non-null folder implies a non-null transport, which is why the transport can be
    // dereferenced here without another test.
    if (folder)
        folder->setRelativePathToSDCard(
            ZVDeviceClient::relativePathToSDCardForPath(folder->path(), transport->sdcardRoot()));
    return folder;
}

ZVDirectoryFilePtr ZVDeviceFolderJobs::sdcardFolder(const QString &relative) const
{
    const auto &transport = m_session->transport();
    // With no transport the root stays empty, which makes folderUnder return null.
    const QString root = transport ? transport->sdcardRoot() : QString();
    ZVDirectoryFilePtr folder = folderUnder(root, relative);
    if (folder)
        folder->setRelativePathToSDCard(ZVDeviceClient::relativePathToSDCardForPath(folder->path(), root));
    return folder;
}

// Also answers false when there is no transport or the path is empty, so false alone doesn't show
// that a path is an ordinary one.
bool ZVDeviceFolderJobs::isSystemPath(const QString &path) const
{
    return m_session->transport() && !path.isEmpty() && m_session->transport()->isSystemPath(path);
}

void ZVDeviceFolderJobs::filesInDirectory(const ZVFilePtr &directory, ZVDeviceClient::FilesCallback callback)
{
    const QString path = directory ? directory->path() : QString();
    m_session->answer<ZVFileList>(
        path, ZVDeviceSession::Delivery::MainThread,
        [path](ZVDeviceTransport &transport, Error *error) { return transport.filesInDirectory(path, error); },
        std::move(callback));
}

void ZVDeviceFolderJobs::createFolder(const ZVFilePtr &directory, ZVDeviceClient::FileCallback callback)
{
    auto session = m_session;
    const QString path = directory ? directory->path() : QString();
    ZVDeviceSession::run([session, callback, path] {
        // Each later step is guarded by !error, so the order of the checks decides which failure
        // is reported: link, then name validity, then name length.
        Error error = session->precheck(path);
        ZVFilePtr created;
        const QString name = lastPathComponent(path);
        if (!error && (!isSafeFileName(name) || standardizedPath(path).isEmpty()))
            error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, path);
        if (!error && isFileNameTooLong(name))
            error = ZVDeviceError::errorWithCode(ZVDeviceError::NameTooLong, path);
        // The new folder is read back from the phone, so the callback gets the phone's own record.
        // If creation fails, created stays null.
        if (!error && session->transport()->makeDirectory(path, &error))
            created = session->transport()->fileAtPath(path, &error);
        ZVTransfer::deliverOnMain([callback, created, error] { callback(created, error); });
    });
}

void ZVDeviceFolderJobs::rename(const ZVFilePtr &file, const QString &name, ZVDeviceClient::ErrorCallback callback)
{
    auto session = m_session;
    ZVDeviceSession::run([session, file, name, callback] {
        const QString from = file ? standardizedPath(file->path()) : QString();
        Error error = session->precheck(from);
        QString to;
        // An empty source path covers a null file as well.
        if (!error && (from.isEmpty() || !isSafeFileName(name)))
            error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, name);
        if (!error && isFileNameTooLong(name))
            error = ZVDeviceError::errorWithCode(ZVDeviceError::NameTooLong, name);
        // Needs the transport, so it relies on the precheck having passed.
        if (!error && session->transport()->isSystemPath(from))
            error = ZVDeviceError::errorWithCode(ZVDeviceError::PermissionDenied, from);
        if (!error) {
            // Only the last component changes: "/a/b" renamed to "c" becomes "/a/c", in the same
            // parent.
            to = stringByAppendingPathComponent(stringByDeletingLastPathComponent(from), name);
            session->transport()->moveItem(from, to, &error);
        }
        // The file object follows the rename on the main thread, where the
        // pages read it.
        ZVTransfer::deliverOnMain([file, to, callback, error] {
            if (!error && file) {
                // The target was built without a trailing slash, so a path that had one gets it
                // back: "/a/b/" becomes "/a/c/". On failure the object keeps its old path.
                file->setPath(file->path().endsWith(QLatin1Char('/')) ? to + QLatin1Char('/') : to);
                file->setName({});
            }
            callback(error);
        });
    });
}
