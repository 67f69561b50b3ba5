#pragma once
// A microphone source that plays a WAV file into the recorder, for machines
// without a sound device and for tests. Any PCM WAV does (integer samples of
// 8 to 32 bits or floating-point ones, any rate, any number of channels): it
// is brought to 16,000 Hz, mono, 16-bit, as a sound server would. It
// delivers the file's samples in buffers of a fixed number of frames, as fast
// as the recorder takes them or, paced, at the speed of real time; at the end
// of the file it reports finished() and, paced, goes on with silent buffers
// until stopped (a microphone does not end). A file that cannot be read or
// holds no PCM samples delivers nothing: the start reports the failure to the
// delegate.
//
// Device id 1, or the one given (0 stands for "no input device").

#include "engine/QNMicrophoneSource.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class QNWavFileMicrophone : public QNMicrophoneSource
{
public:
    struct Options
    {
        quint32 framesPerBuffer = 1024;
        bool paced = false;
        quint32 deviceId = 1;
    };

    QNWavFileMicrophone(QString path, QNMicrophoneSourceDelegate *delegate, Options options);
    QNWavFileMicrophone(QString path, QNMicrophoneSourceDelegate *delegate)
        : QNWavFileMicrophone(std::move(path), delegate, Options())
    {}
    ~QNWavFileMicrophone() override;

    quint32 currentInputDeviceId() const override { return m_options.deviceId; }
    QString currentInputDeviceName() const override { return m_path; }
    void startFetchingAudio() override;
    void stopFetchingAudio() override;
    QString description() const override;

    // Every sample of the file has been delivered.
    bool finished() const { return m_finished; }
    // The samples of a PCM WAV file in the source's format: 16,000 Hz, mono,
    // 16-bit. Empty when the file cannot be read or holds no PCM samples,
    // with the reason in whyNot.
    static QByteArray pcmOfFile(const QString &path, QString *whyNot = nullptr);

private:
    void run(QByteArray pcm);

    QString m_path;
    QNMicrophoneSourceDelegate *m_delegate;
    Options m_options;
    std::mutex m_mutex;
    std::condition_variable m_stopChanged;
    bool m_stop = false;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};
