#pragma once
// One voice recording opened for playback and for its waveform. WAV is read
// directly (integer PCM of 8, 16, 24 or 32 bits or 32-bit float, any chunk
// layout; a data chunk whose size a writer never filled in runs to the end of
// the file); MP3 is decoded with libmpg123, with the encoder's delay and
// padding dropped so the frame count is the recording's own. Opening reads
// the format and the length; samples are decoded on demand by readers, one
// per user, so the player and the waveform never share a position.
//
// Any thread; a reader is used by one thread at a time.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>
#include <functional>
#include <memory>

class QNAudioFile;
using QNAudioFilePtr = std::shared_ptr<const QNAudioFile>;

// A decoding cursor over one file: interleaved signed 16-bit frames.
class QNAudioFileReader
{
public:
    virtual ~QNAudioFileReader() = default;
    // Moves to a frame, held to the start and the end; false when the file
    // cannot be read there.
    virtual bool seekToFrame(qint64 frame) = 0;
    // Reads up to maxFrames frames; answers the frames read, 0 at the end,
    // -1 when the file cannot be read.
    virtual qint64 readFrames(qint16 *out, qint64 maxFrames) = 0;
};

class QNAudioFile
{
public:
    // Opens a WAV or MP3 file; null with a reason in `error` when the file is
    // missing or holds no audio this reader knows.
    static QNAudioFilePtr openWithPath(const QString &path, QString *error = nullptr);

    QString path() const { return m_path; }
    QUrl url() const { return QUrl::fromLocalFile(m_path); }
    int sampleRate() const { return m_sampleRate; }
    int channelCount() const { return m_channels; }
    qint64 totalFrames() const { return m_totalFrames; }
    // Seconds.
    double duration() const;

    std::unique_ptr<QNAudioFileReader> makeReader() const;

    // The first channel reduced to `points` RMS levels (0 to 1), each over an
    // equal share of the frames; a share with no frame is 0. Reads the whole
    // file: call it off the main thread.
    QVector<float> waveformDataWithNumberOfPoints(int points) const;
    // The same, computed on the global queue and answered on the main thread,
    // unless the context has gone by then.
    void getWaveformDataWithNumberOfPointsCompletion(int points, const QObject *context,
                                                     std::function<void(QVector<float>)> completion) const;

private:
    enum class Kind { Wav, Mp3 };
    QNAudioFile() = default;

    QString m_path;
    Kind m_kind = Kind::Wav;
    int m_sampleRate = 0;
    int m_channels = 0;
    int m_bitsPerSample = 16;
    bool m_floatSamples = false;
    qint64 m_dataOffset = 0;
    qint64 m_totalFrames = 0;

    friend class QNWavReader;
};
