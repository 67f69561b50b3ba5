// The simulated phone's first photo scan, the one that reads every photo's
// pixel size, turn and date (what the Photos page, the sidebar's counts, the
// storage meter and the sync's phone listing wait for), on a phone the
// process has not read before.
//
// (a) A phone of 2,000 damaged JPEGs (a download cut inside its EXIF block,
//     whose segment says it runs past the end of the file) against a phone of
//     2,000 good small JPEGs, scanned in turn round after round. Printed: the
//     median of each and their ratio (goal: a damaged photo costs at most
//     1.5 times a good one).
// (b) A phone of 10,000 small photos, scanned, against a walk of the same
//     folder that reads each photo's first bytes once on 4 threads, in turn
//     round after round. Printed: the median of each and their ratio (goal
//     at most 2).
//
// ZORVIA_BENCH_DAMAGED_PHOTOS (default 2,000) and ZORVIA_BENCH_SCAN_PHOTOS
// (default 10,000) change the number of photos, TANDEMO_BENCH_ROUNDS the
// number of rounds (default 7, at least 3).

#include "BenchProcess.h"
#include "WalkAndRead.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedPhone.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A phone whose camera folder holds `count` photos of the bytes given.
QString makePhone(const QString &folder, int count, const std::function<QByteArray(int)> &bytesOf)
{
    platform::Error error;
    if (!ZVPhoneFolder::create(folder, {{QStringLiteral("serialNumber"), QStringLiteral("FIRSTSCAN1")}}, {}, &error))
        qFatal("cannot make the phone: %s", qPrintable(error.description()));
    const QString camera = ZVPhoneFolder(folder).storagePath() + QStringLiteral("/DCIM/Camera");
    QDir().mkpath(camera);
    for (int i = 0; i < count; ++i) {
        QFile file(camera + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')));
        const QByteArray bytes = bytesOf(i);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the benchmark's photos");
    }
    return folder;
}

// A small JPEG with a comment of its own right after its start marker.
QByteArray taggedJpeg(const QByteArray &jpeg, int i)
{
    const QByteArray tag = QByteArray::number(i).rightJustified(8, '0');
    QByteArray photo = jpeg.left(2);
    photo.append(char(0xFF)).append(char(0xFE)).append(char(0)).append(char(tag.size() + 2)).append(tag);
    return photo + jpeg.mid(2);
}

// The seconds of a first scan of the phone: a phone object of its own, which
// has read none of the photos yet.
double timeFirstScan(const QString &folder, int expected)
{
    auto phone = std::make_shared<ZVSimulatedPhone>(folder);
    QElapsedTimer timer;
    timer.start();
    platform::Error error;
    const ZVFileList files = phone->scanMediaLibrary(ZVMediaKind::Image, &error, [] { return false; });
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (error || files.size() != expected)
        qFatal("the scan listed %lld photos of %d: %s", qint64(files.size()), expected,
               qPrintable(error.description()));
    return seconds;
}

void printRatio(const char *what, double numeratorMs, double denominatorMs, double goal)
{
    const double ratio = numeratorMs / denominatorMs;
    std::printf("  %s: %.2f, goal <= %.1f: %s\n", what, ratio, goal, ratio <= goal ? "met" : "not met");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    benchsupport::usePrivateHome(home);
    QCoreApplication app(argc, argv);
    const int damagedCount = benchsupport::countFromEnvironment("ZORVIA_BENCH_DAMAGED_PHOTOS", 2000);
    const int scanCount = benchsupport::countFromEnvironment("ZORVIA_BENCH_SCAN_PHOTOS", 10000);
    const int rounds = std::max(3, benchsupport::countFromEnvironment("TANDEMO_BENCH_ROUNDS", 7));

    const QByteArray goodJpeg = benchsupport::smallJpeg(QSize(96, 72), QColor(200, 120, 40));
    const QString good =
        makePhone(home.filePath(QStringLiteral("good")), damagedCount, [&](int i) { return taggedJpeg(goodJpeg, i); });
    const QString damaged = makePhone(home.filePath(QStringLiteral("damaged")), damagedCount,
                                      [](int i) { return benchsupport::jpegCutInsideExif(3000 + i % 7); });
    std::vector<double> goodMs, damagedMs;
    for (int round = 0; round < rounds; ++round) {
        goodMs.push_back(timeFirstScan(good, damagedCount) * 1e3);
        damagedMs.push_back(timeFirstScan(damaged, damagedCount) * 1e3);
    }
    const double goodMedian = benchsupport::median(goodMs), damagedMedian = benchsupport::median(damagedMs);
    std::printf("first phone scan of %d photos, median of %d rounds in turn:\n", damagedCount, rounds);
    std::printf("  good small JPEGs             %8.1f ms (%.1f us a photo)\n", goodMedian,
                goodMedian * 1e3 / damagedCount);
    std::printf("  JPEGs cut inside their EXIF  %8.1f ms (%.1f us a photo)\n", damagedMedian,
                damagedMedian * 1e3 / damagedCount);
    printRatio("a damaged JPEG against a good one", damagedMedian, goodMedian, 1.5);

    const QByteArray smallJpeg = benchsupport::smallJpeg(QSize(16, 12), QColor(40, 120, 200));
    const QString many =
        makePhone(home.filePath(QStringLiteral("many")), scanCount, [&](int i) { return taggedJpeg(smallJpeg, i); });
    const QString camera = ZVPhoneFolder(many).storagePath() + QStringLiteral("/DCIM/Camera");
    std::vector<double> scanMs, walkMs;
    for (int round = 0; round < rounds; ++round) {
        scanMs.push_back(timeFirstScan(many, scanCount) * 1e3);
        qint64 read = 0;
        walkMs.push_back(benchsupport::timeWalkAndHeadRead({camera}, 4, &read) * 1e3);
        if (read != scanCount)
            qFatal("the walk read %lld photos of %d", read, scanCount);
    }
    const double scanMedian = benchsupport::median(scanMs), walkMedian = benchsupport::median(walkMs);
    std::printf("first phone scan of %d small photos against a walk reading each one's head on 4 threads, median of "
                "%d rounds in turn:\n",
                scanCount, rounds);
    std::printf("  scan              %8.1f ms (%.1f us a photo)\n", scanMedian, scanMedian * 1e3 / scanCount);
    std::printf("  walk and read     %8.1f ms (%.1f us a photo)\n", walkMedian, walkMedian * 1e3 / scanCount);
    printRatio("the scan against the walk and read", scanMedian, walkMedian, 2.0);
    return 0;
}
