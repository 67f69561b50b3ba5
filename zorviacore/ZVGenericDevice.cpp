#include "zorviacore/ZVGenericDevice.h"

#include "platform/Clock.h"
#include "platform/SystemInfo.h"
#include "zorviacore/ZVDeviceTransport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>
#include <sys/statvfs.h>

ZVGenericDevice::ZVGenericDevice(QObject *parent) : QObject(parent)
{
    m_createOn = platform::Clock::currentMSecsSinceEpoch() / 1000.0;
}

ZVGenericDevice::~ZVGenericDevice() = default;

QString ZVGenericDevice::getMacUUID()
{
    const QString uuid = platform::SystemInfo::platformUUID();
    return uuid.isEmpty() ? platform::SystemInfo::hostName() : uuid;
}

double ZVGenericDevice::getMacFreeDiskCapacity()
{
    // The application support folder ("Tandemo" in the user's data folder),
    // or the nearest folder above it that exists yet: the same file system.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QString folder = (data.isEmpty() ? QDir::tempPath() : data) + QStringLiteral("/Tandemo");
    struct statvfs fs = {};
    for (;;) {
        if (::statvfs(QFile::encodeName(folder).constData(), &fs) == 0)
            return double(fs.f_bavail) * double(fs.f_frsize);
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return 0;
        folder = parent;
    }
}

QVariant ZVGenericDevice::value(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_info.value(key);
}

void ZVGenericDevice::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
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
    m_properties = properties;
}

QVariantMap ZVGenericDevice::info() const
{
    QMutexLocker lock(&m_mutex);
    return m_info;
}

void ZVGenericDevice::updateInfo(const QVariantMap &info)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = info.begin(); it != info.end(); ++it)
        m_info.insert(it.key(), it.value());
}

std::shared_ptr<ZVDeviceTransport> ZVGenericDevice::transport() const
{
    QMutexLocker lock(&m_mutex);
    return m_transport;
}

void ZVGenericDevice::setTransport(std::shared_ptr<ZVDeviceTransport> transport)
{
    QMutexLocker lock(&m_mutex);
    m_transport = std::move(transport);
}

QString ZVGenericDevice::description() const
{
    return QStringLiteral("<%1 serial=%2 model=%3 transfer=%4>")
        .arg(QString::fromLatin1(metaObject()->className()), serialNumber(), model())
        .arg(transferType());
}
