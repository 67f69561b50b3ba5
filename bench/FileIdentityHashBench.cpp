// File identity hashes read a file's attributes and its first 100 bytes only,
// so hashing a large video costs the same as hashing a small photo. Compare
// the times of the two sizes: they should be within a small factor.
#include "Categories/NSData+Gzip.h"
#include "Categories/NSFileManager+MD5.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString makeFile(const QTemporaryDir &dir, qint64 size)
{
    const QString path = dir.filePath(QStringLiteral("IMG_%1.JPG").arg(size));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const QByteArray block(1 << 20, 'x');
        for (qint64 written = 0; written < size; written += block.size())
            file.write(block.left(static_cast<qsizetype>(std::min<qint64>(block.size(), size - written))));
    }
    return path;
}

void BM_FullIdentityHash(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(NSFileManagerMD5::getMD5WithFilePath(path));
}
BENCHMARK(BM_FullIdentityHash)->Arg(4 << 10)->Arg(64 << 20);

void BM_GzipDeflateDayArchive(benchmark::State &state)
{
    const QByteArray line("com.orvello.tandemo,BUTTON_EVENT,Sync,,,1,1544688000,0\n");
    const QByteArray archive = line.repeated(static_cast<qsizetype>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(NSDataGzip::gzipDeflate(archive));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * archive.size());
}
BENCHMARK(BM_GzipDeflateDayArchive)->Arg(1000)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
