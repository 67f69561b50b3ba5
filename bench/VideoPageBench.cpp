// The video page lists every video of the phone. This hands the real page
// (900×640 offscreen) a library result of 10,000 videos in 500 albums, made
// in memory, and times it until the All tab shows them sorted by date added
// with the visible tiles laid out and painted; then the switch to sorting by
// duration. Goal: under 0.3 s to the sorted grid. ZORVIA_BENCH_VIDEOS
// changes the number of videos (20 per album).
#include "video/ZVVideoViewController.h"

#include "BenchProcess.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "platform/LocalZone.h"
#include "zorviacore/ZVVideoAlbum.h"
#include "zorviacore/ZVVideoFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

std::vector<double> g_applySeconds;
std::vector<double> g_sortSeconds;

int videoCount()
{
    return benchsupport::countFromEnvironment("ZORVIA_BENCH_VIDEOS", 10000);
}

ZVFileListMap library()
{
    QRandomGenerator random(47);
    const int videos = videoCount();
    const int albums = std::max(1, videos / 20);
    const qint64 base = QDateTime(QDate(2016, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
    ZVFileList all;
    ZVFileList folders;
    for (int a = 0; a < albums; ++a) {
        auto album = std::make_shared<ZVVideoAlbum>();
        album->setPath(QStringLiteral("/storage/emulated/0/Videos/Album %1").arg(a));
        album->setAlbumId(a + 1);
        folders << album;
    }
    for (int i = 0; i < videos; ++i) {
        const ZVFilePtr &folder = folders.at(i % albums);
        auto video = std::make_shared<ZVVideoFile>(folder->path() + QStringLiteral("/clip%1.mp4").arg(i));
        // Dated as the phone's files are: through the local zone, with their
        // offset (a Qt::LocalTime date would look up the zone file at every
        // read, which no real listing pays).
        const QDateTime added =
            platform::LocalZone::fromMSecsSinceEpoch(base + qint64(random.bounded(3 * 365 * 24 * 3600)) * 1000);
        video->setCreatedDate(added);
        video->setModifiedDate(added);
        video->setDuration(double(random.bounded(3600 * 1000)) / 1000.0);
        video->setSize(qint64(random.bounded(500 * 1024 * 1024)));
        video->setMediaId(i + 1);
        all << video;
        ZVFileList children = folder->children();
        children << video;
        folder->setChildren(children);
    }
    return {{QStringLiteral("allVideos"), all},
            {QStringLiteral("videos"), {}},
            {QStringLiteral("sdcardVideos"), {}},
            {QStringLiteral("otherDirs"), folders}};
}

// A fresh library result each time: the page empties the folders' children.
ZVFileListMap copied(const ZVFileListMap &source)
{
    ZVFileListMap result = source;
    ZVFileList folders;
    for (const ZVFilePtr &folder : source.value(QStringLiteral("otherDirs"))) {
        ZVFilePtr copy = folder->copy();
        copy->setChildren(folder->children());
        folders << copy;
    }
    result.insert(QStringLiteral("otherDirs"), folders);
    return result;
}

void BM_LibraryToSortedGrid(benchmark::State &state)
{
    const ZVFileListMap source = library();
    for (auto _ : state) {
        ZVVideoViewController page;
        page.view()->resize(900, 640);
        page.view()->show();
        page.folderButton()->setSelectedSegment(0);
        QApplication::processEvents();
        const ZVFileListMap result = copied(source);

        QElapsedTimer timer;
        timer.start();
        page.applyLibraryResult(result);
        page.folderAction(page.folderButton());
        page.gridView()->repaint();
        QApplication::processEvents();
        g_applySeconds.push_back(double(timer.nsecsElapsed()) / 1e9);

        timer.restart();
        page.sortButton()->setSelectedSegment(1);
        page.sortButtonAction(page.sortButton());
        page.gridView()->repaint();
        QApplication::processEvents();
        g_sortSeconds.push_back(double(timer.nsecsElapsed()) / 1e9);

        state.counters["videos"] = double(page.pmodelAll()->totalItemNumber());
        state.counters["albums"] = double(page.pmodelOthers()->totalItemNumber());
        state.counters["tiles"] = double(page.gridView()->visibleItemViews().size());
        // Only the page's work counts, not making the page or the result.
        state.SetIterationTime(g_applySeconds.back());
    }
}
BENCHMARK(BM_LibraryToSortedGrid)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    benchsupport::runBenchmarksOffscreen(argc, argv);
    if (!g_applySeconds.empty()) {
        std::printf(
            "library result of %d videos to the sorted grid: median %.3f s (min %.3f, max %.3f; goal < 0.3 s)\n",
            videoCount(), benchsupport::median(g_applySeconds),
            *std::min_element(g_applySeconds.begin(), g_applySeconds.end()),
            *std::max_element(g_applySeconds.begin(), g_applySeconds.end()));
        std::printf("switch to sorting by duration: median %.3f s\n", benchsupport::median(g_sortSeconds));
    }
    return 0;
}
