#include "zorviacore/ZVSimulatedPhone.h"

#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/FolderMaker.h"
#include "platform/LocalZone.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVAudioArtwork.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVFolderWatcher.h"
#include "zorviacore/ZVGenericDevice.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVLocalFileSink.h"
#include "zorviacore/ZVLogging.h"
#include "zorviacore/ZVOtherKind.h"
#include "zorviacore/ZVPhoneTrashError.h"
#include "zorviacore/ZVPhoneWrites.h"
#include "zorviacore/ZVPlacementHook.h"
#include "zorviacore/ZVVideoFile.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using platform::Error;
using namespace NSStringZVPath;

namespace {

void setError(Error *error, qint64 code, const QString &path = {})
{
    if (error)
        *error = ZVDeviceError::errorWithCode(code, path);
}

qint64 errnoCode()
{
    switch (errno) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ZVDeviceError::PermissionDenied;
    case ENOENT:
    case ENOTDIR:
    // Beyond the storage, or through a link that leaves it: not on the phone.
    case EXDEV:
    case ELOOP:
        return ZVDeviceError::NotFound;
    case EEXIST:
        return ZVDeviceError::AlreadyExists;
    case ENAMETOOLONG:
        return ZVDeviceError::NameTooLong;
    case ENOSPC:
    case EDQUOT:
        return ZVDeviceError::StorageFull;
    default:
        return ZVDeviceError::IOFailure;
    }
}

QDateTime fileDate(const struct timespec &ts)
{
    return platform::LocalZone::fromMSecsSinceEpoch(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

// A phone file read through its descriptor; a slow link reads in small,
// paced pieces and hides the descriptor so nothing bypasses the pacing.
class LocalSource : public ZVByteSource
{
public:
    LocalSource(int fd, const struct stat &st, qint64 bytesPerSecond)
        : m_fd(fd), m_size(st.st_size), m_modified(fileDate(st.st_mtim)), m_rate(bytesPerSecond)
    {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    ~LocalSource() override { ::close(m_fd); }
    qint64 size() const override { return m_size; }
    QDateTime modifiedDate() const override { return m_modified; }
    int nativeDescriptor() const override { return m_rate > 0 ? -1 : m_fd; }
    qint64 read(char *buffer, qint64 maxSize, Error *error) override
    {
        qint64 wanted = maxSize;
        if (m_rate > 0) {
            // Ten pieces a second at the configured rate.
            wanted = std::max<qint64>(1, std::min(maxSize, m_rate / 10));
            QThread::msleep(100);
        }
        const ssize_t got = ::read(m_fd, buffer, size_t(wanted));
        if (got < 0) {
            setError(error, errnoCode());
            return -1;
        }
        return got;
    }

private:
    int m_fd;
    qint64 m_size;
    QDateTime m_modified;
    qint64 m_rate;
};

// Opens a phone file for reading its bytes: a regular file only, so a
// named pipe or a device placed in the storage never blocks or feeds a read.
// With linkItself a link at the file's own name fails with ELOOP.
ZVConfinedTree::Fd openRegular(const ZVConfinedTree &tree, const QByteArray &relative, struct stat *st,
                               bool linkItself = false)
{
    ZVConfinedTree::Fd fd = tree.open(relative, O_RDONLY | O_NONBLOCK | (linkItself ? O_NOFOLLOW : 0));
    if (!fd.isValid())
        return fd;
    if (::fstat(fd.get(), st) != 0 || !S_ISREG(st->st_mode)) {
        errno = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
        return {};
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// A path through which readers that take a file name read an open
// descriptor, whatever happens to the name meanwhile.
QString descriptorPath(const ZVConfinedTree::Fd &fd)
{
    return QStringLiteral("/proc/self/fd/%1").arg(fd.get());
}

// One phone file written under a temporary name in its folder and renamed
// into place on commit, all relative to the folder's descriptor: the folder
// was resolved inside the storage, and nothing written follows a link. The
// temporary stays locked while the sink holds it, so the sweep of leftovers
// at the start of a photo sync passes it by. After the commit a descriptor
// of the file is kept for its flush to the disk.
class PhoneSink : public ZVByteSink
{
public:
    static std::unique_ptr<ZVByteSink> open(const ZVConfinedTree &tree, const QByteArray &relative, const QString &path,
                                            bool replace, const QDateTime &modified, Error *error)
    {
        QByteArray leaf;
        ZVConfinedTree::Fd folder = tree.openParent(relative, &leaf);
        if (!folder.isValid()) {
            setError(error, errnoCode(), path);
            return nullptr;
        }
        // Temporaries of transfers killed on their way stay no longer than a day.
        ZVLocalFileSink::removeStaleTemporariesAt(
            folder.get(),
            tree.root() + QLatin1Char('/') + ZVConfinedTree::decodeName(relative).section(QLatin1Char('/'), 0, -2));
        QByteArray temp;
        const int fd = ZVLocalFileSink::createLockedTemporary(folder.get(), &temp);
        if (fd < 0) {
            setError(error, errnoCode(), path);
            return nullptr;
        }
        const QString folderPath =
            tree.root() + QLatin1Char('/') + ZVConfinedTree::decodeName(relative).section(QLatin1Char('/'), 0, -2);
        return std::unique_ptr<ZVByteSink>(
            new PhoneSink(std::move(folder), fd, temp, leaf, path, replace, modified, folderPath));
    }
    ~PhoneSink() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed)
            ::unlinkat(m_folder.get(), m_temp.constData(), 0);
        // The last descriptor of the file: its lock goes with it, after the
        // temporary has its final name or is gone.
        if (m_written >= 0)
            ::close(m_written);
    }
    int nativeDescriptor() const override { return m_fd; }
    qint64 storageFullCode() const override { return ZVDeviceError::StorageFull; }
    bool write(const char *data, qint64 size, Error *error) override
    {
        while (size > 0) {
            const ssize_t done = ::write(m_fd, data, size_t(size));
            if (done < 0) {
                if (errno == EINTR)
                    continue;
                setError(error, errnoCode(), m_path);
                return false;
            }
            data += done;
            size -= done;
        }
        return true;
    }
    bool commit(Error *error) override
    {
        if (m_modified.isValid()) {
            const qint64 ms = m_modified.toMSecsSinceEpoch();
            const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long((ms % 1000) * 1000000)}};
            ::futimens(m_fd, times);
        }
        // A second descriptor keeps the lock until the rename and serves
        // the flush after it.
        m_written = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0) {
            setError(error, errnoCode(), m_path);
            return false;
        }
        ZVPlacementHook::call(ZVPlacementMoment::BeforePlace, m_path);
        int result = 0;
        if (m_replace) {
            result = ::renameat(m_folder.get(), m_temp.constData(), m_folder.get(), m_leaf.constData());
        } else {
            // A file that appeared under the final name meanwhile stays.
            result =
                platform::FilePlacement::place(m_folder.get(), m_temp.constData(), m_folder.get(), m_leaf.constData());
        }
        if (result != 0) {
            // A folder, a link or a fifo at the name is another kind of item
            // than the file, not a newer version of it.
            const qint64 code = errnoCode();
            struct stat there = {};
            const bool otherKind = code == ZVDeviceError::AlreadyExists &&
                                   ::fstatat(m_folder.get(), m_leaf.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                                   !S_ISREG(there.st_mode);
            setError(error, otherKind ? qint64(ZVDeviceError::NameTakenByOtherKind) : code, m_path);
            return false;
        }
        m_committed = true;
        ZVPhoneWrites::note(m_folderPath);
        return true;
    }
    bool needsFlush() const override { return m_committed && m_written >= 0; }
    // The phone's storage starts writing the file out while the next one
    // arrives, as flash behind a phone does.
    void startWriteBack() override
    {
        if (m_written >= 0)
            ::sync_file_range(m_written, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    // The file's bytes, then its name in the folder.
    bool flushToDisk(Error *error) override
    {
        if (m_written < 0)
            return true;
        bool flushed = ::fdatasync(m_written) == 0;
        if (flushed) {
            // The folder's descriptor may be a path-only one, which cannot be flushed.
            const int folder = ::openat(m_folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            flushed = folder >= 0 && ::fsync(folder) == 0;
            const int flushError = errno;
            if (folder >= 0)
                ::close(folder);
            errno = flushError;
        }
        if (!flushed)
            setError(error, errnoCode(), m_path);
        return flushed;
    }
    // A flush of each file and its folder would wait for the disk's journal
    // once per file, as the next files keep changing the folder.
    bool flushStorageToDisk(Error *error) override
    {
        if (m_written < 0)
            return true;
        if (::syncfs(m_written) == 0)
            return true;
        setError(error, errnoCode(), m_path);
        return false;
    }

private:
    PhoneSink(ZVConfinedTree::Fd folder, int fd, QByteArray temp, QByteArray leaf, QString path, bool replace,
              QDateTime modified, QString folderPath)
        : m_folder(std::move(folder)), m_fd(fd), m_temp(std::move(temp)), m_leaf(std::move(leaf)),
          m_path(std::move(path)), m_replace(replace), m_modified(std::move(modified)),
          m_folderPath(std::move(folderPath))
    {}

    ZVConfinedTree::Fd m_folder;
    int m_fd;
    QByteArray m_temp;
    QByteArray m_leaf;
    QString m_path;
    bool m_replace;
    QDateTime m_modified;
    QString m_folderPath; // noted as written on commit
    bool m_committed = false;
    int m_written = -1;
};

// The identity hash of an open file under its name: the MD5 of the
// lower-cased name, the decimal size and the Base64 of the first 100 bytes,
// the same text the computer hashes for its own copy. False with errno set
// when the file cannot be read.
bool identityOfOpenFile(int fd, const QString &name, qint64 size, std::array<quint8, 16> *hash)
{
    const std::optional<QByteArray> head = ZVByteSource::readHead(fd, 100);
    if (!head)
        return false;
    QByteArray text = (name.toLower() + QString::number(size) + QString::fromLatin1(head->toBase64())).toUtf8();
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Md5);
    std::memcpy(hash->data(), digest.constData(), hash->size());
    return true;
}

// An identity hash as the computer writes it: 32 upper-case hex digits.
QString hashText(const std::array<quint8, 16> &hash)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    QString text(32, Qt::Uninitialized);
    QChar *out = text.data();
    for (const quint8 byte : hash) {
        *out++ = QLatin1Char(Digits[byte >> 4]);
        *out++ = QLatin1Char(Digits[byte & 0xF]);
    }
    return text;
}

} // namespace

ZVSimulatedPhone::ZVSimulatedPhone(const QString &folder)
    : m_folder(folder), m_storage(m_folder.storagePath()), m_sdcard(m_folder.sdcardPath()),
      m_metaDataRecords(m_folder.path()), m_trash(m_folder.trashPath())
{
    m_serialNumber = m_folder.identity().value(QStringLiteral("serialNumber")).toString();
}

ZVSimulatedPhone::~ZVSimulatedPhone()
{
    m_watcher.reset();
}

qint64 ZVSimulatedPhone::mediaIdForPath(const QString &path)
{
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5);
    qint64 id = 0;
    for (int i = 0; i < 6; ++i)
        id = (id << 8) | quint8(digest.at(i));
    return id == 0 ? 1 : id;
}

QString ZVSimulatedPhone::metaDataKeyForPath(const QString &path)
{
    const QString clean = standardizedPath(path);
    // Internal storage keeps the keys it always had; the SD card's are whole
    // phone paths, which no key of the storage (never starting with "/") can
    // equal.
    if (isPathUnderRoot(clean, ZVPhoneFolder::SDCardPath))
        return clean;
    return relativeStringWithBaseString(clean, ZVPhoneFolder::InternalStoragePath);
}

QString ZVSimulatedPhone::pathForMetaDataKey(const QString &key)
{
    if (key.startsWith(QLatin1Char('/')))
        return key;
    return stringByAppendingPathComponent(ZVPhoneFolder::InternalStoragePath, key);
}

QString ZVSimulatedPhone::serialNumber() const
{
    return m_serialNumber;
}

ZVSimulatedPhone::Faults ZVSimulatedPhone::faults()
{
    const QString file = m_folder.path() + QLatin1Char('/') + ZVPhoneFolder::ConnectionFileName;
    struct stat st = {};
    // A missing file is a state of its own, cached like any other.
    QByteArray stamp = "missing";
    if (::stat(QFile::encodeName(file).constData(), &st) == 0)
        stamp = QByteArray::number(qint64(st.st_ino)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + ':' +
                QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ':' + QByteArray::number(qint64(st.st_size));
    QMutexLocker lock(&m_mutex);
    if (stamp != m_faultStamp) {
        const QVariantMap connection = ZVPhoneFolder::readJson(file);
        const QVariantMap map = connection.value(QStringLiteral("faults")).toMap();
        Faults f;
        f.transport = connection.value(QStringLiteral("transport"), ZVPhoneFolder::TransportUSB).toString();
        f.heartbeatLost = map.value(QStringLiteral("heartbeatLost")).toBool();
        f.timeout = map.value(QStringLiteral("timeout")).toBool();
        const QVariant storage = map.value(QStringLiteral("storageUnavailable"));
        if (storage.typeId() == QMetaType::Bool)
            f.storageUnavailable = storage.toBool() ? QStringLiteral("all") : QString();
        else
            f.storageUnavailable = storage.toString();
        f.slowBytesPerSecond = map.value(QStringLiteral("slowTransferBytesPerSecond")).toLongLong();
        m_faults = f;
        m_faultStamp = stamp;
    }
    return m_faults;
}

Error ZVSimulatedPhone::linkError()
{
    const Faults f = faults();
    if (m_detached || f.heartbeatLost || f.transport == ZVPhoneFolder::TransportNone)
        return ZVDeviceError::errorWithCode(ZVDeviceError::SendFailure);
    if (f.timeout)
        return ZVDeviceError::errorWithCode(ZVDeviceError::TimeOut);
    return {};
}

QString ZVSimulatedPhone::storageRoot() const
{
    return ZVPhoneFolder::InternalStoragePath;
}

QString ZVSimulatedPhone::sdcardRoot()
{
    return m_folder.hasSDCard() ? ZVPhoneFolder::SDCardPath : QString();
}

Error ZVSimulatedPhone::storageError(const QString &path)
{
    const Faults f = faults();
    if (f.storageUnavailable.isEmpty() || f.storageUnavailable == QStringLiteral("false"))
        return {};
    if (f.storageUnavailable == QStringLiteral("sdcard") && !isPathUnderRoot(path, ZVPhoneFolder::SDCardPath))
        return {};
    return ZVDeviceError::errorWithCode(ZVDeviceError::StorageUnavailable, path);
}

bool ZVSimulatedPhone::localPathForPath(const QString &path, QString *localPath, Error *error)
{
    const QString clean = standardizedPath(path);
    if (clean.isEmpty() || !clean.startsWith(QLatin1Char('/'))) {
        setError(error, ZVDeviceError::InvalidName, path);
        return false;
    }
    if (isPathUnderRoot(clean, ZVPhoneFolder::InternalStoragePath)) {
        *localPath = stringByAppendingPathComponent(
            m_folder.storagePath(), relativeStringWithBaseString(clean, ZVPhoneFolder::InternalStoragePath));
        return true;
    }
    if (isPathUnderRoot(clean, ZVPhoneFolder::SDCardPath) && m_folder.hasSDCard()) {
        *localPath = stringByAppendingPathComponent(m_folder.sdcardPath(),
                                                    relativeStringWithBaseString(clean, ZVPhoneFolder::SDCardPath));
        return true;
    }
    setError(error, ZVDeviceError::NotFound, path);
    return false;
}

bool ZVSimulatedPhone::place(const QString &path, Place *place, Error *error)
{
    const QString clean = standardizedPath(path);
    if (clean.isEmpty() || !clean.startsWith(QLatin1Char('/'))) {
        setError(error, ZVDeviceError::InvalidName, path);
        return false;
    }
    place->path = clean;
    if (isPathUnderRoot(clean, ZVPhoneFolder::InternalStoragePath)) {
        place->tree = &m_storage;
        place->relative =
            ZVConfinedTree::encodeName(relativeStringWithBaseString(clean, ZVPhoneFolder::InternalStoragePath));
        return true;
    }
    if (isPathUnderRoot(clean, ZVPhoneFolder::SDCardPath) && m_folder.hasSDCard()) {
        place->tree = &m_sdcard;
        place->relative = ZVConfinedTree::encodeName(relativeStringWithBaseString(clean, ZVPhoneFolder::SDCardPath));
        return true;
    }
    setError(error, ZVDeviceError::NotFound, path);
    return false;
}

ZVConfinedTree::Fd ZVSimulatedPhone::openFileAt(const QString &path, Place *where, struct stat *st, Error *error,
                                                OpenFailure report, bool linkItself)
{
    if (!place(path, where, error))
        return {};
    ZVConfinedTree::Fd fd = openRegular(*where->tree, where->relative, st, linkItself);
    if (fd.isValid())
        return fd;
    if (linkItself && errno == ELOOP)
        setError(error, ZVDeviceError::Unsupported, path);
    else if (report == OpenFailure::NotFound)
        setError(error, ZVDeviceError::NotFound, path);
    else
        setError(error, errno == EISDIR || errno == EINVAL ? ZVDeviceError::InvalidName : errnoCode(), path);
    return {};
}

QString ZVSimulatedPhone::pathForLocalPath(const QString &localPath) const
{
    if (isPathUnderRoot(localPath, m_folder.storagePath()))
        return stringByAppendingPathComponent(ZVPhoneFolder::InternalStoragePath,
                                              relativeStringWithBaseString(localPath, m_folder.storagePath()));
    if (isPathUnderRoot(localPath, m_folder.sdcardPath()))
        return stringByAppendingPathComponent(ZVPhoneFolder::SDCardPath,
                                              relativeStringWithBaseString(localPath, m_folder.sdcardPath()));
    return {};
}

bool ZVSimulatedPhone::isSystemPath(const QString &path)
{
    const QString clean = standardizedPath(path);
    for (const QString &root : {ZVPhoneFolder::InternalStoragePath, ZVPhoneFolder::SDCardPath}) {
        if (clean == root)
            return true;
        if (!isPathUnderRoot(clean, root))
            continue;
        const QString first = firstPathComponent(relativeStringWithBaseString(clean, root));
        return first == QStringLiteral("Android") || first == QStringLiteral("LOST.DIR");
    }
    return false;
}

Error ZVSimulatedPhone::deviceInformationFault()
{
    // Read afresh on every request, so a fault set or cleared by the tool
    // counts from the next request on.
    const QVariant code = m_folder.faults().value(ZVPhoneFolder::DeviceInfoFault);
    if (!code.isValid() || code.isNull())
        return {};
    return ZVDeviceError::errorWithCode(code.toLongLong());
}

QVariantMap ZVSimulatedPhone::readDeviceInfo(Error *error)
{
    const Error link = linkError();
    if (link) {
        if (error)
            *error = link;
        return {};
    }
    QVariantMap info = m_folder.identity();
    const qint64 total = info.value(QStringLiteral("totalDiskSpace")).toLongLong();
    if (!info.contains(QStringLiteral("freeDiskSpace"))) {
        const qint64 used = m_storage.sizeOfFiles();
        info.insert(QStringLiteral("freeDiskSpace"), std::max<qint64>(0, total - used / 1024));
    }
    // The identity's figures are the phone's capacity as made; what the
    // phone can take in is never more than its folder's file system holds,
    // as a real phone reports the free space it really has.
    const auto boundByFileSystem = [&info](const QString &key, const QString &folder) {
        const qint64 real = qint64(ZVGenericDevice::freeDiskCapacityAtPath(folder) / 1024);
        info.insert(key, std::min(info.value(key).toLongLong(), real));
    };
    boundByFileSystem(QStringLiteral("freeDiskSpace"), m_folder.storagePath());
    if (m_folder.hasSDCard()) {
        if (!info.contains(QStringLiteral("sdcardFreeDiskSpace")))
            info.insert(QStringLiteral("sdcardFreeDiskSpace"), info.value(QStringLiteral("sdcardTotalDiskSpace")));
        boundByFileSystem(QStringLiteral("sdcardFreeDiskSpace"), m_folder.sdcardPath());
    } else {
        info.insert(QStringLiteral("sdcardTotalDiskSpace"), 0);
        info.insert(QStringLiteral("sdcardFreeDiskSpace"), 0);
    }
    info.insert(QStringLiteral("hasSDCard"), m_folder.hasSDCard());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    info.insert(QStringLiteral("hostTimestamp"), now);
    info.insert(QStringLiteral("clientTimestamp"), now + info.value(QStringLiteral("clockOffset")).toLongLong());
    info.remove(QStringLiteral("clockOffset"));
    return info;
}

void ZVSimulatedPhone::applyMetaData(const ZVFilePtr &file, const QMap<QString, QVariantMap> &metaData) const
{
    // Most phones hold no record at all: no key needs to be made then.
    if (metaData.isEmpty())
        return;
    if (std::dynamic_pointer_cast<ZVVisualFile>(file))
        applyRecord(file, metaData.value(metaDataKeyForPath(file->path())));
}

void ZVSimulatedPhone::applyRecord(const ZVFilePtr &file, const QVariantMap &meta) const
{
    auto visual = std::dynamic_pointer_cast<ZVVisualFile>(file);
    if (!visual || meta.isEmpty())
        return;
    // Values of the wrong type are ignored, as a phone's own records may hold
    // anything; only true or 1 is a star (an unset -1 is none). A recorded turn replaces the one the file's tag asks
    // for; 0 is what is written for "no turn recorded", so it leaves the tag's turn.
    const QVariant star = meta.value(QStringLiteral("star"));
    if (star.typeId() == QMetaType::Bool || star.typeId() == QMetaType::Double ||
        star.typeId() == QMetaType::LongLong || star.typeId() == QMetaType::Int)
        visual->setStarred(star.typeId() == QMetaType::Bool ? star.toBool() : star.toDouble() == 1);
    const QVariant turn = meta.value(QStringLiteral("orientation"));
    if (turn.typeId() == QMetaType::Double || turn.typeId() == QMetaType::LongLong || turn.typeId() == QMetaType::Int) {
        const qint64 degrees = ((turn.toLongLong() % 360) + 360) % 360;
        if (degrees != 0 && degrees % 90 == 0)
            visual->setRotateAngle(degrees);
    }
    visual->setExtData(QString::fromUtf8(QJsonDocument::fromVariant(meta).toJson(QJsonDocument::Compact)));
}

QMap<QString, QVariantMap> ZVSimulatedPhone::readMetaData()
{
    // A sync asks for the records once or twice per photo it handles: they
    // are read again only as far as they changed since.
    return m_metaDataRecords.read();
}

ZVSimulatedPhone::RecordShard &ZVSimulatedPhone::RecordTable::shardOf(const QByteArray &relative)
{
    // A hash of its own, not the one the shard's table buckets by: the same
    // hash would leave each shard's table using one bucket in Shards.
    const size_t hash = qHashBits(relative.constData(), size_t(relative.size()), 0x5bd1e995);
    constexpr int ShardBits = std::countr_zero(Shards);
    static_assert(Shards == size_t(1) << ShardBits, "shards are picked by the top bits of a hash");
    return shards[(quint64(hash) * 0x9e3779b97f4a7c15ULL) >> (64 - ShardBits)];
}

ZVSimulatedPhone::FileRecord &ZVSimulatedPhone::recordFor(FileRecords &records, const QByteArray &relative,
                                                          const QString &path, const platform::FileStamp &stamp)
{
    auto it = records.find(relative);
    if (it == records.end()) {
        // The key's bytes go to the records' own blocks: the records outlive
        // the scan that makes them on its threads, and a small heap block per
        // key among the scan's freed ones would keep their pages resident.
        QByteArray key;
        {
            QMutexLocker keysLock(&m_recordKeysMutex);
            key = m_recordKeys.keep(relative);
        }
        it = records.insert(key, FileRecord{});
        it->stamp = stamp;
        it->mediaId = mediaIdForPath(path);
        it->albumId = mediaIdForPath(stringByDeletingLastPathComponent(path));
    } else if (!(it->stamp == stamp)) {
        it->stamp = stamp;
        it->probed = false;
        it->hashed = false;
        it->scanGeneration = 0;
    }
    return *it;
}

ZVSimulatedPhone::PhotoFacts ZVSimulatedPhone::photoFacts(const ZVConfinedTree &tree, const QByteArray &relative,
                                                          const QString &path, const struct stat &st,
                                                          quint32 scanGeneration)
{
    const platform::FileStamp stamp = platform::FileStamp::of(st);
    RecordShard &shard = recordsOf(tree).shardOf(relative);
    const auto factsOf = [scanGeneration](FileRecord &record) {
        if (scanGeneration != 0)
            record.scanGeneration = scanGeneration;
        return PhotoFacts{record.image, record.mediaId, record.albumId};
    };
    {
        QMutexLocker lock(&shard.mutex);
        FileRecord &record = recordFor(shard.records, relative, path, stamp);
        if (record.probed)
            return factsOf(record);
    }
    ZVMediaProbe::ImageInfo image;
    // A regular file only, as every read of the phone's files; the facts are
    // read at offsets, which the descriptor's non-blocking flag leaves alone,
    // so it is not cleared (two calls a photo on a scan of thousands).
    struct stat opened = {};
    const ZVConfinedTree::Fd fd = tree.open(relative, O_RDONLY | O_NONBLOCK);
    if (fd.isValid() && ::fstat(fd.get(), &opened) == 0 && S_ISREG(opened.st_mode))
        image = ZVMediaProbe::imageInfo(fd.get(), qint64(opened.st_size), descriptorPath(fd));
    QMutexLocker lock(&shard.mutex);
    FileRecord &record = recordFor(shard.records, relative, path, stamp);
    record.image = image;
    record.probed = true;
    return factsOf(record);
}

ZVMediaProbe::AudioInfo ZVSimulatedPhone::probedAudio(const ZVConfinedTree &tree, const QByteArray &relative,
                                                      const QString &path, const struct stat &st)
{
    const platform::FileStamp stamp = platform::FileStamp::of(st);
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_audioCache.constFind(path);
        if (it != m_audioCache.cend() && it->stamp == stamp)
            return it->audio;
    }
    AudioCacheEntry entry;
    entry.stamp = stamp;
    struct stat opened = {};
    const ZVConfinedTree::Fd fd = openRegular(tree, relative, &opened);
    if (fd.isValid())
        entry.audio = ZVMediaProbe::audioInfo(descriptorPath(fd));
    QMutexLocker lock(&m_mutex);
    m_audioCache.insert(path, entry);
    return entry.audio;
}

ZVVideoMedia::Info ZVSimulatedPhone::probedVideo(const ZVConfinedTree &tree, const QByteArray &relative,
                                                 const QString &path, qint64 size, qint64 modifiedMs)
{
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_videoCache.constFind(path);
        if (it != m_videoCache.cend() && it->size == size && it->modifiedMs == modifiedMs)
            return it->video;
    }
    VideoCacheEntry entry;
    entry.size = size;
    entry.modifiedMs = modifiedMs;
    struct stat st = {};
    const ZVConfinedTree::Fd fd = openRegular(tree, relative, &st);
    if (fd.isValid())
        entry.video = ZVVideoMedia::info(descriptorPath(fd));
    QMutexLocker lock(&m_mutex);
    m_videoCache.insert(path, entry);
    return entry.video;
}

ZVFilePtr ZVSimulatedPhone::makeFile(const ZVConfinedTree &tree, const QByteArray &relative, const QString &path,
                                     const struct stat &st, quint32 scanGeneration)
{
    const QString ext = pathExtension(path);
    const qint64 modifiedMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    const qint64 changedMs = qint64(st.st_ctim.tv_sec) * 1000 + st.st_ctim.tv_nsec / 1000000;
    ZVFilePtr file;
    if (S_ISDIR(st.st_mode)) {
        file = std::make_shared<ZVDirectoryFile>(path);
    } else if (ZVFile::isSupportedImageExt(ext)) {
        auto photo = std::make_shared<ZVImageFile>(path);
        const PhotoFacts facts = photoFacts(tree, relative, path, st, scanGeneration);
        photo->setMediaId(facts.mediaId);
        photo->setAlbumId(facts.albumId);
        photo->setWidth(facts.image.width);
        photo->setHeight(facts.image.height);
        photo->setRotateAngle(facts.image.orientation);
        photo->setDateTaken(facts.image.dateTakenMs);
        file = photo;
    } else if (ZVFile::isSupportedVideoExt(ext)) {
        auto video = std::make_shared<ZVVideoFile>(path);
        video->setMediaId(mediaIdForPath(path));
        video->setAlbumId(mediaIdForPath(stringByDeletingLastPathComponent(path)));
        const ZVVideoMedia::Info info = probedVideo(tree, relative, path, st.st_size, modifiedMs);
        video->setWidth(info.width);
        video->setHeight(info.height);
        video->setDuration(info.duration);
        file = video;
    } else if (ZVFile::isSupportedAudioExt(ext)) {
        auto song = std::make_shared<ZVAudioFile>(path);
        const ZVMediaProbe::AudioInfo info = probedAudio(tree, relative, path, st);
        song->setMediaId(mediaIdForPath(path));
        song->setTitle(info.title.isEmpty() ? QFileInfo(lastPathComponent(path)).completeBaseName() : info.title);
        song->setArtist(info.artist);
        song->setAlbumName(info.album);
        song->setAlbumId(mediaIdForPath(QStringLiteral("album:") + info.album));
        song->setGenre(info.genre);
        song->setComment(info.comment);
        song->setCodec(ext.toLower());
        song->setYear(info.year);
        song->setTrack(info.track);
        song->setBitRate(info.bitRate);
        song->setSampleRate(info.sampleRate);
        song->setChannels(info.channels);
        song->setDuration(info.duration);
        file = song;
    } else {
        file = std::make_shared<ZVFile>(path);
    }
    file->setSize(S_ISDIR(st.st_mode) ? 0 : qint64(st.st_size));
    // Created is the earlier of the change and modification times; when that
    // is the modification time both fields share one date.
    const QDateTime modified = platform::LocalZone::fromMSecsSinceEpoch(modifiedMs);
    file->setModifiedDate(modified);
    file->setCreatedDate(changedMs < modifiedMs ? platform::LocalZone::fromMSecsSinceEpoch(changedMs) : modified);
    file->setMimeType(ZVFile::mimeTypeForExtension(ext));
    file->setRelativePathToSDCard(ZVDeviceClient::relativePathToSDCardForPath(path, ZVPhoneFolder::SDCardPath));
    return file;
}

ZVFilePtr ZVSimulatedPhone::fileAtPath(const QString &path, Error *error)
{
    Place where;
    if (!place(path, &where, error))
        return nullptr;
    struct stat st = {};
    if (!where.tree->stat(where.relative, &st)) {
        setError(error, ZVDeviceError::NotFound, path);
        return nullptr;
    }
    ZVFilePtr file = makeFile(*where.tree, where.relative, where.path, st);
    if (std::dynamic_pointer_cast<ZVVisualFile>(file))
        applyRecord(file, m_metaDataRecords.value(metaDataKeyForPath(file->path())));
    return file;
}

ZVFileList ZVSimulatedPhone::filesInDirectory(const QString &path, Error *error)
{
    Place where;
    if (!place(path, &where, error))
        return {};
    QList<ZVConfinedTree::Entry> entries;
    if (!where.tree->list(where.relative, &entries)) {
        setError(error, errno == ENOTDIR ? ZVDeviceError::InvalidName : ZVDeviceError::NotFound, path);
        return {};
    }
    ZVFileList files;
    const QMap<QString, QVariantMap> meta = readMetaData();
    for (const ZVConfinedTree::Entry &entry : std::as_const(entries)) {
        if (entry.text.startsWith(TemporaryPrefix))
            continue;
        ZVFilePtr file = makeFile(*where.tree, ZVConfinedTree::join(where.relative, entry.name),
                                  stringByAppendingPathComponent(where.path, entry.text), entry.st);
        applyMetaData(file, meta);
        files.append(file);
    }
    return files;
}

bool ZVSimulatedPhone::statItem(const QString &path, ZVTransportEntry *entry, Error *error)
{
    Place where;
    if (!place(path, &where, error))
        return false;
    struct stat st = {};
    if (!where.tree->stat(where.relative, &st)) {
        setError(error, ZVDeviceError::NotFound, path);
        return false;
    }
    entry->path = where.path;
    entry->isDirectory = S_ISDIR(st.st_mode);
    entry->size = entry->isDirectory ? 0 : qint64(st.st_size);
    return true;
}

QList<ZVTransportEntry> ZVSimulatedPhone::entriesInDirectory(const QString &path, Error *error)
{
    Place where;
    if (!place(path, &where, error))
        return {};
    QList<ZVConfinedTree::Entry> listed;
    where.tree->list(where.relative, &listed);
    QList<ZVTransportEntry> entries;
    for (const ZVConfinedTree::Entry &entry : std::as_const(listed)) {
        if (entry.text.startsWith(TemporaryPrefix))
            continue;
        const bool isDirectory = S_ISDIR(entry.st.st_mode);
        entries.append({stringByAppendingPathComponent(where.path, entry.text), isDirectory,
                        isDirectory ? 0 : qint64(entry.st.st_size)});
    }
    return entries;
}

std::unique_ptr<ZVByteSource> ZVSimulatedPhone::openForReading(const QString &path, Error *error)
{
    Place where;
    struct stat st = {};
    ZVConfinedTree::Fd fd = openFileAt(path, &where, &st, error, OpenFailure::AsMet);
    if (!fd.isValid())
        return nullptr;
    return std::make_unique<LocalSource>(fd.release(), st, faults().slowBytesPerSecond);
}

std::unique_ptr<ZVByteSource> ZVSimulatedPhone::openFileItselfForReading(const QString &path, Error *error)
{
    Place where;
    struct stat st = {};
    ZVConfinedTree::Fd fd = openFileAt(path, &where, &st, error, OpenFailure::AsMet, true);
    if (!fd.isValid())
        return nullptr;
    return std::make_unique<LocalSource>(fd.release(), st, faults().slowBytesPerSecond);
}

std::unique_ptr<ZVByteSink> ZVSimulatedPhone::openForWriting(const QString &path, bool replace,
                                                             const QDateTime &modified, Error *error)
{
    Place where;
    if (!place(path, &where, error) || refuseProtected(where.path, error) || refuseReadOnly(where.path, error))
        return nullptr;
    return PhoneSink::open(*where.tree, where.relative, where.path, replace, modified, error);
}

bool ZVSimulatedPhone::makeDirectory(const QString &path, Error *error)
{
    Place where;
    if (!place(path, &where, error))
        return false;
    if (where.tree->nameTaken(where.relative)) {
        setError(error, ZVDeviceError::AlreadyExists, path);
        return false;
    }
    if (refuseProtected(where.path, error) || refuseReadOnly(where.path, error))
        return false;
    if (!where.tree->makePath(where.relative)) {
        setError(error, ZVDeviceError::IOFailure, path);
        return false;
    }
    return true;
}

bool ZVSimulatedPhone::removeItem(const QString &path, Error *error)
{
    Place where;
    if (!place(path, &where, error))
        return false;
    if (!where.tree->nameTaken(where.relative)) {
        setError(error, ZVDeviceError::NotFound, path);
        return false;
    }
    if (refuseReadOnly(where.path, error))
        return false;
    if (!where.tree->remove(where.relative)) {
        setError(error, ZVDeviceError::PermissionDenied, path);
        return false;
    }
    return true;
}

bool ZVSimulatedPhone::moveItem(const QString &from, const QString &to, Error *error)
{
    Place source;
    Place target;
    if (!place(from, &source, error) || !place(to, &target, error))
        return false;
    if (target.tree->nameTaken(target.relative)) {
        setError(error, ZVDeviceError::AlreadyExists, to);
        return false;
    }
    if (refuseReadOnly(source.path, error) || refuseReadOnly(target.path, error))
        return false;
    if (!ZVConfinedTree::rename(*source.tree, source.relative, *target.tree, target.relative)) {
        setError(error, errnoCode(), from);
        return false;
    }
    return true;
}

// Whether the name is taken, also by a link that leads nowhere or outside:
// nothing may be written over it.
bool ZVSimulatedPhone::itemExists(const QString &path)
{
    Place where;
    return place(path, &where, nullptr) && where.tree->nameTaken(where.relative);
}

unsigned ZVSimulatedPhone::itemTypeAt(const QString &path, Error *error)
{
    Place where;
    if (!place(path, &where, error))
        return 0;
    struct stat st = {};
    if (!where.tree->linkStat(where.relative, &st)) {
        setError(error, errno == ENOENT || errno == ENOTDIR ? qint64(ZVDeviceError::NotFound) : errnoCode(), path);
        return 0;
    }
    return unsigned(st.st_mode & S_IFMT);
}

int ZVSimulatedPhone::removeLeftoverTemporaries()
{
    // A storage that takes no writes keeps its leftovers too: they go once
    // it takes writes again.
    QList<const ZVConfinedTree *> trees;
    if (!refuseReadOnly(ZVPhoneFolder::InternalStoragePath, nullptr))
        trees.append(&m_storage);
    if (m_folder.hasSDCard() && !refuseReadOnly(ZVPhoneFolder::SDCardPath, nullptr))
        trees.append(&m_sdcard);
    int removed = 0;
    for (const ZVConfinedTree *tree : trees) {
        // Only where a photo sync writes: the folders that hold photos, the
        // sync's own among them (hidden folders too, which it syncs as well).
        // A file elsewhere that only looks like a temporary is the user's.
        // The temporaries are gathered first and removed after the walk,
        // each in its own folder.
        QList<QByteArray> found;
        QList<QByteArray> asides;
        QSet<QByteArray> photoFolders;
        const auto folderOf = [](const QByteArray &relative) {
            const qsizetype slash = relative.lastIndexOf('/');
            return slash < 0 ? QByteArray() : relative.left(slash);
        };
        tree->walk({},
                   [&](const QByteArray &relative, QByteArrayView name, const struct stat &st) {
                       if (platform::FilePlacement::isAsideName(name))
                           asides.append(relative);
                       if (!S_ISREG(st.st_mode))
                           return true;
                       if (ZVLocalFileSink::isTemporaryName(name))
                           found.append(relative);
                       else if (ZVFile::isPhotoSyncFileName(ZVConfinedTree::decodeName(name)))
                           photoFolders.insert(folderOf(relative));
                       return true;
                   },
                   {});
        for (const QByteArray &relative : std::as_const(found)) {
            if (!photoFolders.contains(folderOf(relative)))
                continue;
            QByteArray leaf;
            const ZVConfinedTree::Fd folder = tree->openParent(relative, &leaf);
            if (folder.isValid() && ZVLocalFileSink::removeIfUnheld(folder.get(), leaf))
                ++removed;
        }
        // What a stopped move set aside goes back to its name.
        for (const QByteArray &relative : std::as_const(asides)) {
            QByteArray leaf;
            const ZVConfinedTree::Fd folder = tree->openParent(relative, &leaf);
            if (folder.isValid())
                platform::FilePlacement::recoverAside(folder.get(), leaf);
        }
    }
    return removed;
}

ZVFileList ZVSimulatedPhone::scanMediaLibrary(ZVMediaKind kind, Error *error, const std::function<bool()> &cancelled)
{
    ZVFileList result;
    const bool scanned = scanMediaLibraryInBlocks(kind, error, cancelled, [&result](ZVFileList &block) {
        if (result.isEmpty())
            result = std::move(block);
        else
            result.append(std::move(block));
    });
    return scanned ? result : ZVFileList();
}

bool ZVSimulatedPhone::scanMediaLibraryInBlocks(ZVMediaKind kind, Error *error, const std::function<bool()> &cancelled,
                                                const MediaBlockHandler &take)
{
    // A photo scan marks each photo's record with a generation of its own.
    // It counts from the start: a caller hashes the scan's photos block by
    // block while the scan goes on, and each photo's mark is the version the
    // scan listed. A scan that does not list the phone whole leaves no
    // generation that counts.
    quint32 generation = 0;
    if (kind == ZVMediaKind::Image) {
        QMutexLocker lock(&m_generationMutex);
        generation = ++m_lastGenerationUsed;
        if (generation == 0)
            generation = ++m_lastGenerationUsed;
        m_scanGeneration = generation;
    }
    bool listedWhole = false;
    const auto forgetGeneration = qScopeGuard([&] {
        if (generation == 0 || listedWhole)
            return;
        quint32 expected = generation;
        m_scanGeneration.compare_exchange_strong(expected, 0);
    });
    const QMap<QString, QVariantMap> meta = readMetaData();
    QList<std::pair<const ZVConfinedTree *, QString>> roots{{&m_storage, ZVPhoneFolder::InternalStoragePath}};
    if (m_folder.hasSDCard())
        roots.append({&m_sdcard, ZVPhoneFolder::SDCardPath});
    // Files the walk found, in blocks: each is made on one of a few threads
    // (reading a photo's size and date opens it; making it on the walk's
    // thread was a quarter of a large scan), and the block is handed on in
    // the walk's order. The files live only until the caller has taken them.
    struct Found
    {
        QByteArray relative;
        QString path;
        struct stat st;
    };
    constexpr size_t FoundBlock = 4096;
    std::vector<Found> found;
    std::vector<ZVFilePtr> made;
    std::atomic<bool> stopped{false};
    const auto makeFound = [&](const ZVConfinedTree &tree) {
        made.assign(found.size(), nullptr);
        platform::Dispatch::apply(found.size(), 64, [&](size_t from, size_t to) {
            const platform::LocalZone::Batch sameZoneHere;
            for (size_t i = from; i < to && !stopped.load(std::memory_order_relaxed); ++i) {
                if (cancelled && cancelled()) {
                    stopped = true;
                    break;
                }
                if (!S_ISREG(found[i].st.st_mode)) {
                    made[i] = ZVOtherKind::item(found[i].path, ZVOtherKind::ofMode(found[i].st.st_mode));
                    continue;
                }
                made[i] = makeFile(tree, found[i].relative, found[i].path, found[i].st, generation);
                applyMetaData(made[i], meta);
            }
        });
        if (!stopped && !found.empty()) {
            ZVFileList block;
            block.reserve(qsizetype(made.size()));
            for (ZVFilePtr &file : made)
                block.append(std::move(file));
            take(block);
        }
        found.clear();
        made.clear();
        return !stopped;
    };
    for (const auto &[tree, root] : roots) {
        // Folders marked with .nomedia stay out of the media library, as on a
        // phone, and so do hidden folders and the system's own Android folder.
        const auto enter = [tree = tree](const QByteArray &folder) {
            return folder != "Android" && !folder.mid(folder.lastIndexOf('/') + 1).startsWith('.') &&
                   !tree->nameTaken(ZVConfinedTree::join(folder, ".nomedia"));
        };
        const auto visit = [&, tree = tree, root = root](const QByteArray &relative, QByteArrayView name,
                                                         const struct stat &st) {
            if (cancelled && cancelled())
                return false;
            if (name.startsWith('.'))
                return true;
            // A photo sync owns regular files only; anything else at a
            // photo's name (a folder, a link, a pipe …) is listed as what it
            // is, never followed nor opened, so the sync sees the clash.
            if (!S_ISREG(st.st_mode) && kind != ZVMediaKind::Image)
                return true;
            // The extension is all that decides, read off the name's bytes
            // before any path is made ("." is never part of another
            // character).
            const qsizetype dot = name.lastIndexOf('.');
            const QString ext = dot <= 0 ? QString() : ZVConfinedTree::decodeName(name.sliced(dot + 1));
            bool wanted = false;
            switch (kind) {
            case ZVMediaKind::Visual:
                wanted = ZVFile::isSupportedImageExt(ext) || ZVFile::isSupportedVideoExt(ext);
                break;
            case ZVMediaKind::Image:
                wanted = ZVFile::isSupportedImageExt(ext);
                break;
            case ZVMediaKind::Audio:
                wanted = ZVFile::isSupportedAudioExt(ext);
                break;
            }
            if (!wanted)
                return true;
            // The walk's paths are plain names joined by "/": the phone path
            // is the root's followed by them.
            const QString below = ZVConfinedTree::decodeName(relative);
            QString path;
            path.reserve(root.size() + 1 + below.size());
            path.append(root).append(QLatin1Char('/')).append(below);
            found.push_back(Found{relative, std::move(path), st});
            return found.size() < FoundBlock || makeFound(*tree);
        };
        // A scan that could not look everywhere is no list of the phone's
        // media: a photo sync would take what it missed for deleted.
        bool complete = true;
        QByteArray unread;
        if (!tree->walk({}, visit, enter, &complete, &unread)) {
            setError(error, ZVDeviceError::Cancelled, root);
            return false;
        }
        if (!complete) {
            // The folder that could not be read is named, so the user knows
            // which one to put right.
            const QString below = ZVConfinedTree::decodeName(unread);
            setError(error, ZVDeviceError::PermissionDenied, below.isEmpty() ? root : root + QLatin1Char('/') + below);
            return false;
        }
        if (!makeFound(*tree)) {
            setError(error, ZVDeviceError::Cancelled, root);
            return false;
        }
    }
    listedWhole = true;
    return true;
}

QVariantMap ZVSimulatedPhone::exifOfFile(const QString &path, Error *error)
{
    Place where;
    struct stat st = {};
    const ZVConfinedTree::Fd fd = openFileAt(path, &where, &st, error, OpenFailure::NotFound);
    if (!fd.isValid())
        return {};
    return ZVMediaProbe::exif(descriptorPath(fd));
}

QImage ZVSimulatedPhone::thumbnailOfFile(const QString &path, const QSize &maxSize, Error *error)
{
    Place where;
    struct stat st = {};
    ZVConfinedTree::Fd fd = openFileAt(path, &where, &st, error, OpenFailure::NotFound);
    if (!fd.isValid())
        return {};
    // Videos have their poster frame in the folder's .thumbnails, as the
    // phone's media scanner leaves it.
    const QString name = lastPathComponent(where.path);
    if (ZVFile::isSupportedVideoExt(pathExtension(name))) {
        const qsizetype slash = where.relative.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray() : where.relative.left(slash);
        const QByteArray poster = ZVConfinedTree::join(
            folder, ".thumbnails/" + ZVConfinedTree::encodeName(QFileInfo(name).completeBaseName()) + ".jpg");
        fd = openRegular(*where.tree, poster, &st);
        if (!fd.isValid())
            return {};
    }
    QImageReader reader(descriptorPath(fd));
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxSize.width() || size.height() > maxSize.height()))
        reader.setScaledSize(size.scaled(maxSize, Qt::KeepAspectRatio));
    return reader.read();
}

QByteArray ZVSimulatedPhone::artworkOfSong(const QString &path, Error *error)
{
    Place where;
    struct stat st = {};
    const ZVConfinedTree::Fd fd = openFileAt(path, &where, &st, error, OpenFailure::NotFound);
    if (!fd.isValid())
        return {};
    const QByteArray embedded = ZVAudioArtwork::embeddedPicture(descriptorPath(fd));
    if (!embedded.isEmpty())
        return embedded;
    // The scanner's fallback: a cover picture beside the song, read through
    // the confined tree like every other file of the phone.
    const qsizetype slash = where.relative.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : where.relative.left(slash);
    for (const QString &name : ZVAudioArtwork::coverFileNames()) {
        struct stat coverStat = {};
        const ZVConfinedTree::Fd cover =
            openRegular(*where.tree, ZVConfinedTree::join(folder, ZVConfinedTree::encodeName(name)), &coverStat);
        if (!cover.isValid() || coverStat.st_size > ZVAudioArtwork::MaximumPictureBytes)
            continue;
        QFile file(descriptorPath(cover));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return {};
}

bool ZVSimulatedPhone::updateMetaData(const QMap<QString, QVariantMap> &metaData, Error *error)
{
    const QString file = m_folder.path() + QLatin1Char('/') + ZVPhoneFolder::MetaDataFileName;
    QMap<QString, QString> keys;
    for (auto it = metaData.begin(); it != metaData.end(); ++it) {
        Place where;
        if (!place(it.key(), &where, error))
            return false;
        keys.insert(it.key(), metaDataKeyForPath(where.path));
    }
    // The values given replace those of the same name; the others stay.
    QMap<QString, QVariantMap> changes;
    for (auto it = metaData.begin(); it != metaData.end(); ++it) {
        QVariantMap &entry = changes[keys.value(it.key())];
        for (auto value = it.value().begin(); value != it.value().end(); ++value)
            entry.insert(value.key(), value.value());
    }
    QMutexLocker lock(&m_mutex);
    if (!m_metaDataRecords.update(changes, {})) {
        setError(error, ZVDeviceError::IOFailure, file);
        return false;
    }
    return true;
}

QVariantMap ZVSimulatedPhone::photoSyncState(const QString &computer, Error *error)
{
    if (computer.isEmpty()) {
        setError(error, ZVDeviceError::InvalidName);
        return {};
    }
    QMutexLocker lock(&m_mutex);
    return m_folder.photoSyncStates().value(computer).toMap();
}

bool ZVSimulatedPhone::updatePhotoSyncState(const QString &computer, const QVariantMap &changes, Error *error)
{
    if (computer.isEmpty()) {
        setError(error, ZVDeviceError::InvalidName);
        return false;
    }
    QMutexLocker lock(&m_mutex);
    // A sync's end (and every other change of this state) follows the
    // metadata it wrote: those records reach the disk first.
    if (!m_metaDataRecords.flush()) {
        setError(error, ZVDeviceError::IOFailure, m_folder.path() + QLatin1Char('/') + ZVPhoneFolder::MetaDataFileName);
        return false;
    }
    QVariantMap all = m_folder.photoSyncStates();
    QVariantMap state = all.value(computer).toMap();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        state.insert(it.key(), it.value());
    all.insert(computer, state);
    const QString file = m_folder.path() + QLatin1Char('/') + ZVPhoneFolder::PhotoSyncFileName;
    if (!ZVPhoneFolder::writeJson(file, all, error)) {
        if (error && !*error)
            setError(error, ZVDeviceError::IOFailure, file);
        return false;
    }
    return true;
}

QString ZVSimulatedPhone::identityHashOfFile(const QString &path, Error *error)
{
    Place where;
    if (!place(path, &where, error))
        return {};
    // A rerun asks again for every photo: one whose stamp is unchanged is not
    // read again. Right after a photo scan the version it listed stands for
    // the file once, so the hash matches the version listed and the file is
    // not looked up a second time; later asks look at the file itself.
    RecordShard &shard = recordsOf(*where.tree).shardOf(where.relative);
    {
        QMutexLocker lock(&shard.mutex);
        const quint32 scanGeneration = m_scanGeneration.load();
        const auto listed = shard.records.find(where.relative);
        if (listed != shard.records.end() && scanGeneration != 0 && listed->scanGeneration == scanGeneration) {
            listed->scanGeneration = 0;
            if (listed->hashed)
                return hashText(listed->hash);
        }
    }
    struct stat st = {};
    if (where.tree->stat(where.relative, &st) && S_ISREG(st.st_mode)) {
        QMutexLocker lock(&shard.mutex);
        const auto kept = shard.records.constFind(where.relative);
        if (kept != shard.records.cend() && kept->hashed && kept->stamp == platform::FileStamp::of(st))
            return hashText(kept->hash);
    }
    const qint64 readStartNs = platform::Clock::currentMSecsSinceEpoch() * 1'000'000;
    const ZVConfinedTree::Fd fd = openFileAt(path, &where, &st, error, OpenFailure::AsMet);
    if (!fd.isValid())
        return {};
    std::array<quint8, 16> hash = {};
    if (!identityOfOpenFile(fd.get(), lastPathComponent(where.path), qint64(st.st_size), &hash)) {
        setError(error, errnoCode(), path);
        return {};
    }
    // Kept only when a change in the same clock tick as this read would have
    // changed the stamp too.
    const platform::FileStamp stamp = platform::FileStamp::of(st);
    if (stamp.settledAt(readStartNs)) {
        QMutexLocker lock(&shard.mutex);
        FileRecord &record = recordFor(shard.records, where.relative, where.path, stamp);
        record.hash = hash;
        record.hashed = true;
    }
    return hashText(hash);
}

bool ZVSimulatedPhone::moveToTrash(const QString &path, Error *error)
{
    return trashItem(path, nullptr, error);
}

bool ZVSimulatedPhone::trashItem(const QString &path, Trashed *trashed, Error *error,
                                 const platform::FilePlacement::Judge &judge)
{
    Place where;
    if (!place(path, &where, error))
        return false;
    if (where.relative.isEmpty() || !where.tree->nameTaken(where.relative)) {
        setError(error, where.relative.isEmpty() ? ZVDeviceError::PermissionDenied : ZVDeviceError::NotFound, path);
        return false;
    }
    if (refuseReadOnly(where.path, error))
        return false;
    const QString id = stringWithNewUUID();
    const QByteArray leaf = where.relative.mid(where.relative.lastIndexOf('/') + 1);
    const QByteArray target = ZVConfinedTree::encodeName(id) + '/' + leaf;
    QMutexLocker lock(&m_mutex);
    // A trash that takes nothing is named, with the system's reason: the
    // photo stays where it is, and the user can mend the trash.
    if (const int made = platform::FolderMaker::makePath(m_folder.trashPath()); made != 0) {
        if (error)
            *error = ZVPhoneTrashError::refused(m_folder.trashPath(), made);
        return false;
    }
    if (!m_trash.makePath(ZVConfinedTree::encodeName(id))) {
        if (error)
            *error = ZVPhoneTrashError::refused(m_folder.trashPath(), errno);
        return false;
    }
    // The record first: an item in the trash always knows where it came from.
    // The photo's star and rotation go with it, so a later file of the same
    // name does not take them over.
    const QString metaDataKey = metaDataKeyForPath(where.path);
    const QMap<QString, QVariantMap> metaData = readMetaData();
    QVariantMap items = trashItemsWithoutEmptyEntries();
    QVariantMap item{{QStringLiteral("path"), where.path},
                     {QStringLiteral("dateTrashed"), QDateTime::currentSecsSinceEpoch()}};
    if (metaData.contains(metaDataKey))
        item.insert(QStringLiteral("metaData"), metaData.value(metaDataKey));
    items.insert(id, item);
    const QString record = m_folder.path() + QLatin1Char('/') + ZVPhoneFolder::TrashFileName;
    platform::Error recordError;
    if (!ZVPhoneFolder::writeJson(record, items, &recordError)) {
        m_trash.remove(ZVConfinedTree::encodeName(id));
        if (error)
            *error = ZVPhoneTrashError::refused(record, int(recordError.code()));
        return false;
    }
    if (const platform::FilePlacement::MoveResult moved =
            ZVConfinedTree::rename(*where.tree, where.relative, m_trash, target, judge);
        !moved) {
        errno = moved.error;
        const qint64 code = errnoCode();
        items.remove(id);
        ZVPhoneFolder::writeJson(record, items);
        m_trash.remove(ZVConfinedTree::encodeName(id));
        setError(error, code, path);
        return false;
    }
    if (metaData.contains(metaDataKey))
        m_metaDataRecords.update({}, {metaDataKey});
    ZVPhoneWrites::note(m_folder.trashPath());
    ZVPhoneWrites::note(where.tree->root());
    if (trashed) {
        trashed->id = id;
        trashed->relative = target;
        if (metaData.contains(metaDataKey))
            trashed->metaData = {{metaDataKey, metaData.value(metaDataKey)}};
    }
    return true;
}

QVariantMap ZVSimulatedPhone::trashItemsWithoutEmptyEntries() const
{
    QVariantMap items = m_folder.trashItems();
    const qint64 settled = QDateTime::currentSecsSinceEpoch() - 60;
    for (auto it = items.begin(); it != items.end();) {
        const QVariantMap item = it.value().toMap();
        if (!isSafeFileName(it.key()) || item.value(QStringLiteral("dateTrashed")).toLongLong() > settled) {
            ++it;
            continue;
        }
        // Only what is surely empty: a folder that cannot be read, or that
        // holds anything at all (a link, a pipe), may be the item.
        const QByteArray folder = QFile::encodeName(m_folder.trashPath() + QLatin1Char('/') + it.key());
        struct stat st = {};
        bool empty = false;
        if (::lstat(folder.constData(), &st) != 0) {
            empty = errno == ENOENT;
        } else if (S_ISDIR(st.st_mode)) {
            if (DIR *dir = ::opendir(folder.constData())) {
                empty = true;
                while (const dirent *entry = ::readdir(dir))
                    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                        empty = false;
                ::closedir(dir);
            }
        }
        if (!empty) {
            ++it;
            continue;
        }
        qCInfo(lcZorvia) << "dropping a trash entry that holds nothing:" << it.key()
                         << item.value(QStringLiteral("path")).toString();
        // rmdir: a folder something was written into meanwhile stays.
        ::rmdir(folder.constData());
        it = items.erase(it);
    }
    return items;
}

void ZVSimulatedPhone::forgetTrashed(const Trashed &trashed)
{
    QMutexLocker lock(&m_mutex);
    m_trash.remove(ZVConfinedTree::encodeName(trashed.id));
    QVariantMap items = trashItemsWithoutEmptyEntries();
    items.remove(trashed.id);
    ZVPhoneFolder::writeJson(m_folder.path() + QLatin1Char('/') + ZVPhoneFolder::TrashFileName, items);
    // The star and rotation stay with the name, as they did before the move.
    if (!trashed.metaData.isEmpty())
        m_metaDataRecords.update(trashed.metaData, {});
    ZVPhoneWrites::note(m_folder.trashPath());
}

bool ZVSimulatedPhone::moveAsideIntoTrash(const QString &path, const QString &keptCopy, const QString &expectedIdentity,
                                          Error *error)
{
    Place where;
    if (!place(path, &where, error))
        return false;
    if (where.relative.isEmpty()) {
        setError(error, ZVDeviceError::PermissionDenied, path);
        return false;
    }
    if (!where.tree->nameTaken(where.relative))
        return true;
    // The copy that keeps the old bytes, opened before the move: what the
    // move takes is compared with it whole.
    struct stat keptStat = {};
    Place keptWhere;
    Error ignored;
    const ZVConfinedTree::Fd kept = keptCopy.isEmpty()
                                        ? ZVConfinedTree::Fd()
                                        : openFileAt(keptCopy, &keptWhere, &keptStat, &ignored, OpenFailure::NotFound);

    // Judged where nothing else writes, before it goes anywhere: what the
    // rename took, not what stood at the name when someone last looked. A
    // folder, a link or a fifo is not the sync's to trash; a file saved since
    // the caller looked (another identity, or the same identity with other
    // bytes than the kept copy) is not the version to replace. Either goes
    // back to its name.
    const QString name = lastPathComponent(where.path);
    bool otherKind = false;
    bool unexpected = false;
    bool sameAsKept = false;
    const auto judge = [&](const platform::FilePlacement::Aside &aside) {
        ZVPlacementHook::call(ZVPlacementMoment::AfterSetAside, where.path);
        if (!S_ISREG(aside.st.st_mode)) {
            otherKind = true;
            return false;
        }
        const ZVConfinedTree::Fd taken(
            ::openat(aside.dir, aside.hidden.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        std::array<quint8, 16> identity = {};
        if (!expectedIdentity.isEmpty() &&
            (!taken.isValid() || !identityOfOpenFile(taken.get(), name, qint64(aside.st.st_size), &identity) ||
             hashText(identity).compare(expectedIdentity, Qt::CaseInsensitive) != 0)) {
            unexpected = true;
            return false;
        }
        sameAsKept = kept.isValid() && taken.isValid() && ZVByteSource::holdSameBytes(taken.get(), kept.get());
        if (!expectedIdentity.isEmpty() && kept.isValid() && !sameAsKept) {
            unexpected = true;
            return false;
        }
        return true;
    };
    Trashed trashed;
    Error moved;
    if (!trashItem(path, &trashed, &moved, judge)) {
        if (otherKind || unexpected) {
            qCInfo(lcZorvia) << "another item than the one to replace stood at" << where.path << "and stays";
            setError(error, otherKind ? ZVDeviceError::NameTakenByOtherKind : ZVDeviceError::AlreadyExists, where.path);
            return false;
        }
        // What went meanwhile leaves the name free.
        if (moved.code() == ZVDeviceError::NotFound && !where.tree->nameTaken(where.relative))
            return true;
        if (error)
            *error = moved;
        return false;
    }
    // A version whose whole content the kept copy holds needs no second copy.
    if (sameAsKept)
        forgetTrashed(trashed);
    return true;
}

namespace {

// The sync writes a photo and its star-and-rotation record within one
// moment: each is marked under a key of its own, so a change of one never
// spends the other's mark.
QString metaDataMarkKey(const QString &path)
{
    return QLatin1Char('\x01') + path;
}

} // namespace

void ZVSimulatedPhone::markSyncChange(const QString &path)
{
    const QString clean = standardizedPath(path);
    if (clean.isEmpty())
        return;
    const qint64 now = QDeadlineTimer::current().deadline();
    QMutexLocker lock(&m_syncMarkMutex);
    // Expired marks go as new ones come, so the table stays small.
    for (auto it = m_syncMarks.begin(); it != m_syncMarks.end();)
        it = it.value() < now ? m_syncMarks.erase(it) : std::next(it);
    m_syncMarks.insert(clean, now + SyncMarkMs);
    m_syncMarks.insert(metaDataMarkKey(clean), now + SyncMarkMs);
}

bool ZVSimulatedPhone::takeSyncMark(const QString &path)
{
    QMutexLocker lock(&m_syncMarkMutex);
    const auto it = m_syncMarks.find(path);
    if (it == m_syncMarks.end())
        return false;
    const bool live = it.value() >= QDeadlineTimer::current().deadline();
    m_syncMarks.erase(it);
    return live;
}

namespace {

QString clipboardFilePath(const QString &phoneFolder)
{
    return phoneFolder + QLatin1Char('/') + ZVPhoneFolder::ClipboardFileName;
}

QList<ZVClipboard> readClipboardFile(const QString &phoneFolder)
{
    QFile file(clipboardFilePath(phoneFolder));
    QList<ZVClipboard> entries;
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QVariantList list = QJsonDocument::fromJson(file.readAll()).toVariant().toList();
    for (const QVariant &item : list) {
        const QVariantMap map = item.toMap();
        ZVClipboard entry;
        entry.setStringContent(map.value(QStringLiteral("text")).toString());
        entry.setMstimestamp(map.value(QStringLiteral("timestamp")).toLongLong());
        entries.append(entry);
    }
    return entries;
}

bool writeClipboardFile(const QString &phoneFolder, const QList<ZVClipboard> &entries, Error *error)
{
    QVariantList list;
    for (const ZVClipboard &entry : entries)
        list.append(QVariantMap{{QStringLiteral("text"), entry.stringContent()},
                                {QStringLiteral("timestamp"), entry.mstimestamp()}});
    if (!ZVPhoneFolder::writeJson(clipboardFilePath(phoneFolder), list)) {
        setError(error, ZVDeviceError::IOFailure);
        return false;
    }
    return true;
}

bool sameClipboardEntry(const ZVClipboard &a, const ZVClipboard &b)
{
    return a.mstimestamp() == b.mstimestamp() && a.stringContent() == b.stringContent();
}

} // namespace

QList<ZVClipboardPtr> ZVSimulatedPhone::clipboardEntries(Error *error)
{
    Q_UNUSED(error);
    QList<ZVClipboardPtr> entries;
    for (const ZVClipboard &entry : readClipboardFile(m_folder.path()))
        entries.append(std::make_shared<ZVClipboard>(entry));
    return entries;
}

bool ZVSimulatedPhone::postClipboard(const ZVClipboard &entry, Error *error)
{
    QMutexLocker lock(&m_mutex);
    QList<ZVClipboard> entries = readClipboardFile(m_folder.path());
    ZVClipboard stamped = entry;
    // A record that carries no time of its own is stamped as the phone takes it.
    if (stamped.mstimestamp() <= 0)
        stamped.setMstimestamp(QDateTime::currentMSecsSinceEpoch());
    entries.prepend(stamped);
    return writeClipboardFile(m_folder.path(), entries, error);
}

bool ZVSimulatedPhone::deleteClipboards(const QList<ZVClipboard> &doomed, Error *error)
{
    QMutexLocker lock(&m_mutex);
    QList<ZVClipboard> kept;
    for (const ZVClipboard &entry : readClipboardFile(m_folder.path())) {
        const bool matches = std::any_of(doomed.begin(), doomed.end(),
                                         [&entry](const ZVClipboard &d) { return sameClipboardEntry(entry, d); });
        if (!matches)
            kept.append(entry);
    }
    return writeClipboardFile(m_folder.path(), kept, error);
}

bool ZVSimulatedPhone::clearClipboard(Error *error)
{
    QMutexLocker lock(&m_mutex);
    return writeClipboardFile(m_folder.path(), {}, error);
}

bool ZVSimulatedPhone::copyTextOnPhone(const QString &phoneFolder, const QString &text, Error *error)
{
    QList<ZVClipboard> entries = readClipboardFile(phoneFolder);
    ZVClipboard entry;
    entry.setStringContent(text);
    entry.setMstimestamp(QDateTime::currentMSecsSinceEpoch());
    entries.prepend(entry);
    return writeClipboardFile(phoneFolder, entries, error);
}

int ZVSimulatedPhone::addChangeListener(ChangeHandler handler)
{
    QMutexLocker lock(&m_listenerMutex);
    const int token = m_nextToken++;
    m_listeners.insert(token, std::move(handler));
    if (!m_watcher)
        startWatching();
    return token;
}

void ZVSimulatedPhone::removeChangeListener(int token)
{
    QMutexLocker lock(&m_listenerMutex);
    m_listeners.remove(token);
}

void ZVSimulatedPhone::dispatch(const ZVTransportChanges &changes)
{
    if (changes.isEmpty())
        return;
    QList<ChangeHandler> handlers;
    {
        QMutexLocker lock(&m_listenerMutex);
        handlers = m_listeners.values();
    }
    for (const ChangeHandler &handler : handlers)
        handler(changes);
}

void ZVSimulatedPhone::startWatching()
{
    m_lastMetaData = m_metaDataRecords.readChanges().records;
    m_lastHeartbeatLost = faults().heartbeatLost;
    std::weak_ptr<ZVSimulatedPhone> weak = weak_from_this();
    const QString phoneFolder = QFileInfo(m_folder.path()).absoluteFilePath();
    m_watcher = std::make_unique<ZVFolderWatcher>([weak, phoneFolder](const QList<ZVFolderWatcher::Event> &events) {
        auto self = weak.lock();
        if (!self)
            return;
        ZVTransportChanges changes;
        QSet<QString> attributesOnly;
        bool infoChanged = false;
        bool metaDataChanged = false;
        for (const ZVFolderWatcher::Event &event : events) {
            const QString parent = QFileInfo(event.path).absolutePath();
            if (parent == phoneFolder) {
                const QString name = QFileInfo(event.path).fileName();
                if (name == ZVPhoneFolder::MetaDataFileName || name == ZVPhoneFolder::MetaDataJournalFileName) {
                    metaDataChanged = true;
                } else if (name == ZVPhoneFolder::ClipboardFileName) {
                    changes.append({ZVTransportChange::ClipboardChanged, {}, false});
                } else if (name == ZVPhoneFolder::SDCardFolderName) {
                    if (event.kind != ZVFolderWatcher::Event::Deleted)
                        self->m_watcher->addPath(event.path, true);
                    infoChanged = true;
                } else if (name == ZVPhoneFolder::IdentityFileName || name == ZVPhoneFolder::ConnectionFileName) {
                    infoChanged = true;
                }
                continue;
            }
            const QString path = self->pathForLocalPath(event.path);
            if (path.isEmpty())
                continue;
            ZVTransportChange::Kind kind = ZVTransportChange::Created;
            if (event.kind == ZVFolderWatcher::Event::Deleted)
                kind = ZVTransportChange::Deleted;
            else if (event.kind == ZVFolderWatcher::Event::Modified)
                kind = ZVTransportChange::Modified;
            // What stands at the name now is no file at all (a link, a pipe,
            // a socket, a device; the link never followed): no media item
            // changed there, nor went, as the phone's media library sees it.
            // It is told as a folder's change is, which folder watchers see
            // and no photo listing or sync push takes for a photo's.
            struct stat now = {};
            const bool otherKind = ::lstat(QFile::encodeName(event.path).constData(), &now) == 0 &&
                                   !ZVOtherKind::ofMode(now.st_mode).isEmpty();
            changes.append({kind, path, event.isDirectory || otherKind, event.moved});
            if (event.attributesOnly)
                attributesOnly.insert(path);
        }
        if (metaDataChanged)
            changes.append(self->metaDataChanges());
        if (infoChanged) {
            const bool lost = self->faults().heartbeatLost;
            bool newlyLost = false;
            {
                QMutexLocker lock(&self->m_mutex);
                newlyLost = lost && !self->m_lastHeartbeatLost;
                self->m_lastHeartbeatLost = lost;
            }
            changes.append({newlyLost ? ZVTransportChange::HeartbeatLost : ZVTransportChange::InfoChanged, {}, false});
        }
        for (ZVTransportChange &change : changes) {
            if (change.path.isEmpty())
                continue;
            change.bySync = self->takeSyncMark(
                change.kind == ZVTransportChange::MetaDataModified ? metaDataMarkKey(change.path) : change.path);
            change.attributesOnly = attributesOnly.contains(change.path);
        }
        self->dispatch(changes);
    });
    m_watcher->setIgnoredPrefixes({TemporaryPrefix, QStringLiteral(".sdcard-ejected"), QStringLiteral(".")});
    m_watcher->addPath(m_folder.path(), false);
    m_watcher->addPath(m_folder.storagePath(), true);
    if (m_folder.hasSDCard())
        m_watcher->addPath(m_folder.sdcardPath(), true);
}

ZVTransportChanges ZVSimulatedPhone::metaDataChanges()
{
    const ZVPhoneMetaData::Changes read = m_metaDataRecords.readChanges();
    // A record that is there and differs from before is announced.
    ZVTransportChanges changes;
    QMutexLocker lock(&m_mutex);
    const QStringList keys = read.whole ? read.records.keys() : read.keys;
    for (const QString &key : keys) {
        const auto now = read.records.constFind(key);
        if (now != read.records.cend() && m_lastMetaData.value(key) != *now)
            changes.append({ZVTransportChange::MetaDataModified, pathForMetaDataKey(key), false});
    }
    if (read.whole) {
        m_lastMetaData = read.records;
    } else {
        for (const QString &key : keys) {
            const auto now = read.records.constFind(key);
            if (now != read.records.cend())
                m_lastMetaData.insert(key, *now);
            else
                m_lastMetaData.remove(key);
        }
    }
    return changes;
}

// ---- read-only storage ----

bool ZVSimulatedPhone::refuseProtected(const QString &path, Error *error)
{
    // The system's own folders (Android, LOST.DIR and what they hold) take
    // nothing new from a computer: a folder made there could be neither
    // renamed nor deleted afterwards.
    if (!isSystemPath(path))
        return false;
    setError(error, ZVDeviceError::PermissionDenied, path);
    return true;
}

bool ZVSimulatedPhone::refuseReadOnly(const QString &path, Error *error)
{
    // Read afresh on every write: writes are few next to reads, and the fault
    // must hold from the next call on, as the others do.
    const QVariantMap connection =
        ZVPhoneFolder::readJson(m_folder.path() + QLatin1Char('/') + ZVPhoneFolder::ConnectionFileName);
    const QString readOnly =
        connection.value(QStringLiteral("faults")).toMap().value(QStringLiteral("readOnly")).toString();
    const bool refused = readOnly == QStringLiteral("all") ||
                         (readOnly == QStringLiteral("sdcard") && isPathUnderRoot(path, ZVPhoneFolder::SDCardPath));
    if (refused)
        setError(error, ZVDeviceError::PermissionDenied, path);
    return refused;
}
