/*
 * Writes synthetic recordings as WAV and MP3 files and hands out paths for screenshots. Both
 * writers call the signal once for each frame and clamp its value to -1 … 1 before scaling, so a
 * signal that overshoots is cut off instead of wrapping round. The WAV is put together in memory;
 * the MP3 comes from LAME and is finished in the open file. Trouble is reported through ASSERT
 * macros, which end only the writer: the calling test runs on with the failure recorded.
 */
#include "VoiceTestSupport.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <lame/lame.h>
#include <vector>

namespace voicetest {

namespace {

// WAV numbers are little-endian; converting them gives the same bytes on any host.
void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

double tone(qint64 frame, int sampleRate)
{
    return 0.5 * std::sin(2 * M_PI * 440.0 * double(frame) / sampleRate);
}

void writeWav(const QString &path, qint64 frames, const WavSpec &spec, const Signal &signal)
{
    // The header takes its sizes from this width, but float samples are written as four bytes
    // regardless, so floatSamples needs bitsPerSample = 32.
    const int bytesPerSample = spec.bitsPerSample / 8;
    QByteArray samples;
    samples.reserve(int(frames * spec.channels * bytesPerSample));
    for (qint64 f = 0; f < frames; ++f) {
        const double v = std::clamp(signal(f, spec.sampleRate), -1.0, 1.0);
        for (int c = 0; c < spec.channels; ++c) {
            if (spec.floatSamples) {
                char b[4];
                qToLittleEndian(float(v), b);
                samples.append(b, 4);
            } else if (bytesPerSample == 1) {
                // 8-bit WAV samples are unsigned around 128: -1, 0 and 1 become 1, 128 and 255.
                samples.append(char(quint8(std::lround(v * 127) + 128)));
            } else if (bytesPerSample == 2) {
                put16(samples, quint16(qint16(std::lround(v * 32767))));
            } else if (bytesPerSample == 3) {
                const qint32 s = qint32(std::lround(v * 8388607));
                samples.append(char(s & 0xff)).append(char((s >> 8) & 0xff)).append(char((s >> 16) & 0xff));
            } else {
                put32(samples, quint32(qint32(std::lround(v * 2147483647.0))));
            }
        }
    }
    QByteArray fmt;
    put16(fmt, spec.floatSamples ? 3 : 1);
    put16(fmt, quint16(spec.channels));
    put32(fmt, quint32(spec.sampleRate));
    put32(fmt, quint32(spec.sampleRate * spec.channels * bytesPerSample));
    put16(fmt, quint16(spec.channels * bytesPerSample));
    put16(fmt, quint16(spec.bitsPerSample));

    QByteArray body = "WAVE";
    body += "fmt ";
    put32(body, quint32(fmt.size()));
    body += fmt;
    // RIFF header (8) + body so far + the data chunk's header (8).
    const int before = 8 + body.size() + 8;
    // before is 44 here. For headerBytes = 4096 the padding is 4096 - 44 - 8 = 4044, the last 8
    // being the filler chunk's own header, so the samples start at byte 4096. From 45 to 52 the
    // padding is 0 and they start at 52.
    if (spec.headerBytes > before) {
        const int padding = std::max(0, spec.headerBytes - before - 8);
        body += "FLLR";
        put32(body, quint32(padding));
        body += QByteArray(padding, '\0');
    }
    body += "data";
    put32(body, spec.openDataChunk ? 0u : quint32(samples.size()));
    body += samples;

    QByteArray file = "RIFF";
    // Counts what follows these eight bytes, samples included even when the data chunk claims 0.
    put32(file, quint32(body.size()));
    file += body;
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(file), file.size());
}

void writeMp3(const QString &path, qint64 frames, int sampleRate, const Signal &signal)
{
    std::vector<short> pcm(static_cast<size_t>(frames));
    for (qint64 f = 0; f < frames; ++f)
        pcm[size_t(f)] = short(std::lround(std::clamp(signal(f, sampleRate), -1.0, 1.0) * 32767));
    lame_global_flags *lame = lame_init();
    ASSERT_NE(lame, nullptr);
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    lame_set_brate(lame, 32);
    lame_set_mode(lame, MONO);
    lame_set_quality(lame, 2);
    ASSERT_GE(lame_init_params(lame), 0);
    // Room for the worst case of the encode call, 1.25 bytes a sample plus 7200, and then for the
    // flush, which writes behind it.
    std::vector<unsigned char> mp3(size_t(frames) * 5 / 4 + 7200 + 16384);
    int written = lame_encode_buffer(lame, pcm.data(), pcm.data(), int(frames), mp3.data(), int(mp3.size()));
    ASSERT_GE(written, 0);
    const int flushed = lame_encode_flush(lame, mp3.data() + written, int(mp3.size()) - written);
    ASSERT_GE(flushed, 0);
    written += flushed;
    // Opened for reading too, since LAME reads the file's start when it places its tag, after the
    // flush and before lame_close.
    FILE *out = fopen(QFile::encodeName(path).constData(), "wb+");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(fwrite(mp3.data(), 1, size_t(written), out), size_t(written));
    // The LAME tag at the front tells decoders the encoder's delay and padding.
    lame_mp3_tags_fid(lame, out);
    fclose(out);
    lame_close(lame);
}

QString screenshotPath(const QString &name)
{
    const QString folder = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

} // namespace voicetest
