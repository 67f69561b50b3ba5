// Thumbnails per second for camera-size photos: decoding at the reduced size
// (what the photo pages use) against a full decode followed by scaling. The
// photos are 4000 × 3000 JPEGs of 4–5 MB, as cameras save them: fine grain in
// every pixel keeps them from compressing small, since little detail makes
// the full decode cheaper and flatters the gain of scaled decoding. They are
// generated once into a temporary folder. The goal is a gain of at least 5×.
#include "Categories/NSImage+MetaData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

constexpr int kPhotos = 40;
constexpr int kThumbnailSide = 256;
constexpr double kGoalGain = 5.0;
QStringList g_paths;

// A photo-like picture: smooth gradients and shapes under sensor-like grain
// in every pixel, so the JPEG carries a camera photo's amount of detail.
QImage makePhoto(int seed)
{
    QRandomGenerator random(quint32(seed) + 7);
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    sky.setColorAt(0, QColor::fromHsv(random.bounded(360), 120, 230));
    sky.setColorAt(1, QColor::fromHsv(random.bounded(360), 160, 120));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        p.setBrush(QColor::fromHsv(random.bounded(360), random.bounded(256), random.bounded(256), 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(random.bounded(4000), random.bounded(3000)), random.bounded(50, 600),
                      random.bounded(50, 600));
    }
    p.end();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 r = random.generate();
            const int n = int(r % 33) - 16;           // luminance grain
            const int chroma = int((r >> 8) % 7) - 3; // a little colour grain
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n + chroma, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n - chroma, 0, 255));
        }
    }
    return image;
}

QImage fullDecodeThumbnail(const QString &path)
{
    const QImage full(path);
    return full.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void BM_ScaledDecodeThumbnail(benchmark::State &state)
{
    qsizetype i = 0;
    for (auto _ : state) {
        const QImage thumb = NSImageMetaData::thumbImageWithImageUrlMaxPixelSizeTransform(
            g_paths.at(i++ % g_paths.size()), kThumbnailSide, true);
        benchmark::DoNotOptimize(thumb.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FullDecodeThumbnail(benchmark::State &state)
{
    qsizetype i = 0;
    for (auto _ : state) {
        const QImage thumb = fullDecodeThumbnail(g_paths.at(i++ % g_paths.size()));
        benchmark::DoNotOptimize(thumb.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ScaledDecodeThumbnail)->Iterations(kPhotos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullDecodeThumbnail)->Iterations(kPhotos)->Unit(benchmark::kMillisecond);

// The best of a few timed passes over all photos: on a shared, loaded
// machine the best pass is the one least disturbed by other work.
double perSecond(const std::function<void(const QString &)> &work)
{
    double best = 0;
    for (int pass = 0; pass < 3; ++pass) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &path : g_paths)
            work(path);
        best = std::max(best, g_paths.size() / (timer.nsecsElapsed() / 1e9));
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("generating %d photos of 4000x3000 ...\n", kPhotos);
    // A few distinct pictures, each saved under several names with its own
    // quality (around what cameras use), so every file is a separate
    // camera-size JPEG.
    constexpr int kDistinct = 10;
    for (int d = 0; d < kDistinct; ++d) {
        const QImage photo = makePhoto(d);
        for (int k = 0; k < kPhotos / kDistinct; ++k) {
            const QString path = dir.filePath(QStringLiteral("photo_%1.jpg").arg(d * 100 + k));
            QImageWriter writer(path, "jpeg");
            writer.setQuality(90 + k % 4);
            writer.write(photo);
            g_paths.append(path);
        }
    }
    qint64 bytes = 0;
    for (const QString &path : g_paths)
        bytes += QFileInfo(path).size();
    std::printf("%lld photos, %.1f MB on average\n", static_cast<long long>(g_paths.size()),
                bytes / double(g_paths.size()) / 1048576.0);
    std::fflush(stdout);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double scaled = perSecond([](const QString &p) {
        benchmark::DoNotOptimize(
            NSImageMetaData::thumbImageWithImageUrlMaxPixelSizeTransform(p, kThumbnailSide, true).constBits());
    });
    const double full =
        perSecond([](const QString &p) { benchmark::DoNotOptimize(fullDecodeThumbnail(p).constBits()); });
    std::printf("\nthumbnails (%dpx) by scaled decoding: %.1f per second\n", kThumbnailSide, scaled);
    std::printf("thumbnails by full decode and scale:  %.1f per second\n", full);
    std::printf("gain of scaled decoding: %.2fx (goal: at least %.0fx, %s)\n", scaled / full, kGoalGain,
                scaled / full >= kGoalGain ? "met" : "NOT met");
    return 0;
}
