// The stored record of a sync over 100,000 photos on each side, in memory:
// writing it (the bytes a rerun streams to the disk, without the disk) and
// reading it back into the two sides' files, as a rerun does with the record
// of the run before. Each side's files hold what a scan leaves in them: the
// phone side its path on the phone, the computer side its library path,
// both the photo's identity hashes, size and type. Rounds alternate writing
// and reading; printed: the median and the spread (lowest to highest) of
// each (goals: read < 0.4 s, write < 0.25 s), the median processor time of
// each (what a shared machine's load changes less) and the record's size.
// ZORVIA_BENCH_PHOTOS changes the number of photos.
#include "BenchProcess.h"
#include "sync/ZVSyncFile.h"
#include "sync/ZVSyncSession.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTimeZone>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int photoCount()
{
    return benchsupport::countFromEnvironment("ZORVIA_BENCH_PHOTOS", 100000);
}

QString hashText(const QString &seed)
{
    return QString::fromLatin1(QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString nameOf(int i)
{
    return QStringLiteral("IMG_20200101_%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
}

ZVSyncFilePtr fileOf(int i, int side)
{
    auto file = std::make_shared<ZVSyncFile>();
    const QString uniPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/") + nameOf(i);
    const QString checksum = hashText(uniPath);
    file->setTexts(uniPath,
                   side == 1 ? QStringLiteral("/home/user/.local/share/Tandemo/DeviceCache/Mac/Photo/ROOT__DIR/"
                                              "DCIM___Camera/") +
                                   nameOf(i)
                             : QString(),
                   checksum, hashText(checksum));
    if (side == 2)
        file->setRemoteAbsPath(QStringLiteral("/storage/emulated/0/DCIM/Camera/") + nameOf(i));
    file->setType(ZVSyncFile::TypePhoto);
    file->setSize(2 * 1024 * 1024 + i);
    return file;
}

ZVSyncSessionPtr makeSession(int photos)
{
    auto session = std::make_shared<ZVSyncSession>();
    session->setStartTime(QDateTime::fromMSecsSinceEpoch(1760000000123, QTimeZone::utc()));
    for (int i = 0; i < photos; ++i) {
        const QString key = ZVSyncFile::lowerUniPathForUniPath(QStringLiteral("/ROOT__DIR/DCIM/Camera/") + nameOf(i));
        session->filesDict1AfterSync()->insert(key, fileOf(i, 1));
        session->filesDict2AfterSync()->insert(key, fileOf(i, 2));
    }
    return session;
}

std::vector<double> g_writes;
std::vector<double> g_reads;
std::vector<double> g_writeCpu;
std::vector<double> g_readCpu;
qsizetype g_bytes = 0;

void BM_SyncRecordWriteAndRead(benchmark::State &state)
{
    const ZVSyncSessionPtr session = makeSession(photoCount());
    QByteArray record;
    for (auto _ : state) {
        // The record's buffer is kept from round to round: what is timed is
        // making the bytes, not growing a buffer for them.
        record.truncate(0);
        QElapsedTimer timer;
        double cpu = benchsupport::threadCpuMs();
        timer.start();
        const bool written = session->writeArchiveTo([&record](QByteArrayView bytes) {
            record.append(bytes);
            return true;
        });
        g_writes.push_back(double(timer.nsecsElapsed()) / 1e9);
        g_writeCpu.push_back((benchsupport::threadCpuMs() - cpu) / 1e3);
        cpu = benchsupport::threadCpuMs();
        timer.restart();
        const ZVSyncSessionPtr read = ZVSyncSession::sessionWithArchivedData(record);
        g_reads.push_back(double(timer.nsecsElapsed()) / 1e9);
        g_readCpu.push_back((benchsupport::threadCpuMs() - cpu) / 1e3);
        state.SetIterationTime(g_writes.back() + g_reads.back());
        if (!written || !read || read->filesDict1AfterSync()->size() != photoCount() ||
            read->filesDict2AfterSync()->size() != photoCount()) {
            state.SkipWithError("the record did not read back whole");
            break;
        }
        g_bytes = record.size();
    }
}
BENCHMARK(BM_SyncRecordWriteAndRead)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

void print(const char *label, const std::vector<double> &seconds, const std::vector<double> &cpu, const char *goal)
{
    if (seconds.empty())
        return;
    std::printf("%s: median %.3f s (%.3f-%.3f) over %zu rounds (goal %s), processor time median %.3f s\n", label,
                benchsupport::median(seconds), *std::min_element(seconds.begin(), seconds.end()),
                *std::max_element(seconds.begin(), seconds.end()), seconds.size(), goal, benchsupport::median(cpu));
}

} // namespace

int main(int argc, char **argv)
{
    benchsupport::runBenchmarksInPrivateHome(argc, argv);
    std::printf("record of %d photos on each side, %.1f MiB\n", photoCount(), double(g_bytes) / 1048576.0);
    print("write", g_writes, g_writeCpu, "< 0.25 s");
    print("read", g_reads, g_readCpu, "< 0.4 s");
    return 0;
}
