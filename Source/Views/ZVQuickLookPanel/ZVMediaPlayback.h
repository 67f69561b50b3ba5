#pragma once
// Plays one sound or video file, for the preview window. The player itself
// (Qt Multimedia, and through it the sound system's libraries) lives in the
// media-playback module, loaded the first time anything is played, so a start
// of the program loads neither. Main thread only; the callbacks run on it.

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class ZVMediaPlayback
{
public:
    virtual ~ZVMediaPlayback() = default;

    virtual void setSourceFile(const QString &path) = 0;
    virtual QString sourceFile() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

    // Told when playing starts or ends, and of each picture of a video.
    std::function<void(bool playing)> playingChanged;
    std::function<void(const QImage &frame)> frameChanged;
    // Told when the file cannot be played (no decoder for its format, a
    // damaged file), with the reason in words for the user.
    std::function<void(const QString &reason)> failed;

    // A new player from the module; null when the module cannot be loaded or
    // this machine cannot play (the reason is logged). The application
    // defines it (it loads the module) and hands it to the preview window.
    static std::unique_ptr<ZVMediaPlayback> create();
};
