// The application's named sounds: each ships as a short sound of its own
// that a user would hear (not silence, not the same bell for all), a name
// never reaches outside the sounds folder, and playing on a machine without
// a sound device (the test machines) returns at once and keeps running.

#include "dialogs/TDDialogPrompter.h"
#include "support/CaseName.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

struct Wave
{
    quint16 format = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
    QByteArray data;
};

// Reads a RIFF/WAVE file's format and sample chunks.
std::optional<Wave> readWave(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    Wave wave;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const QByteArray body = bytes.mid(at + 8, size);
        if (id == "fmt " && body.size() >= 16) {
            wave.format = qFromLittleEndian<quint16>(body.constData());
            wave.channels = qFromLittleEndian<quint16>(body.constData() + 2);
            wave.rate = qFromLittleEndian<quint32>(body.constData() + 4);
            wave.bits = qFromLittleEndian<quint16>(body.constData() + 14);
        } else if (id == "data") {
            wave.data = body;
        }
        at += 8 + size + (size & 1);
    }
    return wave;
}

class SoundEffectsTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(SoundEffectsTest, ShipsAsAShortAudibleSound)
{
    const QString path = TDAudibleSoundSink::soundFilePath(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(path.isEmpty()) << GetParam() << " is not shipped";
    const std::optional<Wave> wave = readWave(path);
    ASSERT_TRUE(wave) << path.toStdString();
    EXPECT_EQ(wave->format, 1) << "plain PCM every player reads";
    EXPECT_EQ(wave->bits, 16);
    ASSERT_GT(wave->rate, 8000u);
    ASSERT_GE(wave->channels, 1);
    const double seconds = double(wave->data.size()) / (wave->bits / 8) / wave->channels / wave->rate;
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 1.0) << "an effect, not a tune";
    int peak = 0;
    for (qsizetype i = 0; i + 1 < wave->data.size(); i += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(wave->data.constData() + i))));
    EXPECT_GT(peak, 8000) << "loud enough to be heard";
}

INSTANTIATE_TEST_SUITE_P(Named, SoundEffectsTest, ::testing::Values("Funk", "Tink", "empty_trash"),
                         testsupport::CaseName());

TEST(SoundEffectsNamesTest, TheThreeSoundsDifferAndANameIsNeverAPath)
{
    const QByteArray funk = testsupport::readFile(TDAudibleSoundSink::soundFilePath(QStringLiteral("Funk")));
    const QByteArray tink = testsupport::readFile(TDAudibleSoundSink::soundFilePath(QStringLiteral("Tink")));
    const QByteArray trash = testsupport::readFile(TDAudibleSoundSink::soundFilePath(QStringLiteral("empty_trash")));
    EXPECT_NE(funk, tink);
    EXPECT_NE(funk, trash);
    EXPECT_NE(tink, trash);
    for (const char *name : {"", "Glass", "../sounds/Funk", "sounds/Funk", ".Funk", "..\\Funk"})
        EXPECT_TRUE(TDAudibleSoundSink::soundFilePath(QString::fromLatin1(name)).isEmpty()) << name;
}

TEST(SoundEffectsNamesTest, PlayingWithoutASoundDeviceReturnsAndKeepsRunning)
{
    TDAudibleSoundSink sink;
    // Each call returns at once; a second sound cuts the first.
    for (const char *name : {"Funk", "Tink", "empty_trash", "Glass", "Funk"})
        sink.play(QString::fromLatin1(name));
    testsupport::runQueuedEvents();
    // And from a worker thread, as a transfer's end may call it.
    bool played = false;
    std::thread worker([&] {
        sink.play(QStringLiteral("Tink"));
        played = true;
    });
    worker.join();
    EXPECT_TRUE(played);
    testsupport::runQueuedEvents();
}

} // namespace
