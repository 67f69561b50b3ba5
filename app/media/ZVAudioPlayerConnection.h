#pragma once
// The application's connection to the audio-player service program
// (tandemo-audio-player, beside the application). It starts the program on
// the first request, and again on a request after the program has ended (as
// the platform's service connection would), queues requests until the
// program listens, and talks over the private socket of
// ZVAudioPlayerChannel, checking that the program runs as this user.
//
// Plays are numbered; the service tags each status report with the number
// of the play it concerns, and only reports of the latest play, while no stop
// has followed it, reach the host. State replies of a program that ended are
// never answered. The volume is kept and handed to every program it starts,
// so a song of a program started again plays as loud as the one before.
// Lives and answers on the main thread.

#include "media/AudioPlayerProtocol.h"

#include <QHash>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <optional>

class ZVAudioPlayerConnection : public QObject, public AudioPlayerProtocol
{
    Q_OBJECT
public:
    explicit ZVAudioPlayerConnection(AudioPlayerHostProtocol *host, QObject *parent = nullptr);
    ~ZVAudioPlayerConnection() override;

    static QString programPath();

    void playWithUserinfo(const QUrl &url, const QVariantMap &userinfo) override;
    void playURLBookmarkDataWithUserinfo(const QByteArray &bookmark, const QVariantMap &userinfo) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seekToTime(double seconds) override;
    void getCurrentState(StateReply reply) override;
    void setVolume(double volume) override;

    // The service program's process id while it runs; 0 otherwise.
    qint64 processId() const;

private:
    void send(const QJsonObject &message, bool startsService = false);
    void start();
    void connectToService();
    void readReports();
    void closeDown();

    AudioPlayerHostProtocol *m_host;
    QPointer<QProcess> m_process;
    QPointer<QLocalSocket> m_socket;
    QString m_socketPath;
    QList<QByteArray> m_pending;
    QByteArray m_buffer;
    QHash<qint64, StateReply> m_replies;
    qint64 m_nextReply = 1;
    qint64 m_play = 0;
    bool m_playCurrent = false;
    bool m_connected = false;
    // The volume last asked for; none until one is.
    std::optional<double> m_volume;
};
