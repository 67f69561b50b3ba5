// How fast the file page shows a folder of 20,000 entries and sorts it: the
// real page over a simulated phone, shown offscreen at the main window's
// content size. Opening the folder is the page's double-click path (listing
// through the device client, models, hidden-file rule, sort, grid reload);
// the first screen is done when the grid shows its tiles. Cold is the first
// open in the process, warm opens the folder again after going back. Each
// sort is the Sort By menu's path for one key (1 name, 2 kind, 3 size,
// 4 created, 5 modified): the entries sorted and the grid reloaded. Runs in
// a private home; ZORVIA_BENCH_FILES changes the number of entries. Prints
// the figures at the end (goals: warm first screen < 0.5 s, each sort < 50 ms),
// each sort also in the main thread's processor time, which a machine shared
// with other work changes less than the wall time.
#include "FilePageBenchSupport.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "files/ZVFileSort.h"
#include "files/ZVFileViewController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

const QString FolderName = QStringLiteral("Big");

using benchsupport::fileCount;

struct Bench : benchsupport::FilePageOnPhone
{
    double coldSeconds = -1;
    double warmSeconds = -1;
    std::map<int, double> sortMs;
    std::map<int, double> sortCpuMs;
    std::map<int, double> orderOnlyMs;
};
Bench *g_bench = nullptr;

// Files of several kinds and sizes, a few folders among them, dates apart.
void writeEntries(const QString &folder, int count)
{
    QDir().mkpath(folder);
    const char *extensions[] = {"txt", "jpg", "pdf", "zip", "mp3", "apk"};
    const QDateTime start = QDateTime::currentDateTime().addDays(-300);
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 0) {
            QDir().mkpath(folder + QStringLiteral("/Folder %1").arg(i));
            continue;
        }
        QFile out(folder + QStringLiteral("/file%1.%2").arg((i * 7919) % count).arg(QLatin1String(extensions[i % 6])));
        out.open(QIODevice::WriteOnly);
        out.write(QByteArray(i % 97, 'x'));
        out.setFileTime(start.addSecs(qint64(i) * 600), QFileDevice::FileModificationTime);
    }
}

void setUp(const QString &home)
{
    g_bench = new Bench;
    g_bench->open(home, QStringLiteral("FILEBENCH"), FolderName,
                  [](const QString &path) { writeEntries(path, fileCount()); });
}

bool showingBigFolder(ZVFileViewController *page)
{
    return page->currentDirectory() && page->currentDirectory()->rawfilename() == FolderName &&
           !page->dataViewsHidden() && !page->gridView()->visibleItemViews().isEmpty();
}

double openFolder(benchmark::State &state)
{
    ZVFileViewController *page = g_bench->page.get();
    const ZVViewModelPtr folder = g_bench->folderEntry();
    QElapsedTimer timer;
    timer.start();
    page->doubleClickItemSaveToHistoryStack(folder, true);
    while (!showingBigFolder(page))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    state.counters["entries"] = double(page->items().size());
    state.counters["tiles"] = double(page->gridView()->visibleItemViews().size());
    if (page->items().size() < fileCount())
        state.SkipWithError("the folder came out incomplete");
    return seconds;
}

void backToRoot()
{
    g_bench->backToRoot();
}

void BM_FilePageFirstScreenCold(benchmark::State &state)
{
    g_bench->coldSeconds = benchsupport::medianOfTimedSteps(
        state, [&] { return openFolder(state); }, backToRoot);
}

void BM_FilePageFirstScreenWarm(benchmark::State &state)
{
    g_bench->warmSeconds = benchsupport::medianOfTimedSteps(
        state, [&] { return openFolder(state); }, backToRoot);
}

// One key of the Sort By menu: the entries sorted and the grid reloaded.
void BM_FilePageSort(benchmark::State &state)
{
    ZVFileViewController *page = g_bench->page.get();
    if (!showingBigFolder(page))
        openFolder(state);
    const int tag = int(state.range(0));
    std::vector<double> times;
    std::vector<double> cpuTimes;
    QElapsedTimer timer;
    for (auto _ : state) {
        page->sortByTag(tag == 1 ? 5 : 1); // start from another order
        QCoreApplication::processEvents();
        const double cpuStart = benchsupport::threadCpuMs();
        timer.start();
        page->sortByTag(tag);
        QCoreApplication::processEvents();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpuTimes.push_back(benchsupport::threadCpuMs() - cpuStart);
        state.SetIterationTime(times.back() / 1e3);
    }
    g_bench->sortMs[tag] = benchsupport::median(times, -1);
    g_bench->sortCpuMs[tag] = benchsupport::median(cpuTimes, -1);
    state.counters["medianMs"] = g_bench->sortMs[tag];
    // The order alone, without the grid: what the entries' count costs.
    timer.start();
    const auto sorted = ZVFileSort::sortArrayByFlag(page->items(), tag);
    g_bench->orderOnlyMs[tag] = double(timer.nsecsElapsed()) / 1e6;
    state.counters["orderOnlyMs"] = g_bench->orderOnlyMs[tag];
    benchmark::DoNotOptimize(sorted);
}

// Prints the figures and ends the page and the phone's client.
void finish()
{
    std::printf("file page, folder of %d entries: first screen cold %.3f s, warm %.3f s (goal warm < 0.5 s); "
                "sort (median) name %.1f ms, kind %.1f ms, size %.1f ms, created %.1f ms, modified %.1f ms "
                "(goal < 50 ms), main thread's processor time name %.1f ms, kind %.1f ms, size %.1f ms, created "
                "%.1f ms, modified %.1f ms; the order alone name %.1f ms, kind %.1f ms, size %.1f ms, created "
                "%.1f ms, modified %.1f ms\n",
                fileCount(), g_bench->coldSeconds, g_bench->warmSeconds, g_bench->sortMs[1], g_bench->sortMs[2],
                g_bench->sortMs[3], g_bench->sortMs[4], g_bench->sortMs[5], g_bench->sortCpuMs[1],
                g_bench->sortCpuMs[2], g_bench->sortCpuMs[3], g_bench->sortCpuMs[4], g_bench->sortCpuMs[5],
                g_bench->orderOnlyMs[1], g_bench->orderOnlyMs[2], g_bench->orderOnlyMs[3], g_bench->orderOnlyMs[4],
                g_bench->orderOnlyMs[5]);
    g_bench->close();
}

} // namespace

// Cold runs first: registration order is run order.
BENCHMARK(BM_FilePageFirstScreenCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilePageFirstScreenWarm)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilePageSort)->DenseRange(1, 5)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchsupport::runBenchmarksInPrivateHome(argc, argv, setUp, finish);
    return 0;
}
