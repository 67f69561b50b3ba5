/*
 * Keeps small images in a memory cache and in files under one root folder. A store puts the entry
 * in memory first and then writes the file; a disk lookup consults the set of files known to be
 * missing, then the file system, and copies what it decodes back into memory. Thumbnails have
 * separate memory and disk lookups, while the icon lookup tries both layers itself. m_mutex guards
 * the memory cache and the two sets of known folders and missing files, and is not held while a
 * file is read or decoded. The root path is set before the shared instance is handed out, so it is
 * read without the lock.
 */
#include "photos/data/ZVThumbnailCacheCenter.h"

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSFileManager+VTExtension.h"
#include "Categories/NSImage+Drawing.h"
#include "Categories/NSString+MD5.h"
#include "Utils/ZVLogger.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "zorviacore/NSString+ZVPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

// Gives a null image for empty or undecodable bytes, so callers need only test isNull. The encoded
// bytes stay with the image so that cacheIconWithAppId can write them out again instead of
// encoding a new PNG.
QImage decodeImage(const QByteArray &data)
{
    QImage image;
    if (data.isEmpty() || !image.loadFromData(data))
        return QImage();
    NSImageDrawing::setOriginalData(image, data);
    return image;
}

// The file's creation time where the file system records it; its last change
// otherwise (an atomic write sets both).
QDateTime creationDate(const QString &path)
{
    const QFileInfo info(path);
    const QDateTime born = info.birthTime();
    return born.isValid() ? born : info.lastModified();
}

} // namespace

ZVThumbnailCacheCenter &ZVThumbnailCacheCenter::sharedInstance()
{
    // The first caller runs the initialiser while other threads wait for it. The instance is never
    // deleted, so the pointer captured by a queued disk read stays valid until the process ends.
    static ZVThumbnailCacheCenter *instance = [] {
        auto *center = new ZVThumbnailCacheCenter;
        center->initAll();
        return center;
    }();
    return *instance;
}

ZVThumbnailCacheCenter::ZVThumbnailCacheCenter() = default;

void ZVThumbnailCacheCenter::initAll()
{
    // Every insert in this class has a cost of 1, so the cost limit works as a limit on the number
    // of entries.
    m_memoryCache.setMaxCost(MemoryCountLimit);
    m_rootpath = NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/thumbnails");
    NSFileManagerVTExtension::lazyCreateFolder(m_rootpath);
    m_diskLoadingQueue =
        std::make_unique<platform::Dispatch::SerialQueue>(QStringLiteral("com.orvello.tandemo.thumbnailcache.disk"));
}

QString ZVThumbnailCacheCenter::MD5String(const QString &text)
{
    if (text.isNull())
        return QString();
    return NSStringMD5::MD5String(text);
}

QString ZVThumbnailCacheCenter::dateDescription(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    // Milliseconds are dropped, so two dates within the same second share one key and one file.
    // For example, 09:15:30.900 in a zone two hours ahead of UTC becomes 07:15:30 +0000.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString ZVThumbnailCacheCenter::memoryKey(const QString &serialNumber, const QString &path, const QDateTime &date)
{
    // The three-argument form of arg() fills all places in one pass, so a path that itself holds
    // "%1" or "%3" is kept as it is.
    return QStringLiteral("%1:%2:%3").arg(serialNumber, path, dateDescription(date));
}

bool ZVThumbnailCacheCenter::memoryDisabled()
{
    return platform::UserDefaults::standard().boolForKey(DisableMemThumbnailCacheKey);
}

bool ZVThumbnailCacheCenter::diskDisabled()
{
    return platform::UserDefaults::standard().boolForKey(DisableDiskThumbnailCacheKey);
}

QString ZVThumbnailCacheCenter::folderForSerialNumber(const QString &serialNumber) const
{
    // The serial number comes from the phone: one that is not a plain folder
    // name ("..", or holding "/") must not steer the write out of the cache.
    if (serialNumber.isEmpty())
        return m_rootpath;
    if (NSStringZVPath::isSafeFileName(serialNumber))
        return m_rootpath + QLatin1Char('/') + serialNumber;
    return m_rootpath + QStringLiteral("/_") + MD5String(serialNumber);
}

QString ZVThumbnailCacheCenter::thumbnailFilePath(const QString &serialNumber, const QString &path,
                                                  const QDateTime &date) const
{
    // The folder carries the serial number and the hash carries path and date, so the same path
    // and date on two devices give equal file names in different folders.
    return folderForSerialNumber(serialNumber) + QLatin1Char('/') + MD5String(path + dateDescription(date)) +
           QStringLiteral(".jpg");
}

QString ZVThumbnailCacheCenter::iconFilePath(const QString &appId) const
{
    return m_rootpath + QStringLiteral("/icons/") + MD5String(appId) + QStringLiteral(".png");
}

void ZVThumbnailCacheCenter::memoryInsert(const QString &key, const Entry &entry)
{
    QMutexLocker lock(&m_mutex);
    // The cache owns the new Entry and deletes it when it is evicted, replaced or removed.
    m_memoryCache.insert(key, new Entry(entry), 1);
}

// Returns a copy because another thread's insert or remove may delete the cached object as soon as
// the lock is released. Reading needs the lock too, since object() also updates the order of
// recent use. The copy is cheap: QByteArray and QImage share their data.
std::optional<ZVThumbnailCacheCenter::Entry> ZVThumbnailCacheCenter::memoryObject(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    const Entry *entry = m_memoryCache.object(key);
    if (!entry)
        return std::nullopt;
    return *entry;
}

void ZVThumbnailCacheCenter::memoryRemove(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_memoryCache.remove(key);
}

bool ZVThumbnailCacheCenter::isMarkedMissing(const QString &file)
{
    QMutexLocker lock(&m_mutex);
    return m_fileNotExist.contains(file);
}

// A mark spares repeated misses the file system check. A successful write has to clear it, or
// lookups would go on answering a miss for a file that now exists.
void ZVThumbnailCacheCenter::markMissing(const QString &file, bool missing)
{
    QMutexLocker lock(&m_mutex);
    if (missing)
        m_fileNotExist.insert(file);
    else
        m_fileNotExist.remove(file);
}

void ZVThumbnailCacheCenter::forgetEverything()
{
    // Waiting first keeps a queued read from putting its image back after the clear. It has to
    // happen before the lock is taken, because those reads lock the same mutex.
    waitForDiskQueue();
    QMutexLocker lock(&m_mutex);
    m_memoryCache.clear();
    m_folderExist.clear();
    m_fileNotExist.clear();
    NSFileManagerVTExtension::lazyCreateFolder(m_rootpath);
}

// Makes sure the folder exists and remembers that, so later lookups skip the file system. The lock
// is released around the disk access; if two threads race, the one whose mkdir fails records
// nothing and the other records the folder.
void ZVThumbnailCacheCenter::ensureFolderKnown(const QString &folder)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_folderExist.contains(folder))
            return;
    }
    bool exists = QFileInfo(folder).isDir();
    // mkdir makes one level only, so the root folder must exist already; initAll and
    // forgetEverything see to that.
    if (!exists)
        exists = QDir().mkdir(folder);
    if (exists) {
        QMutexLocker lock(&m_mutex);
        m_folderExist.insert(folder);
    }
}

QImage ZVThumbnailCacheCenter::memCachedThumbnailWithPathWithFiledate(const QString &serialNumber, const QString &path,
                                                                      const QDateTime &date)
{
    if (!date.isValid() || memoryDisabled())
        return QImage();
    const std::optional<Entry> entry = memoryObject(memoryKey(serialNumber, path, date));
    if (!entry)
        return QImage();
    // A stored thumbnail is kept as its encoded bytes and decoded anew on each hit, outside the
    // lock. An entry that came from the disk is already a decoded image.
    if (const auto *data = std::get_if<QByteArray>(&*entry))
        return decodeImage(*data);
    return std::get<QImage>(*entry);
}

QString ZVThumbnailCacheCenter::diskLookupFile(const QString &serialNumber, const QString &path, const QDateTime &date)
{
    if (!date.isValid() || diskDisabled() || m_rootpath.isEmpty())
        return QString();
    const QString file = thumbnailFilePath(serialNumber, path, date);
    // The mark is tested before anything touches the disk. A file that appears by other means than
    // a store therefore stays unseen while its mark is set.
    if (isMarkedMissing(file))
        return QString();
    ensureFolderKnown(folderForSerialNumber(serialNumber));
    if (!QFileInfo::exists(file)) {
        markMissing(file, true);
        return QString();
    }
    return file;
}

QImage ZVThumbnailCacheCenter::readDiskFile(const QString &file, const QString &key)
{
    // A file that vanished after the lookup has no valid date, for which secsTo gives 0, so it
    // passes the age test and fails at the open instead. The limit itself still counts as fresh:
    // an age of 1209600 seconds is kept, 1209601 is not.
    const qint64 age = creationDate(file).secsTo(platform::Clock::now());
    if (age > MaximumDiskAgeSeconds) {
        // Nothing will read an expired file again; a store writes a new one.
        QFile::remove(file);
        markMissing(file, true);
        return QImage();
    }
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return QImage();
    const QImage image = decodeImage(input.readAll());
    // This replaces any encoded entry under the key, so the next memory hit needs no decoding. A
    // file that does not decode gets no missing mark and is read again at the next lookup.
    if (!image.isNull() && !memoryDisabled())
        memoryInsert(key, image);
    return image;
}

QImage ZVThumbnailCacheCenter::diskCachedThumbnailWithPathWithFiledate(const QString &serialNumber, const QString &path,
                                                                       const QDateTime &date)
{
    const QString file = diskLookupFile(serialNumber, path, date);
    if (file.isEmpty())
        return QImage();
    return readDiskFile(file, memoryKey(serialNumber, path, date));
}

void ZVThumbnailCacheCenter::diskCachedThumbnailWithPathWithFiledateWithCallBack(const QString &serialNumber,
                                                                                 const QString &path,
                                                                                 const QDateTime &date,
                                                                                 ImageCallback callback)
{
    // The checks run on the calling thread, so a miss is answered without waiting behind queued
    // reads.
    const QString file = diskLookupFile(serialNumber, path, date);
    if (file.isEmpty()) {
        if (callback)
            callback(QImage());
        return;
    }
    const QString key = memoryKey(serialNumber, path, date);
    // Without a callback the read still runs and fills the memory layer.
    m_diskLoadingQueue->async([this, file, key, callback = std::move(callback)] {
        const QImage image = readDiskFile(file, key);
        platform::Dispatch::main([callback, image] {
            if (callback)
                callback(image);
        });
    });
}

bool ZVThumbnailCacheCenter::cacheThumbnailWithSerialNumberWithPathWithFiledate(const QByteArray &jpegData,
                                                                                const QString &serialNumber,
                                                                                const QString &path,
                                                                                const QDateTime &date)
{
    if (!date.isValid() || jpegData.isNull())
        return false;
    const QString key = memoryKey(serialNumber, path, date);
    if (!memoryDisabled()) {
        // Test and insert share one lock, so of several threads storing the same entry only the
        // one that inserts goes on to write the file.
        QMutexLocker lock(&m_mutex);
        if (m_memoryCache.contains(key))
            return true;
        m_memoryCache.insert(key, new Entry(jpegData), 1);
    }
    if (diskDisabled() || m_rootpath.isEmpty())
        return false;
    const QString folder = folderForSerialNumber(serialNumber);
    // Looks at the disk rather than at m_folderExist, so a folder deleted while the program runs
    // is made again.
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    const QString file = thumbnailFilePath(serialNumber, path, date);
    if (!platform::AtomicFile::write(file, jpegData)) {
        ZVLogger::debug(QStringLiteral("thumbnail not written: %1").arg(file));
        return false;
    }
    markMissing(file, false);
    return true;
}

bool ZVThumbnailCacheCenter::purgeCacheThumbnailWithPathWithFiledate(const QString &serialNumber, const QString &path,
                                                                     const QDateTime &date)
{
    if (!date.isValid())
        return false;
    // The memory entry goes even when the disk layer is off, although the answer is then false.
    if (!memoryDisabled())
        memoryRemove(memoryKey(serialNumber, path, date));
    if (diskDisabled() || m_rootpath.isEmpty())
        return false;
    const QString file = thumbnailFilePath(serialNumber, path, date);
    if (!QFileInfo::exists(file) || !QFile::remove(file))
        return false;
    markMissing(file, false);
    return true;
}

QImage ZVThumbnailCacheCenter::cachedIconWithAppId(const QString &appId)
{
    if (appId.isNull())
        return QImage();
    if (!memoryDisabled()) {
        if (const std::optional<Entry> entry = memoryObject(appId)) {
            if (const auto *image = std::get_if<QImage>(&*entry))
                return *image;
            return decodeImage(std::get<QByteArray>(*entry));
        }
    }
    if (diskDisabled() || m_rootpath.isEmpty())
        return QImage();
    const QString file = iconFilePath(appId);
    if (isMarkedMissing(file))
        return QImage();
    const QString folder = m_rootpath + QStringLiteral("/icons");
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    QFile input(file);
    if (input.open(QIODevice::ReadOnly)) {
        const QImage image = decodeImage(input.readAll());
        if (!image.isNull()) {
            if (!memoryDisabled())
                memoryInsert(appId, image);
            return image;
        }
    }
    // An icon file that is absent, unreadable or undecodable is marked alike, and is not tried
    // again until cacheIconWithAppId or forgetEverything clears the mark.
    markMissing(file, true);
    return QImage();
}

bool ZVThumbnailCacheCenter::cacheIconWithAppId(const QImage &icon, const QString &appId)
{
    if (icon.isNull() || appId.isNull())
        return false;
    if (!memoryDisabled()) {
        QMutexLocker lock(&m_mutex);
        if (m_memoryCache.contains(appId))
            return true;
        m_memoryCache.insert(appId, new Entry(icon), 1);
    }
    if (diskDisabled() || m_rootpath.isEmpty())
        return false;
    const QString folder = m_rootpath + QStringLiteral("/icons");
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    // The original bytes may be in another format than the ".png" name says; reading still works
    // because loadFromData recognises the format by content.
    const std::optional<QByteArray> original = NSImageDrawing::originalData(icon);
    const QByteArray data = original && !original->isEmpty() ? *original : NSImageDrawing::pngData(icon);
    const QString file = iconFilePath(appId);
    if (!data.isEmpty() && !platform::AtomicFile::write(file, data))
        return false;
    markMissing(file, false);
    return true;
}

QStringList ZVThumbnailCacheCenter::diskFolders() const
{
    if (m_rootpath.isEmpty())
        return {};
    // The root is listed too because thumbnails with an empty serial number are written directly
    // into it.
    QStringList folders{m_rootpath};
    for (const QFileInfo &folder :
         QDir(m_rootpath).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
        folders.append(folder.filePath());
    return folders;
}

int ZVThumbnailCacheCenter::purgeExpiredDiskThumbnails()
{
    if (m_rootpath.isEmpty())
        return 0;
    int removed = 0;
    // One time is taken for the whole sweep, so all files are measured against the same cutoff.
    const QDateTime now = platform::Clock::now();
    const QFileInfoList folders = QDir(m_rootpath).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &folder : folders) {
        // Icons do not expire, and following a linked folder would remove files outside the cache.
        if (folder.fileName() == QLatin1String("icons") || folder.isSymLink())
            continue;
        const QFileInfoList files =
            QDir(folder.filePath()).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files | QDir::Hidden);
        for (const QFileInfo &file : files) {
            if (file.isSymLink() || creationDate(file.filePath()).secsTo(now) <= MaximumDiskAgeSeconds)
                continue;
            if (QFile::remove(file.filePath()))
                ++removed;
        }
    }
    if (removed > 0)
        ZVLogger::debug(QStringLiteral("expired thumbnails removed: %1").arg(removed));
    return removed;
}

// Covers the reads only: their answers are posted to the main thread and may still be waiting
// there when this returns.
void ZVThumbnailCacheCenter::waitForDiskQueue()
{
    m_diskLoadingQueue->waitUntilIdle();
}
