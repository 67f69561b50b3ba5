#pragma once
// Writes a WAV file of 16-bit linear PCM. The header takes the first 4096
// bytes: "RIFF", the "fmt " chunk, a "JUNK" chunk that pads it, and the
// "data" chunk's own header at bytes 4088 to 4095, so the samples start at
// byte 4096 and a reader that skips a fixed 4096 bytes drops header bytes
// only. The sizes in the header are brought up to date after every append,
// so a file cut short by a crash still plays what it holds.
//
// Each append is in the file when the call returns; the delegate hears a time
// report after every append and the closed report once, when the file is
// closed. Not thread-safe: the audio recorder serialises its calls.

#include "engine/QNMicrophoneSource.h"
#include "platform/Error.h"

#include <QFile>
#include <QString>

class QNWavRecorder;

class QNWavRecorderDelegate
{
public:
    virtual ~QNWavRecorderDelegate() = default;
    virtual void recorderUpdatedCurrentTime(QNWavRecorder *recorder) = 0;
    virtual void recorderDidClose(QNWavRecorder *recorder) = 0;
};

class QNWavRecorder
{
public:
    static constexpr qint64 HeaderSize = 4096;

    QNWavRecorder(const QString &path, const QNAudioStreamFormat &clientFormat, QNWavRecorderDelegate *delegate);
    ~QNWavRecorder();
    QNWavRecorder(const QNWavRecorder &) = delete;
    QNWavRecorder &operator=(const QNWavRecorder &) = delete;

    // Null while the file is written without fault.
    const platform::Error &error() const { return m_error; }
    bool isOpen() const { return m_file.isOpen(); }

    // Appends bufferSize frames; false (with error()) when the file could not
    // take them.
    bool appendDataWithBufferSize(const QByteArray &bufferList, quint32 bufferSize);
    void closeAudioFile();
    // Seconds of audio in the file.
    double currentTime() const;

    static QByteArray header(const QNAudioStreamFormat &format, quint32 dataBytes);

private:
    bool fail(const QString &what);

    QFile m_file;
    QNAudioStreamFormat m_format;
    QNWavRecorderDelegate *m_delegate;
    qint64 m_dataBytes = 0;
    platform::Error m_error;
};
