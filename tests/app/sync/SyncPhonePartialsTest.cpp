// What a run killed while it sent a photo to the phone leaves there: the
// hidden temporary of the cut-short write, which no listing shows and the
// user cannot see. The next run clears the phone of it before it lists
// anything; a temporary that a transfer is writing at that moment stays, and
// so do the user's own hidden files.
//
// The killed run is real: the sync harness program runs a two-way sync over
// the test's phone folder and HOME, stops inside the write of the photo on
// the phone and is killed with SIGKILL.

#include "SyncHarness.h"

#include "zorviacore/ZVSimulatedPhone.h"

#include <QUuid>

namespace {

using syncharness::SyncHarness;

const QString Keep = QStringLiteral("DCIM/Camera/keep.jpg");
const QString Sent = QStringLiteral("DCIM/Camera/sent.jpg");

// A photo of a few kilobytes, of its own colour for each n: its write onto
// the phone is caught half-way.
QByteArray largePhoto(int n)
{
    return syncdevicetest::jpegBytes(QColor::fromHsv((n * 71) % 360, 220, 180), 480, 320);
}

// The transfers' temporaries anywhere in the phone's storage, by their path
// below it.
QStringList temporariesOnPhone(const SyncHarness &h)
{
    const QString storage = h.phoneFolder().storagePath();
    QStringList found;
    QDirIterator it(storage, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(ZVSimulatedPhone::TemporaryPrefix))
            found.append(QDir(storage).relativeFilePath(path));
    }
    found.sort();
    return found;
}

TEST(SyncPhonePartialsTest, TheRunAfterAKilledUploadRemovesItsPartialButNoWriteUnderWayNorAUsersFile)
{
    SyncHarness h;
    h.putOnPhone(Keep, largePhoto(1));
    const syncharness::RunOutcome first = h.runTwoWay();
    ASSERT_TRUE(first.ended);
    ASSERT_FALSE(first.error) << testing::PrintToString(first.errorCodes());

    SyncHarness::putInLibrary(Sent, largePhoto(2));
    h.runAndKillAt(QStringLiteral("mid-write:") + QFileInfo(h.phoneFolder().storagePath()).canonicalFilePath() +
                   QStringLiteral("/*/.zvpart-*"));
    ASSERT_FALSE(HasFatalFailure());
    const QStringList leftBehind = temporariesOnPhone(h);
    ASSERT_EQ(leftBehind.size(), 1) << "half a photo lies on the phone under a hidden name";
    ASSERT_TRUE(h.onPhone(Sent).isEmpty());

    // Another transfer is writing a file into the same folder while the next
    // run starts: its temporary is no leftover.
    ZVSimulatedPhone writer(h.phonePath());
    platform::Error openError;
    std::unique_ptr<ZVByteSink> underWay = writer.openForWriting(
        testsupport::SimulatedPhone::phonePath(QStringLiteral("DCIM/Camera/arriving.jpg")), false, {}, &openError);
    ASSERT_TRUE(underWay) << openError.description().toStdString();
    ASSERT_TRUE(underWay->write("half", 4, &openError));
    QStringList writing = temporariesOnPhone(h);
    writing.removeAll(leftBehind.first());
    ASSERT_EQ(writing.size(), 1);
    // A hidden file of the user's that only starts like a temporary.
    h.putOnPhone(QStringLiteral("DCIM/Camera/.zvpart-notes"), "mine");

    const syncharness::RunOutcome next = h.runTwoWay();
    ASSERT_TRUE(next.ended);
    EXPECT_FALSE(next.error) << testing::PrintToString(next.errorCodes());
    EXPECT_EQ(h.onPhone(Sent), largePhoto(2));
    QStringList staying{QStringLiteral("DCIM/Camera/.zvpart-notes"), writing.first()};
    staying.sort();
    EXPECT_EQ(temporariesOnPhone(h), staying)
        << "the killed run's partial is gone; the write under way and the user's file stay";
    EXPECT_EQ(h.onPhone(QStringLiteral("DCIM/Camera/.zvpart-notes")), QByteArray("mine"));

    // The write under way ends as any does.
    ASSERT_TRUE(underWay->write("-done", 5, &openError));
    ASSERT_TRUE(underWay->commit(&openError)) << openError.description().toStdString();
    underWay.reset();
    EXPECT_EQ(h.onPhone(QStringLiteral("DCIM/Camera/arriving.jpg")), QByteArray("half-done"));
}

// A file of the user's named exactly like a partial, in folders the sync
// never writes to (no synced photo lies there): every run leaves it.
TEST(SyncPhonePartialsTest, AFileNamedLikeAPartialWhereTheSyncDoesNotWriteStays)
{
    SyncHarness h;
    h.putOnPhone(Keep, largePhoto(1));
    const QString name = ZVSimulatedPhone::TemporaryPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QStringList lookalikes{QStringLiteral("Documents/") + name, QStringLiteral("DCIM/Other/") + name};
    for (const QString &lookalike : lookalikes)
        h.putOnPhone(lookalike, "the user's own");

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "run " << round);
        const syncharness::RunOutcome run = h.runTwoWay();
        ASSERT_TRUE(run.ended);
        EXPECT_FALSE(run.error) << testing::PrintToString(run.errorCodes());
        for (const QString &lookalike : lookalikes)
            EXPECT_EQ(h.onPhone(lookalike), QByteArray("the user's own")) << lookalike.toStdString();
    }
    EXPECT_EQ(SyncHarness::inLibrary(Keep), largePhoto(1));
}

} // namespace
