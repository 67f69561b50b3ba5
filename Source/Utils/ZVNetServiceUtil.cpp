#include "Utils/ZVNetServiceUtil.h"

#include "Utils/ZVLogger.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QMutex g_mutex;
QString g_interfacesFolder;

QString interfacesFolder()
{
    QMutexLocker lock(&g_mutex);
    return g_interfacesFolder.isEmpty() ? QStringLiteral("/sys/class/net") : g_interfacesFolder;
}

bool isWireless(const QString &folder, const QString &interfaceName)
{
    const QString base = folder + QLatin1Char('/') + interfaceName;
    return QFileInfo::exists(base + QStringLiteral("/wireless")) ||
           QFileInfo::exists(base + QStringLiteral("/phy80211"));
}

QString systemErrorText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

// Binds a TCP socket of the family to port 0 on the wildcard address and
// answers the port the system chose; -1 after logging when that fails.
int portFromFamily(int family)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ZVLogger::error(QStringLiteral("get port test local_sock err %1").arg(systemErrorText(errno)));
        return -1;
    }
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&address);
        v4->sin_family = AF_INET;
        v4->sin_addr.s_addr = htonl(INADDR_ANY);
        length = sizeof(sockaddr_in);
    } else {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_addr = in6addr_any;
        length = sizeof(sockaddr_in6);
    }
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0) {
        ZVLogger::error(QStringLiteral("get port test bind failed %1").arg(systemErrorText(errno)));
    } else if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ZVLogger::error(QStringLiteral("get port test sock name error %1").arg(systemErrorText(errno)));
    } else {
        port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in *>(&address)->sin_port
                                       : reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port);
    }
    ::close(fd);
    return port;
}

} // namespace

std::optional<QString> ZVNetServiceUtil::getWIFIIPAddress()
{
    const QString folder = interfacesFolder();
    const auto required = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if ((interface.flags() & required) != required || !isWireless(folder, interface.name()))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
    }
    return std::nullopt;
}

std::optional<QString> ZVNetServiceUtil::getFreePort()
{
    // IPv4 first, as the pairing code shows an IPv4 address; IPv6 only on a
    // machine without IPv4 sockets.
    int port = portFromFamily(AF_INET);
    if (port < 0)
        port = portFromFamily(AF_INET6);
    if (port < 0)
        return std::nullopt;
    return QString::number(port);
}

void ZVNetServiceUtil::setNetworkInterfacesFolder(const QString &folder)
{
    QMutexLocker lock(&g_mutex);
    g_interfacesFolder = folder;
}
