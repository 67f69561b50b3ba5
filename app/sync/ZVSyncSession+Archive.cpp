// The stored record of a session: a binary property list in the keyed-archive
// layout ("$archiver", "$version", "$top" with "root", "$objects" whose first
// entry is "$null"), root class "ZVSyncSession" with exactly the keys
// "startTime", "endTime", "filesDict1AfterSync" and "filesDict2AfterSync".
// Dates are NSDate objects ("NS.time", seconds since 2001), the dictionaries
// NSMutableDictionary objects ("NS.keys", "NS.objects"), the files ZVSyncFile
// objects with the keys of ZVSyncFile::encodeWithCoder (texts as referenced
// string objects, integers in place).

#include "sync/ZVSyncSession.h"

#include "platform/PropertyList.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <optional>
#include <utility>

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

QVariant uid(qint64 index)
{
    return QVariant::fromValue(platform::PropertyList::Uid{quint64(index)});
}

// The integers a file archives in place (its other fields are texts): those a
// file with no text set still writes.
const QSet<QString> &fileIntegerKeys()
{
    static const QSet<QString> keys = [] {
        const QStringList list = ZVSyncFile().encodeWithCoder().keys();
        return QSet<QString>(list.cbegin(), list.cend());
    }();
    return keys;
}

class Archiver
{
public:
    Archiver() { m_objects.append(NullObject); }

    qint64 classIndex(const QString &name, const QStringList &classes)
    {
        const auto found = m_classes.constFind(name);
        if (found != m_classes.constEnd())
            return found.value();
        const qint64 index = append(QVariantMap{{ClassNameKey, name}, {ClassesKey, classes}});
        m_classes.insert(name, index);
        return index;
    }

    qint64 string(const QString &text)
    {
        const auto found = m_strings.constFind(text);
        if (found != m_strings.constEnd())
            return found.value();
        const qint64 index = append(text);
        m_strings.insert(text, index);
        return index;
    }

    qint64 date(const QDateTime &time)
    {
        if (!time.isValid())
            return 0;
        const double seconds = double(time.toMSecsSinceEpoch()) / 1000.0 - ReferenceDateOffset;
        const qint64 cls = classIndex(QStringLiteral("NSDate"), {QStringLiteral("NSDate"), QStringLiteral("NSObject")});
        return append(QVariantMap{{TimeKey, seconds}, {ClassKey, uid(cls)}});
    }

    qint64 file(const ZVSyncFilePtr &file)
    {
        if (!file)
            return 0;
        const qint64 index = reserve();
        QVariantMap object;
        const QVariantMap fields = file->encodeWithCoder();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            if (it.value().typeId() == QMetaType::QString)
                object.insert(it.key(), uid(string(it.value().toString())));
            else
                object.insert(it.key(), it.value());
        }
        object.insert(ClassKey, uid(classIndex(QStringLiteral("ZVSyncFile"),
                                               {QStringLiteral("ZVSyncFile"), QStringLiteral("ZVBaseModel"),
                                                QStringLiteral("NSObject")})));
        set(index, object);
        return index;
    }

    qint64 dictionary(const ZVSyncFileMap &files)
    {
        const qint64 index = reserve();
        QVariantList keys;
        QVariantList values;
        keys.reserve(files.size());
        values.reserve(files.size());
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            keys.append(uid(string(it.key())));
            values.append(uid(file(it.value())));
        }
        const qint64 cls = classIndex(
            QStringLiteral("NSMutableDictionary"),
            {QStringLiteral("NSMutableDictionary"), QStringLiteral("NSDictionary"), QStringLiteral("NSObject")});
        set(index, QVariantMap{{KeysKey, keys}, {ValuesKey, values}, {ClassKey, uid(cls)}});
        return index;
    }

    qint64 reserve() { return append(QVariant()); }
    void set(qint64 index, const QVariant &value) { m_objects[index] = value; }

    QVariantMap archive(qint64 root) const
    {
        return {{ArchiverKey, ArchiverName},
                {VersionKey, ArchiverVersion},
                {TopKey, QVariantMap{{RootKey, uid(root)}}},
                {ObjectsKey, m_objects}};
    }

private:
    qint64 append(const QVariant &value)
    {
        m_objects.append(value);
        return m_objects.size() - 1;
    }

    QVariantList m_objects;
    QHash<QString, qint64> m_strings;
    QHash<QString, qint64> m_classes;
};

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
    QString className(const QVariantMap &object) const
    {
        bool ok = false;
        const qint64 index = object.value(ClassKey).toLongLong(&ok);
        if (!ok)
            return {};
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

    ZVSyncFileMapRef dictionary(const QVariant &reference) const
    {
        auto files = std::make_shared<ZVSyncFileMap>();
        const QVariantMap object = this->object(reference).toMap();
        const QVariantList keys = object.value(KeysKey).toList();
        const QVariantList values = object.value(ValuesKey).toList();
        for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i) {
            const QVariant key = this->object(keys.at(i));
            if (key.typeId() != QMetaType::QString)
                continue;
            if (ZVSyncFilePtr file = this->file(values.at(i)))
                files->insert(key.toString(), file);
        }
        return files;
    }

private:
    QVariantList m_objects;
    mutable std::optional<platform::PropertyList::BinaryObjects> m_binary;
    QList<qint64> m_places;
    qsizetype m_count = 0;
    mutable QHash<qint64, QString> m_classNames;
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

QByteArray ZVSyncSession::archivedData() const
{
    Archiver archiver;
    const qint64 root = archiver.reserve();
    const qint64 cls = archiver.classIndex(
        QStringLiteral("ZVSyncSession"),
        {QStringLiteral("ZVSyncSession"), QStringLiteral("ZVBaseModel"), QStringLiteral("NSObject")});
    const ZVSyncFileMap none;
    QVariantMap object;
    object.insert(StartTimeKey, uid(archiver.date(m_startTime)));
    object.insert(EndTimeKey, uid(archiver.date(m_endTime)));
    object.insert(FilesDict1Key, uid(archiver.dictionary(m_filesDict1AfterSync ? *m_filesDict1AfterSync : none)));
    object.insert(FilesDict2Key, uid(archiver.dictionary(m_filesDict2AfterSync ? *m_filesDict2AfterSync : none)));
    object.insert(ClassKey, uid(cls));
    archiver.set(root, object);
    return platform::PropertyList::toData(archiver.archive(root), platform::PropertyList::Format::Binary);
}

ZVSyncSessionPtr ZVSyncSession::sessionWithArchivedData(const QByteArray &data)
{
    const std::optional<std::pair<Unarchiver, QVariant>> archive = openArchive(data);
    if (!archive)
        return nullptr;
    const Unarchiver &unarchiver = archive->first;
    const QVariantMap root = unarchiver.object(archive->second).toMap();
    if (unarchiver.className(root) != QStringLiteral("ZVSyncSession"))
        return nullptr;
    auto session = std::make_shared<ZVSyncSession>();
    session->m_startTime = unarchiver.date(root.value(StartTimeKey));
    session->m_endTime = unarchiver.date(root.value(EndTimeKey));
    session->m_filesDict1AfterSync = unarchiver.dictionary(root.value(FilesDict1Key));
    session->m_filesDict2AfterSync = unarchiver.dictionary(root.value(FilesDict2Key));
    return session;
}
