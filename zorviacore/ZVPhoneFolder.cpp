/*
 * Treats a plain folder as a simulated phone: identity, connection and faults are small JSON
 * files, storage and SD card are subfolders. The photo records take a longer path: metadata.json
 * is the base, and a journal beside it holds later changes, one JSON object to a line.
 * ZVPhoneMetaData caches both under a mutex, and its reads and updates call refresh() first to
 * pick up what others wrote. The journal's header names the digest of its base, which ties the two
 * files together. update() appends, flush() syncs the journal to disk, and fold() writes a new
 * base once the journal has outgrown it.
 */
#include "zorviacore/ZVPhoneFolder.h"

#include "platform/AtomicFile.h"
#include "zorviacore/ZVDeviceError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString ZVPhoneFolder::phonesDirectory()
{
    const QString fromEnv = qEnvironmentVariable("ZORVIA_PHONES_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // The application's folder in the user's data folder, spelled out: the
    // tool and the tests run under other program names, for which
    // AppDataLocation would answer folders of their own.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tandemo/SimulatedPhones");
}

// Has to run before ZVPhoneDirectory::start() creates the current folder: once that exists,
// nothing is moved.
void ZVPhoneFolder::adoptEarlierPhonesDirectory()
{
    if (!qEnvironmentVariableIsEmpty("ZORVIA_PHONES_DIR"))
        return;
    const QString current = phonesDirectory();
    if (QFileInfo::exists(current))
        return;
    const QString earlier = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QStringLiteral("/Orvello/Tandemo/SimulatedPhones");
    if (!QFileInfo(earlier).isDir())
        return;
    // Only the parent is created, because QDir::rename() needs it but refuses a target that
    // already exists.
    QDir().mkpath(QFileInfo(current).absolutePath());
    // A rename within the data folder: either all phones move or none do.
    if (!QDir().rename(earlier, current))
        qWarning("Simulated phones stay in %s: they could not be moved to %s", qUtf8Printable(earlier),
                 qUtf8Printable(current));
}

QString ZVPhoneFolder::storagePath() const
{
    return m_path + QLatin1Char('/') + StorageFolderName;
}

QString ZVPhoneFolder::sdcardPath() const
{
    return m_path + QLatin1Char('/') + SDCardFolderName;
}

QString ZVPhoneFolder::trashPath() const
{
    return m_path + QLatin1Char('/') + TrashFolderName;
}

QVariantMap ZVPhoneFolder::photoSyncStates() const
{
    return readJson(m_path + QLatin1Char('/') + PhotoSyncFileName);
}

QVariantMap ZVPhoneFolder::trashItems() const
{
    return readJson(m_path + QLatin1Char('/') + TrashFileName);
}

bool ZVPhoneFolder::hasSDCard() const
{
    return QFileInfo(sdcardPath()).isDir();
}

bool ZVPhoneFolder::isPhone() const
{
    return QFileInfo(m_path + QLatin1Char('/') + IdentityFileName).isFile();
}

// Missing, unreadable, malformed and non-object files all give an empty map, so callers cannot
// tell them from an empty object.
QVariantMap ZVPhoneFolder::readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).toVariant().toMap();
}

bool ZVPhoneFolder::writeJson(const QString &path, const QVariant &value, platform::Error *error)
{
    return platform::AtomicFile::write(path, QJsonDocument::fromVariant(value).toJson(QJsonDocument::Indented), error);
}

namespace {

// Reads metadata.json's one known shape, an object of objects, from a file
// in steps of 64 KiB. Each value is parsed on its own, so no tree of the
// whole file is ever built; any fault in the text makes the whole read fail,
// as a whole-document parse would.
class MetaDataStream
{
public:
    explicit MetaDataStream(QIODevice *file) : m_file(file) {}

    // Reads string, colon and value, then a comma or the closing brace; text after that brace is
    // an error. A trailing comma fails because a string must follow it, and of two equal keys the
    // later value wins. On failure the result may be half filled.
    bool read(QMap<QString, QVariantMap> *result)
    {
        skipSpace();
        if (get() != '{')
            return false;
        skipSpace();
        if (peek() == '}') {
            get();
            return atEnd();
        }
        for (;;) {
            skipSpace();
            QString key;
            if (!readString(&key))
                return false;
            skipSpace();
            if (get() != ':')
                return false;
            skipSpace();
            QVariantMap value;
            if (!readValue(&value))
                return false;
            result->insert(key, value);
            skipSpace();
            const int next = get();
            if (next == '}')
                return atEnd();
            if (next != ',')
                return false;
        }
    }

private:
    // Identical values (most photos carry the same few stars and angles)
    // share one map, up to this many different ones.
    static constexpr qsizetype kSharedValuesLimit = 4096;

    // Looks at the next byte without taking it and refills the buffer when it is used up; -1 means
    // the end or a failed read. The unsigned cast keeps bytes from 0x80 up from turning negative
    // and passing for the end.
    int peek()
    {
        if (m_pos == m_buffer.size()) {
            m_buffer = m_file->read(64 * 1024);
            m_pos = 0;
            if (m_buffer.isEmpty())
                return -1;
        }
        return static_cast<unsigned char>(m_buffer.at(m_pos));
    }
    int get()
    {
        const int c = peek();
        if (c >= 0)
            ++m_pos;
        return c;
    }
    void skipSpace()
    {
        for (int c = peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = peek())
            ++m_pos;
    }
    bool atEnd()
    {
        skipSpace();
        return peek() < 0;
    }

    // The string at the current position, its escapes resolved through the
    // same parser that reads the values.
    bool readString(QString *out)
    {
        QByteArray raw;
        if (!copyString(&raw))
            return false;
        if (!raw.contains('\\')) {
            *out = QString::fromUtf8(raw.constData() + 1, raw.size() - 2);
            return true;
        }
        // Brackets turn the lone string into an array document, which fromJson() accepts: "a\/b"
        // becomes ["a\/b"] and yields a/b.
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + raw + ']');
        if (!wrapped.isArray())
            return false;
        *out = wrapped.array().at(0).toString();
        return true;
    }
    // Appends the string at the current position, quotes included.
    bool copyString(QByteArray *raw)
    {
        if (get() != '"')
            return false;
        raw->append('"');
        for (;;) {
            const int c = get();
            if (c < 0)
                return false;
            raw->append(char(c));
            if (c == '"')
                return true;
            if (c == '\\') {
                const int escaped = get();
                if (escaped < 0)
                    return false;
                raw->append(char(escaped));
            }
        }
    }
    // Appends the value at the current position as it is written.
    bool copyValue(QByteArray *raw)
    {
        // Finds only where the value ends and leaves its validity to the parser in readValue().
        // Depth tells inner commas from the one that ends the value: in {"star":5,"tags":[1,2]}
        // they sit at depth 1 and 2 and are copied.
        int depth = 0;
        for (;;) {
            const int c = peek();
            if (c < 0)
                return false;
            if (c == '"') {
                if (!copyString(raw))
                    return false;
            } else if (c == '{' || c == '[') {
                ++depth;
                raw->append(char(get()));
            } else if (c == '}' || c == ']') {
                // At depth 0 this bracket closes the surrounding object, so it stays unread for
                // read().
                if (depth == 0)
                    return true;
                --depth;
                raw->append(char(get()));
            } else if (c == ',' && depth == 0) {
                return true;
            } else {
                raw->append(char(get()));
            }
            // A string, object or array is complete as soon as it closes. Stopping here keeps the
            // space after it out of raw, so values written alike have equal keys in m_shared.
            if (depth == 0 && (c == '"' || c == '}' || c == ']'))
                return true;
        }
    }
    // The few value names ("star", "orientation" …) are kept once, not once
    // per photo.
    QString sharedName(const QString &name)
    {
        const auto known = m_names.constFind(name);
        if (known != m_names.cend())
            return *known;
        m_names.insert(name);
        return name;
    }
    bool readValue(QVariantMap *value)
    {
        QByteArray raw;
        // raw is empty when the closing brace or a comma follows the colon directly, as in {"a":}.
        if (!copyValue(&raw) || raw.isEmpty())
            return false;
        const auto shared = m_shared.constFind(raw);
        if (shared != m_shared.cend()) {
            *value = *shared;
            return true;
        }
        // A value that is not an object still has to be valid JSON; it
        // stands for an entry without metadata.
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + raw + ']');
        if (!wrapped.isArray() || wrapped.array().size() != 1)
            return false;
        const QJsonObject object = wrapped.array().at(0).toObject();
        value->clear();
        for (auto it = object.begin(); it != object.end(); ++it)
            value->insert(sharedName(it.key()), it.value().toVariant());
        // Past the limit a new value is still parsed, only not remembered, which bounds the memory
        // the sharing takes.
        if (m_shared.size() < kSharedValuesLimit)
            m_shared.insert(raw, *value);
        return true;
    }

    QIODevice *m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    QHash<QByteArray, QVariantMap> m_shared;
    QSet<QString> m_names;
};

} // namespace

QMap<QString, QVariantMap> ZVPhoneFolder::metaData() const
{
    // Uses a cache that lives only for this call, so the journal's changes are included but each
    // call pays for a full load.
    return ZVPhoneMetaData(m_path).read();
}

QMap<QString, QVariantMap> ZVPhoneFolder::metaDataIn(QIODevice *device)
{
    QMap<QString, QVariantMap> result;
    // Records read before a fault are dropped, so a damaged file gives none rather than some.
    if (!MetaDataStream(device).read(&result))
        return {};
    return result;
}

namespace {
// Merges one folder into another: files of the same name are replaced, others stay. It stops at
// the first failure and leaves what was copied so far.
bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(path);
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else {
            // QFile::copy() refuses to overwrite, so an existing target has to go first.
            QFile::remove(target);
            if (!QFile::copy(path, target))
                return false;
        }
    }
    return true;
}
} // namespace

// The identity file is written last because isPhone() looks for it: a watching ZVPhoneDirectory
// does not take a new, half-copied folder for a phone. On failure the folders and files made so
// far stay.
bool ZVPhoneFolder::create(const QString &path, const QVariantMap &identity, const QString &sourceFolder,
                           platform::Error *error)
{
    ZVPhoneFolder phone(path);
    if (!QDir().mkpath(phone.storagePath())) {
        if (error)
            *error = ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure, path);
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    // Twelve hex digits of the folder name's digest make the default ids repeatable: the same name
    // gives the same serial number, whatever the parent folder.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex().left(12).toUpper());
    QVariantMap full{
        {QStringLiteral("serialNumber"), QString(QStringLiteral("SIM") + digest)},
        {QStringLiteral("phoneId"), QString(QStringLiteral("PHONE-") + digest)},
        {QStringLiteral("phoneName"), name},
        {QStringLiteral("friendlyName"), QString()},
        {QStringLiteral("model"), QStringLiteral("Simulated Phone")},
        {QStringLiteral("productName"), QStringLiteral("Simulated Phone")},
        {QStringLiteral("productType"), 3},
        {QStringLiteral("color"), 1},
        {QStringLiteral("colorName"), QStringLiteral("black")},
        {QStringLiteral("orvelloVersion"), QStringLiteral("3.2.0")},
        {QStringLiteral("isOrvelloDevice"), true},
        {QStringLiteral("batteryPercentage"), 80},
        {QStringLiteral("totalDiskSpace"), qint64(32) * 1024 * 1024},
        {QStringLiteral("sdcardTotalDiskSpace"), qint64(16) * 1024 * 1024},
        {QStringLiteral("clockOffset"), 0},
        {QStringLiteral("vendorId"), 0x2a70},
        {QStringLiteral("productId"), 0x4ee7},
    };
    for (auto it = identity.begin(); it != identity.end(); ++it)
        full.insert(it.key(), it.value());
    if (!sourceFolder.isEmpty() && !copyTree(sourceFolder, phone.storagePath())) {
        if (error)
            *error = ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure, sourceFolder);
        return false;
    }
    for (const char *folder : {"DCIM/Camera", "Download", "Music", "Movies", "Pictures", "Documents", "Android/data"})
        QDir().mkpath(phone.storagePath() + QLatin1Char('/') + QString::fromLatin1(folder));
    if (!phone.writeIdentity(full)) {
        if (error)
            *error = ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure, path);
        return false;
    }
    return true;
}

QVariantMap ZVPhoneFolder::identity() const
{
    return readJson(m_path + QLatin1Char('/') + IdentityFileName);
}

bool ZVPhoneFolder::writeIdentity(const QVariantMap &identity, platform::Error *error) const
{
    return writeJson(m_path + QLatin1Char('/') + IdentityFileName, identity, error);
}

bool ZVPhoneFolder::updateIdentity(const QVariantMap &changes, platform::Error *error) const
{
    // Merges over what is stored: keys not named in changes stay, and none can be removed this
    // way.
    QVariantMap current = identity();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        current.insert(it.key(), it.value());
    return writeIdentity(current, error);
}

QVariantMap ZVPhoneFolder::connection() const
{
    return readJson(m_path + QLatin1Char('/') + ConnectionFileName);
}

QString ZVPhoneFolder::transport() const
{
    const QString value = connection().value(QStringLiteral("transport")).toString();
    // A missing connection.json, or one without a transport, means USB, so a folder with just an
    // identity is treated as a phone on the cable.
    return value.isEmpty() ? TransportUSB : value;
}

QVariantMap ZVPhoneFolder::faults() const
{
    return connection().value(QStringLiteral("faults")).toMap();
}

bool ZVPhoneFolder::setTransport(const QString &transport, platform::Error *error) const
{
    QVariantMap current = connection();
    current.insert(QStringLiteral("transport"), transport);
    return writeJson(m_path + QLatin1Char('/') + ConnectionFileName, current, error);
}

bool ZVPhoneFolder::setFault(const QString &name, const QVariant &value, platform::Error *error) const
{
    QVariantMap current = connection();
    QVariantMap faultMap = current.value(QStringLiteral("faults")).toMap();
    if (!value.isValid() || value.isNull())
        faultMap.remove(name);
    else
        faultMap.insert(name, value);
    current.insert(QStringLiteral("faults"), faultMap);
    // Writes down the default that transport() would have answered, so the phone's connection
    // stays the same.
    if (!current.contains(QStringLiteral("transport")))
        current.insert(QStringLiteral("transport"), TransportUSB);
    return writeJson(m_path + QLatin1Char('/') + ConnectionFileName, current, error);
}

bool ZVPhoneFolder::clearFaults(platform::Error *error) const
{
    QVariantMap current = connection();
    current.remove(QStringLiteral("faults"));
    if (!current.contains(QStringLiteral("transport")))
        current.insert(QStringLiteral("transport"), TransportUSB);
    return writeJson(m_path + QLatin1Char('/') + ConnectionFileName, current, error);
}

bool ZVPhoneFolder::setSDCardPresent(bool present) const
{
    // An ejected card keeps its files aside, so putting it back restores them.
    const QString aside = m_path + QStringLiteral("/.sdcard-ejected");
    if (present) {
        if (hasSDCard())
            return true;
        if (QFileInfo(aside).isDir())
            return QDir().rename(aside, sdcardPath());
        return QDir().mkpath(sdcardPath());
    }
    if (!hasSDCard())
        return true;
    // An older set-aside card would block the rename, so it is deleted and the current card takes
    // its place.
    QDir(aside).removeRecursively();
    return QDir().rename(sdcardPath(), aside);
}

// ---- the records and their journal ----

namespace {

const QByteArray JournalMagic = QByteArrayLiteral("zorvia-metadata-journal");
constexpr qint64 JournalChunkBytes = 1024 * 1024;

// First line of the journal: magic word, random token and base digest, separated by spaces. The
// token tells one journal from its replacement; the digest names the metadata.json the changes
// apply to. With 23, 32 and 32 characters, two spaces and the newline, the line takes 90 bytes, so
// the first change starts at offset 90.
struct JournalHeader
{
    QByteArray token;
    QByteArray baseDigest;
    qint64 end = 0; // where the first change starts
};

// The descriptor of an open file, closed with its holder.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Answers fewer bytes than asked only at the end of the file, and -1 on an error even when some
// bytes had arrived.
qint64 readAt(int fd, char *data, qint64 size, qint64 offset)
{
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data + got, size_t(size - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// Carries on after short writes. On failure some of the bytes may already be in the file; update()
// then cuts the journal back.
bool writeAt(int fd, const QByteArray &bytes, qint64 offset)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool readJournalHeader(int fd, JournalHeader *header)
{
    char buffer[256];
    const qint64 got = readAt(fd, buffer, sizeof buffer, 0);
    if (got <= 0)
        return false;
    const QByteArray text(buffer, got);
    const qsizetype newline = text.indexOf('\n');
    if (newline < 0)
        return false;
    const QList<QByteArray> parts = text.left(newline).split(' ');
    if (parts.size() != 3 || parts.at(0) != JournalMagic || parts.at(1).isEmpty() || parts.at(2).isEmpty())
        return false;
    header->token = parts.at(1);
    header->baseDigest = parts.at(2);
    header->end = newline + 1;
    return true;
}

// Applies one change line; a line that is no JSON object (which no writer
// leaves) changes nothing.
void applyLine(QByteArrayView line, ZVPhoneMetaData::Map *records, QStringList *touched)
{
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Null marks a removed record. Its key is noted as touched too, so readChanges() can
        // report the removal.
        if (it.value().isNull()) {
            records->remove(it.key());
        } else if (it.value().isObject()) {
            // Values are merged into the record, not put in its place: {"a.jpg":{"star":5}} sets
            // star and keeps an orientation stored earlier.
            QVariantMap entry = records->value(it.key());
            const QJsonObject values = it.value().toObject();
            for (auto value = values.begin(); value != values.end(); ++value)
                entry.insert(value.key(), value.value().toVariant());
            records->insert(it.key(), entry);
        } else {
            continue;
        }
        if (touched)
            touched->append(it.key());
    }
}

// Applies the whole lines of bytes; answers the length they take.
qint64 applyLines(QByteArrayView bytes, ZVPhoneMetaData::Map *records, QStringList *touched)
{
    // Text after the last newline is neither applied nor counted: for the line {} followed by an
    // unfinished {"a the answer is 3.
    qint64 start = 0;
    for (;;) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0)
            return start;
        applyLine(bytes.sliced(start, newline - start), records, touched);
        start = newline + 1;
    }
}

} // namespace

ZVPhoneMetaData::ZVPhoneMetaData(QString phoneFolder)
    : m_basePath(phoneFolder + QLatin1Char('/') + ZVPhoneFolder::MetaDataFileName),
      m_journalPath(phoneFolder + QLatin1Char('/') + ZVPhoneFolder::MetaDataJournalFileName)
{}

ZVPhoneMetaData::Map ZVPhoneMetaData::read()
{
    QMutexLocker lock(&m_mutex);
    refresh();
    return m_records;
}

// The first call returns all records and switches tracking on; later calls return just the keys
// touched since, unless a reload came between. A key listed in keys but missing from records was
// removed. Each call uses up the list, so one object can serve only one consumer of changes.
ZVPhoneMetaData::Changes ZVPhoneMetaData::readChanges()
{
    QMutexLocker lock(&m_mutex);
    refresh();
    Changes changes;
    changes.whole = m_whole || !m_tracking;
    m_whole = false;
    m_tracking = true;
    if (changes.whole) {
        m_touched.clear();
        changes.records = m_records;
        return changes;
    }
    // Only the records asked for, so the caller shares no map that every
    // later change would have to copy whole.
    changes.keys = std::exchange(m_touched, {});
    changes.keys.sort();
    changes.keys.removeDuplicates();
    for (const QString &key : std::as_const(changes.keys)) {
        const auto found = m_records.constFind(key);
        if (found != m_records.cend())
            changes.records.insert(key, *found);
    }
    return changes;
}

QVariantMap ZVPhoneMetaData::value(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    refresh();
    return m_records.value(key);
}

// The offset passed must equal m_journalEnd, which advances by whole lines only. A line split
// between two chunks waits in pending until its rest arrives. One still unfinished at the end is
// not applied, and m_journalEnd stays at its start, so a later call reads it again.
bool ZVPhoneMetaData::applyJournalFrom(int fd, qint64 offset, qint64 size)
{
    // Without a consumer no keys are collected, or the list would grow unread.
    QStringList *touched = m_tracking ? &m_touched : nullptr;
    QByteArray pending;
    qint64 at = offset;
    while (at < size) {
        const qint64 want = std::min(JournalChunkBytes, size - at);
        const qsizetype kept = pending.size();
        pending.resize(kept + want);
        const qint64 got = readAt(fd, pending.data() + kept, want, at);
        if (got <= 0)
            break;
        pending.truncate(kept + got);
        at += got;
        const qint64 used = applyLines(pending, &m_records, touched);
        m_journalEnd += used;
        pending.remove(0, used);
    }
    return true;
}

void ZVPhoneMetaData::reloadWhole()
{
    const qint64 readStart = platform::FileStamp::nowNs();
    Map records;
    std::optional<platform::FileStamp> stamp;
    // Stands for a missing metadata.json, so a journal can be started and matched before there is
    // a base; the header does not allow an empty word here.
    QByteArray digest = QByteArrayLiteral("-");
    qint64 size = 0;
    QFile file(m_basePath);
    if (file.open(QIODevice::ReadOnly)) {
        // Taken from the open file and not from the path, so the stamp belongs to the text being
        // read even if the file is replaced meanwhile.
        struct stat st = {};
        if (::fstat(file.handle(), &st) == 0) {
            stamp = platform::FileStamp::of(st);
            size = st.st_size;
        }
        // Digested and parsed through the same open file: the text parsed is
        // the text the journal's digest is compared with.
        QCryptographicHash hash(QCryptographicHash::Md5);
        if (hash.addData(&file) && file.seek(0)) {
            digest = hash.result().toHex();
            records = ZVPhoneFolder::metaDataIn(&file);
        } else {
            digest = QByteArrayLiteral("unreadable");
        }
    }
    m_records = std::move(records);
    m_baseStamp = stamp;
    m_baseSettled = stamp && stamp->settledAt(readStart);
    m_baseDigest = digest;
    m_baseSize = size;
    m_journalToken.clear();
    m_journalApplies = false;
    m_journalEnd = 0;
    const FileDescriptor journal(::open(QFile::encodeName(m_journalPath).constData(), O_RDONLY | O_CLOEXEC));
    JournalHeader header;
    struct stat st = {};
    if (journal.isValid() && readJournalHeader(journal.get(), &header) && ::fstat(journal.get(), &st) == 0) {
        // A journal of another base is not applied, but its token is kept: otherwise refresh()
        // would take it for a new journal and reload on every call.
        m_journalToken = header.token;
        m_journalApplies = header.baseDigest == m_baseDigest;
        m_journalEnd = header.end;
        if (m_journalApplies)
            applyJournalFrom(journal.get(), header.end, st.st_size);
    }
    m_loaded = true;
    // A reload does not tell which records differ, so the next readChanges() hands out all of
    // them.
    if (m_tracking) {
        m_whole = true;
        m_touched.clear();
    }
}

// Compares the stamp of metadata.json, digests the file only while the stamp is not settled, then
// compares the journal's token and length. If just the length grew, say from 90 to 150, only those
// 60 bytes are read. The caller holds m_mutex.
void ZVPhoneMetaData::refresh()
{
    if (!m_loaded)
        return reloadWhole();
    const qint64 readStart = platform::FileStamp::nowNs();
    const std::optional<platform::FileStamp> stamp = platform::FileStamp::ofPath(QFile::encodeName(m_basePath));
    if (stamp != m_baseStamp)
        return reloadWhole();
    if (stamp && !m_baseSettled) {
        // Rewritten within the clock tick of the last read, the file would
        // keep its stamp: its text tells.
        QFile file(m_basePath);
        QCryptographicHash hash(QCryptographicHash::Md5);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file) || hash.result().toHex() != m_baseDigest)
            return reloadWhole();
        m_baseSettled = stamp->settledAt(readStart);
    }
    const FileDescriptor journal(::open(QFile::encodeName(m_journalPath).constData(), O_RDONLY | O_CLOEXEC));
    JournalHeader header;
    struct stat st = {};
    if (!journal.isValid() || !readJournalHeader(journal.get(), &header) || ::fstat(journal.get(), &st) != 0) {
        // A journal that went leaves metadata.json alone.
        if (m_journalApplies)
            reloadWhole();
        return;
    }
    if (header.token != m_journalToken)
        return reloadWhole();
    if (!m_journalApplies)
        return;
    // Lines already applied were cut away, and the cache cannot undo them one by one.
    if (st.st_size < m_journalEnd)
        return reloadWhole();
    if (st.st_size > m_journalEnd)
        applyJournalFrom(journal.get(), m_journalEnd, st.st_size);
}

// Replaces a journal that does not match the base. refresh() has to run just before, because the
// header ties the new journal to m_baseDigest.
bool ZVPhoneMetaData::startJournal(platform::Error *error)
{
    const QByteArray token = QUuid::createUuid().toRfc4122().toHex();
    const QByteArray header = JournalMagic + ' ' + token + ' ' + m_baseDigest + '\n';
    if (!platform::AtomicFile::write(m_journalPath, header, error))
        return false;
    m_journalToken = token;
    m_journalApplies = true;
    m_journalEnd = header.size();
    return true;
}

// Writes the change as one journal line, then applies it to the cache. Values merge into existing
// records, and a key that is also in removed is removed, since its null replaces the values.
bool ZVPhoneMetaData::update(const Map &changes, const QStringList &removed, platform::Error *error)
{
    QJsonObject change;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        change.insert(it.key(), QJsonObject::fromVariantMap(it.value()));
    for (const QString &key : removed)
        change.insert(key, QJsonValue::Null);
    // Compact JSON escapes newlines inside strings, so the newline added here is the only one in
    // the line.
    const QByteArray line = QJsonDocument(change).toJson(QJsonDocument::Compact) + '\n';

    QMutexLocker lock(&m_mutex);
    // At most two rounds: the second reads everything afresh, and a mismatch there is reported as
    // a failure.
    for (int attempt = 0;; ++attempt) {
        refresh();
        if (!m_journalApplies && !startJournal(error))
            return false;
        const FileDescriptor journal(::open(QFile::encodeName(m_journalPath).constData(), O_RDWR | O_CLOEXEC));
        JournalHeader header;
        struct stat st = {};
        bool written = journal.isValid() && readJournalHeader(journal.get(), &header) &&
                       header.token == m_journalToken && ::fstat(journal.get(), &st) == 0 && st.st_size >= m_journalEnd;
        if (!written && attempt == 0) {
            // Replaced or folded since it was read (by another reader of the
            // folder): read the files again and write to what is there now.
            m_loaded = false;
            continue;
        }
        if (written && st.st_size > m_journalEnd) {
            // What the last read left is a line a killed write cut short: it
            // goes, so the new line is not read as its end.
            applyJournalFrom(journal.get(), m_journalEnd, st.st_size);
            // Whole lines another writer added have just been applied and moved m_journalEnd past
            // them, so only the unfinished rest is cut.
            written = ::ftruncate(journal.get(), off_t(m_journalEnd)) == 0;
        }
        written = written && writeAt(journal.get(), line, m_journalEnd);
        if (written) {
            m_unflushed = true;
            break;
        }
        // Takes back what a failed write left, but only in the journal this cache knows, not in
        // one that replaced it.
        if (journal.isValid() && header.token == m_journalToken)
            (void)::ftruncate(journal.get(), off_t(m_journalEnd));
        // Read afresh next time: the files may not be what was cached.
        m_loaded = false;
        if (error)
            *error = ZVDeviceError::errorWithCode(ZVDeviceError::IOFailure, m_journalPath);
        return false;
    }
    // The new line takes the same path as lines read from disk, so the cache gets the merge that
    // other readers will see. A failed write never comes this far.
    m_journalEnd += applyLines(line, &m_records, m_tracking ? &m_touched : nullptr);
    // Folding rewrites every record, so it waits until the journal is longer than both
    // MinimumFoldBytes and the base: a 40 MB base takes over 40 MB of journal.
    if (m_journalEnd > std::max(MinimumFoldBytes, m_baseSize))
        fold();
    return true;
}

// update() only hands its lines to the operating system; this call is what syncs them to the disk.
// A failed sync keeps m_unflushed set, so the next call tries again.
bool ZVPhoneMetaData::flush()
{
    QMutexLocker lock(&m_mutex);
    if (!m_unflushed)
        return true;
    const FileDescriptor journal(::open(QFile::encodeName(m_journalPath).constData(), O_RDWR | O_CLOEXEC));
    // A journal folded or replaced by another reader of the folder went to
    // the disk with the file that took its place.
    if (!journal.isValid() && errno == ENOENT) {
        m_unflushed = false;
        return true;
    }
    if (!journal.isValid() || ::fdatasync(journal.get()) != 0)
        return false;
    m_unflushed = false;
    return true;
}

ZVPhoneMetaData::~ZVPhoneMetaData()
{
    flush();
}

// Runs from update() with the lock held. It changes where the records are kept and not what they
// say, so m_touched stays as it is and readChanges() needs no full answer.
void ZVPhoneMetaData::fold()
{
    QVariantMap all;
    for (auto it = m_records.begin(); it != m_records.end(); ++it)
        all.insert(it.key(), it.value());
    const QByteArray text = QJsonDocument::fromVariant(all).toJson(QJsonDocument::Indented);
    // Should the write fail, the journal still holds every change.
    if (!platform::AtomicFile::write(m_basePath, text))
        return;
    // The journal no longer matches the new file's digest, so even when it
    // cannot be removed it is not applied twice.
    ::unlink(QFile::encodeName(m_journalPath).constData());
    m_unflushed = false; // every record is in the file just written
    // The file is this object's own text: what is cached stands for it.
    m_baseStamp = platform::FileStamp::ofPath(QFile::encodeName(m_basePath));
    m_baseSettled = true;
    m_baseDigest = QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
    m_baseSize = text.size();
    // With no journal that applies, the next update() starts one tied to the new digest.
    m_journalToken.clear();
    m_journalApplies = false;
    m_journalEnd = 0;
}
