// The agent program itself: it starts and quits cleanly, one runs per user,
// and a lock left by an agent that died does not keep the next one out.

#include "TDAgent.h"

#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Every test builds a fresh fixture, so each has its own empty runtime directory and lock file.
// Agents of different tests can't lock one another out, nor clash with one already running for the
// user.
class AgentProcessTest : public ::testing::Test
{
public:
    AgentProcessTest()
    {
        // The XDG rules ask for a runtime directory that is open to its owner alone (mode 0700),
        // and Qt checks this when it looks the directory up.
        QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A failed ASSERT_TRUE returns from this helper but not from the test that called it, which
    // goes on with a process that may not be running.
    void start(QProcess &process, bool quitAfterStart) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
        // The environment is inherited, so the variable is removed in the other case. Otherwise a
        // value set in the caller's shell would reach an agent that is meant to keep running.
        if (quitAfterStart)
            env.insert(QStringLiteral("TANDEMO_QUIT_AFTER_START"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("TANDEMO_QUIT_AFTER_START"));
        process.setProcessEnvironment(env);
        process.start(testsupport::binaryDir() + QStringLiteral("/TandemoAgent"), {});
        ASSERT_TRUE(process.waitForStarted(30000));
    }

    QString lockPath() const { return runtimeDir.filePath(QStringLiteral("TandemoAgent.lock")); }
    // The lock exists and names its owner.
    bool lockHeld() const
    {
        // Constructing a QLockFile takes no lock; getLockInfo just reads the file. The answer is
        // false for a missing or empty file, but can still be true after the owner has died.
        QLockFile lock(lockPath());
        qint64 pid = 0;
        QString host, app;
        return lock.getLockInfo(&pid, &host, &app);
    }
    // The age is set through the modification time, and setFileTime needs the file to be open, so
    // this happens before the file goes out of scope.
    void writeOldLock(const QByteArray &content, int ageSeconds) const
    {
        QFile file(lockPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
    }
    // Returns -1 if the agent is still running after 30 seconds, a value that none of the tests
    // expects.
    int runToEnd(bool quitAfterStart) const
    {
        QProcess process;
        start(process, quitAfterStart);
        if (!process.waitForFinished(30000))
            return -1;
        return process.exitCode();
    }

    testsupport::TempDir runtimeDir;
};

TEST_F(AgentProcessTest, AgentStartsAndQuitsCleanly)
{
    QProcess process;
    start(process, true);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardError().isEmpty());
}

TEST_F(AgentProcessTest, SecondStartIsRefusedWhileTheFirstRuns)
{
    QProcess first;
    start(first, false);
    // A started process need not have reached its lock yet. Without this wait the second agent
    // could get there first and the test would fail at random.
    ASSERT_TRUE(testsupport::waitFor([&] { return lockHeld(); }, 30000));

    QProcess second;
    start(second, false);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), tdagent::AgentAlreadyRunning);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(30000));
}

TEST_F(AgentProcessTest, LockOfADeadAgentIsTakenOver)
{
    QProcess crashed;
    start(crashed, false);
    ASSERT_TRUE(testsupport::waitFor([&] { return lockHeld(); }, 30000));
    ::kill(static_cast<pid_t>(crashed.processId()), SIGKILL);
    // Waiting also reaps the killed child. Until then its process id still exists and the lock
    // would seem to have a living owner.
    ASSERT_TRUE(crashed.waitForFinished(30000));
    ASSERT_TRUE(QFile::exists(lockPath()));

    EXPECT_EQ(runToEnd(true), 0);
}

TEST_F(AgentProcessTest, UnreadableLockBlocksOnlyWhileItCouldBeBeingWritten)
{
    // An empty lock names no owner, so its age decides: at 2 seconds another agent may be about to
    // fill it in, at 60 seconds it is taken over. An agent wrongly let in here would keep running
    // and give -1.
    writeOldLock(QByteArray(), 2);
    EXPECT_EQ(runToEnd(false), tdagent::AgentAlreadyRunning);

    writeOldLock(QByteArray(), 60);
    EXPECT_EQ(runToEnd(true), 0);
}

} // namespace
