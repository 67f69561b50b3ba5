#pragma once
// The plug-in's end of the connection to the note helper. The socket lives
// on a connection thread of its own: requests are queued to it from any
// thread, and replies and helper callbacks are read and handled there (the
// reply queue), so a thread that waits for a reply never blocks it.
//
// The connection is made when the first request needs it and made again
// after it was lost: when the helper's socket does not answer, the helper
// program is started detached (argument list, no shell) and the socket is
// tried again for up to StartWaitMilliseconds (a waiting caller gives up
// sooner; its request still goes once the helper answers); a running helper
// is kept. The helper at the other end must run as the same user. Requests
// a lost helper left unanswered are sent once more to the helper that
// replaces it. A reply handler runs at most once, on the connection thread;
// when no helper answers it never runs.

#include <QCborArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>

class QNHelperConnection : public QObject
{
    Q_OBJECT
public:
    struct Endpoint
    {
        QString socketPath;
        QString program; // started when the socket does not answer; none: never
        QStringList arguments;
    };
    using ReplyHandler = std::function<void(const QCborArray &args)>;
    using CallbackHandler = std::function<void(const QString &name, const QCborArray &args)>;

    static constexpr int StartWaitMilliseconds = 10000;

    QNHelperConnection(Endpoint endpoint, CallbackHandler callbacks, QObject *parent = nullptr);
    ~QNHelperConnection() override;

    const Endpoint &endpoint() const { return m_endpoint; }

    // Queues the request. With a reply handler the helper answers once;
    // without one it answers nothing. Any thread.
    void send(const QString &op, const QCborArray &args, ReplyHandler reply = {});
    // Whether the socket is connected now. Any thread.
    bool isConnected() const { return m_connected.load(); }
    // Closes the connection for good: no handler or callback runs after it
    // returns, and later requests are dropped. Any thread but the connection's.
    void close();

private:
    class Link;

    Endpoint m_endpoint;
    QThread m_thread;
    Link *m_link = nullptr; // lives on m_thread
    std::atomic<bool> m_connected{false};
};
