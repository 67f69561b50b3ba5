// The stored record of a session: a binary property list in the keyed-archive
// layout ("$archiver", "$version", "$top" with "root", "$objects" whose first
// entry is "$null"), root class "ZVSyncSession" with exactly the keys
// "startTime", "endTime", "filesDict1AfterSync" and "filesDict2AfterSync".
// Dates are NSDate objects ("NS.time", seconds since 2001), the dictionaries
// NSMutableDictionary objects ("NS.keys", "NS.objects"), the files ZVSyncFile
// objects with the keys of ZVSyncFile::encodeWithCoder (texts as referenced
// string objects, integers in place).

#include "sync/ZVSyncFileTexts.h"
#include "sync/ZVSyncKeyTable.h"
#include "sync/ZVSyncSession.h"

#include "platform/Dispatch.h"
#include "platform/PropertyList.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QTimeZone>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <span>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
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

// The archive indexes of one file's texts, by field, and of its key.
struct Written
{
    qint64 key = 0;
    std::array<qint64, 8> texts = {};
};

// A side as it was written: its keys and files in the map's order, and what
// was written for each (the phone's side refers to the computer's texts).
struct WrittenSide
{
    std::vector<const QString *> keys;
    std::vector<const ZVSyncFile *> files;
    std::vector<Written> written;
};

// What every file's object names besides its own values: the file class and
// the field names, each written once for the whole record, a field's name
// at the first file that has the field.
struct FileNames
{
    quint64 classKey = 0;
    quint64 classUid = 0;
    std::array<std::optional<quint64>, 8> fieldKeys;
};

// Counts the objects a run of files makes without writing them: where a
// run's references start depends on how many the runs before it made.
struct ObjectCount
{
    quint64 next = 0;

    quint64 string(QStringView) { return next++; }
    quint64 integer(qint64) { return next++; }
    quint64 uid(quint64) { return next++; }
    quint64 dictionary(std::span<const quint64>, std::span<const quint64>) { return next++; }
};

// Writes one side's entries (a key, its file) through Writer: the record's
// own writer, a segment made apart, or a count. Archive objects made here
// are numbered from archiveBase.
template <typename Writer>
class EntryWriter
{
public:
    // A field name this writer wrote, as it was not known to it.
    struct MadeName
    {
        size_t field = 0;
        quint64 reference = 0;
    };

    // objects: where the plist references of archive objects go, the
    // first of them at archiveBase; keyRefs, valueRefs: where each entry's
    // key and value go, for the dictionary's two lists.
    EntryWriter(Writer &writer, std::vector<quint64> &objects, std::vector<quint64> &keyRefs,
                std::vector<quint64> &valueRefs, qint64 archiveBase, FileNames names)
        : m_writer(writer), m_objects(objects), m_keyRefs(keyRefs), m_valueRefs(valueRefs), m_archiveBase(archiveBase),
          m_names(std::move(names))
    {}

    // Called once, as the first file's object starts, for names still to be
    // written.
    void setBeforeFirstFile(std::function<void(FileNames &)> before) { m_beforeFirstFile = std::move(before); }

    // same, sameFile: what was written for the same key on the other side.
    // sameTexts: which of the file's texts equal the other side's, one bit a
    // field; worked out here when it is given unknown, then reused.
    void entry(const QString &key, const ZVSyncFile *file, const ZVSyncFile::ArchivedFields *archived,
               const Written *same, const ZVSyncFile *sameFile, std::optional<quint8> *sameTexts, Written *written)
    {
        Written mine;
        mine.key = same && same->key != 0 ? same->key : text(key);
        m_keyRefs.push_back(m_writer.uid(quint64(mine.key)));
        m_valueRefs.push_back(
            file ? m_writer.uid(quint64(fileObject(*file, *archived, key, mine.key, same, sameFile, sameTexts, &mine)))
                 : m_writer.uid(0));
        if (written)
            *written = mine;
    }

    const std::vector<MadeName> &madeNames() const { return m_madeNames; }
    const FileNames &names() const { return m_names; }

private:
    qint64 text(const QString &value)
    {
        m_objects.push_back(m_writer.string(value));
        return m_archiveBase + qint64(m_objects.size()) - 1;
    }

    quint64 fieldKey(size_t field)
    {
        std::optional<quint64> &known = m_names.fieldKeys[field];
        if (!known) {
            known = m_writer.string(fileFields()[field].key);
            m_madeNames.push_back({field, *known});
        }
        return *known;
    }

    qint64 fileObject(const ZVSyncFile &file, const ZVSyncFile::ArchivedFields &archived, const QString &key,
                      qint64 keyIndex, const Written *same, const ZVSyncFile *sameFile,
                      std::optional<quint8> *sameTexts, Written *written)
    {
        const std::vector<FileField> &fields = fileFields();
        if (m_beforeFirstFile)
            std::exchange(m_beforeFirstFile, nullptr)(m_names);
        if (sameTexts && !*sameTexts) {
            quint8 bits = 0;
            if (same && sameFile)
                for (size_t i = 0; i < fields.size(); ++i)
                    if (fields[i].text && same->texts[i] != 0 && sameFile->hasSameTextAs(file, fields[i].text))
                        bits |= quint8(1u << i);
            *sameTexts = bits;
        }
        m_fileKeys.clear();
        m_fileValues.clear();
        m_fileKeys.push_back(m_names.classKey);
        m_fileValues.push_back(m_names.classUid);
        for (size_t i = 0; i < fields.size(); ++i) {
            const FileField &field = fields[i];
            if (field.integer) {
                m_fileKeys.push_back(fieldKey(i));
                m_fileValues.push_back(m_writer.integer(archived.*field.archivedInteger));
                continue;
            }
            const QString &value = archived.*field.archivedText;
            if (value.isNull())
                continue;
            qint64 index = 0;
            if (sameTexts && (**sameTexts & (1u << i)))
                index = same->texts[i];
            else if (field.text == &ZVSyncFile::uniPath && key == value)
                index = keyIndex;
            else
                index = text(value);
            written->texts[i] = index;
            m_fileKeys.push_back(fieldKey(i));
            m_fileValues.push_back(m_writer.uid(quint64(index)));
        }
        m_objects.push_back(m_writer.dictionary(m_fileKeys, m_fileValues));
        return m_archiveBase + qint64(m_objects.size()) - 1;
    }

    Writer &m_writer;
    std::vector<quint64> &m_objects;
    std::vector<quint64> &m_keyRefs;
    std::vector<quint64> &m_valueRefs;
    qint64 m_archiveBase = 0;
    FileNames m_names;
    std::function<void(FileNames &)> m_beforeFirstFile;
    std::vector<MadeName> m_madeNames;
    std::vector<quint64> m_fileKeys;
    std::vector<quint64> m_fileValues;
};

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

    // An NSMutableDictionary of the files; `other` is the side written
    // before, `side` (when given) keeps what was written of this one.
    // Runs of files are written apart on a few threads, each as its own
    // segment, and placed in order: the bytes are those of files written
    // one by one. A run's references follow from how many objects the runs
    // before it make, which each run counts first.
    qint64 dictionary(const ZVSyncFileMap &files, const WrittenSide *other, WrittenSide *side)
    {
        const qint64 index = append(m_writer.reserve());
        std::vector<const QString *> keys;
        std::vector<const ZVSyncFile *> ordered;
        keys.reserve(size_t(files.size()));
        ordered.reserve(size_t(files.size()));
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            keys.push_back(&it.key());
            ordered.push_back(it.value().get());
        }
        const size_t count = ordered.size();
        std::vector<quint64> keyRefs;
        std::vector<quint64> valueRefs;
        keyRefs.reserve(count);
        valueRefs.reserve(count);
        std::vector<Written> written(side ? count : 0);
        // The other side's entry for each key, found by walking both in
        // order from where the first key of a run would stand.
        const auto sameOf = [other](const std::vector<const QString *> &mine, size_t from, size_t to,
                                    std::vector<std::pair<const Written *, const ZVSyncFile *>> *same) {
            same->assign(to - from, {nullptr, nullptr});
            if (!other || from >= to)
                return;
            const auto less = [](const QString *a, const QString *b) { return *a < *b; };
            size_t at = size_t(std::lower_bound(other->keys.cbegin(), other->keys.cend(), mine[from], less) -
                               other->keys.cbegin());
            for (size_t i = from; i < to; ++i) {
                while (at < other->keys.size() && *other->keys[at] < *mine[i])
                    ++at;
                if (at < other->keys.size() && *other->keys[at] == *mine[i] && at < other->written.size())
                    (*same)[i - from] = {&other->written[at], other->files[at]};
            }
        };

        size_t at = 0;
        // Up to the first file, while the file class is still to be
        // written: the class and its names come as that file's object
        // starts, written here one by one.
        for (; at < count && !m_namesKnown; ++at) {
            std::vector<std::pair<const Written *, const ZVSyncFile *>> same;
            sameOf(keys, at, at + 1, &same);
            const ZVSyncFile::ArchivedFields archived =
                ordered[at] ? ordered[at]->archivedFields() : ZVSyncFile::ArchivedFields();
            std::optional<quint8> sameTexts;
            EntryWriter<platform::PropertyList::BinaryStreamWriter> entries(m_writer, m_objects, keyRefs, valueRefs, 0,
                                                                            m_names);
            entries.setBeforeFirstFile([this](FileNames &names) {
                names.classKey = key(ClassKey);
                names.classUid =
                    classUid(QStringLiteral("ZVSyncFile"),
                             {QStringLiteral("ZVSyncFile"), QStringLiteral("ZVBaseModel"), QStringLiteral("NSObject")});
                for (size_t field = 0; field < fileFields().size(); ++field) {
                    const auto known = m_keys.constFind(fileFields()[field].key);
                    if (known != m_keys.constEnd())
                        names.fieldKeys[field] = known.value();
                }
                m_namesKnown = true;
            });
            entries.entry(*keys[at], ordered[at], &archived, same[0].first, same[0].second, &sameTexts,
                          side ? &written[at] : nullptr);
            takeNames(entries.names());
        }

        // A window's runs, kept from window to window with their room.
        struct Run
        {
            size_t from = 0;
            size_t to = 0;
            std::vector<ZVSyncFile::ArchivedFields> archived;
            std::vector<std::pair<const Written *, const ZVSyncFile *>> same;
            std::vector<std::optional<quint8>> sameTexts;
            quint64 objectCount = 0;
            qint64 archiveCount = 0;
            std::vector<EntryWriter<ObjectCount>::MadeName> madeNames;
            quint64 firstReference = 0;
            quint64 placedCount = 0;
            qint64 archiveBase = 0;
            FileNames names;
            std::optional<platform::PropertyList::BinaryStreamWriter::Segment> segment;
            std::vector<quint64> objects;
            std::vector<quint64> keyRefs;
            std::vector<quint64> valueRefs;

            void clearLists()
            {
                objects.clear();
                keyRefs.clear();
                valueRefs.clear();
            }
        };
        std::vector<Run> runs(std::min(WindowRuns, (count - at + RunFiles - 1) / RunFiles));
        while (at < count) {
            const size_t windowEnd = std::min(count, at + RunFiles * WindowRuns);
            const size_t used = (windowEnd - at + RunFiles - 1) / RunFiles;
            for (size_t r = 0; r < used; ++r) {
                runs[r].from = at + r * RunFiles;
                runs[r].to = std::min(windowEnd, runs[r].from + RunFiles);
            }
            // Each run counts what it makes, as if no name it needs were
            // written before it in this window.
            const FileNames namesBefore = m_names;
            platform::Dispatch::apply(used, 1, [&](size_t from, size_t to) {
                for (size_t r = from; r < to; ++r) {
                    Run &run = runs[r];
                    run.archived.resize(run.to - run.from);
                    for (size_t i = run.from; i < run.to; ++i)
                        run.archived[i - run.from] =
                            ordered[i] ? ordered[i]->archivedFields() : ZVSyncFile::ArchivedFields();
                    sameOf(keys, run.from, run.to, &run.same);
                    run.sameTexts.assign(run.to - run.from, std::nullopt);
                    run.clearLists();
                    ObjectCount counted;
                    EntryWriter<ObjectCount> entries(counted, run.objects, run.keyRefs, run.valueRefs, 0, namesBefore);
                    Written scratch;
                    for (size_t i = run.from; i < run.to; ++i) {
                        const size_t k = i - run.from;
                        entries.entry(*keys[i], ordered[i], &run.archived[k], run.same[k].first, run.same[k].second,
                                      &run.sameTexts[k], &scratch);
                    }
                    run.objectCount = counted.next;
                    run.archiveCount = qint64(run.objects.size());
                    run.madeNames = entries.madeNames();
                }
            });
            // Where each run starts, and which run writes a name first:
            // a name a run before it wrote is one object less.
            quint64 reference = m_writer.nextReference();
            qint64 archive = qint64(m_objects.size());
            for (size_t r = 0; r < used; ++r) {
                Run &run = runs[r];
                run.firstReference = reference;
                run.archiveBase = archive;
                run.names = m_names;
                quint64 dropped = 0;
                for (const auto &made : run.madeNames) {
                    if (m_names.fieldKeys[made.field])
                        ++dropped;
                    else
                        m_names.fieldKeys[made.field] = reference + made.reference - dropped;
                }
                run.placedCount = run.objectCount - dropped;
                reference += run.placedCount;
                archive += run.archiveCount;
            }
            platform::Dispatch::apply(used, 1, [&](size_t from, size_t to) {
                for (size_t r = from; r < to; ++r) {
                    Run &run = runs[r];
                    if (run.segment)
                        run.segment->restartAt(run.firstReference);
                    else
                        run.segment.emplace(m_writer, run.firstReference);
                    run.clearLists();
                    EntryWriter<platform::PropertyList::BinaryStreamWriter::Segment> entries(
                        *run.segment, run.objects, run.keyRefs, run.valueRefs, run.archiveBase, run.names);
                    for (size_t i = run.from; i < run.to; ++i) {
                        const size_t k = i - run.from;
                        entries.entry(*keys[i], ordered[i], &run.archived[k], run.same[k].first, run.same[k].second,
                                      &run.sameTexts[k], side ? &written[i] : nullptr);
                    }
                }
            });
            for (size_t r = 0; r < used; ++r) {
                Run &run = runs[r];
                // A run that made other objects than it counted would shift
                // every reference after it: the record is then not written.
                if (!run.segment || qint64(run.objects.size()) != run.archiveCount ||
                    qint64(m_objects.size()) != run.archiveBase ||
                    run.segment->nextReference() != run.firstReference + run.placedCount) {
                    m_failed = true;
                    return index;
                }
                m_writer.place(*run.segment);
                m_objects.insert(m_objects.end(), run.objects.cbegin(), run.objects.cend());
                keyRefs.insert(keyRefs.end(), run.keyRefs.cbegin(), run.keyRefs.cend());
                valueRefs.insert(valueRefs.end(), run.valueRefs.cbegin(), run.valueRefs.cend());
            }
            at = windowEnd;
        }
        // Names written inside the runs are the record's keys from now on.
        takeNames(m_names);
        if (side) {
            side->keys = std::move(keys);
            side->files = std::move(ordered);
            side->written = std::move(written);
        }
        const std::array<quint64, 3> entryKeys = {key(KeysKey), key(ValuesKey), key(ClassKey)};
        const std::array<quint64, 3> entryValues = {
            m_writer.array(keyRefs), m_writer.array(valueRefs),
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
        return m_writer.finish(m_writer.dictionary(keys, values)) && !m_failed;
    }

private:
    qint64 append(quint64 reference)
    {
        m_objects.push_back(reference);
        return qint64(m_objects.size()) - 1;
    }

    // Field names now written join the record's keys.
    void takeNames(const FileNames &names)
    {
        m_names = names;
        for (size_t field = 0; field < fileFields().size(); ++field)
            if (names.fieldKeys[field] && !m_keys.contains(fileFields()[field].key))
                m_keys.insert(fileFields()[field].key, *names.fieldKeys[field]);
    }

    // Files per run written apart, and runs at a time: a window's texts are
    // unpacked at once, so it stays a few thousand files.
    static constexpr size_t RunFiles = 1024;
    static constexpr size_t WindowRuns = 8;

    platform::PropertyList::BinaryStreamWriter m_writer;
    std::vector<quint64> m_objects;
    QHash<QString, quint64> m_keys;
    QHash<QString, qint64> m_classes;
    QHash<qint64, quint64> m_classUids;
    FileNames m_names;
    bool m_namesKnown = false;
    bool m_failed = false;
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

    // Where the seconds of the date a reference names lie in a binary
    // record's bytes: the eight bytes of its "NS.time" number.
    std::optional<qint64> timePlace(const QVariant &reference) const
    {
        bool ok = false;
        const qint64 index = reference.toLongLong(&ok);
        if (!m_binary || !ok || index <= 0 || index >= m_count)
            return std::nullopt;
        const auto entries = m_binary->dictionaryEntries(m_places.at(index));
        if (!entries)
            return std::nullopt;
        // As in a map of the entries, a later entry of a key wins.
        std::optional<qint64> place;
        for (const auto &[key, value] : *entries)
            if (key == TimeKey)
                place = m_binary->placeOfDouble(value);
        return place;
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

// A digest of all a record keeps of its files: each side's keys in order and
// every field the writer writes of each file. Two sessions with the same
// digest write the same files. Taken in runs on a few threads: a record of
// 100,000 photos a side is some 40 MB of texts.
QByteArray filesDigestOf(const ZVSyncFileMap &side1, const ZVSyncFileMap &side2)
{
    // Seeds of this process's own: a digest is only ever compared with one
    // taken in the same process, and names or contents made to give the
    // digest of another record cannot be worked out without them.
    static const std::array<size_t, 2> DigestSeeds = {size_t(QRandomGenerator::system()->generate64()),
                                                      size_t(QRandomGenerator::system()->generate64())};
    constexpr size_t Run = 4096;
    std::vector<ZVSyncFileMap::const_iterator> entries;
    entries.reserve(size_t(side1.size() + side2.size()));
    std::vector<std::pair<size_t, size_t>> runs;
    for (const ZVSyncFileMap *side : {&side1, &side2}) {
        const size_t first = entries.size();
        for (auto it = side->cbegin(); it != side->cend(); ++it)
            entries.push_back(it);
        for (size_t from = first; from < entries.size(); from += Run)
            runs.emplace_back(from, std::min(entries.size(), from + Run));
    }
    std::vector<QByteArray> digests(runs.size());
    platform::Dispatch::apply(runs.size(), 1, [&](size_t fromRun, size_t toRun) {
        // A run's forms take some 250 bytes a file.
        QByteArray bytes;
        bytes.reserve(qsizetype(Run) * 256);
        for (size_t run = fromRun; run < toRun; ++run) {
            bytes.truncate(0);
            for (size_t i = runs[run].first; i < runs[run].second; ++i) {
                // The key with its length: a null key as none, an empty
                // one as a text.
                const QString &key = entries[i].key();
                const ZVSyncFilePtr &file = entries[i].value();
                const qint64 length = key.isNull() ? -1 : key.size();
                const qsizetype at = bytes.size();
                bytes.resize(at + 8 + key.size() * qsizetype(sizeof(QChar)) + 1);
                char *out = bytes.data() + at;
                std::memcpy(out, &length, 8);
                std::memcpy(out + 8, key.constData(), size_t(key.size()) * sizeof(QChar));
                out[8 + key.size() * qsizetype(sizeof(QChar))] = char(file ? 1 : 0);
                if (file)
                    file->appendArchivedDigestForm(bytes);
            }
            // Two hashes of different seeds; the cryptographic hashes read
            // a record's 100 MB of texts several times slower.
            const std::array<quint64, 2> lanes = {
                quint64(qHashBits(bytes.constData(), size_t(bytes.size()), DigestSeeds[0])),
                quint64(qHashBits(bytes.constData(), size_t(bytes.size()), DigestSeeds[1]))};
            digests[run] = QByteArray(reinterpret_cast<const char *>(lanes.data()), sizeof lanes);
        }
    });
    QCryptographicHash all(QCryptographicHash::Blake2b_256);
    for (const qint64 count : {qint64(side1.size()), qint64(side2.size())})
        all.addData(QByteArrayView(reinterpret_cast<const char *>(&count), 8));
    for (const QByteArray &digest : digests)
        all.addData(digest);
    return all.result();
}

// A side's files, or none when the session holds no dictionary for it.
const ZVSyncFileMap &filesOrNone(const ZVSyncFileMapRef &files)
{
    static const ZVSyncFileMap none;
    return files ? *files : none;
}

// The eight bytes of a record's time, as the writer writes a date's seconds.
std::array<char, 8> archivedSeconds(const QDateTime &time)
{
    const double seconds = double(time.toMSecsSinceEpoch()) / 1000.0 - ReferenceDateOffset;
    quint64 bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    std::array<char, 8> bytes = {};
    qToBigEndian(bits, bytes.data());
    return bytes;
}

} // namespace

void ZVSyncSession::noteReadFromFile(const QString &path, const platform::FileStamp &stamp)
{
    m_archiveFile.reset();
    if (!m_archivedTimePlaces)
        return;
    const ZVSyncFileMap &files1 = filesOrNone(m_filesDict1AfterSync);
    const ZVSyncFileMap &files2 = filesOrNone(m_filesDict2AfterSync);
    m_archiveFile =
        ArchiveFile{path,          stamp,         m_archivedTimePlaces->first,  m_archivedTimePlaces->second,
                    files1.size(), files2.size(), filesDigestOf(files1, files2)};
}

std::optional<bool> ZVSyncSession::copyArchiveFileTo(const std::function<bool(QByteArrayView)> &sink) const
{
    // A time is written where the file holds one, and only there.
    if (!m_archiveFile || m_startTime.isValid() != (m_archiveFile->startTimeAt >= 0) ||
        m_endTime.isValid() != (m_archiveFile->endTimeAt >= 0))
        return std::nullopt;
    const ZVSyncFileMap &files1 = filesOrNone(m_filesDict1AfterSync);
    const ZVSyncFileMap &files2 = filesOrNone(m_filesDict2AfterSync);
    const ArchiveFile &source = *m_archiveFile;
    if (files1.size() != source.files1 || files2.size() != source.files2 ||
        filesDigestOf(files1, files2) != source.filesDigest)
        return std::nullopt;
    // The very version that was read: records are replaced whole, so one
    // written since is another file.
    const int fd = ::open(QFile::encodeName(source.path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !(platform::FileStamp::of(status) == source.stamp) ||
        std::max(source.startTimeAt, source.endTimeAt) + 8 > qint64(status.st_size))
        return std::nullopt;
    // Read a piece at a time, not mapped: the copy adds no resident pages.
    std::vector<std::pair<qint64, std::array<char, 8>>> times;
    if (m_startTime.isValid())
        times.emplace_back(source.startTimeAt, archivedSeconds(m_startTime));
    if (m_endTime.isValid())
        times.emplace_back(source.endTimeAt, archivedSeconds(m_endTime));
    constexpr qint64 Piece = 1 << 20;
    QByteArray piece(Piece, Qt::Uninitialized);
    const qint64 size = qint64(status.st_size);
    for (qint64 at = 0; at < size;) {
        const qint64 wanted = std::min(Piece, size - at);
        const ssize_t got = ::pread(fd, piece.data(), size_t(wanted), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        for (const auto &[place, bytes] : times)
            for (qint64 i = 0; i < 8; ++i)
                if (place + i >= at && place + i < at + got)
                    piece[qsizetype(place + i - at)] = bytes[size_t(i)];
        if (!sink(QByteArrayView(piece.constData(), qsizetype(got))))
            return false;
        at += got;
    }
    return true;
}

bool ZVSyncSession::writeArchiveTo(const std::function<bool(QByteArrayView)> &sink) const
{
    if (const std::optional<bool> copied = copyArchiveFileTo(sink))
        return *copied;
    const ZVSyncFileMap &files1 = filesOrNone(m_filesDict1AfterSync);
    const ZVSyncFileMap &files2 = filesOrNone(m_filesDict2AfterSync);
    Archiver archiver(objectBoundForFiles(files1.size() + files2.size()), sink);
    const qint64 root = archiver.reserveObject();
    const quint64 cls =
        archiver.classUid(QStringLiteral("ZVSyncSession"),
                          {QStringLiteral("ZVSyncSession"), QStringLiteral("ZVBaseModel"), QStringLiteral("NSObject")});
    const qint64 start = archiver.date(m_startTime);
    const qint64 end = archiver.date(m_endTime);
    WrittenSide side1;
    const qint64 dict1 = archiver.dictionary(files1, nullptr, &side1);
    const qint64 dict2 = archiver.dictionary(files2, &side1, nullptr);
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
    // Where each time's seconds lie, -1 for a time the record does not hold
    // (a run's end is set after its record is written).
    const auto timePlace = [&](const QString &key) -> std::optional<qint64> {
        bool ok = false;
        if (root.value(key).toLongLong(&ok) == 0 && ok)
            return -1;
        return unarchiver.timePlace(root.value(key));
    };
    const std::optional<qint64> startPlace = timePlace(StartTimeKey);
    const std::optional<qint64> endPlace = timePlace(EndTimeKey);
    if (startPlace && endPlace && (*startPlace < 0 || *startPlace != *endPlace))
        session->m_archivedTimePlaces = std::make_pair(*startPlace, *endPlace);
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
