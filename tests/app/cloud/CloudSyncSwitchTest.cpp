// The voice-note sync switch of the cloud page and its state line: turning
// sync on asks first (Cancel leaves everything as it was), turning it off
// asks nothing; each change is stored before it is announced and recorded as
// a usage event. The voice-note plug-in's state 1 shows the syncing hint and
// state 2 reads the count and time of the last sync again, the time written
// the same whatever the user's locale, in the local time zone. Which content
// the page shows follows the stored user id.
#include "CloudPaneTestSupport.h"

#include "cloud/ZVCloudAccountManager.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using cloudtest::CloudPane;
using cloudtest::groupDefaults;

const QString kStateKey = QStringLiteral("ZVCloudSyncQuipnotesState");
const QString kTimeKey = QStringLiteral("ZVCloudSyncQuipnoteTime");
const QString kCountKey = QStringLiteral("ZVCloudSyncQuipnoteCount");

// The switch's announcements, with the value stored when each came.
class SwitchRecorder
{
public:
    SwitchRecorder()
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            &m_owner, ZVPreferenceCloudController::ZVCloudSyncQuipnotesSwitchChanged, nullptr,
            [this](const platform::Notification &n) {
                states.append(n.userInfo.value(QStringLiteral("state")));
                storedWhenPosted.append(groupDefaults().objectForKey(kStateKey));
                EXPECT_EQ(n.object, nullptr);
            });
    }
    QVariantList states;
    QVariantList storedWhenPosted;

private:
    QObject m_owner;
};

void postSyncState(const QVariantMap &userInfo)
{
    platform::NotificationCenter::defaultCenter().post(ZVPreferenceCloudController::ZVCloudSyncQuipnotesStateChanged,
                                                       nullptr, userInfo);
}

// Logged in as the demo account, the page in a window of its own.
class LoggedInPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pane.harness().started()) << qPrintable(pane.harness().error());
        ASSERT_TRUE(pane.loginAsDemo());
    }
    ZVCloudConfigView *account() { return pane.controller().cloudConfigView(); }

    CloudPane pane;
};

struct SwitchCase
{
    const char *name;
    QVariant storedBefore; // invalid: absent
    int answer;            // the alert's button; -1: no alert expected
    bool storedAfter;
    QVariantList posted; // the "state" of each announcement
    bool checkedAfter;
};

class SyncSwitchTest : public LoggedInPane, public ::testing::WithParamInterface<SwitchCase>
{
};

} // namespace

TEST_P(SyncSwitchTest, TheSwitchStoresAnnouncesAndRecordsEachChange)
{
    const SwitchCase &c = GetParam();
    groupDefaults().setObjectForKey(c.storedBefore, kStateKey);
    ZVPreferenceCloudController &page = pane.controller();
    QCheckBox *sync = account()->syncQuipnoteBtn();
    ASSERT_EQ(sync->isChecked(), c.storedBefore.toBool());
    if (c.answer >= 0)
        pane.prompter().queueAlertAnswer(c.answer);
    SwitchRecorder recorder;

    sync->click();

    const QList<platform::AlertRequest> alerts = pane.prompter().askedAlerts();
    if (c.answer < 0) {
        EXPECT_TRUE(alerts.isEmpty());
    } else {
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].style, QStringLiteral("warning"));
        EXPECT_EQ(alerts[0].title, platform::L(QStringLiteral("Alert")));
        EXPECT_EQ(alerts[0].informative, platform::L(QStringLiteral("Preference.Cloud.QuipnotesSyncIntroduceBeta")));
        EXPECT_EQ(alerts[0].buttons,
                  (QStringList{platform::L(QStringLiteral("Preference.Cloud.QuipnotesSyncTitleOpenBeta")),
                               platform::L(QStringLiteral("Cancel"))}));
    }
    EXPECT_EQ(groupDefaults().boolForKey(kStateKey), c.storedAfter);
    EXPECT_EQ(recorder.states, c.posted);
    // Stored before it is announced, so observers read the new value.
    for (const QVariant &stored : recorder.storedWhenPosted)
        EXPECT_EQ(stored.toBool(), c.storedAfter);
    const QList<QVariantMap> events = CloudPane::usageEvents(QStringLiteral("A400008"));
    ASSERT_EQ(events.size(), c.posted.size());
    for (const QVariantMap &data : events) {
        EXPECT_EQ(data.size(), 1);
        EXPECT_EQ(data.value(QStringLiteral("func")).toLongLong(), 5);
    }
    EXPECT_EQ(sync->isChecked(), c.checkedAfter);
    EXPECT_EQ(account()->quipnoteHintBar()->isVisible(), c.checkedAfter);
    EXPECT_EQ(account()->notSyncedLabel()->isVisible(), !c.checkedAfter);
    EXPECT_EQ(page.cloudConfigView(), account());
}

INSTANTIATE_TEST_SUITE_P(Rows, SyncSwitchTest,
                         ::testing::Values(SwitchCase{"TurningOnConfirmed", QVariant(), 0, true, {true}, true},
                                           SwitchCase{
                                               "TurningOnFromStoredZeroConfirmed", QVariant(0), 0, true, {true}, true},
                                           SwitchCase{"TurningOnCancelled", QVariant(), 1, false, {}, false},
                                           SwitchCase{"TurningOff", QVariant(true), -1, false, {false}, false}),
                         testsupport::CaseName());

TEST_F(LoggedInPane, CancellingTheQuestionStoresNothingAndLeavesTheKeyAbsent)
{
    groupDefaults().removeObjectForKey(kStateKey);
    pane.controller();
    pane.prompter().queueAlertAnswer(1);
    account()->syncQuipnoteBtn()->click();
    EXPECT_FALSE(groupDefaults().containsKey(kStateKey));
    EXPECT_FALSE(account()->syncQuipnoteBtn()->isChecked());
}

// The state line after the plug-in's reports, for the count and time the helper left.
struct HintCase
{
    const char *name;
    QVariant count; // invalid: absent
    QVariant time;  // seconds since 1970; invalid: absent
    const char *zone;
    QString countLine;
    QString shownTime;
};

class SyncHintTest : public LoggedInPane, public ::testing::WithParamInterface<HintCase>
{
protected:
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

TEST_P(SyncHintTest, StateOneShowsTheSyncingHintAndStateTwoTheCountAndTimeOfTheLastSync)
{
    const HintCase &c = GetParam();
    testsupport::EnvironmentOverride environment;
    environment.set("TZ", QString::fromLatin1(c.zone));
    // A locale that writes other digits: the time must not follow it.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    groupDefaults().setObjectForKey(true, kStateKey);
    pane.controller();
    ZVCloudConfigSyncHintBar *bar = account()->quipnoteHintBar();
    ASSERT_TRUE(bar->isVisible());

    postSyncState({{QStringLiteral("state"), 1}});
    EXPECT_TRUE(bar->isSyncing());
    EXPECT_TRUE(bar->syncingHint()->isVisible());
    EXPECT_FALSE(bar->countLine()->isVisible());
    EXPECT_FALSE(bar->timeLine()->isVisible());
    EXPECT_EQ(bar->syncingHint()->stringValue(), platform::L(QStringLiteral("Preference.Cloud.VKHint.Syncing")));

    groupDefaults().setObjectForKey(c.count, kCountKey);
    groupDefaults().setObjectForKey(c.time, kTimeKey);
    postSyncState({{QStringLiteral("state"), 2}});
    EXPECT_FALSE(bar->isSyncing());
    EXPECT_FALSE(bar->syncingHint()->isVisible());
    EXPECT_TRUE(bar->countLine()->isVisible());
    EXPECT_TRUE(bar->timeLine()->isVisible());
    EXPECT_EQ(bar->countLine()->stringValue(), c.countLine);
    EXPECT_EQ(bar->timeLine()->stringValue(),
              QStringLiteral("%1 %2").arg(platform::L(QStringLiteral("Preference.Cloud.VKHint.Synced3")), c.shownTime));
    EXPECT_EQ(ZVPreferenceCloudController::qnSyncTimeString(), c.shownTime);
}

INSTANTIATE_TEST_SUITE_P(Rows, SyncHintTest,
                         ::testing::Values(
                             // 2026-03-01 08:15:30 UTC.
                             HintCase{"TwelveNotesInKolkata", 12, 1772352930.0, "Asia/Kolkata",
                                      QStringLiteral("Synced 12 notes"), QStringLiteral("2026-03-01 13:45:30")},
                             HintCase{"OneNoteInKolkata", 1, 1772352930.0, "Asia/Kolkata",
                                      QStringLiteral("Synced 1 note"), QStringLiteral("2026-03-01 13:45:30")},
                             HintCase{"NoNotesInLosAngeles", 0, 1772352930.0, "America/Los_Angeles",
                                      QStringLiteral("Synced 0 notes"), QStringLiteral("2026-03-01 00:15:30")},
                             // No count leaves two spaces between the texts; no time is the start of 1970 in the zone.
                             HintCase{"NothingRecordedInTokyo", QVariant(), QVariant(), "Asia/Tokyo",
                                      QStringLiteral("Synced  notes"), QStringLiteral("1970-01-01 09:00:00")}),
                         testsupport::CaseName());

TEST_F(LoggedInPane, TheStateLineIsHiddenWhileTheSwitchIsOffAndTheReportsChangeNothingVisible)
{
    groupDefaults().setObjectForKey(false, kStateKey);
    pane.controller();
    ZVCloudConfigSyncHintBar *bar = account()->quipnoteHintBar();
    postSyncState({{QStringLiteral("state"), 2}});
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(account()->notSyncedLabel()->isVisible());
    EXPECT_FALSE(account()->syncQuipnoteBtn()->isChecked());
    // Other states and a report without user info are ignored.
    postSyncState({{QStringLiteral("state"), 7}});
    postSyncState({});
    EXPECT_FALSE(bar->isSyncing());
    EXPECT_TRUE(CloudPane::usageEvents(QStringLiteral("A400008")).isEmpty());
}

TEST(CloudPaneLoggedOutTest, ReportsOfTheVoiceNotePlugInChangeNothingOnTheOpenServicePanel)
{
    CloudPane pane;
    ZVPreferenceCloudController &page = pane.controller();
    postSyncState({{QStringLiteral("state"), 1}});
    postSyncState({{QStringLiteral("state"), 2}});
    EXPECT_EQ(page.cloudConfigView(), nullptr);
    EXPECT_TRUE(page.openServiceView()->isVisible());
    EXPECT_EQ(page.view()->size(), QSize(460, 220));
}

// Only a user id above 0 counts as a login.
struct UserIDCase
{
    const char *name;
    QVariant uid;
    bool loggedIn;
};

class CloudPaneContentTest : public ::testing::TestWithParam<UserIDCase>
{
};

TEST_P(CloudPaneContentTest, TheStoredUserIDChoosesTheContentAndItsSize)
{
    groupDefaults().setObjectForKey(GetParam().uid, QStringLiteral("ZVCloudUserID"));
    CloudPane pane;
    ZVPreferenceCloudController &page = pane.controller();
    EXPECT_EQ(page.cloudConfigView() != nullptr, GetParam().loggedIn);
    EXPECT_EQ(page.openServiceView() != nullptr && page.openServiceView()->isVisible(), !GetParam().loggedIn);
    EXPECT_EQ(page.view()->size(), GetParam().loggedIn ? QSize(460, 250) : QSize(460, 220));
}

INSTANTIATE_TEST_SUITE_P(Ids, CloudPaneContentTest,
                         ::testing::Values(UserIDCase{"Positive", QStringLiteral("100001"), true},
                                           UserIDCase{"Zero", QStringLiteral("0"), false},
                                           UserIDCase{"Empty", QStringLiteral(""), false},
                                           UserIDCase{"NotANumber", QStringLiteral("abc"), false},
                                           UserIDCase{"Negative", QStringLiteral("-5"), false},
                                           UserIDCase{"Absent", QVariant(), false}),
                         testsupport::CaseName());
