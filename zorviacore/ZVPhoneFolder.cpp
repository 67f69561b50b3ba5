#include "zorviacore/ZVPhoneFolder.h"

#include "zorviacore/ZVDeviceError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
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

bool ZVPhoneFolder::writeJson(const QString &path, const QVariant &value)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Indented));
    return file.commit();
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

bool ZVPhoneFolder::writeIdentity(const QVariantMap &identity) const
{
    return writeJson(m_path + QLatin1Char('/') + IdentityFileName, identity);
}

bool ZVPhoneFolder::updateIdentity(const QVariantMap &changes) const
{
    QVariantMap current = identity();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        current.insert(it.key(), it.value());
    return writeIdentity(current);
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

bool ZVPhoneFolder::setTransport(const QString &transport) const
{
    QVariantMap current = connection();
    current.insert(QStringLiteral("transport"), transport);
    return writeJson(m_path + QLatin1Char('/') + ConnectionFileName, current);
}

bool ZVPhoneFolder::setFault(const QString &name, const QVariant &value) const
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
    return writeJson(m_path + QLatin1Char('/') + ConnectionFileName, current);
}

bool ZVPhoneFolder::clearFaults() const
{
    QVariantMap current = connection();
    current.remove(QStringLiteral("faults"));
    if (!current.contains(QStringLiteral("transport")))
        current.insert(QStringLiteral("transport"), TransportUSB);
    return writeJson(m_path + QLatin1Char('/') + ConnectionFileName, current);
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
