#include "zorviacore/ZVTransfer.h"

#include "platform/Dispatch.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVLocalFileSink.h"
#include "zorviacore/ZVLogging.h"
#include "zorviacore/ZVVideoFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::Error;
using namespace NSStringZVPath;

namespace {

// A host file read through its descriptor.
class HostSource : public ZVByteSource
{
public:
    static std::unique_ptr<ZVByteSource> open(const QString &path, Error *error)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (error)
                *error = ZVDeviceError::errorWithCode(
                    errno == EACCES ? ZVDeviceError::PermissionDenied : ZVDeviceError::NotFound, path);
            return nullptr;
        }
        struct stat st = {};
        ::fstat(fd, &st);
        return std::unique_ptr<ZVByteSource>(new HostSource(fd, st));
    }
    ~HostSource() override { ::close(m_fd); }
    qint64 size() const override { return m_size; }
    QDateTime modifiedDate() const override { return m_modified; }
    int nativeDescriptor() const override { return m_fd; }
    qint64 read(char *buffer, qint64 maxSize, Error *error) override
    {
        const ssize_t got = ::read(m_fd, buffer, size_t(maxSize));
        if (got < 0 && error)
            *error = ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure);
        return got;
    }

private:
    HostSource(int fd, const struct stat &st)
        : m_fd(fd), m_size(st.st_size),
          m_modified(QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000))
    {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    int m_fd;
    qint64 m_size;
    QDateTime m_modified;
};

enum class CopyResult { Done, Stopped, Failed };

// Moves the bytes of one file, reporting after every chunk. The kernel copies
// directly between descriptors when both ends have one.
CopyResult copyBytes(ZVByteSource &source, ZVByteSink &sink, const ZVOperation &operation,
                     const std::function<Error()> &linkCheck, const std::function<bool(quint64)> &progress,
                     Error *error)
{
    const qint64 size = source.size();
    quint64 done = 0;
    const int in = source.nativeDescriptor();
    const int out = sink.nativeDescriptor();
    bool kernel = in >= 0 && out >= 0;
    bool useSendfile = false;
    QByteArray buffer;
    for (bool first = true;; first = false) {
        if (operation.isCancelled())
            return CopyResult::Stopped;
        // A phone that goes away mid-file ends the copy with its reason (the
        // link was checked just before the file began).
        if (!first) {
            if (const Error link = linkCheck()) {
                if (error)
                    *error = link;
                return CopyResult::Failed;
            }
        }
        qint64 moved = 0;
        if (kernel) {
            const size_t want = size_t(ZVTransfer::KernelChunkSize);
            ssize_t n = useSendfile ? ::sendfile(out, in, nullptr, want)
                                    : ::copy_file_range(in, nullptr, out, nullptr, want, 0);
            if (n < 0 && !useSendfile &&
                (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                useSendfile = true;
                continue;
            }
            if (n < 0 && useSendfile && (errno == EINVAL || errno == ENOSYS)) {
                kernel = false;
                continue;
            }
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (error)
                    *error = ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure);
                return CopyResult::Failed;
            }
            moved = n;
            if (moved > 0)
                sink.didWriteNatively(moved);
        } else {
            if (buffer.isEmpty())
                buffer.resize(int(ZVTransfer::ChunkSize));
            moved = source.read(buffer.data(), buffer.size(), error);
            if (moved < 0)
                return CopyResult::Failed;
            if (moved > 0 && !sink.write(buffer.constData(), moved, error))
                return CopyResult::Failed;
        }
        if (moved == 0)
            break;
        done += quint64(moved);
        if (progress && !progress(done))
            return CopyResult::Stopped;
        // The size known at opening is the end; no extra call to find it.
        if (kernel && size > 0 && qint64(done) >= size)
            break;
    }
    if (done == 0 && size == 0 && progress && !progress(0))
        return CopyResult::Stopped;
    return CopyResult::Done;
}

// A file object for an item found inside a folder being copied: its kind
// from the name, without reading its media data.
ZVFilePtr lightFile(const ZVTransportEntry &entry)
{
    const QString ext = pathExtension(entry.path);
    ZVFilePtr file;
    if (entry.isDirectory)
        file = std::make_shared<ZVDirectoryFile>(entry.path);
    else if (ZVFile::isSupportedImageExt(ext))
        file = std::make_shared<ZVImageFile>(entry.path);
    else if (ZVFile::isSupportedVideoExt(ext))
        file = std::make_shared<ZVVideoFile>(entry.path);
    else if (ZVFile::isSupportedAudioExt(ext))
        file = std::make_shared<ZVAudioFile>(entry.path);
    else
        file = std::make_shared<ZVFile>(entry.path);
    file->setSize(entry.size);
    return file;
}

Error checkLink(ZVDeviceTransport &transport, const QString &path)
{
    Error error = transport.linkError();
    if (!error)
        error = transport.storageError(path);
    return error;
}

// Copies one file and gives it its final name. A failure says why: the
// phone's link when that is what broke, else the file's own error.
CopyResult copyFile(ZVDeviceTransport &transport, const ZVOperation &operation, std::unique_ptr<ZVByteSource> source,
                    std::unique_ptr<ZVByteSink> sink, const QString &devicePath,
                    const std::function<bool(quint64)> &progress, Error *error)
{
    CopyResult result = CopyResult::Failed;
    if (source && sink) {
        result = copyBytes(
            *source, *sink, operation, [&] { return checkLink(transport, devicePath); }, progress, error);
        if (result == CopyResult::Done && !sink->commit(error))
            result = CopyResult::Failed;
    }
    sink.reset();
    if (result == CopyResult::Failed) {
        if (const Error link = checkLink(transport, devicePath))
            *error = link;
        if (!*error)
            *error = ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure, devicePath);
    }
    return result;
}

} // namespace

void ZVTransfer::callOnMainAndWait(const std::function<void()> &function)
{
    platform::Dispatch::mainSync(function);
}

void ZVTransfer::deliverOnMain(std::function<void()> function)
{
    if (!QCoreApplication::instance()) {
        function();
        return;
    }
    platform::Dispatch::main(std::move(function));
}

QString ZVTransfer::uniqueName(const QString &name, const std::function<bool(const QString &)> &exists)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString candidate = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + ext;
        if (!exists(candidate))
            return candidate;
    }
}

// ---------------------------------------------------------------- download

void ZVTransfer::runDownload(const std::shared_ptr<ZVDeviceTransport> &transport, const ZVOperationPtr &operation,
                             const DownloadRequest &request)
{
    struct Entry
    {
        ZVFilePtr file;
        int parent = -1; // index of the folder entry holding it; -1 at the top
        QString name;
        bool isDirectory = false;
        qint64 size = 0;
        int top = 0; // index of the top-level item it belongs to
    };
    QList<Entry> entries;
    Error error;
    bool stopped = false;

    auto finish = [&] {
        const Error finalError = error;
        const bool finalStopped = stopped && !error;
        if (finalError)
            qCInfo(lcZorvia) << "download ended:" << finalError.description();
        auto callback = request.finish;
        deliverOnMain([operation, callback, finalError, finalStopped] {
            operation->markFinished();
            if (callback)
                callback(finalError, finalStopped);
        });
    };

    if (request.files.isEmpty()) {
        error = ZVDeviceError::errorWithCode(ZVDeviceError::EmptyList);
        return finish();
    }
    if (!request.newFilename.isEmpty() && !isSafeFileName(request.newFilename)) {
        error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, request.newFilename);
        return finish();
    }
    for (const QString &folder : QStringList(request.hostFolder) + request.destinations) {
        if (!folder.isEmpty() && !QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            error = ZVDeviceError::errorWithCode(ZVDeviceError::NotFound, folder);
            return finish();
        }
    }
    if ((error = transport->linkError()))
        return finish();

    // Measure: every item, folders expanded, in the order they will be copied.
    std::function<bool(const ZVFilePtr &, int, int)> measure = [&](const ZVFilePtr &item, int parent, int top) {
        if (operation->isCancelled()) {
            stopped = true;
            return false;
        }
        ZVTransportEntry current;
        if (!transport->statItem(item->path(), &current, &error))
            return false;
        Entry entry;
        entry.file = item;
        entry.parent = parent;
        entry.name = lastPathComponent(current.path);
        entry.isDirectory = current.isDirectory;
        entry.size = current.size;
        entry.top = top;
        if (!isSafeFileName(entry.name)) {
            error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, item->path());
            return false;
        }
        if (request.enumerate && !request.enumerate(item)) {
            stopped = true;
            return false;
        }
        entries.append(entry);
        if (!entry.isDirectory)
            return true;
        const int self = int(entries.size()) - 1;
        const QList<ZVTransportEntry> children = transport->entriesInDirectory(current.path, &error);
        if (error)
            return false;
        for (const ZVTransportEntry &child : children)
            if (!measure(lightFile(child), self, top))
                return false;
        return true;
    };
    for (int i = 0; i < request.files.size(); ++i) {
        const ZVFilePtr &item = request.files.at(i);
        if (!item) {
            error = ZVDeviceError::errorWithCode(ZVDeviceError::NotFound);
            return finish();
        }
        if (request.childrenOfAlbums) {
            // An album stands for its files; they go straight into its folder.
            for (const ZVFilePtr &child : item->children())
                if (!measure(child, -1, i))
                    return finish();
        } else if (!measure(item, -1, i)) {
            return finish();
        }
    }

    quint64 fileCount = 0;
    quint64 totalBytes = 0;
    for (const Entry &entry : entries) {
        if (!entry.isDirectory) {
            ++fileCount;
            totalBytes += quint64(entry.size);
        }
    }
    if (request.analysis) {
        auto analysis = request.analysis;
        callOnMainAndWait([&] { analysis(fileCount, totalBytes); });
    }

    QHash<int, QString> folders; // entry index → host folder actually used
    QSet<int> skipped;
    quint64 bytesDone = 0;
    const bool singleItem = request.files.size() == 1;

    for (int i = 0; i < entries.size() && !stopped && !error; ++i) {
        const Entry &entry = entries.at(i);
        if (operation->isCancelled()) {
            stopped = true;
            break;
        }
        if (entry.parent >= 0 && skipped.contains(entry.parent)) {
            skipped.insert(i);
            continue;
        }
        QString parentFolder = entry.parent >= 0 ? folders.value(entry.parent) : request.hostFolder;
        if (entry.parent < 0 && entry.top < request.destinations.size() &&
            !request.destinations.at(entry.top).isEmpty())
            parentFolder = request.destinations.at(entry.top);
        QString name = entry.name;
        if (entry.parent < 0 && singleItem && !request.newFilename.isEmpty() && !request.childrenOfAlbums)
            name = request.newFilename;
        QString target = parentFolder + QLatin1Char('/') + name;
        const QString devicePath = entry.file->path();

        auto ask = [&](qint32 initial) {
            qint32 answer = initial;
            if (request.conflict) {
                auto conflict = request.conflict;
                const ZVFilePtr file = entry.file;
                callOnMainAndWait([&] { conflict(file, target, &answer); });
            }
            return answer;
        };
        auto skip = [&] {
            skipped.insert(i);
            if (!entry.isDirectory && request.post)
                request.post(target, devicePath, false);
        };

        if (isFileNameTooLong(name)) {
            if (ask(ZVConflictAnswerNameTooLong) == ZVConflictAnswerStop)
                stopped = true;
            else
                skip();
            continue;
        }
        const QFileInfo existing(target);
        bool replace = false;
        if (existing.exists() || existing.isSymLink()) {
            const qint32 answer = ask(ZVConflictAnswerNone);
            if (answer == ZVConflictAnswerStop) {
                stopped = true;
                continue;
            }
            if (answer == ZVConflictAnswerReplace) {
                replace = true;
                if (existing.isDir() != entry.isDirectory) {
                    const bool removed = existing.isDir() ? QDir(target).removeRecursively() : QFile::remove(target);
                    if (!removed) {
                        error = ZVDeviceError::errorWithCode(ZVDeviceError::PermissionDenied, target);
                        continue;
                    }
                }
            } else if (answer == ZVConflictAnswerKeepBoth) {
                name = uniqueName(name, [&](const QString &candidate) {
                    return QFileInfo::exists(parentFolder + QLatin1Char('/') + candidate);
                });
                target = parentFolder + QLatin1Char('/') + name;
            } else {
                skip();
                continue;
            }
        }
        if (entry.isDirectory) {
            if (!QFileInfo(target).isDir() && !QDir().mkpath(target)) {
                error = ZVDeviceError::errorWithCode(ZVDeviceError::PermissionDenied, target);
                continue;
            }
            folders.insert(i, target);
            continue;
        }

        if ((error = checkLink(*transport, devicePath)))
            break;
        if (request.pre)
            request.pre(name);
        std::unique_ptr<ZVByteSource> source = transport->openForReading(devicePath, &error);
        std::unique_ptr<ZVByteSink> sink;
        if (source)
            sink = ZVLocalFileSink::open(target, replace, source->modifiedDate(), &error);
        const quint64 base = bytesDone;
        const quint64 fileSize = source ? quint64(source->size()) : 0;
        const ZVFilePtr file = entry.file;
        const CopyResult result = copyFile(
            *transport, *operation, std::move(source), std::move(sink), devicePath,
            [&](quint64 fileDone) {
                bytesDone = base + fileDone;
                return !request.progress || request.progress(file, fileDone, fileSize, bytesDone);
            },
            &error);
        if (result == CopyResult::Stopped)
            stopped = true;
        if (request.post)
            request.post(target, devicePath, result == CopyResult::Done);
    }
    finish();
}

// ------------------------------------------------------------------ upload

void ZVTransfer::runUpload(const std::shared_ptr<ZVDeviceTransport> &transport, const ZVOperationPtr &operation,
                           const UploadRequest &request)
{
    struct Entry
    {
        QString hostPath;
        int parent = -1;
        QString name;
        bool isDirectory = false;
        qint64 size = 0;
    };
    QList<Entry> entries;
    Error error;
    bool stopped = false;
    quint64 uploaded = 0;

    auto finish = [&] {
        const Error finalError = error;
        const bool finalStopped = stopped && !error;
        const quint64 count = uploaded;
        if (finalError)
            qCInfo(lcZorvia) << "upload ended:" << finalError.description();
        auto callback = request.finish;
        deliverOnMain([operation, callback, finalError, finalStopped, count] {
            operation->markFinished();
            if (callback)
                callback(finalError, count, finalStopped);
        });
    };

    if (request.hostPaths.isEmpty()) {
        error = ZVDeviceError::errorWithCode(ZVDeviceError::EmptyList);
        return finish();
    }
    const QString target = standardizedPath(request.targetFolder);
    if (target.isEmpty()) {
        error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, request.targetFolder);
        return finish();
    }
    if ((error = checkLink(*transport, target)))
        return finish();
    // A well-known folder the phone has not made yet is made now.
    if (!transport->itemExists(target) && !transport->makeDirectory(target, &error))
        return finish();
    ZVTransportEntry folder;
    if (!transport->statItem(target, &folder, &error))
        return finish();
    if (!folder.isDirectory) {
        error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, target);
        return finish();
    }

    std::function<bool(const QString &, int)> measure = [&](const QString &path, int parent) {
        const QFileInfo info(path);
        if (!info.exists()) {
            error = ZVDeviceError::errorWithCode(ZVDeviceError::NotFound, path);
            return false;
        }
        Entry entry{info.absoluteFilePath(), parent, info.fileName(), info.isDir(), info.isDir() ? 0 : info.size()};
        if (!isSafeFileName(entry.name)) {
            error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, path);
            return false;
        }
        entries.append(entry);
        if (!entry.isDirectory)
            return true;
        const int self = int(entries.size()) - 1;
        const QStringList names =
            QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QString &name : names)
            if (!measure(path + QLatin1Char('/') + name, self))
                return false;
        return true;
    };
    for (const QString &path : request.hostPaths)
        if (!measure(path, -1))
            return finish();

    quint64 fileCount = 0;
    quint64 totalBytes = 0;
    for (const Entry &entry : entries) {
        if (!entry.isDirectory) {
            ++fileCount;
            totalBytes += quint64(entry.size);
        }
    }
    if (request.analysis) {
        auto analysis = request.analysis;
        callOnMainAndWait([&] { analysis(fileCount, totalBytes); });
    }

    QHash<int, QString> folders;
    QSet<int> skipped;
    quint64 bytesDone = 0;
    for (int i = 0; i < entries.size() && !stopped && !error; ++i) {
        const Entry &entry = entries.at(i);
        if (operation->isCancelled()) {
            stopped = true;
            break;
        }
        if (entry.parent >= 0 && skipped.contains(entry.parent)) {
            skipped.insert(i);
            continue;
        }
        const QString parentFolder = entry.parent >= 0 ? folders.value(entry.parent) : target;
        QString name = entry.name;
        QString devicePath = stringByAppendingPathComponent(parentFolder, name);

        auto ask = [&](qint32 initial) {
            qint32 answer = initial;
            if (request.conflict) {
                auto conflict = request.conflict;
                callOnMainAndWait([&] { conflict(devicePath, entry.hostPath, &answer); });
            }
            return answer;
        };
        auto skip = [&] {
            skipped.insert(i);
            if (!entry.isDirectory && request.post)
                request.post(entry.hostPath, false);
        };

        if ((error = checkLink(*transport, devicePath)))
            break;
        if (isFileNameTooLong(name)) {
            if (ask(ZVConflictAnswerNameTooLong) == ZVConflictAnswerStop)
                stopped = true;
            else
                skip();
            continue;
        }
        bool replace = false;
        if (transport->itemExists(devicePath)) {
            const qint32 answer = ask(ZVConflictAnswerNone);
            if (answer == ZVConflictAnswerStop) {
                stopped = true;
                continue;
            }
            if (answer == ZVConflictAnswerReplace) {
                replace = true;
                ZVTransportEntry existing;
                if (transport->statItem(devicePath, &existing, nullptr) && existing.isDirectory != entry.isDirectory &&
                    !transport->removeItem(devicePath, &error))
                    continue;
            } else if (answer == ZVConflictAnswerKeepBoth) {
                name = uniqueName(name, [&](const QString &candidate) {
                    return transport->itemExists(stringByAppendingPathComponent(parentFolder, candidate));
                });
                devicePath = stringByAppendingPathComponent(parentFolder, name);
            } else {
                skip();
                continue;
            }
        }
        if (entry.isDirectory) {
            if (!transport->itemExists(devicePath) && !transport->makeDirectory(devicePath, &error))
                continue;
            folders.insert(i, devicePath);
            continue;
        }

        if (request.pre)
            request.pre(name);
        std::unique_ptr<ZVByteSource> source = HostSource::open(entry.hostPath, &error);
        std::unique_ptr<ZVByteSink> sink;
        if (source)
            sink = transport->openForWriting(devicePath, replace, source->modifiedDate(), &error);
        const quint64 base = bytesDone;
        const quint64 fileSize = source ? quint64(source->size()) : 0;
        const QUrl url = QUrl::fromLocalFile(entry.hostPath);
        const CopyResult result = copyFile(
            *transport, *operation, std::move(source), std::move(sink), devicePath,
            [&](quint64 fileDone) {
                bytesDone = base + fileDone;
                return !request.progress || request.progress(url, fileDone, fileSize, bytesDone);
            },
            &error);
        if (result == CopyResult::Done)
            ++uploaded;
        if (result == CopyResult::Stopped)
            stopped = true;
        if (request.post)
            request.post(entry.hostPath, result == CopyResult::Done);
    }
    finish();
}

// ------------------------------------------------------------------ delete

void ZVTransfer::runDelete(const std::shared_ptr<ZVDeviceTransport> &transport, const ZVOperationPtr &operation,
                           const DeleteRequest &request)
{
    Error error;
    auto finish = [&] {
        const Error finalError = error;
        if (finalError)
            qCInfo(lcZorvia) << "deletion ended:" << finalError.description();
        auto callback = request.finish;
        deliverOnMain([operation, callback, finalError] {
            operation->markFinished();
            if (callback)
                callback(finalError);
        });
    };
    if (request.files.isEmpty()) {
        error = ZVDeviceError::errorWithCode(ZVDeviceError::EmptyList);
        return finish();
    }
    if ((error = transport->linkError()))
        return finish();
    quint64 totalBytes = 0;
    for (const ZVFilePtr &file : request.files)
        totalBytes += file ? quint64(std::max<qint64>(0, file->size())) : 0;
    if (request.analysis) {
        auto analysis = request.analysis;
        const quint64 count = quint64(request.files.size());
        callOnMainAndWait([&] { analysis(count, totalBytes); });
    }
    for (const ZVFilePtr &file : request.files) {
        if (operation->isCancelled() || !file)
            break;
        const QString path = standardizedPath(file->path());
        if (path.isEmpty()) {
            error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, file->path());
            break;
        }
        if ((error = checkLink(*transport, path)))
            break;
        if (transport->isSystemPath(path)) {
            error = ZVDeviceError::errorWithCode(ZVDeviceError::PermissionDenied, path);
            break;
        }
        if (!transport->removeItem(path, &error))
            break;
        bool stop = false;
        if (request.progress)
            request.progress(file, &stop);
        if (stop)
            break;
    }
    finish();
}
