/*
 * Makes 16 kHz mono sound for the engine tests, reads back the sound files they check, and plays
 * both ends of a speech recognition session. ScriptedKit answers the recognition calls with codes
 * set beforehand and notes what it was given, keeping the callbacks so that a test can fire them
 * itself. RecordingDelegate gathers the errors and results that come out at the other end, under a
 * mutex because they may arrive on another thread than the one that reads them.
 */
#include "EngineTestSupport.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QtEndian>
#include <cmath>

namespace enginetest {

// The number of samples is rounded before it is doubled, so the length is a whole number of 16-bit
// samples: 0.1 s gives 3200 bytes.
QByteArray silence(double seconds)
{
    return QByteArray(qsizetype(std::lround(seconds * 16000)) * 2, '\0');
}

QByteArray tone(double seconds, double hertz)
{
    const qsizetype samples = qsizetype(std::lround(seconds * 16000));
    QByteArray pcm(samples * 2, '\0');
    // The peak of 8000 is well inside the 16-bit range, so nothing is clipped.
    for (qsizetype i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * hertz * double(i) / 16000)), pcm.data() + 2 * i);
    return pcm;
}

// Writes the plain 44 byte header, with the samples right behind it. The RIFF size is 36 + the
// samples, the total less 8, and 32000 is the bytes per second at 2 bytes a sample.
QByteArray wavFile(const QByteArray &pcm)
{
    QByteArray header(44, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian<quint32>(v, header.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian<quint16>(v, header.data() + at); };
    header.replace(0, 4, "RIFF");
    put32(4, quint32(36 + pcm.size()));
    header.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 16000);
    put32(28, 32000);
    put16(32, 2);
    put16(34, 16);
    header.replace(36, 4, "data");
    put32(40, quint32(pcm.size()));
    return header + pcm;
}

QByteArray pcmOf(const QString &wavPath)
{
    const QByteArray bytes = testsupport::readFile(wavPath);
    // Skips the tag and its 4 byte size and takes the rest of the file. A file without the tag
    // gives an empty array.
    const qsizetype data = bytes.indexOf("data");
    return data < 0 ? QByteArray() : bytes.mid(data + 8);
}

QString speechFile()
{
    return QStringLiteral("/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0880.wav");
}

QString secondSpeechFile()
{
    return QStringLiteral("/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0930.wav");
}

// Steps from header to header by the computed frame length, so a wrong length shows up as a lost
// sync. audioFrames is -1 then, and the rates describe the last frame read.
Mp3Frames readMp3Frames(const QByteArray &mp3)
{
    static const int bitrates[2][16] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
                                        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
    static const int rates[3][4] = {{44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}, {11025, 12000, 8000, 0}};
    Mp3Frames frames;
    qsizetype at = 0;
    // An ID3 tag's size has 7 bits in each byte: 0, 0, 2, 1 means 257, so the frames start at 267.
    if (mp3.startsWith("ID3") && mp3.size() >= 10)
        at = 10 + ((mp3[6] & 0x7f) << 21 | (mp3[7] & 0x7f) << 14 | (mp3[8] & 0x7f) << 7 | (mp3[9] & 0x7f));
    bool first = true;
    while (at + 4 <= mp3.size()) {
        const auto *h = reinterpret_cast<const unsigned char *>(mp3.constData() + at);
        if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) {
            frames.audioFrames = -1;
            return frames;
        }
        const int version = (h[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
        const int rateRow = version == 3 ? 0 : version == 2 ? 1 : 2;
        const int bitrate = bitrates[version == 3 ? 0 : 1][h[2] >> 4] * 1000;
        const int rate = rates[rateRow][(h[2] >> 2) & 3];
        const int padding = (h[2] >> 1) & 1;
        // A rate of 0 would divide by zero below, and a bitrate of 0 would give a length of 0 that
        // does not move on.
        if (bitrate == 0 || rate == 0) {
            frames.audioFrames = -1;
            return frames;
        }
        const int perFrame = version == 3 ? 1152 : 576;
        // At 32 kbit/s and 16000 Hz, MPEG-2 gives 72 * 32000 / 16000 = 144 bytes, and one more
        // with padding.
        const int length = (version == 3 ? 144 : 72) * bitrate / rate + padding;
        const QByteArray body = mp3.mid(at, length);
        // A first frame with one of these marks holds information about the file and no sound, so
        // it is stepped over without being counted.
        if (!(first && (body.contains("Xing") || body.contains("Info"))))
            ++frames.audioFrames;
        first = false;
        frames.sampleRate = rate;
        frames.samplesPerFrame = perFrame;
        at += length;
    }
    return frames;
}

int ScriptedKit::MSPLogin(const char *, const char *, const char *params)
{
    loginParams = params;
    return loginCode;
}

const char *ScriptedKit::QISRSessionBegin(const char *, const char *params, int *errorCode)
{
    ++begins;
    beginParams = params;
    *errorCode = beginCode;
    // A begin that fails gives its code and no session.
    return beginCode == 0 ? SessionId : nullptr;
}

int ScriptedKit::QISRRegisterNotify(const char *, recog_result_ntf_handler rsltCb, recog_status_ntf_handler statusCb,
                                    recog_error_ntf_handler errCb, void *data)
{
    // Kept with userData so that a test can call back as the kit would.
    result = rsltCb;
    status = statusCb;
    error = errCb;
    userData = data;
    return registerCode;
}

int ScriptedKit::QISRAudioWrite(const char *, const void *, unsigned int waveLen, int audioStatus, int *epStatus,
                                int *recogStatus)
{
    // Taken before the append, so writes are numbered from 0. A write that is set to fail is still
    // noted in writes and events.
    const int number = int(writes.size());
    writes.append({int(waveLen), audioStatus});
    events.append(QStringLiteral("write"));
    *recogStatus = 0;
    *epStatus = number == endpointAtWrite ? 3 : 0;
    return number == failWriteNumber ? failWriteCode : 0;
}

int ScriptedKit::QISRSessionEnd(const char *, const char *hints)
{
    endHints.append(QString::fromUtf8(hints));
    events.append(QStringLiteral("end"));
    return endCode;
}

void ScriptedKit::pauseAfterWrite()
{
    ++pauses;
    // Goes into the same list as the writes and the end, so a test can check the order of all
    // three.
    events.append(QStringLiteral("pause"));
}

void RecordingDelegate::speechRecognizerOnError(const platform::Error &error)
{
    QMutexLocker lock(&mutex);
    errors.append(error);
}

void RecordingDelegate::speechRecognizerOnResultsIsLast(const QStringList &results, bool isLast)
{
    QMutexLocker lock(&mutex);
    // The thread is noted at the moment of the call, as it cannot be told afterwards.
    deliveries.append({results, isLast, QThread::currentThread() == QCoreApplication::instance()->thread()});
}

QList<RecordingDelegate::Delivery> RecordingDelegate::takeDeliveries() const
{
    // Returns a copy and leaves the deliveries in place, so asking again gives them again.
    QMutexLocker lock(&mutex);
    return deliveries;
}

bool RecordingDelegate::hasLast() const
{
    QMutexLocker lock(&mutex);
    // Looks at the newest delivery, so a last one followed by another no longer counts.
    return !deliveries.isEmpty() && deliveries.last().isLast;
}

} // namespace enginetest
