// How fast the photo page shows a 10,000-photo album and scrolls through it:
// the real phone page over a simulated phone, shown offscreen at the main
// window's content size. Opening the album is the page's double-click path
// (open, lay out, reload the grid, ask for the tiles' thumbnails); the first
// screen is done when every tile on screen shows its thumbnail. Cold is the
// first open in the process (no thumbnail in memory or on disk); warm opens
// the album again after going back to the album list. A scroll step moves the
// grid by one wheel step (40 px) or one row over photos whose thumbnails were
// made before, and runs the events it causes (display pass, tiles handed out
// and filled from the thumbnail cache, painting); its wall time and the main
// thread's processor time are both reported. Runs in a
// private home; ZORVIA_BENCH_PHOTOS changes the number of photos. Prints the
// figures at the end (goals: warm first screen < 0.3 s, scroll step < 2 ms).
#include "BenchPhone.h"
#include "BenchProcess.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "photos/browser/ZVPhotoItemView.h"
#include "photos/browser/ZVPhotoPhoneViewController.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

int photoCount()
{
    return benchsupport::countFromEnvironment("ZORVIA_BENCH_PHOTOS", 10000);
}

struct Bench : benchsupport::BenchPhone
{
    std::unique_ptr<ZVPhotoPhoneViewController> page;
    double coldSeconds = -1;
    double warmSeconds = -1;
    double wheelStepMs = -1;
    double rowStepMs = -1;
    double wheelStepCpuMs = -1;
    double rowStepCpuMs = -1;
};
Bench *g_bench = nullptr;

// A camera picture; each file gets its own bytes (a comment segment after the
// start marker) and its own day, a few minutes apart.
void writePhotos(const QString &folder, const QString &prefix, int count, int firstIndex)
{
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(70, 130, 200));
    painter.fillRect(QRect(0, 150, 320, 90), QColor(60, 120, 70));
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    QDir().mkpath(folder);
    const QDateTime start = QDateTime::currentDateTime().addDays(-400);
    for (int i = 0; i < count; ++i) {
        const QByteArray text = "photo " + QByteArray::number(firstIndex + i);
        QByteArray segment("\xFF\xFE", 2);
        segment.append(char((text.size() + 2) >> 8)).append(char((text.size() + 2) & 0xFF)).append(text);
        QFile out(folder + QStringLiteral("/%1_%2.jpg").arg(prefix).arg(i, 5, 10, QLatin1Char('0')));
        out.open(QIODevice::WriteOnly);
        out.write(jpeg.left(2) + segment + jpeg.mid(2));
        out.setFileTime(start.addSecs(qint64(i) * 300), QFileDevice::FileModificationTime);
    }
}

void setUp(const QString &home)
{
    const QString folder = home + QStringLiteral("/phone");
    const QString storage = benchsupport::createPhoneFolder(folder, QStringLiteral("PAGEBENCH"));
    writePhotos(storage + QStringLiteral("/DCIM/Camera"), QStringLiteral("IMG"), photoCount(), 0);
    for (const char *other : {"/Pictures/Screenshots", "/DCIM/Other", "/Download"})
        writePhotos(storage + QLatin1String(other), QStringLiteral("shot"), 20, 1000000);

    g_bench = new Bench;
    g_bench->connect(folder, QStringLiteral("PAGEBENCH"));

    g_bench->page = std::make_unique<ZVPhotoPhoneViewController>();
    ZVPhotoPhoneViewController *page = g_bench->page.get();
    bool loaded = false;
    benchsupport::showPageOnPhone(*page, *g_bench, [&] {
        QObject::connect(page, &ZVPhotoViewController::libraryLoaded, page, [&loaded] { loaded = true; });
    });
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

ZVPhotoAlbumViewModelPtr largestAlbum()
{
    ZVPhotoAlbumViewModelPtr largest;
    for (const ZVPhotoAlbumViewModelPtr &album : g_bench->page->pmodelAlbums()->itemlist())
        if (album && (!largest || album->totalItemNumber() > largest->totalItemNumber()))
            largest = album;
    return largest;
}

// Every tile on screen shows its thumbnail (or its failure).
bool firstScreenShown(IBCollectionView *grid)
{
    const QList<IBCollectionItemView *> tiles = grid->visibleItemViews();
    if (tiles.isEmpty())
        return false;
    return std::all_of(tiles.begin(), tiles.end(), [](IBCollectionItemView *view) {
        const auto *tile = qobject_cast<ZVPhotoItemView *>(view);
        return tile && (!tile->image().isNull() || tile->error());
    });
}

// Opens the album as a double click does and waits for its first screen;
// answers the seconds it took.
double openAlbum(benchmark::State &state)
{
    ZVPhotoPhoneViewController *page = g_bench->page.get();
    const ZVPhotoAlbumViewModelPtr album = largestAlbum();
    IBCollectionView *grid = page->gridView();
    QElapsedTimer timer;
    timer.start();
    page->doubleClickItem(album);
    while (!firstScreenShown(grid))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    state.counters["photos"] = double(album ? album->totalItemNumber() : 0);
    state.counters["tiles"] = double(grid->visibleItemViews().size());
    if (!album || album->totalItemNumber() < photoCount())
        state.SkipWithError("the album came out incomplete");
    return seconds;
}

void backToAlbumList()
{
    ZVPhotoPhoneViewController *page = g_bench->page.get();
    page->backButtonAction(page->backButton());
    QCoreApplication::processEvents();
}

void BM_PhotoPageFirstScreenCold(benchmark::State &state)
{
    g_bench->coldSeconds = benchsupport::medianOfTimedSteps(
        state, [&] { return openAlbum(state); }, backToAlbumList);
}

void BM_PhotoPageFirstScreenWarm(benchmark::State &state)
{
    g_bench->warmSeconds = benchsupport::medianOfTimedSteps(
        state, [&] { return openAlbum(state); }, backToAlbumList);
}

// Steps of the given size down the first rows of the open album, wrapping at
// the end of that stretch, whose thumbnails a first pass has made (as when
// the user scrolls back over photos seen before); the median step, wall time
// and the main thread's processor time, in milliseconds.
void BM_PhotoPageScrollStep(benchmark::State &state)
{
    constexpr int Stretch = 16000;
    ZVPhotoPhoneViewController *page = g_bench->page.get();
    page->doubleClickItem(largestAlbum());
    IBCollectionView *grid = page->gridView();
    QScrollBar *bar = grid->verticalScrollBar();
    const int end = std::min(bar->maximum(), Stretch);
    for (int y = 0; y <= end + grid->viewport()->height(); y += grid->viewport()->height() / 2) {
        bar->setValue(std::min(y, bar->maximum()));
        while (!firstScreenShown(grid))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    bar->setValue(0);
    QApplication::processEvents();

    const int step = int(state.range(0));
    std::vector<double> wall;
    std::vector<double> cpu;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        const double cpuStart = benchsupport::threadCpuMs();
        const int next = bar->value() + step;
        bar->setValue(next > end ? 0 : next);
        QApplication::processEvents();
        cpu.push_back(benchsupport::threadCpuMs() - cpuStart);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime(wall.back() / 1e3);
    }
    const double wallMedian = benchsupport::median(wall, -1);
    const double cpuMedian = benchsupport::median(cpu, -1);
    (step == 40 ? g_bench->wheelStepMs : g_bench->rowStepMs) = wallMedian;
    (step == 40 ? g_bench->wheelStepCpuMs : g_bench->rowStepCpuMs) = cpuMedian;
    state.counters["visibleTiles"] = double(grid->visibleItemViews().size());
    state.counters["medianMs"] = wallMedian;
    state.counters["medianCpuMs"] = cpuMedian;
    backToAlbumList();
}

// Prints the figures and ends the page and the phone's client.
void finish()
{
    std::printf("photo page, album of %d photos: first screen cold %.3f s, warm %.3f s (goal warm < 0.3 s); "
                "scroll step (median) 40 px %.3f ms (main thread %.3f ms), one row %.3f ms (main thread %.3f ms) "
                "(goal < 2 ms)\n",
                photoCount(), g_bench->coldSeconds, g_bench->warmSeconds, g_bench->wheelStepMs, g_bench->wheelStepCpuMs,
                g_bench->rowStepMs, g_bench->rowStepCpuMs);
    // The page's widgets must go before the application does.
    g_bench->page.reset();
    g_bench->disconnect();
}

} // namespace

// Cold runs first: registration order is run order.
BENCHMARK(BM_PhotoPageFirstScreenCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoPageFirstScreenWarm)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
// 40 px is one wheel step; 158 px one row of tiles (154 px and 4 px spacing).
BENCHMARK(BM_PhotoPageScrollStep)->Arg(40)->Arg(158)->Iterations(400)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchsupport::runBenchmarksInPrivateHome(argc, argv, setUp, finish);
    return 0;
}
