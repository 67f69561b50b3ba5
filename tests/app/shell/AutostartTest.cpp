/*
 * Checks that three things stay in step: the login-item entry on disk, the stored "launchAtLogin"
 * setting and the running agent process. A test changes one of them, then reads the others back
 * through LoginItems, UserDefaults and the process list. The fixture names the agent through
 * TANDEMO_AGENT_PATH before a test body creates its AppDelegate, and initLaunchAgent comes before
 * the other delegate calls that depend on it. Processes start and stop with a delay, so their
 * state is polled, while settings and entries are mostly read at once. The last tests cover
 * stopping programs by name and asking before another transfer program is quit.
 */
#include "support/TestSupport.h"

#include "app/support/AppTestHelpers.h"
#include "platform/LoginItems.h"
#include "platform/ProcessList.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "shell/TDAutostartKeeper.h"
#include "window/TDMasterWindowController.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

// Puts an entry into the autostart folder without going through LoginItems, as another program or
// another copy would have left it. The path is placed between the quotes as given, so pass one
// without quotes or backslashes. A file of the same name is overwritten.
QString writeEntry(const QString &name, const QString &program)
{
    const QString folder = platform::LoginItems::autostartDirectory();
    // Opening a file for writing does not create its folder, and a fresh test home may not have
    // one yet.
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=x\nExec=\"%1\"\n").arg(program).toUtf8());
    return path;
}

// The agent is a copy of the waiting program in a folder of the test, so
// starting and stopping it touches no other test's processes.
class AgentTest : public ::testing::Test
{
protected:
    // Runs before the test body, so a delegate created there already finds the agent path and the
    // scripted prompter in place.
    void SetUp() override
    {
        agentPath = apptest::installWaitingProgram(bin.path(), QStringLiteral("TandemoAgent"));
        qputenv("TANDEMO_AGENT_PATH", agentPath.toUtf8());
        platform::Prompter::setCurrent(&prompter);
    }
    // Runs while the members still exist: the agent is stopped before its folder is given up, and
    // the prompter is detached before it is destroyed.
    void TearDown() override
    {
        // The code under test started these processes, so no pid was kept and they are looked up
        // by path.
        for (qint64 pid : platform::ProcessList::userProcessesRunning(agentPath))
            apptest::stop(pid);
        platform::Prompter::setCurrent(nullptr);
        qunsetenv("TANDEMO_AGENT_PATH");
    }
    // Asks for the fixture's own full path, so an agent installed elsewhere is not the one looked
    // for.
    bool agentRuns() const { return !platform::ProcessList::userProcessesRunning(agentPath).isEmpty(); }

    testsupport::TempDir bin;
    QString agentPath;
    platform::ScriptedPrompter prompter;
    // Holds programs that a test starts itself. The agent is not among them, which is why TearDown
    // looks for it separately.
    apptest::StartedPrograms programs;
};

} // namespace

TEST(LoginItemsTest, EntriesRoundTripWithQuotedPathsAndOffEntriesAreIgnored)
{
    platform::LoginItems items;
    // The space and the double quotes make the round trip meaningful: they must be escaped in the
    // Exec line and unescaped again for programPath to compare equal.
    const QString program = testsupport::homeDir() + QStringLiteral("/My \"Apps\"/Tandemo Agent");
    ASSERT_TRUE(items.insertItem(program, QStringLiteral("Agent"), true));
    writeEntry(QStringLiteral("off.desktop"), QStringLiteral("/opt/off"));
    QFile off(platform::LoginItems::autostartDirectory() + QStringLiteral("/off.desktop"));
    // Append keeps the lines from writeEntry and adds to the same group. In a desktop entry
    // Hidden=true means "treat as deleted", which is not the item's own hidden flag checked below.
    off.open(QIODevice::Append);
    off.write("Hidden=true\n");
    off.close();
    const QList<platform::LoginItem> snapshot = items.snapshot();
    // Two files are in the folder, but the one marked off is not counted.
    ASSERT_EQ(snapshot.size(), 1);
    EXPECT_EQ(snapshot.first().programPath, program);
    EXPECT_TRUE(snapshot.first().hidden);
    ASSERT_TRUE(items.findItemWithProgram(program).has_value());
    ASSERT_TRUE(items.removeItem(snapshot.first()));
    EXPECT_FALSE(items.findItemWithProgram(program).has_value());
}

TEST_F(AgentTest, SettingOnAddsAHiddenEntryAndStartsTheAgentOffRemovesAndStops)
{
    AppDelegate delegate;
    delegate.initLaunchAgent();
    TDAutostartKeeper *keeper = delegate.launchController();
    EXPECT_FALSE(keeper->willLaunchAtLogin());
    EXPECT_FALSE(agentRuns());

    // Changing the setting is the only trigger; the test calls no keeper method to insert the
    // item. The entry is read straight afterwards, so it has to be written before the setter
    // returns, while the process may take a while to appear.
    platform::UserDefaults::standard().setBoolForKey(true, QStringLiteral("launchAtLogin"));
    const auto item = keeper->findItemWithURL(agentPath);
    ASSERT_TRUE(item.has_value());
    EXPECT_TRUE(item->hidden);
    EXPECT_TRUE(testsupport::waitFor([this] { return agentRuns(); }));

    platform::UserDefaults::standard().setBoolForKey(false, QStringLiteral("launchAtLogin"));
    EXPECT_FALSE(keeper->willLaunchAtLogin());
    EXPECT_TRUE(testsupport::waitFor([this] { return !agentRuns(); }));
}

TEST_F(AgentTest, RemovingTheEntryElsewhereTurnsTheSettingOffAndStopsTheAgent)
{
    AppDelegate delegate;
    delegate.initLaunchAgent();
    platform::UserDefaults::standard().setBoolForKey(true, QStringLiteral("launchAtLogin"));
    ASSERT_TRUE(testsupport::waitFor([this] { return agentRuns(); }));

    const auto item = delegate.launchController()->findItemWithURL(agentPath);
    ASSERT_TRUE(item.has_value());
    // Deletes the file directly, as a desktop tool might. Nothing tells the delegate, so it has to
    // notice by itself and the results are polled.
    QFile::remove(item->entryPath);
    EXPECT_TRUE(testsupport::waitFor(
        [] { return !platform::UserDefaults::standard().boolForKey(QStringLiteral("launchAtLogin")); }));
    EXPECT_TRUE(testsupport::waitFor([this] { return !agentRuns(); }));
}

TEST_F(AgentTest, StartUpTakesTheRealLoginItemStateOverTheStoredSetting)
{
    platform::UserDefaults::standard().setBoolForKey(false, QStringLiteral("launchAtLogin"));
    // The entry must exist before initLaunchAgent, which compares it with the stored value. Here
    // the setting says off and the entry says on, and the entry wins.
    writeEntry(QStringLiteral("agent.desktop"), agentPath);
    AppDelegate delegate;
    delegate.initLaunchAgent();
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(QStringLiteral("launchAtLogin")));
    EXPECT_TRUE(testsupport::waitFor([this] { return agentRuns(); }));
}

TEST_F(AgentTest, AnotherCopysEntryIsRewrittenToThisCopysAgentAtStartUp)
{
    // As a run from a build tree left it: the setting on, the entry its agent's.
    platform::UserDefaults::standard().setBoolForKey(true, QStringLiteral("launchAtLogin"));
    writeEntry(QStringLiteral("build-tree.desktop"), QStringLiteral("/opt/build/bin/TandemoAgent"));
    writeEntry(QStringLiteral("unrelated.desktop"), QStringLiteral("/usr/bin/unrelated"));
    AppDelegate delegate;
    delegate.initLaunchAgent();

    // This local list hides the fixture's member of the same name.
    QStringList programs;
    for (const auto &item : platform::LoginItems().snapshot())
        programs << item.programPath;
    // Sorting removes any dependence on the snapshot's order. The expected list has agentPath
    // first, which holds for a temporary folder that sorts before /usr/bin, such as one under
    // /tmp.
    programs.sort();
    EXPECT_EQ(programs, QStringList({agentPath, QStringLiteral("/usr/bin/unrelated")}));
    const auto item = delegate.launchController()->findItemWithURL(agentPath);
    ASSERT_TRUE(item.has_value());
    EXPECT_TRUE(item->hidden);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(QStringLiteral("launchAtLogin")));
    EXPECT_TRUE(testsupport::waitFor([this] { return agentRuns(); }));
}

TEST_F(AgentTest, AnotherCopysEntryStaysWhenThisCopyHasNoAgent)
{
    // The folder "missing" is never created, so this path names no program.
    const QString missing = bin.filePath(QStringLiteral("missing/TandemoAgent"));
    // Replaces the value from SetUp and so has to come before the delegate is set up.
    qputenv("TANDEMO_AGENT_PATH", missing.toUtf8());
    const QString entry =
        writeEntry(QStringLiteral("build-tree.desktop"), QStringLiteral("/opt/build/bin/TandemoAgent"));
    AppDelegate delegate;
    delegate.initLaunchAgent();
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_FALSE(delegate.launchController()->findItemWithURL(missing).has_value());
}

TEST_F(AgentTest, OldAgentEntriesGoAtStartUpAndTurningOffRemovesEveryCopysEntry)
{
    writeEntry(QStringLiteral("old.desktop"), QStringLiteral("/opt/Old/ZorviaAgent"));
    writeEntry(QStringLiteral("unrelated.desktop"), QStringLiteral("/usr/bin/unrelated"));
    AppDelegate delegate;
    delegate.initLaunchAgent();
    platform::UserDefaults::standard().setBoolForKey(true, QStringLiteral("launchAtLogin"));
    // Written only after start-up, because start-up rewrites entries of other copies and would
    // take this one away before deleteAllOtherItem is tried.
    const QString otherCopy =
        writeEntry(QStringLiteral("other-copy.desktop"), QStringLiteral("/opt/Copy/TandemoAgent"));

    platform::LoginItems items;
    QStringList programs;
    for (const auto &item : items.snapshot())
        programs << item.programPath;
    EXPECT_FALSE(programs.contains(QStringLiteral("/opt/Old/ZorviaAgent")));
    EXPECT_TRUE(programs.contains(agentPath));

    // Removes this copy's entry as well as the other copy's, in spite of the name: only the
    // unrelated program is left in the snapshot.
    delegate.launchController()->deleteAllOtherItem();
    programs.clear();
    for (const auto &item : items.snapshot())
        programs << item.programPath;
    EXPECT_EQ(programs, QStringList{QStringLiteral("/usr/bin/unrelated")});
    // The snapshot skips entries that are merely marked off, so the file itself is checked to be
    // gone.
    EXPECT_FALSE(QFile::exists(otherCopy));
}

TEST_F(AgentTest, QuitStartsOrStopsTheAgentToMatchTheSetting)
{
    AppDelegate delegate;
    delegate.initLaunchAgent();
    // On but not running (stopped behind our back): quit starts it.
    platform::UserDefaults::standard().setBoolForKey(true, QStringLiteral("launchAtLogin"));
    ASSERT_TRUE(testsupport::waitFor([this] { return agentRuns(); }));
    // Ends the process but leaves the setting on, which is the mismatch that the quit step has to
    // repair.
    delegate.killAgent();
    ASSERT_TRUE(testsupport::waitFor([this] { return !agentRuns(); }));
    delegate.registerLaunchAgentBeforeQuit();
    EXPECT_TRUE(testsupport::waitFor([this] { return agentRuns(); }));
}

TEST_F(AgentTest, OnlyTheUsersProgramsWithTheRightExecutableNameAreStopped)
{
    const QString adb = apptest::installWaitingProgram(bin.path(), QStringLiteral("adb"));
    // Begins with "adb", so matching by prefix instead of by the whole name would stop it too.
    const QString notAdb = apptest::installWaitingProgram(bin.path(), QStringLiteral("adb-helper"));
    const QString old = apptest::installWaitingProgram(bin.path(), QStringLiteral("ZorviaAgent"));
    const qint64 adbPid = programs.start(adb);
    const qint64 otherPid = programs.start(notAdb);
    const qint64 oldPid = programs.start(old);
    // Without this check a program that never started would later pass as stopped.
    ASSERT_TRUE(apptest::isAlive(adbPid) && apptest::isAlive(otherPid) && apptest::isAlive(oldPid));

    AppDelegate::killAdb();
    AppDelegate delegate;
    delegate.killOldVersionAgent();
    EXPECT_TRUE(testsupport::waitFor([&] { return !apptest::isAlive(adbPid) && !apptest::isAlive(oldPid); }));
    EXPECT_TRUE(apptest::isAlive(otherPid));
}

// The stoppers by name end only programs inside the folder they are confined
// to: the copies outside it, of the same names, stand for another test's
// programs or the user's own phone tools.
TEST_F(AgentTest, StoppersByNameLeaveProgramsOutsideTheirFolderRunning)
{
    const QString inside = bin.filePath(QStringLiteral("inside"));
    const QString outside = bin.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(inside) && QDir().mkpath(outside));
    testsupport::EnvironmentOverride scope;
    scope.set("TANDEMO_STOP_BY_NAME_UNDER", inside);
    QList<qint64> ended, kept;
    for (const QString &name : {QStringLiteral("adb"), QStringLiteral("ZorviaAgent"), QStringLiteral("ZorviaHelper")}) {
        // Each name runs once in both folders, so the folder alone decides which copy is ended.
        // killAdb accounts for the first name and killOldVersionAgent for the other two.
        ended << programs.start(apptest::installWaitingProgram(inside, name));
        kept << programs.start(apptest::installWaitingProgram(outside, name));
    }
    for (qint64 pid : ended + kept)
        ASSERT_TRUE(apptest::isAlive(pid));

    AppDelegate::killAdb();
    AppDelegate delegate;
    delegate.killOldVersionAgent();
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return std::none_of(ended.cbegin(), ended.cend(), [](qint64 pid) { return apptest::isAlive(pid); }); }));
    for (qint64 pid : kept)
        EXPECT_TRUE(apptest::isAlive(pid)) << pid;
}

TEST_F(AgentTest, AnotherTransferProgramIsQuitOnlyWithConsentAndItsAgentRestartedAtQuit)
{
    const QString aft = apptest::installWaitingProgram(bin.path(), QStringLiteral("Android File Transfer"));
    const QString aftAgent = apptest::installWaitingProgram(bin.path(), QStringLiteral("Android File Transfer Agent"));
    // Putting the test's folder first makes a lookup by program name find these copies before any
    // installed ones.
    qputenv("PATH", (bin.path() + QStringLiteral(":") + qEnvironmentVariable("PATH")).toUtf8());
    const qint64 aftPid = programs.start(aft);
    const qint64 agentPid = programs.start(aftAgent);

    // Cancel: both keep running.
    prompter.queueAlertAnswer(1);
    AppDelegate declined;
    declined.androidfiletransferChecking();
    ASSERT_EQ(prompter.askedAlerts().size(), 1);
    EXPECT_EQ(prompter.askedAlerts().first().buttons.size(), 2);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(QStringLiteral("didaskkillAFT")));
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(QStringLiteral("autokillAFT")));
    EXPECT_TRUE(apptest::isAlive(aftPid) && apptest::isAlive(agentPid));

    // Quit: the setting turns on and both are stopped.
    prompter.queueAlertAnswer(0);
    // A new delegate starts with didaskkillAFT on and autokillAFT off, as the refusal left them.
    AppDelegate consented;
    consented.androidfiletransferChecking();
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(QStringLiteral("autokillAFT")));
    EXPECT_TRUE(testsupport::waitFor([&] { return !apptest::isAlive(aftPid) && !apptest::isAlive(agentPid); }));
    EXPECT_TRUE(consented.hadAFTRunning());

    // At quit the other program's agent is started again.
    consented.registerLaunchAgentBeforeQuit();
    // The restarted agent has a new pid, so it is found by path; agentPid has already ended.
    EXPECT_TRUE(testsupport::waitFor([&] { return !platform::ProcessList::userProcessesRunning(aftAgent).isEmpty(); }));
    // These were not started through programs, and TearDown looks only for agentPath, so they have
    // to be stopped here.
    for (qint64 pid : platform::ProcessList::userProcessesRunning(aftAgent))
        apptest::stop(pid);
}
