// The sound output module: the default device through Qt Multimedia's audio
// sink, pulling frames from the player's stream. Built apart from the
// plug-in so that only playing a recording loads Qt Multimedia and the sound
// system.
#include "voice/QNSoundOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <memory>

namespace {

class QtSoundOutput : public QNSoundOutput
{
public:
    QtSoundOutput(const QAudioDevice &device, const QAudioFormat &format)
        : m_sink(std::make_unique<QAudioSink>(device, format))
    {}
    ~QtSoundOutput() override { m_sink->stop(); }
    bool start(QIODevice *source) override
    {
        m_sink->start(source);
        return m_sink->error() == QAudio::NoError && m_sink->state() != QAudio::StoppedState;
    }
    qint64 processedUSecs() const override { return m_sink->processedUSecs(); }
    bool isIdle() const override { return m_sink->state() == QAudio::IdleState; }
    bool hasFailed() const override
    {
        return m_sink->state() == QAudio::StoppedState && m_sink->error() != QAudio::NoError;
    }

private:
    std::unique_ptr<QAudioSink> m_sink;
};

} // namespace

extern "C" Q_DECL_EXPORT QNSoundOutput *quipnotesCreateSoundOutput(int sampleRate, int channels)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isNull() || !device.isFormatSupported(format))
        return nullptr;
    return new QtSoundOutput(device, format);
}
