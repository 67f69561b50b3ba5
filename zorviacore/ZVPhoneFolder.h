#pragma once
// The on-disk form of one simulated phone, shared by the framework, the
// `zorvia-phone` tool and tests:
//
//   <phone>/identity.json    serial number, model, maker version, product
//                            type, battery, disk figures (KiB), clock offset
//   <phone>/connection.json  "transport": "usb" | "wifi" | "wifi-found" |
//                            "none", and "faults" (heartbeatLost, timeout,
//                            storageUnavailable, slowTransferBytesPerSecond,
//                            deviceInfo: an error code)
//   <phone>/storage/         internal storage ("/storage/emulated/0")
//   <phone>/sdcard/          the SD card when present ("/storage/sdcard1")
//   <phone>/clipboard.json   clipboard history
//   <phone>/metadata.json    per-photo star and rotation: by the path below
//                            the storage root for internal storage, by the
//                            whole phone path ("/storage/sdcard1/…") on the
//                            SD card
//   <phone>/metadata.journal the changes made since metadata.json was last
//                            written, one line each (see ZVPhoneMetaData)
//   <phone>/photosync.json   per computer it syncs photos with: whether a
//                            sync was finished, the sync monitor switch
//   <phone>/trash/           photos a sync deleted, one folder per item
//   <phone>/trash.json       per trash item: its phone path, when it went
//                            and the star and rotation it had
//
// Files are replaced through platform::AtomicFile, so a watcher never reads
// half a file and a failed write (a full disk) keeps the earlier file and
// answers false with the error. metadata.json is read as a stream, so a phone
// with a million photos is not held twice as a JSON tree. A phone without
// connection.json counts as plugged in over USB.

#include "platform/Error.h"
#include "platform/FileStamp.h"

#include <QIODevice>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class ZVPhoneFolder
{
public:
    static inline const QString IdentityFileName = QStringLiteral("identity.json");
    static inline const QString ConnectionFileName = QStringLiteral("connection.json");
    static inline const QString ClipboardFileName = QStringLiteral("clipboard.json");
    // The fault whose number is the code the device-information request fails with.
    static inline const QString DeviceInfoFault = QStringLiteral("deviceInfo");
    static inline const QString MetaDataFileName = QStringLiteral("metadata.json");
    static inline const QString MetaDataJournalFileName = QStringLiteral("metadata.journal");
    static inline const QString StorageFolderName = QStringLiteral("storage");
    static inline const QString SDCardFolderName = QStringLiteral("sdcard");
    static inline const QString PhotoSyncFileName = QStringLiteral("photosync.json");
    static inline const QString TrashFolderName = QStringLiteral("trash");
    static inline const QString TrashFileName = QStringLiteral("trash.json");

    static inline const QString InternalStoragePath = QStringLiteral("/storage/emulated/0");
    static inline const QString SDCardPath = QStringLiteral("/storage/sdcard1");

    // Transports written to connection.json.
    static inline const QString TransportUSB = QStringLiteral("usb");
    static inline const QString TransportWifi = QStringLiteral("wifi");
    static inline const QString TransportWifiFound = QStringLiteral("wifi-found");
    static inline const QString TransportNone = QStringLiteral("none");

    explicit ZVPhoneFolder(QString path) : m_path(std::move(path)) {}

    // The folder of simulated phones: $ZORVIA_PHONES_DIR, else
    // "Tandemo/SimulatedPhones" in the user's XDG data folder. It does
    // not depend on the running program's name, so the application, the
    // `zorvia-phone` tool and tests all find the same phones without options.
    static QString phonesDirectory();
    // Earlier versions kept the phones in the organisation's data folder
    // ("Orvello/Tandemo/SimulatedPhones"). When the shared folder does not
    // exist yet and that one does, it is moved over once, so the phones and
    // what the user put on them stay in view. Nothing happens when the
    // folder is chosen through ZORVIA_PHONES_DIR or already exists.
    static void adoptEarlierPhonesDirectory();

    const QString &path() const { return m_path; }
    QString storagePath() const;
    QString sdcardPath() const;
    QString trashPath() const;
    bool hasSDCard() const;
    // A folder is a phone when it holds an identity file.
    bool isPhone() const;

    // Makes the folder a phone with the given identity (missing keys get
    // defaults: a serial number from the folder name, 32 GiB of storage …).
    // With sourceFolder, its files become the phone's internal storage.
    static bool create(const QString &path, const QVariantMap &identity, const QString &sourceFolder,
                       platform::Error *error);

    QVariantMap identity() const;
    bool writeIdentity(const QVariantMap &identity, platform::Error *error = nullptr) const;
    bool updateIdentity(const QVariantMap &changes, platform::Error *error = nullptr) const;

    QVariantMap connection() const;
    QString transport() const;
    QVariantMap faults() const;
    bool setTransport(const QString &transport, platform::Error *error = nullptr) const;
    bool setFault(const QString &name, const QVariant &value, platform::Error *error = nullptr) const;
    bool clearFaults(platform::Error *error = nullptr) const;

    bool setSDCardPresent(bool present) const;

    // Star, rotation and the like per photo, keyed by the path below the
    // storage root: metadata.json with its journal applied (see
    // ZVPhoneMetaData); what metadata.json holds is empty when the file is
    // missing or not a JSON object. Entries with the same values share one map.
    QMap<QString, QVariantMap> metaData() const;
    // What an open metadata.json alone holds, read from where it stands.
    static QMap<QString, QVariantMap> metaDataIn(QIODevice *device);

    // What the phone keeps per computer it syncs photos with, by the
    // computer's identity.
    QVariantMap photoSyncStates() const;
    // The photo trash: item id (its folder below trash/) → {"path": the
    // phone path it had, "dateTrashed": seconds since 1970}.
    QVariantMap trashItems() const;

    static QVariantMap readJson(const QString &path);
    static bool writeJson(const QString &path, const QVariant &value, platform::Error *error = nullptr);

private:
    QString m_path;
};

// A phone's per-photo records (metadata.json) and the journal of the changes
// made since that file was last written (metadata.journal), read and written
// together, so one change costs what its own entries cost and not a rewrite
// of every photo's record.
//
// The journal's first line names it ("zorvia-metadata-journal", a random
// token) and the MD5 digest of the metadata.json text it applies to ("-" for
// none); each further line is one change, a compact JSON object whose values
// are merged into the records of their keys (null removes a record). A line
// counts once it is whole (ends in a newline); an append is flushed to the
// disk before the write answers success, and a line cut short by a killed
// process is never read and is cut off by the next append. When the journal
// outgrows metadata.json (and 256 KiB), both are folded into a new
// metadata.json, written whole through platform::AtomicFile, and the journal
// goes; a journal whose digest no longer matches metadata.json (replaced from
// outside, or folded by a write killed before it removed the journal) is not
// applied, so metadata.json written by anyone stands as written.
//
// One object keeps what it last read and reads again only what changed:
// metadata.json when its stamp (platform::FileStamp) changed or, within the
// clock tick of the last read, its text; the journal from the end of what it
// read. Safe to share between threads.
class ZVPhoneMetaData
{
public:
    using Map = QMap<QString, QVariantMap>;

    explicit ZVPhoneMetaData(QString phoneFolder);

    // The records as they stand.
    Map read();
    // What changed since the last call: the keys whose lines were read and
    // the records they now have (none for a key removed), or, when the
    // records were read whole (changed from outside, or at the first call),
    // every record. Keys are gathered only after the first call.
    struct Changes
    {
        bool whole = false;
        QStringList keys; // not when whole
        Map records;
    };
    Changes readChanges();
    // The record of one key as it stands.
    QVariantMap value(const QString &key);
    // Merges changes into the records (values of the same name replaced,
    // others kept) and removes the records of removed, in one line: all of it
    // or nothing. True once it is written: a killed process keeps it, and it
    // reaches the disk with flush() (or when the journal is folded).
    bool update(const Map &changes, const QStringList &removed, platform::Error *error = nullptr);
    // Flushes the lines written since the last flush to the disk. A flush
    // per line made each photo of a sync wait on the disk (and, through the
    // file system's journal, on every other file written meanwhile); a
    // phone's own database flushes at its checkpoints too. True when nothing
    // is left to flush.
    bool flush();
    ~ZVPhoneMetaData();

    // Journals outgrow metadata.json only past this size.
    static constexpr qint64 MinimumFoldBytes = 256 * 1024;

private:
    void refresh();
    void reloadWhole();
    bool applyJournalFrom(int fd, qint64 offset, qint64 size);
    bool startJournal(platform::Error *error);
    void fold();

    QString m_basePath;
    QString m_journalPath;
    QMutex m_mutex;
    bool m_loaded = false;
    std::optional<platform::FileStamp> m_baseStamp; // none: no metadata.json
    bool m_baseSettled = false;
    QByteArray m_baseDigest; // hex, "-" for none
    qint64 m_baseSize = 0;
    QByteArray m_journalToken; // of the journal last read; empty: none
    bool m_journalApplies = false;
    qint64 m_journalEnd = 0; // the end of the last whole line read
    Map m_records;
    bool m_tracking = false;
    bool m_whole = false;
    QStringList m_touched;
    bool m_unflushed = false; // journal lines written and not flushed yet
};
