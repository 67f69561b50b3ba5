// Thumbnails per second for camera-size photos: the thumbnailer the photo
// pages use (the photo itself decoded at the reduced size, which the JPEG
// decoder does in the DCT domain, never its embedded preview) against two
// yardsticks measured side by side: a full decode followed by scaling, and
// libjpeg-turbo's own scaled decode (the largest DCT-domain reduction that
// still covers the tile, 1/8 here) followed by the same smooth scaling. The
// photos are 4000 × 3000 JPEGs of two kinds: ordinary ones of about 2 MB and
// high-detail ones of 4–5 MB, whose grain in every pixel keeps them from
// compressing small (the entropy decoding that no scaling saves grows with
// the detail). Each kind is measured as cameras save it, with a 512 × 384
// EXIF preview, and without any preview. They are generated once into a
// temporary folder; medians of five passes of each, taken in turn. The gain
// against a full decode is printed, and the speed against libjpeg-turbo's
// own scaled decode with its goal: at least 0.9× on every kind (the
// thumbnailer does the same work through the image reader).
#include "Categories/NSImage+MetaData.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <jpeglib.h>

// exiv2 0.27 still declares std::auto_ptr in its interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

constexpr int kPhotos = 20;
constexpr int kThumbnailSide = 256;
// The least share of libjpeg-turbo's own scaled decode the thumbnailer keeps.
constexpr double kGoalAgainstScaledDecode = 0.9;
QStringList g_paths;

// A photo-like picture: smooth gradients and shapes under sensor-like grain
// (± grain) in every pixel, so the JPEG carries a camera photo's detail.
QImage makePhoto(int seed, int grain)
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
            const int n = int(r % quint32(2 * grain + 1)) - grain; // luminance grain
            const int chroma = int((r >> 8) % 7) - 3;              // a little colour grain
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n + chroma, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n - chroma, 0, 255));
        }
    }
    return image;
}

// The camera's EXIF preview written into a photo file.
bool addPreview(const QString &path, const QImage &photo)
{
    QByteArray preview;
    QBuffer buffer(&preview);
    buffer.open(QIODevice::WriteOnly);
    photo.scaled(512, 384, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(&buffer, "JPEG", 75);
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
        image->readMetadata();
        Exiv2::ExifThumb(image->exifData())
            .setJpegThumbnail(reinterpret_cast<const Exiv2::byte *>(preview.constData()), long(preview.size()));
        image->writeMetadata();
        return true;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "no preview written into %s: %s\n", qPrintable(path), error.what());
        return false;
    }
}

struct Kind
{
    const char *name;
    const char *folder;
    int grain;
    bool preview;
};

// Writes the kind's photos and answers their paths: a few distinct pictures,
// each saved under several names with its own quality (around what cameras
// use), so every file is a separate camera-size JPEG.
QStringList writePhotos(const QString &folder, const Kind &kind)
{
    QDir().mkpath(folder);
    QStringList paths;
    constexpr int kDistinct = 5;
    for (int d = 0; d < kDistinct; ++d) {
        const QImage photo = makePhoto(d, kind.grain);
        for (int k = 0; k < kPhotos / kDistinct; ++k) {
            const QString path = QDir(folder).filePath(QStringLiteral("photo_%1.jpg").arg(d * 100 + k));
            QImageWriter writer(path, "jpeg");
            writer.setQuality(90 + k % 4);
            writer.write(photo);
            if (kind.preview)
                addPreview(path, photo);
            paths.append(path);
        }
    }
    return paths;
}

QImage thumbnail(const QString &path)
{
    return NSImageMetaData::thumbImageWithImageUrlMaxPixelSizeTransform(path, kThumbnailSide, true);
}

QImage fullDecodeThumbnail(const QString &path)
{
    const QImage full(path);
    return full.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// libjpeg-turbo's own scaled decode: the file read into memory, decoded at the
// smallest of 1/8 … 8/8 whose size still covers the tile, then scaled
// smoothly to the tile like the thumbnailer's last step.
QImage scaledDecodeThumbnail(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray data = file.readAll();
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    // The bench's own photos: a decoding error ends the run (libjpeg's default).
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    const double longer = std::max(info.image_width, info.image_height);
    unsigned int eighths = 1;
    while (eighths < 8 && longer * eighths / 8.0 < kThumbnailSide)
        ++eighths;
    info.scale_num = eighths;
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    QImage image(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void BM_Thumbnailer(benchmark::State &state)
{
    qsizetype i = 0;
    for (auto _ : state) {
        const QImage thumb = thumbnail(g_paths.at(i++ % g_paths.size()));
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

void BM_ScaledDecodeThumbnail(benchmark::State &state)
{
    qsizetype i = 0;
    for (auto _ : state) {
        const QImage thumb = scaledDecodeThumbnail(g_paths.at(i++ % g_paths.size()));
        benchmark::DoNotOptimize(thumb.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Thumbnailer)->Iterations(kPhotos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledDecodeThumbnail)->Iterations(kPhotos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullDecodeThumbnail)->Iterations(kPhotos)->Unit(benchmark::kMillisecond);

// Thumbnails per second of one pass over all photos.
double perSecond(const std::function<QImage(const QString &)> &work)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : g_paths)
        benchmark::DoNotOptimize(work(path).constBits());
    return g_paths.size() / (timer.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const Kind kinds[] = {{"ordinary camera photos (512x384 EXIF preview)", "ordinary-preview", 4, true},
                          {"high-detail camera photos (512x384 EXIF preview)", "detail-preview", 16, true},
                          {"ordinary photos without a preview", "ordinary", 4, false},
                          {"high-detail photos without a preview", "detail", 16, false}};
    std::printf("generating %d photos of 4000x3000 of each kind ...\n", kPhotos);
    std::fflush(stdout);
    QList<QStringList> sets;
    for (const Kind &kind : kinds)
        sets.append(writePhotos(dir.filePath(QString::fromLatin1(kind.folder)), kind));

    // The Google Benchmark figures are those of the high-detail camera photos.
    g_paths = sets.at(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    double lowestGain = 0;
    double lowestAgainstScaled = 0;
    for (qsizetype i = 0; i < sets.size(); ++i) {
        g_paths = sets.at(i);
        qint64 bytes = 0;
        for (const QString &path : g_paths)
            bytes += QFileInfo(path).size();
        // Side by side, one pass of each in turn; the medians of five
        // passes are compared.
        QList<double> fastPasses;
        QList<double> scaledPasses;
        QList<double> fullPasses;
        for (int round = 0; round < 5; ++round) {
            fastPasses.append(perSecond(thumbnail));
            scaledPasses.append(perSecond(scaledDecodeThumbnail));
            fullPasses.append(perSecond(fullDecodeThumbnail));
        }
        std::sort(fastPasses.begin(), fastPasses.end());
        std::sort(scaledPasses.begin(), scaledPasses.end());
        std::sort(fullPasses.begin(), fullPasses.end());
        const double fast = fastPasses.at(2);
        const double scaled = scaledPasses.at(2);
        const double full = fullPasses.at(2);
        const double gain = fast / full;
        const double againstScaled = fast / scaled;
        lowestGain = i == 0 ? gain : std::min(lowestGain, gain);
        lowestAgainstScaled = i == 0 ? againstScaled : std::min(lowestAgainstScaled, againstScaled);
        const Kind &kind = kinds[i];
        std::printf("\n%s, %.1f MB on average:\n", kind.name, bytes / double(g_paths.size()) / 1048576.0);
        std::printf("  thumbnails (%dpx) by the thumbnailer:             %.1f per second\n", kThumbnailSide, fast);
        std::printf("  by libjpeg-turbo's own scaled decode and scale: %.1f per second\n", scaled);
        std::printf("  by full decode and scale:                       %.1f per second\n", full);
        std::printf("  against a full decode: %.2fx; against libjpeg-turbo's own scaled decode: %.2fx\n", gain,
                    againstScaled);
    }
    std::printf("\nthumbnails against a full decode: %.1fx (the lowest of the photo kinds)\n", lowestGain);
    std::printf("thumbnails against libjpeg-turbo's own scaled decode: %.2fx (goal: at least %.1fx, %s)\n",
                lowestAgainstScaled, kGoalAgainstScaledDecode,
                lowestAgainstScaled >= kGoalAgainstScaledDecode ? "met" : "NOT met");
    return 0;
}

#pragma GCC diagnostic pop
