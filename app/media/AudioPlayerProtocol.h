#pragma once
// The two sides of the audio-player service connection. The application sends
// AudioPlayerProtocol requests (all one-way; the state comes back through a
// reply callback), the service calls AudioPlayerHostProtocol back. Every call
// of both sides, replies included, runs on the main thread.
//
// A status report concerns the latest play request only: reports of a song
// that a later play replaced, or of a play that a stop ended, never reach the
// host.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class AudioPlayerProtocol
{
public:
    using StateReply = std::function<void(const QVariantMap &state)>;

    virtual ~AudioPlayerProtocol() = default;

    // Plays the local file from its start, replacing what plays.
    virtual void playWithUserinfo(const QUrl &url, const QVariantMap &userinfo) = 0;
    virtual void playURLBookmarkDataWithUserinfo(const QByteArray &bookmark, const QVariantMap &userinfo) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void seekToTime(double seconds) = 0;
    // The loudness of what plays, 0 (silent) to 100 (full); it holds for
    // every later song too, and for a service started again.
    virtual void setVolume(double volume) = 0;
    // "status", "duration", "position" (seconds) and "volume" (0 to 100).
    virtual void getCurrentState(StateReply reply) = 0;
};

class AudioPlayerHostProtocol
{
public:
    virtual ~AudioPlayerHostProtocol() = default;

    // "playing", "paused", "stopped" (at a song's end, for a file that cannot
    // be played, after a stop).
    virtual void audioPlayerDidChangeStatus(const QString &status) = 0;
    virtual void audioPlayerDidChangeProperties(const QVariantMap &properties) = 0;
};
