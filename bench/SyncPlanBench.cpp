// How long the two-way sync plan takes for 100,000 photos on each side with
// a record of the last run: (a) nothing changed, (b) 1% of the paths changed
// (added on the phone, deleted on the computer, new content on the phone, a
// newer star on the phone, in equal shares). The listings and the record are
// made in memory as the scans and the record reader hand them over (files
// with their paths, identity hashes, sizes and dates; current files with
// their metadata records), so no disk or phone is timed. Prints the seconds
// of each plan (goal < 1 s), the groups it made, and the peak resident memory
// of the process (VmHWM, goal < 200 MiB) with what the listings alone held
// and what the plan's groups added.
// ZORVIA_BENCH_PHOTOS changes the number of photos.
#include "BenchProcess.h"
#include "sync/ZVSyncDevice.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncGetStepGroupDictProcess.h"
#include "sync/ZVSyncMacDevice.h"
#include "sync/ZVSyncSession.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

int photoCount()
{
    return benchsupport::countFromEnvironment("ZORVIA_BENCH_PHOTOS", 100000);
}

QString hashText(const QString &seed)
{
    return QString::fromLatin1(QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString uniPathOf(int i)
{
    return QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_20200101_%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
}

// A file as a listing or the stored record holds it.
ZVSyncFilePtr fileOf(int i, int side, const QString &checksum, bool withMetaData, qint64 starred = 0,
                     double updateTime = 1600000000)
{
    auto file = std::make_shared<ZVSyncFile>();
    const QString uniPath = uniPathOf(i);
    file->setUniPath(uniPath);
    file->setType(ZVSyncFile::TypePhoto);
    file->setChecksum(checksum);
    file->setPrefixMD5(hashText(checksum));
    file->setSize(2 * 1024 * 1024 + i);
    if (side == 1)
        file->setLocalAbsPath(QStringLiteral("/home/user/.local/share/Tandemo/DeviceCache/Mac/Photo/ROOT__DIR/"
                                             "DCIM___Camera/IMG_20200101_%1.jpg")
                                  .arg(i, 6, 10, QLatin1Char('0')));
    else
        file->setRemoteAbsPath(
            QStringLiteral("/storage/emulated/0/DCIM/Camera/IMG_20200101_%1.jpg").arg(i, 6, 10, QLatin1Char('0')));
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1577865600 + qint64(i) * 600);
    file->setCreatedDate(date);
    file->setModifiedDate(date);
    if (withMetaData) {
        auto record = std::make_shared<ZVSyncFileMetaData>();
        record->setUniPath(uniPath);
        record->setStarred(starred);
        record->setRotation(0);
        record->setUpdateTime(updateTime);
        file->setMetaData(record);
    }
    return file;
}

struct Listings
{
    ZVSyncFileMapRef current1 = std::make_shared<ZVSyncFileMap>();
    ZVSyncFileMapRef current2 = std::make_shared<ZVSyncFileMap>();
    ZVSyncFileMapRef last1 = std::make_shared<ZVSyncFileMap>();
    ZVSyncFileMapRef last2 = std::make_shared<ZVSyncFileMap>();
};

// Every photo on both sides and in the record; with `changed`, one path in a
// hundred differs, in four kinds taken in turn.
Listings makeListings(int photos, bool changed)
{
    Listings l;
    for (int i = 0; i < photos; ++i) {
        const QString key = ZVSyncFile::lowerUniPathForUniPath(uniPathOf(i));
        const QString checksum = hashText(uniPathOf(i));
        const int kind = changed && i % 100 == 0 ? (i / 100) % 4 + 1 : 0;
        switch (kind) {
        case 1: // Added on the phone since the last run.
            l.current2->insert(key, fileOf(i, 2, checksum, true));
            break;
        case 2: // Deleted on the computer since the last run.
            l.last1->insert(key, fileOf(i, 1, checksum, false));
            l.last2->insert(key, fileOf(i, 2, checksum, false));
            l.current2->insert(key, fileOf(i, 2, checksum, true));
            break;
        case 3: // New content on the phone.
            l.last1->insert(key, fileOf(i, 1, checksum, false));
            l.last2->insert(key, fileOf(i, 2, checksum, false));
            l.current1->insert(key, fileOf(i, 1, checksum, true));
            l.current2->insert(key, fileOf(i, 2, hashText(checksum), true));
            break;
        case 4: // Starred on the phone since.
            l.last1->insert(key, fileOf(i, 1, checksum, false));
            l.last2->insert(key, fileOf(i, 2, checksum, false));
            l.current1->insert(key, fileOf(i, 1, checksum, true));
            l.current2->insert(key, fileOf(i, 2, checksum, true, 1, 1700000000));
            break;
        default:
            l.last1->insert(key, fileOf(i, 1, checksum, false));
            l.last2->insert(key, fileOf(i, 2, checksum, false));
            l.current1->insert(key, fileOf(i, 1, checksum, true));
            l.current2->insert(key, fileOf(i, 2, checksum, true));
        }
    }
    return l;
}

struct Figures
{
    double seconds = -1;
    qsizetype groups = -1;
    qint64 listingsKiB = -1;
    qint64 planKiB = -1;
    qint64 peakKiB = -1;
};

Figures g_unchanged;
Figures g_changed;

void planOnce(benchmark::State &state, bool changed, Figures &figures)
{
    ZVSyncDevice phone(QStringLiteral("BENCHPHONE"));
    for (auto _ : state) {
        Listings l = makeListings(photoCount(), changed);
        auto item = ZVSyncEqualItem::itemWithDevice1Device2FileType(ZVSyncMacDevice::sharedInstance(), &phone, 1);
        const ZVSyncSessionPtr session = ZVSyncSession::sessionWithItem(item);
        // As in a run: each side's after dictionary is its before dictionary.
        session->setFilesDict1BeforeSync(l.current1);
        session->setFilesDict2BeforeSync(l.current2);
        session->setFilesDict1AfterSync(l.current1);
        session->setFilesDict2AfterSync(l.current2);
        session->setNeedSyncMetaData(true);
        const auto last = std::make_shared<ZVSyncSession>();
        last->setFilesDict1AfterSync(l.last1);
        last->setFilesDict2AfterSync(l.last2);
        figures.listingsKiB = benchsupport::statusFigure("VmHWM:");
        const qint64 residentBefore = benchsupport::statusFigure("VmRSS:");

        auto process = std::make_shared<ZVSyncGetStepGroupDictProcess>();
        process->setLastSession(last);
        process->setCurrentSession(session);
        QElapsedTimer timer;
        timer.start();
        const ZVSyncStepGroupMap groups = process->stepGroupDictForEqualItem();
        figures.seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(figures.seconds);
        figures.groups = groups.size();
        figures.planKiB = benchsupport::statusFigure("VmRSS:") - residentBefore;
        figures.peakKiB = benchsupport::statusFigure("VmHWM:");
        state.counters["groups"] = double(groups.size());
    }
}

void BM_SyncPlanUnchanged(benchmark::State &state)
{
    planOnce(state, false, g_unchanged);
}
BENCHMARK(BM_SyncPlanUnchanged)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SyncPlanOnePercentChanged(benchmark::State &state)
{
    planOnce(state, true, g_changed);
}
BENCHMARK(BM_SyncPlanOnePercentChanged)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchsupport::runBenchmarksInPrivateHome(argc, argv);
    for (const auto &[label, f] : {std::pair{"no changes", &g_unchanged}, std::pair{"1% changed", &g_changed}})
        std::printf("%d photos on each side, %s: plan %.3f s (goal < 1 s), %lld groups; peak resident %.1f MiB "
                    "(goal < 200 MiB; listings and record alone %.1f MiB, the plan's groups %.1f MiB)\n",
                    photoCount(), label, f->seconds, qlonglong(f->groups), double(f->peakKiB) / 1024.0,
                    double(f->listingsKiB) / 1024.0, double(f->planKiB) / 1024.0);
    return 0;
}
