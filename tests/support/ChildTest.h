#pragma once
// Runs one test of this test program in a child process, for what only a
// process's end can show (a file left as a crash leaves it, a wait that must
// give up when the application quits). The child test finds its task in an
// environment variable and skips itself when the variable is unset, so it
// passes quietly in the ordinary run.

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>

namespace testsupport {

struct ChildTestRun
{
    bool ended = false; // false: killed after the time-out
    int exitCode = -1;
    QByteArray output;
};

inline ChildTestRun runChildTest(const QString &testName, const char *variable, const QString &value,
                                 int timeoutMs = 60000)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), value);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    ChildTestRun run;
    run.ended = child.waitForFinished(timeoutMs);
    if (!run.ended) {
        child.kill();
        child.waitForFinished();
    }
    run.exitCode = child.exitCode();
    run.output = child.readAllStandardOutput();
    return run;
}

} // namespace testsupport
