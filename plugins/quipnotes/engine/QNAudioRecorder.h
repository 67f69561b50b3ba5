#pragma once
// Records the microphone into a WAV file for one voice note at a time. While
// it records, every buffer the microphone source delivers is appended to the
// WAV file (16,000 Hz, mono, 16-bit, a 4096-byte header), whatever has newly
// been written to the file is read back and handed to the PCM callback (the
// first piece carries the header), and a copy of the samples goes to the plot
// view for the live waveform. The recording stops by itself once its time
// passes the maximum, and the end is reported through the close callback.
//
// Threads: start and stop on the main thread (the start's work runs on the
// thread pool); the PCM callback on the microphone's capture thread; plot
// updates and close callbacks on the main thread, never after this object has
// gone. Reaching the maximum reports the end twice with the same values (once
// for the maximum, once for the closed file); a stop with YES reports it once;
// a stop with NO never. A WAV file that cannot be written ends the recording
// with an error in the close callback; so does a microphone that cannot
// start or fails while recording (the WAV file is then closed without a
// second report, so the error is the one end reported).
//
// The microphone comes from a factory: by default Qt Multimedia's audio
// input; with "TANDEMO_QUIPNOTES_MICROPHONE_WAV" set, that WAV file played at
// the speed of real time (for machines without a sound device); tests set
// their own.

#include "engine/QNAudioRecorderPlotProtocol.h"
#include "engine/QNMicrophoneSource.h"
#include "engine/QNWavRecorder.h"
#include "platform/Error.h"
#include "platform/ZVWeakDelegate.h"

#include <QFile>
#include <QObject>
#include <QRecursiveMutex>
#include <functional>
#include <memory>

class QNAudioRecorder : public QObject, private QNMicrophoneSourceDelegate, private QNWavRecorderDelegate
{
    Q_OBJECT
public:
    using PcmCallback = std::function<void(const QByteArray &pcm)>;
    using CloseCallback = std::function<void(const platform::Error &error, double duration)>;
    using MicrophoneFactory = std::function<std::unique_ptr<QNMicrophoneSource>(QNMicrophoneSourceDelegate *)>;

    explicit QNAudioRecorder(QObject *parent = nullptr);
    ~QNAudioRecorder() override;

    // The factory of every recorder made after the call; an empty one puts the default back.
    static void setMicrophoneFactory(MicrophoneFactory factory);

    void initAll();
    void setupMicrophone();
    bool isInputDeviceAvailable() const;
    void startRecordToFileMaximumTimePlotViewPcmUpdateCallbackCloseCallback(const QString &path, double maximumTime,
                                                                            QNAudioRecorderPlotProtocol *plotView,
                                                                            PcmCallback pcmUpdateCallback,
                                                                            CloseCallback closeCallback);
    void stopRecordCallCloseCallback(bool callCloseCallback);

    // Encodes the WAV (its first 4096 bytes skipped as header) as an MP3;
    // false (and no half-written MP3 that it made) when a file
    // cannot be opened or written or the encoder fails.
    static bool convertWavToMp3(const QString &wavPath, const QString &mp3Path);

    QString resultVoicePath() const;
    void setResultVoicePath(const QString &path);
    QNAudioRecorderPlotProtocol *plotView() const;
    void setPlotView(QNAudioRecorderPlotProtocol *plotView);
    PcmCallback pcmCallback() const;
    void setPcmCallback(PcmCallback callback);
    CloseCallback closeCallback() const;
    void setCloseCallback(CloseCallback callback);
    double currentTime() const;
    void setCurrentTime(double time);
    double maximumTime() const;
    void setMaximumTime(double time);

    // The microphone in use (for tests and logs).
    QNMicrophoneSource *microphone() const { return m_microphone.get(); }

private:
    void microphoneHasAudioReceivedWithBufferSizeWithNumberOfChannels(QNMicrophoneSource *microphone,
                                                                      const float *const *buffer, quint32 bufferSize,
                                                                      quint32 numberOfChannels) override;
    void microphoneHasBufferListWithBufferSizeWithNumberOfChannels(QNMicrophoneSource *microphone,
                                                                   const QByteArray &bufferList, quint32 bufferSize,
                                                                   quint32 numberOfChannels) override;
    void microphoneChangedPlayingState(QNMicrophoneSource *microphone, bool isPlaying) override;
    void microphoneChangedDevice(QNMicrophoneSource *microphone, const QString &device) override;
    void microphoneDidFail(QNMicrophoneSource *microphone, const platform::Error &error) override;
    void recorderUpdatedCurrentTime(QNWavRecorder *recorder) override;
    void recorderDidClose(QNWavRecorder *recorder) override;

    void beginRecording(quint64 generation);
    void postCloseCallback(const platform::Error &error);
    void stopAfterFailure(const platform::Error &error);

    mutable QRecursiveMutex m_mutex;
    std::unique_ptr<QNMicrophoneSource> m_microphone;
    std::unique_ptr<QNWavRecorder> m_recorder;
    std::unique_ptr<QFile> m_wavFileHandle;
    QString m_resultVoicePath;
    ZVWeakDelegate<QNAudioRecorderPlotProtocol> m_plotView;
    PcmCallback m_pcmCallback;
    CloseCallback m_closeCallback;
    double m_currentTime = 0;
    double m_maximumTime = 0;
    // Counts recordings, so a start whose work comes after its stop does nothing.
    quint64 m_generation = 0;
    bool m_recording = false;
    // Shared with the start's work on the pool, which the destructor waits for.
    struct Life;
    std::shared_ptr<Life> m_life;
};
