// The sync session on its own: its stored record (a binary keyed archive that
// reads back to the same files and start time, and refuses what is not such a
// record), its log text, what the step groups' reports do to the after-sync
// lists and which of them are announced, and the progress ratio.

#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncConstants.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncPhoneDevice.h"
#include "sync/ZVSyncSession.h"
#include "sync/ZVSyncStep.h"
#include "sync/ZVSyncStepGroup.h"

#include <QDateTime>
#include <QThread>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Builds a photo entry with each text the record stores filled in, the rest derived from the path
// and checksum, so that a field lost or swapped in the archive shows up when encodeWithCoder()
// results are compared.
ZVSyncFilePtr file(const QString &uniPath, const QString &checksum, qint64 size = 1234)
{
    auto result = std::make_shared<ZVSyncFile>();
    result->setUniPath(uniPath);
    result->setChecksum(checksum);
    // The first four characters stand as the short hash: "aaaa1111" gives "aaaa", while a checksum
    // shorter than that, such as "c1", is taken whole.
    result->setPrefixMD5(checksum.left(4));
    result->setLocalAbsPath(QStringLiteral("/library") + uniPath);
    // "/ROOT__DIR" is ten characters long, so mid(10) leaves the path below it:
    // "/ROOT__DIR/DCIM/a.jpg" becomes "/storage/emulated/0/DCIM/a.jpg".
    result->setRemoteAbsPath(QStringLiteral("/storage/emulated/0") + uniPath.mid(10));
    result->setSize(size);
    result->setType(ZVSyncFile::TypePhoto);
    result->setChangedType(ZVSyncFile::ChangedAdded);
    return result;
}

// Keys the files as the session does, by lowered path, so lookups in the tests must lower the path
// too. Two files whose paths differ just in letter case share one key and would not both stay in
// the map.
ZVSyncFileMapRef mapOf(const ZVSyncFileList &files)
{
    auto map = std::make_shared<ZVSyncFileMap>();
    for (const ZVSyncFilePtr &f : files)
        map->insert(ZVSyncFile::lowerUniPathForUniPath(f->uniPath()), f);
    return map;
}

// The device's UUID is what steers a report to the computer's or the phone's list. The type stays
// Add even where the tests report a delete or a metadata write, since the called stepGroupDid...
// method says what happened.
ZVSyncStepPtr stepChanging(ZVSyncDevice *device)
{
    auto step = std::make_shared<ZVSyncStep>();
    step->setEffectedDeviceUUID(device->deviceUUID());
    step->setType(ZVSyncStepTypeAdd);
    return step;
}

// Every notification of one name, with the thread it came on.
struct Heard
{
    // Must be built before the action under test, as it hears nothing posted earlier. The callback
    // holds this; the QObject member makes the struct non-copyable, so that pointer cannot be left
    // pointing at a copied-from object.
    explicit Heard(const QString &name)
    {
        platform::NotificationCenter::defaultCenter().addObserver(&owner, name, nullptr,
                                                                  [this](const platform::Notification &n) {
                                                                      userInfos.append(n.userInfo);
                                                                      // Appended together with the user info, so the same
                                                                      // index in both lists describes the same
                                                                      // notification.
                                                                      onMain.append(platform::Dispatch::isMainThread());
                                                                  });
    }
    QObject owner;
    QList<QVariantMap> userInfos;
    QList<bool> onMain;
};

// A phone device that stands for the phone side without a phone: its UUID is
// fixed, which is all the reports look at.
class PhoneSide : public ZVSyncDevice
{
public:
    // The UUID has to differ from the computer's device, or a report for one side could not be
    // told from a report for the other.
    PhoneSide() : ZVSyncDevice(QStringLiteral("PHONE-UUID")) {}
};

class SyncSessionTest : public ::testing::Test
{
protected:
    SyncSessionTest()
    {
        item = ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), &phone, 1);
        session = ZVSyncSession::sessionWithItem(item);
    }

    // Declared ahead of the item and session because the item is made with its address: members
    // are destroyed in reverse order, so the phone outlives both.
    PhoneSide phone;
    ZVSyncItemPtr item;
    ZVSyncSessionPtr session;
};

// ---- The stored record ----

TEST_F(SyncSessionTest, RecordReadsBackTheFilesOfBothSidesAndTheStartTime)
{
    const ZVSyncFilePtr a = file(QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_0001.JPG"), QStringLiteral("aaaa1111"));
    // The accented name checks that text outside ASCII survives, and the size is beyond 32 bits:
    // cut to 32 bits, 9876543210 would read back as 1286608618.
    const ZVSyncFilePtr b =
        file(QStringLiteral("/SDCARD__DIR/Pictures/Été à Paris.jpg"), QStringLiteral("bbbb2222"), 9876543210);
    // Has the checksum of the first file under another path, so the two must stay separate entries
    // although their bytes count as equal.
    const ZVSyncFilePtr same = file(QStringLiteral("/ROOT__DIR/DCIM/Camera/twin.jpg"), QStringLiteral("aaaa1111"));
    session->setFilesDict1AfterSync(mapOf({a, same}));
    session->setFilesDict2AfterSync(mapOf({b}));
    // Record times are whole milliseconds at best.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1760000000123, QTimeZone::utc());
    session->setStartTime(start);

    const QByteArray bytes = session->archivedData();
    ASSERT_TRUE(bytes.startsWith("bplist00"));
    const ZVSyncSessionPtr back = ZVSyncSession::sessionWithArchivedData(bytes);
    ASSERT_TRUE(back);

    EXPECT_EQ(back->startTime(), start);
    // No end time was set, and the reader must give that back as an invalid time rather than as
    // some default date.
    EXPECT_FALSE(back->endTime().isValid());
    // Comparing the keys first catches entries that are missing or extra, which the lookups by
    // known path below would not notice.
    ASSERT_EQ(back->filesDict1AfterSync()->keys(), session->filesDict1AfterSync()->keys());
    ASSERT_EQ(back->filesDict2AfterSync()->keys(), session->filesDict2AfterSync()->keys());
    const ZVSyncFilePtr readA = back->filesDict1AfterSync()->value(ZVSyncFile::lowerUniPathForUniPath(a->uniPath()));
    ASSERT_TRUE(readA);
    // The files read back are new objects, so their encoded fields are compared, not the pointers.
    EXPECT_EQ(readA->encodeWithCoder(), a->encodeWithCoder());
    const ZVSyncFilePtr readB = back->filesDict2AfterSync()->value(ZVSyncFile::lowerUniPathForUniPath(b->uniPath()));
    ASSERT_TRUE(readB);
    EXPECT_EQ(readB->encodeWithCoder(), b->encodeWithCoder());
    // Checked against the literal as well, because two encodings that shortened the size in the
    // same way would still be equal.
    EXPECT_EQ(readB->size(), 9876543210);
    // Nothing but the four fields comes back.
    EXPECT_TRUE(back->preProcessErrors().isEmpty());
    EXPECT_TRUE(back->stepGroupDict().isEmpty());
    EXPECT_FALSE(back->item());
}

// The record stores a text the two sides share for one path once; every
// file must still read back its own texts, alike or not, and in a record
// large enough that references take four bytes.
TEST_F(SyncSessionTest, EachSideReadsBackItsOwnTextsWhetherTheySharePathsAndTextsOrNot)
{
    ZVSyncFileList computer;
    ZVSyncFileList phone;
    // Each list gets 25714 of the files. These 51428 entries and the 30000 distinct paths go past
    // the 65535 that a two-byte reference can number.
    for (int i = 0; i < 30000; ++i) {
        const QString name = QStringLiteral("/ROOT__DIR/DCIM/Camera/img_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
        // The number in hex, padded to 32 digits: 255 ends in "00ff". With i below 30000 the first
        // four digits are "0000" throughout, so the short hash is one text shared by the files
        // unless a case sets its own.
        const QString checksum = QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'));
        switch (i % 7) {
        case 0: // alike on both sides
            computer.append(file(name, checksum));
            phone.append(file(name, checksum));
            break;
        case 1: // one path, other bytes on the phone
            computer.append(file(name, checksum));
            phone.append(file(name, checksum + QStringLiteral("x"), 77));
            break;
        case 2: // one key, the phone's name in other letter case
            computer.append(file(name, checksum));
            // The new case goes into the local and remote paths too, since file() derives them
            // from the name. The key stays the same, so the two sides meet under one key with
            // different path texts and a common checksum.
            phone.append(file(QString(name).replace(QStringLiteral("img_"), QStringLiteral("IMG_")), checksum));
            break;
        case 3: // the computer's only
            computer.append(file(name, checksum));
            break;
        case 4: // the phone's only
            phone.append(file(name, checksum));
            break;
        case 5: { // texts left unset on one side
            computer.append(file(name, checksum));
            // Checksum, short hash and both absolute paths stay unset. They must read back unset,
            // not filled in from the computer's entry under the same key.
            auto bare = std::make_shared<ZVSyncFile>();
            bare->setUniPath(name);
            bare->setSize(5);
            phone.append(bare);
            break;
        }
        case 6: { // the same photo, each path and the short hash its own on the phone
            // Here the unified path and checksum are shared while the other three texts differ, so
            // sharing has to be decided text by text and not once for the whole file. For i = 6
            // the phone's remote path is "/storage/sdcard1/DCIM/Camera/img_00006.jpg".
            computer.append(file(name, checksum));
            const ZVSyncFilePtr moved = file(name, checksum);
            moved->setLocalAbsPath(QStringLiteral("/elsewhere") + name);
            moved->setRemoteAbsPath(QStringLiteral("/storage/sdcard1") + name.mid(10));
            moved->setPrefixMD5(QStringLiteral("beef"));
            phone.append(moved);
            break;
        }
        }
    }
    session->setFilesDict1AfterSync(mapOf(computer));
    session->setFilesDict2AfterSync(mapOf(phone));

    const ZVSyncSessionPtr back = ZVSyncSession::sessionWithArchivedData(session->archivedData());
    ASSERT_TRUE(back);
    // Both sides go through the same checks, each against its own written list, so a text taken
    // from the other side shows up as a difference.
    for (const auto &[written, read] : {std::pair{session->filesDict1AfterSync(), back->filesDict1AfterSync()},
                                        std::pair{session->filesDict2AfterSync(), back->filesDict2AfterSync()}}) {
        // A fatal check, so that the loop over the written keys also covers what was read: neither
        // list can hold a key the other lacks.
        ASSERT_EQ(read->keys(), written->keys());
        for (auto it = written->cbegin(); it != written->cend(); ++it) {
            const ZVSyncFilePtr again = read->value(it.key());
            ASSERT_TRUE(again) << qPrintable(it.key());
            ASSERT_EQ(again->encodeWithCoder(), it.value()->encodeWithCoder()) << qPrintable(it.key());
        }
    }
}

// Written as it is made: a sink that stops taking bytes ends the record as
// not written, and the bytes it took are no record.
TEST_F(SyncSessionTest, ARecordWhoseSinkStopsIsReportedAsNotWritten)
{
    // The list must be large enough for the archive to reach the sink in more than one piece. If
    // it came in a single piece, the sink would never refuse and the write would count as done.
    ZVSyncFileList files;
    for (int i = 0; i < 20000; ++i)
        files.append(file(QStringLiteral("/ROOT__DIR/DCIM/Camera/%1.jpg").arg(i), QString::number(i)));
    session->setFilesDict1AfterSync(mapOf(files));
    QByteArray taken;
    const bool written = session->writeArchiveTo([&taken](QByteArrayView bytes) {
        // Takes the first piece and refuses whatever follows, as a disk that fills up midway
        // would.
        if (!taken.isEmpty())
            return false;
        taken.append(bytes);
        return true;
    });
    EXPECT_FALSE(written);
    // Shows that the sink really took something; without this the next check could pass on empty
    // bytes, which are no record either.
    EXPECT_FALSE(taken.isEmpty());
    EXPECT_FALSE(ZVSyncSession::sessionWithArchivedData(taken));
}

TEST_F(SyncSessionTest, RecordIsAKeyedArchiveWithTheSessionAsRootAndExactlyItsFourKeys)
{
    session->setFilesDict1AfterSync(mapOf({file(QStringLiteral("/ROOT__DIR/DCIM/a.jpg"), QStringLiteral("c1"))}));
    session->setStartTime(QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc()));
    // Parsed with the plain property list reader instead of the session's own, so an error made
    // alike in writing and reading cannot hide here.
    const std::optional<QVariant> parsed = platform::PropertyList::fromData(session->archivedData());
    ASSERT_TRUE(parsed);
    const QVariantMap archive = parsed->toMap();
    EXPECT_EQ(archive.value(QStringLiteral("$archiver")).toString(), QStringLiteral("NSKeyedArchiver"));
    const QVariantList objects = archive.value(QStringLiteral("$objects")).toList();
    ASSERT_FALSE(objects.isEmpty());
    // Entry 0 is the archive's null, and a reference of 0 therefore means "no object". That is why
    // the root's index must be above 0.
    EXPECT_EQ(objects.first().toString(), QStringLiteral("$null"));
    const qint64 rootIndex = archive.value(QStringLiteral("$top")).toMap().value(QStringLiteral("root")).toLongLong();
    ASSERT_GT(rootIndex, 0);
    ASSERT_LT(rootIndex, objects.size());
    const QVariantMap root = objects.at(rootIndex).toMap();
    QStringList keys = root.keys();
    // "$class" is the archiver's own reference to the class entry, not a field of the session.
    keys.removeAll(QStringLiteral("$class"));
    keys.sort();
    // The comparison is exact, so adding or renaming a stored field fails here. It also proves
    // that endTime is present, which the check for 0 below relies on: a missing key would convert
    // to 0 as well.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("endTime"), QStringLiteral("filesDict1AfterSync"),
                                 QStringLiteral("filesDict2AfterSync"), QStringLiteral("startTime")}));
    // The class reference is again an index into the objects list, and the entry there carries the
    // class name.
    const QVariantMap cls = objects.at(root.value(QStringLiteral("$class")).toLongLong()).toMap();
    EXPECT_EQ(cls.value(QStringLiteral("$classname")).toString(), QStringLiteral("ZVSyncSession"));
    // The end time is the archive's null: the record is written before the
    // run sets it.
    EXPECT_EQ(root.value(QStringLiteral("endTime")).toLongLong(), 0);
}

TEST_F(SyncSessionTest, EmptySidesAreStoredAsEmptyListsNotLeftOut)
{
    // Neither list was filled, so the session is archived just as it was made. The results are
    // dereferenced directly below, so the reader has to return empty maps and not null pointers.
    const ZVSyncSessionPtr back = ZVSyncSession::sessionWithArchivedData(session->archivedData());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->filesDict1AfterSync()->isEmpty());
    EXPECT_TRUE(back->filesDict2AfterSync()->isEmpty());
}

TEST_F(SyncSessionTest, BytesThatAreNoSessionRecordReadAsNone)
{
    // A small archive with proper markers and references: entry 1 is the root, and its class
    // reference leads to entry 2, which names NSArray. It parses as a keyed archive, so the
    // refusal has to come from looking at the root itself.
    const QVariantMap otherRoot{
        {QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
        {QStringLiteral("$top"),
         QVariantMap{{QStringLiteral("root"), QVariant::fromValue(platform::PropertyList::Uid{1})}}},
        {QStringLiteral("$objects"),
         QVariantList{QStringLiteral("$null"),
                      QVariantMap{{QStringLiteral("$class"), QVariant::fromValue(platform::PropertyList::Uid{2})}},
                      QVariantMap{{QStringLiteral("$classname"), QStringLiteral("NSArray")}}}}};
    // The inputs fail at different depths: no bytes, bytes that do not parse, a property list
    // without archive keys, an archive with a foreign root, and a real record cut short. The cut
    // one keeps its "bplist00" header but loses the trailer at the end, which a binary property
    // list needs to be read.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a property list", QByteArrayLiteral("this is no record")},
        {"a property list of another kind", platform::PropertyList::toData(QVariantMap{{QStringLiteral("a"), 1}})},
        {"an archive of another class",
         platform::PropertyList::toData(otherRoot, platform::PropertyList::Format::Binary)},
        {"a cut record", session->archivedData().left(40)},
    };
    // Non-fatal checks with the case's name, so one accepted input does not keep the others from
    // being tried.
    for (const auto &c : cases)
        EXPECT_FALSE(ZVSyncSession::sessionWithArchivedData(c.bytes)) << c.name;
}

TEST_F(SyncSessionTest, DescriptionListsTheFilesOfBothSidesBetweenMarkers)
{
    // A single file keeps the expected text free of any order or separator between files. The
    // phone's side is empty, so its begin marker is followed directly by its end marker.
    const ZVSyncFilePtr a = file(QStringLiteral("/ROOT__DIR/DCIM/a.jpg"), QStringLiteral("c1"));
    session->setFilesDict1AfterSync(mapOf({a}));
    EXPECT_EQ(session->description(), QStringLiteral("\nfilesDict1AfterSync ================================begin\n") +
                                          a->description() +
                                          QStringLiteral("\nfilesDict1AfterSync ================================end\n"
                                                         "filesDict2AfterSync ================================begin\n"
                                                         "filesDict2AfterSync ================================end"));
}

// ---- Reports of the step groups ----

TEST_F(SyncSessionTest, ComputerSideAddAndDeleteChangeItsListAndAreAnnounced)
{
    Heard changed(ZVSyncDeviceFileChangedNotification);
    const ZVSyncFilePtr a = file(QStringLiteral("/ROOT__DIR/DCIM/Camera/A.jpg"), QStringLiteral("c1"));
    // The add report is given just the file, so the session must work out this lowered key itself;
    // the delete report is handed the key along with the file.
    const QString key = ZVSyncFile::lowerUniPathForUniPath(a->uniPath());
    ZVSyncStepGroup group;

    session->stepGroupDidAddFileWithStepFile(&group, stepChanging(ZVSyncMacDevice::sharedInstance()), a);
    // Fatal, because the check after the delete would prove nothing if the file had never been in
    // the list.
    ASSERT_TRUE(session->filesDict1AfterSync()->contains(key));
    EXPECT_FALSE(session->filesDict2AfterSync()->contains(key));
    session->stepGroupDidDelFileWithStepPathFile(&group, stepChanging(ZVSyncMacDevice::sharedInstance()), key, a);
    EXPECT_FALSE(session->filesDict1AfterSync()->contains(key));

    // No event loop runs between the reports and this count, so reports made on the main thread
    // must be announced before the calls return.
    ASSERT_EQ(changed.userInfos.size(), 2);
    const QVariantMap added = changed.userInfos.at(0);
    // The lists hold shared pointers, so equality means that the very same file object was passed
    // on, not a copy with equal fields.
    EXPECT_EQ(added.value(ZVSyncDeviceFileChangedAddFilesUserInfoKey).value<ZVSyncFileList>(), ZVSyncFileList{a});
    EXPECT_EQ(added.value(ZVSyncDeviceFileChangedRelatedDeviceUserInfoKey).value<QObject *>(),
              ZVSyncMacDevice::sharedInstance());
    EXPECT_EQ(changed.userInfos.at(1).value(ZVSyncDeviceFileChangedDelFilesUserInfoKey).value<ZVSyncFileList>(),
              ZVSyncFileList{a});
}

TEST_F(SyncSessionTest, PhoneSideChangesGoToThePhoneListAndAreNotAnnounced)
{
    Heard changed(ZVSyncDeviceFileChangedNotification);
    const ZVSyncFilePtr a = file(QStringLiteral("/ROOT__DIR/DCIM/Camera/B.jpg"), QStringLiteral("c2"));
    const QString key = ZVSyncFile::lowerUniPathForUniPath(a->uniPath());
    ZVSyncStepGroup group;

    session->stepGroupDidAddFileWithStepFile(&group, stepChanging(&phone), a);
    EXPECT_TRUE(session->filesDict2AfterSync()->contains(key));
    EXPECT_FALSE(session->filesDict1AfterSync()->contains(key));
    // An empty metadata record will do, as the step's device alone should keep this from being
    // announced.
    session->stepGroupDidMetaDataUpdateWithStepMetaData(&group, stepChanging(&phone),
                                                        std::make_shared<ZVSyncFileMetaData>());
    session->stepGroupDidDelFileWithStepPathFile(&group, stepChanging(&phone), key, a);
    EXPECT_FALSE(session->filesDict2AfterSync()->contains(key));
    // Checked after the add, the metadata write and the delete, so it covers the three kinds of
    // report at once.
    EXPECT_TRUE(changed.userInfos.isEmpty());
}

TEST_F(SyncSessionTest, ComputerSideMetadataWriteIsAnnouncedAndLeavesTheListsAlone)
{
    Heard changed(ZVSyncDeviceFileChangedNotification);
    // The write concerns a file that is in neither list, so an entry appearing in one of them
    // below could come just from this report.
    auto record = std::make_shared<ZVSyncFileMetaData>();
    record->setUniPath(QStringLiteral("/ROOT__DIR/DCIM/a.jpg"));
    record->setStarred(1);
    ZVSyncStepGroup group;
    session->stepGroupDidMetaDataUpdateWithStepMetaData(&group, stepChanging(ZVSyncMacDevice::sharedInstance()),
                                                        record);
    ASSERT_EQ(changed.userInfos.size(), 1);
    EXPECT_EQ(changed.userInfos.first()
                  .value(ZVSyncDeviceFileChangedUpdateMetaDatasUserInfoKey)
                  .value<QList<ZVSyncFileMetaDataPtr>>(),
              QList<ZVSyncFileMetaDataPtr>{record});
    EXPECT_TRUE(session->filesDict1AfterSync()->isEmpty());
    EXPECT_TRUE(session->filesDict2AfterSync()->isEmpty());
}

TEST_F(SyncSessionTest, ReportsFromAWorkerThreadAreAnnouncedOnTheMainThread)
{
    Heard changed(ZVSyncDeviceFileChangedNotification);
    Heard progress(ZVSyncSyncInProcessNotification);
    const ZVSyncFilePtr a = file(QStringLiteral("/ROOT__DIR/DCIM/Camera/C.jpg"), QStringLiteral("c3"));
    ZVSyncStepGroup group;
    // The lambda uses the test's locals by reference, so the thread has to end before they go out
    // of scope.
    QThread *worker = QThread::create([&] {
        session->stepGroupDidAddFileWithStepFile(&group, stepChanging(ZVSyncMacDevice::sharedInstance()), a);
        session->stepGroupDidComplete(&group);
    });
    worker->start();
    // Waited for before the delete, since destroying a QThread that is still running aborts the
    // program.
    ASSERT_TRUE(testsupport::waitFor([&] { return worker->isFinished(); }));
    delete worker;
    // The announcements cross over from the worker to the main thread and may arrive after the
    // worker has ended, so they need a wait of their own. Both lists must hold an entry before
    // first() is called on them.
    ASSERT_TRUE(testsupport::waitFor([&] { return changed.onMain.size() == 1 && progress.onMain.size() == 1; }));
    EXPECT_TRUE(changed.onMain.first());
    EXPECT_TRUE(progress.onMain.first());
}

// ---- Progress ----

TEST_F(SyncSessionTest, ProgressRisesByEqualStepsToOneAndNeverBeyond)
{
    Heard progress(ZVSyncSyncInProcessNotification);
    QList<ZVSyncStepGroupPtr> groups;
    // Sets up by hand what the session needs for a run: the groups linked in order through
    // setNext(), the same groups filed by path, and then the header and the count.
    for (int i = 0; i < 4; ++i) {
        auto group = std::make_shared<ZVSyncStepGroup>();
        group->setUniPath(QStringLiteral("/ROOT__DIR/dcim/%1.jpg").arg(i));
        if (!groups.isEmpty())
            groups.last()->setNext(group);
        groups.append(group);
        session->stepGroupDict().insert(group->uniPath(), group);
    }
    session->setStepGroupsHeader(groups.first());
    // The count is the divisor of the ratio: with 4 groups, each completed one adds 0.25.
    session->setStepGroupCount(4);
    for (const ZVSyncStepGroupPtr &group : groups)
        session->stepGroupDidComplete(group.get());
    // A report more than there are groups must not push the ratio past 1.
    session->stepGroupDidComplete(groups.last().get());

    QList<double> ratios;
    for (const QVariantMap &userInfo : progress.userInfos)
        ratios.append(userInfo.value(ZVSyncSyncProcessRatioUserInfoKey).toDouble());
    // Quarters are exact in binary, so the doubles can be compared for equality. The fifth report
    // is still announced, with the ratio held at 1.0.
    EXPECT_EQ(ratios, (QList<double>{0.25, 0.5, 0.75, 1.0, 1.0}));
}

TEST_F(SyncSessionTest, ProgressWithoutAnyCountedGroupIsOneNotADivisionByZero)
{
    Heard progress(ZVSyncSyncInProcessNotification);
    ZVSyncStepGroup group;
    // The session was given no groups, header or count, yet the report must still be announced,
    // and with a finite ratio that a progress display can use.
    session->stepGroupDidComplete(&group);
    ASSERT_EQ(progress.userInfos.size(), 1);
    EXPECT_EQ(progress.userInfos.first().value(ZVSyncSyncProcessRatioUserInfoKey).toDouble(), 1.0);
}

} // namespace
