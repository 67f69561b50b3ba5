#pragma once
// The media player of the media-playback module: Qt Multimedia's player with
// an audio output and a video sink whose frames are handed on as pictures.
// A file it cannot play stops it, and the reason is handed on in words.

#include "Views/ZVQuickLookPanel/ZVMediaPlayback.h"

#include <QVideoFrame>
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
    // A new Qt player with its outputs, wired to this object's callbacks.
    void makePlayer();
    // Converts the picture kept from the video output and hands it on.
    void showPendingFrame();

    std::unique_ptr<QMediaPlayer> m_player;
    // The source could not be played; cleared when a source is loaded.
    bool m_failed = false;
    // Play was asked while the source was still loading: the pipeline starts
    // once the source is ready.
    bool m_playWhenLoaded = false;
    // The latest picture of the video output, until it is handed on.
    QVideoFrame m_pendingFrame;
    bool m_frameQueued = false;
};
