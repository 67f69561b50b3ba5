// Building sync files: from the Mac library, from image properties, and from
// and to the device framework's file objects.

#include "sync/ZVSyncFile.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSFileManager+MD5.h"
#include "Categories/NSImage+MetaData.h"
#include "Utils/ZVLogger.h"
#include "photos/data/ZVImageAlbum+VirtualAlbum.h"
#include "platform/Dispatch.h"
#include "platform/LocalZone.h"
#include "platform/Localization.h"
#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncKeyTable.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncOtherKind.h"
#include "sync/ZVSyncProbeCache.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVConfinedTree.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVFile.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVOtherKind.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSizeF>
#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const QString TakenDateKey = QStringLiteral("takenDate");
const QString SizeKey = QStringLiteral("size");
const QString ExifDateFormat = QStringLiteral("yyyy:MM:dd HH:mm:ss");

// The Mac library's folder of a file type: <Application Support>/DeviceCache/
// <Mac device UUID>/<type title>. Empty while the Mac device has no UUID, or
// one that is not a plain name, so no path is ever made outside DeviceCache.
QString macTypeFolder(qint64 type)
{
    ZVSyncMacDevice *mac = ZVSyncMacDevice::sharedInstance();
    if (mac->deviceLocalDirPath().isEmpty())
        return {};
    return QDir::cleanPath(mac->fileTypeLocalDirPathWithWithFileType(type));
}

// folder + "/" + relative, when the joined path stays inside the folder.
std::optional<QString> insideFolder(const QString &folder, const QString &relative)
{
    if (folder.isEmpty())
        return std::nullopt;
    const QString joined = QDir::cleanPath(folder + QLatin1Char('/') + relative);
    if (!NSStringZVPath::isPathUnderRoot(joined, folder) || joined == folder)
        return std::nullopt;
    return joined;
}

QString rootPathOf(const ZVDirectoryFilePtr &dir)
{
    return dir ? dir->path() : QString();
}

// The camera folder of the self-portrait and panorama rules: the parent of
// the self-portrait album.
QString cameraFolderUniPath()
{
    return NSStringZVPath::stringByDeletingLastPathComponent(ZVImageAlbumVirtualAlbum::selfTokenAlbumUniPath());
}

// Last component up to its last ".", lower-cased.
QString lowerBaseName(const QString &uniPath)
{
    const QString name = NSStringZVPath::lastPathComponent(uniPath);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)).toLower();
}

bool isInCamera(const QString &uniPath)
{
    return NSStringZVPath::isPathUnderRoot(uniPath, cameraFolderUniPath()) && uniPath != cameraFolderUniPath();
}

// Dates and size from the file's attributes.
void fillAttributes(ZVSyncFile &file, const QFileInfo &info)
{
    if (!info.exists())
        return;
    const QDateTime born = info.birthTime();
    file.setCreatedDate(born.isValid() ? born : info.lastModified());
    file.setModifiedDate(info.lastModified());
    file.setSize(info.size());
}

void fillImageInfo(ZVSyncFile &file, const QString &path)
{
    const std::optional<QVariantMap> info = ZVSyncFile::imageInfoWithPath(path);
    if (!info)
        return;
    if (info->contains(SizeKey)) {
        const QSizeF size = info->value(SizeKey).toSizeF();
        file.setVisualWidth(size.width());
        file.setVisualHeight(size.height());
    }
    if (info->contains(TakenDateKey))
        file.setTakenDate(info->value(TakenDateKey).toDateTime());
}

// Whether the file begins as a picture of a format a photo comes in (JPEG,
// PNG, GIF, BMP, WebP, TIFF and raw photos built on it, HEIF). Only such a
// file is handed to the image readers: any other is offered to every reader
// in turn, each looking for its own format in it, which made a file that is
// no picture (a failed download, another program's data under a photo's
// name) cost a listing several times what a photo costs.
bool opensLikeAPicture(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    unsigned char head[12] = {};
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    if (got < 4)
        return false;
    const auto startsWith = [&](std::initializer_list<unsigned char> bytes, size_t at = 0) {
        return at + bytes.size() <= size_t(got) && std::equal(bytes.begin(), bytes.end(), head + at);
    };
    return startsWith({0xFF, 0xD8, 0xFF})                                               // JPEG
           || startsWith({0x89, 'P', 'N', 'G'})                                         // PNG
           || startsWith({'G', 'I', 'F', '8'})                                          // GIF
           || startsWith({'B', 'M'})                                                    // BMP
           || (startsWith({'R', 'I', 'F', 'F'}) && startsWith({'W', 'E', 'B', 'P'}, 8)) // WebP
           || startsWith({'I', 'I', 0x2A, 0x00}) || startsWith({'M', 'M', 0x00, 0x2A})  // TIFF, DNG
           || startsWith({'f', 't', 'y', 'p'}, 4);                                      // HEIF, AVIF
}

// Why the file's first bytes, which its identity is made of, cannot be
// read; empty when they can. A file that cannot be read has no identity: a
// hash made without its bytes would be another file's.
QString readErrorOfFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    char head[100];
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    const int failed = errno;
    ::close(fd);
    return got < 0 ? QString::fromLocal8Bit(std::strerror(failed)) : QString();
}

// Everything a listing reads of one photo: its hashes, dates and picture
// facts.
ZVSyncProbeCache::Probe probeOf(const QString &path)
{
    ZVSyncProbeCache::Probe probe;
    probe.readError = readErrorOfFile(path);
    if (!probe.readError.isEmpty()) {
        ZVSyncFile dated;
        fillAttributes(dated, QFileInfo(path));
        probe.size = dated.size();
        probe.createdDate = dated.createdDate();
        probe.modifiedDate = dated.modifiedDate();
        return probe;
    }
    probe.prefixMD5 = NSFileManagerMD5::getSimpleMD5WithFilePath(path).value_or(QString());
    probe.checksum = NSFileManagerMD5::getMD5WithFilePath(path).value_or(QString());
    ZVSyncFile dated;
    fillAttributes(dated, QFileInfo(path));
    probe.size = dated.size();
    probe.createdDate = dated.createdDate();
    probe.modifiedDate = dated.modifiedDate();
    if (const std::optional<QVariantMap> info = ZVSyncFile::imageInfoWithPath(path)) {
        if (info->contains(SizeKey)) {
            const QSizeF size = info->value(SizeKey).toSizeF();
            probe.hasPictureSize = true;
            probe.width = size.width();
            probe.height = size.height();
        }
        probe.takenDate = info->value(TakenDateKey).toDateTime();
    }
    return probe;
}

// The dates, size and picture facts of the probe (its hashes go with the
// file's other texts).
void applyProbe(ZVSyncFile &file, const ZVSyncProbeCache::Probe &probe)
{
    if (probe.size > 0 || probe.createdDate.isValid()) {
        file.setCreatedDate(probe.createdDate);
        file.setModifiedDate(probe.modifiedDate);
        file.setSize(probe.size);
    }
    if (probe.hasPictureSize) {
        file.setVisualWidth(probe.width);
        file.setVisualHeight(probe.height);
    }
    if (probe.takenDate.isValid())
        file.setTakenDate(probe.takenDate);
}

// "yyyy:MM:dd HH:mm:ss" read in UTC or in the local zone; invalid when it
// does not parse.
QDateTime parsedExifDate(const QString &text, bool utc)
{
    const QDateTime plain = QDateTime::fromString(text.trimmed(), ExifDateFormat);
    if (!plain.isValid())
        return {};
    if (utc)
        return QDateTime(plain.date(), plain.time(), QTimeZone::utc());
    return platform::LocalZone::fromLocal(plain.date(), plain.time());
}

// The framework's numbering of kinds ↔ the sync file types (the framework
// numbers images 2, videos 3 and audio 4).
constexpr std::pair<qint64, qint64> FrameworkAndSyncTypes[] = {{ZVFile::TypeImage, ZVSyncFile::TypePhoto},
                                                               {ZVFile::TypeAudio, ZVSyncFile::TypeAudio},
                                                               {ZVFile::TypeVideo, ZVSyncFile::TypeVideo}};

qint64 syncTypeOfFrameworkType(qint64 type)
{
    for (const auto &[framework, sync] : FrameworkAndSyncTypes) {
        if (framework == type)
            return sync;
    }
    return ZVSyncFile::TypeNone;
}

qint64 frameworkTypeOfSyncType(qint64 type)
{
    for (const auto &[framework, sync] : FrameworkAndSyncTypes) {
        if (sync == type)
            return framework;
    }
    return ZVFile::TypeOther;
}

quint64 unsignedWhole(double value)
{
    return std::isfinite(value) && value > 0 ? quint64(value) : 0;
}

// The program is quitting: its end waits for the global queue, where a
// listing runs, so a listing stops at once rather than read a large library
// to its end for nobody.
bool quitting()
{
    return QCoreApplication::closingDown();
}

// Visits every entry below the folder at any depth (a folder before what it
// holds; a link is visited as itself, never followed nor entered) and
// answers the first folder that could not be opened or read to its end, or
// nothing when every folder was read whole. A folder removed while it is
// walked is simply gone. Unlike QDirIterator, which passes over a folder it
// cannot read, the caller learns that the list is not whole.
// The status handed on is the entry's own (a link's, not its target's); the
// entry's name comes beside its path. Entries are looked at through their
// open folder, so the kernel does not walk the whole path again per file.
//
// Each entry is looked at by `look` (status, name and whatever the caller
// makes of them), and what it made is handed to `take` on the walking thread
// in the order of the names. A large folder is looked at on several threads:
// a library of 100,000 photos in one folder took a second on one. `look`
// must therefore be safe to call from several threads at once.
template <typename Made>
QString walkFolder(const QString &root,
                   const std::function<std::optional<Made>(const QString &path, const QString &name, bool isFolder,
                                                           const struct stat &status)> &look,
                   const std::function<void(Made &&)> &take)
{
    // Entries looked at together; the results of one block wait for `take`,
    // so a block bounds what is held at once.
    constexpr size_t BlockSize = 4096;
    constexpr size_t EntriesPerThread = 512;
    struct Looked
    {
        bool isFolder = false; // the entry itself, not a link to one
        std::optional<Made> made;
    };

    QString unreadable;
    QStringList pending{root};
    while (!pending.isEmpty()) {
        const QString folder = pending.takeLast();
        DIR *dir = ::opendir(ZVConfinedTree::encodeName(folder).constData());
        if (!dir) {
            if (errno != ENOENT && unreadable.isEmpty())
                unreadable = folder;
            continue;
        }
        const int folderFd = ::dirfd(dir);
        const QString folderSlash = folder + QLatin1Char('/');
        const size_t folderBytes = size_t(ZVConfinedTree::encodeName(folderSlash).size());
        QStringList below;
        // The folder's names in the order of their bytes: a library's photos
        // then come in the order of their keys, which the listing's map takes
        // at its end without a search.
        std::vector<QByteArray> names;
        for (;;) {
            errno = 0;
            const dirent *entry = ::readdir(dir);
            if (!entry) {
                if (errno != 0 && unreadable.isEmpty())
                    unreadable = folder;
                break;
            }
            const char *rawName = entry->d_name;
            if (rawName[0] == '.' && (rawName[1] == '\0' || (rawName[1] == '.' && rawName[2] == '\0')))
                continue;
            // An entry whose whole path is too long to be named is left out,
            // as a look at it by that path would fail.
            if (folderBytes + std::strlen(rawName) >= PATH_MAX)
                continue;
            names.emplace_back(rawName);
        }
        std::sort(names.begin(), names.end());

        std::vector<Looked> looked;
        const auto lookAt = [&](size_t from, size_t to, size_t base) {
            for (size_t i = from; i < to; ++i) {
                if (quitting())
                    return;
                const char *rawName = names[i].constData();
                struct stat st = {};
                if (::fstatat(folderFd, rawName, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                const QString name = ZVConfinedTree::decodeName(rawName);
                Looked &out = looked[i - base];
                out.isFolder = S_ISDIR(st.st_mode);
                out.made = look(folderSlash + name, name, out.isFolder, st);
            }
        };
        for (size_t base = 0; base < names.size(); base += BlockSize) {
            const size_t end = std::min(names.size(), base + BlockSize);
            looked.assign(end - base, Looked());
            platform::Dispatch::apply(end - base, EntriesPerThread,
                                      [&](size_t from, size_t to) { lookAt(base + from, base + to, base); });
            if (quitting())
                break;
            for (size_t i = base; i < end; ++i) {
                Looked &entry = looked[i - base];
                if (entry.isFolder)
                    below.prepend(folderSlash + ZVConfinedTree::decodeName(names[i]));
                if (entry.made)
                    take(std::move(*entry.made));
            }
        }
        ::closedir(dir);
        // The program quits: what is left unread makes the list no whole one,
        // so nothing is taken for gone.
        if (quitting())
            return unreadable.isEmpty() ? folder : unreadable;
        // Depth first, in the order of the names.
        pending.append(below);
    }
    return unreadable;
}

} // namespace

bool ZVSyncFile::isSelfTakenWithUniPath(const QString &uniPath)
{
    const QString name = lowerBaseName(uniPath);
    return name.startsWith(QStringLiteral("img")) && name.endsWith(QLatin1Char('f')) && isInCamera(uniPath);
}

bool ZVSyncFile::isPanoramaWithUniPathWidthHeight(const QString &uniPath, double width, double height)
{
    if (!isInCamera(uniPath) || !lowerBaseName(uniPath).startsWith(QStringLiteral("pano")))
        return false;
    const double longer = std::max(width, height);
    const double shorter = std::min(width, height);
    return longer >= 1044 && shorter >= 307 && longer / shorter >= 2.5;
}

ZVSyncFilePtr ZVSyncFile::localFileWithLocalAbsPath(const QString &localAbsPath)
{
    qsizetype at = -1;
    for (const QString &marker : {ZVSyncDevice::mockRootDirPath(), ZVSyncDevice::mockSDCardDirPath()}) {
        const qsizetype found = localAbsPath.indexOf(marker);
        if (found >= 0 && (at < 0 || found < at))
            at = found;
    }
    if (at < 0)
        return nullptr;
    const std::optional<QString> uniPath = uniPathWithLibraryRelativePath(localAbsPath.mid(at + 1));
    if (!uniPath)
        return nullptr;
    auto file = std::make_shared<ZVSyncFile>();
    file->setUniPath(*uniPath);
    file->setLocalAbsPath(localAbsPath);
    file->setType(TypePhoto);
    fillAttributes(*file, QFileInfo(localAbsPath));
    const QString readError = QFileInfo(localAbsPath).isFile() ? readErrorOfFile(localAbsPath) : QString();
    if (!readError.isEmpty()) {
        file->setReadError(readError);
        return file;
    }
    file->setPrefixMD5(NSFileManagerMD5::getSimpleMD5WithFilePath(localAbsPath).value_or(QString()));
    file->setChecksum(NSFileManagerMD5::getMD5WithFilePath(localAbsPath).value_or(QString()));
    fillImageInfo(*file, localAbsPath);
    file->setIsSelfTaken(isSelfTakenWithUniPath(*uniPath));
    file->setIsPanorama(isPanoramaWithUniPathWidthHeight(*uniPath, file->visualWidth(), file->visualHeight()));
    return file;
}

bool ZVSyncFile::isPhotoSyncUniPath(const QString &uniPath)
{
    return ZVFile::isPhotoSyncFileName(NSStringZVPath::lastPathComponent(uniPath));
}

std::optional<ZVSyncFileMap> ZVSyncFile::localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(
    const QString &folderPath, bool getChecksum, bool ignoreFolder,
    const std::function<bool(const QString &)> &shouldInclude, QString *unreadablePath, bool withEmptyFiles)
{
    if (unreadablePath)
        unreadablePath->clear();
    if (folderPath.isEmpty() || !QFileInfo(folderPath).isDir()) {
        if (unreadablePath)
            *unreadablePath = folderPath;
        return std::nullopt;
    }
    const QDir folder(QDir::cleanPath(folderPath));
    // Every path the walk hands on starts with the folder and a "/"; what
    // follows is the entry's path inside the folder.
    const qsizetype relativeStart = folder.path().endsWith(QLatin1Char('/')) ? -1 : folder.path().size() + 1;
    ZVSyncFileMap files;
    ZVSyncProbeCache &cache = ZVSyncProbeCache::shared();
    // What the cache keeps of the photos this listing finds is marked with
    // its number, so that those it no longer finds can go at its end.
    const quint64 listing = cache.beginListing();
    // Lines for each file only when they are written: a library of 100,000
    // photos would otherwise format them all for nothing.
    const bool debugLines = ZVLogger::debugLinesWanted();
    const std::shared_ptr<ZVSyncKeyTable> keyTable = ZVSyncKeyTable::current();
    struct Listed
    {
        QString key;
        ZVSyncFilePtr file;
    };
    // Called on several threads at once: it reads only the cache, which
    // locks itself, and the file it makes.
    const auto look = [&](const QString &path, const QString &name, bool isFolder,
                          const struct stat &status) -> std::optional<Listed> {
        if (path.endsWith(QStringLiteral(".DS_Store")))
            return std::nullopt;
        if (shouldInclude && !shouldInclude(path))
            return std::nullopt;
        if (debugLines)
            ZVLogger::debug(QStringLiteral("==filePath===filePath===%1===").arg(path));
        // A sync's listing names what stands at a photo's name when it is no
        // regular file (a folder, a link, a pipe …), without reading or
        // following it: the sync leaves it alone and names the clash. Any
        // other listing leaves out what is neither a file nor a folder.
        const QString otherKind = ZVOtherKind::ofMode(status.st_mode);
        const bool listedAsOtherKind = !otherKind.isEmpty() && withEmptyFiles;
        if (isFolder && ignoreFolder && !listedAsOtherKind)
            return std::nullopt;
        if (!isFolder && !otherKind.isEmpty() && !listedAsOtherKind)
            return std::nullopt;
        // Only the files photo sync owns: a temporary of a write in progress
        // or a video beside the photos is never taken for a photo.
        if ((!isFolder || listedAsOtherKind) && !ZVFile::isPhotoSyncFileName(name))
            return std::nullopt;
        const QString entry = relativeStart > 0 ? path.mid(relativeStart) : folder.relativeFilePath(path);
        const std::optional<QString> uniPath = uniPathWithLibraryRelativePath(entry);
        if (!uniPath) {
            ZVLogger::debug(
                QStringLiteral("[file_sync] library entry with a refused name left out {path=%1}").arg(path));
            return std::nullopt;
        }
        Listed listed;
        auto file = std::make_shared<ZVSyncFile>();
        file->setType(TypePhoto);
        if (!ZVConfinedTree::isText(entry)) {
            // A name (or a folder's) with bytes that are not valid text: no
            // name of the phone's can be made of it, nor can the text be
            // opened. Named, never read, never taken for gone.
            file->setTexts(*uniPath, path, QString(), QString());
            file->setReadError(platform::L(QStringLiteral("ZVTransfer.NameNotText")).arg(name));
        } else if (listedAsOtherKind) {
            file->setTexts(*uniPath, path, QString(), QString());
            ZVSyncOtherKind::mark(*file, otherKind);
        } else if (isFolder) {
            const QString noHash = getChecksum ? QStringLiteral("") : QString();
            file->setTexts(*uniPath, path, noHash, noHash);
            fillAttributes(*file, QFileInfo(path));
        } else {
            // A photo unchanged since an earlier listing is not read again.
            const platform::FileStamp stamp = platform::FileStamp::of(status);
            std::optional<ZVSyncProbeCache::Probe> probe = cache.find(path, stamp, listing);
            if (!probe) {
                const qint64 readStart = platform::FileStamp::nowNs();
                probe = probeOf(path);
                if (probe->readError.isEmpty())
                    cache.store(path, stamp, readStart, *probe, listing);
            }
            file->setTexts(*uniPath, path, getChecksum ? probe->checksum : QString(),
                           getChecksum ? probe->prefixMD5 : QString());
            applyProbe(*file, *probe);
            if (!probe->readError.isEmpty()) {
                ZVLogger::debug(QStringLiteral("[file_sync] library photo could not be read {path=%1, error=%2}")
                                    .arg(path, probe->readError));
                file->setReadError(probe->readError);
            }
        }
        if (debugLines)
            ZVLogger::debug(QStringLiteral(" file.size file.size ===%1 ").arg(file->size()));
        listed.key = ZVSyncKeyTable::sharedIn(keyTable.get(), lowerUniPathForUniPath(*uniPath));
        if (listed.key.isEmpty() || (!listedAsOtherKind && file->size() <= 0 && (isFolder || !withEmptyFiles)))
            listed.key.clear();
        else
            listed.file = std::move(file);
        return listed;
    };
    const auto take = [&](Listed &&listed) {
        if (!listed.file)
            return;
        // Keys mostly come in rising order: each then goes at the end.
        if (files.isEmpty() || files.lastKey() < listed.key) {
            files.insert(files.cend(), listed.key, std::move(listed.file));
            return;
        }
        // Photos whose names differ only in letter case share a key: one is
        // kept, the others are held on it, never dropped unseen.
        ZVSyncFilePtr &slot = files[listed.key];
        slot = slot ? keptOfCaseTwins(slot, listed.file) : std::move(listed.file);
    };
    const QString unreadable = walkFolder<Listed>(folder.path(), look, take);
    // Only a whole listing tells which files are gone.
    if (unreadable.isEmpty())
        cache.keepOnlyUnder(folder.path(), listing);
    if (!unreadable.isEmpty()) {
        ZVLogger::debug(QStringLiteral("[file_sync] folder could not be read {path=%1}").arg(unreadable));
        if (unreadablePath)
            *unreadablePath = unreadable;
    }
    if (files.isEmpty())
        return std::nullopt;
    return files;
}

void ZVSyncFile::getLocalFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlockCompletion(
    const QString &folderPath, bool getChecksum, bool ignoreFolder,
    const std::function<bool(const QString &)> &shouldInclude,
    platform::Callback<void(std::optional<ZVSyncFileMap>)> completion)
{
    platform::Dispatch::global([=] {
        std::optional<ZVSyncFileMap> files = localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(
            folderPath, getChecksum, ignoreFolder, shouldInclude);
        if (completion.isBound()) {
            completion(files);
            return;
        }
        platform::Dispatch::main([completion, files] { completion(files); });
    });
}

std::optional<QVariantMap> ZVSyncFile::imageInfoWithPath(const QString &path)
{
    if (!opensLikeAPicture(path))
        return std::nullopt;
    const QVariantMap properties = NSImageMetaData::imagePropertiesWithUrl(path);
    if (properties.isEmpty())
        return std::nullopt;
    // EXIF and GPS properties say where and when a photo was taken: debug
    // only, and put in words only when debug lines are written.
    if (ZVLogger::debugLinesWanted())
        ZVLogger::debug(
            QStringLiteral("[file_sync] image properties {path=%1, properties=%2}")
                .arg(path, QString::fromUtf8(QJsonDocument::fromVariant(properties).toJson(QJsonDocument::Compact))));
    QVariantMap info;
    const QVariantMap gps = properties.value(NSImageMetaData::kGPSDictionaryKey).toMap();
    const QString dateStamp = gps.value(NSImageMetaData::kGPSDateStampKey).toString();
    const QString timeStamp = gps.value(NSImageMetaData::kGPSTimeStampKey).toString();
    if (gps.contains(NSImageMetaData::kGPSDateStampKey) && gps.contains(NSImageMetaData::kGPSTimeStampKey)) {
        const QDateTime taken = parsedExifDate(QStringLiteral("%1 %2").arg(dateStamp, timeStamp), true);
        if (taken.isValid())
            info.insert(TakenDateKey, taken);
    } else {
        const QVariantMap tiff = properties.value(NSImageMetaData::kTIFFDictionaryKey).toMap();
        if (tiff.contains(NSImageMetaData::kTIFFDateTimeKey)) {
            const QDateTime taken = parsedExifDate(tiff.value(NSImageMetaData::kTIFFDateTimeKey).toString(), false);
            if (taken.isValid())
                info.insert(TakenDateKey, taken);
        }
    }
    if (properties.contains(NSImageMetaData::kPixelWidthKey) && properties.contains(NSImageMetaData::kPixelHeightKey))
        info.insert(SizeKey, QSizeF(float(properties.value(NSImageMetaData::kPixelWidthKey).toDouble()),
                                    float(properties.value(NSImageMetaData::kPixelHeightKey).toDouble())));
    return info;
}

ZVSyncFilePtr ZVSyncFile::transformFromFile(const ZVFilePtr &file)
{
    return transformFromFileClient(file, nullptr);
}

ZVSyncFilePtr ZVSyncFile::transformFromFileClient(const ZVFilePtr &file, ZVDeviceClient *client)
{
    if (!file)
        return nullptr;
    auto sync = std::make_shared<ZVSyncFile>();
    // The framework's file objects carry no short hash; prefixMD5 stays empty.
    // Every text in one packing: a phone listing makes 100,000 of these.
    const QString texts[SlotCount] = {file->uniPath(), file->localAbsPath(), file->path(), file->checksum(), QString(),
                                      QString()};
    sync->m_texts.setTexts(texts, SlotCount, SharingSlots);
    sync->setSize(file->size());
    sync->setCreatedDate(file->createdDate());
    sync->setModifiedDate(file->modifiedDate());

    if (const std::optional<QVariantMap> ext = ZVSyncFileMetaData::extDataObject(file->extData())) {
        auto meta = std::make_shared<ZVSyncFileMetaData>();
        if (const std::optional<bool> star = ZVSyncFileMetaData::extDataStar(*ext))
            meta->setStarred(*star ? 1 : 0);
        // The phone keeps update times in seconds, as the records do.
        if (const std::optional<double> time = ZVSyncFileMetaData::extDataUpdateTime(*ext))
            meta->setUpdateTime(*time);
        if (const std::optional<quint64> rotation = ZVSyncFileMetaData::extDataOrientation(*ext))
            meta->setRotation(*rotation);
        sync->setMetaData(meta);
    }
    if (auto image = std::dynamic_pointer_cast<ZVImageFile>(file)) {
        // A photo the phone keeps no star or turn for has no record: taken
        // for "not starred, turn unknown", every such photo would be written
        // to the other side at every run, and never arrive, having no place.
        if (!sync->metaData() && image->starred())
            sync->setMetaData(std::make_shared<ZVSyncFileMetaData>());
        if (sync->metaData())
            sync->metaData()->setStarred(image->starred() ? 1 : 0);
    }
    if (auto visual = std::dynamic_pointer_cast<ZVVisualFile>(file)) {
        sync->setVisualWidth(double(visual->width()));
        sync->setVisualHeight(double(visual->height()));
        // 0 is the framework's "not in the recycle bin".
        if (visual->dateTrashed() > 0)
            sync->setTrashedDate(QDateTime::fromSecsSinceEpoch(visual->dateTrashed(), QTimeZone::utc()));
    }
    sync->setType(syncTypeOfFrameworkType(file->type()));

    if (client && !file->path().isEmpty()) {
        const std::pair<QString, QString> roots[] = {
            {rootPathOf(client->rootDir()), ZVSyncDevice::mockRootDirPath()},
            {rootPathOf(client->sdcardRootDir()), ZVSyncDevice::mockSDCardDirPath()}};
        for (const auto &[root, mockRoot] : roots) {
            if (root.isEmpty() || !NSStringZVPath::isPathUnderRoot(file->path(), root))
                continue;
            const QString uniPath = NSStringZVPath::stringByAppendingPathComponent(
                mockRoot, NSStringZVPath::relativeStringWithBaseString(file->path(), root));
            const std::optional<QString> relative = libraryRelativePathWithUniPath(uniPath);
            // A phone path that would not map back the same way (".", "..",
            // "___" in a folder name) gets neither a uniPath nor a Mac path.
            if (!relative) {
                ZVLogger::debug(
                    QStringLiteral("[file_sync] phone path left without uniPath {path=%1}").arg(file->path()));
                sync->setUniPath(QString());
                sync->setLocalAbsPath(QString());
                continue;
            }
            sync->setUniPath(uniPath);
            sync->setLocalAbsPath(insideFolder(macTypeFolder(sync->type()), *relative).value_or(QString()));
        }
    }

    if (client && !file->localAbsPath().isEmpty()) {
        const QString photoFolder = macTypeFolder(TypePhoto);
        const std::pair<QString, QString> roots[] = {
            {rootPathOf(client->rootDir()), ZVSyncDevice::mockRootFoldername()},
            {rootPathOf(client->sdcardRootDir()), ZVSyncDevice::mockSDCardFoldername()}};
        for (const auto &[root, folderName] : roots) {
            if (root.isEmpty() || photoFolder.isEmpty() ||
                !NSStringZVPath::isPathUnderRoot(file->localAbsPath(), photoFolder + QLatin1Char('/') + folderName))
                continue;
            ZVSyncFile rebased;
            rebased.setUniPath(file->uniPath());
            if (rebased.updateRemoteAbsPathWithClient(client))
                sync->setRemoteAbsPath(rebased.remoteAbsPath());
        }
    }
    return sync;
}

std::shared_ptr<ZVImageFile> ZVSyncFile::transformToFile() const
{
    auto file = std::make_shared<ZVImageFile>();
    file->setUniPath(uniPath());
    file->setPath(remoteAbsPath());
    file->setChecksum(checksum());
    file->setSize(size());
    file->setCreatedDate(m_createdDate);
    file->setModifiedDate(m_modifiedDate);
    file->setLocalAbsPath(localAbsPath());
    const Extras &image = extra();
    if (image.takenDate.isValid())
        file->setDateTaken(qint64(unsignedWhole(double(image.takenDate.toMSecsSinceEpoch()))));
    file->setType(frameworkTypeOfSyncType(type()));
    if (type() == TypePhoto && m_metaData) {
        if (m_metaData->starred() >= 0)
            file->setStarred(m_metaData->isStarred());
        if (m_metaData->rotation() != ZVSyncFileMetaData::RotationUnset)
            file->setRotateAngle(qint64(m_metaData->rotation()));
    }
    file->setWidth(qint64(unsignedWhole(image.visualWidth)));
    file->setHeight(qint64(unsignedWhole(image.visualHeight)));
    file->setDateTrashed(
        image.trashedDate.isValid() ? qint64(unsignedWhole(double(image.trashedDate.toSecsSinceEpoch()))) : 0);
    return file;
}
