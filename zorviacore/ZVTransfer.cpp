#include "zorviacore/ZVTransfer.h"

#include "platform/Dispatch.h"
#include "platform/FolderMaker.h"
#include "platform/LocalZone.h"
#include "platform/Localization.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVConfinedTree.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVLocalFileSink.h"
#include "zorviacore/ZVLogging.h"
#include "zorviacore/ZVPlacementHook.h"
#include "zorviacore/ZVVideoFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>
#include <cstring>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::Error;
using namespace NSStringZVPath;

namespace {

// The phone path of the upload whose post-upload callback runs on this thread.
thread_local QString t_uploadedDevicePath;

// The error of an item left out of a transfer; text holds %1 for its name.
Error refusalError(qint64 code, const QString &text, const QString &path)
{
    QVariantMap info = ZVDeviceError::errorWithCode(code, path).userInfo();
    info.insert(Error::LocalizedDescriptionKey, text.arg(lastPathComponent(path)));
    return Error(ZVDeviceError::Domain, code, info);
}

Error notAPlainFile(const QString &path)
{
    return refusalError(ZVDeviceError::Unsupported, platform::L(QStringLiteral("ZVTransfer.NotAPlainFile")), path);
}

// A host file read through its descriptor.
class HostSource : public ZVByteSource
{
public:
    // Only a regular file is read: a pipe, a device or a socket has no end
    // the listing could promise. Opening does not wait for a pipe's writer.
    // Without followLinks a link at the name is not read through.
    static std::unique_ptr<ZVByteSource> open(const QString &path, Error *error, bool followLinks = true)
    {
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
        if (fd < 0 && errno == ELOOP && !followLinks) {
            if (error)
                *error = notAPlainFile(path);
            return nullptr;
        }
        if (fd < 0) {
            if (error)
                *error = ZVDeviceError::errorWithCode(
                    errno == EACCES ? ZVDeviceError::PermissionDenied : ZVDeviceError::NotFound, path);
            return nullptr;
        }
        struct stat st = {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            if (error)
                *error = notAPlainFile(path);
            return nullptr;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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
        : m_fd(fd), m_size(st.st_size), m_modified(platform::LocalZone::fromMSecsSinceEpoch(
                                            qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000))
    {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    int m_fd;
    qint64 m_size;
    QDateTime m_modified;
};

// Refused: the file itself cannot be copied (it streams past what its
// listing promised); the transfer goes on without it.
enum class CopyResult { Done, Stopped, Failed, Refused };

// Moves the bytes of one file, reporting after every chunk, and never more
// than limit bytes. The kernel copies directly between descriptors when both
// ends have one.
CopyResult copyBytes(ZVByteSource &source, ZVByteSink &sink, const ZVOperation &operation, qint64 limit,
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
        // One byte past the limit is enough to know the file does not end there.
        const qint64 allowed = limit + 1 - qint64(done);
        if (allowed <= 0)
            return CopyResult::Refused;
        qint64 moved = 0;
        if (kernel) {
            const size_t want = size_t(std::min(ZVTransfer::KernelChunkSize, allowed));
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
                    *error = ZVDeviceError::errorWithCode(
                        errno == ENOSPC || errno == EDQUOT ? sink.storageFullCode() : ZVDeviceError::IOFailure);
                return CopyResult::Failed;
            }
            moved = n;
            if (moved > 0)
                sink.didWriteNatively(moved);
        } else {
            if (buffer.isEmpty())
                buffer.resize(int(ZVTransfer::ChunkSize));
            moved = source.read(buffer.data(), std::min<qint64>(buffer.size(), allowed), error);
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
// phone's link when that is what broke, else the file's own error, naming the
// file by its phone path. A file that must still be flushed to its disk
// leaves its sink in *unflushed.
CopyResult copyFile(const ZVOperation &operation, std::unique_ptr<ZVByteSource> source,
                    std::unique_ptr<ZVByteSink> sink, qint64 limit, const QString &devicePath,
                    const std::function<Error()> &linkCheck, const std::function<bool(quint64)> &progress, Error *error,
                    std::unique_ptr<ZVByteSink> *unflushed)
{
    CopyResult result = CopyResult::Failed;
    if (source && sink) {
        result = copyBytes(*source, *sink, operation, limit, linkCheck, progress, error);
        if (result == CopyResult::Done && !sink->commit(error))
            result = CopyResult::Failed;
        if (result == CopyResult::Done && sink->needsFlush())
            *unflushed = std::move(sink);
    }
    sink.reset();
    if (result == CopyResult::Failed || result == CopyResult::Refused) {
        if (const Error link = linkCheck()) {
            *error = link;
            result = CopyResult::Failed;
        }
        if (result == CopyResult::Refused)
            *error = notAPlainFile(devicePath);
        if (!*error)
            *error = ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure, devicePath);
    }
    return result;
}

// One side of a transfer: the host's folders or the phone's storage. A
// transfer reads from one end and writes to the other; which end is which is
// all that tells a download from an upload.
class End
{
public:
    // An item as the reading end sees it.
    struct Item
    {
        Item() = default;
        Item(QString path, QString listingPath, QString name, bool isDirectory = false, qint64 size = 0)
            : path(std::move(path)), listingPath(std::move(listingPath)), name(std::move(name)),
              isDirectory(isDirectory), size(size)
        {}
        QString path;        // what the item is read from
        QString listingPath; // what its children are listed under
        QString name;
        bool isDirectory = false;
        qint64 size = 0;
        // A folder's identity on its file system, so that a walk enters it
        // once however many links lead to it; zero when the end cannot tell.
        quint64 device = 0;
        quint64 inode = 0;
        // Why the item cannot be copied (a name that is not text, not a
        // regular file): the copy goes on without it and ends with this error.
        Error refusal;
    };
    // A child found while measuring: its path, on the phone its file object,
    // and what the listing already told of it.
    struct Child
    {
        QString path;
        ZVFilePtr file;
        Item item;
    };

    virtual ~End() = default;
    // Why the end cannot be used for path now; null when it can.
    virtual Error linkError(const QString &path) = 0;
    // The phone's end: walking it asks the phone for every item, so a cancel
    // is heard between items, and errors name items by their phone path.
    virtual bool isPhone() const = 0;

    virtual bool stat(const QString &path, Item *item, Error *error) = 0;
    virtual QList<Child> children(const QString &path, Error *error) = 0;
    virtual std::unique_ptr<ZVByteSource> openForReading(const QString &path, Error *error) = 0;

    virtual QString childPath(const QString &folder, const QString &name) const = 0;
    virtual bool exists(const QString &path) = 0;
    // Before a Replace: removes what holds path when it is not of the kind
    // being copied (a file where a folder goes, or the reverse). A photo
    // sync owns only its photos: there an item of the other kind is a name
    // clash, left where it is, and the copy fails with NameTakenByOtherKind.
    virtual bool clearOtherKind(const QString &path, bool isDirectory, Error *error) = 0;
    virtual bool makeFolder(const QString &path, Error *error) = 0;
    virtual std::unique_ptr<ZVByteSink> openForWriting(const QString &path, bool replace, const QDateTime &modified,
                                                       Error *error) = 0;
    // Moves what holds path into the phone's photo trash; only the phone has one.
    virtual bool moveToTrash(const QString &path, Error *error) = 0;
    // Frees path for a placement that never replaces: the file there goes
    // into the phone's trash in one rename and is judged there (see
    // ZVDeviceTransport::moveAsideIntoTrash).
    virtual bool moveAsideIntoTrash(const QString &path, const QString &keptCopy, const QString &expectedIdentity,
                                    Error *error) = 0;
};

// Whether a file of one end and a file of the other hold the very same
// bytes, read to their ends; false when either cannot be read.
bool holdSameBytes(End &oneEnd, const QString &path, End &otherEnd, const QString &otherPath)
{
    Error ignored;
    const std::unique_ptr<ZVByteSource> one = oneEnd.openForReading(path, &ignored);
    const std::unique_ptr<ZVByteSource> other = one ? otherEnd.openForReading(otherPath, &ignored) : nullptr;
    if (!other || one->size() != other->size())
        return false;
    const auto stepsOf = [&ignored](ZVByteSource &source) -> ZVByteSource::ReadStep {
        return [&source, &ignored](char *data, qint64 maxSize) { return source.read(data, maxSize, &ignored); };
    };
    return ZVByteSource::holdSameBytes(stepsOf(*one), stepsOf(*other));
}

// A sink for a replace that keeps the replaced file in the phone's trash.
// The new file is whole under its temporary name when the commit moves what
// stands at the name into the trash in one rename; only then is that file
// judged (a kept copy that holds its whole content makes a second copy
// needless), and the new file takes the name with a rename that never
// replaces. A file saved at the name in between stays: the commit fails
// with "already exists", the temporary goes with the sink and the older
// version is in the trash. A move that fails fails the commit, and the old
// file stays where it was.
class TrashingReplacedSink : public ZVByteSink
{
public:
    TrashingReplacedSink(std::unique_ptr<ZVByteSink> sink, End &end, QString path, QString keptCopy,
                         QString expectedIdentity)
        : m_sink(std::move(sink)), m_end(end), m_path(std::move(path)), m_keptCopy(std::move(keptCopy)),
          m_expectedIdentity(std::move(expectedIdentity))
    {}
    bool write(const char *data, qint64 size, Error *error) override { return m_sink->write(data, size, error); }
    int nativeDescriptor() const override { return m_sink->nativeDescriptor(); }
    void didWriteNatively(qint64 size) override { m_sink->didWriteNatively(size); }
    qint64 storageFullCode() const override { return m_sink->storageFullCode(); }
    bool commit(Error *error) override
    {
        ZVPlacementHook::call(ZVPlacementMoment::BeforeSetAside, m_path);
        return m_end.moveAsideIntoTrash(m_path, m_keptCopy, m_expectedIdentity, error) && m_sink->commit(error);
    }
    bool needsFlush() const override { return m_sink->needsFlush(); }
    void startWriteBack() override { m_sink->startWriteBack(); }
    bool flushToDisk(Error *error) override { return m_sink->flushToDisk(error); }
    bool flushStorageToDisk(Error *error) override { return m_sink->flushStorageToDisk(error); }

private:
    std::unique_ptr<ZVByteSink> m_sink;
    End &m_end;
    QString m_path;
    QString m_keptCopy;
    QString m_expectedIdentity;
};

class HostEnd : public End
{
public:
    // With linksAsThemselves (a photo sync sending the library's own files)
    // a link at a file's name, one swapped in after the library was listed
    // too, is taken as itself and left out: its target is never sent under
    // the photo's name.
    explicit HostEnd(bool linksAsThemselves = false) : m_linksAsThemselves(linksAsThemselves) {}

    Error linkError(const QString &) override { return {}; }
    bool isPhone() const override { return false; }

    bool stat(const QString &path, Item *item, Error *error) override
    {
        const QFileInfo info(path);
        struct stat st = {};
        const QByteArray name = QFile::encodeName(info.absoluteFilePath());
        if ((m_linksAsThemselves ? ::lstat(name.constData(), &st) : ::stat(name.constData(), &st)) != 0) {
            *error = ZVDeviceError::errorWithCode(ZVDeviceError::NotFound, path);
            return false;
        }
        *item = describe(info.absoluteFilePath(), path, info.fileName(), st);
        return true;
    }
    // Lists the folder by the bytes of its names: a name that is not valid
    // UTF-8 is kept and refused by name rather than left out unseen. Links
    // that lead nowhere, pipes, devices and sockets hold nothing to copy.
    QList<Child> children(const QString &path, Error *) override
    {
        QList<Child> found;
        DIR *dir = ::opendir(QFile::encodeName(path).constData());
        if (!dir)
            return found;
        while (const struct dirent *entry = ::readdir(dir)) {
            const QByteArray raw(entry->d_name);
            if (raw == "." || raw == "..")
                continue;
            const QString name = QString::fromUtf8(raw);
            const QString childPath = path + QLatin1Char('/') + name;
            if (name.toUtf8() != raw) {
                Item item(childPath, childPath, name);
                item.refusal = refusalError(ZVDeviceError::InvalidName,
                                            platform::L(QStringLiteral("ZVTransfer.NameNotText")), childPath);
                found.append({childPath, nullptr, item});
                continue;
            }
            struct stat st = {};
            if (::fstatat(::dirfd(dir), raw.constData(), &st, m_linksAsThemselves ? AT_SYMLINK_NOFOLLOW : 0) != 0 ||
                (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)))
                continue;
            found.append({childPath, nullptr, describe(childPath, childPath, name, st)});
        }
        ::closedir(dir);
        std::sort(found.begin(), found.end(), [](const Child &a, const Child &b) { return a.item.name < b.item.name; });
        return found;
    }
    std::unique_ptr<ZVByteSource> openForReading(const QString &path, Error *error) override
    {
        return HostSource::open(path, error, !m_linksAsThemselves);
    }

    QString childPath(const QString &folder, const QString &name) const override
    {
        return folder + QLatin1Char('/') + name;
    }
    // A dangling link holds its name as much as a file does. Names are
    // written by their bytes, as the phone lists them.
    bool exists(const QString &path) override
    {
        struct stat st = {};
        return ::lstat(ZVConfinedTree::encodeName(path).constData(), &st) == 0;
    }
    bool clearOtherKind(const QString &path, bool isDirectory, Error *error) override
    {
        const QFileInfo existing(path);
        if (existing.isDir() == isDirectory)
            return true;
        const bool removed = existing.isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
        if (!removed)
            *error = ZVDeviceError::errorWithCode(ZVDeviceError::PermissionDenied, path);
        return removed;
    }
    bool makeFolder(const QString &path, Error *error) override
    {
        const QByteArray bytes = ZVConfinedTree::encodeName(path);
        struct stat st = {};
        if ((::stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode)) || ::mkdir(bytes.constData(), 0777) == 0 ||
            QDir().mkpath(path))
            return true;
        *error = ZVDeviceError::errorWithCode(ZVDeviceError::PermissionDenied, path);
        return false;
    }
    std::unique_ptr<ZVByteSink> openForWriting(const QString &path, bool replace, const QDateTime &modified,
                                               Error *error) override
    {
        return ZVLocalFileSink::open(path, replace, modified, error);
    }
    bool moveToTrash(const QString &path, Error *error) override
    {
        *error = ZVDeviceError::errorWithCode(ZVDeviceError::Unsupported, path);
        return false;
    }
    bool moveAsideIntoTrash(const QString &path, const QString &, const QString &, Error *error) override
    {
        return moveToTrash(path, error);
    }

private:
    bool m_linksAsThemselves;

    static Item describe(const QString &path, const QString &listingPath, const QString &name, const struct stat &st)
    {
        const bool isDirectory = S_ISDIR(st.st_mode);
        Item item(path, listingPath, name, isDirectory, isDirectory ? 0 : qint64(st.st_size));
        if (isDirectory) {
            item.device = quint64(st.st_dev);
            item.inode = quint64(st.st_ino);
        } else if (!S_ISREG(st.st_mode)) {
            item.refusal = notAPlainFile(path);
        }
        return item;
    }
};

// Makes a folder on the phone unless one stands there. Transfers run side by
// side (a sync sends several photos at once), and two into one new folder
// both find it missing: the one whose make comes second is told it exists,
// and a folder standing there is as good as one made here.
bool makePhoneFolder(ZVDeviceTransport &transport, const QString &path, Error *error)
{
    if (transport.itemExists(path))
        return true;
    Error made;
    if (transport.makeDirectory(path, &made))
        return true;
    ZVTransportEntry standing;
    if (made.code() == ZVDeviceError::AlreadyExists && transport.statItem(path, &standing, nullptr) &&
        standing.isDirectory)
        return true;
    if (error)
        *error = made;
    return false;
}

class PhoneEnd : public End
{
public:
    explicit PhoneEnd(ZVDeviceTransport &transport) : m_transport(transport) { m_clock.start(); }

    // Asking whether the phone and its storage answer costs a round to the
    // phone; a storage that answered within the last quarter second is taken
    // to answer still, so a copy of many small files asks a few times a
    // second rather than per file, and an unplug still stops it within that
    // time. A detached phone is known at once.
    Error linkError(const QString &path) override
    {
        if (m_transport.isDetached())
            return ZVDeviceError::errorWithCode(ZVDeviceError::SendFailure);
        const int storage = isPathUnderRoot(path, m_transport.storageRoot()) ? 0 : 1;
        const qint64 now = m_clock.elapsed();
        if (m_answeredAt[storage] >= 0 && now - m_answeredAt[storage] < LinkCheckIntervalMs)
            return {};
        Error error = checkLink(m_transport, path);
        m_answeredAt[storage] = error ? -1 : now;
        return error;
    }
    bool isPhone() const override { return true; }

    bool stat(const QString &path, Item *item, Error *error) override
    {
        ZVTransportEntry current;
        if (!m_transport.statItem(path, &current, error))
            return false;
        *item = Item(path, current.path, lastPathComponent(current.path), current.isDirectory, current.size);
        return true;
    }
    QList<Child> children(const QString &path, Error *error) override
    {
        QList<Child> found;
        for (const ZVTransportEntry &entry : m_transport.entriesInDirectory(path, error)) {
            ZVFilePtr file = lightFile(entry);
            found.append(
                {file->path(), file,
                 Item(file->path(), entry.path, lastPathComponent(entry.path), entry.isDirectory, entry.size)});
        }
        return found;
    }
    std::unique_ptr<ZVByteSource> openForReading(const QString &path, Error *error) override
    {
        // A sync reads a photo as itself, never through a link at its name.
        return m_bySync ? m_transport.openFileItselfForReading(path, error) : m_transport.openForReading(path, error);
    }

    QString childPath(const QString &folder, const QString &name) const override
    {
        return stringByAppendingPathComponent(folder, name);
    }
    bool exists(const QString &path) override { return m_transport.itemExists(path); }
    bool clearOtherKind(const QString &path, bool isDirectory, Error *error) override
    {
        ZVTransportEntry existing;
        if (!m_transport.statItem(path, &existing, nullptr) || existing.isDirectory == isDirectory)
            return true;
        if (m_bySync) {
            *error = ZVDeviceError::errorWithCode(ZVDeviceError::NameTakenByOtherKind, path);
            return false;
        }
        return m_transport.removeItem(path, error);
    }
    bool makeFolder(const QString &path, Error *error) override { return makePhoneFolder(m_transport, path, error); }
    std::unique_ptr<ZVByteSink> openForWriting(const QString &path, bool replace, const QDateTime &modified,
                                               Error *error) override
    {
        if (!m_bySync)
            return m_transport.openForWriting(path, replace, modified, error);
        m_transport.markSyncChange(path);
        std::unique_ptr<ZVByteSink> sink = m_transport.openForWriting(path, replace, modified, error);
        if (!sink)
            return sink;
        return std::make_unique<SyncMarkedSink>(std::move(sink), m_transport, path);
    }
    bool moveToTrash(const QString &path, Error *error) override
    {
        if (m_bySync)
            m_transport.markSyncChange(path);
        return m_transport.moveToTrash(path, error);
    }
    bool moveAsideIntoTrash(const QString &path, const QString &keptCopy, const QString &expectedIdentity,
                            Error *error) override
    {
        if (m_bySync)
            m_transport.markSyncChange(path);
        return m_transport.moveAsideIntoTrash(path, keptCopy, expectedIdentity, error);
    }
    // What this end writes is a photo sync's own, and what it reads a photo
    // the sync listed.
    void setBySync(bool bySync) { m_bySync = bySync; }

private:
    // A sink whose file is marked as the sync's again when it takes its
    // name, however long the copy took.
    class SyncMarkedSink : public ZVByteSink
    {
    public:
        SyncMarkedSink(std::unique_ptr<ZVByteSink> sink, ZVDeviceTransport &transport, QString path)
            : m_sink(std::move(sink)), m_transport(transport), m_path(std::move(path))
        {}
        bool write(const char *data, qint64 size, Error *error) override { return m_sink->write(data, size, error); }
        int nativeDescriptor() const override { return m_sink->nativeDescriptor(); }
        void didWriteNatively(qint64 size) override { m_sink->didWriteNatively(size); }
        qint64 storageFullCode() const override { return m_sink->storageFullCode(); }
        // A photo sync sends its photos one transfer each, several at once:
        // a wait for the disk per photo would be most of its time. Each
        // photo starts going to the disk as it gets its name and counts as
        // sent at once.
        bool commit(Error *error) override
        {
            m_transport.markSyncChange(m_path);
            if (!m_sink->commit(error))
                return false;
            m_sink->startWriteBack();
            return true;
        }

    private:
        std::unique_ptr<ZVByteSink> m_sink;
        ZVDeviceTransport &m_transport;
        QString m_path;
    };

    static constexpr qint64 LinkCheckIntervalMs = 250;
    bool m_bySync = false;
    ZVDeviceTransport &m_transport;
    QElapsedTimer m_clock;
    qint64 m_answeredAt[2] = {-1, -1}; // internal storage, SD card
};

// Flushes the files a copy has written to their disk, a batch at a time, on
// a thread of its own beside the copy: each file's write-back starts as soon
// as it is written, and a batch waits for the disk once (a failed wait fails
// every file of the batch). A file counts as
// copied only once its flush has answered; the copy hands the answers on in
// the order the files were written. Never more than a few batches wait, so
// the files held open stay few.
class WriteFlusher
{
public:
    struct Flushed
    {
        int entry = -1;
        QString target;
        Error error; // null when the file is on the disk
    };

    ~WriteFlusher() { m_queue.waitUntilIdle(); }

    // Takes a written file; its write-back starts at once.
    void add(int entry, const QString &target, std::unique_ptr<ZVByteSink> sink, qint64 size)
    {
        std::shared_ptr<ZVByteSink> written(std::move(sink));
        m_queue.async([written] { written->startWriteBack(); });
        m_batch.push_back({entry, target, std::move(written)});
        m_batchBytes += size;
        {
            const QMutexLocker lock(&m_mutex);
            ++m_waiting;
        }
        if (qsizetype(m_batch.size()) >= ZVTransfer::FlushBatchFiles || m_batchBytes >= ZVTransfer::FlushBatchBytes)
            submit();
    }

    // The files whose flush has answered. With all, every file handed over
    // is flushed first; otherwise only when too many wait.
    QList<Flushed> take(bool all)
    {
        if (all) {
            submit();
            m_queue.waitUntilIdle();
        } else {
            QMutexLocker lock(&m_mutex);
            while (m_waiting - qsizetype(m_batch.size()) > 2 * ZVTransfer::FlushBatchFiles)
                m_answered.wait(&m_mutex);
        }
        const QMutexLocker lock(&m_mutex);
        return std::exchange(m_done, {});
    }

private:
    struct Written
    {
        int entry;
        QString target;
        std::shared_ptr<ZVByteSink> sink;
    };

    void submit()
    {
        if (m_batch.empty())
            return;
        m_queue.async([this, batch = std::exchange(m_batch, {})] {
            // One file waits for itself; a batch for its disk once (a
            // transfer writes into one folder tree, on one disk).
            Error error;
            const bool flushed = batch.size() == 1 ? batch.front().sink->flushToDisk(&error)
                                                   : batch.front().sink->flushStorageToDisk(&error);
            if (!flushed && !error)
                error = ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure, batch.front().target);
            QList<Flushed> answers;
            for (const Written &written : batch)
                answers.append({written.entry, written.target, flushed ? Error() : error});
            const QMutexLocker lock(&m_mutex);
            m_done.append(answers);
            m_waiting -= answers.size();
            m_answered.wakeAll();
        });
        m_batchBytes = 0;
    }

    platform::Dispatch::SerialQueue m_queue{QStringLiteral("transfer flush")};
    std::vector<Written> m_batch; // on the copy's thread
    qint64 m_batchBytes = 0;
    QMutex m_mutex;
    QWaitCondition m_answered;
    qsizetype m_waiting = 0; // handed over and not yet answered
    QList<Flushed> m_done;
};

// One copy from an end to the other: measure every item (folders expanded, in
// copy order), report the analysis, then per item settle conflicts, make the
// folder or copy the file, and finish once. The callers' own callbacks are
// reached through the hooks below, which speak in this engine's entries.
class CopyEngine
{
public:
    struct Entry
    {
        QString path;    // on the reading end
        ZVFilePtr file;  // the phone's file object, when read from the phone
        int parent = -1; // index of the folder entry holding it; -1 at the top
        QString name;
        bool isDirectory = false;
        qint64 size = 0;
        int top = 0;   // index of the top-level item it belongs to
        Error refusal; // set when the item is left out with this error
    };
    // A top-level item; missing when the caller handed no item there.
    struct Root
    {
        QString path;
        ZVFilePtr file;
        int top = 0;
        bool missing = false;
    };

    End *from = nullptr;
    End *to = nullptr;
    const ZVOperation *operation = nullptr;
    QString targetFolder;
    // A phone file that holds what a replace into the trash may replace:
    // such a file needs no copy in the trash.
    QString keptCopyOfReplaced;
    // The identity hash of the file a replace into the trash means to
    // replace; empty: any file.
    QString expectedIdentityOfReplaced;
    QStringList destinations;
    QString newFilename; // for a single top-level item
    bool singleItem = false;

    std::function<bool(const Entry &)> enumerate;
    std::function<void(quint64, quint64)> analysis;
    std::function<void(const Entry &, const QString &target, qint32 *answer)> conflict;
    std::function<void(const QString &name)> pre;
    std::function<bool(const Entry &, quint64 fileDone, quint64 fileSize, quint64 bytesDone)> progress;
    std::function<void(const Entry &, const QString &target, bool success)> post;

    Error error;
    bool stopped = false;
    quint64 filesCopied = 0;

    // Runs the copy; the outcome is in outcome(), stopped and filesCopied.
    void run(const QList<Root> &roots)
    {
        for (const Root &root : roots) {
            if (root.missing) {
                error = ZVDeviceError::errorWithCode(ZVDeviceError::NotFound);
                return;
            }
            // Each top-level item is walked whole, even one that lies inside
            // another; within it, no folder is entered twice.
            m_walkedFolders.clear();
            if (!measure(root.path, root.file, -1, root.top, nullptr))
                return;
        }
        reportAnalysis();
        for (int i = 0; i < m_entries.size() && !stopped && !error; ++i) {
            copyEntry(i);
            reportFlushed(false);
        }
        // Stopped or failed midway too: what was written is flushed before
        // it is told as copied.
        reportFlushed(true);
    }

    // The error the transfer ends with: what ended it, else (unless the user
    // stopped it) the first item left out, so that a transfer missing a file
    // never reports plain success.
    Error outcome() const
    {
        if (error || stopped)
            return error;
        return m_firstRefusal;
    }

private:
    void reportFlushed(bool all)
    {
        for (const WriteFlusher::Flushed &flushed : m_flusher.take(all)) {
            if (flushed.error) {
                qCInfo(lcZorvia) << "not flushed to the disk:" << flushed.target << flushed.error.description();
                if (!error)
                    error = flushed.error;
            } else {
                ++filesCopied;
            }
            if (post)
                post(m_entries.at(flushed.entry), flushed.target, !flushed.error);
        }
    }

    // Walks an item and, for a folder, everything below it. listed is what
    // the folder's listing already told of the item (null for a top-level one).
    bool measure(const QString &path, const ZVFilePtr &file, int parent, int top, const End::Item *listed)
    {
        if (from->isPhone() && operation->isCancelled()) {
            stopped = true;
            return false;
        }
        End::Item item;
        if (listed)
            item = *listed;
        else if (!from->stat(path, &item, &error))
            return false;
        // A refused item stands as a file: it is reported, never entered.
        const bool isDirectory = item.isDirectory && !item.refusal;
        const Entry entry{item.path, file, parent, item.name, isDirectory, item.size, top, item.refusal};
        if (!entry.refusal && !isSafeFileName(entry.name)) {
            error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, path);
            return false;
        }
        // A folder reached again through a link (a link to "." or to a
        // folder above) is not walked again: its files are already counted.
        if (isDirectory && (item.device || item.inode)) {
            const QPair<quint64, quint64> identity(item.device, item.inode);
            if (m_walkedFolders.contains(identity)) {
                qCInfo(lcZorvia) << "not walking again a folder reached through a link:" << item.path;
                return true;
            }
            m_walkedFolders.insert(identity);
        }
        if (enumerate && !enumerate(entry)) {
            stopped = true;
            return false;
        }
        m_entries.append(entry);
        if (!entry.isDirectory)
            return true;
        const int self = int(m_entries.size()) - 1;
        const QList<End::Child> children = from->children(item.listingPath, &error);
        if (error)
            return false;
        for (const End::Child &child : children)
            if (!measure(child.path, child.file, self, top, &child.item))
                return false;
        return true;
    }

    void refuse(const Error &reason)
    {
        qCInfo(lcZorvia) << "left out of the transfer:" << reason.description()
                         << reason.userInfo().value(Error::FilePathKey).toString();
        if (!m_firstRefusal)
            m_firstRefusal = reason;
    }

    void reportAnalysis()
    {
        quint64 fileCount = 0;
        quint64 totalBytes = 0;
        for (const Entry &entry : std::as_const(m_entries)) {
            if (!entry.isDirectory) {
                ++fileCount;
                totalBytes += quint64(entry.size);
            }
        }
        if (analysis)
            ZVTransfer::callOnMainAndWait([&] { analysis(fileCount, totalBytes); });
    }

    void copyEntry(int i)
    {
        const Entry &entry = m_entries.at(i);
        if (operation->isCancelled()) {
            stopped = true;
            return;
        }
        if (entry.parent >= 0 && m_skipped.contains(entry.parent)) {
            m_skipped.insert(i);
            return;
        }
        QString parentFolder = entry.parent >= 0 ? m_folders.value(entry.parent) : targetFolder;
        if (entry.parent < 0 && entry.top < destinations.size() && !destinations.at(entry.top).isEmpty())
            parentFolder = destinations.at(entry.top);
        QString name = entry.name;
        if (entry.parent < 0 && singleItem && !newFilename.isEmpty())
            name = newFilename;
        QString target = to->childPath(parentFolder, name);

        auto ask = [&](qint32 initial) {
            qint32 answer = initial;
            if (conflict)
                ZVTransfer::callOnMainAndWait([&] { conflict(entry, target, &answer); });
            return answer;
        };
        auto skip = [&] {
            m_skipped.insert(i);
            if (!entry.isDirectory && post)
                post(entry, target, false);
        };
        if (entry.refusal) {
            refuse(entry.refusal);
            skip();
            return;
        }

        if ((error = to->linkError(target)))
            return;
        if (isFileNameTooLong(name)) {
            if (ask(ZVConflictAnswerNameTooLong) == ZVConflictAnswerStop)
                stopped = true;
            else
                skip();
            return;
        }
        bool replace = false;
        bool trashReplaced = false;
        bool placeIfFree = false;
        ZVPlacementHook::call(ZVPlacementMoment::BeforeLook, target);
        if (to->exists(target)) {
            const qint32 answer = ask(ZVConflictAnswerNone);
            if (answer == ZVConflictAnswerStop) {
                stopped = true;
                return;
            }
            if (answer == ZVConflictAnswerReplace || answer == ZVConflictAnswerReplaceIntoTrash) {
                // Only a file of the same kind goes to the trash; what is
                // of the other kind is cleared (or, in a sync, refused)
                // first.
                replace = true;
                if (!to->clearOtherKind(target, entry.isDirectory, &error))
                    return;
                trashReplaced = answer == ZVConflictAnswerReplaceIntoTrash && !entry.isDirectory;
            } else if (answer == ZVConflictAnswerPlaceIfFree) {
                placeIfFree = true;
                // The copy goes on and takes the name only if it is free
                // by then: the file there stays and the copy fails.
                if (!to->clearOtherKind(target, entry.isDirectory, &error))
                    return;
            } else if (answer == ZVConflictAnswerKeepBoth) {
                name = ZVTransfer::uniqueName(
                    name, [&](const QString &candidate) { return to->exists(to->childPath(parentFolder, candidate)); });
                target = to->childPath(parentFolder, name);
            } else {
                skip();
                return;
            }
        }
        if (entry.isDirectory) {
            if (to->makeFolder(target, &error))
                m_folders.insert(i, target);
            return;
        }

        if ((error = from->linkError(entry.path)))
            return;
        if (pre)
            pre(name);
        std::unique_ptr<ZVByteSource> source = from->openForReading(entry.path, &error);
        std::unique_ptr<ZVByteSink> sink;
        if (source)
            // A replace into the trash frees the name itself at commit, and
            // then places without replacing.
            sink = to->openForWriting(target, replace && !trashReplaced, source->modifiedDate(), &error);
        if (sink && trashReplaced)
            sink = std::make_unique<TrashingReplacedSink>(std::move(sink), *to, target, keptCopyOfReplaced,
                                                          expectedIdentityOfReplaced);
        const quint64 base = m_bytesDone;
        const quint64 fileSize = source ? quint64(source->size()) : 0;
        std::unique_ptr<ZVByteSink> unflushed;
        CopyResult result = copyFile(
            *operation, std::move(source), std::move(sink), ZVTransfer::readLimit(entry.size),
            from->isPhone() ? entry.path : target,
            [&] {
                Error link = from->linkError(entry.path);
                if (!link)
                    link = to->linkError(target);
                return link;
            },
            [&](quint64 fileDone) {
                m_bytesDone = base + fileDone;
                return !progress || progress(entry, fileDone, fileSize, m_bytesDone);
            },
            &error, &unflushed);
        if (unflushed) {
            m_flusher.add(i, target, std::move(unflushed), qint64(fileSize));
            return;
        }
        // A name taken by the very bytes this copy brings holds them already.
        if (placeIfFree && result == CopyResult::Failed && error.code() == ZVDeviceError::AlreadyExists &&
            holdSameBytes(*from, entry.path, *to, target)) {
            error = {};
            result = CopyResult::Done;
        }
        if (result == CopyResult::Done)
            ++filesCopied;
        if (result == CopyResult::Stopped)
            stopped = true;
        if (result == CopyResult::Refused) {
            refuse(error);
            error = {};
        }
        if (post)
            post(entry, target, result == CopyResult::Done);
    }

    QList<Entry> m_entries;
    QHash<int, QString> m_folders; // entry index → folder actually used on the writing end
    QSet<int> m_skipped;
    QSet<QPair<quint64, quint64>> m_walkedFolders; // device and inode of the folders walked in this item
    Error m_firstRefusal;
    quint64 m_bytesDone = 0;
    WriteFlusher m_flusher;
};

// Hands the one finish of a transfer to the main thread, after everything else.
void deliverFinish(const ZVOperationPtr &operation, const char *what, const Error &error,
                   std::function<void()> callback)
{
    if (error)
        qCInfo(lcZorvia) << what << "ended:" << error.description();
    ZVTransfer::deliverOnMain([operation, callback = std::move(callback)] {
        operation->markFinished();
        callback();
    });
}

} // namespace

QString ZVTransfer::uploadedDevicePath()
{
    return t_uploadedDevicePath;
}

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

qint64 ZVTransfer::readLimit(qint64 listedSize)
{
    // A file still being written may grow a little between listing and copy.
    constexpr qint64 MinimumMargin = 4 * 1024 * 1024;
    return std::max<qint64>(listedSize, 0) + std::max(MinimumMargin, listedSize / 4);
}

QString ZVTransfer::fittedName(const QString &stem, const QString &tail)
{
    qsizetype room = MaxNameBytes - tail.toUtf8().size();
    if (room <= 0)
        return {};
    // Whole characters of the stem, as many as fit in its bytes.
    qsizetype kept = 0;
    while (kept < stem.size()) {
        const bool pair =
            stem.at(kept).isHighSurrogate() && kept + 1 < stem.size() && stem.at(kept + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const qsizetype bytes = QStringView(stem).mid(kept, length).toUtf8().size();
        if (bytes > room)
            break;
        room -= bytes;
        kept += length;
    }
    if (kept == 0 && !stem.isEmpty())
        return {};
    return stem.left(kept) + tail;
}

QString ZVTransfer::uniqueName(const QString &name, const std::function<bool(const QString &)> &exists)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString number = QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
        // A long name gives up the end of its stem, never its extension;
        // an extension too long to leave room is taken as part of the stem.
        QString candidate = fittedName(base, number + ext);
        if (candidate.isEmpty())
            candidate = fittedName(name, number);
        if (!exists(candidate))
            return candidate;
    }
}

// ---------------------------------------------------------------- download

void ZVTransfer::runDownload(const std::shared_ptr<ZVDeviceTransport> &transport, const ZVOperationPtr &operation,
                             const DownloadRequest &request)
{
    PhoneEnd phone(*transport);
    phone.setBySync(request.bySync);
    HostEnd host;
    CopyEngine engine;
    auto finish = [&] {
        const Error error = engine.outcome();
        const bool stopped = engine.stopped && !error;
        auto callback = request.finish;
        deliverFinish(operation, "download", error, [callback, error, stopped] { callback(error, stopped); });
    };

    if (request.files.isEmpty()) {
        engine.error = ZVDeviceError::errorWithCode(ZVDeviceError::EmptyList);
        return finish();
    }
    if (!request.newFilename.isEmpty() && !isSafeFileName(request.newFilename)) {
        engine.error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, request.newFilename);
        return finish();
    }
    for (const QString &folder : QStringList(request.hostFolder) + request.destinations) {
        // A folder in the application's temporary folder (a preview, an
        // opened file, a drag) is made or taken only as the user's own
        // private folder; a user's own export folder is only made when
        // missing and otherwise left as the user keeps it.
        if (!folder.isEmpty() && platform::FolderMaker::makeFolderForCopy(folder) != 0) {
            engine.error = ZVDeviceError::errorWithCode(ZVDeviceError::NotFound, folder);
            return finish();
        }
    }
    if ((engine.error = transport->linkError()))
        return finish();

    QList<CopyEngine::Root> roots;
    for (int i = 0; i < request.files.size(); ++i) {
        const ZVFilePtr &item = request.files.at(i);
        if (!item)
            roots.append({{}, nullptr, i, true});
        else if (request.childrenOfAlbums) {
            // An album stands for its files; they go straight into its folder.
            for (const ZVFilePtr &child : item->children())
                roots.append({child->path(), child, i, false});
        } else {
            roots.append({item->path(), item, i, false});
        }
    }

    engine.from = &phone;
    engine.to = &host;
    engine.operation = operation.get();
    engine.targetFolder = request.hostFolder;
    engine.destinations = request.destinations;
    engine.newFilename = request.childrenOfAlbums ? QString() : request.newFilename;
    engine.singleItem = request.files.size() == 1;
    if (request.enumerate)
        engine.enumerate = [&](const CopyEngine::Entry &entry) { return request.enumerate(entry.file); };
    engine.analysis = request.analysis;
    if (request.conflict)
        engine.conflict = [&](const CopyEngine::Entry &entry, const QString &target, qint32 *answer) {
            request.conflict(entry.file, target, answer);
        };
    engine.pre = request.pre;
    if (request.progress)
        engine.progress = [&](const CopyEngine::Entry &entry, quint64 fileDone, quint64 fileSize, quint64 bytesDone) {
            return request.progress(entry.file, fileDone, fileSize, bytesDone);
        };
    if (request.post)
        engine.post = [&](const CopyEngine::Entry &entry, const QString &target, bool success) {
            request.post(target, entry.path, success);
        };
    engine.run(roots);
    finish();
}

// ------------------------------------------------------------------ upload

void ZVTransfer::runUpload(const std::shared_ptr<ZVDeviceTransport> &transport, const ZVOperationPtr &operation,
                           const UploadRequest &request)
{
    PhoneEnd phone(*transport);
    phone.setBySync(request.bySync);
    HostEnd host(request.bySync);
    CopyEngine engine;
    auto finish = [&] {
        const Error error = engine.outcome();
        const bool stopped = engine.stopped && !error;
        const quint64 count = engine.filesCopied;
        auto callback = request.finish;
        deliverFinish(operation, "upload", error,
                      [callback, error, stopped, count] { callback(error, count, stopped); });
    };

    if (request.hostPaths.isEmpty()) {
        engine.error = ZVDeviceError::errorWithCode(ZVDeviceError::EmptyList);
        return finish();
    }
    const QString target = standardizedPath(request.targetFolder);
    if (target.isEmpty()) {
        engine.error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, request.targetFolder);
        return finish();
    }
    Error &error = engine.error;
    if ((error = checkLink(*transport, target)))
        return finish();
    // A well-known folder the phone has not made yet is made now.
    if (!makePhoneFolder(*transport, target, &error))
        return finish();
    ZVTransportEntry folder;
    if (!transport->statItem(target, &folder, &error))
        return finish();
    if (!folder.isDirectory) {
        // In a photo sync, a file where the photo's folder goes is a name
        // clash with something the sync does not own.
        error = ZVDeviceError::errorWithCode(
            request.bySync ? ZVDeviceError::NameTakenByOtherKind : ZVDeviceError::InvalidName, target);
        return finish();
    }

    if (!request.newFilename.isEmpty() && !isSafeFileName(request.newFilename)) {
        engine.error = ZVDeviceError::errorWithCode(ZVDeviceError::InvalidName, request.newFilename);
        return finish();
    }

    QList<CopyEngine::Root> roots;
    for (int i = 0; i < request.hostPaths.size(); ++i)
        roots.append({request.hostPaths.at(i), nullptr, i, false});

    engine.from = &host;
    engine.to = &phone;
    engine.operation = operation.get();
    engine.targetFolder = target;
    engine.newFilename = request.newFilename;
    engine.singleItem = request.hostPaths.size() == 1;
    engine.keptCopyOfReplaced = request.keptCopyOfReplaced;
    engine.expectedIdentityOfReplaced = request.expectedIdentityOfReplaced;
    engine.analysis = request.analysis;
    if (request.conflict)
        engine.conflict = [&](const CopyEngine::Entry &entry, const QString &devicePath, qint32 *answer) {
            request.conflict(devicePath, entry.path, answer);
        };
    engine.pre = request.pre;
    if (request.progress)
        engine.progress = [&](const CopyEngine::Entry &entry, quint64 fileDone, quint64 fileSize, quint64 bytesDone) {
            return request.progress(QUrl::fromLocalFile(entry.path), fileDone, fileSize, bytesDone);
        };
    if (request.post)
        engine.post = [&](const CopyEngine::Entry &entry, const QString &target, bool success) {
            // The callback's signature names the computer's file only; the
            // phone path is handed over beside it for as long as it runs.
            t_uploadedDevicePath = target;
            request.post(entry.path, success);
            t_uploadedDevicePath.clear();
        };
    engine.run(roots);
    finish();
}

// ------------------------------------------------------------------ delete

namespace {

// What a photo sync's delete finds at a photo's place just before it acts:
// nothing (so nothing to delete), the file the sync looked at, or something
// else, which stays where it is and is named by the error.
enum class SyncDeleteLook { NothingThere, AsLookedAt, SomethingElse };

// The sync looked at the photo earlier (its listing, or the other side's
// change notice) and hands over the identity it saw; a file saved at the
// name since, a folder or a link there is not the photo it meant to delete.
SyncDeleteLook lookBeforeSyncDelete(ZVDeviceTransport &transport, const QString &path, const QString &lookedAt,
                                    Error *error)
{
    Error typeError;
    const unsigned type = transport.itemTypeAt(path, &typeError);
    if (type == 0) {
        if (typeError.domain() == ZVDeviceError::Domain && typeError.code() == ZVDeviceError::NotFound)
            return SyncDeleteLook::NothingThere;
        *error = typeError;
        return SyncDeleteLook::SomethingElse;
    }
    if (type != S_IFREG) {
        *error = ZVDeviceError::errorWithCode(ZVDeviceError::NameTakenByOtherKind, path);
        return SyncDeleteLook::SomethingElse;
    }
    if (lookedAt.isEmpty())
        return SyncDeleteLook::AsLookedAt;
    Error hashError;
    const QString now = transport.identityHashOfFile(path, &hashError);
    if (now.isEmpty()) {
        *error = hashError ? hashError : ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure, path);
        return SyncDeleteLook::SomethingElse;
    }
    if (now.compare(lookedAt, Qt::CaseInsensitive) != 0) {
        qCInfo(lcZorvia) << "a sync's delete left a file saved since it was looked at:" << path;
        *error = ZVDeviceError::errorWithCode(ZVDeviceError::AlreadyExists, path);
        return SyncDeleteLook::SomethingElse;
    }
    return SyncDeleteLook::AsLookedAt;
}

} // namespace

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
        if (request.bySync)
            ZVPlacementHook::call(ZVPlacementMoment::BeforeLook, path);
        // A name found empty leaves a sync's delete nothing to do.
        const SyncDeleteLook look = request.bySync ? lookBeforeSyncDelete(*transport, path, file->checksum(), &error)
                                                   : SyncDeleteLook::AsLookedAt;
        if (look == SyncDeleteLook::SomethingElse)
            break;
        if (look == SyncDeleteLook::AsLookedAt) {
            if (request.bySync)
                transport->markSyncChange(path);
            // A file saved between the look and the move still must not go:
            // the sync's trash move judges what its rename took, by the
            // identity the sync looked at, and gives anything else back.
            bool done = false;
            if (request.bySync && request.toTrash && !file->checksum().isEmpty()) {
                ZVPlacementHook::call(ZVPlacementMoment::BeforeSetAside, path);
                done = transport->moveAsideIntoTrash(path, QString(), file->checksum(), &error);
            } else {
                done = request.toTrash ? transport->moveToTrash(path, &error) : transport->removeItem(path, &error);
            }
            if (!done)
                break;
        }
        bool stop = false;
        if (request.progress)
            request.progress(file, &stop);
        if (stop)
            break;
    }
    finish();
}
