// Copying photos between a phone and the computer: 2,000 photo-sized files
// (3 MB each) downloaded from a simulated phone into a folder, and uploaded
// from a folder into the phone, through the device client, each against
// `cp -r` of the same files in the same run. Every round times both, and the
// side that runs first alternates from round to round, so neither profits
// from the other's place in the page cache or the disk's queue; every run
// starts with the earlier copies removed and the disk flushed. The figure that
// matters is the throughput ratio per round, printed per direction as the
// median over the rounds with its spread (lowest to highest), and kept as
// counters, in two forms: cp time / client time, and (cp time + the time of
// one flush of the target's file system after it) / client time. An upload
// counts a file as copied only once it is on the phone's disk, which `cp -r`
// alone does not wait for: its goal is at least 0.9 against `cp -r` and the
// flush; a download's is at least 0.9 against `cp -r`.
//
// ZORVIA_BENCH_FILES and ZORVIA_BENCH_ROUNDS shrink the run for a quick look
// (rounds are at least five; nine when not set).

#include "BenchPhone.h"
#include "BenchProcess.h"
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
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int fileCount()
{
    return benchsupport::countFromEnvironment("ZORVIA_BENCH_FILES", 2000);
}

// Nine rounds by default: the disk's write-back swings single rounds widely,
// and the median of five was seen to move by a fifth between two runs.
int rounds()
{
    const int fromEnv = qEnvironmentVariableIntValue("ZORVIA_BENCH_ROUNDS");
    return fromEnv > 0 ? std::max(5, fromEnv) : 9;
}

constexpr qint64 kFileSize = 3 * 1024 * 1024;
const QString kPhoneCamera = QStringLiteral("/storage/emulated/0/DCIM/Camera");
const QString kPhoneUploads = QStringLiteral("/storage/emulated/0/Uploads");

struct Setup
{
    QTemporaryDir root{QDir::homePath() + QStringLiteral("/zorvia-bench-XXXXXX")};
    QString phonePath;
    QString cameraLocal;  // the phone's photos, as files on this computer
    QString hostCamera;   // the same photos in a folder of the computer
    QString uploadsLocal; // where uploads land in the phone's storage

    Setup()
    {
        phonePath = root.filePath(QStringLiteral("phone"));
        const QString storage = benchsupport::createPhoneFolder(phonePath, QStringLiteral("BENCH"));
        cameraLocal = storage + QStringLiteral("/DCIM/Camera");
        uploadsLocal = storage + QStringLiteral("/Uploads");
        hostCamera = root.filePath(QStringLiteral("host/Camera"));
        QDir().mkpath(cameraLocal);
        QDir().mkpath(hostCamera);
        QByteArray bytes(int(kFileSize), Qt::Uninitialized);
        QRandomGenerator generator(2016);
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        for (int i = 0; i < fileCount(); ++i) {
            std::memcpy(bytes.data(), &i, sizeof i); // every file differs
            const QString name = QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0'));
            for (const QString &folder : {cameraLocal, hostCamera}) {
                QFile file(folder + name);
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                    qFatal("cannot write the benchmark's files");
            }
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
// page cache's dirty pages, only the source files.
void flush(const QStringList &targets)
{
    for (const QString &target : targets)
        QDir(target).removeRecursively();
    ::sync();
}

// The time of one flush of the file system that holds the folder, as `sync`
// after a copy would do for it.
double timeSync(const QString &folder)
{
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0)
        qFatal("cannot flush the copy's file system");
    ::close(fd);
    return timer.nsecsElapsed() / 1e9;
}

double timeCp(const QString &source, const QString &target)
{
    QElapsedTimer timer;
    timer.start();
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-r"), source, target});
    cp.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (cp.exitStatus() != QProcess::NormalExit || cp.exitCode() != 0)
        qFatal("cp -r failed");
    return seconds;
}

// Starts a transfer that calls finish(error) on this (main) thread, and
// times it until then.
double timeTransfer(const std::function<void(std::function<void(const platform::Error &)>)> &start)
{
    QEventLoop loop;
    platform::Error error;
    QElapsedTimer timer;
    timer.start();
    start([&](const platform::Error &e) {
        error = e;
        loop.quit();
    });
    loop.exec(); // the finish arrives through the event loop; no spinning
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (error)
        qFatal("transfer failed: %s", qPrintable(error.description()));
    return seconds;
}

double timeDownload(ZVDeviceClient &client, const QString &target)
{
    return timeTransfer([&](auto finish) {
        client
            .downloadFilesToHostPathEnumerateProgressWithAnalysisCallbackConflictCallbackPredownloadCallbackProgressCallbackPostdownloadCallbackAndFinishCallback(
                {ZVDirectoryFile::directoryWithPath(kPhoneCamera)}, QUrl::fromLocalFile(target),
                [](const ZVFilePtr &) { return true; }, [](quint64, quint64) {},
                [](const ZVFilePtr &, const QString &, qint32 *answer) { *answer = ZVConflictAnswerReplace; },
                [](const QString &) {}, [](const ZVFilePtr &, quint64, quint64, quint64) { return true; },
                [](const QString &, bool) {}, [finish](const platform::Error &e, bool) { finish(e); });
    });
}

double timeUpload(ZVDeviceClient &client, const QString &source)
{
    return timeTransfer([&](auto finish) {
        client
            .uploadFilesToNeedUpdateMediaLibraryWithAnalysisCallbackConflictCallbackPreuploadCallbackProgressCallbackPostuploadCallbackAndFinishCallback(
                {QUrl::fromLocalFile(source)}, ZVDirectoryFile::directoryWithPath(kPhoneUploads), true,
                [](quint64, quint64) {},
                [](const QString &, const QString &, qint32 *answer) { *answer = ZVConflictAnswerReplace; },
                [](const QString &) {}, [](const QUrl &, quint64, quint64, quint64) { return true; },
                [](const QString &, bool) {}, [finish](const platform::Error &e, quint64, bool) { finish(e); });
    });
}

struct Summary
{
    double median = 0;
    double lowest = 0;
    double highest = 0;
};

Summary summarize(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

struct Ratios
{
    Summary againstCp;
    Summary againstCpAndSync;
};

std::map<std::string, Ratios> &results()
{
    static std::map<std::string, Ratios> map;
    return map;
}

// Times the client against cp -r for one direction, alternating which goes
// first, and records the ratio per round.
void compare(benchmark::State &state, const char *direction, const QString &cpSource,
             const std::function<double()> &client, const QStringList &clientTargets)
{
    Setup &s = setup();
    const QString cpTarget = s.root.filePath(QStringLiteral("cp-copy"));
    const QStringList targets = QStringList(clientTargets) << cpTarget;
    for (auto _ : state) {
        std::vector<double> ratios;
        std::vector<double> syncedRatios;
        std::vector<double> clientTimes;
        std::vector<double> cpTimes;
        for (int round = 0; round < rounds(); ++round) {
            double cpTime = 0;
            double syncTime = 0;
            double clientTime = 0;
            for (int turn = 0; turn < 2; ++turn) {
                flush(targets);
                if ((round + turn) % 2 == 0) {
                    cpTime = timeCp(cpSource, cpTarget);
                    syncTime = timeSync(cpTarget);
                } else {
                    clientTime = client();
                }
            }
            ratios.push_back(cpTime / clientTime);
            syncedRatios.push_back((cpTime + syncTime) / clientTime);
            clientTimes.push_back(clientTime);
            cpTimes.push_back(cpTime);
        }
        const Summary ratio = summarize(ratios);
        const Summary syncedRatio = summarize(syncedRatios);
        const double clientMedian = summarize(clientTimes).median;
        state.SetIterationTime(clientMedian);
        const double megabytes = double(kFileSize) * fileCount() / (1024.0 * 1024.0);
        state.counters["client_MBps"] = megabytes / clientMedian;
        state.counters["cp_MBps"] = megabytes / summarize(cpTimes).median;
        state.counters["ratio_median"] = ratio.median;
        state.counters["ratio_min"] = ratio.lowest;
        state.counters["ratio_max"] = ratio.highest;
        state.counters["ratio_with_sync_median"] = syncedRatio.median;
        results()[direction] = {ratio, syncedRatio};
    }
    flush(targets);
}

struct Client
{
    std::shared_ptr<ZVSimulatedPhone> transport = std::make_shared<ZVSimulatedPhone>(setup().phonePath);
    ZVUSBDevicePtr device = ZVUSBDevicePtr::create(1);
    std::unique_ptr<ZVDeviceClient> client;
    Client()
    {
        device->setTransport(transport);
        client = std::make_unique<ZVDeviceClient>(device);
    }
};

void BM_PhoneDownloadVersusCp(benchmark::State &state)
{
    Setup &s = setup();
    Client phone;
    const QString clientTarget = s.root.filePath(QStringLiteral("client-copy"));
    compare(state, "download", s.cameraLocal,
            [&] {
                QDir().mkpath(clientTarget);
                return timeDownload(*phone.client, clientTarget);
            },
            {clientTarget});
}
BENCHMARK(BM_PhoneDownloadVersusCp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PhoneUploadVersusCp(benchmark::State &state)
{
    Setup &s = setup();
    Client phone;
    compare(state, "upload", s.hostCamera, [&] { return timeUpload(*phone.client, s.hostCamera); }, {s.uploadsLocal});
}
BENCHMARK(BM_PhoneUploadVersusCp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("%d files of 3 MB, %d rounds, reference time / client time (goal: median >= 0.9 against cp -r for "
                "a download, against cp -r + sync for an upload):\n",
                fileCount(), rounds());
    for (const auto &[direction, ratio] : results()) {
        const bool upload = direction == "upload";
        for (const bool synced : {false, true}) {
            const Summary &r = synced ? ratio.againstCpAndSync : ratio.againstCp;
            const bool judged = synced == upload;
            std::printf("  %-8s against %-12s median %.3f, spread %.3f-%.3f%s\n", direction.c_str(),
                        synced ? "cp -r + sync" : "cp -r", r.median, r.lowest, r.highest,
                        judged ? (r.median >= 0.9 ? "  (goal met)" : "  (goal NOT met)") : "");
        }
    }
    return 0;
}
