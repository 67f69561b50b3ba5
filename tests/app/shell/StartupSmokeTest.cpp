#include "support/TestSupport.h"

#include "app/support/AppTestHelpers.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The program offscreen in the temporary folder, quitting as soon as its
// start-up is done, with the first-launch question answered "No".
QProcessEnvironment startOnlyEnvironment(const testsupport::TempDir &dir)
{
    const QString script = dir.writeFile(QStringLiteral("answers.json"), "[1]");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TANDEMO_QUIT_AFTER_START"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TANDEMO_PROMPTER_SCRIPT"), script);
    env.insert(QStringLiteral("TANDEMO_NO_DEMO_PHONE"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZORVIA_PHONES_DIR"), dir.filePath(QStringLiteral("phones")));
    env.insert(QStringLiteral("TANDEMO_AGENT_PATH"),
               apptest::installWaitingProgram(dir.path(), QStringLiteral("TandemoAgent")));
    return env;
}

} // namespace

TEST(ProgramStartTest, ApplicationStartsAndQuitsCleanly)
{
    testsupport::TempDir dir;
    QProcess process;
    process.setProcessEnvironment(startOnlyEnvironment(dir));
    process.start(testsupport::binaryDir() + QStringLiteral("/Tandemo"), {});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(ProgramStartTest, TheWindowOpensAtTheAvailableSizeOfASmallScreen)
{
    testsupport::TempDir dir;
    const QString screens = dir.writeFile(QStringLiteral("screens.json"),
                                          R"({"screens":[{"name":"small","x":0,"y":0,"width":1000,"height":600,)"
                                          R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    QProcessEnvironment env = startOnlyEnvironment(dir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(env);
    // The notes page, the start page, sets the whole process to ERROR unless
    // a level is asked for; the start-up lines are INFORMATION.
    process.start(testsupport::binaryDir() + QStringLiteral("/Tandemo"), {QStringLiteral("-ll=information")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_TRUE(output.contains(QStringLiteral("Start-up: main window at 1000 x 600 with its frame")))
        << output.toStdString();
}

// Stopping earlier agents, adb and the other transfer program and checking
// the login-item agent each asked about the running processes: start-up
// lists them once and answers every check from that listing.
TEST(ProgramStartTest, StartUpListsTheRunningProcessesOnce)
{
    testsupport::TempDir dir;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(startOnlyEnvironment(dir));
    process.start(testsupport::binaryDir() + QStringLiteral("/Tandemo"), {QStringLiteral("-ll=information")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_TRUE(output.contains(QStringLiteral("Start-up: running processes listed 1 time(s)")))
        << output.toStdString();
}
