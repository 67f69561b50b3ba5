#pragma once
// What every benchmark program sets up before Qt starts and reads about
// itself afterwards: a private home (so no run touches the user's settings,
// caches or library, and every run starts the same), the memory figures of
// /proc/self/status, the main thread's processor time and the medians the
// programs print.

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>
#include <vector>

namespace benchsupport {

// The number of items a program lays out: the environment variable `name`
// when it holds a positive whole number, else `fallback`.
inline int countFromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue(name, &ok);
    return ok && count > 0 ? count : fallback;
}

// The processor time of the calling thread, in milliseconds: what a step
// costs the main thread whatever else the machine runs.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The middle value (the upper one of an even count); `whenEmpty` for none.
inline double median(std::vector<double> values, double whenEmpty = 0)
{
    if (values.empty())
        return whenEmpty;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the main thread's events until `done`; between events the thread
// sleeps in the event loop, as the program's does, instead of polling.
template <typename Done>
void processEventsUntil(const Done &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Times `step` once an iteration, as the benchmark's manual time (the
// seconds `step` answers); `untimed` (when given) runs after each step with
// the timing paused. Answers the median of the seconds, -1 when none ran.
inline double medianOfTimedSteps(benchmark::State &state, const std::function<double()> &step,
                                 const std::function<void()> &untimed = {})
{
    std::vector<double> times;
    for (auto _ : state) {
        times.push_back(step());
        state.SetIterationTime(times.back());
        if (untimed) {
            state.PauseTiming();
            untimed();
            state.ResumeTiming();
        }
    }
    return median(times, -1);
}

// Uses the offscreen Qt platform unless one is chosen. Call before the
// QApplication is made.
inline void useOffscreenUnlessChosen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Points HOME, the XDG folders and TMPDIR into `home`, and the Qt platform to
// offscreen unless one is chosen. Call before the QApplication is made.
inline void usePrivateHome(const QTemporaryDir &home)
{
    const QByteArray path = home.path().toUtf8();
    qputenv("HOME", path);
    qputenv("XDG_DATA_HOME", path + "/data");
    qputenv("XDG_CONFIG_HOME", path + "/config");
    qputenv("XDG_CACHE_HOME", path + "/cache");
    qputenv("TMPDIR", path);
    useOffscreenUnlessChosen();
}

// The environment of a program started in the private home `home`: the
// user's PATH, language and session bus, HOME and the XDG folders below it
// (a private runtime folder made), on the offscreen platform.
inline QStringList privateHomeEnvironment(const QString &home)
{
    QStringList env;
    for (const char *kept : {"PATH", "LANG", "LC_ALL", "DBUS_SESSION_BUS_ADDRESS"}) {
        const QByteArray value = qgetenv(kept);
        if (!value.isEmpty())
            env << QString::fromLatin1(kept) + QLatin1Char('=') + QString::fromLocal8Bit(value);
    }
    QDir(home).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env << QStringLiteral("HOME=") + home << QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/.config")
        << QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/.local/share")
        << QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/.cache")
        << QStringLiteral("XDG_RUNTIME_DIR=") + home + QStringLiteral("/run")
        << QStringLiteral("QT_QPA_PLATFORM=offscreen");
    return env;
}

// A small real JPEG of one colour.
inline QByteArray smallJpeg(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// The start of a JPEG cut inside its EXIF block: the block's length says
// 8 KB more than the file holds, as a download that stopped there leaves it.
inline QByteArray jpegCutInsideExif(int size)
{
    QByteArray bytes("\xFF\xD8\xFF\xE1\x20\x00"
                     "Exif\0\0"
                     "II*\0\x08\0\0\0",
                     20);
    for (int i = bytes.size(); i < size; ++i)
        bytes.append(char(i % 251));
    return bytes;
}

// A figure of this process in KiB, named as in /proc/self/status ("VmRSS:",
// "VmHWM:"); -1 when it cannot be read.
inline qint64 statusFigure(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Runs the registered benchmarks in the QApplication made here.
inline void runRegisteredBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// Runs the registered benchmarks inside a QApplication on the offscreen
// platform (unless one is chosen), with the user's own home.
inline void runBenchmarksOffscreen(int argc, char **argv)
{
    useOffscreenUnlessChosen();
    QApplication app(argc, argv);
    runRegisteredBenchmarks(argc, argv);
}

// Runs the registered benchmarks inside a QApplication whose home is a fresh
// private folder; `setUp` (when given) prepares that folder first, after Qt
// has started, and `finish` (when given) runs after the benchmarks while the
// application still lives (widgets must go before it does). The folder is
// removed when the benchmarks are done.
inline void runBenchmarksInPrivateHome(int argc, char **argv,
                                       const std::function<void(const QString &home)> &setUp = {},
                                       const std::function<void()> &finish = {})
{
    QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    if (setUp)
        setUp(home.path());
    runRegisteredBenchmarks(argc, argv);
    if (finish)
        finish();
}

} // namespace benchsupport
