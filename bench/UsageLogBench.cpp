// What recording costs the caller: a counting line goes to the in-memory
// buffer (a file write only every 64 K characters), a day total to a table in
// memory, and an event record to the list kept in memory (the file is written
// on a background queue). Then the time a counting line needs, read as it was
// (a local-time conversion through the C library, which examines the zone file
// at every call) and as it is now (seconds since 1970, no conversion), printed
// as a share of a line. Runs in a temporary home, so no real statistics are
// touched.
#include "PerCallTiming.h"
#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "platform/Clock.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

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

// Argument: records waiting in the event list when the log first reads it.
void BM_EventRecord(benchmark::State &state)
{
    FRLog log;
    QVariantList waiting;
    for (int i = 0; i < state.range(0); ++i)
        waiting.append(QVariantMap{{QStringLiteral("event_id"), QStringLiteral("A4000%1").arg(i)},
                                   {QStringLiteral("timestamp"), qint64(i)}});
    platform::PropertyList::writeFile(waiting, log.eventsFilePath());
    for (auto _ : state)
        log.logEventEventData(QStringLiteral("A400001"), {{QStringLiteral("page"), QStringLiteral("photos")}});
    log.waitForEventListWrites();
}
BENCHMARK(BM_EventRecord)->Arg(0)->Arg(250)->Arg(499)->Arg(60000);

// The seconds of a counting line as they were read: through local time.
void BM_LineSecondsThroughLocalTime(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QDateTime::currentDateTime().toSecsSinceEpoch());
}
BENCHMARK(BM_LineSecondsThroughLocalTime);

// The seconds of a counting line now: the instant alone.
void BM_LineSecondsSince1970(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::Clock::currentMSecsSinceEpoch() / 1000);
}
BENCHMARK(BM_LineSecondsSince1970);

void printTimeShare()
{
    FRLog &log = benchLog();
    const QVariantMap data{{QStringLiteral("count"), 3}};
    const double line = benchsupport::nanosecondsPerCall([&] {
        log.logTagSubTagDataActionNumberType(QStringLiteral("BUTTON_EVENT"), QStringLiteral("Sync"), data,
                                             QStringLiteral("click:"), {}, 0);
    });
    const double before = benchsupport::nanosecondsPerCall(
        [] { benchmark::DoNotOptimize(QDateTime::currentDateTime().toSecsSinceEpoch()); });
    const double after = benchsupport::nanosecondsPerCall(
        [] { benchmark::DoNotOptimize(platform::Clock::currentMSecsSinceEpoch() / 1000); });
    const double lineBefore = line - after + before;
    std::printf("\nTime of a counting line (%.0f ns a line now):\n"
                "  before, through local time:   %.0f ns (%.0f%% of a line as it was, %.0f ns)\n"
                "  now, seconds since 1970:      %.0f ns (%.0f%% of a line)\n",
                line, before, 100.0 * before / lineBefore, lineBefore, after, 100.0 * after / line);
}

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
    printTimeShare();
    benchmark::Shutdown();
    return 0;
}
