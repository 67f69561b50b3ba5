#pragma once
// The media player of the media-playback module: Qt Multimedia's player with
// an audio output and a video sink whose frames are handed on as pictures.

#include "Views/ZVQuickLookPanel/ZVMediaPlayback.h"

#include <memory>

class QMediaPlayer;

class ZVQtMediaPlayback : public ZVMediaPlayback
{
public:
    ZVQtMediaPlayback();
    ~ZVQtMediaPlayback() override;

    void setSourceFile(const QString &path) override;
    QString sourceFile() const override;
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override;

private:
    std::unique_ptr<QMediaPlayer> m_player;
};
