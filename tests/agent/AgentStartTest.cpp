#include "support/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

TEST(AgentStartTest, AgentStartsAndQuitsCleanly)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TANDEMO_QUIT_AFTER_START"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.start(testsupport::binaryDir() + QStringLiteral("/TandemoAgent"), {});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}
