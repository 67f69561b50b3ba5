/*
 * Takes connect requests for phones on the network through to a trusted connection. A request for
 * a trusted phone connects at once; others wait in m_pending, with a folder watch and a one-shot
 * timer, until an answer, a timeout, a cancel or a newer request ends the wait through finish.
 * Refusals and timeouts go out as notifications, while an accepted answer or a scanned code goes
 * through trustAndConnect. start registers the observers, and stop removes them and ends the
 * waits.
 */
#include "zorviacore/ZVWifiDeviceHandshake.h"

#include "platform/NotificationCenter.h"
#include "zorviacore/ZVDeviceTrustStore.h"
#include "zorviacore/ZVLogging.h"
#include "zorviacore/ZVPhoneDirectory.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedPhone.h"
#include "zorviacore/ZVSimulatedWirelessNetwork.h"
#include "zorviacore/ZVWifiDeviceManager.h"

#include <QFileSystemWatcher>
#include <QTimer>

ZVWifiDeviceHandshake &ZVWifiDeviceHandshake::sharedInstance()
{
    static ZVWifiDeviceHandshake handshake;
    return handshake;
}

ZVWifiDeviceHandshake::ZVWifiDeviceHandshake()
{
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ZVWifiDeviceHandshake::folderChanged);
}

void ZVWifiDeviceHandshake::start()
{
    if (m_started)
        return;
    m_started = true;
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, ConnectRequest, nullptr, [this](const platform::Notification &note) {
        connectRequested(note.userInfo.value(QStringLiteral("deviceUUID")).toString());
    });
    center.addObserver(this, CancelRequest, nullptr, [this](const platform::Notification &note) {
        cancelRequested(note.userInfo.value(QStringLiteral("deviceUUID")).toString());
    });
    center.addObserver(this, ScanQRCode, nullptr, [this](const platform::Notification &note) {
        qrCodeScanned(note.userInfo.value(QStringLiteral("address")).toString());
    });
}

void ZVWifiDeviceHandshake::stop()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_started = false;
    // keys() returns a copy, which finish does not disturb as it removes entries from m_pending.
    for (const QString &uuid : m_pending.keys())
        finish(uuid);
}

void ZVWifiDeviceHandshake::trustAndConnect(const QString &folder, const QString &serialNumber, const QString &name)
{
    // Trust is recorded before the directory reapplies the phone's connection, which depends on
    // it. A failed save or write is logged and the steps go on.
    ZVDeviceTrustStore &store = ZVDeviceTrustStore::sharedInstance();
    store.trustDevice(serialNumber, name);
    if (!store.save())
        qCWarning(lcZorvia) << "the trust store could not be saved";
    const ZVPhoneFolder phone(folder);
    if (!phone.setTransport(ZVPhoneFolder::TransportWifi))
        qCWarning(lcZorvia) << "the phone's connection could not be written";
    // The phone may have been found already as one that waits: the
    // directory applies its connection again, and now it is trusted.
    ZVPhoneDirectory::sharedInstance().reapply(folder);
}

void ZVWifiDeviceHandshake::connectRequested(const QString &deviceUUID)
{
    const ZVWifiDevicePtr device = ZVWifiDeviceManager::sharedInstance().findDeviceByDeviceUUID(deviceUUID);
    // The steps below work on the phone's folder, so a device with any other transport, or none,
    // is treated as not on the network.
    const auto phone = device ? std::dynamic_pointer_cast<ZVSimulatedPhone>(device->transport()) : nullptr;
    if (!phone) {
        qCInfo(lcZorvia) << "connect request for a phone that is not on the network";
        return;
    }
    const QString folder = phone->folder().path();
    const QString serial = device->serialNumber();
    if (ZVDeviceTrustStore::sharedInstance().isTrusted(serial)) {
        trustAndConnect(folder, serial, device->phoneName());
        return;
    }
    // A repeated request starts over: the old timer and watch go, and the full time to answer runs
    // again.
    if (m_pending.contains(deviceUUID))
        finish(deviceUUID);
    // An answer left over from an earlier request does not answer this one.
    ZVSimulatedWirelessNetwork::takeTrustAnswer(folder);
    Pending pending;
    pending.folder = folder;
    pending.serialNumber = serial;
    pending.phoneName = device->phoneName();
    pending.timer = new QTimer(this);
    pending.timer->setSingleShot(true);
    // The id is captured by value because the timer outlives this call. The entry is copied out
    // before finish removes it, since fail still needs the phone's name.
    connect(pending.timer, &QTimer::timeout, this, [this, deviceUUID] {
        const auto it = m_pending.constFind(deviceUUID);
        if (it == m_pending.constEnd())
            return;
        const Pending timedOut = *it;
        finish(deviceUUID);
        fail(deviceUUID, timedOut, ErrorTimedOut);
    });
    m_pending.insert(deviceUUID, pending);
    m_watcher->addPath(folder);
    // The map's copy holds the same timer pointer, so finish can dispose of the timer started
    // here.
    pending.timer->start(m_answerTimeout);
    platform::NotificationCenter::defaultCenter().post(
        AccessBlocked, nullptr,
        {{QStringLiteral("deviceUUID"), deviceUUID}, {QStringLiteral("phoneName"), pending.phoneName}});
}

void ZVWifiDeviceHandshake::cancelRequested(const QString &deviceUUID)
{
    if (m_pending.contains(deviceUUID))
        finish(deviceUUID);
}

void ZVWifiDeviceHandshake::qrCodeScanned(const QString &address)
{
    const QString directory = ZVPhoneDirectory::sharedInstance().path();
    const QString folder = ZVSimulatedWirelessNetwork::phoneFolderWithAddress(directory, address);
    if (folder.isEmpty()) {
        qCInfo(lcZorvia) << "no phone on the network has the paired address";
        return;
    }
    const QVariantMap identity = ZVPhoneFolder(folder).identity();
    // No question is posted and no answer awaited here: a matching address leads straight to
    // trust.
    trustAndConnect(folder, identity.value(QStringLiteral("serialNumber")).toString(),
                    identity.value(QStringLiteral("phoneName")).toString());
}

void ZVWifiDeviceHandshake::folderChanged(const QString &folder)
{
    QString uuid;
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it)
        if (it->folder == folder)
            uuid = it.key();
    if (uuid.isEmpty())
        return;
    const QString answer = ZVSimulatedWirelessNetwork::takeTrustAnswer(folder);
    // The watcher reports any change in the folder, so an empty answer leaves the request waiting.
    if (answer.isEmpty())
        return;
    const Pending pending = m_pending.value(uuid);
    // Ended before the outcome is posted, so that an observer reacting to it finds no wait left
    // for this phone.
    finish(uuid);
    auto &center = platform::NotificationCenter::defaultCenter();
    if (answer == ZVSimulatedWirelessNetwork::AnswerAccept) {
        trustAndConnect(pending.folder, pending.serialNumber, pending.phoneName);
    } else if (answer == ZVSimulatedWirelessNetwork::AnswerRefuse) {
        fail(uuid, pending, ErrorRefused);
    } else {
        // Any other non-empty answer withdraws the question with no error posted.
        center.post(AccessBlockedCancel, nullptr, {{QStringLiteral("deviceUUID"), uuid}});
    }
}

void ZVWifiDeviceHandshake::finish(const QString &deviceUUID)
{
    const Pending pending = m_pending.take(deviceUUID);
    // Deleted later because finish also runs inside this timer's own timeout handler.
    if (pending.timer)
        pending.timer->deleteLater();
    // Two ids may wait on the same folder, which the watcher holds once; the watch is removed only
    // with the last of them.
    bool folderStillWaited = false;
    for (const Pending &other : std::as_const(m_pending))
        folderStillWaited |= other.folder == pending.folder;
    if (!folderStillWaited && !pending.folder.isEmpty())
        m_watcher->removePath(pending.folder);
}

void ZVWifiDeviceHandshake::fail(const QString &deviceUUID, const Pending &pending, qint64 code)
{
    // Every code but ErrorRefused gets the timeout text, so a new code needs its own case here.
    const QString description = code == ErrorRefused ? QStringLiteral("The phone refused to trust this computer.")
                                                     : QStringLiteral("The phone did not answer in time.");
    const platform::Error error = platform::Error::withDescription(ErrorDomain, code, description);
    platform::NotificationCenter::defaultCenter().post(HandShake02Failed, nullptr,
                                                       {{QStringLiteral("deviceUUID"), deviceUUID},
                                                        {QStringLiteral("phoneName"), pending.phoneName},
                                                        {QStringLiteral("error"), QVariant::fromValue(error)}});
}
