#pragma once
// What every benchmark program sets up before Qt starts and reads about
// itself afterwards: a private home (so no run touches the user's settings,
// caches or library, and every run starts the same) and the memory figures of
// /proc/self/status.

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

namespace benchsupport {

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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

// Runs the registered benchmarks inside a QApplication whose home is a fresh
// private folder; `setUp` (when given) prepares that folder first, after Qt
// has started. The folder is removed when the benchmarks are done.
inline void runBenchmarksInPrivateHome(int argc, char **argv,
                                       const std::function<void(const QString &home)> &setUp = {})
{
    QTemporaryDir home;
    usePrivateHome(home);
    QApplication app(argc, argv);
    if (setUp)
        setUp(home.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

} // namespace benchsupport
