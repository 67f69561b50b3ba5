#include "support/CaseName.h"
#include "support/TestSupport.h"

#include "app/support/AppTestHelpers.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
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

// ---- Saves cut short ---------------------------------------------------------

// Every leftover of a save below the folder (links not entered).
QStringList saveLeftoversBelow(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (platform::AtomicFile::isTemporaryName(it.fileName()))
            found.append(path);
    }
    return found;
}

struct CutSaveCase
{
    const char *name;
    const char *save; // what the harness program saves
    // The leftover's path ends so: the file's folder and name.
    const char *leftover;
};

class CutSaveTest : public ::testing::TestWithParam<CutSaveCase>
{
};

// A kill during a save leaves the save's temporary beside the file; the next
// start removes it, and leaves the user's files that only look like one.
TEST_P(CutSaveTest, TheNextStartRemovesItsLeftoverOnly)
{
    testsupport::TempDir dir;
    const QString home = testsupport::homeDir();
    const QString signalFile = dir.filePath(QStringLiteral("stopped"));
    QProcess harness;
    harness.setProcessChannelMode(QProcess::ForwardedChannels);
    harness.start(testsupport::buildDir() + QStringLiteral("/" TANDEMO_SAVE_HARNESS_PROGRAM),
                  {QString::fromLatin1(GetParam().save), signalFile});
    ASSERT_TRUE(harness.waitForStarted());
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return QFile::exists(signalFile) || harness.state() == QProcess::NotRunning; }, 60000));
    ASSERT_TRUE(QFile::exists(signalFile)) << "the save ran to its end";
    harness.kill();
    ASSERT_TRUE(harness.waitForFinished());

    const QStringList left = saveLeftoversBelow(home);
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    const QString leftover = left.first();
    const QRegularExpression where(QStringLiteral("/") + QLatin1String(GetParam().leftover) +
                                   QStringLiteral("\\.atomic-[0-9a-z]{16}$"));
    ASSERT_TRUE(where.match(leftover).hasMatch()) << leftover.toStdString();
    // The user's own files beside it, named like a save's temporaries.
    const QString folder = QFileInfo(leftover).absolutePath();
    const QStringList usersFiles{folder + QStringLiteral("/.mynotes.txt.atomic-abc123"),
                                 folder + QStringLiteral("/.notes.plist.atomic-0123456789abcdef")};
    for (const QString &path : usersFiles) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("the user's") > 0) << path.toStdString();
    }

    QProcess program;
    program.setProcessEnvironment(startOnlyEnvironment(dir));
    program.start(testsupport::binaryDir() + QStringLiteral("/Tandemo"), {});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);

    EXPECT_FALSE(QFileInfo::exists(leftover)) << leftover.toStdString();
    for (const QString &path : usersFiles)
        EXPECT_EQ(testsupport::readFile(path), QByteArray("the user's")) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Saves, CutSaveTest,
    ::testing::Values(CutSaveCase{"Settings", "settings", "Tandemo/\\.[^/]+\\.plist"},
                      CutSaveCase{"UsageLog", "usage-log", "logs/\\.events\\.plist"},
                      CutSaveCase{"TrustStore", "trust-store", "ZorviaCore/\\.TrustStore\\.json"},
                      CutSaveCase{"Thumbnail", "thumbnail", "thumbnails/R58M12ABCDE/\\.[0-9A-F]{32}\\.jpg"},
                      CutSaveCase{"Icon", "icon", "thumbnails/icons/\\.[0-9A-F]{32}\\.png"},
                      CutSaveCase{"CloudAvatar", "avatar", "CloudAccount/1234567/\\.avatar\\.png"},
                      CutSaveCase{"LoginItem", "login-item", "autostart/\\.TandemoAgent-[0-9a-f]{10}\\.desktop"}),
    testsupport::CaseName());
