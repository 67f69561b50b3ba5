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
                if (depth == 0)
                    return true;
                --depth;
                raw->append(char(get()));
            } else if (c == ',' && depth == 0) {
                return true;
            } else {
                raw->append(char(get()));
            }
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
    QFile file(m_path + QLatin1Char('/') + MetaDataFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return metaDataIn(&file);
}

QMap<QString, QVariantMap> ZVPhoneFolder::metaDataIn(QIODevice *device)
{
    QMap<QString, QVariantMap> result;
    if (!MetaDataStream(device).read(&result))
        return {};
    return result;
}

namespace {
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
            QFile::remove(target);
            if (!QFile::copy(path, target))
                return false;
        }
    }
    return true;
}
} // namespace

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
    QDir(aside).removeRecursively();
    return QDir().rename(sdcardPath(), aside);
}
