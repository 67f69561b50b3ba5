/*
 * Turns a voice recording into a stream of frames that either a sound device or a clock pulls.
 * Each stretch of playing gets a new output over a new stream, but the reader beneath is shared,
 * and the frame being heard is the stretch's first frame plus what its output has played. Pause,
 * seek and device failure therefore keep one order: settle the frame, drop the output, then move
 * the reader there. A timer drives the running position reports, the switch to silence and the
 * handling of the end.
 */
#include "voice/QNAudioPlayer.h"

#include "Utils/ZVLogger.h"

#include "voice/QNSoundOutput.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <algorithm>
#include <vector>

namespace {

// The file's frames from the reader's position on, as bytes of 16-bit frames.
class ReaderStream : public QIODevice
{
public:
    ReaderStream(QNAudioFileReader *reader, int channels) : m_reader(reader), m_frameBytes(channels * 2)
    {
        // Unbuffered: every byte a reader takes is a byte it plays.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    bool ended() const { return m_ended; }
    int frameBytes() const { return m_frameBytes; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Reads whole frames: 4097 bytes of stereo, at 4 bytes a frame, ask for 1024 frames.
        const qint64 frames = maxSize / m_frameBytes;
        if (m_ended || frames <= 0)
            return 0;
        const qint64 got = m_reader->readFrames(reinterpret_cast<qint16 *>(data), frames);
        // An error ends the stream just as the file's end does. ended() turns true at the first
        // read that gets nothing, not with the last frame.
        if (got <= 0) {
            if (got < 0)
                ZVLogger::error(QStringLiteral("voice playback stopped: the recording cannot be read further"));
            m_ended = true;
            return 0;
        }
        return got * m_frameBytes;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Not owned: the player's reader must outlive the stream.
    QNAudioFileReader *m_reader;
    int m_frameBytes;
    bool m_ended = false;
};

} // namespace

// Where the decoded frames go; made for one stretch of playing and dropped at
// the next pause, seek or stop.
class QNPlaybackOutput
{
public:
    explicit QNPlaybackOutput(std::unique_ptr<ReaderStream> stream) : m_stream(std::move(stream)) {}
    virtual ~QNPlaybackOutput() = default;
    virtual bool start() = 0;
    // Called at every report: the silent output consumes what is due.
    virtual void pump() {}
    virtual qint64 playedFrames() const = 0;
    virtual bool finished() const = 0;
    virtual bool failed() const { return false; }
    virtual bool silent() const = 0;

protected:
    // Base members are destroyed after derived ones, so a SinkOutput's device goes before the
    // stream it pulls from.
    std::unique_ptr<ReaderStream> m_stream;
};

namespace {

// Reads the frames as fast as they would be heard and drops them.
class SilentOutput : public QNPlaybackOutput
{
public:
    SilentOutput(std::unique_ptr<ReaderStream> stream, int sampleRate)
        : QNPlaybackOutput(std::move(stream)), m_rate(sampleRate)
    {}
    bool start() override
    {
        m_clock.start();
        return true;
    }
    void pump() override
    {
        // Frames owed by the clock less those already read: at 48000 Hz, 40 ms after the start,
        // 1920. Counting from the start keeps late ticks from adding up to a drift.
        const qint64 due = m_clock.nsecsElapsed() * m_rate / 1000000000 - m_read;
        qint64 left = due;
        while (left > 0 && !m_stream->ended()) {
            // Pieces bound the buffer: 10000 due frames are read as 4096, 4096 and 1808.
            const qint64 frames = std::min<qint64>(left, 4096);
            m_buffer.resize(size_t(frames * m_stream->frameBytes()));
            const qint64 got = m_stream->read(m_buffer.data(), qint64(m_buffer.size())) / m_stream->frameBytes();
            m_read += got;
            left -= got;
            if (got <= 0)
                break;
        }
    }
    qint64 playedFrames() const override { return m_read; }
    bool finished() const override { return m_stream->ended(); }
    bool silent() const override { return true; }

private:
    int m_rate;
    QElapsedTimer m_clock;
    qint64 m_read = 0;
    std::vector<char> m_buffer;
};

// The sound device of the output module.
class SinkOutput : public QNPlaybackOutput
{
public:
    SinkOutput(std::unique_ptr<ReaderStream> stream, std::unique_ptr<QNSoundOutput> device, int sampleRate)
        : QNPlaybackOutput(std::move(stream)), m_rate(sampleRate), m_device(std::move(device))
    {}
    bool start() override { return m_device->start(m_stream.get()); }
    qint64 playedFrames() const override { return m_device->processedUSecs() * m_rate / 1000000; }
    // The stream ends once the device has taken the last data, which may still be waiting to be
    // heard, so the device must be idle too.
    bool finished() const override { return m_stream->ended() && m_device->isIdle(); }
    bool failed() const override { return m_device->hasFailed(); }
    bool silent() const override { return false; }

private:
    int m_rate;
    std::unique_ptr<QNSoundOutput> m_device;
};

} // namespace

QNAudioPlayer::QNAudioPlayer(Output output, QObject *parent) : QObject(parent), m_outputKind(output)
{
    m_timer.setInterval(ReportIntervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &QNAudioPlayer::tick);
}

// Defined here because QNPlaybackOutput is incomplete in the header. The output is declared after
// the reader, so it is destroyed before it.
QNAudioPlayer::~QNAudioPlayer() = default;

void QNAudioPlayer::setDelegate(QNAudioPlayerDelegate *delegate)
{
    m_delegate.set(delegate);
}

void QNAudioPlayer::setAudioFile(const QNAudioFilePtr &file)
{
    // The output goes first, as its stream points into the reader replaced below.
    dropOutput();
    m_playing = false;
    m_timer.stop();
    m_file = file;
    m_reader = file ? file->makeReader() : nullptr;
    m_baseFrame = 0;
    m_lastReported = -1;
}

void QNAudioPlayer::play()
{
    if (!m_file || !m_reader || m_playing)
        return;
    if (m_baseFrame >= totalFrames()) {
        m_baseFrame = 0;
        m_reader->seekToFrame(0);
    }
    m_playing = true;
    startOutput();
    m_timer.start();
}

void QNAudioPlayer::pause()
{
    if (!m_playing)
        return;
    // Taken before the output is dropped, since frameIndex() counts its played frames. The reader
    // may have run ahead of what was heard and is moved back to this frame.
    const qint64 frame = frameIndex();
    dropOutput();
    m_baseFrame = frame;
    m_reader->seekToFrame(frame);
    m_playing = false;
    m_timer.stop();
}

void QNAudioPlayer::stop()
{
    // Does nothing for a paused player, so the rewind below is done in either case.
    pause();
    m_baseFrame = 0;
    if (m_reader)
        m_reader->seekToFrame(0);
}

void QNAudioPlayer::seekToFrame(qint64 frame)
{
    if (!m_file || !m_reader)
        return;
    frame = std::clamp<qint64>(frame, 0, totalFrames());
    dropOutput();
    m_baseFrame = frame;
    m_reader->seekToFrame(frame);
    if (m_playing)
        startOutput();
    // Reported while paused too. A seek to the end while playing sets m_lastReported to it, so
    // tick() does not report that frame twice.
    report(frame);
}

qint64 QNAudioPlayer::frameIndex() const
{
    const qint64 played = m_output ? m_output->playedFrames() : 0;
    return std::min(m_baseFrame + played, totalFrames());
}

bool QNAudioPlayer::usesSilentOutput() const
{
    if (m_output)
        return m_output->silent();
    return m_outputKind == Output::Silent || m_silentFallback;
}

void QNAudioPlayer::startOutput()
{
    auto stream = std::make_unique<ReaderStream>(m_reader.get(), m_file->channelCount());
    if (m_outputKind == Output::Automatic && !m_silentFallback) {
        QString why;
        if (auto device = QNSoundOutputModule::makeSoundOutput(m_file->sampleRate(), m_file->channelCount(), &why)) {
            auto sink = std::make_unique<SinkOutput>(std::move(stream), std::move(device), m_file->sampleRate());
            if (sink->start()) {
                m_output = std::move(sink);
                return;
            }
            why = QStringLiteral("the sound device refused the recording");
            // The refused device may already have read frames and its sink took the stream, so
            // both the position and the stream are made anew.
            m_reader->seekToFrame(m_baseFrame);
            stream = std::make_unique<ReaderStream>(m_reader.get(), m_file->channelCount());
        }
        ZVLogger::information(QStringLiteral("voice recordings play silently: %1").arg(why));
        // Stays set for the player's lifetime: later plays go straight to the silent output.
        m_silentFallback = true;
    }
    m_output = std::make_unique<SilentOutput>(std::move(stream), m_file->sampleRate());
    m_output->start();
}

void QNAudioPlayer::dropOutput()
{
    m_output.reset();
}

void QNAudioPlayer::report(qint64 frame)
{
    m_lastReported = frame;
    if (QNAudioPlayerDelegate *delegate = m_delegate.get())
        delegate->audioPlayerUpdatedPositionInAudioFile(this, frame, m_file);
    Q_EMIT positionChanged(frame);
}

void QNAudioPlayer::tick()
{
    if (!m_playing || !m_output)
        return;
    // Comes before the checks, because the silent output finds the end of the stream only by
    // reading.
    m_output->pump();
    if (m_output->failed()) {
        const qint64 frame = frameIndex();
        ZVLogger::warning(QStringLiteral("the sound device stopped; the voice recording goes on silently"));
        dropOutput();
        m_baseFrame = frame;
        m_reader->seekToFrame(frame);
        m_silentFallback = true;
        startOutput();
        return;
    }
    if (m_output->finished()) {
        const qint64 end = totalFrames();
        // The player is fully stopped before anyone is told, so a handler may call play() or set
        // another file.
        dropOutput();
        m_baseFrame = end;
        m_playing = false;
        m_timer.stop();
        if (m_lastReported != end)
            report(end);
        if (QNAudioPlayerDelegate *delegate = m_delegate.get())
            delegate->audioPlayerDidReachEndOfFile(this);
        Q_EMIT reachedEndOfFile();
        // A handler may have started playing or removed the file, hence the fresh checks; an empty
        // recording would otherwise loop without end. play() restarts from 0 because m_baseFrame
        // is at the end.
        if (m_shouldLoop && !m_playing && m_file && end > 0)
            play();
        return;
    }
    const qint64 frame = frameIndex();
    if (frame != m_lastReported)
        report(frame);
}
