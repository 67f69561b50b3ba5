// Copying photos off a phone: 2,000 photo-sized files (3 MB each) downloaded
// from a simulated phone into a folder through the device client, against
// `cp -r` of the same files in the same run. Rounds alternate the two and start
// with the disk flushed, so neither profits from the other's writes. The
// figure that matters is the throughput ratio (cp time / client time; at
// least 0.9 is the goal), printed at the end and kept as a counter.
//
// ZORVIA_BENCH_FILES and ZORVIA_BENCH_ROUNDS shrink the run for a quick look.

#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDirectoryFile.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedPhone.h"
#include "zorviacore/ZVUSBDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unistd.h>

namespace {

int fileCount()
{
    const int fromEnv = qEnvironmentVariableIntValue("ZORVIA_BENCH_FILES");
    return fromEnv > 0 ? fromEnv : 2000;
}

int rounds()
{
    const int fromEnv = qEnvironmentVariableIntValue("ZORVIA_BENCH_ROUNDS");
    return fromEnv > 0 ? fromEnv : 3;
}

constexpr qint64 kFileSize = 3 * 1024 * 1024;

struct Setup
{
    QTemporaryDir root{QDir::homePath() + QStringLiteral("/zorvia-bench-XXXXXX")};
    QString phonePath;
    QString cameraLocal;

    Setup()
    {
        phonePath = root.filePath(QStringLiteral("phone"));
        platform::Error error;
        ZVPhoneFolder::create(phonePath, {{QStringLiteral("serialNumber"), QStringLiteral("BENCH")}}, {}, &error);
        cameraLocal = ZVPhoneFolder(phonePath).storagePath() + QStringLiteral("/DCIM/Camera");
        QByteArray bytes(int(kFileSize), Qt::Uninitialized);
        QRandomGenerator generator(2016);
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        for (int i = 0; i < fileCount(); ++i) {
            QFile file(cameraLocal + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write the phone's files");
            std::memcpy(bytes.data(), &i, sizeof i); // every file differs
            file.write(bytes);
        }
        ::sync();
    }
};

Setup &setup()
{
    static Setup instance;
    return instance;
}

// Every run starts from the same state: no earlier copy on disk or in the
// page cache's dirty pages, only the phone's files.
QStringList &targets()
{
    static QStringList list;
    return list;
}

void flush()
{
    for (const QString &target : targets())
        QDir(target).removeRecursively();
    ::sync();
}

double timeCp(const QString &target)
{
    flush();
    QElapsedTimer timer;
    timer.start();
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-r"), setup().cameraLocal, target});
    cp.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (cp.exitCode() != 0)
        qFatal("cp -r failed");
    return seconds;
}

double timeClient(ZVDeviceClient &client, const QString &target)
{
    flush();
    QDir().mkpath(target);
    QEventLoop loop;
    platform::Error error;
    QElapsedTimer timer;
    timer.start();
    client
        .downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
            {ZVDirectoryFile::directoryWithPath(QStringLiteral("/storage/emulated/0/DCIM/Camera"))},
            QUrl::fromLocalFile(target), [](const ZVFilePtr &) { return true; }, [](quint64, quint64) {},
            [](const ZVFilePtr &, const QString &, qint32 *answer) { *answer = ZVConflictAnswerReplace; },
            [](const QString &) {}, [](const ZVFilePtr &, quint64, quint64, quint64) { return true; },
            [](const QString &, bool) {},
            [&](const platform::Error &e, bool) {
                error = e;
                loop.quit();
            });
    // The finish arrives on this (main) thread; wait for it without spinning.
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (error)
        qFatal("download failed: %s", qPrintable(error.description()));
    return seconds;
}

double lastRatio = 0;

void BM_PhoneDownloadVersusCp(benchmark::State &state)
{
    Setup &s = setup();
    auto transport = std::make_shared<ZVSimulatedPhone>(s.phonePath);
    auto device = ZVUSBDevicePtr::create(1);
    device->setTransport(transport);
    ZVDeviceClient client(device);
    const QString cpTarget = s.root.filePath(QStringLiteral("cp-copy"));
    const QString clientTarget = s.root.filePath(QStringLiteral("client-copy"));
    targets() = {cpTarget, clientTarget};
    for (auto _ : state) {
        std::vector<double> cpTimes;
        std::vector<double> clientTimes;
        for (int round = 0; round < rounds(); ++round) {
            cpTimes.push_back(timeCp(cpTarget));
            clientTimes.push_back(timeClient(client, clientTarget + QStringLiteral("/Camera")));
        }
        std::sort(cpTimes.begin(), cpTimes.end());
        std::sort(clientTimes.begin(), clientTimes.end());
        const double cpMedian = cpTimes[cpTimes.size() / 2];
        const double clientMedian = clientTimes[clientTimes.size() / 2];
        state.SetIterationTime(clientMedian);
        const double megabytes = double(kFileSize) * fileCount() / (1024.0 * 1024.0);
        state.counters["client_MBps"] = megabytes / clientMedian;
        state.counters["cp_MBps"] = megabytes / cpMedian;
        lastRatio = cpMedian / clientMedian;
        state.counters["ratio_to_cp"] = lastRatio;
    }
    flush();
}
BENCHMARK(BM_PhoneDownloadVersusCp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("%d files of 3 MB: throughput ratio to cp -r = %.3f (goal >= 0.9)\n", fileCount(), lastRatio);
    return 0;
}
