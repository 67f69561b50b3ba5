/*
 * Turns player calls into JSON messages for a child process, and that process's messages back into
 * host callbacks. The calls go through send(), which queues lines until the socket is ready and
 * may start the process. start() waits for the word "ready" on the process's output,
 * connectToService() then opens the socket, and the queue is flushed once the peer has been
 * checked. readReports() takes the incoming messages apart and drops those of a play that is no
 * longer current. closeDown() is the way back to the idle state, for failures, for the destructor
 * and before a new start.
 */
#include "media/ZVAudioPlayerConnection.h"

#include "Utils/ZVLogger.h"
#include "audioplayer/ZVAudioPlayerChannel.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace {

// Shared by all connections of this process, so that each start gets its own socket path: the
// counter ends the name, 1 for the first start and 2 for the next.
int connectionCount = 0;

QJsonObject volumeMessage(double volume)
{
    return QJsonObject{{QStringLiteral("op"), QStringLiteral("volume")}, {QStringLiteral("volume"), volume}};
}

} // namespace

ZVAudioPlayerConnection::ZVAudioPlayerConnection(AudioPlayerHostProtocol *host, QObject *parent)
    : QObject(parent), m_host(host)
{}

ZVAudioPlayerConnection::~ZVAudioPlayerConnection()
{
    closeDown();
}

QString ZVAudioPlayerConnection::programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tandemo-audio-player");
}

qint64 ZVAudioPlayerConnection::processId() const
{
    return m_process && m_process->state() == QProcess::Running ? m_process->processId() : 0;
}

void ZVAudioPlayerConnection::playWithUserinfo(const QUrl &url, const QVariantMap &userinfo)
{
    Q_UNUSED(userinfo);
    m_playCurrent = true;
    // The play number goes up with each song asked for, so reports tagged with the song before no
    // longer match m_play. The true lets this message start the program.
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("play")},
                     {QStringLiteral("url"), url.toString()},
                     {QStringLiteral("play"), ++m_play}},
         true);
}

void ZVAudioPlayerConnection::playURLBookmarkDataWithUserinfo(const QByteArray &bookmark, const QVariantMap &userinfo)
{
    Q_UNUSED(userinfo);
    m_playCurrent = true;
    // JSON strings can't hold raw bytes, hence the Base64 text.
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("playBookmark")},
                     {QStringLiteral("bookmark"), QString::fromLatin1(bookmark.toBase64())},
                     {QStringLiteral("play"), ++m_play}},
         true);
}

void ZVAudioPlayerConnection::pause()
{
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("pause")}});
}

void ZVAudioPlayerConnection::resume()
{
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("resume")}});
}

void ZVAudioPlayerConnection::stop()
{
    // What the stopped song still reports is of no concern to the host.
    m_playCurrent = false;
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("stop")}});
}

void ZVAudioPlayerConnection::seekToTime(double seconds)
{
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("seek")}, {QStringLiteral("seconds"), seconds}});
}

void ZVAudioPlayerConnection::setVolume(double volume)
{
    // Kept even when send() drops the message because no program runs; start() then queues it for
    // the next one.
    m_volume = volume;
    send(volumeMessage(volume));
}

void ZVAudioPlayerConnection::getCurrentState(StateReply reply)
{
    // Ids aren't reused within a connection, so an answer finds the callback it belongs to. The
    // callback is stored before sending and is dropped uncalled by closeDown(), so a caller must
    // not count on an answer.
    const qint64 id = m_nextReply++;
    m_replies.insert(id, std::move(reply));
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("state")}, {QStringLiteral("id"), id}});
}

void ZVAudioPlayerConnection::send(const QJsonObject &message, bool startsService)
{
    // Only a play starts the program: without one nothing plays, so there is
    // nothing to pause, stop or ask about.
    if (!m_process || m_process->state() == QProcess::NotRunning) {
        if (!startsService)
            return;
        start();
    }
    // A program that is still starting also counts as present above, so further messages land in
    // the queue instead of starting a second program.
    const QByteArray line = ZVAudioPlayerChannel::encode(message);
    if (m_connected && m_socket)
        m_socket->write(line);
    else
        m_pending.append(line);
}

void ZVAudioPlayerConnection::start()
{
    // Has to come before anything is queued here, since closing down empties m_pending.
    closeDown();
    const QString folder = ZVAudioPlayerChannel::socketFolder();
    if (folder.isEmpty()) {
        ZVLogger::error(QStringLiteral("There was an error when connecting to AudioPlayer: no private socket folder"));
        return;
    }
    m_socketPath =
        QStringLiteral("%1/player-%2-%3").arg(folder).arg(QCoreApplication::applicationPid()).arg(++connectionCount);
    auto *process = new QProcess(this);
    m_process = process;
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setReadChannel(QProcess::StandardOutput);
    // The handlers compare the process they were made for with m_process, so a signal of a
    // replaced program can't disturb its successor.
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        if (process != m_process)
            return;
        // The check of m_socket keeps further output from opening a second connection.
        if (process->readAllStandardOutput().contains("ready") && !m_socket)
            connectToService();
    });
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        if (process != m_process)
            return;
        ZVLogger::error(QStringLiteral("AudioPlayer ended (exit code %1%2)")
                            .arg(exitCode)
                            .arg(status == QProcess::CrashExit ? QStringLiteral(", crashed") : QString()));
        closeDown();
    });
    // Only a failed start is handled here, because finished() doesn't follow it; a crash is
    // followed by finished() and is dealt with there.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (process != m_process || error != QProcess::FailedToStart)
            return;
        ZVLogger::error(
            QStringLiteral("There was an error when connecting to AudioPlayer: %1").arg(process->errorString()));
        closeDown();
    });
    // A new program starts at full volume: the listener's choice goes first.
    if (m_volume)
        m_pending.append(ZVAudioPlayerChannel::encode(volumeMessage(*m_volume)));
    process->start(programPath(), {QStringLiteral("--socket"), m_socketPath});
}

void ZVAudioPlayerConnection::connectToService()
{
    auto *socket = new QLocalSocket(this);
    m_socket = socket;
    connect(socket, &QLocalSocket::connected, this, [this, socket] {
        if (socket != m_socket)
            return;
        // Checked before the first write, so the queued lines, song URLs among them, go only to a
        // process of the same user.
        if (!ZVAudioPlayerChannel::peerIsSameUser(socket->socketDescriptor())) {
            ZVLogger::error(QStringLiteral("There was an error when connecting to AudioPlayer: another user's socket"));
            closeDown();
            return;
        }
        m_connected = true;
        // Written in the order they were queued: the volume put in by start() arrives before the
        // play that caused the start.
        for (const QByteArray &line : std::as_const(m_pending))
            socket->write(line);
        m_pending.clear();
    });
    connect(socket, &QLocalSocket::readyRead, this, &ZVAudioPlayerConnection::readReports);
    connect(socket, &QLocalSocket::errorOccurred, this, [this, socket](QLocalSocket::LocalSocketError error) {
        if (socket != m_socket || error == QLocalSocket::PeerClosedError)
            return;
        ZVLogger::error(
            QStringLiteral("There was an error when connecting to AudioPlayer: %1").arg(socket->errorString()));
    });
    socket->connectToServer(m_socketPath);
}

void ZVAudioPlayerConnection::readReports()
{
    if (!m_socket)
        return;
    // The buffer outlives the call, so a message cut off by one read can be completed by the next.
    m_buffer += m_socket->readAll();
    QJsonObject message;
    bool broken = false;
    while (ZVAudioPlayerChannel::takeMessage(&m_buffer, &message, &broken)) {
        if (message.contains(QStringLiteral("reply"))) {
            // take() removes the callback, so it is called at most once; an unknown id yields an
            // empty one, which is skipped.
            const StateReply reply = m_replies.take(message.value(QStringLiteral("reply")).toInteger());
            if (reply)
                reply(message.value(QStringLiteral("state")).toObject().toVariantMap());
        } else if (message.value(QStringLiteral("event")).toString() == QStringLiteral("status")) {
            // With m_play at 3, a status tagged 2 is dropped; after stop() one tagged 3 is dropped
            // as well.
            if (m_playCurrent && message.value(QStringLiteral("play")).toInteger() == m_play && m_host)
                m_host->audioPlayerDidChangeStatus(message.value(QStringLiteral("status")).toString());
        } else if (message.value(QStringLiteral("event")).toString() == QStringLiteral("properties")) {
            // Like a status, what concerns a song that was replaced or stopped is past.
            const bool ofThisPlay = !message.contains(QStringLiteral("play")) ||
                                    (m_playCurrent && message.value(QStringLiteral("play")).toInteger() == m_play);
            // Properties without a play number are passed on whatever is playing.
            if (m_host && ofThisPlay)
                m_host->audioPlayerDidChangeProperties(
                    message.value(QStringLiteral("properties")).toObject().toVariantMap());
        }
        // A callback may have called into this object and closed the connection; the loop must not
        // go on with it.
        if (!m_socket)
            return;
    }
    // The program is ended along with the broken stream; the next play starts a new one.
    if (broken)
        closeDown();
}

// Can be called in any state, also when nothing runs. The members are cleared and the signals
// disconnected before abort() and kill(), because both emit signals whose handlers would otherwise
// come back in here.
void ZVAudioPlayerConnection::closeDown()
{
    m_connected = false;
    m_pending.clear();
    m_buffer.clear();
    m_replies.clear();
    if (QLocalSocket *socket = m_socket) {
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    if (QProcess *process = m_process) {
        m_process = nullptr;
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            // Blocks the calling thread for up to three seconds while the killed program ends.
            process->waitForFinished(3000);
        }
        // Deferred, since this may be running inside a signal of the very process.
        process->deleteLater();
    }
}
