#pragma once
// A source of microphone audio, as the audio recorder uses it. Every source
// delivers 16,000 Hz, mono, 16-bit signed little-endian linear PCM, whatever
// the device gives, on a capture thread of its own, in two reports per
// buffer: the samples as floats (one buffer per channel, for a waveform) and
// the same samples as the PCM bytes to record. A source that cannot start, or
// stops delivering for good, says so once through microphoneDidFail(), on any
// thread, possibly before startFetchingAudio() returns. stopFetchingAudio() returns at
// once (a buffer already on its way may still be delivered); nothing is
// delivered once the source is destroyed (its destructor waits for the
// capture thread).

#include "platform/Error.h"

#include <QByteArray>
#include <QString>

struct QNAudioStreamFormat
{
    int sampleRate = 16000;
    int channelCount = 1;
    int bitsPerSample = 16;
    int bytesPerFrame() const { return channelCount * bitsPerSample / 8; }
};

class QNMicrophoneSource;

class QNMicrophoneSourceDelegate
{
public:
    virtual ~QNMicrophoneSourceDelegate() = default;
    virtual void microphoneHasAudioReceivedWithBufferSizeWithNumberOfChannels(QNMicrophoneSource *microphone,
                                                                              const float *const *buffer,
                                                                              quint32 bufferSize,
                                                                              quint32 numberOfChannels) = 0;
    // bufferList holds bufferSize frames of the stream format.
    virtual void microphoneHasBufferListWithBufferSizeWithNumberOfChannels(QNMicrophoneSource *microphone,
                                                                           const QByteArray &bufferList,
                                                                           quint32 bufferSize,
                                                                           quint32 numberOfChannels) = 0;
    virtual void microphoneChangedPlayingState(QNMicrophoneSource * /*microphone*/, bool /*isPlaying*/) {}
    virtual void microphoneChangedDevice(QNMicrophoneSource * /*microphone*/, const QString & /*device*/) {}
    // No audio comes: the input could not be opened or has failed.
    virtual void microphoneDidFail(QNMicrophoneSource * /*microphone*/, const platform::Error & /*error*/) {}
};

class QNMicrophoneSource
{
public:
    virtual ~QNMicrophoneSource() = default;
    // The current input device's id; 0 when there is no input device.
    virtual quint32 currentInputDeviceId() const = 0;
    virtual QString currentInputDeviceName() const = 0;
    virtual void startFetchingAudio() = 0;
    virtual void stopFetchingAudio() = 0;
    virtual QNAudioStreamFormat streamFormat() const { return {}; }
    // For log lines.
    virtual QString description() const = 0;

    // The error a source reports when it cannot deliver; reason says why,
    // for the user as well as for the log.
    static platform::Error failure(const QString &reason)
    {
        return platform::Error::withDescription(QStringLiteral("QNMicrophoneErrorDomain"), 1,
                                                QStringLiteral("The microphone could not be started: %1").arg(reason));
    }
};
