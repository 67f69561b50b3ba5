#pragma once
// The line between the running copy of the program and a later launch of the
// same user: the running copy listens on a local socket in the user's runtime
// folder; a later launch hands it its arguments in one small message (a
// 32-bit big-endian length, then a JSON array of strings), waits a bounded
// time for the two-byte answer "OK" and ends. The running copy then brings its
// window to the front and acts on the options, as the platform's reopen does.
//
// Only the user's own processes are heard: the socket lives in a folder that
// belongs to the user and nobody else can enter, its file is the user's only,
// and a connection whose peer runs as another user is dropped unread. A
// message that is too long, not a list of strings, or not complete within the
// time-out is dropped too.
//
// listen() removes a socket file a crashed copy left behind; the caller holds
// the single-copy lock, so no live copy can own it. Main thread.

#include <QObject>
#include <QPointer>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

class TDInstanceChannel : public QObject
{
    Q_OBJECT
public:
    static constexpr int AnswerTimeoutMs = 3000;
    static constexpr int MessageTimeoutMs = 2000;
    static constexpr quint32 MaximumMessageBytes = 64 * 1024;

    explicit TDInstanceChannel(QObject *parent = nullptr);
    ~TDInstanceChannel() override;

    // The socket of the copies that keep their settings in `scopeFolder`, in
    // the user's runtime folder; empty when that folder is missing or not
    // private to the user.
    static QString socketPathFor(const QString &scopeFolder);
    // The folder belongs to this user and grants nobody else any access.
    static bool isPrivateFolder(const QString &folder);

    // Starts listening at the path, replacing a socket file left there.
    bool listen(const QString &path);
    bool isListening() const;
    QString path() const { return m_path; }

    // Hands the arguments to the copy listening at the path; true once it
    // answered within the time-out.
    static bool sendArguments(const QString &path, const QStringList &arguments, int timeoutMs = AnswerTimeoutMs);

Q_SIGNALS:
    // A later launch handed these arguments over (it has been answered).
    void argumentsReceived(const QStringList &arguments);

private:
    void accept(QLocalSocket *socket);
    void readMessage(QLocalSocket *socket);
    static bool peerIsThisUser(const QLocalSocket *socket);

    QPointer<QLocalServer> m_server;
    QString m_path;
};
