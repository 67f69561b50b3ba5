#include "core/QNHelperConnection.h"

#include "Utils/ZVLogger.h"
#include "core/QNHelperChannel.h"
#include "platform/Workspace.h"

#include <QCborMap>
#include <QDeadlineTimer>
#include <QHash>
#include <QLocalSocket>
#include <poll.h>
#include <sys/socket.h>

class QNHelperConnection::Link : public QObject
{
public:
    Link(QNHelperConnection *owner, CallbackHandler callbacks) : m_owner(owner), m_callbacks(std::move(callbacks)) {}

    void sendNow(const QString &op, const QCborArray &args, const ReplyHandler &reply)
    {
        if (m_closed)
            return;
        if (!ensureConnected()) {
            ZVLogger::warning(QStringLiteral("The note helper cannot be reached; %1 is not sent").arg(op));
            return;
        }
        const qint64 id = reply ? ++m_lastId : 0;
        if (reply)
            m_pending.insert(id, reply);
        m_socket->write(QNHelperChannel::frame(QNHelperChannel::request(op, id, args)));
    }

    void close()
    {
        m_closed = true;
        m_callbacks = {};
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->abort();
            delete m_socket;
            m_socket = nullptr;
        }
        m_pending.clear();
    }

private:
    bool tryConnect()
    {
        if (!m_socket) {
            m_socket = new QLocalSocket(this);
            connect(m_socket, &QLocalSocket::readyRead, this, &Link::readReplies);
            connect(m_socket, &QLocalSocket::disconnected, this, &Link::lost);
        }
        m_socket->abort();
        m_socket->connectToServer(m_owner->m_endpoint.socketPath);
        if (!m_socket->waitForConnected(1000))
            return false;
        if (!QNHelperChannel::peerIsSameUser(m_socket->socketDescriptor())) {
            ZVLogger::error(QStringLiteral("The note helper's socket is held by another user; it is not used"));
            m_socket->abort();
            return false;
        }
        m_buffer.clear();
        m_owner->m_connected = true;
        return true;
    }

    // Whether the helper closed its end (it ended) while this thread had not
    // yet heard of it; a request must not go into a dead socket.
    bool peerHungUp()
    {
        struct pollfd p = {int(m_socket->socketDescriptor()), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return false;
        if (p.revents & (POLLHUP | POLLERR))
            return true;
        char byte;
        return (p.revents & POLLIN) && ::recv(p.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    bool ensureConnected()
    {
        if (m_socket && m_socket->state() == QLocalSocket::ConnectedState) {
            if (!peerHungUp())
                return true;
            readReplies(); // what the helper said before it ended still counts
            m_socket->abort();
            lost();
        }
        if (tryConnect())
            return true;
        const Endpoint &endpoint = m_owner->m_endpoint;
        if (endpoint.program.isEmpty())
            return false;
        platform::Error error;
        if (!platform::Workspace::launchApplication(endpoint.program, endpoint.arguments, nullptr, &error)) {
            ZVLogger::error(QStringLiteral("The note helper cannot be started: %1").arg(error.description()));
            return false;
        }
        const QDeadlineTimer deadline(StartWaitMilliseconds);
        while (!deadline.hasExpired()) {
            if (tryConnect())
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    void readReplies()
    {
        m_buffer += m_socket->readAll();
        QCborMap message;
        bool broken = false;
        while (QNHelperChannel::takeMessage(&m_buffer, &message, &broken)) {
            const QCborArray args = message.value(QStringLiteral("args")).toArray();
            if (message.contains(QStringLiteral("reply"))) {
                const ReplyHandler handler = m_pending.take(message.value(QStringLiteral("reply")).toInteger());
                if (handler)
                    handler(args);
            } else if (message.contains(QStringLiteral("callback")) && m_callbacks) {
                m_callbacks(message.value(QStringLiteral("callback")).toString(), args);
            }
        }
        if (broken) {
            ZVLogger::error(QStringLiteral("The note helper sent a malformed message; the connection ends"));
            m_socket->abort();
        }
    }

    void lost()
    {
        m_owner->m_connected = false;
        // Their replies can no longer come; a waiting caller ends by its time-out.
        m_pending.clear();
        m_buffer.clear();
    }

    QNHelperConnection *m_owner;
    CallbackHandler m_callbacks;
    QLocalSocket *m_socket = nullptr;
    QByteArray m_buffer;
    QHash<qint64, ReplyHandler> m_pending;
    qint64 m_lastId = 0;
    bool m_closed = false;
};

QNHelperConnection::QNHelperConnection(Endpoint endpoint, CallbackHandler callbacks, QObject *parent)
    : QObject(parent), m_endpoint(std::move(endpoint))
{
    m_thread.setObjectName(QStringLiteral("Quipnotes helper connection"));
    m_link = new Link(this, std::move(callbacks));
    m_link->moveToThread(&m_thread);
    m_thread.start();
}

QNHelperConnection::~QNHelperConnection()
{
    Link *link = m_link;
    QMetaObject::invokeMethod(
        link, [link] { link->close(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_link;
}

void QNHelperConnection::close()
{
    Link *link = m_link;
    QMetaObject::invokeMethod(
        link, [link] { link->close(); }, Qt::BlockingQueuedConnection);
}

void QNHelperConnection::send(const QString &op, const QCborArray &args, ReplyHandler reply)
{
    Link *link = m_link;
    QMetaObject::invokeMethod(
        link, [link, op, args, reply = std::move(reply)] { link->sendNow(op, args, reply); }, Qt::QueuedConnection);
}
