// The simulated phone's side of a photo sync rerun with no change: a phone
// of 100,000 small photos in its camera folder, listed by the photo scan and
// then asked for each photo's identity hash, as the sync's listing does. An
// untimed first round reads every photo (the probes and the hashes); the
// rounds after it are timed, each phase on its own: the scan, and the
// hashes. Printed: the median and spread of each phase and of the whole
// (goal under 0.4 s), and the heap the phone holds between runs (its caches:
// allocated bytes with the phone against without it, the listings dropped),
// with the process's peak resident memory.
//
// ZORVIA_BENCH_PHOTOS changes the number of photos, TANDEMO_BENCH_ROUNDS the
// number of timed rounds (default 7, at least 3).

#include "BenchProcess.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedPhone.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

struct Figures
{
    double median = 0, low = 0, high = 0;
};

Figures figuresOf(const std::vector<double> &values)
{
    return {benchsupport::median(values), *std::min_element(values.begin(), values.end()),
            *std::max_element(values.begin(), values.end())};
}

// A phone of `count` small photos in DCIM/Camera, each with first bytes of
// its own (what the identity hash reads).
QString makePhone(const QString &folder, int count)
{
    platform::Error error;
    if (!ZVPhoneFolder::create(folder, {{QStringLiteral("serialNumber"), QStringLiteral("SCANBENCH1")}}, {}, &error))
        qFatal("cannot make the phone: %s", qPrintable(error.description()));
    const QString camera = ZVPhoneFolder(folder).storagePath() + QStringLiteral("/DCIM/Camera");
    QDir().mkpath(camera);
    const QByteArray jpeg = benchsupport::smallJpeg(QSize(16, 12), QColor(40, 120, 200));
    for (int i = 0; i < count; ++i) {
        const QByteArray tag = QByteArray::number(i).rightJustified(8, '0');
        QByteArray photo = jpeg.left(2);
        photo.append(char(0xFF)).append(char(0xFE)).append(char(0)).append(char(tag.size() + 2)).append(tag);
        photo.append(jpeg.mid(2));
        QFile file(camera + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size())
            qFatal("cannot write the benchmark's photos");
    }
    return folder;
}

qint64 heapBytes()
{
    ::malloc_trim(0);
    return qint64(::mallinfo2().uordblks);
}

struct Round
{
    double scan = 0, hashes = 0;
};

Round runOnce(ZVSimulatedPhone &phone, int expected)
{
    QElapsedTimer timer;
    timer.start();
    platform::Error error;
    const ZVFileList files = phone.scanMediaLibrary(ZVMediaKind::Image, &error, [] { return false; });
    Round round;
    round.scan = double(timer.nsecsElapsed()) / 1e9;
    if (error || files.size() != expected)
        qFatal("the scan listed %lld photos of %d: %s", qint64(files.size()), expected,
               qPrintable(error.description()));
    timer.restart();
    for (const ZVFilePtr &file : files) {
        platform::Error hashError;
        file->setChecksum(phone.identityHashOfFile(file->path(), &hashError));
        if (hashError)
            qFatal("no identity hash for %s", qPrintable(file->path()));
    }
    round.hashes = double(timer.nsecsElapsed()) / 1e9;
    return round;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    benchsupport::usePrivateHome(home);
    QCoreApplication app(argc, argv);
    const int photos = benchsupport::countFromEnvironment("ZORVIA_BENCH_PHOTOS", 100000);
    const int rounds = std::max(3, benchsupport::countFromEnvironment("TANDEMO_BENCH_ROUNDS", 7));
    const QString folder = makePhone(home.filePath(QStringLiteral("phone")), photos);

    const qint64 heapBefore = heapBytes();
    auto phone = std::make_shared<ZVSimulatedPhone>(folder);
    QElapsedTimer timer;
    timer.start();
    runOnce(*phone, photos);
    std::printf("phone scan of %d photos, first round (untimed in the figures): %.2f s\n", photos,
                double(timer.nsecsElapsed()) / 1e9);
    const qint64 heapHeld = heapBytes() - heapBefore;

    std::vector<double> scans, hashes, totals;
    for (int i = 0; i < rounds; ++i) {
        const Round round = runOnce(*phone, photos);
        scans.push_back(round.scan);
        hashes.push_back(round.hashes);
        totals.push_back(round.scan + round.hashes);
        std::printf("  round %d: scan %.3f s, hashes %.3f s\n", i + 1, round.scan, round.hashes);
        std::fflush(stdout);
    }
    const Figures s = figuresOf(scans), h = figuresOf(hashes), t = figuresOf(totals);
    std::printf("  scan   %.3f s (%.3f-%.3f)\n", s.median, s.low, s.high);
    std::printf("  hashes %.3f s (%.3f-%.3f)\n", h.median, h.low, h.high);
    std::printf("  whole  %.3f s (%.3f-%.3f) over %d rounds, goal < 0.4 s: %s\n", t.median, t.low, t.high, rounds,
                t.median < 0.4 ? "met" : "not met");
    std::printf("  heap the phone holds between runs %.1f MiB (%.0f bytes a photo); peak resident %.1f MiB\n",
                double(heapHeld) / (1024.0 * 1024.0), double(heapHeld) / photos,
                double(benchsupport::statusFigure("VmHWM:")) / 1024.0);
    std::fflush(stdout);
    return 0;
}
