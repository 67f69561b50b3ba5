/*
 * Finds the primary Ethernet interface in the kernel's network folder and formats its hardware
 * address. getMacAddress runs two steps in order: FindEthernetInterfaces filters and ranks the
 * entries down to at most one name, then GetMACAddress reads that name's address again from the
 * folder. Both report through status numbers, where 0 is success. The folder's root is the only
 * shared state and is guarded by a mutex.
 */
#include "UsageStatistics/SystemProfile+MacAddress.h"

#include "Utils/ZVLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

namespace {

constexpr int MacAddressLength = 6;
// Link type of Ethernet-like interfaces in the kernel's "type" file.
constexpr int EthernetLinkType = 1;

QMutex rootMutex;
QString rootOverride;

using MacBytes = std::array<quint8, MacAddressLength>;

QByteArray readSysfsValue(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

// QFileInfo::exists follows links, so a link whose target is missing would count as absent; the
// second test lets the link itself count.
bool itemExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Accepts exactly six groups of two hex digits: "0a:1b:2c:3d:4e:5f" gives 10, 27, 44, 61, 78, 95.
// The length test is needed because toUInt alone would also take "a" or "0x5". Longer hardware
// addresses fail on the group count.
std::optional<MacBytes> parseAddress(const QByteArray &text)
{
    const QList<QByteArray> groups = text.split(':');
    if (groups.size() != MacAddressLength)
        return std::nullopt;
    MacBytes bytes{};
    for (int i = 0; i < MacAddressLength; ++i) {
        bool ok = false;
        const uint value = groups[i].toUInt(&ok, 16);
        if (!ok || groups[i].size() != 2 || value > 0xFF)
            return std::nullopt;
        bytes[static_cast<size_t>(i)] = static_cast<quint8>(value);
    }
    return bytes;
}

struct Candidate
{
    QString name;
    bool wireless;
    qint64 index;
};

void printStatus(const char *format, int status)
{
    std::printf(format, static_cast<unsigned int>(status));
    std::fflush(stdout);
}

} // namespace

namespace SystemProfileMacAddress {

QString sysfsNetRoot()
{
    const QMutexLocker locker(&rootMutex);
    return rootOverride.isEmpty() ? QStringLiteral("/sys/class/net") : rootOverride;
}

void setSysfsNetRoot(const QString &root)
{
    const QMutexLocker locker(&rootMutex);
    rootOverride = root;
}

std::optional<QString> getMacAddress()
{
    QStringList interfaces;
    // An empty list also comes with status 0; the failure then shows in the second step, whose
    // status starts as KernFailure and is never changed without a name to read.
    int status = FindEthernetInterfaces(&interfaces);
    if (status != 0) {
        printStatus("FindEthernetInterfaces returned 0x%08x\n", status);
        return std::nullopt;
    }
    std::array<quint8, MacAddressLength> address{};
    status = GetMACAddress(interfaces, address.data(), static_cast<quint8>(address.size()));
    if (status != 0) {
        printStatus("GetMACAddress returned 0x%08x\n", status);
        return std::nullopt;
    }
    std::printf("This system's built-in MAC address is %02x:%02x:%02x:%02x:%02x:%02x.\n", address[0], address[1],
                address[2], address[3], address[4], address[5]);
    std::fflush(stdout);
    return QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", address[0], address[1], address[2], address[3],
                             address[4], address[5]);
}

} // namespace SystemProfileMacAddress

int FindEthernetInterfaces(QStringList *interfaces)
{
    if (!interfaces)
        return SystemProfileMacAddress::KernFailure;
    interfaces->clear();
    const QDir root(SystemProfileMacAddress::sysfsNetRoot());
    std::vector<Candidate> candidates;
    const QStringList names = root.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString folder = root.filePath(name);
        if (!itemExists(folder + QStringLiteral("/device")))
            continue;
        if (readSysfsValue(folder + QStringLiteral("/type")).toInt() != EthernetLinkType)
            continue;
        if (!parseAddress(readSysfsValue(folder + QStringLiteral("/address"))))
            continue;
        bool ok = false;
        // An unreadable index becomes the largest value, so the interface stays a candidate but
        // ranks behind the others of its kind.
        qint64 index = readSysfsValue(folder + QStringLiteral("/ifindex")).toLongLong(&ok);
        if (!ok)
            index = std::numeric_limits<qint64>::max();
        const bool wireless =
            itemExists(folder + QStringLiteral("/wireless")) || itemExists(folder + QStringLiteral("/phy80211"));
        candidates.push_back({name, wireless, index});
    }
    // The tuple compares left to right and false sorts before true, so wired beats wireless
    // whatever the index: a wired interface of index 3 wins over a wireless one of index 2. The
    // name only breaks ties, which keeps the choice stable.
    const auto primary = std::min_element(candidates.cbegin(), candidates.cend(), [](const auto &a, const auto &b) {
        return std::tie(a.wireless, a.index, a.name) < std::tie(b.wireless, b.index, b.name);
    });
    if (primary != candidates.cend())
        interfaces->append(primary->name);
    return 0;
}

int GetMACAddress(const QStringList &interfaces, quint8 *buffer, quint8 bufferSize)
{
    // Stays the answer for a null or short buffer, which is left untouched, and for an empty list,
    // after the buffer was zeroed.
    int status = SystemProfileMacAddress::KernFailure;
    if (!buffer || bufferSize < MacAddressLength)
        return status;
    std::memset(buffer, 0, bufferSize);
    const QDir root(SystemProfileMacAddress::sysfsNetRoot());
    for (const QString &name : interfaces) {
        const QString folder = root.filePath(name);
        // The folder is looked up again because an interface can vanish between the two steps. The
        // status returned is that of the last name in the list.
        if (!QFileInfo(folder).isDir()) {
            // The interface went away since it was listed.
            status = SystemProfileMacAddress::KernFailure;
            std::printf("Reading the network interface %s returned 0x%08x\n", QFile::encodeName(name).constData(),
                        static_cast<unsigned int>(status));
            std::fflush(stdout);
            continue;
        }
        status = 0;
        const QByteArray text = readSysfsValue(folder + QStringLiteral("/address"));
        if (const auto address = parseAddress(text)) {
            ZVLogger::debug(QStringLiteral("address of %1: %2").arg(name, QString::fromLatin1(text)));
            std::memcpy(buffer, address->data(), MacAddressLength);
        }
    }
    return status;
}
