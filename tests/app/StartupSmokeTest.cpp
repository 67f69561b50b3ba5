/*
 * Runs the built program as a child process on Qt's offscreen platform and expects it to end by
 * itself within 30 seconds.
 */
#include "support/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

TEST(ProgramStartTest, ApplicationStartsAndQuitsCleanly)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TANDEMO_QUIT_AFTER_START"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(testsupport::binaryDir() + QStringLiteral("/Tandemo"), {});
    ASSERT_TRUE(process.waitForFinished(30000));
    // After a crash the exit code means nothing, so both are checked.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}
