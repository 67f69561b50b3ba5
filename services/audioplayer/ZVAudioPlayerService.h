#pragma once
// The audio-player service: plays one local file at a time for the one
// application connected to it, and tells it how playback goes.
//
// Requests (one JSON object a line, "op" naming it): "play" {"url", "play"}
// plays a local file from its start, replacing what plays ("playBookmark"
// {"bookmark", "play"} is the same, its bookmark being the file URL);
// "pause", "resume", "stop", "seek" {"seconds"}, "volume" {"volume"} (0 to
// 100, kept for every later song), and "state" {"id"}, answered
// by {"reply": id, "state": {"status", "duration", "position", "volume"}}
// (seconds; volume 0 to 100).
//
// Reports: {"event": "status", "status", "play"} with the number of the play
// request it concerns: "playing" once the file plays, "paused", and "stopped"
// once per play: at the song's end, for a file it cannot play, or after a
// "stop". Replacing a song never reports "stopped" for either song. Without a
// sound device the file plays all the same, silently, with the same reports.
//
// What stands in the way of hearing a song is reported too, before the
// status it leads to: {"event": "properties", "play", "properties":
// {"problem", "detail"}}, the problem being "noOutputDevice" (the song plays
// silently), "noDecoder" (detail: the kind of file) or "cannotPlay" (detail:
// the player's own words).
//
// The service serves one connection at a time, from a process of the same
// user only, and ends when that connection closes (or when none came within
// the first half minute). Main thread.

#include <QByteArray>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QAudioOutput;

class ZVAudioPlayerService : public QObject
{
    Q_OBJECT
public:
    static constexpr int FirstConnectionTimeoutMs = 30000;

    explicit ZVAudioPlayerService(QObject *parent = nullptr);
    ~ZVAudioPlayerService() override;

    // Listens at the path, which must lie in the private socket folder.
    bool listen(const QString &socketPath);

Q_SIGNALS:
    void finished();

private:
    void acceptConnection();
    void readRequests();
    void handle(const QJsonObject &request);
    void play(const QUrl &url, qint64 playNumber);
    void stop();
    void updateStatus();
    void endPlay();
    void report(const QString &status);
    void reportProblem(const QString &problem, const QString &detail);
    void send(const QJsonObject &message);
    QJsonObject state() const;

    QLocalServer m_server;
    QPointer<QLocalSocket> m_connection;
    QByteArray m_buffer;
    QMediaPlayer m_player;
    QAudioOutput *m_output = nullptr;
    QTimer m_firstConnection;
    qint64 m_play = 0;
    QString m_status = QStringLiteral("stopped");
    bool m_ended = true;
    bool m_wasPlaying = false;
};
