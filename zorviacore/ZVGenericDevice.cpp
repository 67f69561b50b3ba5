/*
 * Keeps what is known about one device in a key-to-value map that typed getters read, next to a
 * property map, a creation time and the transport in use. One mutex guards these fields; accessors
 * hold it just long enough to copy a value in or out, so callers work on their own copies. Static
 * helpers deal with the computer instead: they derive a stable UUID for it and measure free disk
 * space.
 */
#include "zorviacore/ZVGenericDevice.h"

#include "platform/Clock.h"
#include "platform/SystemInfo.h"
#include "zorviacore/ZVDeviceTransport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QMutexLocker>
#include <QStandardPaths>
#include <sys/statvfs.h>

ZVGenericDevice::ZVGenericDevice(QObject *parent) : QObject(parent)
{
    // Dividing by 1000.0 rather than 1000 keeps the fraction: 1500 ms becomes 1.5 seconds.
    m_createOn = platform::Clock::currentMSecsSinceEpoch() / 1000.0;
}

ZVGenericDevice::~ZVGenericDevice() = default;

QString ZVGenericDevice::getMacUUID()
{
    // Computed once per run, so a host name changed later does not alter the UUID while the
    // program is running.
    static const QString uuid = [] {
        const QString machineId = platform::SystemInfo::platformUUID();
        // Without a machine id the host name takes its place, and computers sharing a host name
        // would then get the same UUID.
        return macUUIDForMachineId(machineId.isEmpty() ? platform::SystemInfo::hostName() : machineId);
    }();
    return uuid;
}

QString ZVGenericDevice::macUUIDForMachineId(const QString &machineId)
{
    // The application id: a fixed random 128-bit value of this program. As
    // for systemd's application-specific machine ids, the machine id keys an
    // HMAC-SHA256 over the application id, and the first 16 bytes, marked
    // as a random (version 4) UUID, are the result.
    static const QByteArray applicationId = QByteArray::fromHex("7c3f9a1e5b2d48c6a0e4d1f28b6c9e35");
    // Normalised so that "ab12" with a trailing newline and "AB12" give the same UUID; changing
    // this step would change the result for existing ids.
    const QByteArray machineKey = machineId.trimmed().toUpper().toUtf8();
    // The first argument is the message and the second the key; 16 of the digest's 32 bytes are
    // kept.
    QByteArray digest =
        QMessageAuthenticationCode::hash(applicationId, machineKey, QCryptographicHash::Sha256).left(16);
    // The upper half of byte 6 becomes the version, 4, and the lower half stays: 0xAB turns into
    // 0x4B.
    digest[6] = char((digest[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become binary 10, the UUID variant: 0xFF turns into 0xBF.
    digest[8] = char((digest[8] & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(digest.toHex()).toUpper();
    // The 32 hex digits are cut into groups of 8, 4, 4, 4 and 12.
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) + QLatin1Char('-') +
           hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

double ZVGenericDevice::getMacFreeDiskCapacity()
{
    // The application support folder ("Tandemo" in the user's data folder),
    // or the nearest folder above it that exists yet: the same file system.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Falls back to the temporary folder when the system names no data folder.
    return freeDiskCapacityAtPath((data.isEmpty() ? QDir::tempPath() : data) + QStringLiteral("/Tandemo"));
}

double ZVGenericDevice::freeDiskCapacityAtPath(const QString &path)
{
    // Made absolute first, so that climbing from parent to parent ends at the root.
    QString folder = QFileInfo(path).absoluteFilePath();
    struct statvfs fs = {};
    for (;;) {
        // Counts the blocks open to ordinary users, not those reserved for root; 1000 blocks of
        // 4096 bytes give 4096000. Multiplying as doubles avoids integer overflow on large disks.
        if (::statvfs(QFile::encodeName(folder).constData(), &fs) == 0)
            return double(fs.f_bavail) * double(fs.f_frsize);
        // Any failure leads one folder up, not just a missing folder. The root is its own parent,
        // which ends the loop with 0.
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return 0;
        folder = parent;
    }
}

// An absent key gives an invalid QVariant, which the typed getters below turn into an empty
// string, 0 or false; they cannot tell "not reported" from a real zero.
QVariant ZVGenericDevice::value(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_info.value(key);
}

void ZVGenericDevice::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    // Replaces the value already held under the key, if there is one.
    m_info.insert(key, value);
}

QString ZVGenericDevice::serialNumber() const
{
    return value(QStringLiteral("serialNumber")).toString();
}
void ZVGenericDevice::setSerialNumber(const QString &serialNumber)
{
    setValue(QStringLiteral("serialNumber"), serialNumber);
}
QString ZVGenericDevice::phoneId() const
{
    return value(QStringLiteral("phoneId")).toString();
}
QString ZVGenericDevice::phoneName() const
{
    return value(QStringLiteral("phoneName")).toString();
}
QString ZVGenericDevice::friendlyName() const
{
    return value(QStringLiteral("friendlyName")).toString();
}
QString ZVGenericDevice::model() const
{
    return value(QStringLiteral("model")).toString();
}
QString ZVGenericDevice::productName() const
{
    return value(QStringLiteral("productName")).toString();
}
qint64 ZVGenericDevice::productType() const
{
    // Numbers stored as text are converted too: "3" reads as 3, while text that is not a number
    // reads as 0.
    return value(QStringLiteral("productType")).toLongLong();
}
qint64 ZVGenericDevice::color() const
{
    return value(QStringLiteral("color")).toLongLong();
}
QString ZVGenericDevice::colorName() const
{
    return value(QStringLiteral("colorName")).toString();
}
QString ZVGenericDevice::orvelloVersion() const
{
    return value(QStringLiteral("orvelloVersion")).toString();
}
bool ZVGenericDevice::isOrvelloDevice() const
{
    return value(QStringLiteral("isOrvelloDevice")).toBool();
}
qint64 ZVGenericDevice::transferType() const
{
    return value(QStringLiteral("transferType")).toLongLong();
}
qint64 ZVGenericDevice::batteryPercentage() const
{
    return value(QStringLiteral("batteryPercentage")).toLongLong();
}
qint64 ZVGenericDevice::totalDiskSpace() const
{
    return value(QStringLiteral("totalDiskSpace")).toLongLong();
}
qint64 ZVGenericDevice::freeDiskSpace() const
{
    return value(QStringLiteral("freeDiskSpace")).toLongLong();
}
qint64 ZVGenericDevice::sdcardTotalDiskSpace() const
{
    return value(QStringLiteral("sdcardTotalDiskSpace")).toLongLong();
}
qint64 ZVGenericDevice::sdcardFreeDiskSpace() const
{
    return value(QStringLiteral("sdcardFreeDiskSpace")).toLongLong();
}
quint16 ZVGenericDevice::vendorId() const
{
    // Only the low 16 bits are kept, so a stored 65537 would read as 1.
    return quint16(value(QStringLiteral("vendorId")).toUInt());
}
quint16 ZVGenericDevice::productId() const
{
    return quint16(value(QStringLiteral("productId")).toUInt());
}
void ZVGenericDevice::setVendorId(quint16 vendorId)
{
    setValue(QStringLiteral("vendorId"), uint(vendorId));
}
void ZVGenericDevice::setProductId(quint16 productId)
{
    setValue(QStringLiteral("productId"), uint(productId));
}

bool ZVGenericDevice::hasLeft() const
{
    // Takes its own reference to the transport first, so the object stays alive and the mutex is
    // free during the call on it. Without a transport the answer is false.
    const std::shared_ptr<ZVDeviceTransport> link = transport();
    return link && link->isDetached();
}

double ZVGenericDevice::createOn() const
{
    QMutexLocker lock(&m_mutex);
    return m_createOn;
}

void ZVGenericDevice::setCreateOn(double seconds)
{
    QMutexLocker lock(&m_mutex);
    m_createOn = seconds;
}

QVariantMap ZVGenericDevice::properties() const
{
    QMutexLocker lock(&m_mutex);
    return m_properties;
}

void ZVGenericDevice::setProperties(const QVariantMap &properties)
{
    QMutexLocker lock(&m_mutex);
    // Replaces the whole map, unlike updateInfo(), which merges.
    m_properties = properties;
}

QVariantMap ZVGenericDevice::info() const
{
    // The copy is taken under the lock, so it shows a merge by updateInfo() either entirely or not
    // at all.
    QMutexLocker lock(&m_mutex);
    return m_info;
}

void ZVGenericDevice::updateInfo(const QVariantMap &info)
{
    QMutexLocker lock(&m_mutex);
    // Keys missing from the argument keep their values: merging color=2 into model=A, color=1
    // leaves model=A, color=2.
    for (auto it = info.begin(); it != info.end(); ++it)
        m_info.insert(it.key(), it.value());
}

std::shared_ptr<ZVDeviceTransport> ZVGenericDevice::transport() const
{
    QMutexLocker lock(&m_mutex);
    return m_transport;
}

// A null pointer clears the link, after which hasLeft() answers false.
void ZVGenericDevice::setTransport(std::shared_ptr<ZVDeviceTransport> transport)
{
    QMutexLocker lock(&m_mutex);
    m_transport = std::move(transport);
}

QString ZVGenericDevice::description() const
{
    // The class name comes from the meta-object, so a subclass declared with Q_OBJECT shows its
    // own. Each getter locks separately, so the values may straddle an update; holding m_mutex
    // here would make those getters lock it again.
    return QStringLiteral("<%1 serial=%2 model=%3 transfer=%4>")
        .arg(QString::fromLatin1(metaObject()->className()), serialNumber(), model())
        .arg(transferType());
}
