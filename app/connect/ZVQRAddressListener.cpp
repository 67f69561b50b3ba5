/*
 * Runs a short TCP exchange: listen() opens a server and returns the text to show, take() gives
 * each connection a timer and a single read, and acceptedAddress() judges the bytes. A refused
 * connection leaves the server running, while an accepted one shuts it before the signal goes out.
 * m_server is null between runs; the sockets are its children, which is how close() finds them.
 */
#include "connect/ZVQRAddressListener.h"

#include "Utils/ZVLogger.h"
#include "zorviacore/ZVSimulatedWirelessNetwork.h"

#include <QHostAddress>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

ZVQRAddressListener::ZVQRAddressListener(QObject *parent) : QObject(parent) {}

ZVQRAddressListener::~ZVQRAddressListener()
{
    close();
}

std::optional<QString> ZVQRAddressListener::listen(const QString &address)
{
    close();
    m_errorString.clear();
    const QHostAddress host(address);
    if (!ZVSimulatedWirelessNetwork::isStrictIPv4(address) || host.protocol() != QAbstractSocket::IPv4Protocol) {
        m_errorString = QStringLiteral("not an IPv4 address");
        ZVLogger::error(QStringLiteral("listen error: %1").arg(m_errorString));
        return std::nullopt;
    }
    auto *server = new QTcpServer(this);
    server->setMaxPendingConnections(1);
    // Port 0 asks the system for a free port, which serverPort() can report only after listen()
    // has succeeded.
    if (!server->listen(host, 0)) {
        m_errorString = server->errorString();
        ZVLogger::error(QStringLiteral("listen error %1").arg(m_errorString));
        delete server;
        return std::nullopt;
    }
    m_server = server;
    connect(server, &QTcpServer::newConnection, this, [this, server] {
        while (QTcpSocket *socket = server->nextPendingConnection())
            take(socket);
    });
    ZVLogger::debug(QStringLiteral("begin accept on port %1").arg(server->serverPort()));
    return QStringLiteral("%1:%2").arg(address).arg(server->serverPort());
}

void ZVQRAddressListener::close()
{
    if (!m_server)
        return;
    // Connections still being read end with the server.
    const QList<QTcpSocket *> sockets = m_server->findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets)
        socket->abort();
    m_server->close();
    // Deletion is deferred because take() can get here from the newConnection loop, which still
    // calls nextPendingConnection() on this server.
    m_server->deleteLater();
    m_server = nullptr;
}

bool ZVQRAddressListener::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 ZVQRAddressListener::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

std::optional<QString> ZVQRAddressListener::acceptedAddress(const QByteArray &received, const QString &peerAddress)
{
    QByteArray bytes = received.left(MaxMessageBytes);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // Decoding runs when the result becomes a QString, so hasError() must be asked after that.
    // Stateless also makes a sequence cut off at the end an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.isEmpty())
        return std::nullopt;
    if (!ZVSimulatedWirelessNetwork::isStrictIPv4(text) || text != peerAddress)
        return std::nullopt;
    return text;
}

void ZVQRAddressListener::take(QTcpSocket *socket)
{
    socket->setParent(m_server);
    const QHostAddress peer = socket->peerAddress();
    bool isIPv4 = false;
    // A peer without an IPv4 form leaves peerText empty, which acceptedAddress() cannot match
    // because it refuses empty text.
    const quint32 ipv4 = peer.toIPv4Address(&isIPv4);
    const QString peerText = isIPv4 ? QHostAddress(ipv4).toString() : QString();
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [socket] {
        ZVLogger::warning(QStringLiteral("pairing connection closed: nothing was sent in time"));
        socket->abort();
        socket->deleteLater();
    });
    timer->start(m_readTimeout);
    const auto readOnce = [this, socket, peerText, timer] {
        // The running timer marks the connection as undecided: once it stops, another readyRead,
        // or the disconnect that abort() causes, does nothing more.
        if (!timer->isActive())
            return;
        timer->stop();
        const QByteArray bytes = socket->read(MaxMessageBytes);
        socket->abort();
        socket->deleteLater();
        const std::optional<QString> address = acceptedAddress(bytes, peerText);
        if (!address) {
            // What was sent is not logged: it comes from anyone on the network.
            ZVLogger::warning(QStringLiteral("pairing connection refused: %1 bytes that are not the peer's address")
                                  .arg(bytes.size()));
            return;
        }
        ZVLogger::debug(QStringLiteral("wifi scan ip : %1").arg(*address));
        // The server is closed first, so a slot on received() can call listen() again.
        close();
        Q_EMIT received(*address);
    };
    connect(socket, &QTcpSocket::readyRead, this, readOnce);
    connect(socket, &QTcpSocket::disconnected, socket, [socket, timer] {
        // Closed without sending anything: the next connection is awaited.
        if (timer->isActive() && socket->bytesAvailable() == 0) {
            timer->stop();
            socket->deleteLater();
        }
    });
    // Data that came before readyRead was connected may give no further signal, so it is read
    // here.
    if (socket->bytesAvailable() > 0)
        readOnce();
}
