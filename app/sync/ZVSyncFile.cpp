/*
 * Turns a sync file into its stored and compared forms, builds it back from an archive, and
 * settles which file stands for a path when names differ only in letter case. Reading runs from
 * the map through type-checked helpers into a plain set of fields, then into one packed text block
 * plus three numbers. Comparison rests on the checksum, and an empty checksum matches nothing. In
 * a listing, the lower-cased uniPath is the key; files that collide on it are first folded under
 * one kept file, and only then can the record of the last run put another of them in its place.
 */
#include "sync/ZVSyncFile.h"

#include "Categories/NSString+Path.h"
#include "sync/ZVSyncDevice.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVConfinedTree.h"

#include <array>
#include <limits>
#include <utility>

namespace {

// These texts are the archive's format: after a change to one, archives already written read back
// with that field null or 0.
const QString UniPathKey = QStringLiteral("uniPath");
const QString LocalAbsPathKey = QStringLiteral("localAbsPath");
const QString RemoteAbsPathKey = QStringLiteral("remoteAbsPath");
const QString ChecksumKey = QStringLiteral("checksum");
const QString PrefixMD5Key = QStringLiteral("prefixMD5");
const QString TypeKey = QStringLiteral("type");
const QString SizeKey = QStringLiteral("size");
const QString ChangedTypeKey = QStringLiteral("changedType");

// A text of the archive; a value of another type is left out.
QString archivedText(const QVariantMap &archive, const QString &key)
{
    // A missing key gives an invalid QVariant, which fails the type check and so reads as a null
    // text.
    const QVariant value = archive.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// A whole number of the archive; a value of another type counts as 0.
qint64 archivedInteger(const QVariantMap &archive, const QString &key)
{
    const QVariant value = archive.value(key);
    // Only the four integer types are accepted, so a text "5" or a double 5.0 gives 0 although
    // QVariant could convert both.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong:
        // A number above the signed 64-bit maximum, such as 2^63, becomes 0 instead of wrapping to
        // a negative size.
        return value.toULongLong() > quint64(std::numeric_limits<qint64>::max()) ? 0 : value.toLongLong();
    default:
        return 0;
    }
}

// The mock root a uniPath begins with, or empty. Asked for every file of a
// listing: the two roots are made once.
QString mockRootOf(const QString &uniPath)
{
    static const QString root = ZVSyncDevice::mockRootDirPath();
    static const QString sdcard = ZVSyncDevice::mockSDCardDirPath();
    // Both roots end in "/", so "/ROOT__DIR" alone or "/ROOT__DIR2/a.jpg" counts as having no
    // root.
    if (uniPath.startsWith(root))
        return root;
    if (uniPath.startsWith(sdcard))
        return sdcard;
    return {};
}

} // namespace

// With its shared-pointer header a record must stay within 72 bytes to take
// the smaller allocation; a plan holds several hundred thousand of them.
static_assert(sizeof(ZVSyncFile) <= 56, "a sync file grew past its allocation size class");

QVariantMap ZVSyncFile::encodeWithCoder() const
{
    QVariantMap archive;
    const auto putText = [&](const QString &key, const QString &value) {
        // A null text gets no key, while an empty one that is not null is still written;
        // archivedText gives null again for the absent key.
        if (!value.isNull())
            archive.insert(key, value);
    };
    putText(UniPathKey, uniPath());
    putText(LocalAbsPathKey, localAbsPath());
    putText(RemoteAbsPathKey, remoteAbsPath());
    putText(ChecksumKey, checksum());
    putText(PrefixMD5Key, prefixMD5());
    archive.insert(TypeKey, type());
    archive.insert(SizeKey, size());
    archive.insert(ChangedTypeKey, changedType());
    return archive;
}

ZVSyncFilePtr ZVSyncFile::initWithCoder(const QVariantMap &archive)
{
    // The values go by position in the order ArchivedFields declares them. Five are texts and
    // three are integers, so two swapped values would still compile.
    return initWithFields({archivedText(archive, UniPathKey), archivedText(archive, LocalAbsPathKey),
                           archivedText(archive, RemoteAbsPathKey), archivedText(archive, ChecksumKey),
                           archivedText(archive, PrefixMD5Key), archivedInteger(archive, TypeKey),
                           archivedInteger(archive, SizeKey), archivedInteger(archive, ChangedTypeKey)});
}

ZVSyncFilePtr ZVSyncFile::initWithFields(const ArchivedFields &fields)
{
    auto file = std::make_shared<ZVSyncFile>();
    // The order must follow the Slot enum. The last entry is the local uuid, null here because the
    // archive does not hold it.
    const QString texts[SlotCount] = {fields.uniPath,  fields.localAbsPath, fields.remoteAbsPath,
                                      fields.checksum, fields.prefixMD5,    QString()};
    file->m_texts.setTexts(texts, SlotCount, SharingSlots);
    file->setType(fields.type);
    file->setSize(fields.size);
    file->setChangedType(fields.changedType);
    return file;
}

ZVSyncFile::ArchivedFields ZVSyncFile::archivedFields() const
{
    // ArchivedTextSlots is 5, the number of the uuid slot, so the slots before it are read and the
    // uuid is not.
    QString texts[ArchivedTextSlots];
    m_texts.texts(texts, ArchivedTextSlots);
    return {texts[UniPathSlot],
            texts[LocalAbsPathSlot],
            texts[RemoteAbsPathSlot],
            texts[ChecksumSlot],
            texts[PrefixMD5Slot],
            type(),
            size(),
            changedType()};
}

void ZVSyncFile::appendArchivedDigestForm(QByteArray &out) const
{
    m_texts.appendDigestForm(out, ArchivedTextSlots);
    // The getters resolve values kept in the extras; from the raw fields, a type of 300 and one of
    // 400 would both give -128 and digest alike. The numbers go out as 24 bytes in the machine's
    // own byte order.
    const std::array<qint64, 3> numbers = {type(), size(), changedType()};
    out.append(reinterpret_cast<const char *>(numbers.data()), sizeof numbers);
}

bool ZVSyncFile::hasSameChecksumAs(const ZVSyncFile &other) const
{
    // Without the emptiness test, two files that both lack a checksum would count as the same
    // photo.
    return !m_texts.isEmpty(ChecksumSlot) && m_texts.sameText(ChecksumSlot, other.m_texts);
}

bool ZVSyncFile::hasSameTextAs(const ZVSyncFile &other, QString (ZVSyncFile::*text)() const) const
{
    // Ties each getter to its packed slot so the texts can be compared in place. A getter not
    // listed here, such as uniPathName, takes the last line, which builds both texts.
    const std::pair<QString (ZVSyncFile::*)() const, Slot> slots[] = {{&ZVSyncFile::uniPath, UniPathSlot},
                                                                      {&ZVSyncFile::localAbsPath, LocalAbsPathSlot},
                                                                      {&ZVSyncFile::remoteAbsPath, RemoteAbsPathSlot},
                                                                      {&ZVSyncFile::checksum, ChecksumSlot},
                                                                      {&ZVSyncFile::prefixMD5, PrefixMD5Slot},
                                                                      {&ZVSyncFile::local_uuid, LocalUuidSlot}};
    for (const auto &[getter, slot] : slots)
        if (getter == text)
            return m_texts.sameText(slot, other.m_texts);
    return (this->*text)() == (other.*text)();
}

bool ZVSyncFile::isEqual(const ZVSyncFile *other) const
{
    // The metadata is compared by pointer, so a file that has a record differs from its own
    // deepCopy, which carries none.
    return other && hasSameChecksumAs(*other) && m_metaData == other->m_metaData;
}

ZVSyncFilePtr ZVSyncFile::deepCopy() const
{
    auto copy = std::make_shared<ZVSyncFile>();
    copy->m_texts = m_texts;
    // The block was copied whole, uuid included. Clearing it packs the block again, so that is
    // done only when there is one to clear.
    if (!m_texts.text(LocalUuidSlot).isNull())
        copy->setLocal_uuid(QString());
    // Goes through getter and setter because an out-of-range value lives in the extras, which are
    // not copied. A raw copy of the field would bring only the marker -128, and the copy's type
    // would read as 0.
    copy->setType(type());
    copy->setSize(size());
    copy->setChangedType(changedType());
    copy->m_createdDate = m_createdDate;
    copy->m_modifiedDate = m_modifiedDate;
    return copy;
}

QString ZVSyncFile::description() const
{
    return QStringLiteral("{uniPath=%1, localAbsPath=%2, remoteAbsPath=%3, checksum=%4, prefixMD5=%5, type=%6, "
                          "size=%7, changedType=%8, metaData=%9}")
        .arg(uniPath(), localAbsPath(), remoteAbsPath(), checksum(), prefixMD5())
        .arg(type())
        .arg(size())
        .arg(changedType())
        .arg(m_metaData ? m_metaData->description() : QStringLiteral("(null)"));
}

QString ZVSyncFile::titleForType(qint64 type)
{
    switch (type) {
    case TypePhoto:
        return QStringLiteral("Photo");
    case TypeAudio:
        return QStringLiteral("Audio");
    case TypeVideo:
        return QStringLiteral("Video");
    default:
        return QStringLiteral("Default");
    }
}

namespace {

// Lower case that keeps each byte of a name that is not valid text (an
// escape, ZVConfinedTree) as it is: QString's own turns such a lone
// surrogate into U+FFFD, and two names that differ only in those bytes would
// share one key.
QString lowerKeepingEscapes(const QString &text)
{
    if (ZVConfinedTree::isText(text))
        return text.toLower();
    QString lower = text;
    // Works on single code units and skips every surrogate, so a valid pair in such a name keeps
    // its letter case too.
    for (QChar &c : lower)
        if (!c.isSurrogate())
            c = c.toLower();
    return lower;
}

} // namespace

QString ZVSyncFile::lowerUniPathForUniPath(const QString &uniPath)
{
    if (uniPath.isEmpty())
        return {};
    const QString root = mockRootOf(uniPath);
    if (root.isEmpty())
        return lowerKeepingEscapes(uniPath);
    // The usual uniPath, the root ("/ROOT__DIR/") and a plain relative path
    // after it, is its key once that path is lower-cased.
    const QStringView rest = QStringView(uniPath).mid(root.size());
    // "/ROOT__DIR/DCIM/A.JPG" passes and becomes "/ROOT__DIR/dcim/a.jpg". An empty rest, or one
    // with a leading, trailing or doubled "/", goes through the path helpers below. Both ways must
    // agree on a path's key, or one file could be listed under two.
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/')) && !rest.endsWith(QLatin1Char('/')) &&
        !rest.contains(QStringLiteral("//")))
        return root + lowerKeepingEscapes(rest.toString());
    return NSStringZVPath::stringByAppendingPathComponent(
        root, lowerKeepingEscapes(NSStringZVPath::stringByDeletingFirstPathComponent(uniPath)));
}

bool ZVSyncFile::isSameWithUniPath1UniPath2(const QString &uniPath1, const QString &uniPath2)
{
    const QString root = mockRootOf(uniPath1);
    // Two paths without a mock root are not the same here, even when their texts are equal.
    if (root.isEmpty() || mockRootOf(uniPath2) != root)
        return false;
    return NSStringPath::isSamePath(NSStringZVPath::stringByDeletingFirstPathComponent(uniPath1).toLower(),
                                    NSStringZVPath::stringByDeletingFirstPathComponent(uniPath2).toLower());
}

bool ZVSyncFile::isSameWithEitherOther(const ZVSyncFilePtr &either, const ZVSyncFilePtr &other)
{
    // Two absent files match, one absent file does not. A present file without a checksum does not
    // even match itself.
    if (!either || !other)
        return !either && !other;
    return either->hasSameChecksumAs(*other);
}

QStringList ZVSyncFile::caseTwinUniPaths() const
{
    QStringList uniPaths;
    for (const ZVSyncFilePtr &twin : extra().caseTwins)
        uniPaths.append(twin->uniPath());
    return uniPaths;
}

ZVSyncFilePtr ZVSyncFile::keptOfCaseTwins(const ZVSyncFilePtr &listed, const ZVSyncFilePtr &next)
{
    if (listed->uniPath() == next->uniPath())
        return next;
    // QString orders by code unit, so capitals come first: of "a.jpg" and "A.jpg", "A.jpg" is kept
    // whichever was listed first.
    const bool nextFirst = next->uniPath() < listed->uniPath();
    const ZVSyncFilePtr kept = nextFirst ? next : listed;
    const ZVSyncFilePtr other = nextFirst ? listed : next;
    ZVSyncFileList twins = kept->caseTwins();
    twins.append(other);
    // The other's twins move up to the kept file and its own list is then cleared. The list stays
    // one level deep, as caseTwinUniPaths reads it, and no file holds one that holds it back,
    // which would keep both shared pointers alive for good.
    twins.append(other->caseTwins());
    kept->setCaseTwins(twins);
    other->setCaseTwins({});
    return kept;
}

void ZVSyncFile::keepRecordedCaseTwins(ZVSyncFileMap &listed, const ZVSyncFileMap &recorded)
{
    if (recorded.isEmpty())
        return;
    // Replacements are gathered first and written after the walk, so the map does not change under
    // its iterators. Each key is already present, so the later insert only exchanges the file.
    QList<std::pair<QString, ZVSyncFilePtr>> swaps;
    for (auto it = std::as_const(listed).cbegin(); it != std::as_const(listed).cend(); ++it) {
        const ZVSyncFilePtr &kept = it.value();
        if (!kept || kept->caseTwins().isEmpty())
            continue;
        const ZVSyncFilePtr known = recorded.value(it.key());
        // No record under this key, or the kept file is already the recorded one by exact path.
        if (!known || kept->uniPath() == known->uniPath())
            continue;
        const ZVSyncFileList twins = kept->caseTwins();
        ZVSyncFilePtr chosen;
        for (const ZVSyncFilePtr &twin : twins)
            if (twin->uniPath() == known->uniPath()) {
                chosen = twin;
                break;
            }
        // The checksum decides only when no twin has the recorded path, as after a change of
        // letter case alone. If the kept file itself has the recorded content, it stays.
        if (!chosen && !kept->hasSameChecksumAs(*known))
            for (const ZVSyncFilePtr &twin : twins)
                if (twin->hasSameChecksumAs(*known)) {
                    chosen = twin;
                    break;
                }
        if (!chosen)
            continue;
        // With "A.jpg" kept, "a.jpg" as its twin and "a.jpg" recorded, "a.jpg" takes the key and
        // holds "A.jpg". The chosen file is left out of its own list, since it would otherwise own
        // itself.
        ZVSyncFileList others{kept};
        for (const ZVSyncFilePtr &twin : twins)
            if (twin != chosen)
                others.append(twin);
        // The former kept file must let go of its twins, the chosen one among them, before that
        // one takes hold of it; otherwise the two would own each other.
        kept->setCaseTwins({});
        chosen->setCaseTwins(others);
        swaps.append({it.key(), chosen});
    }
    for (const auto &[key, chosen] : swaps)
        listed.insert(key, chosen);
}
