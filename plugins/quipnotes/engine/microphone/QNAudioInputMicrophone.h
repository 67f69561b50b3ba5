#pragma once
// The microphone: Qt Multimedia's audio input of the default input device,
// brought to 16,000 Hz, mono, 16-bit PCM. The device is asked for that format;
// when it cannot give it, its preferred format is taken and converted here
// (channels mixed down, linear resampling). Capture runs on a thread of the
// source's own, which delivers the reports.
//
// A machine without an input device answers device id 0.
//
// Built into the module QuipnotesMicrophone (lib/tandemo/modules), which the
// recorder loads the first time it needs a microphone, so that loading the
// plug-in loads neither Qt Multimedia nor the sound system.

#include "engine/QNMicrophoneSource.h"
#include "engine/QNMonoResampler.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

class QAudioSource;
class QIODevice;

class QNAudioInputMicrophone : public QNMicrophoneSource
{
public:
    explicit QNAudioInputMicrophone(QNMicrophoneSourceDelegate *delegate);
    ~QNAudioInputMicrophone() override;

    quint32 currentInputDeviceId() const override;
    QString currentInputDeviceName() const override;
    void startFetchingAudio() override;
    void stopFetchingAudio() override;
    QString description() const override;

    // Converts samples of the device's format to the source's stream:
    // channels averaged, resampled to 16,000 Hz. Keeps its position between
    // calls, so buffers join without a seam.
    class Converter
    {
    public:
        explicit Converter(const QAudioFormat &input);
        std::vector<float> convert(const QByteArray &bytes);

    private:
        QAudioFormat m_input;
        QNMonoResampler m_resampler;
    };

private:
    class Worker;

    QNMicrophoneSourceDelegate *m_delegate;
    QAudioDevice m_device;
    QThread m_thread;
    Worker *m_worker = nullptr;
    std::shared_ptr<std::atomic<bool>> m_fetching;
};
