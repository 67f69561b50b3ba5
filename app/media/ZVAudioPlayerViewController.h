#pragma once
// The player bar's controller: the 1035 x 67 strip at the bottom of the main
// window that shows and steers the song playing for the window's phone
// (ZVAudioPlayerView draws it). It shows what the audio-player host's state
// dictionaries say, and sends every request of the user to the host as one
// of seven notifications, each tagged with the phone's serial number:
// "AudioPlayerSeekNotification", "AudioPlayerVolumeChangeNotification",
// "AudioPlayerRepeatChangeNotification" (posted by the view),
// "AudioPlayerShuffleChangeNotification" (posted by the view),
// "AudioPlayPauseNotification", "AudioPlayPreviousNotification" and
// "AudioPlayNextNotification". Main thread.

#include "media/ZVAudioPlayerView.h"
#include "platform/ZVWeakDelegate.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

class ZVPageHost;

class ZVAudioPlayerViewController : public QObject, public ZVAudioPlayerViewDelegate
{
    Q_OBJECT
public:
    static constexpr int BarWidth = ZVAudioPlayerView::BarWidth;
    static constexpr int BarHeight = ZVAudioPlayerView::BarHeight;

    explicit ZVAudioPlayerViewController(QObject *parent = nullptr);
    ~ZVAudioPlayerViewController() override;

    QWidget *view() const { return m_view; }
    ZVAudioPlayerView *playerView() const { return m_playerView; }
    // The window the bar sits in, held weakly.
    ZVPageHost *mainViewController() const;
    void setMainViewController(ZVPageHost *controller);
    QString serialNumber() const { return m_serialNumber; }
    void setSerialNumber(const QString &serialNumber) { m_serialNumber = serialNumber; }

    // Applies a state dictionary of the host: "duration", "position",
    // "title", "artist", "volume", "repeat", "shuffle", "status", "artwork".
    void updatePlayer(const QVariantMap &state);
    // The last dictionary applied.
    QVariantMap state() const { return m_state; }
    // What the bar shows, as one line ("title - artist   elapsed / total"),
    // also its accessible description.
    QString displayedText() const;
    // The play button's image: "audio_pause" while playing, else "audio_play".
    QString playButtonImageName() const { return m_playImageName; }

    // ZVAudioPlayerViewDelegate: the requests.
    void seekAction(double seconds) override;
    void volumeChanged(double volume) override;
    void closeAction(QObject *sender) override;
    void playAction(QObject *sender) override;
    void prevAction(QObject *sender) override;
    void nextAction(QObject *sender) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariantMap tagged(QVariantMap request) const;
    void postRequest(const QString &name, const QVariantMap &request);

    QPointer<QWidget> m_view;
    QPointer<ZVAudioPlayerView> m_playerView;
    ZVWeakDelegate<ZVPageHost> m_mainViewController;
    QString m_serialNumber;
    QVariantMap m_state;
    QString m_playImageName;
};
