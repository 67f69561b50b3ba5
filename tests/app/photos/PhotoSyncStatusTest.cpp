// The photo pages' sync status views with real sync runs on a simulated
// phone: the strip along the bottom ("Syncing..." with the progress, then
// "Sync complete" with its controls hidden) and the cover over the phone page
// (shown for a run exchanging more than 20 MiB, hidden at its end), both
// following the engine by themselves; and both back to idle after a run that
// failed or was stopped, where "Stop sync" also turns automatic sync off.

#include "../sync/SyncHarness.h"

#include "Views/Buttons/ZVImageButton.h"
#include "photos/syncsettings/ZVPhotoStatusView.h"
#include "photos/syncsettings/ZVPhotoSyncCoverView.h"
#include "photos/syncsettings/ZVPhotoSyncStopAction.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"
#include "sync/ZVSynchManager.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using syncharness::SyncHarness;

// A photo of the given size: a real JPEG padded to the size.
QByteArray photoOfSize(int seed, qsizetype bytes)
{
    QByteArray data = syncdevicetest::jpegBytes(QColor::fromHsv(seed * 37 % 360, 200, 200));
    data.append(QByteArray(qMax<qsizetype>(0, bytes - data.size()), char(seed)));
    return data;
}

constexpr qsizetype MiB = 1024 * 1024;

// What the views showed while a run went on and after it ended.
struct Seen
{
    bool stripShowing = false;
    QString stripText;
    int stripProgress = -1;
    bool coverShown = false;
};

// A photo page stand-in with the strip along its bottom and the cover over
// it, both following the engine.
class SyncViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Prompter::setCurrent(&prompter);
        page.resize(800, 600);
        strip = new ZVPhotoStatusView(&page);
        strip->setGeometry(0, 600 - ZVPhotoStatusView::DefaultHeight, 800, ZVPhotoStatusView::DefaultHeight);
        strip->setFollowsSyncEngine(true);
        cover = new ZVPhotoSyncCoverView(&page);
        cover->setGeometry(page.rect());
        cover->setProgress(0);
        cover->hide();
        cover->setFollowsSyncEngine(true);
        page.show();
    }
    void TearDown() override { platform::Prompter::setCurrent(nullptr); }

public:
    Seen seeNow() const
    {
        return {strip->isShowingSync(), strip->syncProcessLabel()->stringValue(), strip->syncProgress()->value(),
                cover->isVisible()};
    }
    void expectIdle() const
    {
        EXPECT_FALSE(strip->isShowingSync());
        EXPECT_TRUE(strip->syncProcessLabel()->isHidden());
        EXPECT_TRUE(strip->syncProgress()->isHidden());
        EXPECT_TRUE(strip->stopSyncButton()->isHidden());
        EXPECT_EQ(strip->syncProcessLabel()->stringValue(), platform::L(QStringLiteral("Sync complete")));
        EXPECT_FALSE(cover->isVisible());
    }
    // Photos on the phone only, each of the size; a first sync copies them all.
    void putPhotosOnPhone(int count, qsizetype bytes)
    {
        for (int i = 0; i < count; ++i)
            h.putOnPhone(QStringLiteral("DCIM/Camera/p%1.jpg").arg(i), photoOfSize(i + 1, bytes));
    }

    platform::ScriptedPrompter prompter;
    SyncHarness h;
    QWidget page;
    ZVPhotoStatusView *strip = nullptr;
    ZVPhotoSyncCoverView *cover = nullptr;
};

TEST_F(SyncViewsTest, TheStripShowsARunWithItsProgressAndReadsSyncCompleteAfterIt)
{
    putPhotosOnPhone(4, 1000);
    QList<Seen> during;
    const syncharness::RunOutcome run = h.runTwoWay(false, [&](int groups) {
        during.append(seeNow());
        if (groups == 2)
            page.grab().save(testsupport::buildDir() + QStringLiteral("/photo-sync-strip.png"));
    });
    ASSERT_TRUE(run.ended);
    ASSERT_FALSE(run.error) << testing::PrintToString(run.errorCodes());
    ASSERT_FALSE(during.isEmpty());
    EXPECT_TRUE(during.first().stripShowing);
    EXPECT_EQ(during.first().stripText, platform::L(QStringLiteral("Syncing...")));
    // The bar follows the ratio of groups done.
    EXPECT_GT(during.first().stripProgress, 0);
    EXPECT_LT(during.first().stripProgress, strip->syncProgress()->maximum());
    for (qsizetype i = 1; i < during.size(); ++i)
        EXPECT_GE(during[i].stripProgress, during[i - 1].stripProgress);
    expectIdle();
}

TEST_F(SyncViewsTest, TheCoverShowsForALargeFirstSyncAndHidesAtItsEnd)
{
    // 24 MiB to copy from the phone: more than the 20 MiB the cover waits for.
    putPhotosOnPhone(3, 8 * MiB);
    QList<Seen> during;
    const syncharness::RunOutcome run = h.runTwoWay(false, [&](int groups) {
        during.append(seeNow());
        if (groups == 1)
            page.grab().save(testsupport::buildDir() + QStringLiteral("/photo-sync-cover.png"));
    });
    ASSERT_TRUE(run.ended);
    ASSERT_FALSE(run.error) << testing::PrintToString(run.errorCodes());
    ASSERT_EQ(during.size(), 3);
    EXPECT_TRUE(during.first().coverShown);
    EXPECT_TRUE(during[1].coverShown);
    // At a ratio of 1 the cover is gone.
    EXPECT_FALSE(during.last().coverShown);
    EXPECT_DOUBLE_EQ(cover->progress(), 1.0);
    expectIdle();
}

TEST_F(SyncViewsTest, ASmallSyncLeavesThePageUncovered)
{
    putPhotosOnPhone(3, 1000);
    bool everCovered = false;
    const syncharness::RunOutcome run = h.runTwoWay(false, [&](int) { everCovered |= cover->isVisible(); });
    ASSERT_TRUE(run.ended);
    EXPECT_FALSE(everCovered);
    expectIdle();
}

// A large run ended early by the way given: whatever ended it, neither view
// is left showing a sync.
struct EndCase
{
    const char *name;
    // Run at the first completed group.
    std::function<void(SyncViewsTest &)> cut;
    // Done before the run starts.
    std::function<void(SyncHarness &)> before;
};

void PrintTo(const EndCase &endCase, std::ostream *os)
{
    *os << endCase.name;
}

class SyncViewsEndTest : public SyncViewsTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(SyncViewsEndTest, BothViewsReturnToIdle)
{
    // More photos than a run adds at once, so some are still to start when
    // the run is cut.
    putPhotosOnPhone(14, 7 * MiB);
    if (GetParam().before)
        GetParam().before(h);
    bool cut = false;
    bool showedSync = false;
    const syncharness::RunOutcome run = h.runTwoWay(false, [&](int) {
        showedSync |= strip->isShowingSync();
        if (!cut && GetParam().cut) {
            cut = true;
            GetParam().cut(*this);
        }
    });
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.error);
    EXPECT_EQ(run.completeNotifications, 1);
    if (GetParam().cut) {
        EXPECT_TRUE(showedSync);
    }
    expectIdle();
    EXPECT_FALSE(ZVSynchManager::sharedManager()->isSyncIngForItem(SyncHarness::item()));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SyncViewsEndTest,
    ::testing::Values(EndCase{"StoppedWithTheStopButton",
                              [](SyncViewsTest &t) {
                                  t.prompter.queueAlertAnswer(0);
                                  t.strip->setStopSyncAction([] { ZVPhotoSyncStopAction::confirmAndStop(); });
                                  QTest::mouseClick(t.strip->stopSyncButton(), Qt::LeftButton);
                              },
                              {}},
                      EndCase{"PhoneUnpluggedDuringTheRun", [](SyncViewsTest &t) { t.h.unplugPhone(); }, {}},
                      EndCase{"PhoneUnpluggedBeforeTheRun", {}, [](SyncHarness &harness) { harness.unplugPhone(); }}),
    testsupport::CaseName());

TEST_F(SyncViewsTest, StopSyncAsksFirstAndOnOKTurnsAutomaticSyncOff)
{
    const ZVSyncItemPtr item = SyncHarness::item();
    ZVSynchManager *manager = ZVSynchManager::sharedManager();
    putPhotosOnPhone(14, 7 * MiB);
    manager->updateStartTypeWithItemTypeCompletion(item, 1, {});
    cover->setStopSyncAction([] { ZVPhotoSyncStopAction::confirmAndStop(); });

    bool answeredCancel = false;
    bool answeredOK = false;
    const syncharness::RunOutcome run = h.runTwoWay(true, [&](int groups) {
        if (groups == 1) {
            // "Cancel": the run goes on, automatic sync stays on.
            prompter.queueAlertAnswer(1);
            QTest::mouseClick(cover->button(), Qt::LeftButton);
            answeredCancel = manager->isSyncIngForItem(item) && manager->getStartTypeWithItem(item) == 1;
        } else if (groups == 2) {
            prompter.queueAlertAnswer(0);
            QTest::mouseClick(cover->button(), Qt::LeftButton);
            answeredOK = true;
        }
    });
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(answeredCancel);
    EXPECT_TRUE(answeredOK);
    EXPECT_TRUE(run.hasErrorCode(ZVSyncErrorCodeStopped.toLongLong())) << testing::PrintToString(run.errorCodes());
    EXPECT_EQ(manager->getStartTypeWithItem(item), 0);
    EXPECT_FALSE(manager->isRealTimeSyncWithItem(item));
    const QList<platform::AlertRequest> asked = prompter.askedAlerts();
    ASSERT_EQ(asked.size(), 2);
    QString expected = platform::L(
        QStringLiteral("The current %@ is in sync with the photos in Tandemo, please confirm whether to stop?"));
    // No main window here: the phone is named "Phone".
    expected.replace(QStringLiteral("%@"), platform::L(QStringLiteral("Phone")));
    EXPECT_EQ(asked.first().title, expected);
    EXPECT_EQ(asked.first().buttons,
              (QStringList{platform::L(QStringLiteral("OK")), platform::L(QStringLiteral("Cancel"))}));
    expectIdle();
}

} // namespace
