// The stored record of a session: a binary property list in the keyed-archive
// layout ("$archiver", "$version", "$top" with "root", "$objects" whose first
// entry is "$null"), root class "ZVSyncSession" with exactly the keys
// "startTime", "endTime", "filesDict1AfterSync" and "filesDict2AfterSync".
// Dates are NSDate objects ("NS.time", seconds since 2001), the dictionaries
// NSMutableDictionary objects ("NS.keys", "NS.objects"), the files ZVSyncFile
// objects with the keys of ZVSyncFile::encodeWithCoder (texts as referenced
// string objects, integers in place).

#include "sync/ZVSyncKeyTable.h"
#include "sync/ZVSyncSession.h"

#include "platform/Dispatch.h"
#include "platform/PropertyList.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace {

const QString ArchiverKey = QStringLiteral("$archiver");
const QString ArchiverName = QStringLiteral("NSKeyedArchiver");
const QString VersionKey = QStringLiteral("$version");
constexpr qint64 ArchiverVersion = 100000;
const QString TopKey = QStringLiteral("$top");
const QString RootKey = QStringLiteral("root");
const QString ObjectsKey = QStringLiteral("$objects");
const QString NullObject = QStringLiteral("$null");
const QString ClassKey = QStringLiteral("$class");
const QString ClassNameKey = QStringLiteral("$classname");
const QString ClassesKey = QStringLiteral("$classes");
const QString TimeKey = QStringLiteral("NS.time");
const QString KeysKey = QStringLiteral("NS.keys");
const QString ValuesKey = QStringLiteral("NS.objects");

const QString StartTimeKey = QStringLiteral("startTime");
const QString EndTimeKey = QStringLiteral("endTime");
const QString FilesDict1Key = QStringLiteral("filesDict1AfterSync");
const QString FilesDict2Key = QStringLiteral("filesDict2AfterSync");

// Seconds from 1970 to the archive's reference date, 2001-01-01 UTC.
constexpr double ReferenceDateOffset = 978307200.0;

// The texts and integers a file archives, in the order of their keys
// (ZVSyncFile::encodeWithCoder's keys): texts are written when set, integers
// always.
// Each field also names where it goes when a file is read back.
struct FileField
{
    QString key;
    QString (ZVSyncFile::*text)() const = nullptr;
    qint64 (ZVSyncFile::*integer)() const = nullptr;
    QString ZVSyncFile::ArchivedFields::*archivedText = nullptr;
    qint64 ZVSyncFile::ArchivedFields::*archivedInteger = nullptr;
};

const std::vector<FileField> &fileFields()
{
    using Fields = ZVSyncFile::ArchivedFields;
    static const std::vector<FileField> fields = {
        {QStringLiteral("changedType"), nullptr, &ZVSyncFile::changedType, nullptr, &Fields::changedType},
        {QStringLiteral("checksum"), &ZVSyncFile::checksum, nullptr, &Fields::checksum, nullptr},
        {QStringLiteral("localAbsPath"), &ZVSyncFile::localAbsPath, nullptr, &Fields::localAbsPath, nullptr},
        {QStringLiteral("prefixMD5"), &ZVSyncFile::prefixMD5, nullptr, &Fields::prefixMD5, nullptr},
        {QStringLiteral("remoteAbsPath"), &ZVSyncFile::remoteAbsPath, nullptr, &Fields::remoteAbsPath, nullptr},
        {QStringLiteral("size"), nullptr, &ZVSyncFile::size, nullptr, &Fields::size},
        {QStringLiteral("type"), nullptr, &ZVSyncFile::type, nullptr, &Fields::type},
        {QStringLiteral("uniPath"), &ZVSyncFile::uniPath, nullptr, &Fields::uniPath, nullptr},
    };
    return fields;
}

// The integers a file archives in place (its other fields are texts).
const QSet<QString> &fileIntegerKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> integers;
        for (const FileField &field : fileFields())
            if (field.integer)
                integers.insert(field.key);
        return integers;
    }();
    return keys;
}

// Writes a record object by object as it goes. Archive objects are numbered
// as in "$objects"; each is one object of the property list, whose
// reference `m_objects` keeps. Texts the phone's side shares with the
// computer's (the same key, the same uniPath or checksum) are stored once.
class Archiver
{
public:
    using Sink = std::function<bool(QByteArrayView)>;

    Archiver(quint64 objectBound, Sink sink) : m_writer(objectBound, std::move(sink))
    {
        m_objects.push_back(m_writer.string(NullObject));
    }

    // A plist string for a key of the format (a few kinds, stored once).
    quint64 key(const QString &name)
    {
        const auto found = m_keys.constFind(name);
        if (found != m_keys.constEnd())
            return found.value();
        const quint64 reference = m_writer.string(name);
        m_keys.insert(name, reference);
        return reference;
    }

    quint64 uid(qint64 index) { return m_writer.uid(quint64(index)); }

    qint64 classIndex(const QString &name, const QStringList &classes)
    {
        const auto found = m_classes.constFind(name);
        if (found != m_classes.constEnd())
            return found.value();
        std::vector<quint64> names;
        for (const QString &each : classes)
            names.push_back(key(each));
        const quint64 list = m_writer.array(names);
        const std::array<quint64, 2> keys = {key(ClassesKey), key(ClassNameKey)};
        const std::array<quint64, 2> values = {list, key(name)};
        const qint64 index = append(m_writer.dictionary(keys, values));
        m_classes.insert(name, index);
        return index;
    }

    // The uid object naming a class, written once per class.
    quint64 classUid(const QString &name, const QStringList &classes)
    {
        const qint64 index = classIndex(name, classes);
        const auto found = m_classUids.constFind(index);
        if (found != m_classUids.constEnd())
            return found.value();
        const quint64 reference = uid(index);
        m_classUids.insert(index, reference);
        return reference;
    }

    qint64 text(const QString &value) { return append(m_writer.string(value)); }

    qint64 date(const QDateTime &time)
    {
        if (!time.isValid())
            return 0;
        const double seconds = double(time.toMSecsSinceEpoch()) / 1000.0 - ReferenceDateOffset;
        const std::array<quint64, 2> keys = {key(TimeKey), key(ClassKey)};
        const std::array<quint64, 2> values = {
            m_writer.real(seconds),
            classUid(QStringLiteral("NSDate"), {QStringLiteral("NSDate"), QStringLiteral("NSObject")})};
        return append(m_writer.dictionary(keys, values));
    }

    // The archive indexes of one file's texts, by field, and of its key.
    struct Written
    {
        qint64 key = 0;
        std::array<qint64, 8> texts = {};
    };

    // The file's object; `same` is what was written for the same key on the
    // other side, whose equal texts are referred to again.
    qint64 file(const ZVSyncFile &file, const ZVSyncFile::ArchivedFields &archived, qint64 keyIndex,
                const Written *same, const ZVSyncFile *sameFile, Written *written)
    {
        const std::vector<FileField> &fields = fileFields();
        std::vector<quint64> &keys = m_fileKeys;
        std::vector<quint64> &values = m_fileValues;
        keys.clear();
        values.clear();
        // The class and the field names are the same for every file: each is
        // looked up once, at the point the first file needs it.
        if (!m_fileClassKey) {
            m_fileClassKey = key(ClassKey);
            m_fileClassUid =
                classUid(QStringLiteral("ZVSyncFile"),
                         {QStringLiteral("ZVSyncFile"), QStringLiteral("ZVBaseModel"), QStringLiteral("NSObject")});
        }
        keys.push_back(*m_fileClassKey);
        values.push_back(m_fileClassUid);
        for (size_t i = 0; i < fields.size(); ++i) {
            const FileField &field = fields[i];
            if (field.integer) {
                keys.push_back(fieldKey(i));
                values.push_back(m_writer.integer(archived.*field.archivedInteger));
                continue;
            }
            const QString &value = archived.*field.archivedText;
            if (value.isNull())
                continue;
            qint64 index = 0;
            if (same && sameFile && same->texts[i] != 0 && sameFile->hasSameTextAs(file, field.text))
                index = same->texts[i];
            else if (field.text == &ZVSyncFile::uniPath && m_lastKeyText == value)
                index = keyIndex;
            else
                index = text(value);
            written->texts[i] = index;
            keys.push_back(fieldKey(i));
            values.push_back(uid(index));
        }
        return append(m_writer.dictionary(keys, values));
    }

    quint64 fieldKey(size_t field)
    {
        std::optional<quint64> &known = m_fieldKeys[field];
        if (!known)
            known = key(fileFields()[field].key);
        return *known;
    }

    // An NSMutableDictionary of the files; `other` is the side written
    // before (its keys in the same order, with what was written for them).
    qint64 dictionary(const ZVSyncFileMap &files, const ZVSyncFileMap *other, const std::vector<Written> *otherWritten,
                      std::vector<Written> *written)
    {
        const qint64 index = append(m_writer.reserve());
        std::vector<quint64> keys;
        std::vector<quint64> values;
        keys.reserve(size_t(files.size()));
        values.reserve(size_t(files.size()));
        if (written)
            written->reserve(size_t(files.size()));
        // Each file's texts are unpacked at once, a block of files ahead on
        // a thread of their own while this one writes the block before: the
        // writing itself is one stream, and unpacking every file's texts
        // here took about a third of a large record's write.
        std::vector<const ZVSyncFile *> ordered;
        ordered.reserve(size_t(files.size()));
        for (const ZVSyncFilePtr &file : files)
            ordered.push_back(file.get());
        const auto unpack = [&ordered](size_t from, std::vector<ZVSyncFile::ArchivedFields> *into) {
            const size_t to = std::min(ordered.size(), from + UnpackedBlock);
            into->assign(to - from, {});
            for (size_t i = from; i < to; ++i)
                if (ordered[i])
                    (*into)[i - from] = ordered[i]->archivedFields();
        };
        std::vector<ZVSyncFile::ArchivedFields> unpacked;
        std::vector<ZVSyncFile::ArchivedFields> ahead;
        unpack(0, &unpacked);
        platform::Dispatch::SerialQueue unpacking(QStringLiteral("record texts"));
        size_t at = 0;
        // Both sides are sorted by key: a cursor over the other side finds
        // the same key without a lookup.
        auto cursor = other ? other->cbegin() : ZVSyncFileMap::const_iterator();
        size_t otherAt = 0;
        for (auto it = files.cbegin(); it != files.cend(); ++it, ++at) {
            if (at % UnpackedBlock == 0) {
                if (at > 0) {
                    unpacking.waitUntilIdle();
                    std::swap(unpacked, ahead);
                }
                if (at + UnpackedBlock < ordered.size())
                    unpacking.async([&unpack, &ahead, from = at + UnpackedBlock] { unpack(from, &ahead); });
            }
            const Written *same = nullptr;
            const ZVSyncFile *sameFile = nullptr;
            if (other && otherWritten) {
                while (cursor != other->cend() && cursor.key() < it.key()) {
                    ++cursor;
                    ++otherAt;
                }
                if (cursor != other->cend() && cursor.key() == it.key() && otherAt < otherWritten->size()) {
                    same = &(*otherWritten)[otherAt];
                    sameFile = cursor.value().get();
                }
            }
            Written mine;
            mine.key = same && same->key != 0 ? same->key : text(it.key());
            m_lastKeyText = it.key();
            keys.push_back(uid(mine.key));
            values.push_back(it.value()
                                 ? uid(file(*it.value(), unpacked[at % UnpackedBlock], mine.key, same, sameFile, &mine))
                                 : uid(0));
            if (written)
                written->push_back(mine);
        }
        unpacking.waitUntilIdle();
        const std::array<quint64, 3> entryKeys = {key(KeysKey), key(ValuesKey), key(ClassKey)};
        const std::array<quint64, 3> entryValues = {
            m_writer.array(keys), m_writer.array(values),
            classUid(
                QStringLiteral("NSMutableDictionary"),
                {QStringLiteral("NSMutableDictionary"), QStringLiteral("NSDictionary"), QStringLiteral("NSObject")})};
        m_writer.dictionaryAt(m_objects[size_t(index)], entryKeys, entryValues);
        return index;
    }

    qint64 reserveObject() { return append(m_writer.reserve()); }
    void setObject(qint64 index, std::span<const quint64> keys, std::span<const quint64> values)
    {
        m_writer.dictionaryAt(m_objects[size_t(index)], keys, values);
    }

    bool finish(qint64 root)
    {
        const quint64 objects = m_writer.array(m_objects);
        const std::array<quint64, 1> topKeys = {key(RootKey)};
        const std::array<quint64, 1> topValues = {uid(root)};
        const quint64 top = m_writer.dictionary(topKeys, topValues);
        const std::array<quint64, 4> keys = {key(ArchiverKey), key(ObjectsKey), key(TopKey), key(VersionKey)};
        const std::array<quint64, 4> values = {key(ArchiverName), objects, top, m_writer.integer(ArchiverVersion)};
        return m_writer.finish(m_writer.dictionary(keys, values));
    }

private:
    qint64 append(quint64 reference)
    {
        m_objects.push_back(reference);
        return qint64(m_objects.size()) - 1;
    }

    static constexpr size_t UnpackedBlock = 4096;

    platform::PropertyList::BinaryStreamWriter m_writer;
    std::vector<quint64> m_objects;
    QHash<QString, quint64> m_keys;
    QHash<QString, qint64> m_classes;
    QHash<qint64, quint64> m_classUids;
    std::vector<quint64> m_fileKeys;
    std::vector<quint64> m_fileValues;
    QString m_lastKeyText;
    std::optional<quint64> m_fileClassKey;
    quint64 m_fileClassUid = 0;
    std::array<std::optional<quint64>, 8> m_fieldKeys;
};

// The most property-list objects a record of so many files takes: per file
// its key, the key's uid, the file's uid and object, and two per field; the
// rest (classes, dates, the dictionaries, the top) stays well below 256.
quint64 objectBoundForFiles(qsizetype files)
{
    return 256 + quint64(files) * (4 + 2 * fileFields().size());
}

// Reads the objects of a keyed archive; any reference that leads nowhere
// sensible reads as nothing. Over a binary record each object is read from
// the bytes when asked for, so a record of many files is never held as one
// tree beside the files made from it.
class Unarchiver
{
public:
    explicit Unarchiver(QVariantList objects) : m_objects(std::move(objects)), m_count(m_objects.size()) {}
    Unarchiver(platform::PropertyList::BinaryObjects objects, QList<qint64> places)
        : m_binary(std::move(objects)), m_places(std::move(places)), m_count(m_places.size())
    {}

    // A reader of its own over the same bytes, for another thread: this
    // one remembers what it read and is for one thread at a time. Nothing
    // for a record that is no binary list.
    std::optional<Unarchiver> twin(const QByteArray &data) const
    {
        if (!m_binary)
            return std::nullopt;
        std::optional<platform::PropertyList::BinaryObjects> objects =
            platform::PropertyList::BinaryObjects::fromData(data);
        if (!objects)
            return std::nullopt;
        Unarchiver twin(std::move(*objects), m_places);
        twin.m_shed = m_shed;
        return twin;
    }

    // Called now and then while a side's files are read: the bytes read so
    // far may be let go of (a mapped record's pages), as they are read again
    // from the file when asked for once more.
    void setShed(std::function<void()> shed) { m_shed = std::move(shed); }

    QVariant object(const QVariant &reference) const
    {
        bool ok = false;
        const qint64 index = reference.toLongLong(&ok);
        if (!ok || index <= 0 || index >= m_count)
            return {};
        if (m_binary)
            return m_binary->value(m_places.at(index)).value_or(QVariant());
        return m_objects.at(index);
    }

    // Every file names the same few classes: each is read once.
    QString className(const QVariantMap &object) const { return classNameOf(object.value(ClassKey)); }

    QString classNameOf(const QVariant &classReference) const
    {
        bool ok = false;
        const qint64 index = classReference.toLongLong(&ok);
        if (!ok)
            return {};
        return classNameOf(index);
    }

    QString classNameOf(qint64 index) const
    {
        const auto known = m_classNames.constFind(index);
        if (known != m_classNames.constEnd())
            return known.value();
        const QString name = this->object(index).toMap().value(ClassNameKey).toString();
        m_classNames.insert(index, name);
        return name;
    }

    QDateTime date(const QVariant &reference) const
    {
        const QVariantMap object = this->object(reference).toMap();
        const QVariant seconds = object.value(TimeKey);
        if (!seconds.isValid())
            return {};
        const double epochSeconds = seconds.toDouble() + ReferenceDateOffset;
        return QDateTime::fromMSecsSinceEpoch(qint64(epochSeconds * 1000.0 + (epochSeconds >= 0 ? 0.5 : -0.5)),
                                              QTimeZone::utc());
    }

    ZVSyncFilePtr file(const QVariant &reference) const
    {
        if (m_binary)
            return binaryFile(reference);
        const QVariantMap object = this->object(reference).toMap();
        if (className(object) != QStringLiteral("ZVSyncFile"))
            return nullptr;
        QVariantMap fields;
        for (auto it = object.cbegin(); it != object.cend(); ++it) {
            if (it.key() == ClassKey)
                continue;
            if (fileIntegerKeys().contains(it.key())) {
                fields.insert(it.key(), it.value());
                continue;
            }
            const QVariant text = this->object(it.value());
            if (text.typeId() == QMetaType::QString)
                fields.insert(it.key(), text);
        }
        return ZVSyncFile::initWithCoder(fields);
    }

    // The same over a binary record, straight from the file object's
    // entries: no tree of the object, no map of its fields and no text of
    // its keys is built. A record's files all name the same few key
    // objects, each told apart once. What each entry gives is what the map
    // above would give initWithCoder: a later entry of the same key wins, a
    // text field takes only a text, an integer field reads as 0 unless it
    // holds a whole number.
    ZVSyncFilePtr binaryFile(const QVariant &reference) const
    {
        bool ok = false;
        const qint64 index = reference.toLongLong(&ok);
        if (!ok || index <= 0 || index >= m_count ||
            !m_binary->dictionaryReferences(m_places.at(index), &m_entryKeys, &m_entryValues))
            return nullptr;
        // Every key must be a text before anything else counts.
        for (const qint64 key : m_entryKeys)
            if (keyKind(key) == KeyNotText)
                return nullptr;
        ZVSyncFile::ArchivedFields fields;
        bool isFile = false;
        for (size_t i = 0; i < m_entryKeys.size(); ++i) {
            const qint64 place = m_entryValues[i];
            const int kind = keyKind(m_entryKeys[i]);
            if (kind == KeyClass) {
                const std::optional<qint64> cls = referenceIn(place);
                isFile = cls && classNameOf(*cls) == QStringLiteral("ZVSyncFile");
                continue;
            }
            if (kind == KeyOther)
                continue;
            const FileField &field = fileFields()[size_t(kind)];
            if (field.archivedInteger) {
                fields.*field.archivedInteger = m_binary->integer(place).value_or(0);
                continue;
            }
            const std::optional<qint64> text = referenceIn(place);
            if (!text || *text <= 0 || *text >= m_count)
                continue;
            if (std::optional<QString> value = m_binary->text(m_places.at(*text)))
                fields.*field.archivedText = std::move(*value);
        }
        return isFile ? ZVSyncFile::initWithFields(fields) : nullptr;
    }

    // Over a binary record: the archive index the object at place names, as
    // object() takes a reference (an integer or UID, or else whatever reads
    // as a whole number).
    std::optional<qint64> referenceIn(qint64 place) const
    {
        if (const std::optional<qint64> number = m_binary->integer(place))
            return number;
        bool ok = false;
        const qint64 index = m_binary->value(place).value_or(QVariant()).toLongLong(&ok);
        return ok ? std::optional<qint64>(index) : std::nullopt;
    }

    // What the key object at place names: a field of fileFields() by its
    // position, the class, another text, or no text at all.
    enum : int { KeyOther = -1, KeyNotText = -2, KeyClass = -3 };
    int keyKind(qint64 place) const
    {
        // Remembered in a small table by the key's place, a later key of
        // the same slot taking it over: a record's files name the same
        // handful of key objects, a record whose keys are all different
        // holds nothing more.
        KnownKey &known = m_keyKinds[size_t(place) % m_keyKinds.size()];
        if (known.place == place)
            return known.kind;
        int kind = KeyNotText;
        if (const std::optional<QString> key = m_binary->text(place)) {
            kind = *key == ClassKey ? KeyClass : KeyOther;
            const std::vector<FileField> &fields = fileFields();
            for (size_t i = 0; i < fields.size() && kind == KeyOther; ++i)
                if (fields[i].key == *key)
                    kind = int(i);
        }
        known = {place, kind};
        return kind;
    }

    ZVSyncFileMapRef dictionary(const QVariant &reference) const
    {
        if (m_binary)
            return binaryDictionary(reference);
        auto files = std::make_shared<ZVSyncFileMap>();
        const QVariantMap object = this->object(reference).toMap();
        const QVariantList keys = object.value(KeysKey).toList();
        const QVariantList values = object.value(ValuesKey).toList();
        const std::shared_ptr<ZVSyncKeyTable> keyTable = ZVSyncKeyTable::current();
        // A record lists its keys in rising order: each goes at the end
        // without a search (any other order still reads right).
        for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i) {
            const std::optional<QString> key = text(keys.at(i));
            if (!key)
                continue;
            if (ZVSyncFilePtr file = this->file(values.at(i)))
                files->insert(files->cend(), ZVSyncKeyTable::sharedIn(keyTable.get(), *key), file);
        }
        return files;
    }

    // The same over a binary record, the key and file lists read as the
    // places of their items rather than as lists of QVariants (100,000
    // references a side).
    ZVSyncFileMapRef binaryDictionary(const QVariant &reference) const
    {
        auto files = std::make_shared<ZVSyncFileMap>();
        bool ok = false;
        const qint64 index = reference.toLongLong(&ok);
        if (!ok || index <= 0 || index >= m_count)
            return files;
        const std::optional<QList<QPair<QString, qint64>>> entries = m_binary->dictionaryEntries(m_places.at(index));
        if (!entries)
            return files;
        // As in a map of the entries, a later entry of a key wins.
        qint64 keysPlace = -1;
        qint64 valuesPlace = -1;
        for (const auto &[key, place] : *entries) {
            if (key == KeysKey)
                keysPlace = place;
            else if (key == ValuesKey)
                valuesPlace = place;
        }
        const QList<qint64> keys =
            keysPlace < 0 ? QList<qint64>() : m_binary->arrayItems(keysPlace).value_or(QList<qint64>());
        const QList<qint64> values =
            valuesPlace < 0 ? QList<qint64>() : m_binary->arrayItems(valuesPlace).value_or(QList<qint64>());
        const std::shared_ptr<ZVSyncKeyTable> keyTable = ZVSyncKeyTable::current();
        for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i) {
            const std::optional<qint64> keyIndex = referenceIn(keys.at(i));
            const std::optional<QString> key = keyIndex ? text(QVariant(*keyIndex)) : std::nullopt;
            if (!key)
                continue;
            const std::optional<qint64> fileIndex = referenceIn(values.at(i));
            if (!fileIndex)
                continue;
            if (ZVSyncFilePtr file = binaryFile(QVariant(*fileIndex)))
                files->insert(files->cend(), ZVSyncKeyTable::sharedIn(keyTable.get(), *key), file);
            if (m_shed && i % ShedEvery == ShedEvery - 1)
                m_shed();
        }
        return files;
    }

    // The text an archive reference names, nothing when it names no text.
    std::optional<QString> text(const QVariant &reference) const
    {
        if (m_binary) {
            bool ok = false;
            const qint64 index = reference.toLongLong(&ok);
            if (!ok || index <= 0 || index >= m_count)
                return std::nullopt;
            return m_binary->text(m_places.at(index));
        }
        const QVariant key = object(reference);
        if (key.typeId() != QMetaType::QString)
            return std::nullopt;
        return key.toString();
    }

private:
    // About a megabyte of a record's bytes.
    static constexpr qsizetype ShedEvery = 4096;

    QVariantList m_objects;
    std::function<void()> m_shed;
    mutable std::optional<platform::PropertyList::BinaryObjects> m_binary;
    QList<qint64> m_places;
    qsizetype m_count = 0;
    mutable QHash<qint64, QString> m_classNames;
    struct KnownKey
    {
        qint64 place = -1;
        int kind = KeyOther;
    };
    mutable std::array<KnownKey, 64> m_keyKinds;
    // One file object's entries at a time.
    mutable std::vector<qint64> m_entryKeys;
    mutable std::vector<qint64> m_entryValues;
};

// The unarchiver of a record and the reference of its root object; nothing
// when the data is no keyed archive.
std::optional<std::pair<Unarchiver, QVariant>> openArchive(const QByteArray &data)
{
    using platform::PropertyList::BinaryObjects;
    if (std::optional<BinaryObjects> objects = BinaryObjects::fromData(data)) {
        const auto entries = objects->dictionaryEntries(objects->top());
        if (!entries)
            return std::nullopt;
        QHash<QString, qint64> top;
        for (const auto &[key, place] : *entries)
            top.insert(key, place);
        if (objects->value(top.value(ArchiverKey, -1)).value_or(QVariant()).toString() != ArchiverName)
            return std::nullopt;
        const QVariant root = objects->value(top.value(TopKey, -1)).value_or(QVariant()).toMap().value(RootKey);
        QList<qint64> places = objects->arrayItems(top.value(ObjectsKey, -1)).value_or(QList<qint64>());
        return std::make_pair(Unarchiver(std::move(*objects), std::move(places)), root);
    }
    const std::optional<QVariant> parsed = platform::PropertyList::fromData(data);
    if (!parsed)
        return std::nullopt;
    const QVariantMap archive = parsed->toMap();
    if (archive.value(ArchiverKey).toString() != ArchiverName)
        return std::nullopt;
    return std::make_pair(Unarchiver(archive.value(ObjectsKey).toList()), archive.value(TopKey).toMap().value(RootKey));
}

} // namespace

bool ZVSyncSession::writeArchiveTo(const std::function<bool(QByteArrayView)> &sink) const
{
    const ZVSyncFileMap none;
    const ZVSyncFileMap &files1 = m_filesDict1AfterSync ? *m_filesDict1AfterSync : none;
    const ZVSyncFileMap &files2 = m_filesDict2AfterSync ? *m_filesDict2AfterSync : none;
    Archiver archiver(objectBoundForFiles(files1.size() + files2.size()), sink);
    const qint64 root = archiver.reserveObject();
    const quint64 cls =
        archiver.classUid(QStringLiteral("ZVSyncSession"),
                          {QStringLiteral("ZVSyncSession"), QStringLiteral("ZVBaseModel"), QStringLiteral("NSObject")});
    const qint64 start = archiver.date(m_startTime);
    const qint64 end = archiver.date(m_endTime);
    std::vector<Archiver::Written> written1;
    const qint64 dict1 = archiver.dictionary(files1, nullptr, nullptr, &written1);
    const qint64 dict2 = archiver.dictionary(files2, &files1, &written1, nullptr);
    const std::array<quint64, 5> keys = {archiver.key(ClassKey), archiver.key(EndTimeKey), archiver.key(FilesDict1Key),
                                         archiver.key(FilesDict2Key), archiver.key(StartTimeKey)};
    const std::array<quint64, 5> values = {cls, archiver.uid(end), archiver.uid(dict1), archiver.uid(dict2),
                                           archiver.uid(start)};
    archiver.setObject(root, keys, values);
    return archiver.finish(root);
}

QByteArray ZVSyncSession::archivedData() const
{
    QByteArray data;
    writeArchiveTo([&data](QByteArrayView bytes) {
        data.append(bytes);
        return true;
    });
    return data;
}

ZVSyncSessionPtr ZVSyncSession::sessionWithArchivedData(const QByteArray &data, const std::function<void()> &shed)
{
    std::optional<std::pair<Unarchiver, QVariant>> archive = openArchive(data);
    if (!archive)
        return nullptr;
    archive->first.setShed(shed);
    const Unarchiver &unarchiver = archive->first;
    const QVariantMap root = unarchiver.object(archive->second).toMap();
    if (unarchiver.className(root) != QStringLiteral("ZVSyncSession"))
        return nullptr;
    auto session = std::make_shared<ZVSyncSession>();
    session->m_startTime = unarchiver.date(root.value(StartTimeKey));
    session->m_endTime = unarchiver.date(root.value(EndTimeKey));
    // Both sides at once, the second by a reader of its own: a record of
    // 100,000 photos a side took over half a second on one thread.
    const QVariant side2 = root.value(FilesDict2Key);
    std::optional<Unarchiver> second = unarchiver.twin(data);
    ZVSyncFileMapRef files2;
    std::thread reader2;
    if (second)
        reader2 = std::thread([&second, &files2, side2] { files2 = second->dictionary(side2); });
    session->m_filesDict1AfterSync = unarchiver.dictionary(root.value(FilesDict1Key));
    if (reader2.joinable())
        reader2.join();
    else
        files2 = unarchiver.dictionary(side2);
    session->m_filesDict2AfterSync = files2;
    return session;
}
