#pragma once
// The backend through which a client reaches one phone: the phone's side of
// every operation (listing, reading and writing bytes, media libraries, EXIF,
// thumbnails, clipboard) and its change events. A simulated phone implements
// it over a local folder; a real phone would implement it over its link. The
// client above it owns threads, callbacks and the transfer rules, and never
// asks which backend it talks to.
//
// Every call blocks and may run on any thread; the backend is safe to use
// from several threads at once. Paths are phone paths ("/storage/emulated/0/…").
// A phone's storage is a confined tree: no call reaches anything outside it,
// whatever links the phone holds. A name that is not valid UTF-8 keeps its
// bytes in the path's text (see ZVConfinedTree::decodeName), so every item
// listed can be named back exactly.

#include "platform/Error.h"
#include "zorviacore/ZVClipboard.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVFile.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSize>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// Bytes read from one file. nativeDescriptor() answers a descriptor the copy
// may hand to the kernel directly, or -1.
class ZVByteSource
{
public:
    virtual ~ZVByteSource() = default;
    virtual qint64 size() const = 0;
    virtual QDateTime modifiedDate() const = 0;
    // Bytes read (0 at the end), or -1 with the error set.
    virtual qint64 read(char *buffer, qint64 maxSize, platform::Error *error) = 0;
    virtual int nativeDescriptor() const { return -1; }

    // Whether two byte streams hold the very same bytes, read to their ends
    // in steps so that a large video is never held whole (an identity hash
    // tells files apart but never proves them equal). Each read answers the
    // bytes it read, 0 at the end, or -1; a stream that fails to read holds
    // no match.
    using ReadStep = std::function<qint64(char *data, qint64 maxSize)>;
    static bool holdSameBytes(const ReadStep &one, const ReadStep &other);
    // The steps of an open file: read(2) from where it stands, asked again
    // when a signal cut it short.
    static ReadStep readStepOf(int fd);
    // Whether two open files are regular files of one size holding the very
    // same bytes, each read from where it stands to its end.
    static bool holdSameBytes(int fd, int otherFd);
    // Up to the first length bytes of an open file, from its start (fewer
    // when it is shorter); none with errno set when it cannot be read.
    static std::optional<QByteArray> readHead(int fd, qint64 length);
};

// Bytes written to one file under a temporary name. commit() gives the file its
// final name; a sink destroyed without commit removes what it wrote, so the
// final name never holds a partial file.
//
// A committed file may still lie in the computer's memory on its way to the
// storage's disk: a sink that says so (needsFlush) is kept after its commit
// until flushToDisk has answered, and a caller reports the file as done only
// then. Flushing a group of files at once costs one wait of the disk, not
// one per file.
class ZVByteSink
{
public:
    virtual ~ZVByteSink() = default;
    virtual bool write(const char *data, qint64 size, platform::Error *error) = 0;
    virtual int nativeDescriptor() const { return -1; }
    // Records bytes written through nativeDescriptor().
    virtual void didWriteNatively(qint64 size) { Q_UNUSED(size); }
    virtual bool commit(platform::Error *error) = 0;
    // After a commit: whether the file must be flushed before it counts as
    // written. The forms here have nothing to flush.
    virtual bool needsFlush() const { return false; }
    // Starts writing the committed file out to the disk without waiting for it.
    virtual void startWriteBack() {}
    // Waits until the committed file, under its final name, is on the disk.
    virtual bool flushToDisk(platform::Error *error)
    {
        Q_UNUSED(error);
        return true;
    }
    // Waits until everything committed to the disk that holds the file, the
    // other files of its transfer among them, is on it: one wait for a group.
    virtual bool flushStorageToDisk(platform::Error *error) { return flushToDisk(error); }
    // The error code of a write through nativeDescriptor() that found the
    // storage full: whose storage it is.
    virtual qint64 storageFullCode() const { return ZVDeviceError::IOFailure; }
};

// One change seen on the phone.
struct ZVTransportChange
{
    enum Kind {
        Created,          // a file or folder appeared (complete)
        Modified,         // a file's content changed
        Deleted,          // removed or moved away
        MetaDataModified, // star, rotation or other per-file attributes changed
        InfoChanged,      // battery, disk figures, SD card … changed
        HeartbeatLost,    // the phone stopped answering
        ClipboardChanged, // the clipboard history changed
    };
    Kind kind = Created;
    QString path;
    bool isDirectory = false;
    bool moved = false; // Created by a move in, Deleted by a move out
    // Made by a photo sync itself (the path was marked with markSyncChange),
    // not by the phone's user.
    bool bySync = false;
    // Only the mode, owner or times changed; the bytes are as they were.
    bool attributesOnly = false;
};
using ZVTransportChanges = QList<ZVTransportChange>;

// Visual: photos and videos (the photo and video pages); Image: photos only
// (photo sync, which owns no videos); Audio: songs.
enum class ZVMediaKind { Visual, Audio, Image };

// What a transfer needs to know of an item, without reading its media data.
struct ZVTransportEntry
{
    QString path;
    bool isDirectory = false;
    qint64 size = 0;
};

class ZVDeviceTransport
{
public:
    using ChangeHandler = std::function<void(const ZVTransportChanges &)>;

    virtual ~ZVDeviceTransport() = default;

    virtual QString serialNumber() const = 0;
    // True once the phone behind this transport has gone (unplugged,
    // disconnected or no longer answering); it never comes back: a phone that
    // returns gets a new transport.
    virtual bool isDetached() const { return false; }
    // Null while the phone answers; 27 (send failure) or 28 (time-out) otherwise.
    virtual platform::Error linkError() = 0;
    // Identity and figures (KiB), plus "clientTimestamp" and "hostTimestamp".
    virtual QVariantMap readDeviceInfo(platform::Error *error) = 0;
    // The error the device-information request answers with instead of the
    // information (a phone that cannot be used); null by default.
    virtual platform::Error deviceInformationFault() { return {}; }

    virtual QString storageRoot() const = 0;
    // Empty when no SD card is present.
    virtual QString sdcardRoot() = 0;
    // 43 when the storage holding the path cannot be used; null otherwise.
    virtual platform::Error storageError(const QString &path) = 0;
    // Items the user must not delete, rename or drop into.
    virtual bool isSystemPath(const QString &path) = 0;

    virtual ZVFilePtr fileAtPath(const QString &path, platform::Error *error) = 0;
    // Cheap forms of fileAtPath and filesInDirectory for transfers.
    virtual bool statItem(const QString &path, ZVTransportEntry *entry, platform::Error *error) = 0;
    virtual QList<ZVTransportEntry> entriesInDirectory(const QString &path, platform::Error *error) = 0;
    virtual ZVFileList filesInDirectory(const QString &path, platform::Error *error) = 0;
    virtual std::unique_ptr<ZVByteSource> openForReading(const QString &path, platform::Error *error) = 0;
    // The file at path read as itself: a link at its name is not followed
    // (a photo sync reads only the photos it listed, and a link is none).
    // The form here is openForReading, for storage that holds no links.
    virtual std::unique_ptr<ZVByteSource> openFileItselfForReading(const QString &path, platform::Error *error)
    {
        return openForReading(path, error);
    }
    // replace false fails with "already exists" when the final name is taken at commit.
    virtual std::unique_ptr<ZVByteSink> openForWriting(const QString &path, bool replace, const QDateTime &modified,
                                                       platform::Error *error) = 0;
    virtual bool makeDirectory(const QString &path, platform::Error *error) = 0;
    // Removes a file or a whole folder.
    virtual bool removeItem(const QString &path, platform::Error *error) = 0;
    virtual bool moveItem(const QString &from, const QString &to, platform::Error *error) = 0;
    virtual bool itemExists(const QString &path) = 0;
    // The type of the entry at path itself (the S_IFMT bits of its mode): a
    // link there is not followed and nothing is opened, so a pipe cannot
    // block the caller. 0 with the error (NotFound when the name is free)
    // otherwise. The form here fails with Unsupported.
    virtual unsigned itemTypeAt(const QString &path, platform::Error *error);
    // Removes what writes cut short left on the phone (the temporaries of
    // transfers whose process was killed), in every folder of its storage;
    // a temporary that a transfer is writing stays. The number removed.
    virtual int removeLeftoverTemporaries() { return 0; }

    // Every media file of the kind on internal storage and SD card. cancelled
    // is asked for every item seen, possibly from several threads at once;
    // once it answers true the scan stops and answers nothing. A scan that
    // could not read every folder it should look in answers nothing and an
    // error, never a shorter list.
    virtual ZVFileList scanMediaLibrary(ZVMediaKind kind, platform::Error *error,
                                        const std::function<bool()> &cancelled = {}) = 0;
    // The same scan, its files handed to take in blocks as they are made (in
    // the scan's order, on the scanning thread): a caller that turns them
    // into its own never holds the whole list of a large phone. False, with
    // the error, when the scan fails or is stopped; the blocks handed over
    // until then are no list of the phone's media. The form here scans whole
    // and hands the list over as one block.
    using MediaBlockHandler = std::function<void(ZVFileList &block)>;
    virtual bool scanMediaLibraryInBlocks(ZVMediaKind kind, platform::Error *error,
                                          const std::function<bool()> &cancelled, const MediaBlockHandler &take);
    virtual QVariantMap exifOfFile(const QString &path, platform::Error *error) = 0;
    // A thumbnail no larger than maxSize; null image when the phone has none.
    virtual QImage thumbnailOfFile(const QString &path, const QSize &maxSize, platform::Error *error) = 0;
    // The album picture of a song, as stored: the one embedded in its tags,
    // else a cover picture in its folder (ZVAudioArtwork); empty when it has
    // none. The form here fails with Unsupported, for backends that have none.
    virtual QByteArray artworkOfSong(const QString &path, platform::Error *error);
    // Writes the star and rotation of photos ({"star", "orientation", "updateTime"} per path).
    virtual bool updateMetaData(const QMap<QString, QVariantMap> &metaData, platform::Error *error) = 0;

    // Photo sync. What the phone keeps for each computer it syncs photos
    // with, by the computer's identity: "synced" (a sync has been finished),
    // "syncMonitorEnabled", "lastSyncStart" and "lastSyncOver" (seconds since
    // 1970). updatePhotoSyncState merges changes into it. The forms here fail
    // with Unsupported, for backends that have no photo sync.
    virtual QVariantMap photoSyncState(const QString &computer, platform::Error *error);
    virtual bool updatePhotoSyncState(const QString &computer, const QVariantMap &changes, platform::Error *error);
    // The file identity hash a photo sync matches files by: the upper-case
    // hexadecimal MD5 of the lower-cased name, the decimal size and the
    // Base64 of the first 100 bytes. Empty with the error when the file
    // cannot be read.
    virtual QString identityHashOfFile(const QString &path, platform::Error *error);
    // Moves a file or folder into the phone's photo trash, out of its
    // storage and media library; the trash keeps where it came from.
    virtual bool moveToTrash(const QString &path, platform::Error *error);
    // For a replace that places its file with a rename that never replaces:
    // moves the file at path into the photo trash in one rename, then judges
    // what it moved. Anything but a regular file (a folder, a link, a fifo)
    // goes back to its name and the call fails with NameTakenByOtherKind. A
    // file whose whole content equals keptCopy's (a phone path; none when
    // empty) needs no second copy and leaves the trash again. A file whose
    // identity hash is not expectedIdentity (when given), or is and differs
    // in content from what the caller expects, was saved since the caller
    // looked: it goes back to its name (beside it under a numbered name when
    // the name was taken meanwhile) and the call fails with AlreadyExists.
    // True when the name is free afterwards, also when nothing stood there.
    virtual bool moveAsideIntoTrash(const QString &path, const QString &keptCopy, const QString &expectedIdentity,
                                    platform::Error *error);
    // The next change seen at path in the next moments is a sync's own
    // write: it comes with bySync. Marking again extends the moment.
    virtual void markSyncChange(const QString &path) { Q_UNUSED(path); }

    // The clipboard history, in the phone's own order.
    virtual QList<ZVClipboardPtr> clipboardEntries(platform::Error *error) = 0;
    // Adds the entry with its own timestamp.
    virtual bool postClipboard(const ZVClipboard &entry, platform::Error *error) = 0;
    // Removes the entries whose timestamp and text both match one given;
    // two entries of one millisecond with different texts stay apart.
    virtual bool deleteClipboards(const QList<ZVClipboard> &entries, platform::Error *error) = 0;
    virtual bool clearClipboard(platform::Error *error) = 0;

    // Change events arrive on the backend's own thread, in batches.
    virtual int addChangeListener(ChangeHandler handler) = 0;
    virtual void removeChangeListener(int token) = 0;
};
