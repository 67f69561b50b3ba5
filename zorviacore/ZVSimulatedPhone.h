#pragma once
// A phone whose storage is a local folder (see ZVPhoneFolder for the layout).
// It answers every backend call from the folder: phone paths map to files
// below storage/ and sdcard/, media libraries are found by scanning, photos
// carry their EXIF dates and sizes, songs their tags, and each file a mediaId
// that stays the same as long as its path does. Changes made on disk, by the
// framework or by anyone else, reach the change listeners through inotify.
//
// Faults written to connection.json take effect on the next call: a lost
// heartbeat or an unplugged phone fails calls with 27, a time-out with 28,
// unavailable storage with 43, and a slow transfer limits reading speed. A
// read-only storage (all, or the SD card) refuses writes with 13.
//
// The storage and the SD card are confined trees (ZVConfinedTree): a link that
// stays inside shows as what it points to, one that leads outside or loops
// back into a folder above it is not listed and cannot be reached, and the
// library scan follows no link at all.
//
// Photo sync: the state per computer lives in photosync.json, photos a sync
// deletes go to the phone folder's trash/ (never into the storage, so the
// media library does not see them), and the changes at paths a sync marked
// reach the listeners as the sync's own (bySync).

#include "platform/ByteBlocks.h"
#include "zorviacore/ZVConfinedTree.h"
#include "zorviacore/ZVDeviceTransport.h"
#include "zorviacore/ZVMediaProbe.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVVideoMedia.h"

#include <QHash>
#include <QMutex>
#include <array>
#include <atomic>

class ZVFolderWatcher;

class ZVSimulatedPhone : public ZVDeviceTransport, public std::enable_shared_from_this<ZVSimulatedPhone>
{
public:
    // Prefix of the temporary names that transfers write under.
    static inline const QString TemporaryPrefix = QStringLiteral(".zvpart-"); // as ZVLocalFileSink

    explicit ZVSimulatedPhone(const QString &folder);
    ~ZVSimulatedPhone() override;

    const ZVPhoneFolder &folder() const { return m_folder; }
    // Set by the phone directory when the phone is unplugged: every call fails.
    void setDetached(bool detached) { m_detached = detached; }
    bool isDetached() const override { return m_detached; }

    // Maps a phone path to the local file; false (with the error) for a path
    // outside the phone's storage.
    bool localPathForPath(const QString &path, QString *localPath, platform::Error *error);
    QString pathForLocalPath(const QString &localPath) const;

    QString serialNumber() const override;
    platform::Error linkError() override;
    QVariantMap readDeviceInfo(platform::Error *error) override;
    // The code of the "deviceInfo" fault, as an error of the framework.
    platform::Error deviceInformationFault() override;
    QString storageRoot() const override;
    QString sdcardRoot() override;
    platform::Error storageError(const QString &path) override;
    bool isSystemPath(const QString &path) override;
    ZVFilePtr fileAtPath(const QString &path, platform::Error *error) override;
    ZVFileList filesInDirectory(const QString &path, platform::Error *error) override;
    bool statItem(const QString &path, ZVTransportEntry *entry, platform::Error *error) override;
    QList<ZVTransportEntry> entriesInDirectory(const QString &path, platform::Error *error) override;
    std::unique_ptr<ZVByteSource> openForReading(const QString &path, platform::Error *error) override;
    std::unique_ptr<ZVByteSource> openFileItselfForReading(const QString &path, platform::Error *error) override;
    std::unique_ptr<ZVByteSink> openForWriting(const QString &path, bool replace, const QDateTime &modified,
                                               platform::Error *error) override;
    bool makeDirectory(const QString &path, platform::Error *error) override;
    bool removeItem(const QString &path, platform::Error *error) override;
    bool moveItem(const QString &from, const QString &to, platform::Error *error) override;
    bool itemExists(const QString &path) override;
    unsigned itemTypeAt(const QString &path, platform::Error *error) override;
    int removeLeftoverTemporaries() override;
    ZVFileList scanMediaLibrary(ZVMediaKind kind, platform::Error *error,
                                const std::function<bool()> &cancelled = {}) override;
    bool scanMediaLibraryInBlocks(ZVMediaKind kind, platform::Error *error, const std::function<bool()> &cancelled,
                                  const MediaBlockHandler &take) override;
    QVariantMap exifOfFile(const QString &path, platform::Error *error) override;
    QImage thumbnailOfFile(const QString &path, const QSize &maxSize, platform::Error *error) override;
    QByteArray artworkOfSong(const QString &path, platform::Error *error) override;
    bool updateMetaData(const QMap<QString, QVariantMap> &metaData, platform::Error *error) override;
    QVariantMap photoSyncState(const QString &computer, platform::Error *error) override;
    bool updatePhotoSyncState(const QString &computer, const QVariantMap &changes, platform::Error *error) override;
    QString identityHashOfFile(const QString &path, platform::Error *error) override;
    bool moveToTrash(const QString &path, platform::Error *error) override;
    bool moveAsideIntoTrash(const QString &path, const QString &keptCopy, const QString &expectedIdentity,
                            platform::Error *error) override;
    void markSyncChange(const QString &path) override;
    QList<ZVClipboardPtr> clipboardEntries(platform::Error *error) override;
    bool postClipboard(const ZVClipboard &entry, platform::Error *error) override;
    bool deleteClipboards(const QList<ZVClipboard> &entries, platform::Error *error) override;
    bool clearClipboard(platform::Error *error) override;
    // Copies a text on the phone as its user would: a new entry stamped with
    // the phone's clock, put first. For the phone tool, which has no phone
    // object, only the phone's folder.
    static bool copyTextOnPhone(const QString &phoneFolder, const QString &text, platform::Error *error = nullptr);
    int addChangeListener(ChangeHandler handler) override;
    void removeChangeListener(int token) override;

    // A stable positive id for a phone path.
    static qint64 mediaIdForPath(const QString &path);
    // The key of a phone path in metadata.json (see ZVPhoneFolder), and the
    // phone path of a key.
    static QString metaDataKeyForPath(const QString &path);
    static QString pathForMetaDataKey(const QString &key);
    // How long changes at a marked path count as the sync's own.
    static constexpr qint64 SyncMarkMs = 5000;

private:
    struct Faults
    {
        QString transport;
        bool heartbeatLost = false;
        bool timeout = false;
        QString storageUnavailable; // "", "all" or "sdcard"
        qint64 slowBytesPerSecond = 0;
    };
    // Where a phone path lies: the tree holding it and the bytes below its root.
    struct Place
    {
        const ZVConfinedTree *tree = nullptr;
        QByteArray relative;
        QString path; // the standardized phone path
    };
    bool place(const QString &path, Place *place, platform::Error *error);
    // An item this phone moved into its trash: its id there, its path below
    // the trash's root, and the star and rotation it took along.
    struct Trashed
    {
        QString id;
        QByteArray relative;
        QMap<QString, QVariantMap> metaData;
    };
    // Moves the item at path into the trash in one rename, the trash's record
    // first; tells where it went when trashed is given. With a judge, what
    // the move took is judged before it goes into the trash, and an item the
    // judge does not expect goes back to its name (the call then fails).
    bool trashItem(const QString &path, Trashed *trashed, platform::Error *error,
                   const platform::FilePlacement::Judge &judge = {});
    // Drops an item from the trash and its record, and gives its name back
    // the star and rotation it took along.
    void forgetTrashed(const Trashed &trashed);
    // The trash's record without the entries whose folder holds nothing (a
    // process killed between the record and the move left them), the empty
    // folders removed. An entry younger than a minute may belong to a move
    // another process is making, and stays. Under m_mutex.
    QVariantMap trashItemsWithoutEmptyEntries() const;
    // How a file that cannot be opened is reported: as not found, or as what
    // the opening met (a folder or no regular file: an invalid name).
    enum class OpenFailure { NotFound, AsMet };
    // Opens the regular file at a phone path for reading, with its place and
    // status; an invalid descriptor, with the error set, when it cannot.
    // With linkItself a link at the file's own name is not followed.
    ZVConfinedTree::Fd openFileAt(const QString &path, Place *where, struct stat *st, platform::Error *error,
                                  OpenFailure report, bool linkItself = false);

    Faults faults();
    // The read-only fault ("readOnly": "all" or "sdcard"): true, with
    // permission denied (13), when a write at path is refused. Root ignores
    // a folder's mode, so the phone refuses by itself.
    bool refuseReadOnly(const QString &path, platform::Error *error);
    // True, with permission denied (13), for a write inside a system folder.
    bool refuseProtected(const QString &path, platform::Error *error);
    // The item at relative in tree, described by st (what a link points to).
    // A photo scan passes its generation, which marks the photo's record.
    ZVFilePtr makeFile(const ZVConfinedTree &tree, const QByteArray &relative, const QString &path,
                       const struct stat &st, quint32 scanGeneration = 0);
    QMap<QString, QVariantMap> readMetaData();
    // Star, rotation and the phone's attribute text of a photo or video.
    void applyMetaData(const ZVFilePtr &file, const QMap<QString, QVariantMap> &metaData) const;
    void applyRecord(const ZVFilePtr &file, const QVariantMap &meta) const;
    void startWatching();
    // The records changed since the watcher last asked.
    ZVTransportChanges metaDataChanges();
    void dispatch(const ZVTransportChanges &changes);

    ZVPhoneFolder m_folder;
    ZVConfinedTree m_storage;
    ZVConfinedTree m_sdcard;
    QString m_serialNumber;
    std::atomic<bool> m_detached{false};

    QMutex m_mutex;
    QByteArray m_faultStamp;
    Faults m_faults;
    // What the phone keeps of a file between calls, one record per file it
    // listed as a photo or hashed, keyed by the path's bytes below the root
    // of its tree: the stamp of the version the record speaks for, and what
    // was read of that version (the probe's pixel size, turn and date; the
    // identity hash). A record whose file shows another stamp is read anew:
    // whatever it held of the version before is dropped.
    struct FileRecord
    {
        platform::FileStamp stamp;
        ZVMediaProbe::ImageInfo image;
        qint64 mediaId = 0; // of the file's path and of its folder's
        qint64 albumId = 0;
        std::array<quint8, 16> hash = {};
        // The photo scan that last listed this version, spent by the first
        // identity hash asked for it.
        quint32 scanGeneration = 0;
        bool probed = false;
        bool hashed = false;
    };
    using FileRecords = QHash<QByteArray, FileRecord>;
    // The records of a tree, in shards each with a lock of its own: a scan
    // and the hashing beside it look up every photo from several threads,
    // which one lock over all of them kept waiting on each other.
    struct RecordShard
    {
        QMutex mutex; // guards the records
        FileRecords records;
    };
    struct RecordTable
    {
        static constexpr size_t Shards = 64;
        std::array<RecordShard, Shards> shards;
        RecordShard &shardOf(const QByteArray &relative);
    };
    RecordTable m_storageRecords;
    RecordTable m_sdcardRecords;
    QMutex m_recordKeysMutex;          // guards the keys' blocks, taken inside a shard's lock
    platform::ByteBlocks m_recordKeys; // the records' keys point into these
    RecordTable &recordsOf(const ZVConfinedTree &tree)
    {
        return &tree == &m_sdcard ? m_sdcardRecords : m_storageRecords;
    }
    // The record of a file for the version st describes, made or renewed;
    // the caller holds the lock of the shard whose records these are.
    FileRecord &recordFor(FileRecords &records, const QByteArray &relative, const QString &path,
                          const platform::FileStamp &stamp);
    // What a photo's record holds for the version st describes, its probe
    // read now when the record has none for it. A generation marks the
    // record as listed by that photo scan.
    struct PhotoFacts
    {
        ZVMediaProbe::ImageInfo image;
        qint64 mediaId = 0;
        qint64 albumId = 0;
    };
    PhotoFacts photoFacts(const ZVConfinedTree &tree, const QByteArray &relative, const QString &path,
                          const struct stat &st, quint32 scanGeneration);
    // The generation of the photo scan under way or of the last one that
    // listed the phone whole; 0 before the first and after a scan that
    // stopped.
    std::atomic<quint32> m_scanGeneration{0};
    QMutex m_generationMutex; // guards the last generation used
    quint32 m_lastGenerationUsed = 0;
    // ---- Songs: tags and audio properties ----
    struct AudioCacheEntry
    {
        platform::FileStamp stamp;
        ZVMediaProbe::AudioInfo audio;
    };
    QHash<QString, AudioCacheEntry> m_audioCache;
    // What TagLib reads of a song (keyed by phone path), read again only
    // when the file's stamp changed.
    ZVMediaProbe::AudioInfo probedAudio(const ZVConfinedTree &tree, const QByteArray &relative, const QString &path,
                                        const struct stat &st);
    // ---- Videos: length and pixel size ----
    struct VideoCacheEntry
    {
        qint64 size = -1;
        qint64 modifiedMs = 0;
        ZVVideoMedia::Info video;
    };
    QHash<QString, VideoCacheEntry> m_videoCache;
    // What libavformat reads of a video (keyed by phone path), read again
    // only when the file's size or modification time changed.
    ZVVideoMedia::Info probedVideo(const ZVConfinedTree &tree, const QByteArray &relative, const QString &path,
                                   qint64 size, qint64 modifiedMs);
    // ---- end of videos ----
    // The records as the watcher last announced them.
    QMap<QString, QVariantMap> m_lastMetaData;
    // The star and rotation records, read again only as far as they changed.
    ZVPhoneMetaData m_metaDataRecords;
    // Whether a change at path is a sync's own: marked and not yet expired.
    // The mark is spent on the first change, so the user's next one counts.
    bool takeSyncMark(const QString &path);
    QMutex m_syncMarkMutex;
    QHash<QString, qint64> m_syncMarks; // phone path → until (monotonic ms)
    ZVConfinedTree m_trash;
    bool m_lastHeartbeatLost = false;

    QMutex m_listenerMutex;
    QMap<int, ChangeHandler> m_listeners;
    int m_nextToken = 1;
    std::unique_ptr<ZVFolderWatcher> m_watcher;
};
