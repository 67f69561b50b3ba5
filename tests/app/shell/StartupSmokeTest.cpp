#include "support/TestSupport.h"

#include "app/support/AppTestHelpers.h"

#include <QProcess>
#include <gtest/gtest.h>

TEST(ProgramStartTest, ApplicationStartsAndQuitsCleanly)
{
    testsupport::TempDir dir;
    const QString script = dir.writeFile(QStringLiteral("answers.json"), "[1]");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TANDEMO_QUIT_AFTER_START"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TANDEMO_PROMPTER_SCRIPT"), script);
    env.insert(QStringLiteral("TANDEMO_NO_DEMO_PHONE"), QStringLiteral("1"));
    env.insert(QStringLiteral("ZORVIA_PHONES_DIR"), dir.filePath(QStringLiteral("phones")));
    env.insert(QStringLiteral("TANDEMO_AGENT_PATH"),
               apptest::installWaitingProgram(dir.path(), QStringLiteral("TandemoAgent")));
    process.setProcessEnvironment(env);
    process.start(testsupport::binaryDir() + QStringLiteral("/Tandemo"), {});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}
