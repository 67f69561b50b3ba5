// Speed of the record store: 100,000 photo metadata records written with one
// batch insert and read back with one select by condition, plus single-record
// lookups by condition on the full table. Each figure is printed as records
// (or lookups) per second of wall-clock time, file writes included.
//
// The batch insert is also measured against two writers of raw SQLite that
// store the same rows: the same table, one transaction, one prepared
// statement, the same column values (texts as UTF-8, number objects as text,
// dates as seconds, a new upper-case identity per row). The lean writer binds
// plain rows whose values were made before its clock starts, so it times
// SQLite alone: the baseline, against which the mapper's goal is at least
// 0.5. The second writer converts the same Qt records inside its clock, as a
// caller without the mapper would. The three alternate, the medians of the
// rounds are compared, and both ratios are printed at the end. On a loaded
// machine the wall-clock figures swing; the ratios of the medians of the
// thread's CPU time are printed beside them.

#include "ZVDBModelConvertor/ZVDBModelConvertor.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {
constexpr int RecordCount = 100000;
constexpr int LookupsPerIteration = 200;
constexpr int InsertRounds = 7;
double lastLeanRatio = 0;
double lastLeanCpuRatio = 0;
double lastInsertRatio = 0;
double lastInsertCpuRatio = 0;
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
        // Only the insert is timed: making the records, closing the file and
        // destroying the records and the folder are the caller's work.
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        auto convertor = std::make_unique<ZVDBModelConvertor>(dir->filePath(QStringLiteral("metaDatas.db")));
        convertor->zvdb_createTableWithModelClass(&BenchPhotoMetaData::staticMetaObject);
        auto records = makeRecords();
        state.ResumeTiming();
        if (!convertor->zvdb_batchInsertModels(records))
            state.SkipWithError("batch insert failed");
        state.PauseTiming();
        convertor.reset();
        records.clear();
        dir.reset();
        state.ResumeTiming();
    }
    state.counters["records_per_second"] =
        benchmark::Counter(RecordCount, benchmark::Counter::kIsIterationInvariantRate);
}

// A digest of the stored rows in insertion order, identities by their form
// only (they are new on every run).
QByteArray tableDigest(sqlite3 *db)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db,
                       "select uniPath, fileHash, star, typeof(star), rotation, updateTime, fileSize, albumKey, "
                       "length(local_uuid), upper(local_uuid) = local_uuid from BenchPhotoMetaData "
                       "order by autoincrement_id",
                       -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto *text = sqlite3_column_text(statement, i);
            hash.addData(QByteArrayView(text, sqlite3_column_bytes(statement, i)));
            hash.addData("|");
        }
    }
    sqlite3_finalize(statement);
    return hash.result();
}

QByteArray digestOfFile(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const QByteArray digest = tableDigest(db);
    sqlite3_close(db);
    return digest;
}

// Wall-clock and thread CPU seconds of one run; negative when it failed.
struct Timing
{
    double wall = -1;
    double cpu = -1;
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class Stopwatch
{
public:
    Stopwatch() : m_cpu(threadCpuSeconds()) { m_wall.start(); }
    Timing result(bool ok) const
    {
        return ok ? Timing{double(m_wall.nsecsElapsed()) / 1e9, threadCpuSeconds() - m_cpu} : Timing{};
    }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One row as the SQLite writers bind it: every value in its stored form.
struct PlainRow
{
    QByteArray uniPath;
    QByteArray fileHash;
    QByteArray star;
    qint64 rotation = 0;
    double updateTime = 0;
    qint64 fileSize = 0;
    QByteArray albumKey;
    QByteArray identity;
};

PlainRow plainRow(const BenchPhotoMetaData &r)
{
    return PlainRow{r.uniPath.toUtf8(),
                    r.fileHash.toUtf8(),
                    QByteArray::number(*r.star),
                    r.rotation,
                    double(r.updateTime.toMSecsSinceEpoch()) / 1000.0,
                    r.fileSize,
                    r.albumKey.toUtf8(),
                    QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper()};
}

// Writes the rows rowAt(0) … rowAt(count - 1) with the SQLite C interface,
// timed from the start of the transaction to its commit.
template <typename RowAt>
Timing sqliteInsert(const QString &path, qsizetype count, RowAt rowAt)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const QByteArray create = ZVDBModelConvertor::createTableStatement(&BenchPhotoMetaData::staticMetaObject,
                                                                       QStringLiteral("BenchPhotoMetaData"))
                                  .toUtf8();
    sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
    const Stopwatch stopwatch;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO BenchPhotoMetaData (uniPath,fileHash,star,rotation,updateTime,fileSize,albumKey,"
                       "local_uuid) VALUES(?,?,?,?,?,?,?,?)",
                       -1, &insert, nullptr);
    const auto bindText = [insert](int index, const QByteArray &text) {
        sqlite3_bind_text(insert, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    };
    bool ok = true;
    for (qsizetype i = 0; i < count; ++i) {
        const auto &row = rowAt(i);
        bindText(1, row.uniPath);
        bindText(2, row.fileHash);
        bindText(3, row.star);
        sqlite3_bind_int64(insert, 4, row.rotation);
        sqlite3_bind_double(insert, 5, row.updateTime);
        sqlite3_bind_int64(insert, 6, row.fileSize);
        bindText(7, row.albumKey);
        bindText(8, row.identity);
        ok = sqlite3_step(insert) == SQLITE_DONE && ok;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    const Timing timing = stopwatch.result(ok);
    sqlite3_close(db);
    return timing;
}

// The Qt records converted to rows inside the clock, as a caller without the
// mapper would.
Timing rawInsert(const QString &path, const QList<std::shared_ptr<BenchPhotoMetaData>> &records)
{
    return sqliteInsert(path, records.size(), [&](qsizetype i) { return plainRow(*records.at(i)); });
}

// The lean writer: rows made before its clock starts; SQLite alone is timed.
Timing leanInsert(const QString &path, const std::vector<PlainRow> &rows)
{
    return sqliteInsert(path, qsizetype(rows.size()), [&](qsizetype i) -> const PlainRow & { return rows[size_t(i)]; });
}

std::vector<PlainRow> plainRows(const QList<std::shared_ptr<BenchPhotoMetaData>> &records)
{
    std::vector<PlainRow> rows;
    rows.reserve(size_t(records.size()));
    for (const auto &r : records)
        rows.push_back(plainRow(*r));
    return rows;
}

Timing mapperInsert(const QString &path, const QList<std::shared_ptr<BenchPhotoMetaData>> &records)
{
    ZVDBModelConvertor convertor(path);
    convertor.zvdb_createTableWithModelClass(&BenchPhotoMetaData::staticMetaObject);
    const Stopwatch stopwatch;
    const bool ok = convertor.zvdb_batchInsertModels(records);
    return stopwatch.result(ok);
}

void BM_BatchInsertAgainstRawSQLite(benchmark::State &state)
{
    const auto records = makeRecords();
    for (auto _ : state) {
        std::vector<double> leanWall, leanCpu, rawWall, rawCpu, mapperWall, mapperCpu;
        for (int round = 0; round < InsertRounds; ++round) {
            QTemporaryDir dir;
            const QString leanPath = dir.filePath(QStringLiteral("lean.db"));
            const QString rawPath = dir.filePath(QStringLiteral("raw.db"));
            const QString mapperPath = dir.filePath(QStringLiteral("mapper.db"));
            const Timing lean = leanInsert(leanPath, plainRows(records));
            const Timing raw = rawInsert(rawPath, records);
            const Timing mapper = mapperInsert(mapperPath, records);
            if (lean.wall < 0 || raw.wall < 0 || mapper.wall < 0) {
                state.SkipWithError("an insert failed");
                return;
            }
            if (round == 0) {
                const QByteArray stored = digestOfFile(mapperPath);
                if (digestOfFile(rawPath) != stored || digestOfFile(leanPath) != stored) {
                    state.SkipWithError("the mapper and raw SQLite stored different rows");
                    return;
                }
            }
            leanWall.push_back(lean.wall);
            leanCpu.push_back(lean.cpu);
            rawWall.push_back(raw.wall);
            rawCpu.push_back(raw.cpu);
            mapperWall.push_back(mapper.wall);
            mapperCpu.push_back(mapper.cpu);
        }
        const double leanMedian = median(leanWall);
        const double rawMedian = median(rawWall);
        const double mapperMedian = median(mapperWall);
        state.SetIterationTime(mapperMedian);
        state.counters["mapper_records_per_second"] = RecordCount / mapperMedian;
        state.counters["lean_records_per_second"] = RecordCount / leanMedian;
        state.counters["raw_records_per_second"] = RecordCount / rawMedian;
        lastLeanRatio = leanMedian / mapperMedian;
        lastLeanCpuRatio = median(leanCpu) / median(mapperCpu);
        lastInsertRatio = rawMedian / mapperMedian;
        lastInsertCpuRatio = median(rawCpu) / median(mapperCpu);
        state.counters["ratio_to_lean"] = lastLeanRatio;
        state.counters["ratio_to_raw"] = lastInsertRatio;
        state.counters["cpu_ratio_to_lean"] = lastLeanCpuRatio;
        state.counters["cpu_ratio_to_raw"] = lastInsertCpuRatio;
    }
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
BENCHMARK(BM_BatchInsertAgainstRawSQLite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectByCondition)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LookupOneByCondition)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("index")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (lastLeanRatio > 0) {
        std::printf("batch insert of %d records: mapper speed / lean SQLite writer speed = %.3f (goal >= 0.5); "
                    "by thread CPU time %.3f\n",
                    RecordCount, lastLeanRatio, lastLeanCpuRatio);
        std::printf("batch insert of %d records: mapper speed / raw SQLite from the same Qt records = %.3f; "
                    "by thread CPU time %.3f\n",
                    RecordCount, lastInsertRatio, lastInsertCpuRatio);
    }
    return 0;
}

#include "ModelStorageBench.moc"
