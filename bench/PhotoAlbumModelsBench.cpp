// How long the computer-side photo page takes to turn a library of 100,000
// photos in 50 albums into its models: the album list (a model per photo and
// per album, each album sorted, the list put in its fixed order) and the time
// groups of the all-photos album by week and by month. The library result is
// made in memory, as the computer-side provider hands it over, so no disk or
// phone is timed. Prints the seconds of each step, their sum (goal < 0.5 s)
// and the peak resident memory of the process (VmHWM) with what the library
// result itself held before the models were built. On a shared machine the
// wall time follows the load: the processor time and the page faults of the
// three steps are printed beside it.
// ZORVIA_BENCH_PHOTOS changes the number of photos.
#include "BenchProcess.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "photos/data/ZVPhotoAlbumsViewModel.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "platform/LocalZone.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int AlbumCount = 50;

int photoCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("ZORVIA_BENCH_PHOTOS", &ok);
    return ok && count > 0 ? count : 100000;
}

// 50 albums sharing the photos round-robin; dates spread over six years, one
// photo every half hour, so there are hundreds of week and month groups.
ZVFileListMap makeLibrary(int photos)
{
    ZVFileList albums;
    QList<ZVFileList> children(AlbumCount);
    for (int a = 0; a < AlbumCount; ++a) {
        auto album = std::make_shared<ZVImageAlbum>(QStringLiteral("/ROOT__DIR/Album %1").arg(a));
        album->setUniPath(album->path());
        album->setName(QStringLiteral("Album %1").arg(a));
        album->setAlbumId(a + 1);
        albums << album;
    }
    ZVFileList all;
    all.reserve(photos);
    const qint64 start = QDateTime(QDate(2020, 1, 1), QTime(8, 0)).toSecsSinceEpoch();
    for (int i = 0; i < photos; ++i) {
        const int a = i % AlbumCount;
        auto file = std::make_shared<ZVImageFile>(QStringLiteral("/ROOT__DIR/Album %1/IMG_%2.jpg").arg(a).arg(i));
        file->setUniPath(file->path());
        file->setSize(2 * 1024 * 1024 + i);
        // Added in a shuffled order, taken in order: both sorts have work.
        const qint64 added = start + qint64((i * 7919LL) % photos) * 1800;
        // Dated as the library's files are: through the local zone, read once.
        const QDateTime date = platform::LocalZone::fromMSecsSinceEpoch(added * 1000);
        file->setCreatedDate(date);
        file->setModifiedDate(date);
        file->setDateTaken((start + qint64(i) * 1800) * 1000);
        file->setWidth(4000);
        file->setHeight(3000);
        all << file;
        children[a] << file;
    }
    for (int a = 0; a < AlbumCount; ++a)
        albums[a]->setChildren(children[a]);
    return {{ZVPhotoLibraryPhotosKey, all}, {ZVPhotoLibraryAlbumsKey, albums}};
}

// The processor time (user and system) and the minor page faults of the
// process so far.
struct Usage
{
    double cpuSeconds = 0;
    long minorFaults = 0;
    static Usage now()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_minflt};
    }
};

double g_listSeconds = -1;
Usage g_stepsUsage;
double g_weekSeconds = -1;
double g_monthSeconds = -1;
qint64 g_libraryKiB = -1;
qint64 g_peakKiB = -1;

void BM_PhotoAlbumModels(benchmark::State &state)
{
    for (auto _ : state) {
        ZVPhotoLocalDataProvider provider;
        const ZVFileListMap library = makeLibrary(photoCount());
        g_libraryKiB = benchsupport::statusFigure("VmHWM:");
        const ZVPhotoAlbumsViewModelPtr model = ZVPhotoAlbumsViewModel::initWithProvider(&provider);

        const Usage before = Usage::now();
        QElapsedTimer timer;
        timer.start();
        model->parserPhotoLibraryData(library);
        g_listSeconds = double(timer.nsecsElapsed()) / 1e9;

        timer.restart();
        model->entireAlbum()->setGroupType(1);
        g_weekSeconds = double(timer.nsecsElapsed()) / 1e9;

        timer.restart();
        model->entireAlbum()->setGroupType(2);
        g_monthSeconds = double(timer.nsecsElapsed()) / 1e9;

        const Usage after = Usage::now();
        g_stepsUsage = {after.cpuSeconds - before.cpuSeconds, after.minorFaults - before.minorFaults};
        state.SetIterationTime(g_listSeconds + g_weekSeconds + g_monthSeconds);
        benchmark::DoNotOptimize(model->entireAlbum()->grouplist());
        g_peakKiB = benchsupport::statusFigure("VmHWM:");
        state.counters["albums"] = double(model->itemlist().size());
        state.counters["month_groups"] = double(model->entireAlbum()->sectionNumber());
    }
}
BENCHMARK(BM_PhotoAlbumModels)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchsupport::runBenchmarksInPrivateHome(argc, argv);
    std::printf("%d photos in %d albums: album list %.3f s, week groups %.3f s, month groups %.3f s, "
                "total %.3f s (goal < 0.5 s), processor time %.3f s, %ld page faults; peak resident %.1f MiB "
                "(library result alone %.1f MiB)\n",
                photoCount(), AlbumCount, g_listSeconds, g_weekSeconds, g_monthSeconds,
                g_listSeconds + g_weekSeconds + g_monthSeconds, g_stepsUsage.cpuSeconds, g_stepsUsage.minorFaults,
                double(g_peakKiB) / 1024.0, double(g_libraryKiB) / 1024.0);
    return 0;
}
