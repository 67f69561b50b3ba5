// The music page's library load: 20,000 songs in 2,000 albums by 1,000
// artists (every album holds songs of two artists) in 20 genres, handed to
// the real page as the device client hands them over, then made into song
// and album models and regrouped into artists and genres, with the songs
// table reloaded. Goal: under 1 s. A walk over every album once per artist
// (20 million album visits here) cannot meet it; the page groups the albums'
// songs by artist in one pass.
#include "media/ZVAudioViewController.h"

#include "zorviacore/ZVAudioAlbum.h"
#include "zorviacore/ZVAudioFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kSongs = 20000;
constexpr int kAlbums = 2000;
constexpr int kArtists = 1000;
constexpr int kGenres = 20;
std::vector<double> g_seconds;

struct Library
{
    ZVFileList songs;
    ZVFileList albums;
};

Library makeLibrary()
{
    Library library;
    QList<std::shared_ptr<ZVAudioAlbum>> albums;
    for (int a = 0; a < kAlbums; ++a) {
        auto album = std::make_shared<ZVAudioAlbum>();
        album->setName(QStringLiteral("Album %1").arg(a));
        album->setAlbumId(a + 1);
        album->setYear(1960 + a % 60);
        albums.append(album);
    }
    QList<ZVFileList> children(kAlbums);
    for (int i = 0; i < kSongs; ++i) {
        const int a = i % kAlbums;
        auto song = std::make_shared<ZVAudioFile>(QStringLiteral("/storage/emulated/0/Music/%1/%2.mp3").arg(a).arg(i));
        song->setTitle(QStringLiteral("Song %1").arg(i));
        song->setArtist(QStringLiteral("Artist %1").arg((a + (i / kAlbums) % 2 * 500) % kArtists));
        song->setGenre(QStringLiteral("Genre %1").arg(i % kGenres));
        song->setDuration(120 + i % 200);
        song->setAlbum(albums.at(a));
        song->setAlbumId(a + 1);
        children[a].append(song);
        library.songs.append(song);
    }
    for (int a = 0; a < kAlbums; ++a) {
        albums[a]->setChildren(children.at(a));
        library.albums.append(albums.at(a));
    }
    return library;
}

void BM_LoadAndRegroup(benchmark::State &state)
{
    const Library library = makeLibrary();
    ZVAudioViewController page;
    page.view()->resize(1035, 640);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        page.resetAllAudioFilesWithFiles(library.songs);
        page.resetAllAlbumWithFiles(library.albums);
        page.resetAudioTabArtistsWithAlbumArray(library.albums);
        page.resetAudioTabGenresWithSongs(library.songs);
        g_seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        if (page.allArtistArray().size() != kArtists || page.allGenresArray().size() != kGenres)
            state.SkipWithError("the regrouping is wrong");
    }
}
BENCHMARK(BM_LoadAndRegroup)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_seconds.empty()) {
        std::sort(g_seconds.begin(), g_seconds.end());
        std::printf("20,000 songs, 2,000 albums, 1,000 artists: load and regroup median %.3f s, slowest %.3f s "
                    "(goal < 1 s)\n",
                    g_seconds[g_seconds.size() / 2], g_seconds.back());
    }
    return 0;
}
