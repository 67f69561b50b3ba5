// The sync plan: which steps each photo path gets, on which side, in which
// order, and what the plan records as already in sync. The two-way table is
// generated over every presence and checksum of the last record and of the
// current listing on both sides; the metadata rule, the one-way plan and the
// chain the session runs are checked case by case.

#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncGetStepGroupDictProcess.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncSession.h"
#include "sync/ZVSyncUnequalItem.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Checks the steps a sync plan yields by building small listings in memory and comparing the
// planned groups, rendered as short texts, with expected lists. In the two-way tests a fixture
// holds the session and the last record; files must be put in before the plan is asked for, and
// the plan in turn before its chain is read. A generated table of path states is judged by an
// independent restatement of the file rule. Metadata and one-way changes have hand-written case
// tables, and their tests also look at the records and devices the steps carry.
const QString PhoneUUID = QStringLiteral("PLANPHONE");

// With the default size two table copies can differ only in their checksum, so a planned step
// follows from that alone. The metadata test passes its own sizes to tell the sides apart.
ZVSyncFilePtr photo(const QString &uniPath, const QString &checksum, qint64 size = 1000)
{
    auto file = std::make_shared<ZVSyncFile>();
    file->setUniPath(uniPath);
    file->setChecksum(checksum);
    file->setSize(size);
    file->setType(ZVSyncFile::TypePhoto);
    return file;
}

// The size, checksum and creation time of the related file are left unset here; the metadata test
// expects the plan to fill them in on the record it writes.
ZVSyncFileMetaDataPtr record(const QString &uniPath, qint64 starred, quint64 rotation, double updateTime)
{
    auto metaData = std::make_shared<ZVSyncFileMetaData>();
    metaData->setUniPath(uniPath);
    metaData->setStarred(starred);
    metaData->setRotation(rotation);
    metaData->setUpdateTime(updateTime);
    return metaData;
}

// The dictionaries are filled and read under this folded key. Some tests look up literals such as
// /ROOT__DIR/a.jpg instead, which works as long as the folding leaves the root part in capitals.
QString key(const QString &uniPath)
{
    return ZVSyncFile::lowerUniPathForUniPath(uniPath);
}

// A step as a short text: "replace Mac<-PLANPHONE", "meta PLANPHONE<-Mac".
QString stepText(const ZVSyncStepPtr &step)
{
    QString word;
    switch (step->type()) {
    case ZVSyncStepTypeAdd:
        word = QStringLiteral("add");
        break;
    case ZVSyncStepTypeDel:
        word = QStringLiteral("del");
        break;
    case ZVSyncStepTypeReplace:
        word = QStringLiteral("replace");
        break;
    case ZVSyncStepTypeUpdateMetaData:
        word = QStringLiteral("meta");
        break;
    default:
        // A type without a word of its own still gives a text, so the comparison with the expected
        // list fails and shows it instead of losing the step.
        word = QStringLiteral("?");
    }
    // The device that is changed stands left of the arrow and the one the change comes from stands
    // right. A deletion reads the same way: "del PLANPHONE<-Mac" removes the phone's copy because
    // the computer's is gone.
    return QStringLiteral("%1 %2<-%3").arg(word, step->effectedDeviceUUID(), step->fetchedDeviceUUID());
}

QStringList texts(const std::vector<const char *> &list)
{
    QStringList result;
    for (const char *text : list)
        result << QString::fromLatin1(text);
    return result;
}

// A null group gives an empty list. Looking up a path without a group yields null, so such a path
// compares equal to an expected list without steps.
QStringList stepTexts(const ZVSyncStepGroupPtr &group)
{
    QStringList texts;
    if (group)
        for (const ZVSyncStepPtr &step : group->steps())
            texts << stepText(step);
    return texts;
}

// The computer library (the real shared device, "Mac") and a phone side
// known by its UUID, a session of their two-way item and, when a last run is
// given, its record.
class PlanFixture
{
public:
    // The members are initialised in the order they are declared, not the order written here: the
    // item takes the address of phone and the session takes the item, so phone must stay declared
    // before item and item before session.
    PlanFixture()
        : phone(PhoneUUID),
          item(ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), &phone, 1)),
          session(ZVSyncSession::sessionWithItem(item))
    {
        // Separate after dictionaries, so what the plan records is visible.
        session->setFilesDict1AfterSync(std::make_shared<ZVSyncFileMap>());
        session->setFilesDict2AfterSync(std::make_shared<ZVSyncFileMap>());
    }

    // The name is read from the shared device, but several tests spell it out as "Mac" in their
    // expected texts, so they fail if the device's UUID changes.
    QString mac() const { return ZVSyncMacDevice::sharedInstance()->deviceUUID(); }

    // Side 1 is the computer and side 2 the phone, in the order the item was given its devices.
    // The file goes straight into the session's own dictionary, so a call made after plan() has no
    // part in that plan.
    void putCurrent(int side, const ZVSyncFilePtr &file)
    {
        (side == 1 ? *session->filesDict1BeforeSync() : *session->filesDict2BeforeSync())
            .insert(key(file->uniPath()), file);
    }
    void putLast(int side, const ZVSyncFilePtr &file)
    {
        // The last session is created by the first recorded copy. A test that records none leaves
        // it null, and plan() then hands over a null last session, which is how a first sync
        // looks.
        if (!last)
            last = std::make_shared<ZVSyncSession>();
        (side == 1 ? *last->filesDict1AfterSync() : *last->filesDict2AfterSync()).insert(key(file->uniPath()), file);
    }

    ZVSyncStepGroupMap plan()
    {
        // A new process for each plan keeps results of an earlier one out. It is stored in the
        // fixture because tests read the chain's head and the path set from it afterwards; before
        // the first plan() the pointer is null and chain() must not be called.
        process = std::make_shared<ZVSyncGetStepGroupDictProcess>();
        process->setLastSession(last);
        process->setCurrentSession(session);
        return process->stepGroupDictForEqualItem();
    }

    // The groups in the order of the chain the session will run.
    QList<ZVSyncStepGroupPtr> chain() const
    {
        QList<ZVSyncStepGroupPtr> groups;
        // The cap ends the walk if the chain ever runs in a circle. The list then holds 100000
        // groups, so the size comparison fails instead of the test hanging.
        for (ZVSyncStepGroupPtr group = process->resultStepGroupsHeader(); group && groups.size() < 100000;
             group = group->next())
            groups << group;
        return groups;
    }

    ZVSyncDevice phone;
    std::shared_ptr<ZVSyncEqualItem> item;
    ZVSyncSessionPtr session;
    ZVSyncSessionPtr last;
    std::shared_ptr<ZVSyncGetStepGroupDictProcess> process;
};

// ------------------------------------------------------------ two-way table

// One path's state: the checksum of the last record's and the current
// listing's copy on each side; empty is "no copy".
struct PathState
{
    // The digits are the sides, 1 the computer and 2 the phone. For example last A/A with now
    // none/A is a photo both sides had after the last run and that was since deleted on the
    // computer.
    QString last1;
    QString last2;
    QString current1;
    QString current2;

    QString name() const
    {
        const auto text = [](const QString &checksum) {
            return checksum.isEmpty() ? QStringLiteral("none") : checksum;
        };
        return QStringLiteral("last %1/%2 now %3/%4").arg(text(last1), text(last2), text(current1), text(current2));
    }
};

// What the plan must do with a path, said the way the rules are said: a
// side changed when its copy differs from what the last run recorded; copies
// that are the same now need nothing; a change on one side goes to the other
// (a deletion too); when both or neither changed, a present copy beats a
// missing one, and two different copies are swapped both ways.
QStringList expectedFileSteps(const PathState &s, const QString &mac, const QString &phone)
{
    // This comes before any look at the last record: last A/A with now B/B changed on both sides
    // and still needs no step. Two missing copies are equal too, so a path gone from both sides
    // also ends here.
    if (s.current1 == s.current2)
        return {};
    // Each side is measured against its own last copy, never against the other side's. With last
    // A/none and now A/B the computer is unchanged and the phone changed, so the computer's A is
    // replaced by B.
    const bool changed1 = s.last1 != s.current1;
    const bool changed2 = s.last2 != s.current2;
    const QString toPhone = phone + QStringLiteral("<-") + mac;
    const QString toMac = mac + QStringLiteral("<-") + phone;
    // Only the computer changed, so its state wins. Last A/A with now B/A gives a replace on the
    // phone, now none/A gives a delete there, and last A/none with now B/none gives an add because
    // the phone has nothing to replace.
    if (changed1 && !changed2) {
        if (s.current1.isEmpty())
            return {QStringLiteral("del ") + toPhone};
        return {(s.current2.isEmpty() ? QStringLiteral("add ") : QStringLiteral("replace ")) + toPhone};
    }
    if (changed2 && !changed1) {
        if (s.current2.isEmpty())
            return {QStringLiteral("del ") + toMac};
        return {(s.current1.isEmpty() ? QStringLiteral("add ") : QStringLiteral("replace ")) + toMac};
    }
    // Both or neither changed and the copies differ, for example last A/A with now B/none excluded
    // but last none/none with now A/B included. The step toward the computer comes first; the
    // lists are compared in order, so swapping the two would fail.
    if (!s.current1.isEmpty() && !s.current2.isEmpty())
        return {QStringLiteral("replace ") + toMac, QStringLiteral("replace ") + toPhone};
    // Exactly one copy is present here. Last A/A with now B/none is an edit against a deletion,
    // and the edited photo is added back to the phone. Last A/none with now A/none changed
    // nowhere, yet the phone still gets the missing copy.
    return {QStringLiteral("add ") + (s.current1.isEmpty() ? toMac : toPhone)};
}

// Every combination of absent, "A" and "B" in the four places, first syncs
// (no last record at all) included as the rows whose last copies are absent.
QList<PathState> allPathStates()
{
    // Three values in four places make 81 states. In 27 of them the two current copies are equal
    // and need no steps, which leaves 54 that must each give one group.
    const QStringList values{QString(), QStringLiteral("A"), QStringLiteral("B")};
    QList<PathState> states;
    for (const QString &l1 : values)
        for (const QString &l2 : values)
            for (const QString &c1 : values)
                for (const QString &c2 : values)
                    states << PathState{l1, l2, c1, c2};
    return states;
}

// Every present copy becomes a file object of its own, even where checksums match. The pointer
// comparisons in expectAfterEntries depend on this to tell one side's entry from the other's.
void putState(PlanFixture &f, const QString &uniPath, const PathState &s)
{
    if (!s.last1.isEmpty())
        f.putLast(1, photo(uniPath, s.last1));
    if (!s.last2.isEmpty())
        f.putLast(2, photo(uniPath, s.last2));
    if (!s.current1.isEmpty())
        f.putCurrent(1, photo(uniPath, s.current1));
    if (!s.current2.isEmpty())
        f.putCurrent(2, photo(uniPath, s.current2));
}

// The after-sync entries the plan itself writes: only for paths whose copies
// are the same now, and then exactly the current copies.
void expectAfterEntries(PlanFixture &f, const QString &uniPath, const PathState &s)
{
    const QString k = key(uniPath);
    const ZVSyncFilePtr after1 = f.session->filesDict1AfterSync()->value(k);
    const ZVSyncFilePtr after2 = f.session->filesDict2AfterSync()->value(k);
    if (s.current1 == s.current2 && !s.current1.isEmpty()) {
        // These compare pointers, so the plan must record the very object of that side's listing;
        // an equal copy, or the other side's object, would fail.
        EXPECT_EQ(after1, f.session->filesDict1BeforeSync()->value(k));
        EXPECT_EQ(after2, f.session->filesDict2BeforeSync()->value(k));
    } else {
        // A path that gets steps has no entry yet, since its copies are not the same at planning
        // time. This can be seen only because the fixture keeps the after dictionaries apart from
        // the listings.
        EXPECT_EQ(after1, nullptr);
        EXPECT_EQ(after2, nullptr);
    }
}

TEST(SyncPlanTableTest, EachPresenceAndChecksumOfOnePathGetsTheStepsOfItsRule)
{
    const QString path = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_1.jpg");
    for (const PathState &s : allPathStates()) {
        SCOPED_TRACE(s.name().toStdString());
        // A new fixture for each state keeps a single path in the plan, so the one group must be
        // both the head and the end of the chain, and a state without steps must leave the head
        // null.
        PlanFixture f;
        putState(f, path, s);
        const ZVSyncStepGroupMap groups = f.plan();
        const QStringList expected = expectedFileSteps(s, f.mac(), PhoneUUID);
        if (expected.isEmpty()) {
            EXPECT_TRUE(groups.isEmpty());
            EXPECT_EQ(f.process->resultStepGroupsHeader(), nullptr);
        } else {
            ASSERT_EQ(groups.size(), 1);
            const ZVSyncStepGroupPtr group = groups.value(key(path));
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(stepTexts(group), expected);
            EXPECT_EQ(group->uniPath(), key(path));
            EXPECT_EQ(group->item(), f.item);
            EXPECT_EQ(group->delegate(), f.session);
            EXPECT_EQ(f.process->resultStepGroupsHeader(), group);
            EXPECT_EQ(group->next(), nullptr);
            for (const ZVSyncStepPtr &step : group->steps()) {
                EXPECT_EQ(step->status(), ZVSyncStepStatusReady);
                EXPECT_EQ(step->metaData(), nullptr);
            }
        }
        expectAfterEntries(f, path, s);
    }
}

TEST(SyncPlanTableTest, AllCombinationsInOneListingAreEachPlannedByTheirOwnRuleAndChainedOnce)
{
    // One path per combination, so the walk over the four sorted listings
    // meets every interleaving of present and missing keys.
    PlanFixture f;
    const QList<PathState> states = allPathStates();
    QMap<QString, PathState> byKey;
    for (int i = 0; i < states.size(); ++i) {
        // Padding to three digits makes the sorted keys follow the order of generation, with the
        // phone's current copy changing fastest. Number 7, Img_007.JPG, is last none/none now B/A
        // and so gets a replace both ways. The mixed letter case makes the folding of keys matter.
        const QString uniPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/Img_%1.JPG").arg(i, 3, 10, QLatin1Char('0'));
        putState(f, uniPath, states[i]);
        byKey.insert(key(uniPath), states[i]);
    }
    const ZVSyncStepGroupMap groups = f.plan();

    int expectedGroups = 0;
    for (auto it = byKey.constBegin(); it != byKey.constEnd(); ++it) {
        SCOPED_TRACE(it.value().name().toStdString());
        const QStringList expected = expectedFileSteps(it.value(), f.mac(), PhoneUUID);
        EXPECT_EQ(stepTexts(groups.value(it.key())), expected);
        // The key is passed as the path and is folded a second time inside, so this relies on
        // folding a folded key changing nothing.
        expectAfterEntries(f, it.key(), it.value());
        expectedGroups += expected.isEmpty() ? 0 : 1;
    }
    // The loop looks up known keys, so a group under a key that no state has would go unnoticed
    // there; the total of 54 catches it.
    EXPECT_EQ(groups.size(), expectedGroups);
    // The chain holds every group of the dictionary exactly once.
    const QList<ZVSyncStepGroupPtr> chain = f.chain();
    EXPECT_EQ(chain.size(), groups.size());
    for (const ZVSyncStepGroupPtr &group : chain)
        EXPECT_EQ(groups.value(group->uniPath()), group);
}

TEST(SyncPlanTableTest, AFirstSyncAddsEachSideOnlyFileToTheOtherAndDeletesNothing)
{
    PlanFixture f;
    f.putCurrent(1, photo(QStringLiteral("/ROOT__DIR/a.jpg"), QStringLiteral("A")));
    f.putCurrent(2, photo(QStringLiteral("/ROOT__DIR/b.jpg"), QStringLiteral("B")));
    f.putCurrent(1, photo(QStringLiteral("/ROOT__DIR/c.jpg"), QStringLiteral("C")));
    f.putCurrent(2, photo(QStringLiteral("/ROOT__DIR/c.jpg"), QStringLiteral("C")));
    f.putCurrent(1, photo(QStringLiteral("/ROOT__DIR/d.jpg"), QStringLiteral("D1")));
    f.putCurrent(2, photo(QStringLiteral("/ROOT__DIR/d.jpg"), QStringLiteral("D2")));
    const ZVSyncStepGroupMap groups = f.plan();
    // No last run is recorded in this test. So a.jpg and b.jpg, each on one side, are added to the
    // other, and the two versions of d.jpg are swapped, while c.jpg is the same on both sides and
    // needs nothing.
    const QString toPhone = PhoneUUID + QStringLiteral("<-Mac");
    const QString toMac = QStringLiteral("Mac<-") + PhoneUUID;
    EXPECT_EQ(groups.size(), 3);
    EXPECT_EQ(stepTexts(groups.value(QStringLiteral("/ROOT__DIR/a.jpg"))),
              QStringList{QStringLiteral("add ") + toPhone});
    EXPECT_EQ(stepTexts(groups.value(QStringLiteral("/ROOT__DIR/b.jpg"))), QStringList{QStringLiteral("add ") + toMac});
    EXPECT_EQ(stepTexts(groups.value(QStringLiteral("/ROOT__DIR/d.jpg"))),
              (QStringList{QStringLiteral("replace ") + toMac, QStringLiteral("replace ") + toPhone}));
    EXPECT_FALSE(groups.contains(QStringLiteral("/ROOT__DIR/c.jpg")));
    // Of the four paths the plan records just the one already in sync. The entries for a.jpg,
    // b.jpg and d.jpg are not the plan's to write, because their steps have not run yet.
    EXPECT_EQ(f.session->filesDict1AfterSync()->keys(), QStringList{QStringLiteral("/ROOT__DIR/c.jpg")});
}

TEST(SyncPlanTableTest, PathsGoneFromBothSidesAreDroppedWhateverTheLastRunRecorded)
{
    PlanFixture f;
    f.putLast(1, photo(QStringLiteral("/ROOT__DIR/gone.jpg"), QStringLiteral("A")));
    f.putLast(2, photo(QStringLiteral("/ROOT__DIR/gone.jpg"), QStringLiteral("A")));
    EXPECT_TRUE(f.plan().isEmpty());
    EXPECT_EQ(f.process->resultStepGroupsHeader(), nullptr);
    // The total counts paths of the current listings, so a path known from the last record alone
    // is not in it.
    EXPECT_TRUE(f.process->totalFilePathSet().isEmpty());
}

TEST(SyncPlanTableTest, WhenAfterAndBeforeAreOneDictionaryTheListingIsLeftAsItWas)
{
    // During a run each side's after dictionary is its before dictionary.
    PlanFixture f;
    f.session->setFilesDict1AfterSync(f.session->filesDict1BeforeSync());
    f.session->setFilesDict2AfterSync(f.session->filesDict2BeforeSync());
    // Even numbers lie on both sides with the same checksum, odd ones on the computer alone. That
    // makes 25 paths to add to the phone and 25 in sync, and the total of 50 counts a path on both
    // sides once.
    for (int i = 0; i < 50; ++i) {
        const QString uniPath = QStringLiteral("/ROOT__DIR/p%1.jpg").arg(i);
        f.putCurrent(1, photo(uniPath, QStringLiteral("S%1").arg(i)));
        if (i % 2 == 0)
            f.putCurrent(2, photo(uniPath, QStringLiteral("S%1").arg(i)));
    }
    // These copies hold the same file pointers as the listings, so the later comparison notices an
    // entry that was added, dropped or exchanged for another object. Recording paths in sync while
    // walking the same dictionary must cause none of these.
    const ZVSyncFileMap before1 = *f.session->filesDict1BeforeSync();
    const ZVSyncFileMap before2 = *f.session->filesDict2BeforeSync();
    EXPECT_EQ(f.plan().size(), 25);
    EXPECT_EQ(*f.session->filesDict1BeforeSync(), before1);
    EXPECT_EQ(*f.session->filesDict2BeforeSync(), before2);
    EXPECT_EQ(f.process->totalFilePathSet().size(), 50);
}

TEST(SyncPlanTableTest, RunningThePlanStoresTheGroupsAndEndsTheProcessWithoutError)
{
    PlanFixture f;
    f.putCurrent(2, photo(QStringLiteral("/ROOT__DIR/a.jpg"), QStringLiteral("A")));
    f.putCurrent(2, photo(QStringLiteral("/ROOT__DIR/b.jpg"), QStringLiteral("B")));
    auto process = std::make_shared<ZVSyncGetStepGroupDictProcess>();
    process->setCurrentSession(f.session);
    // An error left from before is set on purpose: the run must clear it, or a plan that succeeded
    // would be reported as failed.
    process->setResultError(platform::Error(QStringLiteral("Old"), 1));
    bool completed = false;
    bool ended = false;
    process->setCompletion([&](ZVSyncProcess *) { completed = true; });
    process->execOperationWithEnd([&] { ended = true; });
    // The end may be reported after the call returns, so the test waits for it before reading
    // results. The completion must have been called by then as well.
    ASSERT_TRUE(testsupport::waitFor([&] { return ended; }));
    EXPECT_TRUE(completed);
    EXPECT_FALSE(process->resultError());
    EXPECT_EQ(process->resultStepGroupDict().size(), 2);
    ASSERT_NE(process->resultStepGroupsHeader(), nullptr);
    EXPECT_NE(process->resultStepGroupsHeader()->next(), nullptr);
}

// ------------------------------------------------------------ metadata

// Metadata steps of a path whose copies are the same on both sides (so only
// the metadata rule speaks). Side records: starred, rotation, update time;
// starred < -1 means "no record".
struct MetaDataCase
{
    const char *name;
    qint64 starred1;
    quint64 rotation1;
    double time1;
    qint64 starred2;
    quint64 rotation2;
    double time2;
    // Expected steps as "meta <to>" with the written star and rotation.
    std::vector<const char *> expected;
};

// This exact value makes the test attach no record at all. It has to differ from -1, which the
// table uses as the star of a record that exists.
constexpr qint64 NoRecord = -100;

void PrintTo(const MetaDataCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncPlanMetaDataTest : public ::testing::TestWithParam<MetaDataCase>
{
};

TEST_P(SyncPlanMetaDataTest, TheRecordsOfBothSidesGiveTheMetadataStepsOfTheRule)
{
    const MetaDataCase &c = GetParam();
    PlanFixture f;
    f.session->setNeedSyncMetaData(true);
    const QString uniPath = QStringLiteral("/ROOT__DIR/DCIM/a.jpg");
    // Equal checksums keep the file rule silent even though the sizes differ. The sizes and the
    // creation dates are there to show which side's file a written record describes.
    auto c1 = photo(uniPath, QStringLiteral("SAME"), 111);
    auto c2 = photo(uniPath, QStringLiteral("SAME"), 222);
    c1->setCreatedDate(QDateTime::fromSecsSinceEpoch(1000000));
    c2->setCreatedDate(QDateTime::fromSecsSinceEpoch(2000000));
    if (c.starred1 != NoRecord)
        c1->setMetaData(record(uniPath, c.starred1, c.rotation1, c.time1));
    if (c.starred2 != NoRecord)
        c2->setMetaData(record(uniPath, c.starred2, c.rotation2, c.time2));
    f.putCurrent(1, c1);
    f.putCurrent(2, c2);

    const ZVSyncStepGroupPtr group = f.plan().value(key(uniPath));
    QStringList steps;
    if (group) {
        for (const ZVSyncStepPtr &step : group->steps()) {
            ASSERT_EQ(step->type(), ZVSyncStepTypeUpdateMetaData);
            ASSERT_NE(step->metaData(), nullptr);
            const bool toPhone = step->effectedDeviceUUID() == PhoneUUID;
            EXPECT_EQ(step->fetchedDeviceUUID(), toPhone ? f.mac() : PhoneUUID);
            steps << QStringLiteral("meta %1 %2/%3")
                         .arg(toPhone ? QStringLiteral("phone") : QStringLiteral("mac"))
                         .arg(step->metaData()->starred())
                         .arg(step->metaData()->rotation());
            // The written record names the file on the side it comes from,
            // and is a copy: writing it never changes a listed record.
            const ZVSyncFilePtr fetched = toPhone ? c1 : c2;
            // A record bound for the phone must describe the computer's file, with size 111 and
            // creation time 1000000, and one bound for the computer the phone's, with 222 and
            // 2000000. Taking the receiver's values would fail here.
            EXPECT_EQ(step->metaData()->relatedFileSize(), fetched->size());
            EXPECT_EQ(step->metaData()->relatedFileChecksum(), fetched->checksum());
            EXPECT_EQ(step->metaData()->relatedFileCreateTime(), double(fetched->createdDate().toSecsSinceEpoch()));
            EXPECT_NE(step->metaData(), c1->metaData());
            EXPECT_NE(step->metaData(), c2->metaData());
        }
    }
    EXPECT_EQ(steps, texts(c.expected));
}

// The numbers are star, rotation and time of the computer, then of the phone. When the values
// differ, the later time wins: 1/90 at 200 against 0/0 at 100 writes 1/90 to the phone. At equal
// times they merge: either star counts and differing rotations become 0, so 0/90 and 1/180 both
// receive 1/0, while a side that already matches the merged values gets no step. A record found on
// one side alone crosses over unless both its values are 0.
INSTANTIATE_TEST_SUITE_P(
    Records, SyncPlanMetaDataTest,
    ::testing::Values(
        MetaDataCase{"NewerComputerRecordGoesToThePhone", 1, 90, 200, 0, 0, 100, {"meta phone 1/90"}},
        MetaDataCase{"NewerPhoneRecordGoesToTheComputer", 1, 90, 100, 0, 180, 200, {"meta mac 0/180"}},
        MetaDataCase{"SameStarAndRotationAtOtherTimesNeedNothing", 1, 90, 100, 1, 90, 300, {}},
        MetaDataCase{"EqualRecordsNeedNothing", 0, 0, 100, 0, 0, 100, {}},
        MetaDataCase{
            "EqualTimesMergeAndTheMergedStarGoesWhereItIsMissing", 1, 90, 100, 0, 90, 100, {"meta phone 1/90"}},
        MetaDataCase{"EqualTimesMergedRecordDifferingFromBothGoesBothWays",
                     0,
                     90,
                     100,
                     1,
                     180,
                     100,
                     {"meta mac 1/0", "meta phone 1/0"}},
        MetaDataCase{
            "EqualTimesRotationsThatDisagreeAreResetWhereTheyWereTurned", 1, 0, 100, 0, 90, 100, {"meta phone 1/0"}},
        MetaDataCase{"ComputerOnlyStarredGoesToThePhone", 1, 0, 100, NoRecord, 0, 0, {"meta phone 1/0"}},
        MetaDataCase{"ComputerOnlyUnsetValuesCountAsSet", -1, 9999, 100, NoRecord, 0, 0, {"meta phone -1/9999"}},
        MetaDataCase{"ComputerOnlyPlainRecordNeedsNothing", 0, 0, 100, NoRecord, 0, 0, {}},
        MetaDataCase{"PhoneOnlyRotatedGoesToTheComputer", NoRecord, 0, 0, 0, 270, 100, {"meta mac 0/270"}},
        MetaDataCase{"PhoneOnlyPlainRecordNeedsNothing", NoRecord, 0, 0, 0, 0, 100, {}},
        MetaDataCase{"NoRecordsNeedNothing", NoRecord, 0, 0, NoRecord, 0, 0, {}}),
    testsupport::CaseName());

TEST(SyncPlanMetaDataRuleTest, MetadataStepsFollowTheFileStepsAndAreLeftOutWhenMetadataDoesNotSync)
{
    const QString uniPath = QStringLiteral("/ROOT__DIR/a.jpg");
    for (const bool needMetaData : {true, false}) {
        SCOPED_TRACE(needMetaData);
        PlanFixture f;
        // The starred record is on the listed file in both rounds, so the flag alone decides
        // whether the second step appears. The order matters too: the photo is added before its
        // record is written.
        f.session->setNeedSyncMetaData(needMetaData);
        // Only on the phone, starred: added to the computer with its star.
        auto onPhone = photo(uniPath, QStringLiteral("A"));
        onPhone->setMetaData(record(uniPath, 1, 0, 100));
        f.putCurrent(2, onPhone);
        const QString toMac = QStringLiteral("Mac<-") + PhoneUUID;
        EXPECT_EQ(stepTexts(f.plan().value(key(uniPath))),
                  needMetaData ? QStringList({QStringLiteral("add ") + toMac, QStringLiteral("meta ") + toMac})
                               : QStringList({QStringLiteral("add ") + toMac}));
    }
}

TEST(SyncPlanMetaDataRuleTest, AComputerDeletionStillCarriesThePhonesSetRecordToTheComputer)
{
    // The metadata rule never looks at the file steps of its path.
    PlanFixture f;
    f.session->setNeedSyncMetaData(true);
    const QString uniPath = QStringLiteral("/ROOT__DIR/a.jpg");
    f.putLast(1, photo(uniPath, QStringLiteral("A")));
    f.putLast(2, photo(uniPath, QStringLiteral("A")));
    auto onPhone = photo(uniPath, QStringLiteral("A"));
    onPhone->setMetaData(record(uniPath, 1, 0, 100));
    f.putCurrent(2, onPhone);
    // The two steps of this one group point in opposite directions. The file rule sees last A/A
    // now none/A and deletes on the phone; the metadata rule sees a starred record on the phone
    // alone and writes it to the computer.
    EXPECT_EQ(stepTexts(f.plan().value(key(uniPath))),
              (QStringList{QStringLiteral("del ") + PhoneUUID + QStringLiteral("<-Mac"),
                           QStringLiteral("meta Mac<-") + PhoneUUID}));
}

// ------------------------------------------------------------ one-way plan

struct OneWayCase
{
    const char *name;
    // A plain number rather than a named constant, so that the table can also hold a kind the plan
    // does not know, such as 7.
    qint64 changedType;
    // Steps toward the slave; "meta none" is the marker that removes the
    // record, "meta file" the changed file's own record.
    std::vector<const char *> expected;
};

void PrintTo(const OneWayCase &c, std::ostream *os)
{
    *os << c.name;
}

class SyncPlanOneWayTest : public ::testing::TestWithParam<OneWayCase>
{
};

TEST_P(SyncPlanOneWayTest, EachChangeKindGivesItsStepsTowardTheSlave)
{
    const OneWayCase &c = GetParam();
    for (const bool fromComputer : {true, false}) {
        SCOPED_TRACE(fromComputer ? "pushed from the computer" : "pushed from the phone");
        PlanFixture f;
        auto item = ZVSyncUnequalItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), &f.phone, 1);
        // The item lists the computer first in both rounds, so the direction must come from the
        // master and not from the order of the devices.
        item->setMasterDevice(fromComputer ? static_cast<ZVSyncDevice *>(ZVSyncMacDevice::sharedInstance()) : &f.phone);
        // A uniPath in its own letter case: the group keeps it as it is.
        auto changed = photo(QStringLiteral("/ROOT__DIR/DCIM/New.JPG"), QStringLiteral("A"));
        changed->setChangedType(c.changedType);
        // The record is attached for every kind. A content change that yields just "replace"
        // therefore shows that the kind, not the presence of a record, decides on the metadata
        // step.
        changed->setMetaData(record(changed->uniPath(), 1, 90, 100));
        item->setChangedFiles({changed});

        auto process = std::make_shared<ZVSyncGetStepGroupDictProcess>();
        process->setUnequalItem(item);
        process->setCurrentSession(f.session);
        // An optional with an empty dictionary means there was nothing to do, as for kinds 0 and
        // 7. No value at all is a different answer, given when the master is neither of the item's
        // devices.
        const std::optional<ZVSyncStepGroupMap> groups = process->stepGroupDictForUnequalItem();
        ASSERT_TRUE(groups.has_value());
        const ZVSyncStepGroupPtr group = groups->value(changed->uniPath());
        if (c.expected.empty()) {
            EXPECT_TRUE(groups->isEmpty());
            EXPECT_EQ(process->resultStepGroupsHeader(), nullptr);
            // Moves on to the other direction; returning here would leave the push from the phone
            // untested.
            continue;
        }
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(process->resultStepGroupsHeader(), group);
        EXPECT_EQ(group->item(), item);
        EXPECT_EQ(group->delegate(), f.session);
        const QString slave = fromComputer ? PhoneUUID : f.mac();
        const QString master = fromComputer ? f.mac() : PhoneUUID;
        QStringList steps;
        for (const ZVSyncStepPtr &step : group->steps()) {
            EXPECT_EQ(step->effectedDeviceUUID(), slave);
            EXPECT_EQ(step->fetchedDeviceUUID(), master);
            if (step->type() != ZVSyncStepTypeUpdateMetaData) {
                steps << stepText(step).section(QLatin1Char(' '), 0, 0);
            } else if (step->metaData() && step->metaData()->isNoneMetaData()) {
                // The marker made for a deletion must name the path itself, because it is not the
                // changed file's own record.
                EXPECT_EQ(step->metaData()->uniPath(), changed->uniPath());
                steps << QStringLiteral("meta none");
            } else {
                // Pointer equality: the one-way step carries the file's own record, unlike the
                // two-way plan, whose steps carry a copy completed with details of the file.
                EXPECT_EQ(step->metaData(), changed->metaData());
                steps << QStringLiteral("meta file");
            }
        }
        EXPECT_EQ(steps, texts(c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(ChangeKinds, SyncPlanOneWayTest,
                         ::testing::Values(OneWayCase{"Added", 2, {"add", "meta file"}},
                                           OneWayCase{"Deleted", 3, {"del", "meta none"}},
                                           OneWayCase{"ContentModified", 4, {"replace"}},
                                           OneWayCase{"MetadataModified", 5, {"meta file"}},
                                           OneWayCase{"ContentAndMetadataModified", 6, {"replace", "meta file"}},
                                           OneWayCase{"Unchanged", 0, {}}, OneWayCase{"UnknownKind", 7, {}}),
                         testsupport::CaseName());

TEST(SyncPlanOneWayRuleTest, FilesWithoutAPathAreSkippedAndTheOthersAreChainedInTheirOrder)
{
    PlanFixture f;
    auto item = ZVSyncUnequalItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), &f.phone, 1);
    item->setMasterDevice(ZVSyncMacDevice::sharedInstance());
    ZVSyncFileList files;
    // The paths are out of alphabetical order on purpose. The dictionary cannot show the order of
    // the input, so the chain is what must keep z, a, m; the empty path in between must neither
    // make a group nor break the links.
    for (const QString &uniPath : {QStringLiteral("/ROOT__DIR/z.jpg"), QString(), QStringLiteral("/ROOT__DIR/a.jpg"),
                                   QStringLiteral("/ROOT__DIR/m.jpg")}) {
        auto file = photo(uniPath, QStringLiteral("X"));
        file->setChangedType(ZVSyncFile::ChangedModified);
        files << file;
    }
    item->setChangedFiles(files);
    auto process = std::make_shared<ZVSyncGetStepGroupDictProcess>();
    process->setUnequalItem(item);
    process->setCurrentSession(f.session);
    const std::optional<ZVSyncStepGroupMap> groups = process->stepGroupDictForUnequalItem();
    ASSERT_TRUE(groups.has_value());
    EXPECT_EQ(groups->size(), 3);
    QStringList order;
    for (ZVSyncStepGroupPtr group = process->resultStepGroupsHeader(); group; group = group->next())
        order << group->uniPath();
    EXPECT_EQ(order, texts({"/ROOT__DIR/z.jpg", "/ROOT__DIR/a.jpg", "/ROOT__DIR/m.jpg"}));
}

TEST(SyncPlanOneWayRuleTest, AMasterThatIsNeitherDeviceGivesNoGroupsAndNoError)
{
    PlanFixture f;
    // A device outside the item leaves no way to tell which side receives the changes. It is
    // declared before the item, which is given its address, and so outlives the test's own handle
    // on the item.
    ZVSyncDevice stranger(QStringLiteral("STRANGER"));
    auto item = ZVSyncUnequalItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), &f.phone, 1);
    item->setMasterDevice(&stranger);
    auto changed = photo(QStringLiteral("/ROOT__DIR/a.jpg"), QStringLiteral("A"));
    changed->setChangedType(ZVSyncFile::ChangedAdded);
    item->setChangedFiles({changed});
    auto process = std::make_shared<ZVSyncGetStepGroupDictProcess>();
    process->setUnequalItem(item);
    process->setCurrentSession(f.session);
    EXPECT_FALSE(process->stepGroupDictForUnequalItem().has_value());
    EXPECT_EQ(process->resultStepGroupsHeader(), nullptr);

    bool ended = false;
    // The same process is now run as a whole. The missing value from the direct call above must
    // end as an empty dictionary without an error, so the run finishes normally with nothing to
    // do.
    process->execOperationWithEnd([&] { ended = true; });
    ASSERT_TRUE(testsupport::waitFor([&] { return ended; }));
    EXPECT_FALSE(process->resultError());
    EXPECT_TRUE(process->resultStepGroupDict().isEmpty());
}

} // namespace
