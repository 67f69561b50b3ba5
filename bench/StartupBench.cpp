// Starting Tandemo against the least a Qt Widgets program does to show a
// window (bench/baseline/MinimalWidgetsProgram.cpp): both offscreen, each
// quitting as soon as its window is up (Tandemo under TANDEMO_QUIT_AFTER_START),
// alternating which runs first. Tandemo starts as a returning user's does:
// one unmeasured first run answers the first-launch question and makes its
// settings, then every round starts it with the simulated demo phone.
// Printed: the median wall time and peak resident memory of each, the
// spread, and the ratios Tandemo / minimal (lower is better).
//
// TANDEMO_BENCH_ROUNDS sets the number of rounds (default 9).

#include "BenchProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Run
{
    double seconds = 0;
    double residentMiB = 0;
    double cpuSeconds = 0; // user + system: less swayed by a busy machine than wall time
    int status = -1;
};

// Runs the program with the given environment and waits for it; the peak
// resident size is the child's own (wait4), not this process's.
Run runOnce(const QString &program, const QStringList &environment)
{
    std::vector<QByteArray> envBytes;
    for (const QString &entry : environment)
        envBytes.push_back(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &entry : envBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    QByteArray path = QFile::encodeName(program);
    char *argv[] = {path.data(), nullptr};

    Run run;
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        dup2(devNull, 1);
        dup2(devNull, 2);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.residentMiB = double(usage.ru_maxrss) / 1024.0;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.status = status;
    return run;
}

QStringList environmentFor(const QString &home)
{
    return benchsupport::privateHomeEnvironment(home) << QStringLiteral("TANDEMO_QUIT_AFTER_START=1");
}

struct Figures
{
    double median = 0, low = 0, high = 0;
};

Figures figuresOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath();
    const QString tandemo = bin + QStringLiteral("/Tandemo");
    const QString minimal = bin + QStringLiteral("/MinimalWidgetsProgram");
    const int rounds = std::max(3, qEnvironmentVariableIntValue("TANDEMO_BENCH_ROUNDS") > 0
                                       ? qEnvironmentVariableIntValue("TANDEMO_BENCH_ROUNDS")
                                       : 9);

    QTemporaryDir home;
    QStringList env = environmentFor(home.path());
    const QString answers = home.filePath(QStringLiteral("answers.json"));
    QFile script(answers);
    if (!script.open(QIODevice::WriteOnly) || script.write("[1,1,1,1]") < 0)
        return 1;
    script.close();
    env << QStringLiteral("TANDEMO_PROMPTER_SCRIPT=") + answers;

    // The first start makes the settings and answers the first-launch question.
    const Run first = runOnce(tandemo, env);
    if (!WIFEXITED(first.status) || WEXITSTATUS(first.status) != 0) {
        std::fprintf(stderr, "Tandemo did not start and quit cleanly (status %d)\n", first.status);
        return 1;
    }
    runOnce(minimal, env);

    std::vector<double> tandemoSeconds, minimalSeconds, tandemoMiB, minimalMiB, tandemoCpu, minimalCpu;
    for (int round = 0; round < rounds; ++round) {
        const bool tandemoFirst = round % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool isTandemo = (turn == 0) == tandemoFirst;
            const Run run = runOnce(isTandemo ? tandemo : minimal, env);
            (isTandemo ? tandemoSeconds : minimalSeconds).push_back(run.seconds);
            (isTandemo ? tandemoMiB : minimalMiB).push_back(run.residentMiB);
            (isTandemo ? tandemoCpu : minimalCpu).push_back(run.cpuSeconds);
        }
    }
    const Figures ts = figuresOf(tandemoSeconds), ms = figuresOf(minimalSeconds);
    const Figures tm = figuresOf(tandemoMiB), mm = figuresOf(minimalMiB);
    const Figures tc = figuresOf(tandemoCpu), mc = figuresOf(minimalCpu);
    std::printf("start-up over %d rounds, alternating (median, min-max):\n", rounds);
    std::printf("  Tandemo          %7.1f ms (%.1f-%.1f)   peak resident %6.1f MiB (%.1f-%.1f)\n", ts.median * 1e3,
                ts.low * 1e3, ts.high * 1e3, tm.median, tm.low, tm.high);
    std::printf("  minimal Qt app   %7.1f ms (%.1f-%.1f)   peak resident %6.1f MiB (%.1f-%.1f)\n", ms.median * 1e3,
                ms.low * 1e3, ms.high * 1e3, mm.median, mm.low, mm.high);
    std::printf("  processor time (user + system): Tandemo %.1f ms (%.1f-%.1f), minimal %.1f ms (%.1f-%.1f)\n",
                tc.median * 1e3, tc.low * 1e3, tc.high * 1e3, mc.median * 1e3, mc.low * 1e3, mc.high * 1e3);
    std::printf("  ratio Tandemo / minimal: wall time %.2fx, processor time %.2fx, memory %.2fx\n",
                ts.median / ms.median, tc.median / mc.median, tm.median / mm.median);
    return 0;
}
