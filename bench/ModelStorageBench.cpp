// Speed of the record store: 100,000 photo metadata records written with one
// batch insert and read back with one select by condition, plus single-record
// lookups by condition on the full table. Each figure is printed as records
// (or lookups) per second of wall-clock time, file writes included.

#include "ZVDBModelConvertor/ZVDBModelConvertor.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
constexpr int RecordCount = 100000;
constexpr int LookupsPerIteration = 200;
} // namespace

// The shape of a photo's sync metadata: path key, hash, star, rotation, times.
class BenchPhotoMetaData : public ZVBaseModel
{
    Q_OBJECT
    Q_PROPERTY(QString uniPath MEMBER uniPath)
    Q_PROPERTY(QString fileHash MEMBER fileHash)
    Q_PROPERTY(std::optional<qint64> star MEMBER star)
    Q_PROPERTY(int rotation MEMBER rotation)
    Q_PROPERTY(QDateTime updateTime MEMBER updateTime)
    Q_PROPERTY(qint64 fileSize MEMBER fileSize)
    Q_PROPERTY(QString albumKey MEMBER albumKey)
public:
    Q_INVOKABLE explicit BenchPhotoMetaData(QObject *parent = nullptr) : ZVBaseModel(parent) {}

    QString uniPath;
    QString fileHash;
    std::optional<qint64> star;
    int rotation = 0;
    QDateTime updateTime;
    qint64 fileSize = 0;
    QString albumKey;
};

namespace {

QList<std::shared_ptr<BenchPhotoMetaData>> makeRecords()
{
    QList<std::shared_ptr<BenchPhotoMetaData>> records;
    records.reserve(RecordCount);
    const qint64 base = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    for (int i = 0; i < RecordCount; ++i) {
        auto r = std::make_shared<BenchPhotoMetaData>();
        r->uniPath = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
        r->fileHash = QStringLiteral("%1").arg(quint64(i) * 2654435761u, 32, 16, QLatin1Char('0')).toUpper();
        r->star = i % 5;
        r->rotation = (i % 4) * 90;
        r->updateTime = QDateTime::fromMSecsSinceEpoch(base + qint64(i) * 1337, Qt::UTC);
        r->fileSize = 1000000 + i;
        r->albumKey = QStringLiteral("/ROOT__DIR/DCIM/Camera");
        records.append(std::move(r));
    }
    return records;
}

void BM_BatchInsert(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        ZVDBModelConvertor convertor(dir.filePath(QStringLiteral("metaDatas.db")));
        convertor.zvdb_createTableWithModelClass(&BenchPhotoMetaData::staticMetaObject);
        const auto records = makeRecords();
        state.ResumeTiming();
        if (!convertor.zvdb_batchInsertModels(records))
            state.SkipWithError("batch insert failed");
        state.PauseTiming(); // closing and removing the file is not measured
        convertor.closeDB();
        state.ResumeTiming();
    }
    state.counters["records_per_second"] =
        benchmark::Counter(RecordCount, benchmark::Counter::kIsIterationInvariantRate);
}

// One file with the records, shared by the read benchmarks.
ZVDBModelConvertor &filledConvertor()
{
    static QTemporaryDir dir;
    static ZVDBModelConvertor convertor(dir.filePath(QStringLiteral("metaDatas.db")));
    static const bool filled = [] {
        convertor.zvdb_createTableWithModelClass(&BenchPhotoMetaData::staticMetaObject);
        return convertor.zvdb_batchInsertModels(makeRecords());
    }();
    (void)filled;
    return convertor;
}

void BM_SelectByCondition(benchmark::State &state)
{
    ZVDBModelConvertor &convertor = filledConvertor();
    const ZVDBCondition where(QStringLiteral("albumKey = ? and fileSize >= ?"),
                              {QStringLiteral("/ROOT__DIR/DCIM/Camera"), 0});
    for (auto _ : state) {
        const auto rows = convertor.selectModels<BenchPhotoMetaData>(where);
        if (!rows || rows->size() != RecordCount)
            state.SkipWithError("select did not read every record");
        benchmark::DoNotOptimize(rows);
    }
    state.counters["records_per_second"] =
        benchmark::Counter(RecordCount, benchmark::Counter::kIsIterationInvariantRate);
}

// How a sync device finds one photo's record: "uniPath = ?" on the whole
// table. The mapper makes no index; with state.range(0) the caller adds one.
void BM_LookupOneByCondition(benchmark::State &state)
{
    ZVDBModelConvertor &convertor = filledConvertor();
    convertor.executeSQLs(state.range(0) ? QStringLiteral("create index if not exists byPath on "
                                                          "BenchPhotoMetaData (uniPath)")
                                         : QStringLiteral("drop index if exists byPath"));
    int i = 0;
    for (auto _ : state) {
        for (int n = 0; n < LookupsPerIteration; ++n, i = (i + 7919) % RecordCount) {
            const QString path = QStringLiteral("/ROOT__DIR/DCIM/Camera/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
            const auto rows = convertor.selectModels<BenchPhotoMetaData>({QStringLiteral("uniPath = ?"), {path}});
            if (!rows || rows->size() != 1)
                state.SkipWithError("lookup did not find its record");
        }
    }
    state.counters["lookups_per_second"] =
        benchmark::Counter(LookupsPerIteration, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_BatchInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SelectByCondition)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LookupOneByCondition)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("index")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

BENCHMARK_MAIN();

#include "ModelStorageBench.moc"
