// The clipboard page holds the phone's whole clipboard history. This reloads
// the real page (800×600 offscreen) with a history of 1,000 entries of up to
// 1,000 characters (mixed lengths, some with line breaks, some cut from
// longer texts), spread over every date group, and times the reload until
// the list is laid out (every bubble measured) and the visible bubbles are
// painted. Goal: under 0.3 s.
#include "media/clipboard/ZVClipboardController.h"

#include "BenchProcess.h"
#include "Views/IBCollectionView/IBCollectionView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kEntries = 1000;
std::vector<double> g_seconds;

QList<ZVClipboardPtr> history()
{
    QRandomGenerator random(45);
    const QStringList words = {
        QStringLiteral("phone"),   QStringLiteral("clipboard"), QStringLiteral("text"),
        QStringLiteral("a"),       QStringLiteral("meeting"),   QStringLiteral("https://example.org/x"),
        QStringLiteral("address"), QStringLiteral("42"),        QStringLiteral("tomorrow")};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QList<ZVClipboardPtr> entries;
    for (int i = 0; i < kEntries; ++i) {
        const int length = i % 10 == 0 ? 1200 : 1 + int(random.bounded(1000));
        QString text;
        while (text.size() < length) {
            text += words.at(random.bounded(qsizetype(words.size())));
            text += random.bounded(12) == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
        }
        auto entry = std::make_shared<ZVClipboard>();
        entry->setStringContent(text.left(length));
        // Newest first, reaching back about two months.
        entry->setMstimestamp(now - qint64(i) * 6 * 3600 * 1000);
        entries.append(entry);
    }
    return entries;
}

void BM_ReloadThousandEntries(benchmark::State &state)
{
    ZVClipboardController page;
    page.view()->resize(800, 600);
    page.view()->show();
    QApplication::processEvents();
    const QList<ZVClipboardPtr> entries = history();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        page.reloadClipboardViewWithItems(entries);
        QApplication::processEvents();
        g_seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["entries"] = page.totalItems();
    state.counters["sections"] = double(page.groupKeys().size());
    state.counters["contentHeight"] = page.clipboardView()->documentContentSizeWithoutExtensionHeight().height();
}
BENCHMARK(BM_ReloadThousandEntries)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

int main(int argc, char **argv)
{
    benchsupport::runBenchmarksOffscreen(argc, argv);
    if (!g_seconds.empty()) {
        std::sort(g_seconds.begin(), g_seconds.end());
        std::printf("reload of %d entries to the laid-out list: median %.3f s (min %.3f, max %.3f; goal < 0.3 s)\n",
                    kEntries, g_seconds[g_seconds.size() / 2], g_seconds.front(), g_seconds.back());
    }
    return 0;
}
