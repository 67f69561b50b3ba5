#pragma once
// Plays one voice recording at a time for the note list: play, pause, stop
// and seek, with reports of the frame being heard and one end-of-file report
// per playback. Sound goes through Qt Multimedia's audio output; where there
// is no sound device (or one that refuses the stream) a silent output takes
// its place, which consumes the recording at its own pace and makes the same
// reports, so the list behaves the same with or without speakers.
//
// Main thread: the player, its reports and its delegate calls all live there
// (a voice recording decodes in a small fraction of its playing time).

#include "platform/ZVWeakDelegate.h"
#include "voice/QNAudioFile.h"

#include <QObject>
#include <QTimer>
#include <memory>

class QNAudioPlayer;
class QNPlaybackOutput;

// What the player tells its owner; both on the main thread.
class QNAudioPlayerDelegate
{
public:
    virtual ~QNAudioPlayerDelegate() = default;
    // The frame of the file now being heard: several times a second while
    // playing, once after a seek. The last report of a playback that ran to
    // the end carries the file's total frames.
    virtual void audioPlayerUpdatedPositionInAudioFile(QNAudioPlayer *player, qint64 framePosition,
                                                       const QNAudioFilePtr &audioFile)
    {
        Q_UNUSED(player);
        Q_UNUSED(framePosition);
        Q_UNUSED(audioFile);
    }
    // The file played to its end; without looping the player has stopped.
    virtual void audioPlayerDidReachEndOfFile(QNAudioPlayer *player) { Q_UNUSED(player); }
};

class QNAudioPlayer : public QObject
{
    Q_OBJECT
public:
    enum class Output {
        Automatic, // the default sound device, else silent
        Silent,    // never touches the sound system
    };
    explicit QNAudioPlayer(Output output = Output::Automatic, QObject *parent = nullptr);
    ~QNAudioPlayer() override;

    // Held weakly when it is a QObject.
    void setDelegate(QNAudioPlayerDelegate *delegate);

    QNAudioFilePtr audioFile() const { return m_file; }
    // Stops what plays and puts the new file at its first frame.
    void setAudioFile(const QNAudioFilePtr &file);

    bool shouldLoop() const { return m_shouldLoop; }
    void setShouldLoop(bool loop) { m_shouldLoop = loop; }

    // Plays from the current frame; at the end of the file, from the start.
    void play();
    // Keeps the current frame.
    void pause();
    // Stops and goes back to the first frame.
    void stop();
    // Moves to a frame, held to the start and the end of the file; keeps
    // playing when playing.
    void seekToFrame(qint64 frame);

    bool isPlaying() const { return m_playing; }
    qint64 frameIndex() const;
    qint64 totalFrames() const { return m_file ? m_file->totalFrames() : 0; }
    // True when the sound goes nowhere: Output::Silent, or a play found no
    // sound device (or no output module) and went on silently.
    bool usesSilentOutput() const;

    // How often a playing player reports its position.
    static constexpr int ReportIntervalMs = 40;

Q_SIGNALS:
    void positionChanged(qint64 framePosition);
    void reachedEndOfFile();

private:
    void tick();
    void startOutput();
    void dropOutput();
    void report(qint64 frame);

    Output m_outputKind;
    ZVWeakDelegate<QNAudioPlayerDelegate> m_delegate;
    QNAudioFilePtr m_file;
    std::unique_ptr<QNAudioFileReader> m_reader;
    std::unique_ptr<QNPlaybackOutput> m_output;
    qint64 m_baseFrame = 0;
    qint64 m_lastReported = -1;
    bool m_playing = false;
    bool m_shouldLoop = false;
    bool m_silentFallback = false;
    QTimer m_timer;
};
