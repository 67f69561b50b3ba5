#pragma once
// The audio-player part of the application delegate as start-up and quit use
// it: player settings loaded at launch and saved at quit, and stopping the
// player when the computer goes to sleep.

#include <QObject>
#include <QPointer>
#include <QString>

class AudioPlayerHost : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Loads volume, repeat and shuffle from the settings.
    void initAudioPlayerObserver();
    // Saves volume, repeat and shuffle to the settings.
    void removeAudioPlayerObserver();
    void stopAudioPlayerWithoutPlayNextItem();
    // The window whose player bar plays; closing that window's bar stops the player.
    QObject *playingWindowController() const { return m_playingWindowController.data(); }
    void setPlayingWindowController(QObject *controller) { m_playingWindowController = controller; }
    // When the controller is the one playing: forgets it and stops the player.
    void closeAudioPlayer(QObject *windowController);
    QString audioPlayerStatus() const { return m_status; }

    double audioVolume() const { return m_audioVolume; }
    qint64 audioRepeat() const { return m_audioRepeat; }
    bool audioShuffle() const { return m_audioShuffle; }

private:
    double m_audioVolume = 76.0;
    qint64 m_audioRepeat = 1;
    bool m_audioShuffle = false;
    QString m_status = QStringLiteral("stopped");
    QPointer<QObject> m_playingWindowController;
};
