// How long a 10,000-photo album takes to show its first screen, through the
// calls the photo page makes: the phone's photo library fetched through the
// device client (listing and grouping into albums), a model for each album
// and for each photo of the largest one, and the thumbnails of the first
// screen (40 photos) through the file models' thumbnail path. Cold is the
// first open in the process (nothing cached); warm opens the album again in
// the same process. Runs in a temporary home so the user's cache is never
// touched; the phone is laid out at run time (ZORVIA_BENCH_PHOTOS changes the
// number of photos). Prints the seconds of both at the end (goal warm < 0.3 s).
#include "BenchPhone.h"
#include "BenchProcess.h"
#include "content/ZVViewModel.h"
#include "zorviacore/ZVAlbum.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int FirstScreen = 40;

int photoCount()
{
    return benchsupport::countFromEnvironment("ZORVIA_BENCH_PHOTOS", 10000);
}

benchsupport::BenchPhone *g_phone = nullptr;
double g_coldSeconds = -1;
double g_warmSeconds = -1;

// A small camera picture; each copy gets its own comment segment after the
// start marker, so no two files have the same bytes.
QByteArray encodedPhoto()
{
    QImage image(160, 120, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 120);
    sky.setColorAt(0, QColor(90, 150, 230));
    sky.setColorAt(1, QColor(40, 90, 60));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(240, 200, 60));
    p.drawEllipse(QPointF(110, 35), 18, 18);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

QByteArray withComment(const QByteArray &jpeg, int index)
{
    const QByteArray text = QByteArray("photo ") + QByteArray::number(index);
    const int length = int(text.size()) + 2;
    QByteArray segment("\xFF\xFE", 2);
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(text);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

void buildPhone(const QString &folder)
{
    const QString storage = benchsupport::createPhoneFolder(folder, QStringLiteral("ALBUMBENCH"));
    const QString camera = storage + QStringLiteral("/DCIM/Camera");
    QDir().mkpath(camera);
    const QByteArray jpeg = encodedPhoto();
    for (int i = 0; i < photoCount(); ++i) {
        QFile out(camera + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
        out.open(QIODevice::WriteOnly);
        out.write(withComment(jpeg, i));
    }
    // A few more albums beside the large one, as on a phone.
    for (const char *other : {"/Pictures/Screenshots", "/DCIM/Other", "/Download"}) {
        const QString path = storage + QLatin1String(other);
        QDir().mkpath(path);
        for (int i = 0; i < 20; ++i) {
            QFile out(path + QStringLiteral("/shot_%1.jpg").arg(i));
            out.open(QIODevice::WriteOnly);
            out.write(withComment(jpeg, 100000 + i));
        }
    }
    g_phone = new benchsupport::BenchPhone;
    g_phone->connect(folder, QStringLiteral("ALBUMBENCH"));
}

// What the page holds once the first screen is shown.
struct Screen
{
    ZVViewModelList albums;
    ZVViewModelList photos;
    int thumbnails = 0;
};

// Opens the largest album as the photo page does; answers its screen.
Screen openLargestAlbum()
{
    ZVDeviceClient *client = g_phone->client.get();
    ZVFileListMap library;
    bool fetched = false;
    // Answered on the main thread, as the page's bound callbacks are.
    client->fetchPhotoLibraryWithCallback({qApp, [&](const ZVFileListMap &result, const platform::Error &) {
                                               library = result;
                                               fetched = true;
                                           }});
    benchsupport::processEventsUntil([&] { return fetched; });

    Screen screen;
    ZVFilePtr largest;
    for (const ZVFilePtr &album : library.value(QStringLiteral("albums"))) {
        screen.albums << ZVViewModel::initWithZVFileWithClient(album, client);
        if (!largest || album->children().size() > largest->children().size())
            largest = album;
    }
    if (!largest)
        return screen;
    const ZVFileList children = largest->children();
    screen.photos.reserve(children.size());
    for (const ZVFilePtr &file : children)
        screen.photos << ZVViewModel::initWithZVFileWithClient(file, client);

    int answered = 0;
    const int wanted = int(std::min<qsizetype>(FirstScreen, screen.photos.size()));
    for (int i = 0; i < wanted; ++i) {
        screen.photos.at(i)->loadThumbnailWithCallBack([&](const QImage &image, const QString &) {
            ++answered;
            screen.thumbnails += image.isNull() ? 0 : 1;
        });
    }
    benchsupport::processEventsUntil([&] { return answered >= wanted; });
    return screen;
}

double timedOpen(benchmark::State &state)
{
    QElapsedTimer timer;
    timer.start();
    const Screen screen = openLargestAlbum();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    state.counters["photos"] = double(screen.photos.size());
    state.counters["thumbnails"] = screen.thumbnails;
    if (screen.photos.size() < photoCount() || screen.thumbnails < std::min(FirstScreen, photoCount()))
        state.SkipWithError("the album or its first screen came out incomplete");
    return seconds;
}

void BM_AlbumFirstScreenCold(benchmark::State &state)
{
    g_coldSeconds = benchsupport::medianOfTimedSteps(state, [&] { return timedOpen(state); });
}

void BM_AlbumFirstScreenWarm(benchmark::State &state)
{
    g_warmSeconds = benchsupport::medianOfTimedSteps(state, [&] { return timedOpen(state); });
}

} // namespace

// Cold runs first: registration order is run order.
BENCHMARK(BM_AlbumFirstScreenCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlbumFirstScreenWarm)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchsupport::runBenchmarksInPrivateHome(argc, argv,
                                             [](const QString &home) { buildPhone(home + QStringLiteral("/phone")); });
    std::printf("album of %d photos, first screen (%d thumbnails): cold %.3f s, warm %.3f s (goal warm < 0.3 s)\n",
                photoCount(), FirstScreen, g_coldSeconds, g_warmSeconds);
    g_phone->disconnect();
    return 0;
}
