#pragma once
// Stand-in for the audio-player bar, holding only what the main window needs
// of it: a 1035 x 67 bar that shows the player's state (title, artist,
// position of duration, volume, repeat, shuffle, status) as it is handed
// over, for the phone whose songs play. The music work replaces it with the
// real player controls. Main thread.

#include "platform/ZVWeakDelegate.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <QLabel>
#include <QWidget>
class ZVPageHost;

class ZVAudioPlayerViewController : public QObject
{
    Q_OBJECT
public:
    static constexpr int BarWidth = 1035;
    static constexpr int BarHeight = 67;

    explicit ZVAudioPlayerViewController(QObject *parent = nullptr);
    ~ZVAudioPlayerViewController() override;

    QWidget *view() const { return m_view; }
    // The window the bar sits in, held weakly.
    ZVPageHost *mainViewController() const;
    void setMainViewController(ZVPageHost *controller);
    QString serialNumber() const { return m_serialNumber; }
    void setSerialNumber(const QString &serialNumber) { m_serialNumber = serialNumber; }

    // Keys read: "duration", "position", "title", "artist", "volume",
    // "repeat", "shuffle", "status".
    void updatePlayer(const QVariantMap &state);
    QVariantMap state() const { return m_state; }
    QString displayedText() const;

private:
    QPointer<QWidget> m_view;
    QPointer<QLabel> m_label;
    ZVWeakDelegate<ZVPageHost> m_mainViewController;
    QString m_serialNumber;
    QVariantMap m_state;
};
