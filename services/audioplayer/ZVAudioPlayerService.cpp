/*
 * Drives one media player from requests read off a local socket and writes back how playback goes.
 * Bytes gather in m_buffer, handle() picks the action, and the player's signals come back through
 * updateStatus() or endPlay() to report(), which sends only changes. m_play, m_status, m_ended and
 * m_wasPlaying describe the current play, and play() resets them. Once m_ended is set, player
 * signals report nothing more, and pause, resume and seek do nothing until the next play. listen()
 * must succeed before anyone can connect, and finished() tells the owner to quit.
 */
#include "ZVAudioPlayerService.h"

#include "audioplayer/ZVAudioPlayerChannel.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMediaDevices>
#include <QMimeDatabase>
#include <algorithm>
#include <cmath>

ZVAudioPlayerService::ZVAudioPlayerService(QObject *parent) : QObject(parent)
{
    // Without a sound device the output plays into nothing, at the song's
    // pace, so the reports are the same.
    m_output = new QAudioOutput(this);
    m_player.setAudioOutput(m_output);
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &ZVAudioPlayerService::updateStatus);
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            endPlay();
        else if (status == QMediaPlayer::EndOfMedia && m_wasPlaying)
            endPlay();
        else
            updateStatus();
    });
    connect(&m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &text) {
        if (error == QMediaPlayer::NoError || m_ended)
            return;
        // GStreamer's words name its plug-ins; the application needs the
        // kind of trouble, and the kind of file that lacks a decoder.
        const bool noDecoder = error == QMediaPlayer::FormatError ||
                               text.contains(QStringLiteral("missing a plug-in"), Qt::CaseInsensitive) ||
                               text.contains(QStringLiteral("No decoder"), Qt::CaseInsensitive);
        // The message text counts as well as the error code, so a missing decoder is recognised
        // under another code too. Either problem goes out before endPlay() reports "stopped".
        if (noDecoder)
            reportProblem(QStringLiteral("noDecoder"),
                          QMimeDatabase().mimeTypeForFile(m_player.source().toLocalFile()).comment());
        else
            reportProblem(QStringLiteral("cannotPlay"), text);
        endPlay();
    });
    connect(&m_server, &QLocalServer::newConnection, this, &ZVAudioPlayerService::acceptConnection);
    m_firstConnection.setSingleShot(true);
    connect(&m_firstConnection, &QTimer::timeout, this, [this] {
        if (!m_connection)
            Q_EMIT finished();
    });
}

ZVAudioPlayerService::~ZVAudioPlayerService()
{
    // Stopping can emit signals into updateStatus(), so it happens while the members still exist.
    // m_output is a child object and is deleted after m_player is gone.
    m_player.stop();
}

bool ZVAudioPlayerService::listen(const QString &socketPath)
{
    const QString folder = ZVAudioPlayerChannel::socketFolder();
    if (folder.isEmpty() || QFileInfo(socketPath).absolutePath() != folder)
        return false;
    // A socket file left by a process that died would make listen() fail. The folder check comes
    // first, so nothing outside the private folder is removed.
    QLocalServer::removeServer(socketPath);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(socketPath))
        return false;
    // A refused peer does not stop this clock; when it runs out, only an accepted connection keeps
    // the service going.
    m_firstConnection.start(FirstConnectionTimeoutMs);
    return true;
}

void ZVAudioPlayerService::acceptConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        // m_connection is not cleared when the peer leaves, so the first accepted socket is the
        // only one served.
        if (m_connection || !ZVAudioPlayerChannel::peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_connection = socket;
        connect(socket, &QLocalSocket::readyRead, this, &ZVAudioPlayerService::readRequests);
        connect(socket, &QLocalSocket::disconnected, this, [this] { Q_EMIT finished(); });
        // Requests may have arrived before readyRead was connected, and no signal would come for
        // them.
        readRequests();
    }
}

void ZVAudioPlayerService::readRequests()
{
    if (!m_connection)
        return;
    m_buffer += m_connection->readAll();
    QJsonObject request;
    bool broken = false;
    // One read can hold several requests or part of one: with a whole "pause" and half a "seek",
    // the pause is carried out and the rest waits in m_buffer. Requests ahead of a broken line are
    // still handled.
    while (ZVAudioPlayerChannel::takeMessage(&m_buffer, &request, &broken))
        handle(request);
    if (broken)
        m_connection->abort();
}

void ZVAudioPlayerService::handle(const QJsonObject &request)
{
    const QString op = request.value(QStringLiteral("op")).toString();
    if (op == QStringLiteral("play")) {
        play(QUrl(request.value(QStringLiteral("url")).toString()), request.value(QStringLiteral("play")).toInteger());
    } else if (op == QStringLiteral("playBookmark")) {
        // A bookmark is a plain file URL here: there is no sandbox to leave.
        const QByteArray bookmark =
            QByteArray::fromBase64(request.value(QStringLiteral("bookmark")).toString().toLatin1());
        play(QUrl(QString::fromUtf8(bookmark)), request.value(QStringLiteral("play")).toInteger());
    } else if (op == QStringLiteral("pause")) {
        if (!m_ended)
            m_player.pause();
    } else if (op == QStringLiteral("resume")) {
        // Resuming an ended play would start its file again with no reports, since updateStatus()
        // returns while m_ended is set.
        if (!m_ended)
            m_player.play();
    } else if (op == QStringLiteral("stop")) {
        stop();
    } else if (op == QStringLiteral("seek")) {
        // The player counts in milliseconds: 12.5 seconds becomes 12500. A negative or missing
        // value seeks to the start.
        if (!m_ended)
            m_player.setPosition(qint64(std::max(0.0, request.value(QStringLiteral("seconds")).toDouble()) * 1000));
    } else if (op == QStringLiteral("volume")) {
        const QJsonValue volume = request.value(QStringLiteral("volume"));
        // A number out of range is held to it; anything else changes nothing.
        if (volume.isDouble() && std::isfinite(volume.toDouble()))
            m_output->setVolume(float(std::clamp(volume.toDouble(), 0.0, 100.0) / 100.0));
    } else if (op == QStringLiteral("state")) {
        // The id goes back as it came, whatever its JSON type, so the application can match the
        // answer to its question.
        send(QJsonObject{{QStringLiteral("reply"), request.value(QStringLiteral("id"))},
                         {QStringLiteral("state"), state()}});
    }
}

void ZVAudioPlayerService::play(const QUrl &url, qint64 playNumber)
{
    // The earlier song ends without a report: this play replaces it.
    m_play = playNumber;
    m_ended = false;
    // Until updateStatus() has seen this file play, a pause or an end of media is not reported.
    m_wasPlaying = false;
    // Empty equals no status, so the first report of this play goes out even if it repeats the
    // last one: two missing files in a row each report "stopped", with their own play number.
    m_status.clear();
    // An empty or remote URL and a folder are refused here too. Stopping the player reports
    // nothing by itself, because updateStatus() ignores the stopped state; endPlay() sends the one
    // report.
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile()) {
        m_player.stop();
        reportProblem(QStringLiteral("cannotPlay"), QStringLiteral("no such file"));
        endPlay();
        return;
    }
    // It plays all the same, silently, so that the list goes on; the
    // listener is told why nothing is heard.
    if (QMediaDevices::audioOutputs().isEmpty())
        reportProblem(QStringLiteral("noOutputDevice"), QString());
    // The same file again (repeat one) is loaded afresh, from its start.
    if (m_player.source() == url)
        m_player.setSource(QUrl());
    m_player.setSource(url);
    m_player.play();
}

void ZVAudioPlayerService::stop()
{
    if (m_ended)
        return;
    m_player.stop();
    endPlay();
}

void ZVAudioPlayerService::updateStatus()
{
    if (m_ended)
        return;
    // The player can be in its playing state before the file has loaded, so both are checked
    // before "playing" is announced. With any other media status, such as stalled, the last report
    // stands.
    const QMediaPlayer::MediaStatus media = m_player.mediaStatus();
    const bool loaded = media == QMediaPlayer::LoadedMedia || media == QMediaPlayer::BufferingMedia ||
                        media == QMediaPlayer::BufferedMedia;
    if (m_player.playbackState() == QMediaPlayer::PlayingState && loaded) {
        m_wasPlaying = true;
        report(QStringLiteral("playing"));
    } else if (m_player.playbackState() == QMediaPlayer::PausedState && m_wasPlaying) {
        report(QStringLiteral("paused"));
    }
}

void ZVAudioPlayerService::endPlay()
{
    // One failure can arrive as both an error and an invalid-media status; only the first ends the
    // play.
    if (m_ended && m_status == QStringLiteral("stopped"))
        return;
    m_ended = true;
    report(QStringLiteral("stopped"));
}

void ZVAudioPlayerService::report(const QString &status)
{
    // Buffering changes call updateStatus() repeatedly, and this lets a single "playing" through.
    // After "paused", a resume reports "playing" again.
    if (status == m_status)
        return;
    m_status = status;
    send(QJsonObject{{QStringLiteral("event"), QStringLiteral("status")},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("play"), m_play}});
}

void ZVAudioPlayerService::reportProblem(const QString &problem, const QString &detail)
{
    send(QJsonObject{{QStringLiteral("event"), QStringLiteral("properties")},
                     {QStringLiteral("play"), m_play},
                     {QStringLiteral("properties"),
                      QJsonObject{{QStringLiteral("problem"), problem}, {QStringLiteral("detail"), detail}}}});
}

QJsonObject ZVAudioPlayerService::state() const
{
    // Between a play request and its first report, m_status is empty: the answer then says
    // "stopped" at position 0, but with the duration the player knows so far. After the end, both
    // are 0.
    const bool stopped = m_ended || m_status.isEmpty();
    return QJsonObject{
        {QStringLiteral("status"), m_status.isEmpty() ? QStringLiteral("stopped") : m_status},
        {QStringLiteral("duration"), stopped && m_ended ? 0.0 : double(m_player.duration()) / 1000.0},
        {QStringLiteral("position"), stopped ? 0.0 : double(m_player.position()) / 1000.0},
        {QStringLiteral("volume"), double(m_output->volume()) * 100.0},
    };
}

void ZVAudioPlayerService::send(const QJsonObject &message)
{
    // With no connected peer a message is dropped, not queued, and report() has already stored the
    // status, so it is not sent again later.
    if (m_connection && m_connection->state() == QLocalSocket::ConnectedState)
        m_connection->write(ZVAudioPlayerChannel::encode(message));
}
