/*
 * Runs the helper connection on its own thread through Link, which owns the socket, the receive
 * buffer and the table of unanswered requests. The outer object only queues calls to Link, so that
 * state needs no lock; the connected flag is atomic because other threads read it. A request first
 * makes sure of a live connection, starting the helper if need be, then enters the table and is
 * written. Replies are matched to the table by id, and what a lost helper left there is written
 * again to its successor.
 */
#include "core/QNHelperConnection.h"

#include "Utils/ZVLogger.h"
#include "core/QNHelperChannel.h"
#include "platform/Workspace.h"

#include <QCborMap>
#include <QDeadlineTimer>
#include <QHash>
#include <QLocalSocket>
#include <algorithm>
#include <poll.h>
#include <sys/socket.h>

// Its methods run on the connection thread; only construction and deletion happen outside it,
// before the thread starts and after it has ended.
class QNHelperConnection::Link : public QObject
{
public:
    Link(QNHelperConnection *owner, CallbackHandler callbacks) : m_owner(owner), m_callbacks(std::move(callbacks)) {}

    void sendNow(const QString &op, const QCborArray &args, const ReplyHandler &reply)
    {
        if (m_closed)
            return;
        if (m_connecting) {
            // Waiting for a connection may run this thread's queue; requests
            // that come meanwhile go after it, in order.
            m_deferred.append({op, args, reply});
            return;
        }
        if (!ensureConnected()) {
            ZVLogger::warning(QStringLiteral("The note helper cannot be reached; %1 is not sent").arg(op));
            return;
        }
        // Ids count up from 1, so 0 stays free to mean that no answer is expected. The request
        // enters the table only after ensureConnected(), which writes out the whole table on a new
        // connection; entered earlier, it would be sent twice.
        const qint64 id = reply ? ++m_lastId : 0;
        const QByteArray frame = QNHelperChannel::frame(QNHelperChannel::request(op, id, args));
        if (reply)
            m_pending.insert(id, Pending{frame, reply, false});
        m_socket->write(frame);
    }

    // Can run twice: the second call finds no socket and empty tables.
    void close()
    {
        m_closed = true;
        m_callbacks = {};
        if (m_socket) {
            // Comes before abort(), which would otherwise report the loss to lost().
            m_socket->disconnect(this);
            m_socket->abort();
            // Deleted at once, here on its own thread, as the thread may end right after this
            // call.
            delete m_socket;
            m_socket = nullptr;
        }
        m_pending.clear();
        m_deferred.clear();
    }

private:
    // A socket of its own for every attempt: signals an earlier connection
    // still has queued can never reach this one.
    void dropSocket()
    {
        if (!m_socket)
            return;
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }

    bool tryConnect()
    {
        dropSocket();
        m_socket = new QLocalSocket(this);
        QLocalSocket *socket = m_socket;
        connect(socket, &QLocalSocket::readyRead, this, &Link::readReplies);
        // The captured pointer is compared with the current one, so only the socket in use can
        // report a loss.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            if (socket == m_socket)
                lost();
        });
        m_socket->connectToServer(m_owner->m_endpoint.socketPath);
        if (!m_socket->waitForConnected(1000))
            return false;
        if (!QNHelperChannel::peerIsSameUser(m_socket->socketDescriptor())) {
            ZVLogger::error(QStringLiteral("The note helper's socket is held by another user; it is not used"));
            m_socket->abort();
            return false;
        }
        // Bytes of a half-received message from an earlier connection would shift the message
        // borders of this one.
        m_buffer.clear();
        m_owner->m_connected = true;
        return true;
    }

    // Whether the helper closed its end (it ended) while this thread had not
    // yet heard of it; a request must not go into a dead socket.
    bool peerHungUp()
    {
        struct pollfd p = {int(m_socket->socketDescriptor()), POLLIN, 0};
        // The time-out of 0 makes this a look without waiting; no event means the connection still
        // stands.
        if (::poll(&p, 1, 0) <= 0)
            return false;
        if (p.revents & (POLLHUP | POLLERR))
            return true;
        char byte;
        // Readable with 0 bytes to receive means end of stream. MSG_PEEK leaves real data in place
        // for readReplies().
        return (p.revents & POLLIN) && ::recv(p.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    static constexpr int MaximumResends = 3;

    // Answers true with a connected socket, after the unanswered requests were written again if
    // the connection is new. It can block this thread for as long as the helper takes to start,
    // which is why callers reach it through the queue.
    bool ensureConnected()
    {
        if (m_socket && m_socket->state() == QLocalSocket::ConnectedState) {
            if (!peerHungUp())
                return true;
            readReplies(); // what the helper said before it ended still counts
            dropSocket();
        }
        // Covers both attempts, so that a sendNow() running inside their waits defers its request
        // and does not connect a second time.
        m_connecting = true;
        const bool connected = tryConnect() || startAndConnect();
        m_connecting = false;
        if (!connected) {
            m_pending.clear(); // a waiting caller ends by its time-out
            flushDeferredLater();
            return false;
        }
        // Requests the lost helper took but never answered (it ended, or
        // they went into its closing socket) go once more to the helper that
        // replaced it; the note store answers a repeated request as the
        // first (an insert by the record's identity). A request is given up
        // after MaximumResends helpers left it unanswered.
        QList<qint64> ids = m_pending.keys();
        // Ids rise with each request, so sorting restores the sending order, which a hash does not
        // keep.
        std::sort(ids.begin(), ids.end());
        for (const qint64 id : ids) {
            Pending &pending = m_pending[id];
            // The count starts at 0 and reaches 3 after three replacements; the fourth drops the
            // request, which was then written four times in all. Its handler never runs.
            if (pending.resent >= MaximumResends) {
                m_pending.remove(id);
                continue;
            }
            ++pending.resent;
            m_socket->write(pending.frame);
        }
        flushDeferredLater();
        return true;
    }

    void flushDeferredLater()
    {
        if (m_deferred.isEmpty())
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The list is emptied first, because sendNow() may have to connect again and
                // append to it meanwhile.
                const QList<Deferred> deferred = std::exchange(m_deferred, {});
                for (const Deferred &d : deferred)
                    sendNow(d.op, d.args, d.reply);
            },
            Qt::QueuedConnection);
    }

    // Launches the program, then tries the socket until the deadline. The helper needs time to
    // open its socket, so refused attempts are expected here. An attempt begun just before the
    // deadline may end after it.
    bool startAndConnect()
    {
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
            // Keeps a socket that refuses at once from turning this loop into a busy one.
            QThread::msleep(20);
        }
        return false;
    }

    void readReplies()
    {
        // Data may arrive in any portions: an incomplete message stays in the buffer for the next
        // call, and several complete ones are handled in one.
        m_buffer += m_socket->readAll();
        QCborMap message;
        bool broken = false;
        while (QNHelperChannel::takeMessage(&m_buffer, &message, &broken)) {
            const QCborArray args = message.value(QStringLiteral("args")).toArray();
            if (message.contains(QStringLiteral("reply"))) {
                // Taken out before the handler runs, so a repeated reply finds nothing; an unknown
                // id gives an empty entry and is ignored.
                const Pending pending = m_pending.take(message.value(QStringLiteral("reply")).toInteger());
                if (pending.handler)
                    pending.handler(args);
            } else if (message.contains(QStringLiteral("callback")) && m_callbacks) {
                m_callbacks(message.value(QStringLiteral("callback")).toString(), args);
            }
        }
        if (broken) {
            ZVLogger::error(QStringLiteral("The note helper sent a malformed message; the connection ends"));
            m_socket->abort();
        }
    }

    // Runs inside the socket's own signal, so reconnecting, which replaces the socket, is queued.
    // Without unanswered requests nothing is done until the next one comes.
    void lost()
    {
        m_owner->m_connected = false;
        m_buffer.clear();
        if (!m_pending.isEmpty())
            QMetaObject::invokeMethod(
                this, [this] { reconnectForPending(); }, Qt::QueuedConnection);
    }

    void reconnectForPending()
    {
        // Things may have changed since this was queued: a new request may already have connected,
        // or be doing so.
        if (m_closed || m_connecting || m_pending.isEmpty() ||
            (m_socket && m_socket->state() == QLocalSocket::ConnectedState))
            return;
        ensureConnected();
    }

    QNHelperConnection *m_owner;
    CallbackHandler m_callbacks;
    QLocalSocket *m_socket = nullptr;
    QByteArray m_buffer;
    struct Pending
    {
        // The finished bytes are kept, so a resend carries the same id and its reply still finds
        // this entry.
        QByteArray frame;
        ReplyHandler handler;
        int resent = 0;
    };
    QHash<qint64, Pending> m_pending;
    qint64 m_lastId = 0;
    bool m_closed = false;
    bool m_connecting = false;
    struct Deferred
    {
        QString op;
        QCborArray args;
        ReplyHandler reply;
    };
    QList<Deferred> m_deferred;
};

QNHelperConnection::QNHelperConnection(Endpoint endpoint, CallbackHandler callbacks, QObject *parent)
    : QObject(parent), m_endpoint(std::move(endpoint))
{
    m_thread.setObjectName(QStringLiteral("Quipnotes helper connection"));
    // Has no parent, since Qt refuses to move an object with a parent to another thread.
    m_link = new Link(this, std::move(callbacks));
    m_link->moveToThread(&m_thread);
    m_thread.start();
}

QNHelperConnection::~QNHelperConnection()
{
    Link *link = m_link;
    // Waits until Link has let go of its socket and handlers. On the connection thread itself this
    // would wait for ever.
    QMetaObject::invokeMethod(
        link, [link] { link->close(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // Possible from here because the thread has ended by now.
    delete m_link;
}

void QNHelperConnection::close()
{
    Link *link = m_link;
    QMetaObject::invokeMethod(
        link, [link] { link->close(); }, Qt::BlockingQueuedConnection);
}

// Everything is copied into the queued call, so the caller may drop its values at once. Requests
// of one thread are handled in the order in which they were sent.
void QNHelperConnection::send(const QString &op, const QCborArray &args, ReplyHandler reply)
{
    Link *link = m_link;
    QMetaObject::invokeMethod(
        link, [link, op, args, reply = std::move(reply)] { link->sendNow(op, args, reply); }, Qt::QueuedConnection);
}
