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
//
// Then the same returning user with a usage event list far over its limit
// ("events.plist" of TANDEMO_BENCH_EVENT_RECORDS records, default 300,000, as
// an earlier version or another program may leave it), put back before each
// round, against the same start without it: the time until the window is up
// (its "main window opened" line), the whole run, and the peak resident
// memory. The list is read off the main thread and only its newest records
// are kept, so the window time and memory stay those of a plain start.

#include "BenchProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
// resident size is the child's own (wait4), not this process's. With a
// marker, also notes when a line holding it appears on the program's
// standard output (-1 when none did).
Run runOnce(const QString &program, const QStringList &environment, const QByteArray &marker = {},
            double *markerSeconds = nullptr)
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
    int pipeFds[2] = {-1, -1};
    if (!marker.isEmpty() && ::pipe(pipeFds) != 0)
        return {};

    Run run;
    if (markerSeconds)
        *markerSeconds = -1;
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        dup2(marker.isEmpty() ? devNull : pipeFds[1], 1);
        dup2(devNull, 2);
        if (!marker.isEmpty())
            ::close(pipeFds[0]);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    if (!marker.isEmpty()) {
        ::close(pipeFds[1]);
        QByteArray output;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            output.append(buffer, n);
            if (markerSeconds && *markerSeconds < 0 && output.contains(marker))
                *markerSeconds = double(timer.nsecsElapsed()) / 1e9;
            if (output.size() > (1 << 20))
                output = output.right(marker.size());
        }
        ::close(pipeFds[0]);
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

// An event list as the usage log writes it, of count records.
bool writeEventList(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<array>\n");
    QByteArray chunk;
    for (int i = 0; i < count; ++i) {
        chunk += QStringLiteral("\t<dict>\n\t\t<key>app_version</key>\n\t\t<string>1.0.0(1)</string>\n"
                                "\t\t<key>channel</key>\n\t\t<string>00000</string>\n"
                                "\t\t<key>device_id</key>\n\t\t<dict/>\n"
                                "\t\t<key>event_data</key>\n\t\t<dict>\n\t\t\t<key>page</key>\n"
                                "\t\t\t<string>photos</string>\n\t\t</dict>\n"
                                "\t\t<key>event_id</key>\n\t\t<string>A1%1</string>\n"
                                "\t\t<key>platform</key>\n\t\t<integer>4</integer>\n"
                                "\t\t<key>timestamp</key>\n\t\t<integer>%2</integer>\n"
                                "\t\t<key>uid</key>\n\t\t<string>0123456789abcdef0123456789abcdef</string>\n"
                                "\t</dict>\n")
                     .arg(i % 100000, 5, 10, QLatin1Char('0'))
                     .arg(1700000000000LL + i)
                     .toLatin1();
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    file.write("</array>\n</plist>\n");
    return file.error() == QFile::NoError;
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

    // A returning user's start with and without a huge event list.
    const int records = std::max(1, qEnvironmentVariableIntValue("TANDEMO_BENCH_EVENT_RECORDS") > 0
                                        ? qEnvironmentVariableIntValue("TANDEMO_BENCH_EVENT_RECORDS")
                                        : 300000);
    const QString logs = home.filePath(QStringLiteral(".local/share/Tandemo/logs"));
    const QString eventList = logs + QStringLiteral("/events.plist");
    const QString bigList = home.filePath(QStringLiteral("big-events.plist"));
    if (!QDir().mkpath(logs) || !writeEventList(bigList, records)) {
        std::fprintf(stderr, "cannot write the event list\n");
        return 1;
    }
    const QByteArray marker = "Start-up: main window opened";
    const int listRounds = std::min(rounds, 5);
    std::vector<double> plainWindow, listWindow, plainWhole, listWhole, plainPeak, listPeak;
    for (int round = 0; round < listRounds; ++round) {
        for (const bool withList : {round % 2 == 0, round % 2 != 0}) {
            QFile::remove(eventList);
            if (withList && !QFile::copy(bigList, eventList))
                return 1;
            double window = -1;
            const Run run = runOnce(tandemo, env, marker, &window);
            if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0 || window < 0) {
                std::fprintf(stderr, "Tandemo did not open its window (status %d)\n", run.status);
                return 1;
            }
            (withList ? listWindow : plainWindow).push_back(window);
            (withList ? listWhole : plainWhole).push_back(run.seconds);
            (withList ? listPeak : plainPeak).push_back(run.residentMiB);
        }
    }
    const Figures pw = figuresOf(plainWindow), lw = figuresOf(listWindow);
    const Figures pa = figuresOf(plainWhole), la = figuresOf(listWhole);
    const Figures pp = figuresOf(plainPeak), lp = figuresOf(listPeak);
    std::printf("start-up with an event list of %d records (%.1f MiB), %d rounds (median, min-max):\n", records,
                double(QFileInfo(bigList).size()) / (1 << 20), listRounds);
    std::printf("  window up: with %7.1f ms (%.1f-%.1f), without %7.1f ms (%.1f-%.1f)\n", lw.median * 1e3, lw.low * 1e3,
                lw.high * 1e3, pw.median * 1e3, pw.low * 1e3, pw.high * 1e3);
    std::printf("  whole run: with %7.1f ms, without %7.1f ms\n", la.median * 1e3, pa.median * 1e3);
    std::printf("  peak resident: with %6.1f MiB (%.1f-%.1f), without %6.1f MiB (%.1f-%.1f)\n", lp.median, lp.low,
                lp.high, pp.median, pp.low, pp.high);
    std::printf("  ratio with / without: window up %.2fx, peak resident %.2fx\n", lw.median / pw.median,
                lp.median / pp.median);
    return 0;
}
