#pragma once
// What the voice tests share: recordings written in the test (WAV in several
// sample formats, MP3 through LAME as the recorder's conversion makes it),
// and the folder where their screenshots go.

#include <QString>
#include <QtGlobal>
#include <functional>

namespace voicetest {

struct WavSpec
{
    int sampleRate = 16000;
    int channels = 1;
    int bitsPerSample = 16; // 8, 16, 24, 32
    bool floatSamples = false;
    // Bytes before the samples, filled by a padding chunk ("FLLR"), as the
    // recorder's writer leaves room for its header.
    int headerBytes = 44;
    // Writes 0 as the data chunk's size, as a writer that stopped early.
    bool openDataChunk = false;
};

// The sample (-1 … 1) of a frame; the default is a 440 Hz tone at half scale.
using Signal = std::function<double(qint64 frame, int sampleRate)>;
double tone(qint64 frame, int sampleRate);

// Writes a WAV file of that many frames (every channel the same signal).
void writeWav(const QString &path, qint64 frames, const WavSpec &spec = {}, const Signal &signal = tone);
// Encodes that many frames of a mono signal at the rate into an MP3 at
// 32 kbit/s with LAME, as the recorder's conversion does.
void writeMp3(const QString &path, qint64 frames, int sampleRate = 8000, const Signal &signal = tone);

// build/screenshots/<name>, its folder made.
QString screenshotPath(const QString &name);

} // namespace voicetest
