// Cost of one log line: a line below the minimum level (no lock, no
// formatting), a written line (open, append, close), and written lines from
// several threads at once; then the local time a line needs, read the way the
// C library does it (the zone file examined at every call) and through the
// cached zone, printed as a share of a written line.
#include "PerCallTiming.h"
#include "Utils/ZVLogger.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iostream>

namespace {

// Lines also go to standard output; keep the benchmark's report readable.
struct QuietLogger
{
    QuietLogger()
    {
        std::fflush(stdout);
        if (!std::freopen("/dev/null", "w", stdout))
            std::perror("freopen");
        ZVLogger::setMinimumLogLevel(QStringLiteral("INFORMATION"));
        ZVLogger::setFilenameAtFolderPath(QStringLiteral("bench.log"), dir.path());
    }
    QTemporaryDir dir;
};

QuietLogger &quietLogger()
{
    static QuietLogger logger;
    return logger;
}

void BM_FilteredLine(benchmark::State &state)
{
    quietLogger();
    const QString message = QStringLiteral("not written");
    for (auto _ : state)
        benchmark::DoNotOptimize(ZVLogger::debug(message));
}
BENCHMARK(BM_FilteredLine);

void BM_WrittenLine(benchmark::State &state)
{
    quietLogger();
    const QString message = QStringLiteral("a line of ordinary length with a number %1").arg(42);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZVLogger::information(message));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WrittenLine)->Threads(1)->Threads(4);

// The local time of a line as it was read before: two conversions through
// the C library (time stamp and roll check), each examining the zone file.
void BM_LocalTimeThroughTheCLibrary(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        benchmark::DoNotOptimize(QDateTime::currentDateTime().date().day());
    }
}
BENCHMARK(BM_LocalTimeThroughTheCLibrary);

// The local time of a line now: one reading through the cached zone.
void BM_LocalTimeThroughTheCachedZone(benchmark::State &state)
{
    for (auto _ : state) {
        const QDateTime now = platform::Clock::now();
        benchmark::DoNotOptimize(now.date().day());
        benchmark::DoNotOptimize(now.time().msec());
    }
}
BENCHMARK(BM_LocalTimeThroughTheCachedZone);

void printLocalTimeShare()
{
    quietLogger();
    const QString message = QStringLiteral("a line of ordinary length with a number %1").arg(42);
    const double line = benchsupport::nanosecondsPerCall([&] { ZVLogger::information(message); });
    const double before = benchsupport::nanosecondsPerCall([] {
        benchmark::DoNotOptimize(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        benchmark::DoNotOptimize(QDateTime::currentDateTime().date().day());
    });
    const double after =
        benchsupport::nanosecondsPerCall([] { benchmark::DoNotOptimize(platform::Clock::now().date().day()); });
    std::fprintf(stderr,
                 "\nLocal time per written line (%.0f ns a line now):\n"
                 "  before, through the C library: %.0f ns (%.0f%% of a line as it was, %.0f ns)\n"
                 "  now, through the cached zone:  %.0f ns (%.0f%% of a line)\n",
                 line, before, 100.0 * before / (line - after + before), line - after + before, after,
                 100.0 * after / line);
}

} // namespace

// The report goes to standard error, as standard output carries the lines.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    quietLogger();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printLocalTimeShare();
    benchmark::Shutdown();
    return 0;
}
