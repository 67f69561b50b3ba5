#include "Utils/ZVNetServiceUtil.h"

#include "Utils/ZVLogger.h"
#include "platform/WifiFacts.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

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
    // One source for every Wi-Fi fact, which a simulated network can stand in for.
    return platform::WifiFacts::shared().address();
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
    platform::WifiFacts::setNetworkInterfacesFolder(folder);
}
