// The free-space check before a run counts what a conflict writes to the
// phone: the computer's version, and the copy of the phone's own version
// that the conflict keeps beside it. A phone with room for the first alone
// is too full for the run, which then changes nothing on either side.

#include "SyncHarness.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

namespace {

using syncharness::SyncHarness;

const QString Conflicted = QStringLiteral("DCIM/Camera/a.jpg");
constexpr qint64 MiB = 1024 * 1024;

// A photo of a few megabytes: noise compresses badly.
QByteArray noisePhoto(quint32 seed)
{
    QImage image(1024, 1024, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 100);
    return bytes;
}

TEST(SyncConflictFreeSpaceTest, APhoneWithoutRoomForTheConflictsCopyStopsTheRunBeforeAnyChange)
{
    SyncHarness h;
    h.putOnPhone(Conflicted, noisePhoto(1));
    const syncharness::RunOutcome first = h.runTwoWay();
    ASSERT_TRUE(first.ended);
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());

    // Changed on both sides: a conflict.
    const QByteArray phoneVersion = noisePhoto(2);
    const QByteArray computerVersion = noisePhoto(3);
    h.putOnPhone(Conflicted, phoneVersion);
    SyncHarness::putInLibrary(Conflicted, computerVersion);
    const qint64 takesIn = computerVersion.size() + phoneVersion.size();
    ASSERT_GT(phoneVersion.size(), MiB);
    // Beyond the 10 MiB every side keeps free, the phone has room for the
    // computer's version but not for it and the copy of its own.
    const qint64 freeMiB = 10 + takesIn / MiB;
    ASSERT_GT((freeMiB - 10) * MiB, computerVersion.size());
    ASSERT_LE((freeMiB - 10) * MiB, takesIn);
    ASSERT_TRUE(h.phoneFolder().updateIdentity({{QStringLiteral("freeDiskSpace"), freeMiB * 1024}}));

    const syncharness::RunOutcome run = h.runTwoWay();
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.hasErrorCode(ZVSyncErrorCodeDevice2DiskSpace.toLongLong()))
        << testing::PrintToString(run.errorCodes());
    EXPECT_EQ(h.phoneFiles(), QStringList{Conflicted});
    EXPECT_EQ(h.onPhone(Conflicted), phoneVersion);
    EXPECT_EQ(SyncHarness::libraryFiles().size(), 1);
    EXPECT_EQ(SyncHarness::inLibrary(Conflicted), computerVersion);
    EXPECT_TRUE(syncharness::filesBelow(h.phoneFolder().trashPath()).isEmpty());

    // With room for both, the same conflict goes through.
    ASSERT_TRUE(h.phoneFolder().updateIdentity({{QStringLiteral("freeDiskSpace"), (freeMiB + 2) * 1024}}));
    const syncharness::RunOutcome roomy = h.runTwoWay();
    ASSERT_TRUE(roomy.ended);
    EXPECT_FALSE(roomy.error) << testing::PrintToString(roomy.errorCodes());
    EXPECT_EQ(h.onPhone(Conflicted), computerVersion);
    EXPECT_EQ(h.phoneFiles().size(), 2) << "the phone's version kept under a new name";
}

} // namespace
