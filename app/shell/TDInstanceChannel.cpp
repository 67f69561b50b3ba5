/*
 * Lets a second copy of the program hand its arguments to the one already running, over a local
 * socket in the user's runtime folder. Both sides derive the path with socketPathFor(); the
 * running copy calls listen(), the newcomer sendArguments(). A message is a four-byte big-endian
 * length followed by a JSON array of strings, and the receiver replies with Answer once the whole
 * array has been accepted. Each connection carries one message.
 */
#include "shell/TDInstanceChannel.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray Answer = QByteArrayLiteral("OK");

// The single argument a becomes the five-byte body ["a"], so the frame is 00 00 00 05 plus those
// bytes, nine in all.
QByteArray frame(const QStringList &arguments)
{
    const QByteArray body = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::BigEndian);
    stream << quint32(body.size());
    message.append(body);
    return message;
}

quint32 lengthOf(const QByteArray &header)
{
    QDataStream stream(header);
    stream.setByteOrder(QDataStream::BigEndian);
    quint32 length = 0;
    stream >> length;
    return length;
}

} // namespace

TDInstanceChannel::TDInstanceChannel(QObject *parent) : QObject(parent) {}

TDInstanceChannel::~TDInstanceChannel()
{
    if (m_server)
        m_server->close();
}

bool TDInstanceChannel::isPrivateFolder(const QString &folder)
{
    struct stat info
    {
    };
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    // Mode 0700 passes; 0750 fails, because any group or other permission bit is enough to refuse
    // the folder.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// An empty result means there is no private runtime folder; listen() and sendArguments() both
// answer false for it. The folder is made absolute but symbolic links are not resolved, so two
// spellings of one folder give two sockets.
QString TDInstanceChannel::socketPathFor(const QString &scopeFolder)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!isPrivateFolder(runtime))
        return {};
    // Copies with other settings folders (other homes of the same user) are
    // other programs as far as the single-copy rule goes.
    const QByteArray scope =
        QCryptographicHash::hash(QFileInfo(scopeFolder).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return runtime + QStringLiteral("/tandemo-") + QString::fromLatin1(scope) + QStringLiteral(".socket");
}

bool TDInstanceChannel::listen(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (m_server)
        m_server->close();
    m_path = path;
    // A socket file left by a crashed copy would make listen() fail. This removes a live copy's
    // file just as well, so try sendArguments() before listening.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    // Has to be set before listen(), which applies the permissions when it creates the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    });
    if (m_server->listen(path))
        return true;
    delete m_server;
    return false;
}

bool TDInstanceChannel::isListening() const
{
    return m_server && m_server->isListening();
}

// The kernel records these credentials when the peer connects, so they do not depend on anything
// the peer sends. A failed query counts as another user.
bool TDInstanceChannel::peerIsThisUser(const QLocalSocket *socket)
{
    struct ucred peer
    {
    };
    socklen_t size = sizeof(peer);
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid();
}

void TDInstanceChannel::accept(QLocalSocket *socket)
{
    // The server owns the sockets it hands out; taking this one over lets it outlive a closed or
    // replaced server.
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsThisUser(socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // A sender that stalls is cut off, so it cannot hold the line open.
    QTimer::singleShot(MessageTimeoutMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
    // Bytes may have arrived before readyRead was connected, and no signal would follow for them.
    readMessage(socket);
}

// Runs again on each arrival until the message is complete. The length is only peeked at, so an
// early return leaves the buffer whole: with a length of 5, nothing is consumed until nine bytes
// are there.
void TDInstanceChannel::readMessage(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < qint64(sizeof(quint32)))
        return;
    const quint32 length = lengthOf(socket->peek(sizeof(quint32)));
    // Checked before waiting for the body, so an oversized announcement is not buffered up to its
    // end.
    if (length > MaximumMessageBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(quint32) + length))
        return;
    socket->read(sizeof(quint32));
    const QJsonDocument document = QJsonDocument::fromJson(socket->read(length));
    QStringList arguments;
    bool wellFormed = document.isArray();
    for (const QJsonValue &value : document.array()) {
        // One element that is not a string rejects the whole message; an empty array is accepted
        // and gives an empty list.
        wellFormed = wellFormed && value.isString();
        arguments.append(value.toString());
    }
    if (!wellFormed) {
        socket->abort();
        return;
    }
    // Later bytes on this connection must not be read as a second message.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    // Replying before the signal frees the sender without waiting for the slots, so the reply
    // confirms receipt and not handling.
    socket->write(Answer);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT argumentsReceived(arguments);
}

// Blocks the caller. False does not prove the arguments were not received: the reply may just have
// come too late.
bool TDInstanceChannel::sendArguments(const QString &path, const QStringList &arguments, int timeoutMs)
{
    if (path.isEmpty())
        return false;
    // One time-out for the whole exchange.
    const QDeadlineTimer deadline(timeoutMs);
    // With a time-out of 1000 ms, a connect that takes 300 leaves 700 for the rest. Clamping at 0
    // matters because Qt takes a negative wait as no limit.
    const auto remaining = [&deadline] { return int(std::max<qint64>(0, deadline.remainingTime())); };
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(remaining()))
        return false;
    socket.write(frame(arguments));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remaining()))
            return false;
    QByteArray answer;
    while (answer.size() < Answer.size()) {
        // Bytes already buffered are read without waiting. A time-out or a closed connection ends
        // the loop with a short answer, which the comparison below turns into false.
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(remaining()))
            break;
        answer += socket.read(Answer.size() - answer.size());
    }
    return answer == Answer;
}
