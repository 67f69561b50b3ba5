// The transfer contract of the client on real phones: which thread runs each
// callback, their order, exactly one finish, stopping from progress, every
// conflict answer, the errors of a failing phone, and refused names. Files are
// real; nothing partial may ever appear under a final name.

#include "PhoneTestSupport.h"
#include "support/CaseName.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVTransfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace zvtest;
using platform::Error;
using testsupport::TempDir;
using testsupport::waitFor;

namespace {

// Builds size bytes that repeat with a period of 251, starting at seed: with 'a', bytes 0 and 251
// are both 'a'. Since 251 is prime, the period does not line up with power-of-two block sizes, so
// a copy that drops, repeats or swaps such a block no longer compares equal to the source.
QByteArray pattern(int size, char seed)
{
    // The buffer may start uninitialised because the loop below writes each byte of it; a size of
    // 0 gives an empty array and the loop never runs.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 251);
    return bytes;
}

// Lets every worker finish and delivers what it queued for the main thread,
// so a second finish, were there one, would have arrived.
void settle()
{
    // The wait comes before the delivery: a worker still running could queue a callback after the
    // events below were handled, and that callback would be missed. ASSERT needs a function
    // returning void, and when it fails it leaves settle alone, so the calling test carries on.
    ASSERT_TRUE(ZVDeviceClient::waitForIdle(10000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Looks at the last path component, so a temporary in a subfolder counts too: "album/.zvpart-x" is
// judged as ".zvpart-x".
bool hasTemporaryFiles(const QString &folder)
{
    for (const QString &file : filesBelow(folder))
        if (QFileInfo(file).fileName().startsWith(QStringLiteral(".zvpart-")))
            return true;
    return false;
}

// Records every callback of one transfer.
struct Probe
{
    Recorder recorder;
    // Written into the conflict's value by both transfers, except when the value says the name is
    // too long. Left at None, the conflict goes back unanswered.
    qint32 answer = ZVConflictAnswerNone;
    // What the client had put into the value before the probe overwrote it; this tells an ordinary
    // conflict (None) from a name that is too long.
    QList<qint32> answersOnEntry;
    QStringList conflictHostPaths;
    QStringList conflictDevicePaths;
    // The number of the progress call that answers false, counted from 1; a negative value never
    // stops. With 2, the first call answers true and the second false.
    int stopAtProgress = -1;
    // The same for the enumerate callback, which only a download has.
    int stopAtEnumerate = -1;
    // Atomic because it is raised on the transfer's thread while the test may read it from the
    // main thread.
    std::atomic<int> progressCalls{0};
    // Runs inside the first progress call, on the transfer's thread, before that call's answer is
    // worked out; tests use it to disturb a transfer that is surely under way.
    std::function<void()> onFirstProgress;
    std::function<void(const QString &name)> onPre; // on the transfer's thread, before the file is opened
    quint64 count = 0;
    quint64 bytes = 0;
    // The last argument of the latest progress call: the running total over the whole transfer,
    // not over the current file.
    quint64 lastBytesDone = 0;
    QStringList postHostPaths;
    QStringList postDevicePaths;
    QList<bool> postSuccess;
    // The signal the main thread waits on. The finish callbacks raise it as their last step, so
    // once it is above 0 the error, the stopped flag and the upload's count are already set.
    std::atomic<int> finishes{0};
    Error error;
    bool stopped = false;
    quint64 uploadedCount = 0;

    // Shared by download and upload, so stopAtProgress and onFirstProgress mean the same for both.
    // Returning false asks the transfer to stop.
    bool progress(quint64 bytesDone)
    {
        recorder.note(QStringLiteral("progress"));
        lastBytesDone = bytesDone;
        const int n = ++progressCalls;
        if (n == 1 && onFirstProgress)
            onFirstProgress();
        // With stopAtProgress at 1 the very first call gives 1 < 1 and so false; at -1 the first
        // condition is true and the transfer runs on.
        return stopAtProgress < 0 || n < stopAtProgress;
    }

    // Starts a download whose callbacks write into this probe. They hold a plain this pointer, so
    // the probe must outlive the transfer: a test has to wait for the finish before the probe
    // leaves its scope. An empty newName keeps the items' own names.
    ZVOperationPtr download(ZVDeviceClient &client, const ZVFileList &files, const QString &host,
                            const QString &newName = {})
    {
        return client
            .downloadFilesToHostPathNewFilenameIsSyncSceneEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackExtAndFinishCallback(
                files, QUrl::fromLocalFile(host), newName, false,
                [this](const ZVFilePtr &) {
                    recorder.note(QStringLiteral("enumerate"));
                    // The note above is taken first, so the count includes the current call: with
                    // stopAtEnumerate at 2, the second call sees 2 < 2 and answers false.
                    return stopAtEnumerate < 0 || recorder.count(QStringLiteral("enumerate")) < stopAtEnumerate;
                },
                [this](quint64 c, quint64 b) {
                    recorder.note(QStringLiteral("analysis"));
                    count = c;
                    bytes = b;
                },
                [this](const ZVFilePtr &file, const QString &hostPath, qint32 *value) {
                    recorder.note(QStringLiteral("conflict"));
                    // Taken before the answer is written below, otherwise the list would show the
                    // probe's own answer instead of the client's value.
                    answersOnEntry << *value;
                    conflictHostPaths << hostPath;
                    conflictDevicePaths << file->path();
                    // A name that is too long keeps the value it came with, so the test sees what
                    // the client does when nobody changes that answer.
                    if (*value != ZVConflictAnswerNameTooLong)
                        *value = answer;
                },
                [this](const QString &name) {
                    recorder.note(QStringLiteral("pre"));
                    // Called before the transfer opens the file, which lets a test change the
                    // source between its measuring and its reading.
                    if (onPre)
                        onPre(name);
                },
                [this](const ZVFilePtr &, quint64, quint64, quint64 done) { return progress(done); },
                [this](const QString &hostPath, const QString &devicePath, bool success) {
                    recorder.note(QStringLiteral("post"));
                    postHostPaths << hostPath;
                    postDevicePaths << devicePath;
                    postSuccess << success;
                },
                [this](const Error &e, bool s) {
                    recorder.note(QStringLiteral("finish"));
                    error = e;
                    stopped = s;
                    // Last on purpose: waitForFinish returns as soon as this is above 0, and the
                    // test then reads the fields set above.
                    ++finishes;
                });
    }

    // Starts an upload into the phone folder target. Unlike download it has no enumerate step and
    // no new name, it does not call onPre, and its post callback carries no device path, so
    // stopAtEnumerate, onPre and postDevicePaths have no effect here. The probe must outlive the
    // transfer here too.
    ZVOperationPtr upload(ZVDeviceClient &client, const QStringList &paths, const QString &target)
    {
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        return client
            .uploadFilesToNeedUpdateMediaLibraryWithAnalysisCallbackConflictCallbackPreuploadCallbackProgressCallbackPostuploadCallbackAndFinishCallback(
                urls, ZVDirectoryFile::directoryWithPath(target), true,
                [this](quint64 c, quint64 b) {
                    recorder.note(QStringLiteral("analysis"));
                    count = c;
                    bytes = b;
                },
                [this](const QString &devicePath, const QString &hostPath, qint32 *value) {
                    // The path arguments come in the opposite order to the download's conflict
                    // callback: here the device path, which is the occupied name, is first and the
                    // host path, which is the source, second.
                    recorder.note(QStringLiteral("conflict"));
                    answersOnEntry << *value;
                    conflictDevicePaths << devicePath;
                    conflictHostPaths << hostPath;
                    if (*value != ZVConflictAnswerNameTooLong)
                        *value = answer;
                },
                [this](const QString &) { recorder.note(QStringLiteral("pre")); },
                [this](const QUrl &, quint64, quint64, quint64 done) { return progress(done); },
                [this](const QString &hostPath, bool success) {
                    recorder.note(QStringLiteral("post"));
                    postHostPaths << hostPath;
                    postSuccess << success;
                },
                [this](const Error &e, quint64 n, bool s) {
                    recorder.note(QStringLiteral("finish"));
                    error = e;
                    // An upload's finish also carries the number of files copied; for a download
                    // this field stays 0.
                    uploadedCount = n;
                    stopped = s;
                    ++finishes;
                });
    }

    // Returns at the first finish or gives up after ten seconds. It cannot show that there was
    // only one finish; for that a test calls settle afterwards and then compares the count with 1.
    bool waitForFinish()
    {
        return waitFor([this] { return finishes.load() > 0; }, 10000);
    }
};

// GoogleTest builds a new fixture for each test, so each starts with its own phone and its own
// host folder. The probes are locals of the test bodies and go away before these members do.
class TransferTest : public ::testing::Test
{
protected:
    TestPhone phone;
    TempDir host;
    // Asks the phone's transport for the item at a path relative to the storage. The tests write
    // the item before they ask for it, and pass no place for an error.
    ZVFilePtr phoneFile(const QString &relative) const
    {
        return phone.transport()->fileAtPath(TestPhone::phonePath(relative), nullptr);
    }
};

TEST_F(TransferTest, DownloadRunsEveryCallbackOnItsThreadInOrderAndFinishesOnce)
{
    // Large enough to take several steps of the copy.
    const QByteArray big = pattern(40 * 1024 * 1024 + 17, 'a');
    phone.write(QStringLiteral("Download/big.bin"), big);
    phone.write(QStringLiteral("Download/folder/one.txt"), "one");
    phone.write(QStringLiteral("Download/folder/deeper/two.txt"), "two");
    Probe probe;
    probe.download(phone.client(),
                   {phoneFile(QStringLiteral("Download/big.bin")), phoneFile(QStringLiteral("Download/folder"))},
                   host.path());
    // ASSERT rather than EXPECT, because the fields read below mean nothing until the finish has
    // come.
    ASSERT_TRUE(probe.waitForFinish());
    // Nothing arrives after the finish.
    settle();
    EXPECT_EQ(probe.finishes.load(), 1);
    EXPECT_FALSE(probe.error);
    EXPECT_FALSE(probe.stopped);

    // The split the callers rely on: the counts and the end arrive on the main thread, while the
    // callbacks made per item run on the transfer's own thread and must not touch anything bound
    // to the main thread.
    EXPECT_TRUE(probe.recorder.allOnMain(QStringLiteral("analysis")));
    EXPECT_TRUE(probe.recorder.allOnMain(QStringLiteral("finish")));
    EXPECT_TRUE(probe.recorder.noneOnMain(QStringLiteral("enumerate")));
    EXPECT_TRUE(probe.recorder.noneOnMain(QStringLiteral("pre")));
    EXPECT_TRUE(probe.recorder.noneOnMain(QStringLiteral("progress")));
    EXPECT_TRUE(probe.recorder.noneOnMain(QStringLiteral("post")));

    const QStringList events = probe.recorder.events();
    EXPECT_EQ(events.first(), QStringLiteral("enumerate"));
    EXPECT_EQ(events.last(), QStringLiteral("finish"));
    const int analysis = int(events.indexOf(QStringLiteral("analysis")));
    // The counts come after the last item was listed and before the first file is opened. Analysis
    // and pre run on different threads, so their order would vary from run to run if the copy did
    // not hold back until the counts were delivered.
    EXPECT_GT(analysis, int(events.lastIndexOf(QStringLiteral("enumerate"))));
    EXPECT_LT(analysis, int(events.indexOf(QStringLiteral("pre"))));
    // Three files: big.bin and the two inside the folder. The folders themselves get neither a pre
    // nor a post.
    EXPECT_EQ(probe.recorder.count(QStringLiteral("pre")), 3);
    EXPECT_EQ(probe.recorder.count(QStringLiteral("post")), 3);
    // The large file is reported in steps, not once.
    EXPECT_GE(probe.recorder.count(QStringLiteral("progress")), 5);

    EXPECT_EQ(probe.count, 3u);
    // 40 MiB and 17 bytes for the large file, plus 3 bytes each for "one" and "two": 41943057 + 6
    // = 41943063.
    EXPECT_EQ(probe.bytes, quint64(big.size() + 6));
    // The last progress reaches exactly the total that analysis announced, so a progress bar fed
    // by the two ends at its full length.
    EXPECT_EQ(probe.lastBytesDone, probe.bytes);
    EXPECT_EQ(testsupport::readFile(host.filePath(QStringLiteral("big.bin"))), big);
    EXPECT_EQ(testsupport::readFile(host.filePath(QStringLiteral("folder/deeper/two.txt"))), QByteArray("two"));
    // The items are copied in the order they were given, so the first post belongs to big.bin,
    // although it takes the longest.
    EXPECT_EQ(probe.postDevicePaths.first(), TestPhone::phonePath(QStringLiteral("Download/big.bin")));
    EXPECT_EQ(probe.postHostPaths.first(), host.filePath(QStringLiteral("big.bin")));
    EXPECT_FALSE(hasTemporaryFiles(host.path()));
}

TEST_F(TransferTest, DownloadKeepsThePhoneFilesModificationDate)
{
    const QString local = phone.write(QStringLiteral("Download/dated.txt"), "d");
    // Whole seconds, so the comparison at the end does not depend on how finely the file system
    // stores times.
    const QDateTime stamp(QDate(2015, 3, 4), QTime(5, 6, 7));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    // Closed before the download starts. Nothing was written through this handle, so closing it
    // leaves the time set above in place.
    file.close();
    Probe probe;
    probe.download(phone.client(), {phoneFile(QStringLiteral("Download/dated.txt"))}, host.path());
    ASSERT_TRUE(probe.waitForFinish());
    EXPECT_EQ(QFileInfo(host.filePath(QStringLiteral("dated.txt"))).lastModified(), stamp);
}

TEST_F(TransferTest, UploadRunsEveryCallbackOnItsThreadAndCountsTheFiles)
{
    // One picked file and one picked folder, so the test covers both kinds of item in a single
    // upload.
    const QString a = host.writeFile(QStringLiteral("a.jpg"), pattern(2 * 1024 * 1024, 'x'));
    host.writeFile(QStringLiteral("album/b.txt"), "bee");
    Probe probe;
    probe.upload(phone.client(), {a, host.filePath(QStringLiteral("album"))},
                 TestPhone::phonePath(QStringLiteral("DCIM/FromMac/")));
    ASSERT_TRUE(probe.waitForFinish());
    settle();
    EXPECT_EQ(probe.finishes.load(), 1);
    EXPECT_FALSE(probe.error);
    EXPECT_EQ(probe.uploadedCount, 2u);
    // Analysis counts files, not picked items or folders: the album counts through the one file
    // inside it. Here the count announced and the count copied agree, because nothing is skipped
    // or refused.
    EXPECT_EQ(probe.count, 2u);
    EXPECT_TRUE(probe.recorder.allOnMain(QStringLiteral("analysis")));
    EXPECT_TRUE(probe.recorder.allOnMain(QStringLiteral("finish")));
    EXPECT_TRUE(probe.recorder.noneOnMain(QStringLiteral("progress")));
    EXPECT_TRUE(probe.recorder.noneOnMain(QStringLiteral("post")));
    EXPECT_EQ(probe.recorder.events().last(), QStringLiteral("finish"));
    // The posts name the files inside a picked folder, not the folder itself, and follow the order
    // of the picked items.
    EXPECT_EQ(probe.postHostPaths, QStringList({a, host.filePath(QStringLiteral("album/b.txt"))}));
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("DCIM/FromMac/a.jpg"))), pattern(2 * 1024 * 1024, 'x'));
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("DCIM/FromMac/album/b.txt"))), QByteArray("bee"));
    EXPECT_FALSE(hasTemporaryFiles(phone.path()));
}

TEST_F(TransferTest, StoppingFromProgressLeavesNoPartialFileUnderTheFinalName)
{
    phone.write(QStringLiteral("Download/big.bin"), pattern(40 * 1024 * 1024, 'q'));
    phone.write(QStringLiteral("Download/after.txt"), "after");
    Probe probe;
    // Two steps of a 40 MiB file leave most of it uncopied, so the stop falls in the middle of the
    // file.
    probe.stopAtProgress = 2;
    probe.download(phone.client(),
                   {phoneFile(QStringLiteral("Download/big.bin")), phoneFile(QStringLiteral("Download/after.txt"))},
                   host.path());
    ASSERT_TRUE(probe.waitForFinish());
    settle();
    EXPECT_EQ(probe.finishes.load(), 1);
    EXPECT_TRUE(probe.stopped);
    // A stop asked for by the caller is told through the stopped flag and is not an error.
    EXPECT_FALSE(probe.error);
    // No progress call follows the one that answered false, so the refusal takes effect at that
    // step and not at the end of the file.
    EXPECT_EQ(probe.progressCalls.load(), 2);
    // One post, and it reports failure: the file cut short is still told, while after.txt was
    // never begun and gets no post at all.
    EXPECT_EQ(probe.postSuccess, QList<bool>{false});
    EXPECT_TRUE(filesBelow(host.path()).isEmpty()) << filesBelow(host.path()).join(QLatin1Char(',')).toStdString();

    Probe upload;
    // The same for an upload, with the very first progress call refusing.
    upload.stopAtProgress = 1;
    const QString big = host.writeFile(QStringLiteral("up.bin"), pattern(3 * 1024 * 1024, 'u'));
    upload.upload(phone.client(), {big}, TestPhone::phonePath(QStringLiteral("Documents")));
    ASSERT_TRUE(upload.waitForFinish());
    EXPECT_TRUE(upload.stopped);
    // The file that was cut short is not counted, so the finish's count is 0 even though some of
    // its bytes had been sent.
    EXPECT_EQ(upload.uploadedCount, 0u);
    EXPECT_FALSE(QFileInfo::exists(phone.local(QStringLiteral("Documents/up.bin"))));
    EXPECT_FALSE(hasTemporaryFiles(phone.path()));
}

TEST_F(TransferTest, StoppingWhileCountingCopiesNothing)
{
    phone.write(QStringLiteral("Download/folder/a.txt"), "a");
    phone.write(QStringLiteral("Download/folder/b.txt"), "b");
    Probe probe;
    // The folder holds two files, so a second enumerate call is certain to come, and the stop
    // falls while the items are still being listed.
    probe.stopAtEnumerate = 2;
    probe.download(phone.client(), {phoneFile(QStringLiteral("Download/folder"))}, host.path());
    ASSERT_TRUE(probe.waitForFinish());
    settle();
    EXPECT_EQ(probe.finishes.load(), 1);
    EXPECT_TRUE(probe.stopped);
    // Without a complete listing there are no counts to give, so analysis is left out and the
    // finish follows directly.
    EXPECT_EQ(probe.recorder.count(QStringLiteral("analysis")), 0);
    EXPECT_EQ(probe.recorder.count(QStringLiteral("pre")), 0);
    EXPECT_TRUE(filesBelow(host.path()).isEmpty());
}

struct ConflictCase
{
    // What the probe writes into the conflict's value.
    qint32 answer;
    const char *expectedOld; // content under the existing name afterwards
    const char *copyName;    // where a kept-both copy lands, or ""
    bool stopped;
    // Whether b.txt, which comes after the conflict and has none of its own, still arrives: true
    // unless the answer was to stop.
    bool secondCopied;
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base beside the one TransferTest already has.
class ConflictAnswerTest : public TransferTest, public ::testing::WithParamInterface<ConflictCase>
{
};

// a.txt exists on both sides with different content and b.txt only on the phone, so exactly one
// conflict arises and b.txt shows whether the transfer went on after the answer.
TEST_P(ConflictAnswerTest, DownloadFollowsTheAnswer)
{
    const ConflictCase c = GetParam();
    phone.write(QStringLiteral("Download/a.txt"), "new");
    phone.write(QStringLiteral("Download/b.txt"), "bee");
    host.writeFile(QStringLiteral("a.txt"), "old");
    Probe probe;
    probe.answer = c.answer;
    probe.download(phone.client(),
                   {phoneFile(QStringLiteral("Download/a.txt")), phoneFile(QStringLiteral("Download/b.txt"))},
                   host.path());
    ASSERT_TRUE(probe.waitForFinish());
    EXPECT_EQ(probe.finishes.load(), 1);
    EXPECT_FALSE(probe.error);
    EXPECT_EQ(probe.stopped, c.stopped);
    // ASSERT, because the first() calls below must not run on an empty list. One question is also
    // the right number: b.txt has nothing to collide with.
    ASSERT_EQ(probe.recorder.count(QStringLiteral("conflict")), 1);
    // The transfer runs on its own thread but the question is put on the main thread, where a
    // program can show a dialog; the transfer has to wait there for the answer.
    EXPECT_TRUE(probe.recorder.allOnMain(QStringLiteral("conflict")));
    EXPECT_EQ(probe.answersOnEntry, QList<qint32>{ZVConflictAnswerNone});
    // In a download the host path given to the conflict is the occupied target; in an upload it is
    // the source file.
    EXPECT_EQ(probe.conflictHostPaths.first(), host.filePath(QStringLiteral("a.txt")));
    EXPECT_EQ(testsupport::readFile(host.filePath(QStringLiteral("a.txt"))), QByteArray(c.expectedOld));
    // An empty copyName means that no second copy is expected, so there is nothing to read.
    if (*c.copyName) {
        EXPECT_EQ(testsupport::readFile(host.filePath(QString::fromUtf8(c.copyName))), QByteArray("new"));
    }
    EXPECT_EQ(QFileInfo::exists(host.filePath(QStringLiteral("b.txt"))), c.secondCopied);
    EXPECT_FALSE(hasTemporaryFiles(host.path()));
}

// The same table run in the other direction: here the phone holds "old" and the host sends "new",
// so the expected contents stay the same and only the side they are read from changes.
TEST_P(ConflictAnswerTest, UploadFollowsTheAnswer)
{
    const ConflictCase c = GetParam();
    phone.write(QStringLiteral("Documents/a.txt"), "old");
    const QString a = host.writeFile(QStringLiteral("a.txt"), "new");
    const QString b = host.writeFile(QStringLiteral("b.txt"), "bee");
    Probe probe;
    probe.answer = c.answer;
    probe.upload(phone.client(), {a, b}, TestPhone::phonePath(QStringLiteral("Documents")));
    ASSERT_TRUE(probe.waitForFinish());
    EXPECT_EQ(probe.finishes.load(), 1);
    EXPECT_FALSE(probe.error);
    EXPECT_EQ(probe.stopped, c.stopped);
    ASSERT_EQ(probe.recorder.count(QStringLiteral("conflict")), 1);
    EXPECT_TRUE(probe.recorder.allOnMain(QStringLiteral("conflict")));
    EXPECT_EQ(probe.conflictDevicePaths.first(), TestPhone::phonePath(QStringLiteral("Documents/a.txt")));
    EXPECT_EQ(probe.conflictHostPaths.first(), a);
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("Documents/a.txt"))), QByteArray(c.expectedOld));
    if (*c.copyName) {
        EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("Documents/") + QString::fromUtf8(c.copyName))),
                  QByteArray("new"));
    }
    EXPECT_EQ(QFileInfo::exists(phone.local(QStringLiteral("Documents/b.txt"))), c.secondCopied);
    // Looks through the whole phone folder and not just the target, so a temporary put elsewhere
    // on the phone is found as well.
    EXPECT_FALSE(hasTemporaryFiles(phone.path()));
}

// Each of the five answers runs both tests above. For Keep Both, a.txt still reads "old", "a
// (1).txt" reads "new" and b.txt is copied; for Stop, a.txt reads "old" and b.txt never arrives.
INSTANTIATE_TEST_SUITE_P(Answers, ConflictAnswerTest,
                         ::testing::Values(ConflictCase{ZVConflictAnswerReplace, "new", "", false, true},
                                           ConflictCase{ZVConflictAnswerKeepBoth, "old", "a (1).txt", false, true},
                                           ConflictCase{ZVConflictAnswerStop, "old", "", true, false},
                                           ConflictCase{ZVConflictAnswerSkip, "old", "", false, true},
                                           // An unanswered conflict never overwrites.
                                           ConflictCase{ZVConflictAnswerNone, "old", "", false, true}),
                         testsupport::CaseName());

// Both sides have a folder "pics" with a file x.txt in it. The answer given for the folder moves
// the whole incoming folder to a new name instead of merging the two.
TEST_F(TransferTest, KeepBothOfAFolderCopiesIntoANewFolder)
{
    phone.write(QStringLiteral("Download/pics/x.txt"), "x");
    host.writeFile(QStringLiteral("pics/x.txt"), "mine");
    Probe probe;
    probe.answer = ZVConflictAnswerKeepBoth;
    probe.download(phone.client(), {phoneFile(QStringLiteral("Download/pics"))}, host.path());
    ASSERT_TRUE(probe.waitForFinish());
    // Asked once, for the folder. The x.txt inside raises no second question, because its new
    // parent "pics (1)" is empty.
    EXPECT_EQ(probe.recorder.count(QStringLiteral("conflict")), 1);
    EXPECT_EQ(testsupport::readFile(host.filePath(QStringLiteral("pics/x.txt"))), QByteArray("mine"));
    EXPECT_EQ(testsupport::readFile(host.filePath(QStringLiteral("pics (1)/x.txt"))), QByteArray("x"));
}

// A link whose target has gone still holds its name: Keep Both passes over it
// instead of failing the copy at the final rename.
TEST_F(TransferTest, KeepBothPassesOverANameHeldByADanglingLink)
{
    phone.write(QStringLiteral("Download/a.txt"), "new");
    host.writeFile(QStringLiteral("a.txt"), "old");
    // gone.txt is never created, so the link points to nothing. QFileInfo::exists follows links
    // and answers false for such a name, so a search for a free name that relied on it alone would
    // take "a (1).txt" as free.
    ASSERT_TRUE(QFile::link(host.filePath(QStringLiteral("gone.txt")), host.filePath(QStringLiteral("a (1).txt"))));
    Probe probe;
    probe.answer = ZVConflictAnswerKeepBoth;
    probe.download(phone.client(), {phoneFile(QStringLiteral("Download/a.txt"))}, host.path());
    ASSERT_TRUE(probe.waitForFinish());
    EXPECT_FALSE(probe.error) << probe.error.description().toStdString();
    // "a.txt" is held by the old file and "a (1).txt" by the link, so the first free name is
    // number 2.
    EXPECT_EQ(testsupport::readFile(host.filePath(QStringLiteral("a (2).txt"))), QByteArray("new"));
    // The link is still a link, so the copy neither replaced it nor wrote through it to gone.txt.
    EXPECT_TRUE(QFileInfo(host.filePath(QStringLiteral("a (1).txt"))).isSymLink());
    EXPECT_EQ(testsupport::readFile(host.filePath(QStringLiteral("a.txt"))), QByteArray("old"));
}

TEST_F(TransferTest, ANameTooLongIsAskedWithFourAndSkipped)
{
    phone.write(QStringLiteral("Download/a.txt"), "a");
    Probe probe;
    // 90 characters of 3 bytes each and 4 bytes for ".txt" make 274, over the usual limit of 255
    // bytes for a name, although the text has only 94 characters: the limit is counted in bytes.
    const QString longName = QString(90, QChar(0x7167)) + QStringLiteral(".txt"); // 274 bytes
    probe.download(phone.client(), {phoneFile(QStringLiteral("Download/a.txt"))}, host.path(), longName);
    ASSERT_TRUE(probe.waitForFinish());
    // The question is still asked, but the value already holds the reason. The probe leaves it as
    // it is, and the file is skipped with a failed post while the transfer itself ends without an
    // error.
    EXPECT_EQ(probe.answersOnEntry, QList<qint32>{ZVConflictAnswerNameTooLong});
    EXPECT_FALSE(probe.error);
    EXPECT_FALSE(probe.stopped);
    EXPECT_EQ(probe.postSuccess, QList<bool>{false});
    EXPECT_TRUE(filesBelow(host.path()).isEmpty());
}

TEST_F(TransferTest, ANewNameAppliesToASingleItem)
{
    phone.write(QStringLiteral("Download/a.txt"), "a");
    Probe probe;
    probe.download(phone.client(), {phoneFile(QStringLiteral("Download/a.txt"))}, host.path(),
                   QStringLiteral("renamed.txt"));
    ASSERT_TRUE(probe.waitForFinish());
    EXPECT_EQ(testsupport::readFile(host.filePath(QStringLiteral("renamed.txt"))), QByteArray("a"));
}

TEST_F(TransferTest, RefusesNamesAndPathsThatLeaveTheirFolder)
{
    phone.write(QStringLiteral("Download/a.txt"), "a");
    for (const QString &name :
         {QStringLiteral(".."), QStringLiteral("../escape.txt"), QStringLiteral("a/b"), QStringLiteral(".")}) {
        // A new probe for each name, so that the count of finishes starts at 0 each time.
        Probe probe;
        probe.download(phone.client(), {phoneFile(QStringLiteral("Download/a.txt"))}, host.path(), name);
        ASSERT_TRUE(probe.waitForFinish());
        // Each name is refused as it stands, including "a/b", which would stay below the target
        // but is a path and not a single name.
        EXPECT_EQ(probe.error.code(), ZVDeviceError::InvalidName) << name.toStdString();
        EXPECT_EQ(probe.finishes.load(), 1);
    }
    // A phone path that climbs out of the storage is not read.
    Probe outside;
    // The three ".." undo "0", "emulated" and "storage", so the path resolves to /etc/hostname.
    // The file object is made directly from the text, without asking the phone for it, so the
    // transfer itself has to refuse the path.
    outside.download(phone.client(),
                     {ZVFile::fileWithPath(QStringLiteral("/storage/emulated/0/../../../etc/hostname"))}, host.path());
    ASSERT_TRUE(outside.waitForFinish());
    EXPECT_TRUE(outside.error);
    // An upload target outside the storage is refused.
    Probe up;
    // This target resolves to "/" by the same count.
    up.upload(phone.client(), {host.writeFile(QStringLiteral("u.txt"), "u")},
              QStringLiteral("/storage/emulated/0/../../.."));
    ASSERT_TRUE(up.waitForFinish());
    EXPECT_TRUE(up.error);
    // u.txt is the test's own source file, written into the host folder just above; nothing that
    // the refused downloads asked for has landed beside it.
    EXPECT_EQ(filesBelow(host.path()), QStringList{QStringLiteral("u.txt")});
}

struct FaultCase
{
    // The name under which the phone folder takes the fault.
    const char *fault;
    QVariant value;
    // The error code that each of the four operations must answer with.
    qint64 code;
};

class FaultTest : public TransferTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(FaultTest, EveryOperationAnswersTheFaultsErrorOnce)
{
    const FaultCase c = GetParam();
    phone.write(QStringLiteral("Download/a.txt"), "a");
    // Looked up before the fault is set, so the faulty phone is first met by the operations under
    // test and not by this lookup.
    const ZVFilePtr file = phoneFile(QStringLiteral("Download/a.txt"));
    phone.folder().setFault(QString::fromLatin1(c.fault), c.value);

    // The four operations are started one after the other without waiting, so they may overlap.
    // Their callbacks write into locals of this test, which is why the waits below cover all four
    // before anything is compared.
    Probe download;
    download.download(phone.client(), {file}, host.path());
    Probe upload;
    upload.upload(phone.client(), {host.writeFile(QStringLiteral("u.txt"), "u")},
                  TestPhone::phonePath(QStringLiteral("Documents")));
    std::atomic<int> deleteFinishes{0};
    Error deleteError;
    phone.client()
        .deleteZVFilesIsSyncSceneIsTrashNeedUpdateMediaLibraryWithAnalysisCallbackProgressCallbackAndFinishCallback(
            {file}, false, false, true, nullptr, nullptr, [&](const Error &error) {
                deleteError = error;
                ++deleteFinishes;
            });
    std::atomic<bool> libraryDone{false};
    Error libraryError;
    phone.client().fetchPhotoLibraryWithCallback([&](const ZVFileListMap &, const Error &error) {
        libraryError = error;
        // Set after the error, so that a waiter who sees it true finds libraryError already filled
        // in.
        libraryDone = true;
    });
    ASSERT_TRUE(download.waitForFinish());
    ASSERT_TRUE(upload.waitForFinish());
    ASSERT_TRUE(waitFor([&] { return deleteFinishes.load() > 0 && libraryDone.load(); }));
    // Gives a second finish of any of the operations the chance to arrive before the counts are
    // compared with 1.
    settle();
    EXPECT_EQ(download.error.code(), c.code);
    EXPECT_EQ(upload.error.code(), c.code);
    EXPECT_EQ(deleteError.code(), c.code);
    EXPECT_EQ(libraryError.code(), c.code);
    EXPECT_EQ(download.finishes.load(), 1);
    EXPECT_EQ(upload.finishes.load(), 1);
    EXPECT_EQ(deleteFinishes.load(), 1);
    // A failing phone is reported as an error, not as a stop; the two ways of ending are kept
    // apart.
    EXPECT_FALSE(download.stopped);
    // The delete met the same fault, so the file has to be still there, and the download left
    // nothing under its final name.
    EXPECT_TRUE(QFileInfo::exists(phone.local(QStringLiteral("Download/a.txt"))));
    EXPECT_FALSE(QFileInfo::exists(host.filePath(QStringLiteral("a.txt"))));
}

// A lost heartbeat is reported as a failed send, while the other two faults have codes of their
// own.
INSTANTIATE_TEST_SUITE_P(Faults, FaultTest,
                         ::testing::Values(FaultCase{"heartbeatLost", true, ZVDeviceError::SendFailure},
                                           FaultCase{"timeout", true, ZVDeviceError::TimeOut},
                                           FaultCase{"storageUnavailable", true, ZVDeviceError::StorageUnavailable}),
                         testsupport::CaseName());

TEST_F(TransferTest, APhoneUnpluggedMidFileEndsTheTransferWithSendFailure)
{
    phone.write(QStringLiteral("Download/slow.bin"), pattern(200 * 1024, 's'));
    // 200 KiB at 400 KiB per second take about half a second, so the file is still on its way when
    // the first progress call pulls the cable.
    phone.folder().setFault(QStringLiteral("slowTransferBytesPerSecond"), 400 * 1024);
    Probe probe;
    probe.onFirstProgress = [this] { phone.folder().setTransport(ZVPhoneFolder::TransportNone); };
    probe.download(phone.client(), {phoneFile(QStringLiteral("Download/slow.bin"))}, host.path());
    ASSERT_TRUE(probe.waitForFinish());
    settle();
    EXPECT_EQ(probe.finishes.load(), 1);
    EXPECT_EQ(probe.error.code(), ZVDeviceError::SendFailure);
    // The part that had already arrived is removed as well, under its temporary name as much as
    // under the final one.
    EXPECT_TRUE(filesBelow(host.path()).isEmpty());
}

TEST_F(TransferTest, CleanUpForQuitStopsARunningTransferWithOneFinish)
{
    phone.write(QStringLiteral("Download/slow.bin"), pattern(200 * 1024, 's'));
    phone.folder().setFault(QStringLiteral("slowTransferBytesPerSecond"), 400 * 1024);
    Probe probe;
    // Called from inside the progress callback, on the transfer's own thread. A clean-up that
    // waited there for this transfer to end would wait for itself, and the test would run into its
    // timeout.
    probe.onFirstProgress = [this] { phone.client().cleanUpForQuit(); };
    probe.download(phone.client(), {phoneFile(QStringLiteral("Download/slow.bin"))}, host.path());
    ASSERT_TRUE(probe.waitForFinish());
    settle();
    EXPECT_EQ(probe.finishes.load(), 1);
    // Quitting counts as a stop, just as if progress had answered false.
    EXPECT_TRUE(probe.stopped);
    EXPECT_TRUE(filesBelow(host.path()).isEmpty());
    // Later calls fail.
    Probe later;
    // The client stays closed after the clean-up: a new transfer does not start, but it still gets
    // its finish, with an error.
    later.download(phone.client(), {phoneFile(QStringLiteral("Download/slow.bin"))}, host.path());
    ASSERT_TRUE(later.waitForFinish());
    EXPECT_EQ(later.error.code(), ZVDeviceError::NotConnected);
}

TEST_F(TransferTest, DeleteReportsEachItemAndStopsWhenAsked)
{
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        phone.write(QStringLiteral("Documents/") + QString::fromLatin1(name), "x");
    // The folder is not empty, so deleting it has to take its content along.
    phone.write(QStringLiteral("Documents/folder/inner.txt"), "x");
    Recorder recorder;
    QStringList deleted;
    std::atomic<int> finishes{0};
    Error error;
    phone.client()
        .deleteZVFilesIsSyncSceneIsTrashNeedUpdateMediaLibraryWithAnalysisCallbackProgressCallbackAndFinishCallback(
            {phoneFile(QStringLiteral("Documents/a.txt")), phoneFile(QStringLiteral("Documents/folder")),
             phoneFile(QStringLiteral("Documents/b.txt")), phoneFile(QStringLiteral("Documents/c.txt"))},
            false, false, true,
            [&](quint64 count, quint64) { recorder.note(QStringLiteral("analysis %1").arg(count)); },
            [&](const ZVFilePtr &file, bool *stop) {
                recorder.note(QStringLiteral("progress"));
                // The third report sets the stop flag: after a.txt, folder and b.txt the size is
                // 3, so c.txt is left alone.
                deleted << file->name();
                *stop = deleted.size() == 3;
            },
            [&](const Error &e) {
                recorder.note(QStringLiteral("finish"));
                error = e;
                ++finishes;
            });
    ASSERT_TRUE(waitFor([&] { return finishes.load() > 0; }));
    settle();
    EXPECT_EQ(finishes.load(), 1);
    // Stopping a delete is not an error either.
    EXPECT_FALSE(error);
    // The count is part of the noted name, so this also pins the number: four picked items, with
    // the folder counted as one although it holds a file.
    EXPECT_TRUE(recorder.allOnMain(QStringLiteral("analysis 4")));
    EXPECT_TRUE(recorder.noneOnMain(QStringLiteral("progress")));
    EXPECT_TRUE(recorder.allOnMain(QStringLiteral("finish")));
    EXPECT_EQ(deleted, QStringList({QStringLiteral("a.txt"), QStringLiteral("folder"), QStringLiteral("b.txt")}));
    EXPECT_FALSE(QFileInfo::exists(phone.local(QStringLiteral("Documents/folder"))));
    EXPECT_TRUE(QFileInfo::exists(phone.local(QStringLiteral("Documents/c.txt"))));
}

TEST_F(TransferTest, DeleteRefusesSystemItems)
{
    // Creates the Android folder with content, so that the refusal can be checked by what is still
    // there afterwards.
    phone.write(QStringLiteral("Android/data/app/keep"), "k");
    Error error;
    std::atomic<int> finishes{0};
    phone.client()
        .deleteZVFilesIsSyncSceneIsTrashNeedUpdateMediaLibraryWithAnalysisCallbackProgressCallbackAndFinishCallback(
            {phoneFile(QStringLiteral("Android"))}, false, false, true, nullptr, nullptr, [&](const Error &e) {
                error = e;
                ++finishes;
            });
    ASSERT_TRUE(waitFor([&] { return finishes.load() > 0; }));
    // The refusal comes from the folder being a system item; the null analysis and progress
    // callbacks play no part in it.
    EXPECT_EQ(error.code(), ZVDeviceError::PermissionDenied);
    EXPECT_TRUE(QFileInfo::exists(phone.local(QStringLiteral("Android/data/app/keep"))));
}

TEST_F(TransferTest, UploadWritesNothingIntoASystemFolder)
{
    phone.write(QStringLiteral("Android/data/keep"), "k");
    host.writeFile(QStringLiteral("album/b.txt"), "bee");
    const QString a = host.writeFile(QStringLiteral("a.txt"), "a");
    // One target inside the system folder and the system folder itself; each is tried with a
    // single file and with a folder.
    for (const char *target : {"Android/data/", "Android/"}) {
        Probe probe;
        probe.upload(phone.client(), {a, host.filePath(QStringLiteral("album"))},
                     TestPhone::phonePath(QString::fromLatin1(target)));
        ASSERT_TRUE(probe.waitForFinish()) << target;
        EXPECT_EQ(probe.error.code(), ZVDeviceError::PermissionDenied) << target;
        EXPECT_EQ(probe.uploadedCount, 0u) << target;
    }
    // The two items for each of the two targets. The album is looked for as a folder, so even an
    // empty folder made before the refusal would show.
    for (const char *written : {"Android/data/a.txt", "Android/data/album", "Android/a.txt", "Android/album"})
        EXPECT_FALSE(QFileInfo::exists(phone.local(QString::fromLatin1(written)))) << written;
    EXPECT_TRUE(QFileInfo::exists(phone.local(QStringLiteral("Android/data/keep"))));
}

TEST_F(TransferTest, AlbumsDownloadIntoTheirOwnFolders)
{
    phone.writePhoto(QStringLiteral("DCIM/Camera/IMG_1.jpg"));
    phone.writePhoto(QStringLiteral("Pictures/Trip/t.jpg"));
    ZVFileList albums;
    std::atomic<bool> fetched{false};
    phone.client().fetchPhotoLibraryWithCallback([&](const ZVFileListMap &result, const Error &) {
        albums = result.value(QStringLiteral("albums"));
        fetched = true;
    });
    ASSERT_TRUE(waitFor([&] { return fetched.load(); }));
    // Each photo lies in a folder of its own, Camera and Trip, and each folder becomes one album.
    // ASSERT, because the rest of the test downloads this list.
    ASSERT_EQ(albums.size(), 2);
    std::atomic<int> finishes{0};
    Error error;
    quint64 count = 0;
    phone.client()
        .downloadAlbumsToHostPathWithDestinatePathCallbackWithAnalysisCallbackConflictCallbackProgressCallbackAndFinishCallback(
            albums, QUrl::fromLocalFile(host.path()),
            [&](const ZVFilePtr &album) {
                // Gives Trip a destination of its own. The empty string for the other album means
                // no choice was made, and it goes into a folder with the album's name below the
                // host path.
                return album->name() == QStringLiteral("Trip") ? host.filePath(QStringLiteral("Holidays/Trip 2016"))
                                                               : QString();
            },
            [&](quint64 c, quint64) { count = c; }, nullptr, nullptr,
            [&](const Error &e, bool) {
                error = e;
                ++finishes;
            });
    ASSERT_TRUE(waitFor([&] { return finishes.load() > 0; }));
    EXPECT_FALSE(error);
    EXPECT_EQ(count, 2u);
    // The path returned for Trip is the folder that receives the photos, with no further "Trip"
    // level below it, and the missing "Holidays" folder is made on the way.
    EXPECT_EQ(filesBelow(host.path()),
              QStringList({QStringLiteral("Camera/IMG_1.jpg"), QStringLiteral("Holidays/Trip 2016/t.jpg")}));
}

// ------------------------------------------------ hostile host folders

// Makes a link at linkPath that points to target (relative or absolute).
void makeLink(const QString &target, const QString &linkPath)
{
    // The target is stored as given and is resolved from the folder that holds the link: "." in
    // album/here means album itself. symlink does not check that the target exists.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(linkPath).constData()), 0);
}

// A file whose name is the given bytes, which need not be valid UTF-8; it
// removes itself, since the temporary folder's clean-up cannot name it.
class RawNamedFile
{
public:
    // The path is put together as bytes. A QString could not carry a byte such as 0xFF through to
    // the file system unchanged, so the file is made with the system calls instead of QFile.
    RawNamedFile(const QString &folder, const QByteArray &name, const QByteArray &content)
        : m_path(QFile::encodeName(folder) + '/' + name)
    {
        // O_EXCL makes the call fail if the name is already taken, so the object never adopts a
        // file that it did not create and would later delete.
        const int fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
        ::close(fd);
    }
    ~RawNamedFile() { ::unlink(m_path.constData()); }
    // A copy would hold the same path and its destructor would remove the file while the original
    // still needs it.
    RawNamedFile(const RawNamedFile &) = delete;
    RawNamedFile &operator=(const RawNamedFile &) = delete;

private:
    QByteArray m_path;
};

TEST_F(TransferTest, AFolderWithLinksToItselfUploadsOnceAndEnds)
{
    host.writeFile(QStringLiteral("album/a.txt"), "a");
    host.writeFile(QStringLiteral("album/inner/b.txt"), "b");
    // "here" and "again" both lead back to album, and "up" leads there from inner. A walk that
    // simply followed links would meet both loops again at each level, so the number of paths
    // would double each time and the listing would not end.
    makeLink(QStringLiteral("."), host.filePath(QStringLiteral("album/here")));
    makeLink(QStringLiteral("."), host.filePath(QStringLiteral("album/again")));
    makeLink(QStringLiteral(".."), host.filePath(QStringLiteral("album/inner/up")));
    Probe probe;
    probe.upload(phone.client(), {host.filePath(QStringLiteral("album"))},
                 TestPhone::phonePath(QStringLiteral("Documents")));
    ASSERT_TRUE(probe.waitForFinish());
    settle();
    EXPECT_FALSE(probe.error) << probe.error.description().toStdString();
    // The listing itself counts the two real files once; the repeats are not merely dropped later,
    // during the copy.
    EXPECT_EQ(probe.count, 2u);
    EXPECT_EQ(probe.uploadedCount, 2u);
    EXPECT_EQ(filesBelow(phone.local(QStringLiteral("Documents"))),
              QStringList({QStringLiteral("album/a.txt"), QStringLiteral("album/inner/b.txt")}));
}

// Two picked items where one lies inside the other are each copied whole:
// only within one item is a folder never entered twice.
TEST_F(TransferTest, AFolderPickedBesideItsParentIsCopiedAsItsOwnItemToo)
{
    host.writeFile(QStringLiteral("album/a.txt"), "a");
    host.writeFile(QStringLiteral("album/inner/b.txt"), "b");
    Probe probe;
    // The second item lies inside the first. It is copied under its own name next to the album, so
    // b.txt arrives twice, as album/inner/b.txt and as inner/b.txt.
    probe.upload(phone.client(), {host.filePath(QStringLiteral("album")), host.filePath(QStringLiteral("album/inner"))},
                 TestPhone::phonePath(QStringLiteral("Documents")));
    ASSERT_TRUE(probe.waitForFinish());
    EXPECT_FALSE(probe.error) << probe.error.description().toStdString();
    EXPECT_EQ(filesBelow(phone.local(QStringLiteral("Documents"))),
              QStringList(
                  {QStringLiteral("album/a.txt"), QStringLiteral("album/inner/b.txt"), QStringLiteral("inner/b.txt")}));
}

// A name that is not valid UTF-8 cannot be carried to the phone as text; it
// is refused by name while the rest is copied, and the transfer does not
// report plain success. A valid name that reads the same on screen is a
// different file and is copied as itself.
TEST_F(TransferTest, AnUndecodableNameIsRefusedByNameAndTheRestIsCopied)
{
    host.writeFile(QStringLiteral("mixed/good.txt"), "good");
    // The hex escape ends before the dot, because a dot is no hex digit, so the name holds the
    // single byte 0xFF. The object is a local of the test and removes its file before the fixture
    // cleans up the host folder.
    const RawNamedFile undecodable(host.filePath(QStringLiteral("mixed")), QByteArray("bad\xff.txt"), "raw");
    // U+FFFD is the character that decoders put in place of bytes they cannot read, so as text
    // this name looks the same as the one above, but it is valid UTF-8 and a separate file.
    host.writeFile(QStringLiteral("mixed/bad") + QChar(0xFFFD) + QStringLiteral(".txt"), "valid");
    Probe probe;
    probe.upload(phone.client(), {host.filePath(QStringLiteral("mixed"))},
                 TestPhone::phonePath(QStringLiteral("Documents")));
    ASSERT_TRUE(probe.waitForFinish());
    settle();
    EXPECT_EQ(probe.error.code(), ZVDeviceError::InvalidName);
    const QString named = probe.error.userInfo().value(Error::FilePathKey).toString();
    // Only the start is compared, since the rest of the real name has no exact form as text.
    EXPECT_TRUE(named.startsWith(host.filePath(QStringLiteral("mixed/bad")))) << named.toStdString();
    EXPECT_FALSE(probe.stopped);
    // good.txt and the valid look-alike; the refused file accounts for the one failed post below.
    // The finish carries the error even though both others were copied.
    EXPECT_EQ(probe.uploadedCount, 2u);
    EXPECT_EQ(probe.postSuccess.count(false), 1);
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("Documents/mixed/good.txt"))), QByteArray("good"));
    EXPECT_EQ(testsupport::readFile(
                  phone.local(QStringLiteral("Documents/mixed/bad") + QChar(0xFFFD) + QStringLiteral(".txt"))),
              QByteArray("valid"));
}

// A pipe has no end the listing could promise: picked by itself it is refused
// at once (reading it would wait for a writer for ever), and the others go on.
TEST_F(TransferTest, APipeAmongTheUploadsIsRefusedWithoutWaiting)
{
    // Opening a pipe for reading blocks until someone opens it for writing, and nobody does here.
    // If the upload tried it, waitForFinish would run out of time.
    const QString fifo = host.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString good = host.writeFile(QStringLiteral("good.txt"), "good");
    Probe probe;
    probe.upload(phone.client(), {fifo, good}, TestPhone::phonePath(QStringLiteral("Documents")));
    ASSERT_TRUE(probe.waitForFinish());
    settle();
    EXPECT_EQ(probe.error.code(), ZVDeviceError::Unsupported);
    EXPECT_EQ(probe.error.userInfo().value(Error::FilePathKey).toString(), fifo);
    EXPECT_EQ(probe.uploadedCount, 1u);
    // In the order of the picked items: the pipe fails first, and good.txt still follows it.
    EXPECT_EQ(probe.postSuccess, QList<bool>({false, true}));
    EXPECT_EQ(filesBelow(phone.local(QStringLiteral("Documents"))), QStringList{QStringLiteral("good.txt")});
}

// An item that keeps streaming past the size it was listed with (a file still
// being written on the phone; a link to /dev/zero is no longer reachable at
// all) is read no further than the listed size and its margin, then left out
// with its error; the copy of the others goes on and no temporary stays.
TEST_F(TransferTest, AnEndlessItemStopsAtItsListedSizeAndMargin)
{
    phone.write(QStringLiteral("Download/a.txt"), "a");
    // Empty when it is listed, so readLimit(0) is all that may be read of it.
    phone.write(QStringLiteral("Download/growing.bin"), QByteArray());
    phone.write(QStringLiteral("Download/z.txt"), "z");
    Probe probe;
    // It grows well past its margin once it has been measured, just before
    // it is read.
    const qint64 grown = ZVTransfer::readLimit(0) * 4;
    // The path of the same file on the host's disk, so that the callback can make it grow without
    // going through the phone client.
    const QString growingPath = phone.local(QStringLiteral("Download/growing.bin"));
    probe.onPre = [&](const QString &name) {
        // The callback also runs for a.txt and z.txt, which must stay as they are.
        if (name != QStringLiteral("growing.bin"))
            return;
        // The file object closes at the end of the callback, so the added bytes are in the file
        // before the transfer opens it.
        QFile growing(growingPath);
        if (growing.open(QIODevice::Append))
            growing.write(QByteArray(int(grown), 'g'));
    };
    probe.download(phone.client(), {phoneFile(QStringLiteral("Download"))}, host.path());
    ASSERT_TRUE(probe.waitForFinish());
    settle();
    ASSERT_TRUE(probe.error);
    EXPECT_FALSE(probe.stopped);
    // The 2 stands for a.txt and z.txt with one byte each, the 1 for a single byte past the limit,
    // which is enough to notice that the item goes on. The file had grown to four times the limit,
    // so an unbounded read would go far beyond this.
    EXPECT_LE(probe.lastBytesDone, quint64(ZVTransfer::readLimit(0) + 1 + 2));
    EXPECT_EQ(filesBelow(host.path()),
              QStringList({QStringLiteral("Download/a.txt"), QStringLiteral("Download/z.txt")}));
    EXPECT_FALSE(hasTemporaryFiles(host.path()));
}

// ------------------------------------------------ Keep Both on long names

struct LongNameCase
{
    const char *label;
    QString held;      // the name held on both sides; at most 255 bytes
    QString copyStart; // what the kept copy's name starts with
    QString copyEnd;   // and ends with
};

class KeepBothLongNameTest : public TransferTest, public ::testing::WithParamInterface<LongNameCase>
{
};

// "name (1)" of a name near the limit would not fit: the stem gives up its
// end, at a character's edge, and the extension stays; the rest goes on.
TEST_P(KeepBothLongNameTest, TheKeptCopyGetsANameThatFits)
{
    const LongNameCase c = GetParam();
    // Checks the test's own data: a longer name could not be created on either side.
    ASSERT_LE(c.held.toUtf8().size(), 255);
    phone.write(QStringLiteral("Download/") + c.held, "new");
    phone.write(QStringLiteral("Download/zz.txt"), "zz");
    host.writeFile(c.held, "old");
    Probe probe;
    probe.answer = ZVConflictAnswerKeepBoth;
    probe.download(phone.client(),
                   {phoneFile(QStringLiteral("Download/") + c.held), phoneFile(QStringLiteral("Download/zz.txt"))},
                   host.path());
    ASSERT_TRUE(probe.waitForFinish());
    EXPECT_FALSE(probe.error) << probe.error.description().toStdString();
    EXPECT_EQ(probe.postSuccess, QList<bool>({true, true}));
    EXPECT_EQ(testsupport::readFile(host.filePath(c.held)), QByteArray("old"));
    EXPECT_EQ(testsupport::readFile(host.filePath(QStringLiteral("zz.txt"))), QByteArray("zz"));
    // The copy's name is found by taking away the two names that are known, so the check of its
    // length and ends does not rest on a name the test worked out itself.
    QStringList copies = filesBelow(host.path());
    copies.removeAll(c.held);
    copies.removeAll(QStringLiteral("zz.txt"));
    ASSERT_EQ(copies.size(), 1);
    const QString copy = copies.first();
    EXPECT_LE(copy.toUtf8().size(), 255);
    // U+FFFD would show that a character was cut in the middle and its remaining bytes decoded
    // badly.
    EXPECT_FALSE(copy.contains(QChar(0xFFFD)));
    EXPECT_TRUE(copy.startsWith(c.copyStart)) << copy.toStdString();
    EXPECT_TRUE(copy.endsWith(c.copyEnd)) << copy.toStdString();
    EXPECT_EQ(testsupport::readFile(host.filePath(copy)), QByteArray("new"));
}

// " (1)" needs 4 bytes of the 255. With ".txt" the stem has 255 - 4 - 4 = 247 left: 247 letters,
// or 82 characters of 3 bytes (246), giving 254 in all. With ".jpeg" it has 246, which holds 61
// characters of 4 bytes (244), giving 253. With no extension it has 251.
INSTANTIATE_TEST_SUITE_P(
    Names, KeepBothLongNameTest,
    ::testing::Values(
        LongNameCase{"Ascii254", QString(250, QLatin1Char('a')) + QStringLiteral(".txt"),
                     QString(247, QLatin1Char('a')), QStringLiteral("a (1).txt")},
        // 3-byte characters: cut by whole characters, so 254 bytes at most.
        LongNameCase{"ThreeByteCharacters", QString(83, QChar(0x7167)) + QStringLiteral(".txt"),
                     QString(82, QChar(0x7167)), QChar(0x7167) + QStringLiteral(" (1).txt")},
        // 4-byte characters (surrogate pairs in the text) are never split.
        LongNameCase{"FourByteCharacters",
                     QString::fromUcs4(std::u32string(62, U'\U0001F600').c_str(), 62) + QStringLiteral(".jpeg"),
                     QString::fromUcs4(std::u32string(61, U'\U0001F600').c_str(), 61), QStringLiteral(" (1).jpeg")},
        LongNameCase{"NoExtension255", QString(255, QLatin1Char('n')), QString(251, QLatin1Char('n')),
                     QStringLiteral("n (1)")}),
    testsupport::CaseName());

TEST_F(TransferTest, KeepBothOnALongNameFitsOnThePhoneToo)
{
    // 254 bytes, which would become 258 with " (1)" added; the stem is cut from 250 to 247 letters
    // and the new name is exactly 255 bytes long.
    const QString name = QString(250, QLatin1Char('p')) + QStringLiteral(".txt");
    phone.write(QStringLiteral("Documents/") + name, "old");
    const QString mine = host.writeFile(name, "new");
    Probe probe;
    probe.answer = ZVConflictAnswerKeepBoth;
    probe.upload(phone.client(), {mine}, TestPhone::phonePath(QStringLiteral("Documents")));
    ASSERT_TRUE(probe.waitForFinish());
    EXPECT_FALSE(probe.error) << probe.error.description().toStdString();
    EXPECT_EQ(probe.uploadedCount, 1u);
    EXPECT_EQ(testsupport::readFile(phone.local(QStringLiteral("Documents/") + QString(247, QLatin1Char('p')) +
                                                QStringLiteral(" (1).txt"))),
              QByteArray("new"));
}

// ------------------------------------------------ temporaries left behind

// Writes a file with a modification time ageSeconds ago.
QString writeAged(const QString &path, qint64 ageSeconds)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("partial");
    EXPECT_TRUE(file.flush()); // a later flush would make it new again
    // Set after the flush and with nothing left to write, so closing the file does not renew the
    // time. The negative seconds put it in the past; 0 gives the present moment.
    EXPECT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    return path;
}

// A temporary of a killed transfer, with the given age.
QString leaveTemporary(const QString &folder, const char *uuid, qint64 ageSeconds)
{
    // Joins the temporaries' prefix and the given id, which together form the name that the
    // clean-up recognises.
    return writeAged(folder + QStringLiteral("/.zvpart-") + QString::fromLatin1(uuid), ageSeconds);
}

TEST_F(TransferTest, TemporariesADayOldGoWhenTheirFolderIsNextWritten)
{
    const char *oldId = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    const char *freshId = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";
    // A download writes the host folder; an upload writes the phone's.
    const QString hostStale = leaveTemporary(host.path(), oldId, 2 * 24 * 3600);
    // An hour old: it could belong to a transfer that is still running, so it has to stay.
    const QString hostFresh = leaveTemporary(host.path(), freshId, 3600);
    // Not our pattern: a user's file that merely starts the same way.
    const QString notOurs = writeAged(host.filePath(QStringLiteral(".zvpart-notes")), 3 * 24 * 3600);
    // Makes sure the Documents folder is there before the temporaries are written straight into
    // it.
    phone.write(QStringLiteral("Documents/keep.txt"), "k");
    // 25 hours, just past the limit of one day, while the host's stale file is two days old.
    const QString phoneStale = leaveTemporary(phone.local(QStringLiteral("Documents")), oldId, 25 * 3600);
    const QString phoneFresh = leaveTemporary(phone.local(QStringLiteral("Documents")), freshId, 0);
    phone.write(QStringLiteral("Download/a.txt"), "a");

    Probe download;
    download.download(phone.client(), {phoneFile(QStringLiteral("Download/a.txt"))}, host.path());
    ASSERT_TRUE(download.waitForFinish());
    Probe upload;
    upload.upload(phone.client(), {host.writeFile(QStringLiteral("up/u.txt"), "u")},
                  TestPhone::phonePath(QStringLiteral("Documents")));
    ASSERT_TRUE(upload.waitForFinish());
    EXPECT_FALSE(download.error);
    EXPECT_FALSE(upload.error);
    // Each side is cleaned by the transfer that wrote into its folder: the host's by the download
    // and the phone's by the upload.
    EXPECT_FALSE(QFileInfo::exists(hostStale));
    EXPECT_FALSE(QFileInfo::exists(phoneStale));
    EXPECT_TRUE(QFileInfo::exists(hostFresh));
    EXPECT_TRUE(QFileInfo::exists(phoneFresh));
    // Three days old and thus well past the limit; its name alone keeps it, since what follows the
    // prefix is not an id.
    EXPECT_TRUE(QFileInfo::exists(notOurs));
}

// A phone at which another transfer makes each new folder at the moment this
// one does: this one's make comes second and is told the folder exists.
class FolderMadeMeanwhilePhone : public ZVSimulatedPhone
{
public:
    using ZVSimulatedPhone::ZVSimulatedPhone;
    bool makeDirectory(const QString &path, Error *error) override
    {
        // Plays the other transfer. Its result is dropped, and the call below then finds the
        // folder already standing, so the caller gets the answer of the one who came second.
        ZVSimulatedPhone::makeDirectory(path, nullptr);
        return ZVSimulatedPhone::makeDirectory(path, error);
    }
};

// Transfers run side by side (a photo sync sends several photos at once); two
// into one new folder both find it missing and both make it. The one told
// that it exists copies into the folder that stands there.
TEST(TransferFolderRaceTest, AFolderMadeMeanwhileByAnotherTransferTakesTheUpload)
{
    TempDir phones;
    TempDir host;
    const QString folder = testsupport::SimulatedPhone::createFolder(phones.path(), QStringLiteral("phone"), {});
    const auto phone = std::make_shared<FolderMadeMeanwhilePhone>(folder);
    // The same photo is picked by itself and again through its album, so the upload has to make
    // both Burst and Burst/album, and each of them meets the race.
    const QString photo = host.writeFile(QStringLiteral("album/a.jpg"), pattern(4096, 'a'));

    Error finished;
    bool ended = false;
    ZVTransfer::UploadRequest request;
    request.hostPaths = {photo, host.filePath(QStringLiteral("album"))};
    request.targetFolder = TestPhone::phonePath(QStringLiteral("DCIM/Burst/"));
    request.finish = [&](const Error &error, quint64, bool) {
        finished = error;
        // Set last, since the wait below returns as soon as it is true and the error is read right
        // after.
        ended = true;
    };
    // Runs the transfer directly on the altered phone instead of through a client. The request's
    // other callbacks stay unset, because only the end and the files matter here.
    ZVTransfer::runUpload(phone, std::make_shared<ZVOperation>(), request);
    ASSERT_TRUE(waitFor([&] { return ended; }, 10000));
    EXPECT_FALSE(finished) << finished.description().toStdString();
    // Where the phone's storage lies on the host's disk, so the results are read as plain files
    // and not through the phone that is being tested.
    const QString storage = ZVPhoneFolder(folder).storagePath();
    EXPECT_EQ(testsupport::readFile(storage + QStringLiteral("/DCIM/Burst/a.jpg")), pattern(4096, 'a'));
    EXPECT_EQ(testsupport::readFile(storage + QStringLiteral("/DCIM/Burst/album/a.jpg")), pattern(4096, 'a'));
}

} // namespace
