// How long the photo preview takes to show a first picture of a 24-megapixel
// JPEG (6000×4000, made here with grain in every pixel so it does not
// compress away), through the calls the photo page makes: a preview made for
// the computer library, shown over a 1280×800 page for the photo, the file
// revealed, and the preview painted once. Cold is the first preview in the
// process; warm opens the same photo again in a new preview (median of the
// rounds). Runs in a temporary home. Prints the seconds of both at the end
// (goal warm < 0.2 s).
#include "BenchProcess.h"
#include "content/ZVViewModel.h"
#include "photos/data/ZVPhotoPreviewLocalConfig.h"
#include "photos/preview/ZVPhotoImageView1.h"
#include "photos/preview/ZVPhotoPreviewController.h"
#include "zorviacore/ZVImageFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

QString g_photoPath;
QWidget *g_page = nullptr;
double g_coldSeconds = -1;
double g_warmSeconds = -1;

void makePhoto(const QString &path)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator random(24);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(32u));
            line[x] = qRgb((x / 24 + grain) & 0xFF, (y / 16 + grain) & 0xFF, (x + y) / 40 & 0xFF);
        }
    }
    image.save(path, "JPEG", 90);
}

// Shows the photo in a new preview and answers the seconds until the first
// picture is painted.
double openPreview(benchmark::State &state)
{
    auto file = std::make_shared<ZVImageFile>(g_photoPath);
    file->setLocalAbsPath(g_photoPath);
    auto item = ZVViewModel::create();
    item->setZvfile(file);

    QElapsedTimer timer;
    timer.start();
    ZVPhotoPreviewController preview(std::make_shared<ZVPhotoPreviewLocalConfig>());
    preview.showInSuperviewFromRectWithViewModel(g_page, {}, item);
    preview.revealImage(QUrl::fromLocalFile(g_photoPath));
    preview.view()->repaint();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const QSize decoded = preview.imageView()->decodedImageSize();
    state.counters["decoded_width"] = decoded.width();
    if (decoded.isEmpty() || preview.imageView()->rawImageSize() != QSizeF(6000, 4000))
        state.SkipWithError("the preview showed no picture of the photo");
    return seconds;
}

void BM_PhotoPreviewFirstPictureCold(benchmark::State &state)
{
    g_coldSeconds = benchsupport::medianOfTimedSteps(state, [&] { return openPreview(state); });
}

void BM_PhotoPreviewFirstPictureWarm(benchmark::State &state)
{
    g_warmSeconds = benchsupport::medianOfTimedSteps(state, [&] { return openPreview(state); });
}

} // namespace

// Cold runs first: registration order is run order.
BENCHMARK(BM_PhotoPreviewFirstPictureCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoPreviewFirstPictureWarm)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchsupport::runBenchmarksInPrivateHome(argc, argv, [](const QString &home) {
        g_photoPath = QDir(home).filePath(QStringLiteral("IMG_24MP.jpg"));
        makePhoto(g_photoPath);
        g_page = new QWidget();
        g_page->resize(1280, 800);
        g_page->show();
    });
    std::printf("preview of a 6000x4000 JPEG, first picture: cold %.3f s, warm %.3f s (goal warm < 0.2 s)\n",
                g_coldSeconds, g_warmSeconds);
    return 0;
}
