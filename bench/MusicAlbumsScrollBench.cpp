// The music page's albums tab with 2,000 albums whose artwork is in the
// thumbnail cache (warm): the real page (1035 x 640 offscreen) shows the
// grid, the whole grid is scrolled through once so every tile has asked for
// its picture, then one scroll step of 40 points and one of a row (229
// points) are timed with painting, wrapping around at the end. Goal: under
// 16 ms per step, warm.
#include "media/ZVAudioAlbumItemView.h"
#include "media/ZVAudioViewController.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "zorviacore/ZVAudioAlbum.h"
#include "zorviacore/ZVAudioFile.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kAlbums = 2000;
// Milliseconds per timed step: slot 0 takes the 40-point steps, slot 1 the row steps. Runs only
// append, and main reads both once the benchmarks are done.
std::vector<double> g_stepMs[2];

// Makes a picture that differs per album: 37 and 360 share no factor, so a hue returns only after
// 360 albums (index 10 gives 370 % 360 = 10), and the drawn number tells those apart.
QByteArray artwork(int index)
{
    QImage image(180, 180, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(index * 37 % 360, 160, 200));
    QPainter painter(&image);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(index));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

ZVFileList makeAlbums()
{
    ZVFileList albums;
    // The songs and the cached pictures get the same date; keep the two equal when changing it.
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    for (int a = 0; a < kAlbums; ++a) {
        auto album = std::make_shared<ZVAudioAlbum>();
        album->setName(QStringLiteral("Album %1").arg(a));
        album->setAlbumId(a + 1);
        ZVFileList songs;
        for (int s = 0; s < 3; ++s) {
            auto song =
                std::make_shared<ZVAudioFile>(QStringLiteral("/storage/emulated/0/Music/%1/%2.mp3").arg(a).arg(s));
            song->setTitle(QStringLiteral("Song %1").arg(s));
            song->setModifiedDate(date);
            song->setAlbum(album);
            songs.append(song);
        }
        album->setChildren(songs);
        albums.append(album);
        // The key carries the album's id, not its index: album 0 is stored under ZVAudioAlbum_1,
        // matching setAlbumId(a + 1).
        ZVThumbnailCacheCenter::sharedInstance().cacheThumbnailWithSerialNumberWithPathWithFiledate(
            artwork(a), QString(), QStringLiteral("ZVAudioAlbum_%1").arg(a + 1), date);
    }
    return albums;
}

void scrollSteps(benchmark::State &state, int slot)
{
    // Built on the first call and shared by both benchmarks, so the JPEGs are encoded once. Being
    // local, it also waits until main has made the QApplication, which drawing text needs.
    static ZVFileList albums = makeAlbums();
    ZVAudioViewController page;
    page.view()->resize(1035, 640);
    page.view()->show();
    page.resetAllAlbumWithFiles(albums);
    page.segButton()->setSelectedSegment(ZVAudioViewController::TabAlbum);
    page.swichShowMode(nullptr);
    page.reloadAllAlbumsView();
    QApplication::processEvents();
    IBCollectionView *grid = page.allAlbumsView();
    QScrollBar *bar = grid->verticalScrollBar();
    // Warm: every tile has asked for and received its picture once.
    for (int value = 0; value <= bar->maximum(); value += 400) {
        // The loop reads the maximum afresh on each pass, so a range that changes while events run
        // is followed.
        bar->setValue(value);
        QApplication::processEvents();
    }
    QApplication::processEvents();
    bar->setValue(0);
    QApplication::processEvents();
    const int step = int(state.range(0));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const int next = bar->value() + step;
        // Landing exactly on the maximum is allowed; only passing it wraps. With a maximum of 1000
        // and a step of 229, 916 is followed by 0, and that jump is timed like any other step.
        bar->setValue(next > bar->maximum() ? 0 : next);
        QApplication::processEvents();
        // repaint() paints before it returns, which keeps the painting inside the timed span;
        // update() would only queue it.
        grid->viewport()->repaint();
        QApplication::processEvents();
        g_stepMs[slot].push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    int shown = 0;
    for (IBCollectionItemView *view : grid->visibleItemViews())
        if (auto *tile = qobject_cast<ZVAudioAlbumItemView *>(view); tile && !tile->image().isNull())
            ++shown;
    // Counted where the last step stopped; zero means that no visible tile had its picture, so the
    // run was not warm.
    state.counters["tilesWithArtwork"] = shown;
    state.counters["contentHeight"] = bar->maximum() + 640.0;
}

void BM_ScrollStep40(benchmark::State &state)
{
    scrollSteps(state, 0);
}
BENCHMARK(BM_ScrollStep40)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ScrollStepRow(benchmark::State &state)
{
    scrollSteps(state, 1);
}
BENCHMARK(BM_ScrollStepRow)->Arg(229)->Unit(benchmark::kMillisecond)->Iterations(200);

// Sorts its own copy. For an even count it takes the upper middle value: of 200 samples, index
// 100. No samples, as when a filter skips a benchmark, give 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("2,000 albums with artwork, warm: scroll step 40 pt median %.2f ms, one row median %.2f ms "
                "(goal < 16 ms)\n",
                median(g_stepMs[0]), median(g_stepMs[1]));
    return 0;
}
