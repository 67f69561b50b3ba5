// Thumbnails per second for 1,000 photos on a simulated phone, through the
// file model: cold (the phone makes every thumbnail; rotation, square crop,
// face detection, JPEG and the cache write follow), warm from the disk cache
// (memory layer off) and warm from the memory cache. Runs in a temporary home
// so the user's cache is never touched.
#include "BenchPhone.h"
#include "BenchProcess.h"
#include "content/ZVViewModel.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kPhotos = 1000;

struct Fixture : benchsupport::BenchPhone
{
    ZVViewModelList models;
};
Fixture *g_fixture = nullptr;

// A camera-like picture: gradient sky, a few shapes, 1600 × 1200.
QImage makePhoto(int seed)
{
    // The generator is seeded from the argument alone, so picture 3 gets the same colours and
    // shapes in every run and the JPEG work stays comparable between runs.
    QRandomGenerator random(quint32(seed) + 11);
    QImage image(1600, 1200, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 1200);
    sky.setColorAt(0, QColor::fromHsv(random.bounded(360), 120, 230));
    sky.setColorAt(1, QColor::fromHsv(random.bounded(360), 160, 120));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 20; ++i) {
        p.setBrush(QColor::fromHsv(random.bounded(360), random.bounded(256), random.bounded(256), 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(random.bounded(1600), random.bounded(1200)), random.bounded(30, 300),
                      random.bounded(30, 300));
    }
    return image;
}

void buildPhone(const QString &folder)
{
    const QString camera =
        benchsupport::createPhoneFolder(folder, QStringLiteral("BENCHPHONE")) + QStringLiteral("/DCIM/Camera");
    QDir().mkpath(camera);
    // Ten distinct pictures, each saved a hundred times under its own name.
    QList<QByteArray> encoded;
    // Encoding is done ten times instead of a thousand. Photo i takes picture i % 10, so photos 7,
    // 17 and 997 hold the same bytes under different names.
    for (int i = 0; i < 10; ++i) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        makePhoto(i).save(&buffer, "JPEG", 90);
        encoded << bytes;
    }
    g_fixture = new Fixture;
    // Connecting comes first because the loop below uses the fixture's transport and client.
    g_fixture->connect(folder, QStringLiteral("BENCHPHONE"));
    platform::Error error;
    for (int i = 0; i < kPhotos; ++i) {
        const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        QFile out(camera + QLatin1Char('/') + name);
        out.open(QIODevice::WriteOnly);
        out.write(encoded.at(i % encoded.size()));
        // Closing writes out what QFile still buffers, so the lookup that follows meets the whole
        // file.
        out.close();
        const ZVFilePtr file = g_fixture->transport->fileAtPath(
            ZVPhoneFolder::InternalStoragePath + QStringLiteral("/DCIM/Camera/") + name, &error);
        g_fixture->models << ZVViewModel::initWithZVFileWithClient(file, g_fixture->client.get());
    }
}

// Asks every model for its thumbnail and runs the event loop until all have
// answered.
int loadAll()
{
    int answered = 0;
    int images = 0;
    for (const ZVViewModelPtr &model : std::as_const(g_fixture->models)) {
        // The callback refers to this call's local counters, so loadAll must not return before the
        // last answer. A null image counts as answered but not as an image: 998 pictures and 2
        // failures end the wait and return 998.
        model->loadThumbnailWithCallBack([&](const QImage &image, const QString &) {
            ++answered;
            images += image.isNull() ? 0 : 1;
        });
    }
    while (answered < kPhotos)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return images;
}

void purgeAll()
{
    for (const ZVViewModelPtr &model : std::as_const(g_fixture->models))
        model->cleanupThumbnail(g_fixture->client.get());
}

void setMemoryCache(bool on)
{
    // The stored key disables the cache, hence the inversion: on = true writes false.
    platform::UserDefaults::standard().setBoolForKey(!on, ZVThumbnailCacheCenter::DisableMemThumbnailCacheKey);
}

void report(benchmark::State &state, int images)
{
    state.SetItemsProcessed(state.iterations() * kPhotos);
    // This is the image count of the last round, not a sum; a value below 1000 means that some
    // answers came back null.
    state.counters["thumbnails"] = images;
}

void BM_ColdFromPhone(benchmark::State &state)
{
    // The argument decides whether faces are looked for (1) or not (0). The setting stays in the
    // defaults afterwards, and the warm benchmarks do not set it themselves.
    platform::UserDefaults::standard().setBoolForKey(state.range(0) != 0, ZVViewModel::UseFaceDetectionKey);
    setMemoryCache(true);
    int images = 0;
    for (auto _ : state) {
        // Purging is kept off the clock. Without it the second round would find the thumbnails
        // cached by the first.
        state.PauseTiming();
        purgeAll();
        state.ResumeTiming();
        images = loadAll();
    }
    report(state, images);
}

void BM_WarmFromDisk(benchmark::State &state)
{
    // The order matters: the purge and the untimed load fill the caches afresh, and only then is
    // the memory layer switched off, so that the timed rounds fall back on the disk copies.
    setMemoryCache(true);
    purgeAll();
    loadAll();
    setMemoryCache(false);
    int images = 0;
    for (auto _ : state)
        images = loadAll();
    setMemoryCache(true);
    report(state, images);
}

void BM_WarmFromMemory(benchmark::State &state)
{
    setMemoryCache(true);
    // An untimed load, so that the thumbnails are already in memory when the timed rounds begin.
    loadAll();
    int images = 0;
    for (auto _ : state)
        images = loadAll();
    report(state, images);
}

} // namespace

// Two fixed rounds for each argument make 2000 photos. Real time includes the waiting in loadAll's
// event loop, which the calling thread's CPU time would miss.
BENCHMARK(BM_ColdFromPhone)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("faces")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_WarmFromDisk)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WarmFromMemory)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    benchsupport::runBenchmarksInPrivateHome(argc, argv,
                                             [](const QString &home) { buildPhone(home + QStringLiteral("/phone")); });
    g_fixture->models.clear();
    return 0;
}
