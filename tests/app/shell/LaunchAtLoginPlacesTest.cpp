// Launch at login is one setting: the first-launch answer, the Tandemo menu's
// item, the General preferences' check box and the agent's login item all
// show the same state, and a change in any one of them reaches the others.
#include "app/support/AppTestHelpers.h"
#include "app/window/WindowTestSupport.h"

#include "common/TDSettingsKeys.h"
#include "platform/ProcessList.h"
#include "platform/UserDefaults.h"
#include "preferences/ZVPreferenceController.h"
#include "shell/AppDelegate.h"
#include "shell/TDAutostartKeeper.h"
#include "shell/TDMainMenu.h"

#include <QCheckBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace windowtest;

namespace {

class GeneralPreferences : public ZVPreferenceController
{
public:
    GeneralPreferences() { initToolbar(); }
};

class LaunchAtLoginPlacesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        agentPath = apptest::installWaitingProgram(bin.path(), QStringLiteral("TandemoAgent"));
        qputenv("TANDEMO_AGENT_PATH", agentPath.toUtf8());
        f.delegate->initLaunchAgent();
        menu = new TDMainMenu(f.delegate.get(), f.window);
        prefs.showWindow();
        prefs.displayViewForDefaultIdentifierAnimate(false);
    }
    void TearDown() override
    {
        for (qint64 pid : platform::ProcessList::userProcessesRunning(agentPath))
            apptest::stop(pid);
        qunsetenv("TANDEMO_AGENT_PATH");
    }

    bool hasLoginItem() const { return f.delegate->launchController()->findItemWithURL(agentPath).has_value(); }
    QAction *menuItem() const { return menu->action(QStringLiteral("menuLaunchAtLogin")); }
    QCheckBox *box() const { return prefs.autopopButton(); }
    static bool setting() { return platform::UserDefaults::standard().boolForKey(TDSettingsKeys::launchAtLogin); }
    // Every place agrees on the one state given.
    void expectEverywhere(bool on) const
    {
        EXPECT_EQ(setting(), on);
        EXPECT_EQ(menuItem()->isChecked(), on);
        EXPECT_EQ(box()->isChecked(), on);
        EXPECT_EQ(hasLoginItem(), on);
    }

    testsupport::TempDir bin;
    QString agentPath;
    WindowFixture f;
    GeneralPreferences prefs;
    QPointer<TDMainMenu> menu;
};

} // namespace

TEST_F(LaunchAtLoginPlacesTest, TheFirstLaunchAnswerShowsTickedInTheMenuAndInThePreferences)
{
    expectEverywhere(false);
    f.prompter.queueAlertAnswer(0);
    f.delegate->askFirstLaunchQuestion();
    expectEverywhere(true);

    // Off from the preferences' check box.
    QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(8, box()->height() / 2));
    expectEverywhere(false);

    // On again from the menu.
    menuItem()->trigger();
    expectEverywhere(true);
}

TEST_F(LaunchAtLoginPlacesTest, ALoginItemRemovedElsewhereUnticksEveryPlace)
{
    QTest::mouseClick(box(), Qt::LeftButton, {}, QPoint(8, box()->height() / 2));
    expectEverywhere(true);
    const auto item = f.delegate->launchController()->findItemWithURL(agentPath);
    ASSERT_TRUE(item.has_value());
    QFile::remove(item->entryPath);
    EXPECT_TRUE(testsupport::waitFor([] { return !setting(); }));
    expectEverywhere(false);
}
