/*
 * Answers the Wi-Fi address, name and reachability, and signals when they change. Readers work the
 * facts out afresh on each call through Private::current(), which picks the simulated file if it
 * is set and exists, and the real interfaces otherwise. Kernel messages on a netlink socket, file
 * watches and a new simulated path all lead to recheck(), which compares the present facts with
 * the last ones and emits the signals. The object lives on the application's thread, and its
 * watchers start once that thread's event loop runs.
 */
#include "platform/WifiFacts.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QThread>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// Guards g_interfacesFolder, which a static setter may change while another thread reads it.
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

std::optional<QString> firstIPv4(const QNetworkInterface &interface)
{
    // An interface with only IPv6 addresses gives nothing, and realFacts() then skips it.
    for (const QNetworkAddressEntry &entry : interface.addressEntries())
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return entry.ip().toString();
    return std::nullopt;
}

// One snapshot of the network. The defaults describe no network at all, and the defaulted
// comparison lets recheck() notice a difference in any field.
struct Facts
{
    std::optional<QString> address;
    QString name;
    WifiFacts::Reachability reachability = WifiFacts::Reachability::NotReachable;
    bool operator==(const Facts &other) const = default;
};

// The SSID of the active access point of NetworkManager's first Wi-Fi
// device; empty when there is no system bus, no NetworkManager or no Wi-Fi.
QString networkManagerSSID()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {};
    const QString service = QStringLiteral("org.freedesktop.NetworkManager");
    QDBusInterface manager(service, QStringLiteral("/org/freedesktop/NetworkManager"), service, bus);
    // Each call may block for up to 500 ms instead of the much longer D-Bus default, and the
    // limits add up over the calls below.
    manager.setTimeout(500);
    if (!manager.isValid())
        return {};
    const QDBusReply<QList<QDBusObjectPath>> devices = manager.call(QStringLiteral("GetDevices"));
    if (!devices.isValid())
        return {};
    for (const QDBusObjectPath &path : devices.value()) {
        QDBusInterface device(service, path.path(), service + QStringLiteral(".Device"), bus);
        device.setTimeout(500);
        if (device.property("DeviceType").toUInt() != 2) // NM_DEVICE_TYPE_WIFI
            continue;
        QDBusInterface wireless(service, path.path(), service + QStringLiteral(".Device.Wireless"), bus);
        wireless.setTimeout(500);
        const auto accessPoint = wireless.property("ActiveAccessPoint").value<QDBusObjectPath>();
        // NetworkManager gives the path "/" for a device without an access point, so the search
        // moves on to the next device.
        if (accessPoint.path().isEmpty() || accessPoint.path() == QStringLiteral("/"))
            continue;
        QDBusInterface point(service, accessPoint.path(), service + QStringLiteral(".AccessPoint"), bus);
        point.setTimeout(500);
        const QByteArray ssid = point.property("Ssid").toByteArray();
        // An SSID is raw bytes on the bus; it is read as UTF-8.
        if (!ssid.isEmpty())
            return QString::fromUtf8(ssid);
    }
    return {};
}

Facts realFacts(bool withName)
{
    Facts facts;
    const QString folder = interfacesFolder();
    const auto required = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    bool otherRoute = false;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        // Both flags are needed: an interface that is switched on but has no carrier is up without
        // running.
        if ((interface.flags() & required) != required)
            continue;
        const std::optional<QString> ip = firstIPv4(interface);
        if (!ip)
            continue;
        if (isWireless(folder, interface.name())) {
            // Keeps the first wireless address; further wireless interfaces do not replace it.
            if (!facts.address)
                facts.address = ip;
        } else if (!(interface.flags() & QNetworkInterface::IsLoopBack)) {
            otherRoute = true;
        }
    }
    facts.reachability = facts.address ? WifiFacts::Reachability::ViaWifi
                         : otherRoute  ? WifiFacts::Reachability::ViaOther
                                       : WifiFacts::Reachability::NotReachable;
    // The name is looked up on request only, since the D-Bus calls can hold up the calling thread.
    if (withName && facts.address)
        facts.name = networkManagerSSID();
    return facts;
}

Facts simulatedFacts(const QString &file)
{
    Facts facts;
    QFile f(file);
    // A file that exists but cannot be opened means no network; it does not bring back the real
    // facts.
    if (!f.open(QIODevice::ReadOnly))
        return facts;
    const QJsonObject network = QJsonDocument::fromJson(f.readAll()).object();
    // A missing "connected" counts as true, so a file with just an address describes a working
    // network.
    if (!network.value(QStringLiteral("connected")).toBool(true))
        return facts;
    const QString address = network.value(QStringLiteral("address")).toString();
    // Without an address there is no connection, and the "ssid" is ignored too.
    if (address.isEmpty())
        return facts;
    facts.address = address;
    facts.name = network.value(QStringLiteral("ssid")).toString();
    facts.reachability = WifiFacts::Reachability::ViaWifi;
    return facts;
}

} // namespace

struct WifiFacts::Private
{
    mutable QMutex mutex;
    QString simulatedFile;
    Facts last;
    QFileSystemWatcher *watcher = nullptr;
    QSocketNotifier *netlink = nullptr;
    int netlinkFd = -1;

    Facts current(bool withName) const
    {
        QString file;
        {
            // Only the path is copied under the lock; reading files and asking D-Bus happen after
            // it is released, so a slow answer does not block other threads.
            QMutexLocker lock(&mutex);
            file = simulatedFile;
        }
        if (!file.isEmpty() && QFileInfo::exists(file))
            return simulatedFacts(file);
        return realFacts(withName);
    }
};

WifiFacts &WifiFacts::shared()
{
    static WifiFacts *facts = new WifiFacts();
    return *facts;
}

WifiFacts::WifiFacts() : d(std::make_unique<Private>())
{
    // The starting point for recheck(), so that the first check signals only what has changed
    // since construction.
    d->last = d->current(false);
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // shared() may first be called on any thread, but the watchers need one with an event loop. An
    // object can be moved only from the thread it lives on, which here is the constructing one.
    if (thread() != app->thread())
        moveToThread(app->thread());
    // Queued so that the children are created on the thread the object was moved to, as Qt
    // requires of a parent and its children.
    QMetaObject::invokeMethod(
        this,
        [this] {
            d->watcher = new QFileSystemWatcher(this);
            connect(d->watcher, &QFileSystemWatcher::fileChanged, this, &WifiFacts::recheck);
            connect(d->watcher, &QFileSystemWatcher::directoryChanged, this, &WifiFacts::recheck);
            // Non-blocking matters for the reading loop below, which ends when recv() finds
            // nothing more.
            d->netlinkFd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
            if (d->netlinkFd >= 0) {
                sockaddr_nl address{};
                address.nl_family = AF_NETLINK;
                // Link messages are included because a change of link state can alter the facts
                // without an address message.
                address.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_LINK;
                if (::bind(d->netlinkFd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
                    d->netlink = new QSocketNotifier(d->netlinkFd, QSocketNotifier::Read, this);
                    connect(d->netlink, &QSocketNotifier::activated, this, [this] {
                        char buffer[8192];
                        // Empties the socket, or the notifier would fire again at once. The
                        // messages are not parsed; each burst just leads to one fresh look at the
                        // interfaces.
                        while (::recv(d->netlinkFd, buffer, sizeof(buffer), 0) > 0) {
                        }
                        recheck();
                    });
                } else {
                    ::close(d->netlinkFd);
                    d->netlinkFd = -1;
                }
            }
            // Catches changes made between construction and this point, and sets the watches for a
            // simulated file named in the meantime.
            recheck();
        },
        Qt::QueuedConnection);
}

WifiFacts::~WifiFacts()
{
    if (d->netlinkFd >= 0)
        ::close(d->netlinkFd);
}

std::optional<QString> WifiFacts::address() const
{
    return d->current(false).address;
}

QString WifiFacts::networkName() const
{
    return d->current(true).name;
}

WifiFacts::Reachability WifiFacts::reachability() const
{
    return d->current(false).reachability;
}

void WifiFacts::setSimulatedNetworkFile(const QString &path)
{
    {
        QMutexLocker lock(&d->mutex);
        if (d->simulatedFile == path)
            return;
        d->simulatedFile = path;
    }
    // The lock is released by now, which recheck() needs because it takes the same mutex. It must
    // run on the object's own thread, where the watcher and d->last are used without a lock.
    if (QThread::currentThread() == thread())
        recheck();
    else
        QMetaObject::invokeMethod(this, &WifiFacts::recheck, Qt::QueuedConnection);
}

QString WifiFacts::simulatedNetworkFile() const
{
    QMutexLocker lock(&d->mutex);
    return d->simulatedFile;
}

bool WifiFacts::isSimulated() const
{
    const QString file = simulatedNetworkFile();
    // The same test as in Private::current(), so a path that is set but has no file counts as real
    // facts.
    return !file.isEmpty() && QFileInfo::exists(file);
}

void WifiFacts::setNetworkInterfacesFolder(const QString &folder)
{
    QMutexLocker lock(&g_mutex);
    // Used from the next reading on; no check is started and no signal sent.
    g_interfacesFolder = folder;
}

void WifiFacts::recheck()
{
    const QString file = simulatedNetworkFile();
    if (d->watcher) {
        // Watch the simulated file and its folder (a rewrite replaces the
        // file, which ends a watch on the file alone).
        const QStringList watched = d->watcher->files() + d->watcher->directories();
        QStringList wanted;
        if (!file.isEmpty()) {
            // The folder is watched even while the file is absent, so its creation triggers a
            // check that then adds the file itself.
            wanted << QFileInfo(file).absolutePath();
            if (QFileInfo::exists(file))
                wanted << file;
        }
        for (const QString &path : watched)
            if (!wanted.contains(path))
                d->watcher->removePath(path);
        // After a rewrite that replaced the file, its path is gone from the watcher's list, so it
        // counts as not watched and is added again.
        for (const QString &path : wanted)
            if (!watched.contains(path) && QFileInfo::exists(path))
                d->watcher->addPath(path);
    }
    const Facts now = d->current(false);
    const Facts before = d->last;
    // Stored before the signals go out, so a slot that causes another check compares with the new
    // facts and does not repeat the signal.
    d->last = now;
    if (now.address != before.address)
        Q_EMIT addressChanged();
    // An address change emits both signals. Losing a cable while there is no Wi-Fi moves ViaOther
    // to NotReachable and emits this one alone.
    if (!(now == before))
        Q_EMIT factsChanged();
}

} // namespace platform
