// Quitting the program while it reads a large phone: Tandemo starts
// offscreen in a private home with a simulated phone of 20,000 small photos
// in one camera folder; once the photo page has begun loading the phone's
// library (the program logs it), the program is asked to quit as the system
// asks it (SIGTERM, the same path as the Quit menu item), at a delay that
// varies from round to round so the quit meets the scans at different
// points (the badge counts, the photo library, the photo sync's listing).
// Timed: from the request until the process has ended. Printed: the median
// and spread over the rounds, the slowest round, and whether the goal (under
// 1 s) holds for every round. A round whose program does not end within 30 s
// is killed and counted as 30 s.
//
// ZORVIA_BENCH_PHOTOS changes the number of photos, TANDEMO_BENCH_ROUNDS the
// number of rounds (default 9, at least 3).

#include "BenchProcess.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *LoadingLine = "photo page: loading the library";

int countOf(const char *name, int fallback, int least)
{
    const int value = qEnvironmentVariableIntValue(name);
    return std::max(least, value > 0 ? value : fallback);
}

QStringList environmentFor(const QString &home, const QString &phones, const QString &answers)
{
    return benchsupport::privateHomeEnvironment(home)
           << QStringLiteral("ZORVIA_PHONES_DIR=") + phones << QStringLiteral("TANDEMO_NO_DEMO_PHONE=1")
           << QStringLiteral("TANDEMO_PROMPTER_SCRIPT=") + answers;
}

// A phone of `count` photos of a few kilobytes in DCIM/Camera.
void makePhone(const QString &folder, int count)
{
    platform::Error error;
    if (!ZVPhoneFolder::create(folder,
                               {{QStringLiteral("serialNumber"), QStringLiteral("QUITBENCH1")},
                                {QStringLiteral("phoneName"), QStringLiteral("Large Phone")}},
                               {}, &error))
        qFatal("cannot make the phone: %s", qPrintable(error.description()));
    const QString camera = ZVPhoneFolder(folder).storagePath() + QStringLiteral("/DCIM/Camera");
    QDir().mkpath(camera);
    const QByteArray jpeg = benchsupport::smallJpeg(QSize(96, 72), QColor(200, 120, 40));
    for (int i = 0; i < count; ++i) {
        QFile file(camera + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg + QByteArray::number(i)) <= 0)
            qFatal("cannot write the phone's photos");
    }
}

struct Started
{
    pid_t pid = -1;
    int output = -1; // the program's standard output and error
};

Started start(const QString &program, const QStringList &environment, bool quitAfterStart)
{
    std::vector<QByteArray> envBytes;
    for (const QString &entry : environment)
        envBytes.push_back(entry.toLocal8Bit());
    if (quitAfterStart)
        envBytes.push_back("TANDEMO_QUIT_AFTER_START=1");
    std::vector<char *> envp;
    for (QByteArray &entry : envBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    QByteArray path = QFile::encodeName(program);
    char *argv[] = {path.data(), nullptr};
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        qFatal("no pipe");
    Started started;
    started.pid = fork();
    if (started.pid == 0) {
        ::close(pipeFds[0]);
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    ::close(pipeFds[1]);
    started.output = pipeFds[0];
    return started;
}

// Reads the program's output until the line appears (true) or it ends.
bool waitForLine(int fd, const char *line)
{
    QByteArray seen;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        seen.append(buffer, got);
        if (seen.contains(line))
            return true;
        // Keep only the tail, where a line cut in two continues.
        if (seen.size() > 8192)
            seen = seen.right(256);
    }
}

// Sends the quit request and answers the seconds until the process ended.
double timeQuit(const Started &started)
{
    // The rest of the output is drained so the program never blocks on it.
    const int fd = started.output;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    QElapsedTimer timer;
    timer.start();
    ::kill(started.pid, SIGTERM);
    char buffer[4096];
    int status = 0;
    for (;;) {
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        const pid_t ended = ::waitpid(started.pid, &status, WNOHANG);
        if (ended == started.pid)
            break;
        if (timer.elapsed() > 30000) {
            ::kill(started.pid, SIGKILL);
            ::waitpid(started.pid, &status, 0);
            ::close(fd);
            return 30.0;
        }
        QThread::usleep(2000);
    }
    ::close(fd);
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString tandemo = QCoreApplication::applicationDirPath() + QStringLiteral("/Tandemo");
    const int photos = countOf("ZORVIA_BENCH_PHOTOS", 20000, 1);
    const int rounds = countOf("TANDEMO_BENCH_ROUNDS", 9, 3);

    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString phones = root.filePath(QStringLiteral("phones"));
    const QString answers = root.filePath(QStringLiteral("answers.json"));
    QFile script(answers);
    if (!script.open(QIODevice::WriteOnly) || script.write("[1,1,1,1,1,1,1,1]") < 0)
        return 1;
    script.close();
    makePhone(phones + QStringLiteral("/Large"), photos);
    const QStringList env = environmentFor(home, phones, answers);

    // The first start answers the first-launch question and makes the settings.
    const Started first = start(tandemo, env, true);
    waitForLine(first.output, "\x01never");
    ::close(first.output);
    int status = 0;
    ::waitpid(first.pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "Tandemo did not start and quit cleanly (status %d)\n", status);
        return 1;
    }

    std::vector<double> seconds;
    for (int round = 0; round < rounds; ++round) {
        const Started started = start(tandemo, env, false);
        if (!waitForLine(started.output, LoadingLine)) {
            std::fprintf(stderr, "the photo page never began loading the phone\n");
            return 1;
        }
        // 0, 0.5, 1 ... 4 s after the page began loading, round after round.
        QThread::msleep(500 * (round % 9));
        seconds.push_back(timeQuit(started));
        std::printf("  round %d: quit %.0f ms after the library load began: %.3f s\n", round + 1, 500.0 * (round % 9),
                    seconds.back());
        std::fflush(stdout);
    }
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    std::printf("quit during the scan of a %d-photo phone over %d rounds: median %.3f s (%.3f-%.3f); goal < 1 s in "
                "every round: %s\n",
                photos, rounds, sorted[sorted.size() / 2], sorted.front(), sorted.back(),
                sorted.back() < 1.0 ? "met" : "not met");
    return 0;
}
