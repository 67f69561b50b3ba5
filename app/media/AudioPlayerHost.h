#pragma once
// The audio-player part of the application delegate: owns the one
// connection to the audio-player service, the play list and the song being
// played. It copies each song from the phone into the phone's private folder
// before the service plays it, moves on when the service reports "stopped",
// polls the service once a second while a song plays or is paused, and feeds
// the playing window's player bar with state dictionaries. The player bar's
// requests reach it as notifications; it announces the playing song with
// "AudioPlayActionNotification" (userInfo "object": the song's phone path).
//
// What keeps a song from being heard (no sound device, no decoder for it, a
// file the service cannot read) is shown in the bar in words; a play whose
// last song could not be played leaves the bar up, stopped, with the reason.
// The bar is refreshed at each status report, not only at the next poll.
//
// The bar's volume control sets the service's volume (0 to 100), which is
// kept in the settings and handed to the service whenever it starts.
//
// Guards: a start request less than 0.4 s after the last accepted one is
// ignored; next and previous presses announce each song at once and play the
// last one 0.5 s after the last press.
//
// Sound forms kept here: every service report, state reply and copy answer
// comes on the main thread, so the list and the playing song are only ever
// touched there; a report of an earlier song (replaced, or ended while the
// next is being copied) never advances the list; a copy runs off the main
// thread and only the latest request's copy is played; a song that never
// played (copy failed, or "stopped" before "playing") is not asked for again
// under repeat one; a seek counts as "next" only against a positive duration.
//
// Main thread.

#include "content/ZVPageHost.h"
#include "media/AudioPlayerProtocol.h"
#include "media/ZVAudioPlayerListModel.h"
#include "platform/ZVWeakDelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <memory>

inline const QString AudioPlayerSeekNotification = QStringLiteral("AudioPlayerSeekNotification");
inline const QString AudioPlayerVolumeChangeNotification = QStringLiteral("AudioPlayerVolumeChangeNotification");
inline const QString AudioPlayerRepeatChangeNotification = QStringLiteral("AudioPlayerRepeatChangeNotification");
inline const QString AudioPlayerShuffleChangeNotification = QStringLiteral("AudioPlayerShuffleChangeNotification");
inline const QString AudioPlayPauseNotification = QStringLiteral("AudioPlayPauseNotification");
inline const QString AudioPlayPreviousNotification = QStringLiteral("AudioPlayPreviousNotification");
inline const QString AudioPlayNextNotification = QStringLiteral("AudioPlayNextNotification");

class AudioPlayerHost : public QObject, public AudioPlayerHostProtocol
{
    Q_OBJECT
public:
    using PlayerFactory = std::function<std::unique_ptr<AudioPlayerProtocol>(AudioPlayerHostProtocol *host)>;

    static constexpr qint64 StartGuardMs = 400;
    static constexpr int NextPreviousDelayMs = 500;
    static constexpr int PollIntervalMs = 1000;

    explicit AudioPlayerHost(QObject *parent = nullptr);
    ~AudioPlayerHost() override;

    // The host the application runs (the last one made); null without one.
    static AudioPlayerHost *sharedHost();
    // Where the connection to the service comes from (tests give a scripted
    // player); the default starts the service program.
    static void setPlayerFactory(PlayerFactory factory);

    // Loads volume, repeat and shuffle, and starts observing the player bar's
    // requests and the computer's sleep.
    void initAudioPlayerObserver();
    // Saves volume, repeat and shuffle.
    void removeAudioPlayerObserver();

    // Starts a new play list with the song (which the list holds) for the window.
    void playAudioItemWithPlaylistWithWindowController(const ZVAudioPlayerSongPtr &song,
                                                       const ZVAudioPlayerListPtr &list, ZVPageHost *window);
    // When the window is the playing one: forgets window, song and list, and
    // stops the service.
    void closeAudioPlayer(QObject *windowController);
    // Ends the play: closes the playing window's bar (which calls back
    // closeAudioPlayer) and forgets the window.
    void stopAudioPlayerWithoutPlayNextItem();

    QObject *playingWindowController() const { return m_playingWindowObject.data(); }
    ZVAudioPlayerSongPtr playingAudioItem() const { return m_playingItem; }
    ZVAudioPlayerListPtr playingList() const { return m_playingList; }
    // Replaces the list; the playing song stays.
    void setPlayingList(const ZVAudioPlayerListPtr &list) { m_playingList = list; }
    QString audioPlayerStatus() const { return m_status; }
    // Why nothing is heard, in words; empty when all is well.
    QString playerMessage() const { return m_message; }
    QVariantMap playerState() const { return m_playerState; }

    double audioVolume() const { return m_audioVolume; }
    void setAudioVolume(double volume) { m_audioVolume = volume; }
    qint64 audioRepeat() const { return m_audioRepeat; }
    void setAudioRepeat(qint64 repeat) { m_audioRepeat = repeat; }
    bool audioShuffle() const { return m_audioShuffle; }
    void setAudioShuffle(bool shuffle) { m_audioShuffle = shuffle; }

    // The service connection (made on first use).
    AudioPlayerProtocol *audioPlayer();
    bool isPolling() const { return m_audioPlayerUITimer != nullptr; }

    // AudioPlayerHostProtocol.
    void audioPlayerDidChangeStatus(const QString &status) override;
    void audioPlayerDidChangeProperties(const QVariantMap &properties) override;

    // The player bar's requests (what the notifications carry).
    void seekAudioPlayer(const QVariantMap &request);
    void audioPlayerVolumeChange(const QVariant &volume);
    void audioPlayerRepeatChange(const QVariant &repeat);
    void audioPlayerShuffleChange(const QVariant &shuffle);
    void playpauseAudioPlayer(const QVariantMap &request);
    void prevAudioPlayer(const QVariantMap &request);
    void nextAudioPlayer(const QVariantMap &request);

private:
    ZVPageHost *playingWindow() const { return m_playingWindow.get(); }
    QString playingSerialNumber() const;
    void playSong(const ZVAudioPlayerSongPtr &song, const char *failureText);
    void sendPlay(const ZVAudioPlayerSongPtr &song, const QUrl &copied, const char *failureText, quint64 request);
    void updatePlayerUI();
    void updateStartPlayingItem();
    void updateNextPlayingItem(const ZVAudioPlayerSongPtr &song);
    void updateBar(const QVariantMap &state);
    void postAudioPlayActionNotification(const QString &path);
    void endUnheardPlay(const ZVAudioPlayerSongPtr &last);
    // Why no copy of a song could be made at its play path: the temporary
    // folder refused (a link or another user's folder in its place) or not.
    static QString copyFailureText(const QUrl &playUrl);
    void loadThumbnail();
    void startPolling();
    void stopPolling();
    void stepTo(bool next, const QVariantMap &request);
    void playScheduled(const char *failureText);
    QImage artworkOrPlaceholder(const ZVAudioPlayerSongPtr &song) const;

    std::unique_ptr<AudioPlayerProtocol> m_audioPlayer;
    QTimer *m_audioPlayerUITimer = nullptr;
    QTimer m_scheduledPlay;
    const char *m_scheduledText = "";
    QPointer<QObject> m_playingWindowObject;
    ZVWeakDelegate<ZVPageHost> m_playingWindow;
    ZVAudioPlayerListPtr m_playingList;
    ZVAudioPlayerSongPtr m_playingItem;
    QVariantMap m_playerState;
    qint64 m_lastplayTime = -1;
    QString m_status;
    double m_audioVolume = 76.0;
    qint64 m_audioRepeat = 1;
    bool m_audioShuffle = false;
    bool m_observing = false;
    // Songs chosen to play, and the one of them whose play was sent last:
    // while they differ, a new song is on its way and reports are of the old.
    quint64 m_requestedPlay = 0;
    quint64 m_sentPlay = 0;
    bool m_sawPlaying = false;
    // Why the listener hears nothing, in words, and the play it came with;
    // every bar dictionary carries it as "message" (empty when all is well).
    QString m_message;
    quint64 m_messagePlay = 0;
    QVariantMap m_lastBar;
};
