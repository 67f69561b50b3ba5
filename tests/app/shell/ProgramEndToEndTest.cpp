/*
 * Runs the whole program as a child process and judges it by what it prints, its exit status and
 * the files and processes it leaves behind. A test builds a TandemoProgram from the fixture's
 * setup, starts it with options, waits for a marker line or for the process to end, and then
 * searches the output gathered so far. Changes to setup therefore come before the program is
 * built, and checks that a text is absent come after a wait that gives it time to appear. Several
 * tests run copies one after another or side by side on the same settings folder, since the lock,
 * socket, log and login entry found there are what they examine.
 */
#include "app/support/TandemoProgram.h"

#include "Categories/NSApplication+Zorvia.h"
#include "platform/LoginItems.h"
#include "platform/ProcessList.h"
#include "shell/TDInstanceChannel.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

using apptest::TandemoProgram;

namespace {

// Empty on purpose: setup and phones come from the base class, and this class only gives the tests
// here a suite name of their own.
class ProgramTest : public apptest::TandemoProgramTest
{
};

// Gives the first place of the marker, or -1 when it is missing; the order check below relies on
// that -1.
qsizetype positionOf(const QString &output, const QString &marker)
{
    return output.indexOf(marker);
}

} // namespace

// Compares where each marker first stands in one snapshot of the output, then ends the program
// with a termination signal and checks the quit steps in the same way.
TEST_F(ProgramTest, StartsInTheSetOrderAndRunsTheQuitStepsOnTerminate)
{
    TandemoProgram program(setup);
    program.start({QStringLiteral("-ll=debug")});
    // The last marker of the sequence is awaited, so one snapshot taken afterwards should hold all
    // the earlier ones too.
    ASSERT_TRUE(program.waitForOutput(QStringLiteral("Start-up: main window opened")))
        << program.output().toStdString();
    const QString out = program.output();
    // The list holds a usage tag line, which is logged at debug level only, so the run needs
    // -ll=debug.
    const QStringList order{QStringLiteral("Start-up: defaults registered"),
                            QStringLiteral("Start-up: exception reporter installed"),
                            QStringLiteral("Start-up: signal reporter installed"),
                            QStringLiteral("Start-up: single copy"),
                            QStringLiteral("Start-up: logger set up at level DEBUG"),
                            QStringLiteral("Usage tag APP_EVENT/APP_OPEN"),
                            QStringLiteral("Start-up: launch recorded"),
                            QStringLiteral("Start-up: old agents stopped"),
                            QStringLiteral("Start-up: reachability watched"),
                            QStringLiteral("Start-up: adb stopped"),
                            QStringLiteral("Start-up: login-item agent set up"),
                            QStringLiteral("Prompter asked: Welcome"),
                            QStringLiteral("Start-up: first-launch question answered (no)"),
                            QStringLiteral("Start-up: audio player host started"),
                            QStringLiteral("Start-up: device managers started"),
                            QStringLiteral("Start-up: plug-ins loaded"),
                            QStringLiteral("Start-up: cloud account checked"),
                            QStringLiteral("Start-up: main window opened")};
    // Starting at -1 lets a marker at position 0 pass, while a missing one fails because -1 is not
    // greater than -1.
    qsizetype previous = -1;
    for (const QString &marker : order) {
        const qsizetype at = positionOf(out, marker);
        EXPECT_GT(at, previous) << marker.toStdString();
        // Keeps the furthest position seen, so a missing marker does not lower the bar for the
        // next. With positions 10, -1 and 5, both -1 and 5 fail against 10; plain assignment would
        // let 5 pass against -1.
        previous = std::max(previous, at);
    }

    program.terminate();
    ASSERT_TRUE(program.waitForFinished()) << program.output().toStdString();
    // A process ended by the signal itself would be reported as CrashExit. NormalExit with code 0
    // shows that the program caught signal 15 and left on its own.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // Read again after the end, because the earlier snapshot was taken before the quit steps ran.
    const QString all = program.output();
    EXPECT_TRUE(all.contains(QStringLiteral("--------------Zorvia Signal Handler------------\nsignal:15")));
    const qsizetype quit = all.indexOf(QStringLiteral("Usage tag APP_EVENT/APP_QUIT"));
    // Also rules out -1, so the two comparisons that follow fail when their own marker is missing.
    // They set no order between saving the usage log and stopping adb.
    EXPECT_GT(quit, 0);
    EXPECT_GT(all.indexOf(QStringLiteral("Usage log saved")), quit);
    EXPECT_GT(all.indexOf(QStringLiteral("Quit: adb stopped")), quit);
    // The log file of the run holds the same start-up, written after the logger was set up.
    const QString log = QString::fromUtf8(testsupport::readFile(apptest::logFilePath()));
    EXPECT_TRUE(log.contains(QStringLiteral("Start-up: main window opened")));
    EXPECT_TRUE(log.contains(QStringLiteral("Quit: adb stopped")));
    // The usage log was saved at quit with the day's open and quit counts.
    const QDir logs(QFileInfo(apptest::logFilePath()).absolutePath());
    const QStringList totals = logs.entryList({QStringLiteral("*.acc.plist")}, QDir::Files);
    // Must stop the test on failure, since first() below needs a list that is not empty.
    ASSERT_EQ(totals.size(), 1);
    const QByteArray counts = testsupport::readFile(logs.filePath(totals.first()));
    EXPECT_TRUE(counts.contains("APP_OPEN"));
    EXPECT_TRUE(counts.contains("APP_QUIT"));
}

// Uses one line logged at information level and one logged at debug level as probes, and checks
// for each option whether they are in the log file.
TEST_F(ProgramTest, LogLevelOptionDecidesWhatReachesTheLogFile)
{
    struct Case
    {
        QString option;
        bool informationLogged;
        bool debugLogged;
    };
    // An unknown level word behaves like the information level, and capital letters in a known
    // word make no difference: -ll=Debug lets both probes through.
    const QList<Case> cases{{QStringLiteral("-ll=error"), false, false},
                            {QStringLiteral("-ll=nonsense"), true, false},
                            {QStringLiteral("-ll=Debug"), true, true}};
    for (const Case &c : cases) {
        // Removes what the previous case logged, so its lines cannot be taken for this run's. A
        // missing file does no harm, as the result is not used.
        QFile::remove(apptest::logFilePath());
        // A fresh settings file, so each run asks the first-launch question.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                      QStringLiteral("/Tandemo/com.orvello.tandemo.plist"));
        TandemoProgram program(setup);
        program.start({c.option});
        // The question is shown at every level; the quit request waits for
        // the start-up sequence to finish.
        ASSERT_TRUE(program.waitForOutput(QStringLiteral("Prompter asked: Welcome"))) << c.option.toStdString();
        program.terminate();
        ASSERT_TRUE(program.waitForFinished()) << program.output().toStdString();
        // Read only after the process has ended: the cloud account line comes later in the
        // start-up than the question awaited above.
        const QString log = QString::fromUtf8(testsupport::readFile(apptest::logFilePath()));
        EXPECT_EQ(log.contains(QStringLiteral("Start-up: cloud account checked")), c.informationLogged)
            << c.option.toStdString();
        EXPECT_EQ(log.contains(QStringLiteral("Usage tag APP_EVENT/APP_OPEN")), c.debugLogged)
            << c.option.toStdString();
    }
}

// Passes an identity after -s and looks for the device description built from it.
TEST_F(ProgramTest, DeviceIdentityFromTheAgentIsLoggedOnlyInItsFullForm)
{
    struct Case
    {
        QString identity;
        bool logged;
    };
    // The five parts are serial, location, address, vendor and product, in that order:
    // SERX:4660:5:6353:30465 gives locationId=4660 and productId=30465. Without the fifth part,
    // nothing about a device is logged.
    const QList<Case> cases{{QStringLiteral("SERX:4660:5:6353:30465"), true},
                            {QStringLiteral("SERX:4660:5:6353"), false}};
    for (const Case &c : cases) {
        TandemoProgram program(setup);
        program.start({QStringLiteral("-ll=debug"), QStringLiteral("-s"), c.identity});
        ASSERT_TRUE(program.waitForOutput(QStringLiteral("Start-up: main window opened")));
        program.terminate();
        ASSERT_TRUE(program.waitForFinished()) << program.output().toStdString();
        EXPECT_EQ(program.output().contains(
                      QStringLiteral("applicationDidFinishLaunching with device=<ZVUSBDevice serial=SERX "
                                     "locationId=4660 addressId=5 vendorId=6353 productId=30465>")),
                  c.logged)
            << c.identity.toStdString();
        // The shorter text makes sure that a cut-off identity is not logged in some other, partly
        // filled form either.
        EXPECT_EQ(program.output().contains(QStringLiteral("applicationDidFinishLaunching with device")), c.logged);
    }
}

TEST_F(ProgramTest, ASecondLaunchIsHandedToTheRunningCopyWhichKeepsRunning)
{
    TandemoProgram first(setup);
    first.start({QStringLiteral("-ll=debug")});
    // The first copy has to be fully up before the second starts, so that it is there to take the
    // message.
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("Start-up: main window opened")));

    // The second launch brings the first copy's window to the front, hands it
    // its start row and ends at once with status 0, without a question.
    TandemoProgram second(setup);
    second.start({QStringLiteral("-switch2sidebar=SidebarAudio")});
    // No terminate here: the second copy has to end by itself. Its output is then complete, which
    // the checks for absent lines need.
    ASSERT_TRUE(second.waitForFinished());
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.output().contains(QStringLiteral("its window was brought to the front")))
        << second.output().toStdString();
    EXPECT_FALSE(second.output().contains(QStringLiteral("Prompter asked")));
    EXPECT_FALSE(second.output().contains(QStringLiteral("Start-up: logger set up")));
    // The first copy reacts in its own process, perhaps after the second has ended, so its lines
    // are awaited and not read at once.
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("A later launch brings the window to the front")))
        << first.output().toStdString();
    EXPECT_TRUE(first.waitForOutput(QStringLiteral("Sidebar selects SidebarAudio"))) << first.output().toStdString();
    EXPECT_TRUE(first.isRunning());

    first.terminate();
    // The first copy must be gone before the third starts; otherwise the third would be handed
    // over like the second and open no window.
    ASSERT_TRUE(first.waitForFinished());
    // Once the first has quit, a new copy starts.
    TandemoProgram third(setup);
    third.start({});
    EXPECT_TRUE(third.waitForOutput(QStringLiteral("Start-up: main window opened")));
}

TEST_F(ProgramTest, ACopyThatCannotReachTheRunningOneIsRefusedWithTheAlert)
{
    // A running copy that does not answer: its single-copy lock is held, but
    // nobody listens for later launches.
    QLockFile held(NSApplicationZorvia::applicationSupportFolder() + QStringLiteral("/Tandemo.lock"));
    // Takes the lock without waiting. The lock object lives until the end of the test, so the lock
    // stays held for the whole run of the second copy.
    ASSERT_TRUE(held.tryLock(0));

    TandemoProgram second(setup);
    second.start({});
    ASSERT_TRUE(second.waitForFinished());
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    // A refused launch also ends with status 0, so only the alert text tells it from one handed to
    // a running copy.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(
        second.output().contains(QStringLiteral("Prompter asked: Another copy of Tandemo is already running.")));
    EXPECT_FALSE(second.output().contains(QStringLiteral("Start-up: logger set up")));
}

TEST_F(ProgramTest, ASocketLeftByACrashedCopyDoesNotStopTheNextOne)
{
    TandemoProgram crashed(setup);
    crashed.start({});
    ASSERT_TRUE(crashed.waitForOutput(QStringLiteral("Start-up: main window opened")));
    const QString socket = TDInstanceChannel::socketPathFor(NSApplicationZorvia::applicationSupportFolder());
    ASSERT_TRUE(QFileInfo::exists(socket)) << socket.toStdString();
    // Unlike terminate, this leaves the program no chance to run its quit steps, so the socket
    // file stays behind.
    crashed.kill();
    ASSERT_TRUE(crashed.waitForFinished());
    // Without the leftover file the rest of the test would prove nothing about it.
    ASSERT_TRUE(QFileInfo::exists(socket));

    TandemoProgram next(setup);
    next.start({QStringLiteral("-ll=debug")});
    ASSERT_TRUE(next.waitForOutput(QStringLiteral("Start-up: main window opened"))) << next.output().toStdString();
    EXPECT_FALSE(next.output().contains(QStringLiteral("Prompter asked: Another copy")));
    // And it is the one a later launch now reaches.
    TandemoProgram later(setup);
    later.start({});
    ASSERT_TRUE(later.waitForFinished());
    EXPECT_EQ(later.exitCode(), 0);
    // Shows that the new copy is really listening in place of the old socket, and did not merely
    // start beside it.
    EXPECT_TRUE(next.waitForOutput(QStringLiteral("A later launch brings the window to the front")));
    next.terminate();
    ASSERT_TRUE(next.waitForFinished());
}

TEST_F(ProgramTest, APhonePluggedAtLaunchIsOpenedOnceAfterStartUpAndClosedWhenUnplugged)
{
    // The phone exists before the program starts, so it is found at launch and not as a later
    // arrival.
    ASSERT_TRUE(
        apptest::zorviaPhone(phones.path(), {QStringLiteral("create"), QStringLiteral("P1"), QStringLiteral("--serial"),
                                             QStringLiteral("E2E-P1"), QStringLiteral("--usb")}));
    TandemoProgram program(setup);
    program.start({QStringLiteral("-ll=debug")});
    ASSERT_TRUE(program.waitForOutput(QStringLiteral("Device opened: E2E-P1"))) << program.output().toStdString();
    const QString out = program.output();
    // Held back by the launch guard: it opens only after the start-up sequence is through.
    EXPECT_GT(out.indexOf(QStringLiteral("Device opened: E2E-P1")),
              out.indexOf(QStringLiteral("Start-up: main window opened")));
    // Exactly one opening and one arrival: a phone held back during start-up must not be reported
    // a second time when it is released.
    EXPECT_EQ(out.count(QStringLiteral("Device opened: E2E-P1")), 1);
    EXPECT_EQ(out.count(QStringLiteral("Usage tag USB_EVENT/DeviceArrived")), 1);

    ASSERT_TRUE(apptest::zorviaPhone(phones.path(), {QStringLiteral("unplug"), QStringLiteral("P1")}));
    // Waits until the unplugging has been handled, so that the next plug counts as a new arrival.
    ASSERT_TRUE(program.waitForOutput(QStringLiteral("Device closed: E2E-P1"))) << program.output().toStdString();

    ASSERT_TRUE(
        apptest::zorviaPhone(phones.path(), {QStringLiteral("plug"), QStringLiteral("P1"), QStringLiteral("--usb")}));
    // Counts the openings because the output still holds the first one; waiting for the text alone
    // would succeed at once.
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return program.output().count(QStringLiteral("Device opened: E2E-P1")) == 2; }, 20000));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished()) << program.output().toStdString();
}

TEST_F(ProgramTest, TerminateWhileAStartUpQuestionIsOnScreenQuitsAndRunsTheQuitSteps)
{
    // With real dialogs the question stays on screen until somebody answers it, so the program can
    // be terminated in the middle of its start-up.
    setup.realDialogs = true;
    TandemoProgram program(setup);
    program.start({QStringLiteral("-ll=debug")});
    ASSERT_TRUE(program.waitForOutput(QStringLiteral("Question shown: Welcome"), 30000))
        << program.output().toStdString();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished()) << program.output().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    const QString all = program.output();
    // The question counts as declined and the quit steps still run.
    EXPECT_TRUE(all.contains(QStringLiteral("first-launch question answered (no)")));
    EXPECT_TRUE(all.contains(QStringLiteral("Usage tag APP_EVENT/APP_QUIT")));
    EXPECT_TRUE(all.contains(QStringLiteral("Quit: adb stopped")));
}

TEST_F(ProgramTest, TheDefaultRunMakesTheDemoPhoneAndOpensIt)
{
    setup.demoPhone = true;
    TandemoProgram program(setup);
    program.start({});
    ASSERT_TRUE(program.waitForOutput(QStringLiteral("Demo phone created"), 60000)) << program.output().toStdString();
    // The marker stops before the serial, so it matches whatever serial the demo phone has.
    EXPECT_TRUE(program.waitForOutput(QStringLiteral("Device opened: "), 30000));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished()) << program.output().toStdString();
}

// Follows the login entry and the agent process through two runs: one that turns the setting on,
// and one that finds the entry gone.
TEST_F(ProgramTest, TheAutostartEntryFollowsTheFirstLaunchAnswerAndLaterChanges)
{
    // Both helpers look at the system and not at the program's output, so they also work between
    // runs, when no program is there to ask.
    const auto agentEntry = [this] { return platform::LoginItems().findItemWithProgram(setup.agentPath).has_value(); };
    const auto agentRuns = [this] { return !platform::ProcessList::userProcessesRunning(setup.agentPath).isEmpty(); };

    setup.answers = QJsonArray{0}; // launch at login
    {
        TandemoProgram program(setup);
        program.start({});
        ASSERT_TRUE(program.waitForOutput(QStringLiteral("Start-up: main window opened")));
        EXPECT_TRUE(program.output().contains(QStringLiteral("first-launch question answered (launch at login)")));
        EXPECT_TRUE(agentEntry());
        // Awaited, because the agent is a process of its own and may come up after the main window
        // line.
        EXPECT_TRUE(testsupport::waitFor(agentRuns));
        program.terminate();
        ASSERT_TRUE(program.waitForFinished()) << program.output().toStdString();
        // The setting is on, so the agent keeps running after the quit.
        EXPECT_TRUE(agentRuns());
    }

    // The user removes the entry while the program is not running: the next
    // start turns the setting off and stops the agent.
    const auto entry = platform::LoginItems().findItemWithProgram(setup.agentPath);
    // Found after the quit, so the entry outlives the program; the check also guards the use of
    // entry below.
    ASSERT_TRUE(entry.has_value());
    QFile::remove(entry->entryPath);
    {
        TandemoProgram program(setup);
        program.start({});
        ASSERT_TRUE(program.waitForOutput(QStringLiteral("Start-up: main window opened")));
        // The question is not asked again, so a new answer cannot be what turns the setting off.
        EXPECT_FALSE(program.output().contains(QStringLiteral("Prompter asked: Welcome")));
        EXPECT_TRUE(testsupport::waitFor([&] { return !agentRuns(); }));
        program.terminate();
        ASSERT_TRUE(program.waitForFinished()) << program.output().toStdString();
        // Checked after the end, so neither the start nor the quit may have put the entry back.
        EXPECT_FALSE(agentEntry());
    }
}

TEST_F(ProgramTest, PluginsOfThePluginFolderAreLoadedAndTheirClassesRegistered)
{
    TandemoProgram program(setup);
    program.start({});
    ASSERT_TRUE(program.waitForOutput(QStringLiteral("Start-up: plug-ins loaded")));
    // The whole text is compared, names and order included. TPBothPages stands in both lists, as
    // one class can serve the sidebar and the preferences.
    EXPECT_TRUE(program.output().contains(
        QStringLiteral("plug-ins loaded: sidebar (TPBothPages, TPSidebarPage, TPThrowing), preferences "
                       "(TPPreferencePage, TPBothPages)")))
        << program.output().toStdString();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished()) << program.output().toStdString();
}

TEST_F(ProgramTest, StartRowIsSelectedAfterTheWindowOpens)
{
    TandemoProgram program(setup);
    // The option is given twice with another one between: the last row wins, and SidebarFile is
    // never selected on the way.
    program.start({QStringLiteral("-switch2sidebar=SidebarFile"), QStringLiteral("-ll=debug"),
                   QStringLiteral("-switch2sidebar=SidebarAudio")});
    ASSERT_TRUE(program.waitForOutput(QStringLiteral("Sidebar selects SidebarAudio")));
    const QString out = program.output();
    // The row can only be selected once the window exists, so its line has to come after the
    // window's.
    EXPECT_GT(out.indexOf(QStringLiteral("Sidebar selects SidebarAudio")),
              out.indexOf(QStringLiteral("Start-up: main window opened")));
    EXPECT_FALSE(out.contains(QStringLiteral("Sidebar selects SidebarFile")));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished()) << program.output().toStdString();
}
