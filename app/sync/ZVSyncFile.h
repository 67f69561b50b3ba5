#pragma once
// A file taking part in a photo sync: where it lies on the phone (its uniPath,
// under "/ROOT__DIR/" or "/SDCARD__DIR/", in the letter case it was found in),
// where its copy lies in the Mac library, how it is recognised (its identity
// hash, `checksum`), what kind it is, how it changed, and its metadata record.
//
// The class also builds sync files (from a Mac library folder, one Mac file,
// an image's embedded properties, and the device framework's file objects),
// turns one back into a framework file for calls to the phone, and maps paths
// between uniPaths, Mac library paths and phone paths.
//
// The Mac library keeps a phone file at
//   <type folder>/ROOT__DIR|SDCARD__DIR/<phone folders joined by "___">/<name>
// and the mapping in both directions refuses what would not come back the
// same way or could leave the library: an empty, "." or ".." component, a
// folder name holding "___" (or leaving an empty component once "___" turns
// back into "/"), and a file name that is not one plain name. A refused path
// gives no Mac path and no uniPath, never a path outside the library.
//
// Only the eight archived fields survive the keyed archive (the sync session
// stores files that way); nothing else of a sync file is stored. Sync files
// are shared values used by one thread at a time; every operation here is
// synchronous except the folder scan with a completion.
//
// A plan holds hundreds of thousands of sync files at once, so a file is a
// plain value, not an object with its own private data: its texts lie packed
// in one block (see ZVSyncFileTexts), where a Mac or phone path keeps only
// what differs from the end of the uniPath.

#include "platform/LazyFields.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncFileTexts.h"

#include "platform/Callback.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class ZVDeviceClient;
class ZVFile;
class ZVImageFile;
using ZVFilePtr = std::shared_ptr<ZVFile>;

class ZVSyncFile;
using ZVSyncFilePtr = std::shared_ptr<ZVSyncFile>;
using ZVSyncFileList = QList<ZVSyncFilePtr>;
// Normalised uniPath (lowerUniPathForUniPath) → file.
using ZVSyncFileMap = QMap<QString, ZVSyncFilePtr>;

class ZVSyncFile
{
public:
    // File types.
    enum : qint64 { TypeNone = 0, TypePhoto = 1, TypeAudio = 2, TypeVideo = 3 };
    // Change kinds of a file handed to a one-way sync.
    enum : qint64 {
        ChangedNone = 0,
        ChangedAdded = 2,
        ChangedDeleted = 3,
        ChangedModified = 4,
        ChangedMetaDataModified = 5,
        ChangedFileAndMetaDataModified = 6
    };

    ZVSyncFile() = default;

    QString uniPath() const { return m_texts.text(UniPathSlot); }
    // What follows the uniPath's last "/", without building the whole path.
    QString uniPathName() const { return m_texts.textAfterLastSlash(UniPathSlot); }
    void setUniPath(const QString &uniPath) { setText(UniPathSlot, uniPath); }
    QString localAbsPath() const { return m_texts.text(LocalAbsPathSlot); }
    void setLocalAbsPath(const QString &path) { setText(LocalAbsPathSlot, path); }
    QString remoteAbsPath() const { return m_texts.text(RemoteAbsPathSlot); }
    void setRemoteAbsPath(const QString &path) { setText(RemoteAbsPathSlot, path); }
    QString checksum() const { return m_texts.text(ChecksumSlot); }
    void setChecksum(const QString &checksum) { setText(ChecksumSlot, checksum); }
    QString prefixMD5() const { return m_texts.text(PrefixMD5Slot); }
    void setPrefixMD5(const QString &prefixMD5) { setText(PrefixMD5Slot, prefixMD5); }
    // The stable identity a stored copy would carry; sync files are never
    // stored as rows, so it is only ever cleared on copies handed back.
    QString local_uuid() const { return m_texts.text(LocalUuidSlot); }
    void setLocal_uuid(const QString &uuid) { setText(LocalUuidSlot, uuid); }
    // Replaces every text at once with these (the others become null): one
    // setter after the other packs the whole block anew each time, which a
    // listing of many thousands of files cannot afford.
    void setTexts(const QString &uniPath, const QString &localAbsPath, const QString &checksum,
                  const QString &prefixMD5)
    {
        const QString texts[SlotCount] = {uniPath, localAbsPath, QString(), checksum, prefixMD5, QString()};
        m_texts.setTexts(texts, SlotCount, SharingSlots);
    }
    QDateTime createdDate() const { return m_createdDate; }
    void setCreatedDate(const QDateTime &date) { m_createdDate = date; }
    QDateTime modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(const QDateTime &date) { m_modifiedDate = date; }
    QDateTime takenDate() const { return extra().takenDate; }
    void setTakenDate(const QDateTime &date) { setExtra(&Extras::takenDate, date); }
    QDateTime trashedDate() const { return extra().trashedDate; }
    void setTrashedDate(const QDateTime &date) { setExtra(&Extras::trashedDate, date); }
    qint64 size() const { return m_size == WideSize ? extra().wideSize : m_size; }
    void setSize(qint64 size) { m_size = narrow(size, WideSize, &Extras::wideSize); }
    qint64 type() const { return m_type == WideKind ? extra().wideType : m_type; }
    void setType(qint64 type) { m_type = narrow(type, WideKind, &Extras::wideType); }
    qint64 changedType() const { return m_changedType == WideKind ? extra().wideChangedType : m_changedType; }
    void setChangedType(qint64 changedType) { m_changedType = narrow(changedType, WideKind, &Extras::wideChangedType); }
    double visualWidth() const { return extra().visualWidth; }
    void setVisualWidth(double width) { setExtra(&Extras::visualWidth, width); }
    double visualHeight() const { return extra().visualHeight; }
    void setVisualHeight(double height) { setExtra(&Extras::visualHeight, height); }
    bool isPanorama() const { return extra().isPanorama; }
    void setIsPanorama(bool panorama) { setExtra(&Extras::isPanorama, panorama); }
    bool isSelfTaken() const { return extra().isSelfTaken; }
    void setIsSelfTaken(bool selfTaken) { setExtra(&Extras::isSelfTaken, selfTaken); }
    // Other files of one listing whose uniPaths differ from this one's only in
    // letter case: they share its key, so the listing keeps this one and
    // holds them here (not stored in records).
    ZVSyncFileList caseTwins() const { return extra().caseTwins; }
    void setCaseTwins(const ZVSyncFileList &twins) { setExtra(&Extras::caseTwins, twins); }
    QStringList caseTwinUniPaths() const;
    // Why a listing could not read the file (empty when it could): such a
    // file is listed without an identity (no checksum), and a run leaves its
    // path alone on both sides (not stored in records).
    QString readError() const { return extra().readError; }
    void setReadError(const QString &reason) { setExtra(&Extras::readError, reason); }
    bool isUnreadable() const { return !extra().readError.isEmpty(); }
    ZVSyncFileMetaDataPtr metaData() const { return m_metaData; }
    void setMetaData(const ZVSyncFileMetaDataPtr &metaData) { m_metaData = metaData; }

    // ---- Records ----

    // The keyed archive: exactly "uniPath", "localAbsPath", "remoteAbsPath",
    // "checksum", "prefixMD5" (texts, present when set) and "type", "size",
    // "changedType" (integers). A value of the wrong type in an archive read
    // back is left out.
    QVariantMap encodeWithCoder() const;
    static ZVSyncFilePtr initWithCoder(const QVariantMap &archive);
    // The archived fields one by one, as initWithCoder reads them: for a
    // reader that walks an archive's objects itself rather than building a
    // map per file. A text is null where the archive has none (or no text),
    // an integer 0 where it has none (or no whole number).
    struct ArchivedFields
    {
        QString uniPath;
        QString localAbsPath;
        QString remoteAbsPath;
        QString checksum;
        QString prefixMD5;
        qint64 type = 0;
        qint64 size = 0;
        qint64 changedType = 0;
    };
    static ZVSyncFilePtr initWithFields(const ArchivedFields &fields);
    // The archived fields of this file, its texts read in one pass (as the
    // eight getters give them): for a writer of many files.
    ArchivedFields archivedFields() const;
    // Appends to out a form of every archived field that only the same
    // fields give, without building the texts: for a digest of many files.
    // The same texts packed another way may give another form.
    void appendArchivedDigestForm(QByteArray &out) const;

    // Same file: the other's checksum is the same text and both hold the same
    // metadata record object (or neither holds one). A file without a
    // checksum (empty) equals nothing.
    bool isEqual(const ZVSyncFile *other) const;
    // The archived fields and the two file dates; metadata, visual size,
    // taken and trashed dates and the two flags are left empty.
    ZVSyncFilePtr deepCopy() const;
    // Whether the other's text of this field (uniPath, localAbsPath, …) is the
    // same as this one's, as QString's == tells, without building either
    // where it can: a record of many files compares them by the hundred
    // thousand.
    bool hasSameTextAs(const ZVSyncFile &other, QString (ZVSyncFile::*text)() const) const;
    // All archived fields and the metadata in one line, for logs.
    QString description() const;

    // 1 "Photo", 2 "Audio", 3 "Video", anything else "Default".
    static QString titleForType(qint64 type);
    // The key form of a uniPath: the mock root kept, the rest lower-cased;
    // any other text lower-cased whole; empty for empty.
    static QString lowerUniPathForUniPath(const QString &uniPath);
    // Both under the same mock root and the same below it, letter case and
    // one trailing "/" ignored.
    static bool isSameWithUniPath1UniPath2(const QString &uniPath1, const QString &uniPath2);
    // Both absent; or both present with the same non-empty checksum.
    static bool isSameWithEitherOther(const ZVSyncFilePtr &either, const ZVSyncFilePtr &other);
    // Of two files of one listing that share a key (names differing only in
    // letter case): the one whose uniPath sorts first, whatever order they
    // came in, holding the other (and the other's twins) as its case twins.
    static ZVSyncFilePtr keptOfCaseTwins(const ZVSyncFilePtr &listed, const ZVSyncFilePtr &next);
    // Where a listed file has case twins and the record of the side's last
    // run holds one of them by its exact uniPath (else by its checksum) while
    // the kept one is not it, that twin is kept in its place: the photo that
    // was synced goes on being synced, the one added beside it is left out.
    static void keepRecordedCaseTwins(ZVSyncFileMap &listed, const ZVSyncFileMap &recorded);

    // ---- Building from the Mac library ----

    // One Mac library file below a "ROOT__DIR" or "SDCARD__DIR" folder, with
    // identity hashes, dates, size, image information and the self-taken and
    // panorama flags; null for any other path or a refused one.
    static ZVSyncFilePtr localFileWithLocalAbsPath(const QString &localAbsPath);
    // Every entry below the folder at any depth, keyed by normalised uniPath;
    // files photo sync does not own (isPhotoSyncUniPath: no photo, hidden,
    // ".DS_Store"), entries of size 0, refused names and, with ignoreFolder,
    // folders are left out; shouldInclude (given the entry's full path) may
    // leave out more. None when the folder is missing or nothing is found.
    // *unreadablePath (when given) is set to the folder itself when it is
    // missing or no folder, or to the first folder below it that could not
    // be read to its end, and stays empty when the scan saw everything.
    // withEmptyFiles lists files of size 0 too: a sync tells a new empty
    // file from a synced photo that is now empty by its record.
    // Blocks while it walks the folder.
    static std::optional<ZVSyncFileMap> localFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlock(
        const QString &folderPath, bool getChecksum, bool ignoreFolder,
        const std::function<bool(const QString &)> &shouldInclude = {}, QString *unreadablePath = nullptr,
        bool withEmptyFiles = false);
    // Whether photo sync owns the file of this uniPath (ZVFile's one rule on
    // its name: a photo by extension, not hidden). The phone's listing, the
    // library's and the bin's scans and the record a run starts from all
    // keep exactly these files.
    static bool isPhotoSyncUniPath(const QString &uniPath);
    // The same scan on the global queue; the completion runs on the main
    // thread (or the bound context's), exactly once.
    static void getLocalFilesWithFolderPathGetChecksumIgnoreFolderShouldIncludeBlockCompletion(
        const QString &folderPath, bool getChecksum, bool ignoreFolder,
        const std::function<bool(const QString &)> &shouldInclude,
        platform::Callback<void(std::optional<ZVSyncFileMap>)> completion);
    // Capture date ("takenDate", QDateTime: GPS date and time in UTC, else the
    // TIFF date in local time) and pixel size ("size", QSizeF) of an image;
    // none when the file is no image. The properties are logged at DEBUG only.
    static std::optional<QVariantMap> imageInfoWithPath(const QString &path);
    // The uniPath of a Mac library file below "ROOT__DIR"; none otherwise.
    static std::optional<QString> mockPathWithLocalAbsFilePath(const QString &localAbsPath);

    // The self-portrait rule: a name (without extension, lower-cased) that
    // begins with "img" and ends with "f", in /ROOT__DIR/DCIM/Camera or below.
    static bool isSelfTakenWithUniPath(const QString &uniPath);
    // The panorama rule: a name that begins with "pano", in the camera
    // folder, with the longer side ≥ 1044, the shorter ≥ 307, ratio ≥ 2.5.
    static bool isPanoramaWithUniPathWidthHeight(const QString &uniPath, double width, double height);

    // ---- Framework file objects ----

    // A sync file of a phone (or wrapped Mac) file; with a client, the uniPath,
    // Mac path and phone path are derived from its storage roots. Null for
    // null.
    static ZVSyncFilePtr transformFromFileClient(const ZVFilePtr &file, ZVDeviceClient *client);
    static ZVSyncFilePtr transformFromFile(const ZVFilePtr &file);
    // A new framework photo object for calls to the phone.
    std::shared_ptr<ZVImageFile> transformToFile() const;
    // Sets remoteAbsPath from the uniPath and the client's matching storage
    // root; false (and nothing changed) without a mock root, without that
    // root on the client, or for a refused uniPath.
    bool updateRemoteAbsPathWithClient(ZVDeviceClient *client);

    // ---- Path mapping ----

    // "/ROOT__DIR/a/b" → "/a/b", the same for "/SDCARD__DIR/"; other paths
    // unchanged. Only the leading root is removed.
    static QString pathByDeletingMockFirstPathComponentWithPathOfMockPrefix(const QString &path);
    QString pathByDeletingMockFirstPathComponent() const;
    // A phone path below the client's internal root (or else its SD-card
    // root) with that root replaced by "/"; other paths unchanged.
    static QString pathByDeletingFirstPathComponentWithClientPath(ZVDeviceClient *client, const QString &path);
    QString pathByDeletingFirstPathComponentWithClient(ZVDeviceClient *client) const;
    // The mock root removed, or else the client root removed, when exactly one
    // of the two applies; otherwise the path unchanged.
    static QString pathByAwesomeDeletingFirstPathComponentWithClientPath(ZVDeviceClient *client, const QString &path);
    QString pathByAwesomeDeletingFirstPathComponentWithClient(ZVDeviceClient *client) const;
    // "/ROOT__DIR/" or "/SDCARD__DIR/" for a phone path below the client's
    // internal or SD-card root; empty otherwise.
    static QString mockFirstPathComponentWithClientPath(ZVDeviceClient *client, const QString &path);
    // The phone path rebased under its mock root.
    static QString pathByAwesomeReplaceFirstPathComponentWithClientPath(ZVDeviceClient *client, const QString &path);
    bool isInMockSDCard() const;
    bool isInSDCardWithClient(ZVDeviceClient *client) const;

    // The place of a uniPath inside a type folder of the Mac library:
    // "/ROOT__DIR/DCIM/Camera/a.jpg" → "ROOT__DIR/DCIM___Camera/a.jpg"; none
    // for a uniPath without mock root or with a refused component.
    static std::optional<QString> libraryRelativePathWithUniPath(const QString &uniPath);
    // The way back: a path relative to a type folder (or to any folder:
    // then the uniPath has no mock root) → uniPath; none when refused.
    static std::optional<QString> uniPathWithLibraryRelativePath(const QString &relativePath);

private:
    enum Slot {
        UniPathSlot,
        LocalAbsPathSlot,
        RemoteAbsPathSlot,
        ChecksumSlot,
        PrefixMD5Slot,
        LocalUuidSlot,
        SlotCount
    };
    // The slots a record keeps (archivedFields): every one before the uuid.
    static constexpr int ArchivedTextSlots = LocalUuidSlot;
    // The Mac and phone paths may share their tail with the uniPath.
    static constexpr unsigned SharingSlots = 1u << LocalAbsPathSlot | 1u << RemoteAbsPathSlot;
    void setText(Slot slot, const QString &text) { m_texts.setText(slot, text, SlotCount, SharingSlots); }
    // A non-empty checksum equal to the other's.
    bool hasSameChecksumAs(const ZVSyncFile &other) const;

    // What a scan learns of an image, which the stored record of the last
    // run never has: made when one of them is set.
    struct Extras
    {
        QDateTime takenDate;
        QDateTime trashedDate;
        double visualWidth = 0;
        double visualHeight = 0;
        bool isPanorama = false;
        bool isSelfTaken = false;
        // Size, type and change kind beyond what the record's own fields hold.
        qint64 wideSize = 0;
        qint64 wideType = 0;
        qint64 wideChangedType = 0;
        ZVSyncFileList caseTwins;
        QString readError;
    };
    const Extras &extra() const { return m_extras.get(); }
    template <typename T>
    void setExtra(T Extras::*field, const T &value)
    {
        m_extras.set(field, value);
    }

    // Size, type and change kind share one word (a plan's records are
    // allocated one size class smaller for it); a value outside a field's
    // range leaves the field at its lowest value and lives in the extras.
    static constexpr qint64 WideSize = -(qint64(1) << 47);
    static constexpr qint64 WideKind = -128;
    // The value a field keeps: the value itself when it fits, else the
    // field's lowest value, with the value kept in the extras.
    qint64 narrow(qint64 value, qint64 wide, qint64 Extras::*extraField)
    {
        if (value > wide && value <= -(wide + 1))
            return value;
        setExtra(extraField, value);
        return wide;
    }

    ZVSyncFileTexts m_texts;
    QDateTime m_createdDate;
    QDateTime m_modifiedDate;
    qint64 m_size : 48 = 0;
    qint64 m_type : 8 = TypeNone;
    qint64 m_changedType : 8 = ChangedNone;
    ZVSyncFileMetaDataPtr m_metaData;
    platform::LazyFields<Extras> m_extras;
};
