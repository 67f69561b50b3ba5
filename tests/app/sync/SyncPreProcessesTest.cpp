// The pre-processes of a sync run, each started as the first process of its
// own chain, on the real computer library in the temporary home, its
// metadata database and simulated phones: the start announcement, whether
// metadata takes part, the newest stored record, real time off, and the
// listings of both sides with their failures.

#include "SyncDeviceTestSupport.h"
#include "SyncRecordTestSupport.h"
#include "support/CaseName.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncPreProcesses.h"

#include "platform/NotificationCenter.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVGenericDevice.h"
#include "zorviacore/ZVImageAlbum.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <gtest/gtest.h>

using namespace syncrecordtest;
using namespace syncdevicetest;

namespace {

// Runs the process alone and waits for its chain to end; answers whether the
// end came, and how often its completion and end block ran.
struct ChainRun
{
    // Counted rather than flagged, so a completion or an end block that runs twice shows up as 2
    // in the tests that expect 1.
    int completions = 0;
    int ends = 0;
    // Stays true when no completion ran at all, so it says something only together with a
    // completions count of at least 1.
    bool completionOnMainThread = true;
};

// Installs its own completion on the process, starts it with an end block that counts, and returns
// a copy of the counters once the end came or the timeout passed. A timeout is recorded as a test
// failure but does not stop the caller, which then sees ends at 0.
ChainRun runProcess(const ZVSyncProcessPtr &process, int timeoutMs = 10000)
{
    // Shared with both blocks because this function can return on a timeout while the process is
    // still running; a block that fires later then writes to live counters instead of a dead stack
    // frame.
    auto run = std::make_shared<ChainRun>();
    process->setCompletion([run](ZVSyncProcess *) {
        ++run->completions;
        // Joined with the earlier value, so one completion off the main thread leaves the flag
        // false even if a later one comes on it.
        run->completionOnMainThread = run->completionOnMainThread && QThread::currentThread() == qApp->thread();
    });
    process->execOperationWithEnd([run] { ++run->ends; });
    EXPECT_TRUE(testsupport::waitFor([run] { return run->ends > 0; }, timeoutMs));
    // Events still queued when the end came are run before the counters are copied, so that a
    // second completion or end waiting there is counted too.
    EXPECT_TRUE(testsupport::runQueuedEvents());
    return *run;
}

// --- Start announcement -------------------------------------------------------

TEST(SyncNotifyBeginTest, TheItemIsMarkedRunningAndTheStartIsPostedOnTheMainThread)
{
    // Two plain devices are enough here: the item only has to be marked and handed on, and no
    // phone or library is touched by the test itself.
    ZVSyncDevice mac(QStringLiteral("Mac"));
    ZVSyncDevice phone(QStringLiteral("phone-1"));
    const auto item = ZVSyncEqualItem::itemWithDevice1Device2FileType(&mac, &phone, 1);
    auto process = std::make_shared<ZVSyncNotifyBeginProcess>();
    process->setItem(item);

    QObject observer;
    QList<platform::Notification> posted;
    bool postedOnMainThread = false;
    // The observer has to be registered before the process starts, since the announcement is
    // posted during the run and is not looked for afterwards.
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, ZVSyncSyncStartNotification, nullptr, [&](const platform::Notification &notification) {
            // The thread is noted inside the handler, the one place where the posting thread can
            // be seen; by the time of the checks the test is back on its own thread.
            postedOnMainThread = QThread::currentThread() == qApp->thread();
            posted.append(notification);
        });

    const ChainRun run = runProcess(process);
    // Fatal on purpose: the checks below take the first element, which an empty list does not
    // have.
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(postedOnMainThread);
    EXPECT_EQ(posted.first().object.data(), process.get());
    // The item travels twice under the same key, in the notification for observers and in the
    // process's result, and both must hold the very same item pointer and not an equal one.
    EXPECT_EQ(posted.first().userInfo.value(ZVSyncSyncItemUserInfoKey).value<ZVSyncItemPtr>(), item);
    EXPECT_EQ(process->resultUserInfo().value(ZVSyncSyncItemUserInfoKey).value<ZVSyncItemPtr>(), item);
    EXPECT_TRUE(ZVSynchManager::sharedManager()->isSyncIngForItem(item));
    EXPECT_FALSE(process->resultError());
    EXPECT_EQ(run.completions, 1);
    // The running mark is kept by the shared manager and not by the process, so it would outlast
    // this test unless it is taken off here.
    ZVSynchManager::sharedManager()->unMarkSyncIngForItem(item);
}

TEST(SyncNotifyBeginTest, WithoutAnItemNothingIsPostedAndTheUnknownErrorEndsTheChain)
{
    // No setItem call: the missing item is the case under test. The chain must still end, which
    // runProcess checks, with an error that carries a code but no user info.
    auto process = std::make_shared<ZVSyncNotifyBeginProcess>();
    QObject observer;
    int posts = 0;
    platform::NotificationCenter::defaultCenter().addObserver(&observer, ZVSyncSyncStartNotification, nullptr,
                                                              [&](const platform::Notification &) { ++posts; });
    runProcess(process);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(process->resultError().code(), -1000);
    EXPECT_TRUE(process->resultError().userInfo().isEmpty());
    // An empty result keeps a reader of the user info from finding an item key without an item
    // behind it.
    EXPECT_TRUE(process->resultUserInfo().isEmpty());
}

// --- Metadata allowed ----------------------------------------------------------

struct AllowCase
{
    const char *name;
    const char *version; // the phone's app version; null: no phone bound
    // Puts the phone on side 1 or side 2 of the item, because the process has to find it on
    // either.
    bool phoneFirst;
    bool allowed;
};

class SyncAllowMetaDataTest : public ::testing::TestWithParam<AllowCase>
{
};

// Binds a phone only if the case has a version, builds the item in the order the case asks for and
// reads resultAllow after the run. A refusal is an ordinary answer: resultError stays empty for
// allowed and refused cases alike.
TEST_P(SyncAllowMetaDataTest, MetadataTakesPartWhenTheItemsPhoneCanSyncIt)
{
    const AllowCase &c = GetParam();
    // Declared outside the branch so that the phone stays bound until the process has run; inside
    // it, the phone would be gone before the item is even built.
    std::unique_ptr<BoundPhone> bound;
    if (c.version) {
        testsupport::SimulatedPhoneOptions options;
        // The version belongs to the phone's identity and must be in the options before the phone
        // is made from them.
        options.identity.insert(QStringLiteral("orvelloVersion"), QString::fromLatin1(c.version));
        bound = std::make_unique<BoundPhone>(options);
    }
    ZVSyncDevice *mac = ZVSyncMacDevice::sharedInstance();
    ZVSyncDevice *phone = ZVSyncPhoneDevice::sharedInstance();
    auto process = std::make_shared<ZVSyncCheckAllowSyncMetaDataProcess>();
    process->setItem(c.phoneFirst ? ZVSyncEqualItem::itemWithDevice1Device2FileType(phone, mac, 1)
                                  : ZVSyncEqualItem::itemWithDevice1Device2FileType(mac, phone, 1));
    const ChainRun run = runProcess(process);
    EXPECT_EQ(process->resultAllow(), c.allowed);
    EXPECT_FALSE(process->resultError());
    EXPECT_EQ(run.completions, 1);
}

// The cases sit on both sides of the limit: 4.1.0 is allowed and 4.0.9 is not. 10.0.1 guards the
// way versions are compared: as text it would sort before 4.1.0, because "1" comes before "4", and
// be refused, while by its numbers it is newer and allowed.
INSTANTIATE_TEST_SUITE_P(Cases, SyncAllowMetaDataTest,
                         ::testing::Values(AllowCase{"CurrentApp", "4.1.0", false, true},
                                           AllowCase{"NewerAppPhoneFirst", "10.0.1", true, true},
                                           AllowCase{"OlderApp", "4.0.9", false, false},
                                           AllowCase{"NoPhoneBound", nullptr, false, false}),
                         testsupport::CaseName());

TEST(SyncAllowMetaDataOtherTest, AnItemWithoutAPhoneOrWithoutAnItemNeverAllows)
{
    testsupport::SimulatedPhoneOptions options;
    // Version 9.0 lies above the allowed 4.1.0, so a refusal below comes from the item and not
    // from the phone's version.
    options.identity.insert(QStringLiteral("orvelloVersion"), QStringLiteral("9.0"));
    BoundPhone bound(options);
    ZVSyncDevice other(QStringLiteral("other"));
    auto noPhone = std::make_shared<ZVSyncCheckAllowSyncMetaDataProcess>();
    // The phone is bound but is no side of this item. The process must look at the item's own
    // devices and not at whichever phone happens to be connected.
    noPhone->setItem(ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), &other, 1));
    runProcess(noPhone);
    EXPECT_FALSE(noPhone->resultAllow());

    // Without an item the answer is false and not an error, so the chain can go on without
    // metadata.
    auto noItem = std::make_shared<ZVSyncCheckAllowSyncMetaDataProcess>();
    runProcess(noItem);
    EXPECT_FALSE(noItem->resultAllow());
    EXPECT_FALSE(noItem->resultError());
}

// --- The newest stored record ------------------------------------------------

class SyncLastRecordTest : public ::testing::Test
{
protected:
    // Holds what one call of the reader's completion delivered. With called false the other fields
    // are just defaults, which look like the answer for "no record".
    struct Answer
    {
        bool called = false;
        bool onMainThread = false;
        ZVSyncSessionPtr session;
        QString path;
        platform::Error error;
    };

    // Asks the reader and waits for its answer.
    Answer read(const ZVSyncItemPtr &item)
    {
        // Shared with the completion for the same reason as in runProcess: the answer may come
        // after this function has given up waiting.
        auto answer = std::make_shared<Answer>();
        // The reader is a temporary that is destroyed at the end of this statement, before the
        // wait begins, so its answer must not depend on the reader object still being there.
        ZVSyncGetLastSessionProcess().getLastSessionWithItemCompletion(
            item, [answer](const ZVSyncSessionPtr &session, const QString &path, const platform::Error &error) {
                answer->called = true;
                answer->onMainThread = QThread::currentThread() == qApp->thread();
                answer->session = session;
                answer->path = path;
                answer->error = error;
            });
        EXPECT_TRUE(testsupport::waitFor([answer] { return answer->called; }));
        return *answer;
    }

    // Built in UTC, so record times do not depend on the time zone of the machine running the
    // tests.
    static QDateTime at(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); }

    // Members are initialised in this order, so the phone is already bound when photoItem() builds
    // the item, and it is unbound only after the item is gone.
    BoundPhone bound;
    ZVSyncItemPtr item = photoItem();
};

TEST_F(SyncLastRecordTest, WithoutATrackFolderThereIsNoRecordAndTheAnswerComesAtOnce)
{
    bool called = false;
    // Starts as a real session so that the null found at the end proves the completion assigned
    // it.
    ZVSyncSessionPtr session = std::make_shared<ZVSyncSession>();
    // The completion may capture locals by reference because it has to run inside this call. The
    // same capture would dangle if the answer came later, which is why read() uses a shared object
    // instead.
    ZVSyncGetLastSessionProcess().getLastSessionWithItemCompletion(
        item, [&](const ZVSyncSessionPtr &answer, const QString &path, const platform::Error &error) {
            called = true;
            session = answer;
            EXPECT_TRUE(path.isEmpty());
            EXPECT_FALSE(error);
        });
    // Nothing is waited for between the call and this check, so an answer that was merely queued
    // would fail it.
    EXPECT_TRUE(called) << "answered within the call";
    EXPECT_EQ(session, nullptr);
}

TEST_F(SyncLastRecordTest, TheGreatestNumberIsTheNewestRecordNotTheLastInTextOrder)
{
    // Start times and file names are set so that number order and text order disagree: as text
    // "1000" sorts before "99", while as a number it is the greatest.
    writeRecord(item, at(99), {}, {file(QStringLiteral("/ROOT__DIR/DCIM/old.jpg"))});
    writeRecordFile(item, QStringLiteral("100"),
                    recordBytes(at(100), {}, {file(QStringLiteral("/ROOT__DIR/DCIM/mid.jpg"))}, {}));
    const QString newest = writeRecordFile(
        item, QStringLiteral("1000"),
        recordBytes(at(1000), at(1010), {file(QStringLiteral("/ROOT__DIR/DCIM/New.jpg"))},
                    {file(QStringLiteral("/ROOT__DIR/DCIM/New.jpg")), file(QStringLiteral("/SDCARD__DIR/b.jpg"))}));
    // A name that is no number sorts last as text and holds the latest start time of all, 5000.
    // Picking it would mean the reader goes by text order or by the contents instead of by the
    // number.
    writeRecordFile(item, QStringLiteral("notes"), recordBytes(at(5000), {}, {}, {}));

    const Answer answer = read(item);
    EXPECT_TRUE(answer.onMainThread);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.path, newest);
    ASSERT_TRUE(answer.session);
    EXPECT_EQ(answer.session->startTime(), at(1000));
    // Keys are lower case behind the root marker, which keeps its capitals:
    // /ROOT__DIR/DCIM/New.jpg is found under /ROOT__DIR/dcim/new.jpg.
    EXPECT_EQ(answer.session->filesDict1AfterSync()->keys(), texts({"/ROOT__DIR/dcim/new.jpg"}));
    // Side 1 was written with one file and side 2 with two, so swapped sides would show in these
    // sizes.
    EXPECT_EQ(answer.session->filesDict2AfterSync()->size(), 2);
}

TEST_F(SyncLastRecordTest, ARecordThatCannotBeReadBackIsPassedOverForTheOneBeforeIt)
{
    // Going down from the greatest number, the reader meets 500, 400 and 300, each damaged in
    // another way, before it reaches 200. None of the three may stop the search or turn into an
    // error.
    const QString readable = writeRecord(item, at(200), {}, {file(QStringLiteral("/ROOT__DIR/DCIM/kept.jpg"))});
    writeRecordFile(item, QStringLiteral("300"), QByteArray("not a record at all"));
    writeRecordFile(item, QStringLiteral("400"), QByteArray());
    // The first half of a sound record: its beginning is intact, so a check of the beginning alone
    // would accept it and lose the files behind the cut.
    const QByteArray whole = recordBytes(at(500), {}, {file(QStringLiteral("/ROOT__DIR/DCIM/cut.jpg"))}, {});
    writeRecordFile(item, QStringLiteral("500"), whole.left(whole.size() / 2));

    const Answer answer = read(item);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.path, readable);
    ASSERT_TRUE(answer.session);
    EXPECT_EQ(answer.session->filesDict1AfterSync()->keys(), texts({"/ROOT__DIR/dcim/kept.jpg"}));
}

TEST_F(SyncLastRecordTest, ALargeRecordIsReadWholeFromItsFileEveryFieldOfEveryFile)
{
    // Enough files that the reader lets go of the bytes it has read many
    // times over on each side, and reads some of them again afterwards.
    constexpr int Files = 20000;
    // Both lists are kept after writing, as the expected values for the comparison at the end.
    ZVSyncFileList computer;
    ZVSyncFileList phone;
    for (int i = 0; i < Files; ++i) {
        // Padded to five digits, so file 7 is IMG_00007.jpg.
        const QString uniPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        // Gives each file a checksum of its own in 32 upper-case hex digits: for i = 1 the value
        // 7919 becomes 1EEF behind 28 zeros. A checksum read from a neighbour's place would
        // therefore be noticed.
        const QString checksum = QStringLiteral("%1").arg(i * 7919, 32, 16, QLatin1Char('0')).toUpper();
        computer.append(file(uniPath, checksum));
        const ZVSyncFilePtr onPhone = file(uniPath, checksum);
        // The number is not padded here, so file 7 has IMG_7.jpg as its phone path but
        // IMG_00007.jpg in its uni path, and the two fields cannot be mistaken for each other.
        onPhone->setRemoteAbsPath(QStringLiteral("/storage/emulated/0/DCIM/Camera/IMG_%1.jpg").arg(i));
        // Sizes run from 1000 to 20999, each used once, so a size taken from another file does not
        // match.
        onPhone->setSize(1000 + i);
        phone.append(onPhone);
    }
    const QString path = writeRecord(item, at(900), at(960), computer, phone);

    const Answer answer = read(item);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.path, path);
    ASSERT_TRUE(answer.session);
    // References into the maps the session holds, to avoid copying them; answer keeps the session
    // alive for the whole loop.
    const ZVSyncFileMap &side1 = *answer.session->filesDict1AfterSync();
    const ZVSyncFileMap &side2 = *answer.session->filesDict2AfterSync();
    ASSERT_EQ(side1.size(), Files);
    ASSERT_EQ(side2.size(), Files);
    for (int i = 0; i < Files; ++i) {
        // The maps are keyed by the normalised path, so the lookup has to go through the same
        // conversion as the writer's key.
        const QString key = ZVSyncFile::lowerUniPathForUniPath(computer.at(i)->uniPath());
        const ZVSyncFilePtr one = side1.value(key);
        const ZVSyncFilePtr two = side2.value(key);
        // Fatal checks inside the loop stop at the first file that differs; otherwise one shift in
        // reading could report thousands of failures.
        ASSERT_TRUE(one && two) << key.toStdString();
        ASSERT_EQ(one->uniPath(), computer.at(i)->uniPath());
        ASSERT_EQ(one->checksum(), computer.at(i)->checksum());
        ASSERT_EQ(two->checksum(), phone.at(i)->checksum());
        ASSERT_EQ(two->remoteAbsPath(), phone.at(i)->remoteAbsPath());
        ASSERT_EQ(two->size(), 1000 + i);
    }
}

TEST_F(SyncLastRecordTest, AFolderWithNothingReadableMeansNoRecordAndNoError)
{
    // One damaged and one empty file: unlike the missing folder, there is something to try here,
    // yet the outcome is the same, a null session with an empty path. The reader's answer alone
    // does not tell the two situations apart; the process does so through unreadableRecordPath.
    writeRecordFile(item, QStringLiteral("300"), QByteArray("garbage"));
    writeRecordFile(item, QStringLiteral("301"), QByteArray());
    const Answer answer = read(item);
    EXPECT_TRUE(answer.onMainThread);
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.session, nullptr);
    EXPECT_TRUE(answer.path.isEmpty());
}

TEST_F(SyncLastRecordTest, TheProcessNamesTheNewestRecordWhenNoneReadsBack)
{
    struct Case
    {
        const char *name;
        bool earlierReadable;
    };
    // Both cases have the same two damaged records, 300 and 400, and differ only in whether a
    // sound one, 200, lies before them.
    for (const Case c : {Case{"OnlyDamagedRecords", false}, Case{"AnEarlierRecordReadsBack", true}}) {
        SCOPED_TRACE(c.name);
        // Empties the item's record folder, so the second case does not see files left by the
        // first.
        QDir(ZVSynchManager::trackDirPathWithItem(item)).removeRecursively();
        if (c.earlierReadable)
            writeRecord(item, at(200), {}, {file(QStringLiteral("/ROOT__DIR/DCIM/kept.jpg"))});
        writeRecordFile(item, QStringLiteral("300"), QByteArray());
        // Both files are unreadable, but only the path of the greatest number, 400, is expected
        // below.
        const QString newest = writeRecordFile(item, QStringLiteral("400"), QByteArray("not a record at all"));
        auto process = std::make_shared<ZVSyncGetLastSessionProcess>();
        process->setItem(item);
        const ChainRun run = runProcess(process);
        EXPECT_EQ(run.completions, 1);
        EXPECT_FALSE(process->resultError()) << "the run goes on either way";
        EXPECT_EQ(bool(process->resultLastSession()), c.earlierReadable);
        // The path is given only when no record at all reads back. With 200 readable the session
        // is used and the damaged newer files go unnamed, so an empty path does not mean that
        // every record was sound.
        EXPECT_EQ(process->unreadableRecordPath(), c.earlierReadable ? QString() : newest);
    }
}

TEST_F(SyncLastRecordTest, TheProcessKeepsTheRecordAndItsPathAndNeverFails)
{
    const QString path = writeRecord(item, at(700), at(760), {file(QStringLiteral("/ROOT__DIR/DCIM/a.jpg"))});
    // Here the process runs in a chain instead of being called directly: it takes the item set on
    // it, and the answer must end up in its result fields.
    auto process = std::make_shared<ZVSyncGetLastSessionProcess>();
    process->setItem(item);
    const ChainRun run = runProcess(process);
    EXPECT_EQ(run.completions, 1);
    EXPECT_FALSE(process->resultError());
    EXPECT_EQ(process->resultLastSessionDBLocalAbsPath(), path);
    ASSERT_TRUE(process->resultLastSession());
    EXPECT_EQ(process->resultLastSession()->endTime(), at(760));
}

// A run that changed nothing stores its record as a copy of the file it read,
// its own times set in it; any change to what the record keeps of a file,
// or a file replaced since it was read, gives a record written anew. Either
// way the stored record reads back as the session that wrote it.
class SyncRecordCopyTest : public SyncLastRecordTest
{
protected:
    // Milliseconds matter in these tests: the stored time has to keep the part below a second,
    // such as the 123 of the source record.
    static QDateTime atMs(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

    // Writes a record of 300 files on each side and reads it back through the reader, because a
    // session can be stored as a copy only if it came from a file. A failed ASSERT in here keeps
    // the test body from running on a null session.
    void SetUp() override
    {
        for (int i = 0; i < 300; ++i) {
            const QString uniPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_%1.jpg").arg(i);
            computer.append(file(uniPath, QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'))));
            const ZVSyncFilePtr onPhone = file(uniPath, QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')));
            onPhone->setRemoteAbsPath(QStringLiteral("/storage/emulated/0/DCIM/Camera/IMG_%1.jpg").arg(i));
            phone.append(onPhone);
        }
        // The file name holds whole seconds and the contents the exact start, 123 milliseconds
        // later. No end time is stored, which the tests of an unchanged and of a changed end time
        // rely on.
        sourcePath = writeRecordFile(item, QStringLiteral("1700000000"),
                                     recordBytes(atMs(1'700'000'000'123), {}, computer, phone));
        // The raw bytes are kept for comparing against what the session stores later.
        source = testsupport::readFile(sourcePath);
        const Answer answer = read(item);
        ASSERT_EQ(answer.path, sourcePath);
        ASSERT_TRUE(answer.session);
        session = answer.session;
    }

    // What the session stores now, read back.
    ZVSyncSessionPtr storedAndReadBack(QByteArray *bytes = nullptr) const
    {
        // Asks the session for its bytes, whichever way it makes them, and parses exactly those
        // bytes. The caller can take them as well, to compare them with writtenAnew().
        const QByteArray stored = session->archivedData();
        if (bytes)
            *bytes = stored;
        return ZVSyncSession::sessionWithArchivedData(stored);
    }

    // The bytes a session of the same files and times written anew gives.
    QByteArray writtenAnew() const
    {
        // This session was built here and not read from a file, so it has no file to copy and
        // serves as the reference for the bytes. The maps are copied but hold pointers to the same
        // file objects, so a change made inside a file object is seen here too.
        RecordSession anew(session->startTime(), session->endTime());
        anew.setFilesDict1AfterSync(std::make_shared<ZVSyncFileMap>(*session->filesDict1AfterSync()));
        anew.setFilesDict2AfterSync(std::make_shared<ZVSyncFileMap>(*session->filesDict2AfterSync()));
        return anew.archivedData();
    }

    ZVSyncFileList computer;
    ZVSyncFileList phone;
    QString sourcePath;
    QByteArray source;
    ZVSyncSessionPtr session;
};

TEST_F(SyncRecordCopyTest, AnUnchangedRecordIsStoredWithItsNewTimesAndEveryFile)
{
    // Only the start time changes, the case in which the file can be copied.
    session->setStartTime(atMs(1'700'000'500'456));
    QByteArray stored;
    const ZVSyncSessionPtr back = storedAndReadBack(&stored);

    ASSERT_TRUE(back);
    EXPECT_EQ(back->startTime(), atMs(1'700'000'500'456));
    // The source had no end time, and storing must keep it absent instead of filling one in.
    EXPECT_FALSE(back->endTime().isValid());
    ASSERT_EQ(back->filesDict2AfterSync()->size(), 300);
    EXPECT_EQ(back->filesDict2AfterSync()->value(QStringLiteral("/ROOT__DIR/dcim/camera/img_7.jpg"))->remoteAbsPath(),
              QStringLiteral("/storage/emulated/0/DCIM/Camera/IMG_7.jpg"));
    // Byte for byte what writing it anew gives, and the file it was read
    // from but for the eight bytes of the time.
    EXPECT_EQ(stored, writtenAnew());
    // Fatal because the loop below uses one index for both byte arrays.
    ASSERT_EQ(stored.size(), source.size());
    qsizetype differing = 0;
    for (qsizetype i = 0; i < stored.size(); ++i)
        differing += stored.at(i) != source.at(i) ? 1 : 0;
    // At least one byte must differ, or the old start time was stored; more than eight would mean
    // that something besides the time field changed.
    EXPECT_GE(differing, 1);
    EXPECT_LE(differing, 8);
}

TEST_F(SyncRecordCopyTest, AChangeToWhatTheRecordKeepsIsStored)
{
    const QString key = QStringLiteral("/ROOT__DIR/dcim/camera/img_7.jpg");
    // Each case pairs a change to the session as read with a check on the session read back from
    // the stored bytes. The changes reach the session in different ways, through a file object, a
    // map or a time, and no call tells the session that something was altered.
    const struct
    {
        const char *name;
        std::function<void(ZVSyncSession &)> change;
        std::function<void(ZVSyncSession &)> check;
    } cases[] = {
        {"a checksum changed in the file object itself",
         [&](ZVSyncSession &s) { s.filesDict2AfterSync()->value(key)->setChecksum(QStringLiteral("FEED")); },
         [&](ZVSyncSession &s) { EXPECT_EQ(s.filesDict2AfterSync()->value(key)->checksum(), QStringLiteral("FEED")); }},
        {"a change type set", [&](ZVSyncSession &s) { s.filesDict1AfterSync()->value(key)->setChangedType(2); },
         [&](ZVSyncSession &s) { EXPECT_EQ(s.filesDict1AfterSync()->value(key)->changedType(), 2); }},
        {"a file gone from one side", [&](ZVSyncSession &s) { s.filesDict1AfterSync()->remove(key); },
         [&](ZVSyncSession &s) {
             EXPECT_FALSE(s.filesDict1AfterSync()->contains(key));
             // One of the 300 files was removed, and the bytes must not bring it back from the
             // source file.
             EXPECT_EQ(s.filesDict1AfterSync()->size(), 299);
         }},
        {"a file of one side replaced by another",
         [&](ZVSyncSession &s) {
             // The key stays and the map still has 300 entries, so neither the keys nor the count
             // reveal this change; only the file object behind the key is another one.
             s.filesDict1AfterSync()->insert(
                 key, file(QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_7.jpg"), QStringLiteral("ABCD")));
         },
         [&](ZVSyncSession &s) { EXPECT_EQ(s.filesDict1AfterSync()->value(key)->checksum(), QStringLiteral("ABCD")); }},
        {"an end time the file does not hold", [&](ZVSyncSession &s) { s.setEndTime(atMs(1'700'000'900'789)); },
         [&](ZVSyncSession &s) { EXPECT_EQ(s.endTime(), atMs(1'700'000'900'789)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Reads the record afresh for each case, so that changes do not add up and each one is
        // judged alone.
        const Answer answer = read(item);
        ASSERT_TRUE(answer.session);
        session = answer.session;
        c.change(*session);
        QByteArray stored;
        const ZVSyncSessionPtr back = storedAndReadBack(&stored);
        ASSERT_TRUE(back);
        c.check(*back);
        // Besides the changed field, the whole record must equal one written from scratch from the
        // same session, so that nothing else is lost or left over from the source.
        EXPECT_EQ(stored, writtenAnew());
    }
}

TEST_F(SyncRecordCopyTest, ARecordFileReplacedSinceItWasReadIsNotCopied)
{
    // Another record put in place of the one read (records are replaced
    // whole): the session's own files are stored, not that file's.
    const QString other =
        writeRecordFile(item, QStringLiteral("other"),
                        recordBytes(atMs(1'700'000'000'123), {}, {file(QStringLiteral("/ROOT__DIR/x.jpg"))}, {}));
    // The old file has to go first because QFile::rename does not overwrite an existing one.
    ASSERT_TRUE(QFile::remove(sourcePath));
    ASSERT_TRUE(QFile::rename(other, sourcePath));

    // The 300 files on each side can only come from the session in memory; a copy of the file now
    // at that path would give 1 and 0.
    const ZVSyncSessionPtr back = storedAndReadBack();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->filesDict1AfterSync()->size(), 300);
    EXPECT_EQ(back->filesDict2AfterSync()->size(), 300);
}

// --- Real time off -----------------------------------------------------------

// Runs the real-time-off process for the photo item while real time is on.
std::shared_ptr<ZVSyncDisableRealTimeSyncProcess> turnRealTimeOff()
{
    const ZVSyncItemPtr item = photoItem();
    // Real time is switched on first, so that finding it off afterwards is the work of the process
    // and not the state it started from.
    ZVSynchManager::sharedManager()->updateCachedRealTimeSyncWithItemEnable(item, true);
    auto process = std::make_shared<ZVSyncDisableRealTimeSyncProcess>();
    process->setItem(item);
    // One completion is expected whether or not the phone can be told, so both tests below share
    // this check and look only at the error.
    EXPECT_EQ(runProcess(process).completions, 1);
    return process;
}

TEST(SyncDisableRealTimeTest, RealTimeIsOffForTheItemAfterwards)
{
    // Has to stay in scope for the whole test: the process needs a phone to tell, and without one
    // it ends in the error of the next test.
    BoundPhone bound;
    const auto process = turnRealTimeOff();
    EXPECT_FALSE(process->resultError());
    EXPECT_FALSE(photoItem()->isRealTimeSync());
}

TEST(SyncDisableRealTimeTest, APhoneThatCannotBeToldEndsTheChainWithTheClosingError)
{
    // No phone is there to have its change monitor turned off.
    const auto process = turnRealTimeOff();
    EXPECT_EQ(process->resultError().code(), -1040);
    EXPECT_EQ(process->resultError().domain(), ZVSyncErrorDomain);
    // The closing error carries only its code and domain; no detail of the underlying failure is
    // passed on in the user info.
    EXPECT_TRUE(process->resultError().userInfo().isEmpty());
}

// --- The computer library's listing ------------------------------------------

class SyncLocalFilesTest : public ::testing::Test
{
protected:
    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    // One session serves all listings of a test, so a flag set on it between two runs, as in the
    // metadata test, applies to the next run.
    ZVSyncSessionPtr session = ZVSyncSession::sessionWithItem(nullptr);

    // Sets both inputs the process reads, the device and the current session, before it is
    // started. The device is a parameter so that the refusal test can pass a wrong one or none.
    std::shared_ptr<ZVSyncGetLocalFilesDictProcess> listing(ZVSyncDevice *device)
    {
        auto process = std::make_shared<ZVSyncGetLocalFilesDictProcess>();
        process->setDevice(device);
        process->setCurrentSession(session);
        return process;
    }
};

TEST_F(SyncLocalFilesTest, TheLibrarysPhotosAreListedWithTheirHashesWithoutFoldersOrAlbumMarks)
{
    const ZVSyncFilePtr first =
        putPhoto(library, QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_1.JPG"), jpegBytes(Qt::red));
    ASSERT_TRUE(first);
    ASSERT_TRUE(putPhoto(library, QStringLiteral("/SDCARD__DIR/Trip/b.jpg"), jpegBytes(Qt::blue)));
    // Taken from where the photo really landed on disk, so that the mark lies in the same folder
    // as a listed photo.
    const QString markPath =
        QFileInfo(first->localAbsPath()).absolutePath() + QLatin1Char('/') + ZVImageAlbum::albumMarkFilename();
    {
        // The inner scope closes the file, and so flushes it, before the listing looks at the
        // folder.
        QFile mark(markPath);
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        mark.write("album");
    }
    // A folder without photos must leave no entry of its own.
    QDir().mkpath(library->fileTypeLocalDirPathWithWithFileType(1) + QStringLiteral("/ROOT__DIR/EmptyAlbum"));

    auto process = listing(library);
    const ChainRun run = runProcess(process);
    EXPECT_EQ(run.completions, 1);
    EXPECT_TRUE(run.completionOnMainThread);
    EXPECT_FALSE(process->resultError());
    ASSERT_TRUE(process->resultLocalFilesDict());
    const ZVSyncFileMap files = *process->resultLocalFilesDict();
    // The complete key list is compared, so an entry for the mark file or a folder would fail just
    // as a missing photo would. The upper-case ending .JPG is lowered in the key as well.
    EXPECT_EQ(files.keys(), (texts({"/ROOT__DIR/dcim/camera/img_1.jpg", "/SDCARD__DIR/trip/b.jpg"})));
    EXPECT_EQ(files.value(QStringLiteral("/ROOT__DIR/dcim/camera/img_1.jpg"))->checksum(), first->checksum());
    // Without this, two empty checksums would pass the comparison above.
    EXPECT_FALSE(first->checksum().isEmpty());
}

TEST_F(SyncLocalFilesTest, StarsAndRotationsAreAttachedOnlyWhenMetadataTakesPart)
{
    ASSERT_TRUE(putPhoto(library, QStringLiteral("/ROOT__DIR/DCIM/Camera/Star.jpg"), jpegBytes(Qt::green)));
    ASSERT_TRUE(putPhoto(library, QStringLiteral("/ROOT__DIR/DCIM/Camera/plain.jpg"), jpegBytes(Qt::gray)));
    // The call returns an error, so false means the row was written. It gives one photo star 1 and
    // rotation 90 and leaves the other without a row.
    ASSERT_FALSE(writeMetaData(library, {record(QStringLiteral("/ROOT__DIR/DCIM/Camera/Star.jpg"), 1, 90)}));

    // The row is in the database already during this run, so missing metadata below is due to the
    // flag and not to missing data.
    session->setNeedSyncMetaData(false);
    auto without = listing(library);
    runProcess(without);
    // Kept in a local so that the map is sure to live as long as the loop over it.
    const std::optional<ZVSyncFileMap> listed = without->resultLocalFilesDict();
    ASSERT_TRUE(listed);
    for (const ZVSyncFilePtr &f : *listed)
        EXPECT_EQ(f->metaData(), nullptr) << f->uniPath().toStdString();

    session->setNeedSyncMetaData(true);
    auto with = listing(library);
    runProcess(with);
    ASSERT_TRUE(with->resultLocalFilesDict());
    const ZVSyncFilePtr starred =
        with->resultLocalFilesDict()->value(QStringLiteral("/ROOT__DIR/dcim/camera/star.jpg"));
    ASSERT_TRUE(starred && starred->metaData());
    EXPECT_EQ(starred->metaData()->starred(), 1);
    EXPECT_EQ(starred->metaData()->rotation(), 90u);
    // A photo without a row keeps a null pointer, not a record of default values, so code that
    // uses metaData() must check it even when metadata takes part.
    EXPECT_EQ(with->resultLocalFilesDict()->value(QStringLiteral("/ROOT__DIR/dcim/camera/plain.jpg"))->metaData(),
              nullptr);
}

TEST_F(SyncLocalFilesTest, AnEmptyLibraryGivesNoDictionaryAndNoError)
{
    auto process = listing(library);
    runProcess(process);
    // An empty library gives no map at all instead of an empty one. Callers must test has_value()
    // before they use the result, and cannot take its absence for a failure; only resultError
    // tells that.
    EXPECT_FALSE(process->resultLocalFilesDict().has_value());
    EXPECT_FALSE(process->resultError());
}

TEST_F(SyncLocalFilesTest, AnyOtherDeviceIsRefusedWithTheLocalFilesError)
{
    // With a photo in place the missing dictionary below cannot be put down to an empty library,
    // which would end without an error.
    ASSERT_TRUE(putPhoto(library, QStringLiteral("/ROOT__DIR/DCIM/Camera/a.jpg"), jpegBytes(Qt::red)));
    ZVSyncDevice impostor(QStringLiteral("Mac"));
    // Covers a plain device with the text "Mac", the phone and no device at all. The casts give
    // the list one element type, which the loop needs to deduce it.
    for (ZVSyncDevice *device :
         {static_cast<ZVSyncDevice *>(&impostor), static_cast<ZVSyncDevice *>(ZVSyncPhoneDevice::sharedInstance()),
          static_cast<ZVSyncDevice *>(nullptr)}) {
        auto process = listing(device);
        const ChainRun run = runProcess(process);
        EXPECT_EQ(process->resultError().code(), -1120);
        EXPECT_EQ(process->resultError().domain(), ZVSyncErrorDomain);
        EXPECT_FALSE(process->resultLocalFilesDict().has_value());
        // Even a refusal must end the chain exactly once, or the run would hang or go on twice.
        EXPECT_EQ(run.ends, 1);
    }
}

// --- The phone's listing -----------------------------------------------------

class SyncRemoteFilesTest : public ::testing::Test
{
protected:
    // Reads the root and card folders from the shared phone device at this moment, so a test that
    // needs them must bind its phone before calling this. A null lastSession stands for a first
    // sync.
    std::shared_ptr<ZVSyncGetRemoteFilesDictProcess> listing(const ZVSyncSessionPtr &lastSession)
    {
        ZVSyncPhoneDevice *phone = ZVSyncPhoneDevice::sharedInstance();
        auto process = std::make_shared<ZVSyncGetRemoteFilesDictProcess>();
        process->setDevice(phone);
        process->setDeviceRootDir(phone->rootDir());
        process->setDeviceSDCardDir(phone->SDCardRootDir());
        process->setLastSession(lastSession);
        return process;
    }

    // A last record as the session holds it: the pair's plain item and its
    // after lists.
    static ZVSyncSessionPtr lastRecord(const ZVSyncFileList &phoneFiles)
    {
        // The computer is side 1 and the phone side 2, which is why the phone's files go into
        // filesDict2AfterSync.
        auto record = std::make_shared<ZVSyncSession>();
        record->setItem(ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                                   ZVSyncPhoneDevice::sharedInstance(), 1));
        // The map takes the pointers, not copies. A test that keeps its file pointers can
        // therefore see the phone paths the process fills in.
        for (const ZVSyncFilePtr &f : phoneFiles)
            record->filesDict2AfterSync()->insert(ZVSyncFile::lowerUniPathForUniPath(f->uniPath()), f);
        return record;
    }

    // How many last files the phone was sent by the latest listing.
    static qint64 lastFileCountSeenBy(testsupport::SimulatedPhone &phone)
    {
        platform::Error error;
        // Asks the simulated phone for the state it keeps for this computer. The default of -1
        // separates a phone that holds no count from one that was sent an empty list, which gives
        // 0.
        return phone.transport()
            ->photoSyncState(ZVGenericDevice::getMacUUID(), &error)
            .value(QStringLiteral("lastFileCount"), -1)
            .toLongLong();
    }
};

TEST_F(SyncRemoteFilesTest, ThePhonesPhotosAreListedByNormalisedUniPathAndAFirstSyncIsReported)
{
    BoundPhone bound;
    bound.phone().writeFile(QStringLiteral("DCIM/Camera/IMG_7.JPG"), jpegBytes(Qt::red));
    bound.phone().writeFile(QStringLiteral("Pictures/Trip/b.jpg"), jpegBytes(Qt::blue));
    auto process = listing(nullptr);
    const ChainRun run = runProcess(process);
    EXPECT_EQ(run.completions, 1);
    ASSERT_FALSE(process->resultError()) << process->resultError().description().toStdString();
    ASSERT_TRUE(process->resultRemoteFilesDict());
    EXPECT_EQ(process->resultRemoteFilesDict()->keys(),
              (texts({"/ROOT__DIR/dcim/camera/img_7.jpg", "/ROOT__DIR/pictures/trip/b.jpg"})));
    // The phone reports the first sync here, in a listing that had no last record to send.
    EXPECT_TRUE(process->resultIsFirst());
    EXPECT_EQ(lastFileCountSeenBy(bound.phone()), 0) << "no record: an empty list of last files";
}

TEST_F(SyncRemoteFilesTest, TheLastRecordsPhoneFilesAreSentWithTheirPhonePaths)
{
    testsupport::SimulatedPhoneOptions options;
    options.sdcard = true;
    BoundPhone bound(options);
    bound.phone().writeFile(QStringLiteral("DCIM/a.jpg"), jpegBytes(Qt::red));
    // Neither file has been given a phone path, so the paths checked below were worked out by the
    // process.
    const ZVSyncFilePtr internal = file(QStringLiteral("/ROOT__DIR/DCIM/a.jpg"));
    const ZVSyncFilePtr card = file(QStringLiteral("/SDCARD__DIR/Trip/c.jpg"));
    const ZVSyncSessionPtr record = lastRecord({internal, card});
    // A file known only on the computer's side: if both sides were sent, the phone would count 3
    // instead of 2.
    record->filesDict1AfterSync()->insert(QStringLiteral("/ROOT__DIR/dcim/mac-only.jpg"),
                                          file(QStringLiteral("/ROOT__DIR/DCIM/mac-only.jpg")));

    auto process = listing(record);
    runProcess(process);
    ASSERT_FALSE(process->resultError()) << process->resultError().description().toStdString();
    // The root marker is replaced by the folder it stands for on this phone: the phone's storage
    // for /ROOT__DIR and the card for /SDCARD__DIR. The rest of the path keeps its capitals, as it
    // is not taken from the lower-case key.
    EXPECT_EQ(internal->remoteAbsPath(), testsupport::SimulatedPhone::phonePath(QStringLiteral("DCIM/a.jpg")));
    EXPECT_EQ(card->remoteAbsPath(), ZVPhoneFolder::SDCardPath + QStringLiteral("/Trip/c.jpg"));
    EXPECT_EQ(lastFileCountSeenBy(bound.phone()), 2) << "only the phone side of the record is sent";
}

TEST_F(SyncRemoteFilesTest, ACardFileWithoutACardKeepsItsPathAndIsStillSent)
{
    BoundPhone bound;
    const ZVSyncFilePtr card = file(QStringLiteral("/SDCARD__DIR/Trip/c.jpg"));
    // A path from an earlier time with a card. With no card folder to build a new one from, the
    // process must leave it alone instead of emptying it or dropping the file.
    card->setRemoteAbsPath(QStringLiteral("/storage/sdcard1/Trip/c.jpg"));
    auto process = listing(lastRecord({card}));
    runProcess(process);
    ASSERT_FALSE(process->resultError());
    EXPECT_EQ(card->remoteAbsPath(), QStringLiteral("/storage/sdcard1/Trip/c.jpg"));
    EXPECT_EQ(lastFileCountSeenBy(bound.phone()), 1);
}

TEST_F(SyncRemoteFilesTest, ADeviceThatIsNotASideOfTheRecordIsNeverListedAsAnEmptyPhone)
{
    BoundPhone bound;
    // The phone does have a photo. An empty dictionary would read as if it had been deleted, so a
    // record whose sides do not include the phone must end in an error and no dictionary.
    bound.phone().writeFile(QStringLiteral("DCIM/a.jpg"), jpegBytes(Qt::red));
    auto record = std::make_shared<ZVSyncSession>();
    ZVSyncDevice one(QStringLiteral("one")), two(QStringLiteral("two"));
    record->setItem(ZVSyncItem::itemWithDevice1Device2FileType(&one, &two, 1));
    auto process = listing(record);
    runProcess(process);
    EXPECT_EQ(process->resultError().code(), -1130);
    EXPECT_FALSE(process->resultRemoteFilesDict().has_value());
}

// A phone whose photo listing fails every time it is asked, counting the
// requests and when they came.
class FailingListingPhone : public ZVSimulatedPhone
{
public:
    using ZVSimulatedPhone::ZVSimulatedPhone;
    // Fails only for images and passes other kinds to the base class, so the rest of the simulated
    // phone works as usual. The take handler is not called: the caller gets no partial block, just
    // false and a time-out error.
    bool scanMediaLibraryInBlocks(ZVMediaKind kind, platform::Error *error, const std::function<bool()> &cancelled,
                                  const MediaBlockHandler &take) override
    {
        if (kind != ZVMediaKind::Image)
            return ZVSimulatedPhone::scanMediaLibraryInBlocks(kind, error, cancelled, take);
        // The scan may run on another thread than the test that reads the list, so the clock and
        // the list are touched only under this lock.
        QMutexLocker lock(&m_countMutex);
        // Started by the first request, so the entries are milliseconds since then and the first
        // one is about 0.
        if (!m_clock.isValid())
            m_clock.start();
        m_requests.append(m_clock.elapsed());
        // The error pointer is optional for callers; the false return reports the failure without
        // it.
        if (error)
            *error = ZVDeviceError::errorWithCode(ZVDeviceError::TimeOut);
        return false;
    }
    // Returns a copy made under the lock, so the test can go through it while further requests may
    // still be added.
    QList<qint64> requests()
    {
        QMutexLocker lock(&m_countMutex);
        return m_requests;
    }

private:
    QMutex m_countMutex;
    QElapsedTimer m_clock;
    QList<qint64> m_requests;
};

TEST_F(SyncRemoteFilesTest, APhoneThatFailsEveryTimeIsAskedFourTimesAndTurnsRealTimeOff)
{
    testsupport::TempDir dir;
    const QString folder = testsupport::SimulatedPhone::createFolder(dir.path(), QStringLiteral("phone"),
                                                                     testsupport::SimulatedPhoneOptions());
    // The phone is wired up by hand because the failing transport has to take the place of the
    // usual one.
    auto transport = std::make_shared<FailingListingPhone>(folder);
    ZVGenericDevicePtr device(new ZVUSBDevice(1));
    device->setSerialNumber(testsupport::SimulatedPhoneOptions().serialNumber);
    device->setTransport(transport);
    auto client = std::make_unique<ZVDeviceClient>(device);
    // The shared phone device gets a raw pointer while the unique_ptr remains the owner, so the
    // pointer has to be withdrawn before client goes out of scope.
    ZVSyncPhoneDevice::sharedInstance()->setClient(client.get());
    client->updateDeviceInfoWithCallback([](const QVariantMap &, const platform::Error &) {});
    // The device info arrives asynchronously; until the UUID is known, the item built next would
    // not belong to this phone.
    ASSERT_TRUE(testsupport::waitFor([] { return !ZVSyncPhoneDevice::sharedInstance()->deviceUUID().isEmpty(); }));

    const ZVSyncItemPtr item = photoItem();
    ZVSynchManager::sharedManager()->updateCachedRealTimeSyncWithItemEnable(item, true);
    // Longer than the 30000 ms given to runProcess, so the end of the chain can only come from the
    // answer to the real-time request and not from this wait running out. The setting belongs to
    // the class and outlasts the test, so the next test sets its own value.
    ZVSyncGetRemoteFilesDictProcess::disableRealTimeTimeoutMilliseconds() = 60000;

    auto process = listing(nullptr);
    // Three retries follow the first attempt, which gives the 4 requests expected below.
    process->setRetryCountIfHasError(3);
    process->setRetryIntervalIfHasError(60);
    const ChainRun run = runProcess(process, 30000);
    EXPECT_EQ(run.completions, 1);
    EXPECT_EQ(run.ends, 1);

    const QList<qint64> requests = transport->requests();
    ASSERT_EQ(requests.size(), 4);
    for (int i = 1; i < requests.size(); ++i)
        EXPECT_GE(requests.at(i) - requests.at(i - 1), 50) << "retry " << i << " came without its pause";
    EXPECT_EQ(process->resultError().code(), -1130);
    EXPECT_EQ(process->resultError().domain(), ZVSyncErrorDomain);
    // The phone's time-out error is not shown to the user; the general message for a failed remote
    // listing takes its place.
    EXPECT_EQ(process->resultError().localizedDescription(),
              ZVSynchManager::errorMessageWithCode(ZVSyncErrorCodeRemoteFiles));
    EXPECT_FALSE(process->resultRemoteFilesDict().has_value());
    EXPECT_FALSE(process->resultIsFirst());
    EXPECT_FALSE(photoItem()->isRealTimeSync()) << "a failed listing turns real time off";

    // Order matters: the shared device lets go of the client first, then the client shuts down,
    // and the wait lets its remaining work finish before the objects here are destroyed.
    ZVSyncPhoneDevice::sharedInstance()->setClient(nullptr);
    client->cleanUpForQuit();
    ZVDeviceClient::waitForIdle(10000);
}

TEST_F(SyncRemoteFilesTest, AFailureHandsOnOnceEvenWhenTheWaitRunsOutAfterTheAnswer)
{
    // No phone: the listing fails at once with the phone-gone error, and the
    // manager answers the real-time request before the wait runs out.
    ZVSyncGetRemoteFilesDictProcess::disableRealTimeTimeoutMilliseconds() = 40;
    // runProcess is not used because the counters must be looked at again after the chain has
    // ended, once the 40 ms wait is over.
    auto process = listing(nullptr);
    int completions = 0;
    int ends = 0;
    process->setCompletion([&](ZVSyncProcess *) { ++completions; });
    process->execOperationWithEnd([&] { ++ends; });
    ASSERT_TRUE(testsupport::waitFor([&] { return ends > 0; }));
    // Waits until timers of 40 ms have had their turn, so the process's own wait has run out by
    // now; the next line runs whatever that queued. A second hand-on would then raise the counts
    // to 2.
    ASSERT_TRUE(testsupport::waitBehindTimers(40));
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(process->resultError().code(), -1130);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(completions, 1);
}

} // namespace
