// The sync manager with real sessions on a simulated phone and a private
// home: starts and the waiting queue (every caller hears back once, each
// queued start with its own real-time flag), refused starts, suspend, the
// per-item settings in the user defaults, real-time requests to phones that
// accept and refuse, the stored records (atomic, pruned, never outside
// "FileSyncTrack"), manual copies entered into the newest record, and the
// reactions to the phone leaving, to a switch to USB and to library imports
// and deletes.

#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSFileManager+MD5.h"
#include "UsageStatistics/FRLog.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "platform/AtomicFile.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "sidebar/ZVLeftDeviceView.h"
#include "support/CaseName.h"
#include "support/SimulatedPhone.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncPreProcesses.h"
#include "sync/ZVSyncSession.h"
#include "sync/ZVSyncUnequalItem.h"
#include "sync/ZVSynchManager.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <sys/file.h>
#include <unistd.h>

namespace {

using testsupport::SimulatedPhone;
using testsupport::waitFor;

// bind() and side(PhoneId) both use this id, so an item on a FixedSide and one on the bound phone
// share the item id "Mac::PHONE-1::Photo". The eject test compares the two.
const QString PhoneId = QStringLiteral("PHONE-1");
// Whole runs against a phone answer within seconds; a loaded machine may
// need more.
constexpr int RunTimeout = 60000;

// What one start's caller heard.
struct Heard
{
    // A count and not a flag, so that a caller told twice shows up as 2.
    int calls = 0;
    ZVSyncSessionPtr session;
    platform::Error error;
};

// The record is shared with the completion, so an answer that comes after the test has let go of
// it still has somewhere to write. A refused start answers before this returns, and tests of
// refusals read calls without waiting.
std::shared_ptr<Heard> start(const ZVSyncItemPtr &item, bool realTime)
{
    auto heard = std::make_shared<Heard>();
    ZVSynchManager::sharedManager()->startSyncWithItemRealTimeEnableCompletion(
        item, realTime, [heard](const ZVSyncSessionPtr &session, const platform::Error &error) {
            ++heard->calls;
            heard->session = session;
            heard->error = error;
        });
    return heard;
}

// Every post of one notification name.
struct Posts
{
    // The observer captures this, so the object has to stay where it was built; the QObject member
    // already rules out copying. Build it before the action under test, because earlier posts are
    // not seen. The null sender lets it hear the manager's posts as well as posts without a
    // sender.
    explicit Posts(const QString &name)
    {
        platform::NotificationCenter::defaultCenter().addObserver(&owner, name, nullptr,
                                                                  [this](const platform::Notification &n) {
                                                                      // Kept for comparing addresses only; nothing here
                                                                      // keeps the sender alive.
                                                                      objects.append(n.object.data());
                                                                      userInfos.append(n.userInfo);
                                                                  });
    }
    // Both lists grow by one entry per post, so index i in one belongs to index i in the other.
    qsizetype count() const { return userInfos.size(); }
    QObject owner;
    QList<QObject *> objects;
    QList<QVariantMap> userInfos;
};

// The (success, error) of a settings or suspend request.
struct Result
{
    // Separate from success, so that "not answered yet" can be told from "answered with a
    // failure".
    bool done = false;
    bool success = false;
    platform::Error error;
    // The returned function writes into this object, so the Result must outlive the request. Where
    // the answer comes later, the tests wait for done before the Result goes out of scope.
    ZVSynchManager::ResultCompletion completion()
    {
        return [this](bool ok, const platform::Error &e) {
            done = true;
            success = ok;
            error = e;
        };
    }
};

// A side with a fixed identity, for the bookkeeping that only reads UUIDs.
class FixedSide : public ZVSyncDevice
{
public:
    // Adds nothing to the base but the given id. No client is ever attached, so items on such a
    // side keep their id whatever phone is bound.
    explicit FixedSide(const QString &uuid) : ZVSyncDevice(uuid) {}
};

// Hidden files are left out because QDir::Hidden is not asked for, and a missing folder gives an
// empty list. The order is that of text, not of numbers: "1000.db" comes before "106.db".
QStringList recordNames(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
}

// Goes through the file on disk and not through a session in memory, so a test sees what was
// really stored. Callers check the result for null before using it.
ZVSyncSessionPtr readRecord(const QString &path)
{
    return ZVSyncSession::sessionWithArchivedData(testsupport::readFile(path));
}

class SynchManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Alerts go to the scripted prompter, where a test can read them back through
        // askedAlerts().
        platform::Prompter::setCurrent(&prompter);
        // The delay is one value for the whole process. Setting it here also undoes the 500 ms
        // that one test below asks for.
        ZVSynchManager::waitingStartDelayMilliseconds() = 20;
    }
    // The phone side and the current prompter outlive a test, so both are reset for the next one,
    // which may count on no phone being bound. The prompter is a member of the fixture and has to
    // be unset before it is destroyed.
    void TearDown() override
    {
        ZVSyncPhoneDevice::sharedInstance()->setClient(nullptr);
        platform::Prompter::setCurrent(nullptr);
    }

    // Binds the simulated phone to the phone side, as opening it does.
    void bind(const SimulatedPhone &phone, const QString &phoneId = PhoneId)
    {
        // The phone itself says so too: a run reads the phone's facts
        // afresh (its free space) and would find another phone otherwise.
        phone.folder().updateIdentity({{QStringLiteral("phoneId"), phoneId}});
        phone.device()->updateInfo({{QStringLiteral("phoneId"), phoneId}});
        // Done last, so that the phone already carries its id when the phone side takes the
        // client.
        ZVSyncPhoneDevice::sharedInstance()->setClient(phone.client());
    }
    // Answers a new item on each call. Tests that ask the manager about photoItem() therefore
    // depend on items being matched by their id and not by their address. The id also depends on
    // the phone bound at that moment.
    static ZVSyncItemPtr photoItem()
    {
        return ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                               ZVSyncPhoneDevice::sharedInstance(), 1);
    }
    static std::shared_ptr<ZVSyncUnequalItem> pushItem(const ZVSyncFileList &files)
    {
        auto item = ZVSyncUnequalItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                                      ZVSyncPhoneDevice::sharedInstance(), 1);
        // The computer is the master, so the changed files travel from the library to the phone.
        item->setMasterDevice(ZVSyncMacDevice::sharedInstance());
        item->setChangedFiles(files);
        return item;
    }
    // The phone's own record of the change-monitor switch for this computer.
    static bool phoneMonitorEnabled(const SimulatedPhone &phone)
    {
        // The loop returns at the first entry, whatever its key, which is enough because a test
        // pairs the phone with this one computer. An empty map answers false, so "never recorded"
        // and "switched off" look the same.
        const QVariantMap states = phone.folder().photoSyncStates();
        for (const QVariant &state : states)
            return state.toMap().value(QStringLiteral("syncMonitorEnabled")).toBool();
        return false;
    }
    // A photo in the library at its place for the uniPath; answers its path.
    static QString putLibraryPhoto(const QString &uniPath, const QByteArray &bytes)
    {
        auto file = std::make_shared<ZVSyncFile>();
        file->setUniPath(uniPath);
        file->setType(1);
        // The path comes from the Mac side's own mapping and is not put together here, so that the
        // manager can turn it back into the same uniPath. The push test checks that round trip.
        const QString place = ZVSyncMacDevice::sharedInstance()->localAbsFilePathWithFile(file);
        QDir().mkpath(QFileInfo(place).absolutePath());
        QFile out(place);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        // The file is closed as "out" goes out of scope, so the bytes are written by the time the
        // caller has the path.
        return place;
    }
    // A session with the item's record contents, as a run leaves them.
    static ZVSyncSessionPtr recordOf(const ZVSyncItemPtr &item, qint64 startSeconds, const ZVSyncFileList &files = {})
    {
        auto session = ZVSyncSession::sessionWithItem(item);
        // Records are named by their start second, so this value decides both the file name and
        // which record counts as newest.
        session->setStartTime(QDateTime::fromSecsSinceEpoch(startSeconds, QTimeZone::utc()));
        for (const ZVSyncFilePtr &file : files) {
            // The key is the uniPath in lower case except for its root: "/ROOT__DIR/DCIM/a.jpg" is
            // filed under "/ROOT__DIR/dcim/a.jpg".
            session->filesDict1AfterSync()->insert(ZVSyncFile::lowerUniPathForUniPath(file->uniPath()), file);
            // The second side gets its own copy; with a shared object, a change to one side's
            // entry would show in the other.
            session->filesDict2AfterSync()->insert(ZVSyncFile::lowerUniPathForUniPath(file->uniPath()),
                                                   file->deepCopy());
        }
        return session;
    }
    static bool storeRecord(const ZVSyncSessionPtr &session, platform::Error *error = nullptr)
    {
        Result result;
        ZVSynchManager::sharedManager()->cacheSyncTrackWithSessionCompletion(session, result.completion());
        // The store answers before the call returns. That is required here, because the completion
        // writes into a Result on this function's stack.
        EXPECT_TRUE(result.done);
        if (error)
            *error = result.error;
        return result.success;
    }

    // A side with a fixed identity, kept for the test.
    ZVSyncDevice *side(const QString &uuid)
    {
        // Items take a plain pointer to their side. Each side is allocated on its own, so a
        // growing vector does not move it, and it lives until the fixture is destroyed.
        m_sides.push_back(std::make_unique<FixedSide>(uuid));
        return m_sides.back().get();
    }

    platform::ScriptedPrompter prompter;
    // One manager serves all tests in the process, so a test that marks an item by hand has to
    // take the mark away again.
    ZVSynchManager *manager = ZVSynchManager::sharedManager();

private:
    std::vector<std::unique_ptr<FixedSide>> m_sides;
};

// ---- Starts and the waiting queue ----

TEST_F(SynchManagerTest, StartsAskedForWhileARunIsUnderWayEachRunWithTheirOwnFlagAndEachCallerHearsOnce)
{
    SimulatedPhone phone;
    bind(phone);
    Posts starts(ZVSyncSyncStartNotification);

    const auto first = start(photoItem(), false);
    // The next two starts must find the first run registered, or they would not go into the queue.
    ASSERT_TRUE(waitFor([&] { return manager->isSyncIngForItem(photoItem()); }, RunTimeout));
    const auto second = start(photoItem(), true);
    const auto third = start(photoItem(), false);
    // The run under way is not counted, only the two starts behind it.
    EXPECT_EQ(manager->waitingItemCount(), 2);

    ASSERT_TRUE(waitFor([&] { return first->calls && second->calls && third->calls; }, RunTimeout));
    // Three runs, one after the other, each caller told once of its own run.
    EXPECT_EQ(starts.count(), 3);
    for (const auto &heard : {first, second, third}) {
        EXPECT_EQ(heard->calls, 1);
        ASSERT_TRUE(heard->session);
        EXPECT_TRUE(heard->error.isNull()) << heard->error.description().toStdString();
    }
    // Different sessions show that a waiting caller gets the result of its own run and not that of
    // the run it waited for.
    EXPECT_NE(first->session, second->session);
    EXPECT_NE(second->session, third->session);
    EXPECT_FALSE(first->session->realTimeEnable());
    EXPECT_TRUE(second->session->realTimeEnable());
    EXPECT_FALSE(third->session->realTimeEnable());
    // The last run was asked without real time: the phone's monitor stays off.
    EXPECT_FALSE(manager->isRealTimeSyncWithItem(photoItem()));
    EXPECT_FALSE(phoneMonitorEnabled(phone));
    EXPECT_FALSE(manager->isSyncIngForItem(photoItem()));
    EXPECT_EQ(manager->waitingItemCount(), 0);
    // Each run stored its record in the pair's track folder.
    EXPECT_FALSE(recordNames(ZVSynchManager::trackDirPathWithItem(photoItem())).isEmpty());
}

TEST_F(SynchManagerTest, RefusedStartsSayWhyAndRunNothing)
{
    Posts starts(ZVSyncSyncStartNotification);

    // A plain item is neither a full sync nor a push.
    const auto plain = start(ZVSyncItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                                        ZVSyncPhoneDevice::sharedInstance(), 1),
                             true);
    // No wait: the refusal arrives before the start returns.
    ASSERT_EQ(plain->calls, 1);
    EXPECT_FALSE(plain->session);
    // The caller gets one summary error, -1000, and the actual reasons lie in its user info as a
    // map from the code as text to the error. Here the map has the single key "-1150".
    EXPECT_EQ(plain->error.code(), -1000);
    const QVariantMap total = plain->error.userInfo().value(ZVSyncTotalErrorsUserInfoKey).toMap();
    EXPECT_EQ(total.keys(), QStringList{QStringLiteral("-1150")});
    EXPECT_EQ(total.value(QStringLiteral("-1150")).value<platform::Error>().code(), -1150);

    // No phone bound: the phone's identity is missing.
    const auto noPhone = start(photoItem(), false);
    ASSERT_EQ(noPhone->calls, 1);
    EXPECT_FALSE(noPhone->session);
    // This refusal comes as the plain code, not wrapped in a -1000 summary like the one above.
    EXPECT_EQ(noPhone->error.code(), -1020);

    // A push of nothing has nothing to do and stores no record.
    SimulatedPhone phone;
    bind(phone);
    const auto empty = start(pushItem({}), true);
    ASSERT_EQ(empty->calls, 1);
    // Neither a session nor an error: this pair of nulls is how a caller tells "nothing to do"
    // from a failure.
    EXPECT_FALSE(empty->session);
    EXPECT_TRUE(empty->error.isNull());

    // The posts have been collected since the top of the test, so this covers all three starts.
    EXPECT_EQ(starts.count(), 0);
    EXPECT_FALSE(ZVSynchManager::trackDirExistsWithItem(photoItem()));
}

TEST_F(SynchManagerTest, SuspendStopsTheRegisteredItemAndRefusesAnItemThatIsNotRunning)
{
    SimulatedPhone phone;
    bind(phone);
    Result notRunning;
    // Nothing has been registered for this pair yet, so there is no item to stop.
    manager->suspendSyncWithItemCompletion(photoItem(), notRunning.completion());
    ASSERT_TRUE(notRunning.done);
    EXPECT_FALSE(notRunning.success);
    EXPECT_EQ(notRunning.error.code(), -1060);

    const ZVSyncItemPtr registered = photoItem();
    // The mark alone makes the item count as running; no real run is needed to test suspend.
    manager->markSyncIngForItem(registered);
    // Another object with the same id, as a caller would bring it.
    const ZVSyncItemPtr asked = photoItem();
    Result suspended;
    manager->suspendSyncWithItemCompletion(asked, suspended.completion());
    EXPECT_TRUE(suspended.success);
    EXPECT_TRUE(suspended.error.isNull());
    // The running groups look at the registered item, not the caller's copy.
    EXPECT_TRUE(registered->cancel());
    EXPECT_FALSE(asked->cancel());
    // The manager outlives the test, and a mark left here would make a later start for this pair
    // wait.
    manager->unMarkSyncIngForItem(registered);
}

TEST_F(SynchManagerTest, AStoppedRealTimeRunLeavesRealTimeOff)
{
    SimulatedPhone phone;
    for (int i = 0; i < 3; ++i)
        phone.writeFile(QStringLiteral("DCIM/Camera/IMG_%1.jpg").arg(i), QByteArray(2048, char('a' + i)));
    bind(phone);
    // Stopped as soon as the run has registered its item.
    QObject owner;
    // The observer has to be in place before the start. It asks for the suspend from inside the
    // start notice, when the item is already registered; a suspend before that would be refused
    // with -1060.
    platform::NotificationCenter::defaultCenter().addObserver(
        &owner, ZVSyncSyncStartNotification, nullptr,
        [&](const platform::Notification &) { manager->suspendSyncWithItemCompletion(photoItem(), nullptr); });
    const auto run = start(photoItem(), true);
    ASSERT_TRUE(waitFor([&] { return run->calls == 1; }, RunTimeout));
    // A stopped run still hands its session to the caller, and the cancel flag on the session's
    // item tells it from a completed one.
    EXPECT_TRUE(run->session->item()->cancel());
    // The run was asked for with real time on, so only the stop can explain that the setting and
    // the phone's monitor are off.
    EXPECT_FALSE(manager->isRealTimeSyncWithItem(photoItem()));
    EXPECT_FALSE(phoneMonitorEnabled(phone));
}

// ---- Settings in the user defaults ----

TEST_F(SynchManagerTest, StartTypeIsStoredPerPairAndEveryChangeIsAnnounced)
{
    // Settings need only the pair's id, so fixed sides are enough and no phone is bound.
    const ZVSyncItemPtr pair =
        ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), side(PhoneId), 1);
    const ZVSyncItemPtr other = ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(),
                                                                                side(QStringLiteral("PHONE-2")), 1);
    Posts changed(ZVSyncStartTypeChangedNotification);
    // Nothing has been stored for this pair yet, and a missing value reads as 0.
    EXPECT_EQ(manager->getStartTypeWithItem(pair), 0);

    // The second 1 repeats a stored value, and the last 0 goes back to the default. Three updates
    // must give three notices, which the count after the loop checks.
    for (const qint64 type : {1, 1, 0}) {
        Result result;
        manager->updateStartTypeWithItemTypeCompletion(pair, type, result.completion());
        ASSERT_TRUE(result.done);
        EXPECT_TRUE(result.success);
        EXPECT_EQ(manager->getStartTypeWithItem(pair), type);
        // Announced also when the value was already stored.
        const QVariantMap info = changed.userInfos.last();
        // Compared by address: the notice carries the very item the caller passed in.
        EXPECT_EQ(info.value(ZVSyncStartTypeChangedItemUserInfoKey).value<ZVSyncItemPtr>(), pair);
        EXPECT_EQ(info.value(ZVSyncStartTypeChangedValueUserInfoKey).toLongLong(), type);
        EXPECT_EQ(changed.objects.last(), manager);
    }
    EXPECT_EQ(changed.count(), 3);
    // Stores 1 again, so that the two checks below differ from the default: the other pair must
    // still read 0, and the file must hold 1.
    manager->updateStartTypeWithItemTypeCompletion(pair, 1, nullptr);
    EXPECT_EQ(manager->getStartTypeWithItem(other), 0);
    // Kept in the settings file under "<item id>::StartType", for the next launch.
    platform::UserDefaults file(platform::UserDefaults::standard().filePath());
    // Read through a second UserDefaults object on the same file, so the value must have been
    // written out and not just kept in memory.
    EXPECT_EQ(file.integerForKey(QStringLiteral("Mac::PHONE-1::Photo::StartType")), 1);
}

TEST_F(SynchManagerTest, FirstSyncFlagAndScopesAreStoredPerPair)
{
    const ZVSyncItemPtr pair =
        ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), side(PhoneId), 1);
    // Opened before the writes below, so the reads through it also have to pick up changes made
    // later by the manager.
    platform::UserDefaults file(platform::UserDefaults::standard().filePath());

    // A pair with nothing stored counts as never synced.
    EXPECT_TRUE(manager->isFirstSyncWithItem(pair));
    // The stored flag is the reverse of the argument: isFirst false is written as true under
    // "FirstSync". A missing key then reads as false, which means "first sync".
    EXPECT_TRUE(manager->updateFirstSyncWithItemIsFirst(pair, false));
    EXPECT_FALSE(manager->isFirstSyncWithItem(pair));
    // Stored as "has been synced".
    EXPECT_TRUE(file.boolForKey(QStringLiteral("Mac::PHONE-1::Photo::FirstSync")));
    EXPECT_TRUE(manager->updateFirstSyncWithItemIsFirst(pair, true));
    EXPECT_TRUE(manager->isFirstSyncWithItem(pair));

    // Empty optional: no scopes were ever set. This is a different answer from the empty list
    // checked at the end of the test.
    EXPECT_FALSE(manager->getSyncScopesWithItem(pair));
    Result set;
    manager->updateScopesWithItemScopesCompletion(pair, QStringList{QStringLiteral("DCIM"), QStringLiteral("Pictures")},
                                                  set.completion());
    EXPECT_TRUE(set.success);
    // The update also writes the scopes onto the item passed in, not only into the settings.
    EXPECT_EQ(pair->scopes(), (QStringList{QStringLiteral("DCIM"), QStringLiteral("Pictures")}));
    EXPECT_EQ(file.stringArrayForKey(QStringLiteral("Mac::PHONE-1::Photo::Scopes")),
              (QStringList{QStringLiteral("DCIM"), QStringLiteral("Pictures")}));
    Result cleared;
    manager->updateScopesWithItemScopesCompletion(pair, std::nullopt, cleared.completion());
    EXPECT_TRUE(cleared.success);
    // After clearing, the optional holds a value, an empty list; an empty optional would not
    // compare equal here.
    EXPECT_EQ(manager->getSyncScopesWithItem(pair), QStringList());
}

// ---- Real time ----

TEST_F(SynchManagerTest, RealTimeOnRunsASyncThatLeavesThePhoneWatchingAndOffStopsIt)
{
    SimulatedPhone phone;
    bind(phone);
    Posts starts(ZVSyncSyncStartNotification);

    Result on;
    manager->updateRealTimeSyncWithItemEnableCompletion(photoItem(), true, on.completion());
    // Switching on answers only after the sync it starts has ended, so this needs the long
    // timeout.
    ASSERT_TRUE(waitFor([&] { return on.done; }, RunTimeout));
    EXPECT_TRUE(on.success);
    EXPECT_EQ(starts.count(), 1);
    EXPECT_TRUE(manager->isRealTimeSyncWithItem(photoItem()));
    EXPECT_TRUE(phoneMonitorEnabled(phone));

    // Already on: answered at once, nothing started.
    Result again;
    manager->updateRealTimeSyncWithItemEnableCompletion(photoItem(), true, again.completion());
    // Checked without waiting, which shows that the answer came within the call.
    EXPECT_TRUE(again.done);
    EXPECT_TRUE(again.success);
    EXPECT_EQ(starts.count(), 1);

    Result off;
    manager->updateRealTimeSyncWithItemEnableCompletion(photoItem(), false, off.completion());
    // Switching off involves the phone, so the answer is waited for, unlike the "already on" case
    // above.
    ASSERT_TRUE(waitFor([&] { return off.done; }, RunTimeout));
    EXPECT_TRUE(off.success);
    EXPECT_TRUE(off.error.isNull());
    EXPECT_FALSE(manager->isRealTimeSyncWithItem(photoItem()));
    EXPECT_FALSE(phoneMonitorEnabled(phone));
}

TEST_F(SynchManagerTest, RealTimeStaysOnWhenThePhoneRefusesToSwitchItOff)
{
    SimulatedPhone phone;
    bind(phone);
    // Sets only the manager's own flag, so the test begins with real time on without running a
    // sync first.
    manager->updateCachedRealTimeSyncWithItemEnable(photoItem(), true);
    // Set after binding, so that only the switch-off request meets a phone that does not answer.
    phone.setFault(QStringLiteral("timeout"), true);

    Result off;
    manager->updateRealTimeSyncWithItemEnableCompletion(photoItem(), false, off.completion());
    ASSERT_TRUE(waitFor([&] { return off.done; }, RunTimeout));
    EXPECT_FALSE(off.success);
    // The refusal is reported by success alone. A caller that looks only at the error would take
    // it for a success.
    EXPECT_TRUE(off.error.isNull());
    // The flag is cleared only once the phone has gone along, so after a refusal the pair still
    // counts as real time.
    EXPECT_TRUE(manager->isRealTimeSyncWithItem(photoItem()));
}

// ---- Library imports and deletes ----

TEST_F(SynchManagerTest, LibraryChangesArePushedOnlyWhileRealTimeIsOnAndOnlyWhenThereIsSomethingToPush)
{
    SimulatedPhone phone;
    bind(phone);
    const QString uniPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/new.jpg");
    const QString place = putLibraryPhoto(uniPath, QByteArray(4096, 'n'));
    const ZVSyncFilePtr added = ZVSyncFile::localFileWithLocalAbsPath(place);
    ASSERT_TRUE(added);
    // Marks the file as new, so the push has an addition to carry out.
    added->setChangedType(ZVSyncFile::ChangedAdded);
    Posts starts(ZVSyncSyncStartNotification);
    Posts completes(ZVSyncSyncCompleteNotification);
    auto &center = platform::NotificationCenter::defaultCenter();
    // Posts what the photo library would post after an import or a delete: no sender, and the
    // files in the user info.
    const auto post = [&](const QString &name, const ZVSyncFileList &files) {
        center.post(name, nullptr, {{ZVPhotoLocalDataProviderRelatedFilesUserInfoKey, QVariant::fromValue(files)}});
    };

    // Real time off: nothing is pushed.
    post(ZVPhotoLocalDataProviderImportSuccessNotification, {added});
    post(ZVPhotoLocalDataProviderDeleteSuccessNotification, {added});
    // The reaction may be queued, so pending events are run first; otherwise a count of zero would
    // prove nothing.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(starts.count(), 0);

    // Only the flag is switched, with no sync, so the start count remains 0 and the next start can
    // be put down to the import.
    manager->updateCachedRealTimeSyncWithItemEnable(photoItem(), true);
    // An empty list pushes nothing either.
    post(ZVPhotoLocalDataProviderImportSuccessNotification, {});
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(starts.count(), 0);

    post(ZVPhotoLocalDataProviderImportSuccessNotification, {added});
    // Both conditions are needed: the complete notice may arrive while the pair is still marked as
    // running.
    ASSERT_TRUE(waitFor([&] { return completes.count() == 1 && !manager->isSyncIngForItem(photoItem()); }, RunTimeout));
    ASSERT_EQ(starts.count(), 1);
    // The cast checks the kind of run: an import leads to a push of the changed files and not to a
    // full sync, which would carry a ZVSyncEqualItem.
    const auto pushed = std::dynamic_pointer_cast<ZVSyncUnequalItem>(
        starts.userInfos.first().value(ZVSyncSyncItemUserInfoKey).value<ZVSyncItemPtr>());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->masterDevice(), ZVSyncMacDevice::sharedInstance());
    ASSERT_EQ(pushed->changedFiles().size(), 1);
    EXPECT_EQ(pushed->changedFiles().first()->uniPath(), uniPath);
    // The photo reached the phone.
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(phone.local(QStringLiteral("DCIM/Camera/new.jpg"))); }));
}

// ---- The phone leaving ----

TEST_F(SynchManagerTest, APhoneLeavingWhileItsPairSyncsDropsAllStateTellsTheUserAndEndsTheRun)
{
    SimulatedPhone phone;
    for (int i = 0; i < 3; ++i)
        phone.writeFile(QStringLiteral("DCIM/Camera/IMG_%1.jpg").arg(i), QByteArray(2048, char('a' + i)));
    bind(phone);
    // Switched on by hand, so that the run starts from a pair that is already in real time.
    manager->updateCachedRealTimeSyncWithItemEnable(photoItem(), true);
    Posts completes(ZVSyncSyncCompleteNotification);
    // A local address that is never contacted: usage events only wait in their list.
    FRLog::setInfoValueOverride(QStringLiteral("FRFeedbackURL"), QStringLiteral("http://127.0.0.1:9/feedback/"));
    FRLog::setInfoValueOverride(QStringLiteral("FRApptrackerURL"), QStringLiteral("http://127.0.0.1:9/apptracker"));

    const auto run = start(photoItem(), true);
    ASSERT_TRUE(manager->isSyncIngForItem(photoItem()));
    // Fetched before the phone leaves, because afterwards the manager no longer knows the item.
    // The complete notice is later compared with this object.
    const ZVSyncItemPtr running = manager->runningItemWithItem(photoItem());
    const auto waiting = start(photoItem(), true);
    ASSERT_EQ(manager->waitingItemCount(), 1);

    // The notice names the phone's device object, which the manager has to recognise as the bound
    // phone.
    platform::NotificationCenter::defaultCenter().post(ZVDeviceWillLeftNotification, phone.device().data());
    // The state is dropped at once and the phone side is unbound.
    EXPECT_FALSE(manager->isSyncIngForItem(photoItem()));
    EXPECT_EQ(ZVSyncPhoneDevice::sharedInstance()->client(), nullptr);
    EXPECT_EQ(manager->waitingItemCount(), 0);
    EXPECT_TRUE(manager->runningItemWithItem(photoItem()) == nullptr);

    // The user is told, the views hear that the run is over, the waiting
    // caller hears that its phone is gone, and the run itself ends.
    ASSERT_TRUE(waitFor([&] { return run->calls == 1 && waiting->calls == 1; }, RunTimeout));
    // One alert only, though one run and one waiting start were both lost.
    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    EXPECT_TRUE(prompter.askedAlerts().first().title.startsWith(QStringLiteral("The connection was interrupted")));
    ASSERT_GE(completes.count(), 1);
    EXPECT_EQ(completes.objects.first(), manager);
    EXPECT_EQ(completes.userInfos.first().value(ZVSyncSyncItemUserInfoKey).value<ZVSyncItemPtr>(), running);
    // The two callers hear different things. The waiting start never ran and gets -1020, the code
    // of a start without a phone; the start under way gets the run's summary error, -1000.
    EXPECT_EQ(waiting->error.code(), -1020);
    EXPECT_FALSE(waiting->session);
    EXPECT_EQ(run->error.code(), -1000);
    EXPECT_FALSE(manager->isRealTimeSyncWithItem(photoItem()));
    // The lost run is counted as lost with the connection.
    FRLog::sharedReporter()->waitForEventListWrites();
    bool lostWithConnection = false;
    const QVariantList events =
        platform::PropertyList::readFile(FRLog::sharedReporter()->eventsFilePath()).value_or(QVariant()).toList();
    for (const QVariant &entry : events) {
        const QVariantMap event = entry.toMap();
        // Other events may be in the list too. One event with this id and reason 1 is enough, so
        // the matches are gathered with "or".
        lostWithConnection |=
            event.value(QStringLiteral("event_id")).toString() == QStringLiteral("A120004") &&
            event.value(QStringLiteral("event_data")).toMap().value(QStringLiteral("reason")).toInt() == 1;
    }
    EXPECT_TRUE(lostWithConnection);
}

TEST_F(SynchManagerTest, AStartScheduledBeforeThePhoneLeftTellsItsCallerThatThePhoneIsGone)
{
    SimulatedPhone phone;
    bind(phone);
    // Widens the gap between the end of the first run and the waiting start, so that the phone can
    // leave inside it. The 20 ms from SetUp would leave little room.
    ZVSynchManager::waitingStartDelayMilliseconds() = 500;
    auto second = std::make_shared<Heard>();
    int firstCalls = 0;
    // The phone leaves as soon as the first caller hears back, while the
    // waiting start is scheduled but not yet started.
    manager->startSyncWithItemRealTimeEnableCompletion(
        photoItem(), false, [&](const ZVSyncSessionPtr &, const platform::Error &) {
            ++firstCalls;
            platform::NotificationCenter::defaultCenter().post(ZVDeviceWillLeftNotification, phone.device().data());
        });
    // Already marked when the call returns, so the start below goes into the queue.
    ASSERT_TRUE(manager->isSyncIngForItem(photoItem()));
    manager->startSyncWithItemRealTimeEnableCompletion(photoItem(), true,
                                                       [second](const ZVSyncSessionPtr &s, const platform::Error &e) {
                                                           ++second->calls;
                                                           second->session = s;
                                                           second->error = e;
                                                       });

    ASSERT_TRUE(waitFor([&] { return second->calls == 1; }, RunTimeout));
    // The phone leaving from within the first caller's own completion must not lead to a second
    // call of it.
    EXPECT_EQ(firstCalls, 1);
    EXPECT_FALSE(second->session);
    EXPECT_EQ(second->error.code(), -1020);
}

TEST_F(SynchManagerTest, LeaveNoticesThatNameNoBoundPhoneChangeNothingWhileAPhoneIsBound)
{
    SimulatedPhone phone;
    SimulatedPhone::Options otherOptions;
    // A serial number of its own makes this a different phone from the bound one.
    otherOptions.serialNumber = QStringLiteral("OTHER");
    SimulatedPhone another(otherOptions);
    bind(phone);
    const ZVSyncItemPtr item = photoItem();
    manager->markSyncIngForItem(item);
    manager->updateCachedRealTimeSyncWithItemEnable(item, true);
    // A sender that is no phone at all, as when a view posts the notice.
    QObject notAPhone;
    auto &center = platform::NotificationCenter::defaultCenter();

    // Four notices that do not point to the bound phone: two name another phone, one names an
    // object that is no phone, and one has no sender. Acting on any of them would cut off a
    // working connection.
    center.post(ZVDeviceWillLeftNotification, another.device().data());
    center.post(ZVDidWifiDeviceDisconnectedNotification, another.device().data());
    center.post(ZVLeftDeviceView::EjectNotification, &notAPhone);
    center.post(ZVDeviceWillLeftNotification);
    // Lets queued reactions run, so the checks below do not pass merely because they came too
    // early.
    ASSERT_TRUE(testsupport::runQueuedEvents());

    EXPECT_TRUE(manager->isSyncIngForItem(item));
    EXPECT_TRUE(manager->isRealTimeSyncWithItem(item));
    EXPECT_EQ(ZVSyncPhoneDevice::sharedInstance()->client(), phone.client());
    EXPECT_TRUE(prompter.askedAlerts().isEmpty());
    manager->unMarkSyncIngForItem(item);
}

TEST_F(SynchManagerTest, ALeaveNoticeWithNoPhoneBoundClearsMarksFlagsAndWaitingStarts)
{
    // No phone is bound in this test, so the pair is built on a fixed side that carries the
    // phone's id.
    const ZVSyncItemPtr pair =
        ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), side(PhoneId), 1);
    manager->markSyncIngForItem(pair);
    manager->updateCachedRealTimeSyncWithItemEnable(pair, true);
    // The pair is marked as running, so this start waits in the queue instead of being refused.
    const auto waiting = start(pair, true);
    ASSERT_EQ(manager->waitingItemCount(), 1);
    QObject sidebarView;

    // The same kind of notice that the test above shows to be ignored. What differs is that no
    // phone is bound, so there is no connection to protect and all state may go.
    platform::NotificationCenter::defaultCenter().post(ZVLeftDeviceView::EjectNotification, &sidebarView);
    EXPECT_FALSE(manager->isSyncIngForItem(pair));
    EXPECT_FALSE(manager->isRealTimeSyncWithItem(pair));
    EXPECT_EQ(manager->waitingItemCount(), 0);
    // The queue is empty at once, but the caller may be told a little later.
    ASSERT_TRUE(waitFor([&] { return waiting->calls == 1; }));
    EXPECT_EQ(waiting->error.code(), -1020);
    // No alert, unlike when a bound phone leaves during its run.
    EXPECT_TRUE(prompter.askedAlerts().isEmpty());
}

TEST_F(SynchManagerTest, AnEjectWhileASyncRunsEndsTheRunAndLeavesNoMarkBehind)
{
    SimulatedPhone phone;
    for (int i = 0; i < 3; ++i)
        phone.writeFile(QStringLiteral("DCIM/Camera/IMG_%1.jpg").arg(i), QByteArray(2048, char('a' + i)));
    bind(phone);
    const auto run = start(photoItem(), true);
    ASSERT_TRUE(manager->isSyncIngForItem(photoItem()));
    // Taken while the phone is bound. Once the client is gone, photoItem() builds a different id.
    const QString runningId = photoItem()->itemID();

    // The sidebar's eject: the notice names the device view, then the phone
    // is closed and its client goes.
    QObject sidebarView;
    platform::NotificationCenter::defaultCenter().post(ZVLeftDeviceView::EjectNotification, &sidebarView);
    // The eject notice names no phone, so it leaves the run alone; only the loss of the client
    // below ends it.
    EXPECT_TRUE(manager->isSyncIngForItem(photoItem()));
    ZVSyncPhoneDevice::sharedInstance()->setClient(nullptr);

    ASSERT_TRUE(waitFor([&] { return run->calls == 1; }, RunTimeout));
    EXPECT_EQ(run->error.code(), -1000);
    // The mark went with the run, though the pair's id lost its phone part.
    const ZVSyncItemPtr sameIdAgain =
        ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), side(PhoneId), 1);
    // Guards the next check: with any other id, "not running" would be true without proving that
    // the mark was removed.
    ASSERT_EQ(sameIdAgain->itemID(), runningId);
    EXPECT_FALSE(manager->isSyncIngForItem(sameIdAgain));
}

TEST_F(SynchManagerTest, ASwitchToUSBMakesThePairManualAndAsksThePhotoPageToWait)
{
    SimulatedPhone phone;
    bind(phone);
    // Starts from 1, so that the fall back to 0 is visible; 0 is also what an unset pair reads.
    manager->updateStartTypeWithItemTypeCompletion(photoItem(), 1, nullptr);
    const ZVSyncItemPtr item = photoItem();
    manager->markSyncIngForItem(item);
    Posts delayed(NeedDelayExecSyncAction);
    QObject appDelegate;

    platform::NotificationCenter::defaultCenter().post(switchToUSBNotification, &appDelegate);
    EXPECT_EQ(manager->getStartTypeWithItem(photoItem()), 0);
    ASSERT_EQ(delayed.count(), 1);
    // Unlike the start type notice, which names the manager, this one is posted without a sender.
    EXPECT_EQ(delayed.objects.first(), nullptr);
    // The notice names no phone: with one bound, the run goes on.
    EXPECT_TRUE(manager->isSyncIngForItem(item));
    EXPECT_EQ(ZVSyncPhoneDevice::sharedInstance()->client(), phone.client());
    manager->unMarkSyncIngForItem(item);
}

// ---- Stored records ----

TEST_F(SynchManagerTest, RecordsLieInThePairsTrackFolderNamedByTheirStartSecond)
{
    // The Mac side is given second here, yet the folder below is "Mac::zeta": the order of the two
    // sides in the item does not carry over into the name.
    const ZVSyncItemPtr pair = ZVSyncEqualItem::itemWithDevice1Device2FileType(side(QStringLiteral("zeta")),
                                                                               ZVSyncMacDevice::sharedInstance(), 1);
    const QString folder = ZVSynchManager::trackDirPathWithItem(pair);
    EXPECT_EQ(folder,
              NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/FileSyncTrack/Mac::zeta/Photo/"));
    // Asking for the path must not create the folder.
    EXPECT_FALSE(ZVSynchManager::trackDirExistsWithItem(pair));

    const ZVSyncFilePtr photo = std::make_shared<ZVSyncFile>();
    photo->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/a.jpg"));
    photo->setChecksum(QStringLiteral("C1"));
    auto session = recordOf(pair, 1700000000, {photo});
    // 999 ms past the second. The name must still be 1700000000.db, so the time is cut to whole
    // seconds and not rounded up to 1700000001.
    session->setStartTime(QDateTime::fromMSecsSinceEpoch(1700000000999, QTimeZone::utc()));
    ASSERT_TRUE(storeRecord(session));
    EXPECT_TRUE(ZVSynchManager::trackDirExistsWithItem(pair));
    EXPECT_EQ(recordNames(folder), QStringList{QStringLiteral("1700000000.db")});
    const ZVSyncSessionPtr back = readRecord(folder + QStringLiteral("1700000000.db"));
    ASSERT_TRUE(back);
    // Directory and file names are in lower case in the key, while the root keeps its capitals.
    EXPECT_EQ(back->filesDict1AfterSync()->keys(), QStringList{QStringLiteral("/ROOT__DIR/dcim/a.jpg")});
    // No temporary is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(SynchManagerTest, OldRecordsArePrunedToTheNewestFewAndTheNewestAlwaysStays)
{
    const ZVSyncItemPtr pair =
        ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), side(PhoneId), 1);
    const QString folder = ZVSynchManager::trackDirPathWithItem(pair);
    QDir().mkpath(folder);
    // What a write killed half-way leaves, and a file that is no record.
    const QString leftover = folder + platform::AtomicFile::newTemporaryName(QStringLiteral("99.db"));
    // The temporary QFile closes at the end of the statement and leaves an empty file behind.
    QFile(leftover).open(QIODevice::WriteOnly);
    QFile(folder + QStringLiteral("notes.txt")).open(QIODevice::WriteOnly);

    // Seven records, 100 to 106. With five kept, 100 and 101 must go.
    for (qint64 second = 100; second < 107; ++second)
        ASSERT_TRUE(storeRecord(recordOf(pair, second)));
    // Five by default; numbers, not letters, decide which are newest.
    EXPECT_EQ(recordNames(folder),
              (QStringList{QStringLiteral("102.db"), QStringLiteral("103.db"), QStringLiteral("104.db"),
                           QStringLiteral("105.db"), QStringLiteral("106.db")}));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("notes.txt")));
    // The pruned records are gone from the disk too, not only from the
    // names a run reads.
    EXPECT_TRUE(testsupport::waitFor([&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden).size() == 6; }))
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();

    platform::UserDefaults::standard().setIntegerForKey(2, ZVSynchManager::trackKeepCountDefaultsKey());
    ASSERT_TRUE(storeRecord(recordOf(pair, 1000)));
    // Two are kept, 1000 and 106. Compared as text, "1000" would come before "106", and 105 would
    // have been kept in its place. The expected list itself is in text order, as recordNames()
    // gives it.
    EXPECT_EQ(recordNames(folder), (QStringList{QStringLiteral("1000.db"), QStringLiteral("106.db")}));

    // Never fewer than the one the next run reads.
    platform::UserDefaults::standard().setIntegerForKey(0, ZVSynchManager::trackKeepCountDefaultsKey());
    // A keep count of 0 is treated as 1. Otherwise the prune would delete the record just written,
    // and the next run would have nothing to compare with.
    ASSERT_TRUE(storeRecord(recordOf(pair, 1001)));
    EXPECT_EQ(recordNames(folder), QStringList{QStringLiteral("1001.db")});
}

// The prune removes only what the record writes themselves left: a leftover
// of a killed write goes; a user's file that only looks like one, a
// temporary a write still holds, a link of the writer's name and (under
// root) another user's leftover stay as they are.
TEST_F(SynchManagerTest, ThePruneRemovesOnlyTheRecordWritesOwnLeftovers)
{
    const ZVSyncItemPtr pair =
        ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), side(PhoneId), 1);
    const QString folder = ZVSynchManager::trackDirPathWithItem(pair);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Answers true only if all four bytes were written. The content lets the end of the test see
    // whether a file was emptied or replaced, not just whether it exists.
    const auto make = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("kept") == 4;
    };
    const QString leftover = folder + platform::AtomicFile::newTemporaryName(QStringLiteral("98.db"));
    ASSERT_TRUE(make(leftover));
    // Two near misses: the first has the writer's prefix with an ending made up by hand, the
    // second has a similar ending but belongs to a name that is no record.
    QStringList kept{folder + platform::AtomicFile::temporaryNamePrefix(QStringLiteral("99.db")) +
                         QStringLiteral("Ab12Cd"),
                     folder + QStringLiteral(".notes.db.atomic-0123456789abcdef")};
    // Its name is made exactly like the leftover's, so only the lock taken below tells the two
    // apart.
    const QString held = folder + platform::AtomicFile::newTemporaryName(QStringLiteral("97.db"));
    kept << held;
    // The target of the link lies outside the track folder. It is among the kept files, so a prune
    // that follows the link and touches the target would be noticed.
    const QString outside = folder + QStringLiteral("../outside.db");
    const QString link = folder + platform::AtomicFile::newTemporaryName(QStringLiteral("96.db"));
    kept << outside;
    for (const QString &path : std::as_const(kept))
        ASSERT_TRUE(make(path)) << path.toStdString();
    ASSERT_TRUE(QFile::link(outside, link));
    // The lock lasts only as long as this file is open, so the holder has to live past the store
    // below.
    QFile holder(held);
    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX), 0);
    // Only root can give a file to another user, so this case is left out in ordinary runs.
    if (::geteuid() == 0) {
        const QString othersLeftover = folder + platform::AtomicFile::newTemporaryName(QStringLiteral("95.db"));
        ASSERT_TRUE(make(othersLeftover));
        ASSERT_EQ(::chown(QFile::encodeName(othersLeftover).constData(), 1000, 1000), 0);
        kept << othersLeftover;
    }

    // The prune is part of storing a record, so this one store sets off everything checked below.
    ASSERT_TRUE(storeRecord(recordOf(pair, 100)));

    EXPECT_FALSE(QFileInfo::exists(leftover));
    for (const QString &path : std::as_const(kept))
        EXPECT_EQ(testsupport::readFile(path), QByteArray("kept")) << path.toStdString();
    // The link is checked apart from the kept files, because reading it would show the content of
    // its target.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(recordNames(folder), QStringList{QStringLiteral("100.db")});
}

struct UUIDCase
{
    // Names the case in the test's own name, where "." or "/" could not be used; hence words such
    // as "DotDot".
    const char *name;
    QString uuid;
};

class SynchManagerUUIDTest : public SynchManagerTest, public ::testing::WithParamInterface<UUIDCase>
{
};

TEST_P(SynchManagerUUIDTest, APhoneIdThatIsNoPlainNameNamesNoTrackFolderAndStartsNothing)
{
    const ZVSyncItemPtr pair =
        ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), side(GetParam().uuid), 1);
    // An empty path is the sign for "no folder". Callers must not append a file name to it.
    EXPECT_EQ(ZVSynchManager::trackDirPathWithItem(pair), QString());
    EXPECT_FALSE(ZVSynchManager::trackDirExistsWithItem(pair));

    platform::Error error;
    // The store itself must refuse with -1110, even though nobody asked for the folder first.
    EXPECT_FALSE(storeRecord(recordOf(pair, 1700000000), &error));
    EXPECT_EQ(error.code(), -1110);
    // Nothing was written anywhere below the application's folder.
    const QString support = NSApplicationZorvia::applicationSupportFolder();
    QStringList records;
    for (const QFileInfo &entry : QDir(support).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        records << entry.fileName();
    EXPECT_FALSE(records.contains(QStringLiteral("FileSyncTrack")));
    // Looks one level above the application's folder, which the listing above does not cover; a
    // path with ".." in it could end up there.
    EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(support + QStringLiteral("/../1700000000.db"))));

    const auto run = start(pair, false);
    // Refused before the call returns, with the same code as a missing phone.
    ASSERT_EQ(run->calls, 1);
    EXPECT_EQ(run->error.code(), -1020);
}

// An empty id, the two special directory names, an id that would add a folder level, and one that
// would climb out of the track folder.
INSTANTIATE_TEST_SUITE_P(Ids, SynchManagerUUIDTest,
                         ::testing::Values(UUIDCase{"Empty", QString()}, UUIDCase{"Dot", QStringLiteral(".")},
                                           UUIDCase{"DotDot", QStringLiteral("..")},
                                           UUIDCase{"Slash", QStringLiteral("a/b")},
                                           UUIDCase{"ParentPath", QStringLiteral("../../..")}),
                         testsupport::CaseName());

// ---- Manual copies ----

TEST_F(SynchManagerTest, ManualCopiesAreEnteredIntoTheNewestRecordAsPhotosAndStored)
{
    SimulatedPhone phone;
    bind(phone);
    const ZVSyncItemPtr pair = photoItem();
    // A copy from the library to the phone, and one from the phone.
    const QString toPhone = putLibraryPhoto(QStringLiteral("/ROOT__DIR/DCIM/Camera/Up.jpg"), QByteArray(3000, 'u'));
    const QString fromPhone = SimulatedPhone::phonePath(QStringLiteral("DCIM/Camera/Down.jpg"));
    // Asks the Mac side where a copy of this phone file belongs. The test then writes the file
    // there itself, as if the copy had already been made.
    const QString downCopy =
        ZVSyncMacDevice::sharedInstance()->localAbsFilePathWithRemotePathClientType(fromPhone, phone.client(), 1);
    ASSERT_FALSE(downCopy.isEmpty());
    QDir().mkpath(QFileInfo(downCopy).absolutePath());
    QFile down(downCopy);
    ASSERT_TRUE(down.open(QIODevice::WriteOnly));
    down.write(QByteArray(3000, 'd'));
    // Closed before the manager is told, so that the checksum is taken over all 3000 bytes.
    down.close();

    // The newest record already knows "Up.jpg" under another checksum.
    auto known = std::make_shared<ZVSyncFile>();
    known->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/Up.jpg"));
    // A value no real checksum equals, so the wait below can tell the updated entry from the old
    // one.
    known->setChecksum(QStringLiteral("OLD"));
    // Not the photo type, so the type check at the end shows that the entry was replaced as a
    // whole and not just given a new checksum.
    known->setType(2);
    // An older record beside the newest one, to show that the copies go into 1600.db and that no
    // third record appears.
    ASSERT_TRUE(storeRecord(recordOf(pair, 1500)));
    ASSERT_TRUE(storeRecord(recordOf(pair, 1600, {known})));
    const QString newest = ZVSynchManager::trackDirPathWithItem(pair) + QStringLiteral("1600.db");

    // The second path does not exist. It must be skipped without holding up the first, and the
    // final size of 2 shows that it left no entry.
    manager->handleLocalToRemoteImportingWithLocalAbsFilePathsItem({toPhone, QStringLiteral("/no/such/file.jpg")},
                                                                   pair);
    const QString upKey = QStringLiteral("/ROOT__DIR/dcim/camera/up.jpg");
    const QString upSum = *NSFileManagerMD5::getMD5WithFilePath(toPhone);
    // Reads the file again on each try, because the checksum and the store may finish after the
    // call returns.
    ASSERT_TRUE(waitFor([&] {
        const ZVSyncSessionPtr record = readRecord(newest);
        return record && record->filesDict1AfterSync()->value(upKey) &&
               record->filesDict1AfterSync()->value(upKey)->checksum() == upSum;
    }));
    // Sent only after the first copy is stored, so each wait watches for one change.
    manager->handleRemoteToLocalImportingWithRemoteFilePathsItem({fromPhone}, pair);
    const QString downKey = QStringLiteral("/ROOT__DIR/dcim/camera/down.jpg");
    ASSERT_TRUE(waitFor([&] {
        const ZVSyncSessionPtr record = readRecord(newest);
        return record && record->filesDict2AfterSync()->contains(downKey);
    }));

    // Stored in place of the newest record, which the next run reads.
    EXPECT_EQ(recordNames(ZVSynchManager::trackDirPathWithItem(pair)),
              (QStringList{QStringLiteral("1500.db"), QStringLiteral("1600.db")}));
    const ZVSyncSessionPtr record = readRecord(newest);
    // After a manual copy both sides hold the same file, so each entry has to appear in both maps,
    // whichever way the copy went.
    for (const ZVSyncFileMapRef &side : {record->filesDict1AfterSync(), record->filesDict2AfterSync()}) {
        EXPECT_EQ(side->size(), 2);
        ASSERT_TRUE(side->value(upKey));
        EXPECT_EQ(side->value(upKey)->checksum(), upSum);
        EXPECT_EQ(side->value(upKey)->type(), ZVSyncFile::TypePhoto);
        ASSERT_TRUE(side->value(downKey));
        // Only the key is in lower case; the entry keeps the spelling of the phone's path.
        EXPECT_EQ(side->value(downKey)->uniPath(), QStringLiteral("/ROOT__DIR/DCIM/Camera/Down.jpg"));
        EXPECT_EQ(side->value(downKey)->checksum(), *NSFileManagerMD5::getMD5WithFilePath(downCopy));
        EXPECT_EQ(side->value(downKey)->type(), ZVSyncFile::TypePhoto);
    }
}

TEST_F(SynchManagerTest, AManualCopyBeforeAnySyncStartsTheFirstRecord)
{
    const ZVSyncItemPtr pair =
        ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), side(PhoneId), 1);
    const QString toPhone = putLibraryPhoto(QStringLiteral("/ROOT__DIR/DCIM/Camera/Up.jpg"), QByteArray(3000, 'u'));

    manager->handleLocalToRemoteImportingWithLocalAbsFilePathsItem({toPhone}, pair);
    const QString folder = ZVSynchManager::trackDirPathWithItem(pair);
    // The manager picks the start time of this record, so its name is not known beforehand and the
    // test waits for any single record.
    ASSERT_TRUE(waitFor([&] { return recordNames(folder).size() == 1; }));
    const ZVSyncSessionPtr record = readRecord(folder + recordNames(folder).first());
    ASSERT_TRUE(record);
    // Entered on both sides, so that the first sync finds the photo known to the computer and to
    // the phone.
    EXPECT_TRUE(record->filesDict1AfterSync()->contains(QStringLiteral("/ROOT__DIR/dcim/camera/up.jpg")));
    EXPECT_TRUE(record->filesDict2AfterSync()->contains(QStringLiteral("/ROOT__DIR/dcim/camera/up.jpg")));
}

} // namespace
