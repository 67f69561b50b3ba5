// What recording costs the caller: a counting line goes to the in-memory
// buffer (a file write only every 64 K characters), a day total to a table in
// memory, and an event record rewrites the event list file, whose size grows
// to 500 records. Runs in a temporary home, so no real statistics are touched.
#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

FRLog &benchLog()
{
    static FRLog log;
    return log;
}

void BM_CountingLine(benchmark::State &state)
{
    FRLog &log = benchLog();
    const QVariantMap data{{QStringLiteral("count"), 3}};
    for (auto _ : state)
        log.logTagSubTagDataActionNumberType(QStringLiteral("BUTTON_EVENT"), QStringLiteral("Sync"), data,
                                             QStringLiteral("click:"), {}, 0);
}
BENCHMARK(BM_CountingLine);

void BM_AccumulatedTotal(benchmark::State &state)
{
    FRLog &log = benchLog();
    for (auto _ : state)
        log.logTagSubTagDataActionNumberType(QStringLiteral("FILES"), QStringLiteral("Export"), {}, {}, 1, 1);
}
BENCHMARK(BM_AccumulatedTotal);

// Argument: records already waiting in the event list.
void BM_EventRecord(benchmark::State &state)
{
    FRLog &log = benchLog();
    QVariantList waiting;
    for (int i = 0; i < state.range(0); ++i)
        waiting.append(QVariantMap{{QStringLiteral("event_id"), QStringLiteral("A4000%1").arg(i)},
                                   {QStringLiteral("timestamp"), qint64(i)}});
    for (auto _ : state) {
        state.PauseTiming();
        platform::PropertyList::writeFile(waiting, log.eventsFilePath());
        state.ResumeTiming();
        log.logEventEventData(QStringLiteral("A400001"), {{QStringLiteral("page"), QStringLiteral("photos")}});
    }
}
BENCHMARK(BM_EventRecord)->Arg(0)->Arg(250)->Arg(499);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tandemo-bench-XXXXXX"));
    const QByteArray h = home.path().toUtf8();
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    QCoreApplication app(argc, argv);
    // The records would otherwise be printed line by line.
    ZVLogger::setMinimumLogLevel(QStringLiteral("error"));
    FRLog::setInfoValueOverride(QStringLiteral("FRFeedbackURL"), QStringLiteral("http://127.0.0.1:9/feedback/"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
