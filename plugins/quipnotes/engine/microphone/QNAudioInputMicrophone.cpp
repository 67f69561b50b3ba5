/*
 * Captures from the default input device on a private thread and hands each buffer to the delegate
 * as floats and as 16-bit PCM. The public object lives with its caller; the Worker lives on
 * m_thread and owns the audio source, so start and stop reach it as calls posted to that thread.
 * The two sides share one atomic flag, m_fetching, which the caller's side sets and the Worker
 * checks before it delivers or reports a failure. Captured bytes go from readyRead through
 * deliver() and the Converter to the delegate.
 */
#include "engine/microphone/QNAudioInputMicrophone.h"

#include "Utils/ZVLogger.h"

#include <QAudioSource>
#include <QMediaDevices>
#include <QtEndian>
#include <cmath>

class QNAudioInputMicrophone::Worker : public QObject
{
public:
    Worker(QNAudioInputMicrophone *owner, std::shared_ptr<std::atomic<bool>> fetching)
        : m_owner(owner), m_fetching(std::move(fetching))
    {}

    void start(const QAudioDevice &device)
    {
        // Ends an earlier capture first, so a repeated start does not leave two sources running.
        stop();
        QAudioFormat wanted;
        wanted.setSampleRate(16000);
        wanted.setChannelCount(1);
        wanted.setSampleFormat(QAudioFormat::Int16);
        // The converter is built for whichever format is chosen here; it has to match the one the
        // source is opened with, or the bytes would be misread.
        const QAudioFormat format = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
        m_converter = std::make_unique<Converter>(format);
        m_source = std::make_unique<QAudioSource>(device, format);
        m_failed = false;
        m_input = m_source->start();
        if (!m_input || m_source->error() != QAudio::NoError) {
            ZVLogger::error(QStringLiteral("cannot start the audio input %1").arg(device.description()));
            fail(QStringLiteral("the audio input \"%1\" cannot be opened").arg(device.description()));
            return;
        }
        QObject::connect(m_input, &QIODevice::readyRead, this, [this] { deliver(); });
        // The sound system may refuse the stream, or lose the device, later.
        QObject::connect(m_source.get(), &QAudioSource::stateChanged, this, [this, device](QAudio::State state) {
            // A normal stop also ends in StoppedState but without an error, so it is not taken for
            // a failure.
            if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError)
                fail(QStringLiteral("the audio input \"%1\" stopped working").arg(device.description()));
        });
    }

    void stop()
    {
        if (m_source)
            m_source->stop();
        // The device belongs to the source, so the pointer is cleared before the source is
        // destroyed; deliver() returns early when it is null.
        m_input = nullptr;
        m_source.reset();
    }

private:
    // Once per start, and only while the recorder still wants audio.
    void fail(const QString &reason)
    {
        if (m_failed || !m_fetching->load())
            return;
        m_failed = true;
        m_owner->m_delegate->microphoneDidFail(m_owner, QNMicrophoneSource::failure(reason));
    }

    void deliver()
    {
        if (!m_input)
            return;
        // Read before the flag is checked, so audio that arrives after a stop is drained and
        // dropped.
        const QByteArray bytes = m_input->readAll();
        if (!m_fetching->load() || bytes.isEmpty())
            return;
        const std::vector<float> samples = m_converter->convert(bytes);
        if (samples.empty())
            return;
        QByteArray pcm(qsizetype(samples.size()) * 2, '\0');
        for (size_t i = 0; i < samples.size(); ++i) {
            // The clamp keeps the product inside the qint16 range: 1.7 becomes 1.0 and is written
            // as 32767, and 0.5 gives 16383.5, rounded to 16384.
            const float clamped = std::clamp(samples[i], -1.0f, 1.0f);
            qToLittleEndian<qint16>(qint16(std::lround(clamped * 32767.0f)), pcm.data() + 2 * i);
        }
        // The float report comes first and carries the samples as they were before the clamp. Both
        // arrays are locals of this call, so the pointers in it end with it.
        const float *channels[] = {samples.data()};
        QNMicrophoneSourceDelegate *delegate = m_owner->m_delegate;
        delegate->microphoneHasAudioReceivedWithBufferSizeWithNumberOfChannels(m_owner, channels,
                                                                               quint32(samples.size()), 1);
        delegate->microphoneHasBufferListWithBufferSizeWithNumberOfChannels(m_owner, pcm, quint32(samples.size()), 1);
    }

    QNAudioInputMicrophone *m_owner;
    std::shared_ptr<std::atomic<bool>> m_fetching;
    std::unique_ptr<Converter> m_converter;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_input = nullptr;
    bool m_failed = false;
};

QNAudioInputMicrophone::Converter::Converter(const QAudioFormat &input)
    : m_input(input), m_resampler(input.sampleRate())
{}

std::vector<float> QNAudioInputMicrophone::Converter::convert(const QByteArray &bytes)
{
    const int channels = qMax(1, m_input.channelCount());
    const int frameBytes = m_input.bytesPerFrame();
    if (frameBytes <= 0 || m_input.sampleRate() <= 0)
        return {};
    // Bytes that do not fill a whole frame at the end are dropped. With 16-bit stereo a frame is 4
    // bytes, so 1922 bytes give 480 frames, and a frame of 0.5 and -0.1 averages to 0.2.
    const qsizetype frames = bytes.size() / frameBytes;
    std::vector<float> mono(static_cast<size_t>(frames));
    for (qsizetype f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += m_input.normalizedSampleValue(bytes.constData() + f * frameBytes + c * m_input.bytesPerSample());
        mono[size_t(f)] = sum / float(channels);
    }
    return m_resampler.resample(std::move(mono));
}

QNAudioInputMicrophone::QNAudioInputMicrophone(QNMicrophoneSourceDelegate *delegate)
    : m_delegate(delegate), m_device(QMediaDevices::defaultAudioInput()),
      m_fetching(std::make_shared<std::atomic<bool>>(false))
{
    // The Worker has no parent, since an object with one cannot be moved to another thread. It is
    // deleted through the thread's finished signal, so its source is destroyed on the thread that
    // used it.
    m_thread.setObjectName(QStringLiteral("QNAudioInputMicrophone"));
    m_worker = new Worker(this, m_fetching);
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

QNAudioInputMicrophone::~QNAudioInputMicrophone()
{
    // Clearing the flag first silences reports that have not begun. The wait matters because the
    // Worker holds a plain pointer to this object and must be gone before it is.
    m_fetching->store(false);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->stop(); });
    m_thread.quit();
    m_thread.wait();
}

quint32 QNAudioInputMicrophone::currentInputDeviceId() const
{
    if (m_device.isNull())
        return 0;
    // A stable number for the device: its place among the inputs, from 1.
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    const qsizetype index = inputs.indexOf(m_device);
    // A device no longer listed gets the number after the last one, 3 when two inputs remain, so
    // it is not mistaken for 0, which means no device.
    return index < 0 ? quint32(inputs.size() + 1) : quint32(index + 1);
}

QString QNAudioInputMicrophone::currentInputDeviceName() const
{
    return m_device.description();
}

void QNAudioInputMicrophone::startFetchingAudio()
{
    if (m_device.isNull()) {
        ZVLogger::error(QStringLiteral("no audio input device"));
        m_delegate->microphoneDidFail(this, failure(QStringLiteral("there is no audio input device")));
        return;
    }
    // Set before the start is posted, since the Worker would otherwise discard its first audio and
    // keep a failed opening to itself. The playing report below does not wait for the device to
    // open; a failure to open comes separately, from the Worker's thread.
    m_fetching->store(true);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, device = m_device] { worker->start(device); });
    m_delegate->microphoneChangedPlayingState(this, true);
}

void QNAudioInputMicrophone::stopFetchingAudio()
{
    // The exchange lets one stop per start through, so a second stop, or one without a start,
    // reports no state change.
    if (!m_fetching->exchange(false))
        return;
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->stop(); });
    m_delegate->microphoneChangedPlayingState(this, false);
}

QString QNAudioInputMicrophone::description() const
{
    return QStringLiteral("QNAudioInputMicrophone(%1)").arg(m_device.description());
}
