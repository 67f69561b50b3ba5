// How long the computer-side photo library of 10,000 photos in 50 albums (a
// fifth of them in the camera folder) takes to load from disk into the
// photo page's models, warm: the files are in the page cache and the camera
// photos' sizes and capture dates are already in the library's records (a
// first, untimed load reads the images and stores them). Timed: a new
// provider's library load (records read, folders walked, albums built) and
// the album list with its all-photos album grouped by month. Prints the
// seconds of each step, their sum (goal < 1 s) and the peak resident memory
// (VmHWM). ZORVIA_BENCH_PHOTOS changes the number of photos.
#include "BenchProcess.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "photos/data/ZVPhotoAlbumsViewModel.h"
#include "photos/data/ZVPhotoLocalDataProvider.h"
#include "sync/ZVSyncMacDevice.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int AlbumCount = 50;

int photoCount()
{
    return benchsupport::countFromEnvironment("ZORVIA_BENCH_PHOTOS", 10000);
}

QByteArray smallJpeg()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// Every fifth photo in the camera folder, the rest spread over the albums.
void writeLibrary(int photos)
{
    const QString root = ZVPhotoLocalDataProvider::libraryPhotoDirPath() + QStringLiteral("/ROOT__DIR/");
    const QByteArray bytes = smallJpeg();
    for (int a = 0; a < AlbumCount; ++a)
        QDir().mkpath(root + QStringLiteral("Pictures___Album %1").arg(a));
    QDir().mkpath(root + QStringLiteral("DCIM___Camera"));
    for (int i = 0; i < photos; ++i) {
        const QString folder = i % 5 == 0 ? QStringLiteral("DCIM___Camera")
                                          : QStringLiteral("Pictures___Album %1").arg((i / 5) % AlbumCount);
        QFile file(root + folder + QStringLiteral("/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
}

ZVFileListMap load(ZVPhotoLocalDataProvider &provider)
{
    QEventLoop loop;
    ZVFileListMap result;
    provider.fetchPhotoLibraryWithIgnoreCacheCallback(true, [&](const ZVFileListMap &library, const platform::Error &) {
        result = library;
        loop.quit();
    });
    loop.exec();
    return result;
}

// Lets the records written back by a load reach the store.
void settle()
{
    QEventLoop loop;
    ZVSyncMacDevice::sharedInstance()->updateMetaDataWithFileTypeMetaDatasIsSyncSceneCompletion(
        1, {}, false, [&](const platform::Error &) { loop.quit(); });
    loop.exec();
}

double g_coldSeconds = -1;
double g_loadSeconds = -1;
double g_modelSeconds = -1;
qint64 g_peakKiB = -1;
qint64 g_photos = 0;

void BM_LocalPhotoLibraryLoad(benchmark::State &state)
{
    writeLibrary(photoCount());
    {
        QElapsedTimer cold;
        cold.start();
        ZVPhotoLocalDataProvider first;
        load(first);
        settle();
        g_coldSeconds = double(cold.nsecsElapsed()) / 1e9;
    }
    for (auto _ : state) {
        ZVPhotoLocalDataProvider provider;
        QElapsedTimer timer;
        timer.start();
        const ZVFileListMap library = load(provider);
        g_loadSeconds = double(timer.nsecsElapsed()) / 1e9;

        timer.restart();
        const ZVPhotoAlbumsViewModelPtr model = ZVPhotoAlbumsViewModel::initWithProvider(&provider);
        model->parserPhotoLibraryData(library);
        model->entireAlbum()->setGroupType(ZVPhotoAlbumViewModel::GroupMonth);
        g_modelSeconds = double(timer.nsecsElapsed()) / 1e9;

        state.SetIterationTime(g_loadSeconds + g_modelSeconds);
        g_photos = library.value(ZVPhotoLibraryPhotosKey).size();
        g_peakKiB = benchsupport::statusFigure("VmHWM:");
        state.counters["photos"] = double(g_photos);
        state.counters["albums"] = double(library.value(ZVPhotoLibraryAlbumsKey).size());
        state.counters["listed"] = double(model->itemlist().size());
    }
}
BENCHMARK(BM_LocalPhotoLibraryLoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchsupport::runBenchmarksInPrivateHome(argc, argv);
    std::printf("%lld photos in %d albums, warm: library load %.3f s, models and month groups %.3f s, "
                "total %.3f s (goal < 1 s); peak resident %.1f MiB; first load with sizes stored %.3f s\n",
                g_photos, AlbumCount + 1, g_loadSeconds, g_modelSeconds, g_loadSeconds + g_modelSeconds,
                double(g_peakKiB) / 1024.0, g_coldSeconds);
    return 0;
}
