// Cost of one log line: a line below the minimum level (no lock, no
// formatting), a written line (open, append, close), and written lines from
// several threads at once.
#include "Utils/ZVLogger.h"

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
    benchmark::Shutdown();
    return 0;
}
