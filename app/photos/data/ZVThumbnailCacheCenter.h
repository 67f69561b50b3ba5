#pragma once
// The process-wide cache of small images: thumbnails of photos, videos and
// album covers (memory, then JPEG files on disk) and icons (memory, then PNG
// files). It never makes an image itself: a miss answers nothing and the
// caller makes the image and stores it here.
//
// A thumbnail is addressed by a serial number (the device or library it
// belongs to; it names the disk folder), a path (opaque text) and the file's
// date; a changed file has a new date and so a new entry. An icon is
// addressed by one identifier. The memory layer holds at most 1000 entries of
// both kinds together. A disk thumbnail whose file was created more than 14
// days ago counts as missing, and is removed from the disk when a lookup
// finds it so or when the expired entries are swept (once after each launch).
// "DisableMemThumbnailCache" and "DisableDiskThumbnailCache" switch a layer
// off; they are read on every call.
//
// Threads: every operation may be called from any thread. The asynchronous
// disk lookup reads on one serial queue, in the order asked, and answers a
// read on the main thread; an answer decided without reading (no date, layer
// off, known missing, no file) comes on the calling thread before the call
// returns.

#include "common/TDSettingsKeys.h"
#include "platform/Dispatch.h"

#include <QByteArray>
#include <QCache>
#include <QDateTime>
#include <QImage>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class ZVThumbnailCacheCenter
{
public:
    using ImageCallback = std::function<void(const QImage &image)>;

    static inline const QString DisableMemThumbnailCacheKey = TDSettingsKeys::DisableMemThumbnailCache;
    static inline const QString DisableDiskThumbnailCacheKey = TDSettingsKeys::DisableDiskThumbnailCache;
    // Disk thumbnails older than this (by the file's creation) count as missing.
    static constexpr qint64 MaximumDiskAgeSeconds = 1209600;
    static constexpr int MemoryCountLimit = 1000;

    static ZVThumbnailCacheCenter &sharedInstance();

    // Upper-case hexadecimal MD5 of the text's UTF-8 bytes; empty for a null text.
    static QString MD5String(const QString &text);
    // The date as it enters every key: "yyyy-MM-dd HH:mm:ss +0000" in UTC.
    static QString dateDescription(const QDateTime &date);

    // Null image on a miss, an invalid date or with the memory layer off.
    QImage memCachedThumbnailWithPathWithFiledate(const QString &serialNumber, const QString &path,
                                                  const QDateTime &date);
    // Reads the disk file on the calling thread.
    QImage diskCachedThumbnailWithPathWithFiledate(const QString &serialNumber, const QString &path,
                                                   const QDateTime &date);
    // Calls the completion exactly once (see the threads above).
    void diskCachedThumbnailWithPathWithFiledateWithCallBack(const QString &serialNumber, const QString &path,
                                                             const QDateTime &date, ImageCallback callback);
    // True when the entry was in memory already or the disk file was written.
    bool cacheThumbnailWithSerialNumberWithPathWithFiledate(const QByteArray &jpegData, const QString &serialNumber,
                                                            const QString &path, const QDateTime &date);
    // Removes the memory entry and the disk file; true when a file was removed.
    bool purgeCacheThumbnailWithPathWithFiledate(const QString &serialNumber, const QString &path,
                                                 const QDateTime &date);

    QImage cachedIconWithAppId(const QString &appId);
    // Writes the bytes the icon was decoded from when it carries them, else PNG.
    bool cacheIconWithAppId(const QImage &icon, const QString &appId);

    QString rootpath() const { return m_rootpath; }
    // The disk file of a thumbnail or an icon entry.
    QString thumbnailFilePath(const QString &serialNumber, const QString &path, const QDateTime &date) const;
    QString iconFilePath(const QString &appId) const;
    // The folders the disk files are written to: the cache's own, the
    // icons' and each device's (real folders only; nothing is made).
    QStringList diskFolders() const;
    // Removes every disk thumbnail older than the age limit, on the calling
    // thread; answers how many files went. Icons have no age limit.
    int purgeExpiredDiskThumbnails();
    // Waits until the queued disk reads have run (for shutdown and tests).
    void waitForDiskQueue();
    // Forgets the memory entries and what it knew of the disk (folders made,
    // files missing), as a new process starts; for tests that remove the
    // cache's folder between them.
    void forgetEverything();

    ZVThumbnailCacheCenter(const ZVThumbnailCacheCenter &) = delete;
    ZVThumbnailCacheCenter &operator=(const ZVThumbnailCacheCenter &) = delete;

private:
    ZVThumbnailCacheCenter();
    void initAll();

    using Entry = std::variant<QByteArray, QImage>;
    static QString memoryKey(const QString &serialNumber, const QString &path, const QDateTime &date);
    static bool memoryDisabled();
    static bool diskDisabled();
    QString folderForSerialNumber(const QString &serialNumber) const;
    void ensureFolderKnown(const QString &folder);
    // Steps shared by both disk lookups; an empty path when the answer is nil.
    QString diskLookupFile(const QString &serialNumber, const QString &path, const QDateTime &date);
    // Age test, read, decode and memory store; runs on any thread.
    QImage readDiskFile(const QString &file, const QString &key);

    void memoryInsert(const QString &key, const Entry &entry);
    std::optional<Entry> memoryObject(const QString &key);
    void memoryRemove(const QString &key);
    bool isMarkedMissing(const QString &file);
    void markMissing(const QString &file, bool missing);

    QString m_rootpath;
    QMutex m_mutex;
    QCache<QString, Entry> m_memoryCache;
    QSet<QString> m_folderExist;
    QSet<QString> m_fileNotExist;
    std::unique_ptr<platform::Dispatch::SerialQueue> m_diskLoadingQueue;
};
