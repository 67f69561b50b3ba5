// Steps and step groups as a chain: the words and states a run logs and
// reads, every group ending exactly once, the end block running once per
// chain whichever way it ends, the count of failed groups in a row with the
// cut-off at the 31st, cancel at the start of the next group, and groups that
// have no delegate or that the plan never builds. The groups here write
// metadata into the real computer library (success) or have nothing to write
// (failure), so no phone is needed.

#include "SyncStepTestSupport.h"
#include "sync/ZVSyncConstants.h"

#include <gtest/gtest.h>

using namespace syncsteptest;
using namespace syncdevicetest;

namespace {

// Builds small step groups on the computer's library alone and checks a chain from three angles:
// the reports that reach the recording delegate, the statuses left on the steps, and the records
// found in the library's store. A test links its groups with runChain(), which starts the head and
// waits for the end block, or starts a group itself when it must look at the moment between start
// and end. GoogleTest constructs the fixture anew for each test, so each begins with its own item
// and delegate. The item is shared by the groups of a test, which is why one cancel on it stops
// the rest of a chain.
class SyncStepGroupTest : public ::testing::Test
{
protected:
    // A group that writes a star for its path into the library.
    ZVSyncStepGroupPtr succeeding(int i)
    {
        // The number goes into the path so that each group can be told apart in the delegate's
        // events and has its own record in the store.
        const QString path = QStringLiteral("/ROOT__DIR/DCIM/ok_%1.jpg").arg(i);
        return makeGroup(path, item, delegate,
                         {makeStep(ZVSyncStepTypeUpdateMetaData, MacUUID, QString(), record(path, 1, 90))});
    }
    // A group whose metadata step has nothing to write: it fails.
    ZVSyncStepGroupPtr failing(int i)
    {
        // makeStep() leaves the metadata null when none is passed, and that missing record is what
        // makes this group fail.
        return makeGroup(QStringLiteral("/ROOT__DIR/DCIM/bad_%1.jpg").arg(i), item, delegate,
                         {makeStep(ZVSyncStepTypeUpdateMetaData, MacUUID, QString())});
    }

    ZVSyncMacDevice *library = ZVSyncMacDevice::sharedInstance();
    ZVSyncItemPtr item =
        ZVSyncEqualItem::itemWithDevice1Device2FileType(library, ZVSyncPhoneDevice::sharedInstance(), 1);
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST(SyncStepTest, TypeAndStatusWordsAndTheLocalSide)
{
    // Replace is a real step type, yet its debug word is "Undefined", the same as for 0 and 7.
    // Code that reads these words back cannot tell a replacement from an unknown type.
    const QList<std::pair<qint64, QString>> types{{0, QStringLiteral("Undefined")},
                                                  {ZVSyncStepTypeAdd, QStringLiteral("Add")},
                                                  {ZVSyncStepTypeDel, QStringLiteral("Del")},
                                                  {ZVSyncStepTypeReplace, QStringLiteral("Undefined")},
                                                  {ZVSyncStepTypeUpdateMetaData, QStringLiteral("UpdateMetaData")},
                                                  {7, QStringLiteral("Undefined")}};
    for (const auto &[type, word] : types)
        EXPECT_EQ(ZVSyncStep::debugWordForType(type), word) << type;
    const QList<std::pair<qint64, QString>> statuses{{ZVSyncStepStatusReady, QStringLiteral("Ready")},
                                                     {ZVSyncStepStatusExecuting, QStringLiteral("Executing")},
                                                     {ZVSyncStepStatusSuccess, QStringLiteral("Success")},
                                                     {ZVSyncStepStatusFailure, QStringLiteral("Failure")}};
    for (const auto &[status, word] : statuses)
        EXPECT_EQ(ZVSyncStep::debugWordForStatus(status), word) << status;

    // The first UUID is the device the step changes, the second the one it fetches from. Only the
    // first decides isEffectLocalDevice(), so the same pair swapped, as in the Add step below,
    // gives false.
    const ZVSyncStepPtr step = makeStep(ZVSyncStepTypeDel, MacUUID, QStringLiteral("PHONE-1"));
    EXPECT_TRUE(step->isEffectLocalDevice());
    EXPECT_TRUE(step->isFileStep());
    EXPECT_FALSE(makeStep(ZVSyncStepTypeAdd, QStringLiteral("PHONE-1"), MacUUID)->isEffectLocalDevice());
    EXPECT_FALSE(makeStep(ZVSyncStepTypeUpdateMetaData, MacUUID, QString())->isFileStep());

    // Five log lines, each behind the same indent, a step without metadata
    // included.
    const QStringList lines = step->description().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    const QString indent(20, QLatin1Char(' '));
    for (const QString &line : lines)
        EXPECT_TRUE(line.startsWith(indent)) << line.toStdString();
    EXPECT_EQ(lines[1].trimmed(), QStringLiteral("type=Del"));
    EXPECT_EQ(lines[3].trimmed(), QStringLiteral("status=Ready"));
}

TEST_F(SyncStepGroupTest, CompleteSuccessAndFailureFollowTheStepStatuses)
{
    struct Case
    {
        QList<qint64> statuses;
        bool complete, success, failure;
    };
    // Complete means that no step is still ready or executing; success also needs every step to
    // have succeeded, while one failed step is enough for failure. Success with Failure is
    // therefore complete and failed, but Failure with Ready is failed and not yet complete. A
    // group without steps counts as complete and successful.
    const QList<Case> cases{
        {{}, true, true, false},
        {{ZVSyncStepStatusSuccess, ZVSyncStepStatusSuccess}, true, true, false},
        {{ZVSyncStepStatusSuccess, ZVSyncStepStatusReady}, false, false, false},
        {{ZVSyncStepStatusExecuting}, false, false, false},
        {{ZVSyncStepStatusSuccess, ZVSyncStepStatusFailure}, true, false, true},
        {{ZVSyncStepStatusFailure, ZVSyncStepStatusReady}, false, false, true},
    };
    for (const Case &c : cases) {
        QStringList words;
        for (qint64 status : c.statuses)
            words.append(ZVSyncStep::debugWordForStatus(status));
        SCOPED_TRACE(words.join(QLatin1Char(',')).toStdString());
        // The three answers come from the step statuses alone, so this group needs no path, item
        // or delegate and is never started.
        ZVSyncStepGroup group;
        for (qint64 status : c.statuses) {
            auto step = makeStep(ZVSyncStepTypeAdd, MacUUID, QString());
            step->setStatus(status);
            group.addStep(step);
        }
        EXPECT_EQ(group.isComplete(), c.complete);
        EXPECT_EQ(group.isSuccess(), c.success);
        EXPECT_EQ(group.isFailure(), c.failure);
    }
}

TEST_F(SyncStepGroupTest, AChainRunsEveryGroupInOrderAndEndsOnce)
{
    const QList<ZVSyncStepGroupPtr> groups{succeeding(1), failing(2), succeeding(3), failing(4)};
    EXPECT_EQ(runChain(groups), 1);
    // A failing group leaves only its "complete" line, since no metadata was written to report.
    // The run goes on after it: ok_3 follows bad_2.
    EXPECT_EQ(delegate->events, (QStringList{QStringLiteral("metadata /ROOT__DIR/DCIM/ok_1.jpg"),
                                             QStringLiteral("complete /ROOT__DIR/DCIM/ok_1.jpg"),
                                             QStringLiteral("complete /ROOT__DIR/DCIM/bad_2.jpg"),
                                             QStringLiteral("metadata /ROOT__DIR/DCIM/ok_3.jpg"),
                                             QStringLiteral("complete /ROOT__DIR/DCIM/ok_3.jpg"),
                                             QStringLiteral("complete /ROOT__DIR/DCIM/bad_4.jpg")}));
    EXPECT_EQ(statuses(groups[0]), QList<qint64>{ZVSyncStepStatusSuccess});
    EXPECT_EQ(statuses(groups[1]), QList<qint64>{ZVSyncStepStatusFailure});
    // The delegate reads the count during its completion call, so these numbers show that the
    // count is updated before the delegate is told. A failure raises it to 1 and the next success
    // puts it back to 0.
    EXPECT_EQ(delegate->failuresAtComplete, (QList<int>{0, 1, 0, 1}));
    EXPECT_EQ(ZVSyncStepGroup::failedGroupsInARow(), 0) << "every end of a chain resets the count";
    // The successful groups wrote their records into the library's store.
    const ZVSyncFileMetaDataPtr stored = storedRecord(library, QStringLiteral("/ROOT__DIR/DCIM/ok_3.jpg"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->starred(), 1);
    EXPECT_EQ(stored->rotation(), 90u);
}

TEST_F(SyncStepGroupTest, ThirtyFailedGroupsInARowAreToleratedAndASuccessResetsTheCount)
{
    QList<ZVSyncStepGroupPtr> groups;
    for (int i = 1; i <= 30; ++i)
        groups.append(failing(i));
    groups.append(succeeding(31));
    groups.append(failing(32));
    EXPECT_EQ(runChain(groups), 1);
    // Thirty failures give 1 to 30, the success at group 31 gives 0, and the failure at group 32
    // starts again at 1.
    QList<int> expected;
    for (int i = 1; i <= 30; ++i)
        expected.append(i);
    expected << 0 << 1;
    EXPECT_EQ(delegate->failuresAtComplete, expected);
    EXPECT_TRUE(delegate->forcedEndErrors.isEmpty());
    // Ready here would mean the chain had stopped early; Failure proves the last group was
    // started.
    EXPECT_EQ(statuses(groups.last()), QList<qint64>{ZVSyncStepStatusFailure}) << "the run went on to the end";
}

TEST_F(SyncStepGroupTest, TheThirtyFirstFailedGroupInARowEndsTheRunWithItsError)
{
    QList<ZVSyncStepGroupPtr> groups;
    // The leading success makes list index and path number agree: groups[31] is bad_31. It also
    // shows that the limit counts failures in a row, not groups run.
    groups.append(succeeding(0));
    for (int i = 1; i <= 33; ++i)
        groups.append(failing(i));
    EXPECT_EQ(runChain(groups), 1);
    // The 31st failure is reported as a forced end in place of a completion, so it is missing from
    // this count: 1 success + 30 failures = 31.
    EXPECT_EQ(delegate->count(QStringLiteral("complete")), 31) << "the first group and the first 30 failures";
    ASSERT_EQ(delegate->forcedEndErrors.size(), 1);
    EXPECT_EQ(delegate->events.last(), QStringLiteral("forced end /ROOT__DIR/DCIM/bad_31.jpg -1000"));
    EXPECT_EQ(delegate->forcedEndErrors.first().domain(), ZVSyncErrorDomain);
    // The group at the cut-off did run its step and failed it; the forced end comes after that,
    // unlike a cancel, which leaves the step ready.
    EXPECT_EQ(statuses(groups[31]), QList<qint64>{ZVSyncStepStatusFailure});
    EXPECT_EQ(statuses(groups[32]), QList<qint64>{ZVSyncStepStatusReady}) << "groups after the cut-off never run";
    EXPECT_EQ(statuses(groups[33]), QList<qint64>{ZVSyncStepStatusReady});
    EXPECT_EQ(ZVSyncStepGroup::failedGroupsInARow(), 0);
}

TEST_F(SyncStepGroupTest, CancelEndsTheRunAtTheStartOfTheNextGroupWithoutTouchingIt)
{
    const QList<ZVSyncStepGroupPtr> groups{succeeding(1), succeeding(2), succeeding(3)};
    // The user stops the sync while the first group runs; it finishes.
    delegate->onComplete = [this](ZVSyncStepGroup *group) {
        // The delegate calls this after it has recorded the completion, so group 1 is already
        // written and reported when the cancel is set. The check on the path keeps the cancel tied
        // to that one group.
        if (group->uniPath().endsWith(QLatin1String("ok_1.jpg")))
            item->setCancel(true);
    };
    EXPECT_EQ(runChain(groups), 1);
    // Group 2 is named in the forced end though it never ran, because the cancel is noticed as it
    // starts. Group 3 is not mentioned at all.
    EXPECT_EQ(delegate->events, (QStringList{QStringLiteral("metadata /ROOT__DIR/DCIM/ok_1.jpg"),
                                             QStringLiteral("complete /ROOT__DIR/DCIM/ok_1.jpg"),
                                             QStringLiteral("forced end /ROOT__DIR/DCIM/ok_2.jpg -1060")}));
    ASSERT_EQ(delegate->forcedEndErrors.size(), 1);
    EXPECT_EQ(delegate->forcedEndErrors.first().domain(), ZVSyncErrorDomain);
    EXPECT_EQ(statuses(groups[1]), QList<qint64>{ZVSyncStepStatusReady});
    EXPECT_EQ(statuses(groups[2]), QList<qint64>{ZVSyncStepStatusReady});
    EXPECT_TRUE(storedRecord(library, QStringLiteral("/ROOT__DIR/DCIM/ok_1.jpg")));
    EXPECT_FALSE(storedRecord(library, QStringLiteral("/ROOT__DIR/DCIM/ok_2.jpg")));
    EXPECT_FALSE(storedRecord(library, QStringLiteral("/ROOT__DIR/DCIM/ok_3.jpg")));
}

TEST_F(SyncStepGroupTest, AStartThatEndsAtOnceStillReturnsBeforeItsEndBlockRuns)
{
    // With the cancel set before the start, the group has nothing to wait for, which is the case
    // where an end block could most easily run inside the call.
    item->setCancel(true);
    const ZVSyncStepGroupPtr group = succeeding(1);
    int ends = 0;
    group->execOperationWithEnd([&] { ++ends; });
    // No events are processed between the start and this check, so a count above 0 could only come
    // from a direct call.
    EXPECT_EQ(ends, 0) << "the caller of the start never sees its end block run inside it";
    ASSERT_TRUE(testsupport::waitFor([&] { return ends > 0; }));
    // Waiting stops at the first end; draining the queue gives a second one the chance to show up
    // before the exact count is checked.
    testsupport::runQueuedEvents();
    EXPECT_EQ(ends, 1);
}

TEST_F(SyncStepGroupTest, AGroupWithoutDelegateStillEndsAndReportsNothing)
{
    const QString path = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_1.jpg");
    // Metadata needs no file list: it is written.
    const ZVSyncStepGroupPtr metaData = makeGroup(
        path, item, nullptr, {makeStep(ZVSyncStepTypeUpdateMetaData, MacUUID, QString(), record(path, 1, 180))});
    // A file step finds no file without the lists: it fails and touches nothing.
    const ZVSyncStepGroupPtr add =
        makeGroup(path, item, nullptr, {makeStep(ZVSyncStepTypeAdd, MacUUID, QStringLiteral("PHONE-1"))});
    // Both groups share one path, so the checks below can tell the stored record, which must
    // exist, from the photo file, which must not.
    EXPECT_EQ(runChain({metaData, add}), 1);
    EXPECT_EQ(statuses(metaData), QList<qint64>{ZVSyncStepStatusSuccess});
    EXPECT_EQ(statuses(add), QList<qint64>{ZVSyncStepStatusFailure});
    ASSERT_TRUE(storedRecord(library, path));
    EXPECT_EQ(storedRecord(library, path)->rotation(), 180u);
    EXPECT_TRUE(macFiles().isEmpty());
}

TEST_F(SyncStepGroupTest, GroupsThePlanNeverBuildsFailWithoutTouchingADevice)
{
    const QString path = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_1.jpg");
    const QString phone = QStringLiteral("PHONE-1");
    // Both lists have an entry for the path, keyed by its lower-case form, so these groups do not
    // fail merely because the lists are missing, as the group without a delegate does.
    delegate->files1 = ZVSyncFileMap{{ZVSyncFile::lowerUniPathForUniPath(path), std::make_shared<ZVSyncFile>()}};
    delegate->files2 = delegate->files1;
    const QList<ZVSyncStepGroupPtr> groups{
        makeGroup(path, item, delegate,
                  {makeStep(ZVSyncStepTypeAdd, MacUUID, phone), makeStep(ZVSyncStepTypeDel, phone, MacUUID),
                   makeStep(ZVSyncStepTypeReplace, MacUUID, phone)}),
        // Two replacements of the same side.
        makeGroup(path, item, delegate,
                  {makeStep(ZVSyncStepTypeReplace, MacUUID, phone), makeStep(ZVSyncStepTypeReplace, MacUUID, phone)}),
        // A file step of no known kind.
        makeGroup(path, item, delegate, {makeStep(9, MacUUID, phone)}),
        // No step at all.
        makeGroup(path, item, delegate, {}),
    };
    // Four groups stay far below the limit of failures in a row, so each gets an ordinary
    // completion and none a forced end.
    EXPECT_EQ(runChain(groups), 1);
    EXPECT_EQ(delegate->count(QStringLiteral("complete")), 4);
    // count() matches the start of an event line, so this covers adds and deletes on either side.
    EXPECT_EQ(delegate->count(QStringLiteral("add")) + delegate->count(QStringLiteral("del")), 0);
    // All the steps carry the same status: a group of an unsupported shape is turned down as a
    // whole, not run up to the step that does not fit.
    EXPECT_EQ(statuses(groups[0]), (QList<qint64>{3, 3, 3}));
    EXPECT_EQ(statuses(groups[1]), (QList<qint64>{3, 3}));
    EXPECT_EQ(statuses(groups[2]), (QList<qint64>{3}));
    EXPECT_TRUE(macFiles().isEmpty());
}

TEST_F(SyncStepGroupTest, AGroupEndsOnceEvenWhenToldTwice)
{
    const ZVSyncStepGroupPtr group = succeeding(1);
    int ends = 0;
    group->execOperationWithEnd([&] { ++ends; });
    ASSERT_TRUE(testsupport::waitFor([&] { return ends > 0; }));
    // These late calls contradict the success already reported. If they were taken, the first
    // would add a completion or a failure to the count, and the second a forced end.
    group->didCompleteWithSuccess(false);
    group->didCompleteWithForcedEnd(true);
    testsupport::runQueuedEvents();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(delegate->count(QStringLiteral("complete")), 1);
    EXPECT_TRUE(delegate->forcedEndErrors.isEmpty());
    EXPECT_EQ(ZVSyncStepGroup::failedGroupsInARow(), 0);
}

TEST_F(SyncStepGroupTest, AnEndBlockMayReleaseTheWholeChain)
{
    ZVSyncStepGroupPtr head = succeeding(1);
    head->setNext(succeeding(2));
    // The temporary passed to setNext() leaves the head as the owner of the second group. A weak
    // pointer watches it without keeping it alive.
    std::weak_ptr<ZVSyncStepGroup> watched = head->next();
    bool ended = false;
    head->execOperationWithEnd([&] {
        // This drops the test's only reference to the head while the chain is still calling the
        // block, so the code that runs the end block must not depend on the caller keeping the
        // groups.
        head.reset();
        ended = true;
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return ended; }));
    // Work still queued may hold a group for a moment; it has to finish before the next check can
    // tell a leak from a short delay.
    testsupport::runQueuedEvents();
    // An expired pointer shows that the release went down the links, with no cycle between groups
    // and no callback holding one back.
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(delegate->count(QStringLiteral("complete")), 2);
}

} // namespace
