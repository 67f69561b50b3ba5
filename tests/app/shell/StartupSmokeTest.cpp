#include "support/TestSupport.h"

#include "app/support/AppTestHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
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

// A kill during a save of the settings or of the usage logs leaves the save's
// temporary beside the file; the next start removes it, and only it.
TEST(ProgramStartTest, StartUpRemovesTheTemporariesOfSavesThatWereCutShort)
{
    testsupport::TempDir dir;
    const QString settings =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tandemo");
    const QString logs =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tandemo/logs");
    const auto put = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("<?xml version=\"1.0\"") > 0;
    };
    const QStringList leftovers{settings + QStringLiteral("/.com.orvello.tandemo.plist.atomic-1x9k2q"),
                                settings + QStringLiteral("/.TNDM8ORV42.com.orvello.plist.atomic-a0"),
                                logs + QStringLiteral("/.usage.plist.atomic-zz81")};
    // Names that only look like a save's temporary are someone's files.
    const QStringList kept{settings + QStringLiteral("/notes.plist.atomic-1x9k2q"),
                           settings + QStringLiteral("/.notes.plist.atomic-UPPER"),
                           logs + QStringLiteral("/notes.txt")};
    for (const QString &path : leftovers + kept)
        ASSERT_TRUE(put(path)) << path.toStdString();

    QProcess process;
    process.setProcessEnvironment(startOnlyEnvironment(dir));
    process.start(testsupport::binaryDir() + QStringLiteral("/Tandemo"), {});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);

    for (const QString &path : leftovers)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString &path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}
