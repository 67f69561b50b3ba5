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
#include "BenchProcess.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "photos/browser/ZVPhotoItemView.h"
#include "photos/browser/ZVPhotoPhoneViewController.h"
#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVSimulatedPhone.h"
#include "zorviacore/ZVUSBDevice.h"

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
#include <ctime>
#include <memory>
#include <vector>

namespace {

const QSize PageSize(836, 640);

int photoCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("ZORVIA_BENCH_PHOTOS", &ok);
    return ok && count > 0 ? count : 10000;
}

struct Bench
{
    std::shared_ptr<ZVSimulatedPhone> transport;
    ZVUSBDevicePtr device;
    std::unique_ptr<ZVDeviceClient> client;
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
    platform::Error error;
    ZVPhoneFolder::create(folder, {{QStringLiteral("serialNumber"), QStringLiteral("PAGEBENCH")}}, {}, &error);
    const QString storage = ZVPhoneFolder(folder).storagePath();
    writePhotos(storage + QStringLiteral("/DCIM/Camera"), QStringLiteral("IMG"), photoCount(), 0);
    for (const char *other : {"/Pictures/Screenshots", "/DCIM/Other", "/Download"})
        writePhotos(storage + QLatin1String(other), QStringLiteral("shot"), 20, 1000000);

    g_bench = new Bench;
    g_bench->transport = std::make_shared<ZVSimulatedPhone>(folder);
    g_bench->device = ZVUSBDevicePtr::create(1);
    g_bench->device->setSerialNumber(QStringLiteral("PAGEBENCH"));
    g_bench->device->setTransport(g_bench->transport);
    g_bench->client = std::make_unique<ZVDeviceClient>(g_bench->device);

    g_bench->page = std::make_unique<ZVPhotoPhoneViewController>();
    ZVPhotoPhoneViewController *page = g_bench->page.get();
    page->view()->resize(PageSize);
    page->view()->show();
    bool loaded = false;
    QObject::connect(page, &ZVPhotoViewController::libraryLoaded, page, [&loaded] { loaded = true; });
    page->setClient(g_bench->client.get());
    page->setDeviceDone();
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
    for (auto _ : state) {
        g_bench->coldSeconds = openAlbum(state);
        state.SetIterationTime(g_bench->coldSeconds);
        state.PauseTiming();
        backToAlbumList();
        state.ResumeTiming();
    }
}

void BM_PhotoPageFirstScreenWarm(benchmark::State &state)
{
    std::vector<double> times;
    for (auto _ : state) {
        times.push_back(openAlbum(state));
        state.SetIterationTime(times.back());
        state.PauseTiming();
        backToAlbumList();
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    g_bench->warmSeconds = times.empty() ? -1 : times[times.size() / 2];
}

// The processor time of the calling thread, in milliseconds: what a step
// costs the main thread whatever else the machine runs.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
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
        const double cpuStart = threadCpuMs();
        const int next = bar->value() + step;
        bar->setValue(next > end ? 0 : next);
        QApplication::processEvents();
        cpu.push_back(threadCpuMs() - cpuStart);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime(wall.back() / 1e3);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    const double wallMedian = wall.empty() ? -1 : wall[wall.size() / 2];
    const double cpuMedian = cpu.empty() ? -1 : cpu[cpu.size() / 2];
    (step == 40 ? g_bench->wheelStepMs : g_bench->rowStepMs) = wallMedian;
    (step == 40 ? g_bench->wheelStepCpuMs : g_bench->rowStepCpuMs) = cpuMedian;
    state.counters["visibleTiles"] = double(grid->visibleItemViews().size());
    state.counters["medianMs"] = wallMedian;
    state.counters["medianCpuMs"] = cpuMedian;
    backToAlbumList();
}

} // namespace

// Cold runs first: registration order is run order.
BENCHMARK(BM_PhotoPageFirstScreenCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoPageFirstScreenWarm)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
// 40 px is one wheel step; 158 px one row of tiles (154 px and 4 px spacing).
BENCHMARK(BM_PhotoPageScrollStep)->Arg(40)->Arg(158)->Iterations(400)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The page's widgets must go before the application does, so the run is
    // spelled out here rather than left to the shared runner.
    QTemporaryDir home;
    benchsupport::usePrivateHome(home);
    QApplication app(argc, argv);
    setUp(home.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("photo page, album of %d photos: first screen cold %.3f s, warm %.3f s (goal warm < 0.3 s); "
                "scroll step (median) 40 px %.3f ms (main thread %.3f ms), one row %.3f ms (main thread %.3f ms) "
                "(goal < 2 ms)\n",
                photoCount(), g_bench->coldSeconds, g_bench->warmSeconds, g_bench->wheelStepMs, g_bench->wheelStepCpuMs,
                g_bench->rowStepMs, g_bench->rowStepCpuMs);
    g_bench->page.reset();
    g_bench->client->cleanUpForQuit();
    ZVDeviceClient::waitForIdle(10000);
    return 0;
}
