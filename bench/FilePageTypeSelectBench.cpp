// How long one type-to-select key takes on the file page in a folder of
// 20,000 entries with Chinese names: the real page over a simulated phone,
// offscreen. The timed key is the second of a word, so every name is matched
// by its pinyin spelling, and the word ("zz") matches none: the whole folder
// is tried. "After listing" opens the folder afresh before each key, so every
// name is spelt for that key (names are spelt once per listing; each Chinese
// character once per process); "again" is the next key in the same listing.
// The first key of the process (every character spelt by ICU) is printed as
// well. ZORVIA_BENCH_FILES changes the number of entries. Prints the figures
// at the end (goal: a key after listing < 20 ms).
#include "FilePageBenchSupport.h"
#include "files/ZVFileViewController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString FolderName = QStringLiteral("Chinese");

using benchsupport::fileCount;

struct Bench : benchsupport::FilePageOnPhone
{
    double firstKeyMs = -1;
    double afterListingMs = -1;
    double againMs = -1;
    quint64 clock = 1000000;
};
Bench *g_bench = nullptr;

// Names of three or four common characters from a pool of 500, and a number.
void writeEntries(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QString name;
        const int length = 3 + i % 2;
        for (int c = 0; c < length; ++c)
            name += QChar(char16_t(0x4E00 + ((i * 31 + c * 17) % 500) * 4));
        QFile out(folder + QStringLiteral("/%1 %2.txt").arg(name).arg(i));
        out.open(QIODevice::WriteOnly);
    }
}

void openFolder()
{
    ZVFileViewController *page = g_bench->page.get();
    page->doubleClickItemSaveToHistoryStack(g_bench->folderEntry(), true);
    while (page->dataViewsHidden() || !page->currentDirectory() ||
           page->currentDirectory()->rawfilename() != FolderName)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void key(const QString &text, quint64 at)
{
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, text);
    event.setTimestamp(at);
    g_bench->page->collectionViewDidKeyDownEvent(g_bench->page->gridView(), &event);
}

// A word of two keys after a pause; answers the time of the second, in ms.
double typeWord()
{
    g_bench->clock += 10000;
    key(QStringLiteral("z"), g_bench->clock);
    g_bench->clock += 100;
    QElapsedTimer timer;
    timer.start();
    key(QStringLiteral("z"), g_bench->clock);
    return double(timer.nsecsElapsed()) / 1e6;
}

void setUp(const QString &home)
{
    g_bench = new Bench;
    g_bench->open(home, QStringLiteral("TYPEBENCH"), FolderName,
                  [](const QString &path) { writeEntries(path, fileCount()); });
    openFolder();
    g_bench->firstKeyMs = typeWord();
}

void BM_TypeSelectKeyAfterListing(benchmark::State &state)
{
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        g_bench->backToRoot();
        openFolder();
        state.ResumeTiming();
        times.push_back(typeWord());
        state.SetIterationTime(times.back() / 1e3);
    }
    g_bench->afterListingMs = benchsupport::median(times, -1);
    state.counters["entries"] = double(g_bench->page->items().size());
}

void BM_TypeSelectKeyAgain(benchmark::State &state)
{
    std::vector<double> times;
    for (auto _ : state) {
        times.push_back(typeWord());
        state.SetIterationTime(times.back() / 1e3);
    }
    g_bench->againMs = benchsupport::median(times, -1);
}

// Prints the figures and ends the page and the phone's client.
void finish()
{
    std::printf("type-to-select, folder of %d Chinese names: one key after listing %.2f ms (median; goal < 20 ms), "
                "again in the same listing %.2f ms, the first key of the process %.2f ms\n",
                fileCount(), g_bench->afterListingMs, g_bench->againMs, g_bench->firstKeyMs);
    g_bench->close();
}

} // namespace

BENCHMARK(BM_TypeSelectKeyAfterListing)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeSelectKeyAgain)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchsupport::runBenchmarksInPrivateHome(argc, argv, setUp, finish);
    return 0;
}
