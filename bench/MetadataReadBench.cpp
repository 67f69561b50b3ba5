// What reading a phone's metadata.json costs in memory: peak resident memory
// of the stream reader for 100,000 and 1,000,000 photo entries, against the
// whole-document parse it replaced (100,000 entries only: a million take
// gigabytes that way). Each run starts from a reset peak, so a figure is the
// read's own; the files are written in a temporary folder first. Every entry
// has its own update time, so no two values are alike (the worst case).
// Beside them, the time of one record write on a phone with 1,000, 10,000
// and 100,000 records, which should not grow with the records.
#include "BenchProcess.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>

namespace {

QTemporaryDir *g_folder = nullptr;

// The phone folder whose metadata.json holds this many entries, written once.
QString phoneWithEntries(qint64 entries)
{
    static std::map<qint64, QString> written;
    auto found = written.find(entries);
    if (found != written.end())
        return found->second;
    const QString folder = g_folder->filePath(QString::number(entries));
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + ZVPhoneFolder::MetaDataFileName);
    file.open(QIODevice::WriteOnly);
    file.write("{\n");
    for (qint64 i = 0; i < entries; ++i) {
        file.write("    \"DCIM/Camera/IMG_" + QByteArray::number(i).rightJustified(7, '0') +
                   ".jpg\": {\n        \"orientation\": " + QByteArray::number((i % 4) * 90) +
                   ",\n        \"star\": " + (i % 7 == 0 ? "true" : "false") + ",\n        \"updateTime\": " +
                   QByteArray::number(1500000000 + i) + "\n    }" + (i + 1 < entries ? ",\n" : "\n"));
    }
    file.write("}\n");
    file.close();
    written.emplace(entries, folder);
    return folder;
}

// Lowers the peak to what is resident now (Linux 4.0 and later), after
// handing memory freed by an earlier run back, so that run's heap does not
// hide this one's growth.
void resetPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

template <class Read>
void measurePeak(benchmark::State &state, Read read)
{
    const QString folder = phoneWithEntries(state.range(0));
    qint64 resident = 0;
    qint64 peak = 0;
    qsizetype answered = 0;
    for (auto _ : state) {
        resetPeak();
        resident = benchsupport::statusFigure("VmRSS:");
        answered = read(folder);
        peak = benchsupport::statusFigure("VmHWM:");
    }
    state.counters["entries"] = double(answered);
    state.counters["peak_MiB"] = double(peak - resident) / 1024.0;
    state.counters["file_MiB"] =
        double(QFileInfo(folder + QLatin1Char('/') + ZVPhoneFolder::MetaDataFileName).size()) / (1024.0 * 1024.0);
}

void BM_StreamRead(benchmark::State &state)
{
    measurePeak(state, [](const QString &folder) { return ZVPhoneFolder(folder).metaData().size(); });
}
BENCHMARK(BM_StreamRead)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The reader this replaced: the whole document as a JSON tree, turned into
// the same map.
void BM_WholeDocumentParse(benchmark::State &state)
{
    measurePeak(state, [](const QString &folder) {
        const QVariantMap raw = ZVPhoneFolder::readJson(folder + QLatin1Char('/') + ZVPhoneFolder::MetaDataFileName);
        QMap<QString, QVariantMap> result;
        for (auto it = raw.begin(); it != raw.end(); ++it)
            result.insert(it.key(), it.value().toMap());
        return result.size();
    });
}
BENCHMARK(BM_WholeDocumentParse)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// What one star and rotation write costs on a phone that already holds
// this many records: one line appended to the journal and flushed, the fold
// into metadata.json (when the journal outgrows it) spread over the writes
// that filled it. The figure should not grow with the records.
void BM_RecordWrite(benchmark::State &state)
{
    const qint64 entries = state.range(0);
    const QString folder = g_folder->filePath(QStringLiteral("writes-") + QString::number(entries));
    QDir().mkpath(folder);
    QFile::remove(folder + QLatin1Char('/') + ZVPhoneFolder::MetaDataFileName);
    QFile::copy(phoneWithEntries(entries) + QLatin1Char('/') + ZVPhoneFolder::MetaDataFileName,
                folder + QLatin1Char('/') + ZVPhoneFolder::MetaDataFileName);
    // Measured as on a phone whose file was written a while ago: within a
    // second of a write by someone else every read compares the file's text.
    const QByteArray file = QFile::encodeName(folder + QLatin1Char('/') + ZVPhoneFolder::MetaDataFileName);
    while (!platform::FileStamp::ofPath(file)->settledAt(platform::FileStamp::nowNs()))
        QThread::msleep(50);
    ZVPhoneMetaData records(folder);
    records.read();
    qint64 i = 0;
    for (auto _ : state) {
        const QString key = QStringLiteral("DCIM/Camera/IMG_") +
                            QString::number(i % entries).rightJustified(7, QLatin1Char('0')) + QStringLiteral(".jpg");
        if (!records.update({{key, {{QStringLiteral("star"), i % 2 == 0}, {QStringLiteral("updateTime"), i}}}}, {}))
            state.SkipWithError("the write failed");
        ++i;
    }
    state.counters["records"] = double(entries);
}
BENCHMARK(BM_RecordWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tandemo-bench-XXXXXX"));
    g_folder = &folder;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
