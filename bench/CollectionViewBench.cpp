// The photo pages show tens of thousands of photos in one grid. This lays out
// 100,000 items in 50 sections and scrolls through them the way a wheel or a
// dragged scroller does, with a page that dequeues its cells. It reports the
// time of one scroll step (display pass, pooling and painting the viewport)
// and the peak number of item views alive at once, which must stay near one
// screenful whatever the item count.
#include "BenchProcess.h"
#include "Views/IBCollectionView/IBCollectionItemView.h"
#include "Views/IBCollectionView/IBCollectionSectionView.h"
#include "Views/IBCollectionView/IBCollectionView.h"
#include "Views/IBCollectionView/IBCollectionViewDataSource.h"
#include "Views/IBCollectionView/IBCollectionViewDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr quint64 kSections = 50;
constexpr quint64 kItemsPerSection = 2000;

qint64 g_liveItemViews = 0;
qint64 g_peakItemViews = 0;

class CellView : public IBCollectionItemView
{
public:
    CellView()
    {
        ++g_liveItemViews;
        g_peakItemViews = std::max(g_peakItemViews, g_liveItemViews);
    }
    ~CellView() override { --g_liveItemViews; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), selected() ? QColor(0x54, 0x85, 0xf4) : QColor(0xee, 0xee, 0xee));
    }
};

class PhotoPage : public QObject, public IBCollectionViewDataSource, public IBCollectionViewDelegate
{
public:
    quint64 collectionViewItemCountSectionIndex(IBCollectionView *, qint64) override { return kItemsPerSection; }
    std::optional<quint64> collectionViewSectionCount(IBCollectionView *) override { return kSections; }
    IBCollectionItemView *collectionViewItemViewWithIndexSet(IBCollectionView *view, const IBSectionIndexSet &) override
    {
        auto *cell =
            qobject_cast<IBCollectionItemView *>(view->dequeueReusableViewWithIdentifier(QStringLiteral("itemview")));
        if (!cell) {
            cell = new CellView;
            cell->setReuseIdentifier(QStringLiteral("itemview"));
        }
        return cell;
    }
    IBCollectionSectionView *collectionViewSectionViewWithIndex(IBCollectionView *view, qint64) override
    {
        auto *section = qobject_cast<IBCollectionSectionView *>(
            view->dequeueReusableViewWithIdentifier(QStringLiteral("secitonview")));
        if (!section) {
            section = new IBCollectionSectionView;
            section->setReuseIdentifier(QStringLiteral("secitonview"));
        }
        return section;
    }
};

struct Grid
{
    PhotoPage page;
    IBCollectionView view;
    Grid()
    {
        view.resize(800, 600);
        view.registerClassForViewReuseIdentifier<IBCollectionItemView>(QStringLiteral("itemview"));
        view.registerClassForViewReuseIdentifier<IBCollectionSectionView>(QStringLiteral("secitonview"));
        view.setDataSource(&page);
        view.setDelegate(&page);
        view.show();
        QApplication::processEvents();
    }
};

void BM_ReloadAndLayOut100kItems(benchmark::State &state)
{
    Grid grid;
    for (auto _ : state) {
        grid.view.reloadData();
        QApplication::processEvents();
    }
    state.counters["sections"] = static_cast<double>(grid.view.sectionCount());
    state.counters["contentHeight"] = grid.view.verticalScrollBar()->maximum() + 600.0;
}
BENCHMARK(BM_ReloadAndLayOut100kItems)->Unit(benchmark::kMillisecond);

// One scroll step of the given size, wrapping around at the end.
void BM_ScrollStep(benchmark::State &state)
{
    Grid grid;
    grid.view.reloadData();
    g_peakItemViews = g_liveItemViews;
    QScrollBar *bar = grid.view.verticalScrollBar();
    const int step = static_cast<int>(state.range(0));
    qint64 steps = 0;
    for (auto _ : state) {
        const int next = bar->value() + step;
        bar->setValue(next > bar->maximum() ? 0 : next);
        QApplication::processEvents();
        ++steps;
    }
    state.counters["peakLiveItemViews"] = static_cast<double>(g_peakItemViews);
    state.counters["visibleItemViews"] = static_cast<double>(grid.view.visibleItemViews().size());
    state.counters["contentHeight"] = bar->maximum() + 600.0;
    state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_ScrollStep)->Arg(40)->Arg(600)->Arg(7919)->Unit(benchmark::kMicrosecond);

// The grid's own work of a scroll step (display pass and pooling), without painting.
void BM_DisplayPassOnly(benchmark::State &state)
{
    Grid grid;
    grid.view.reloadData();
    QScrollBar *bar = grid.view.verticalScrollBar();
    const int step = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const int next = bar->value() + step;
        bar->setValue(next > bar->maximum() ? 0 : next);
    }
    QApplication::processEvents();
}
BENCHMARK(BM_DisplayPassOnly)->Arg(40)->Arg(7919)->Unit(benchmark::kMicrosecond);

// A whole pass from top to bottom in wheel-sized steps: the peak number of
// item views alive over 100,000 items.
void BM_ScrollThroughEverything(benchmark::State &state)
{
    Grid grid;
    grid.view.reloadData();
    g_peakItemViews = g_liveItemViews;
    QScrollBar *bar = grid.view.verticalScrollBar();
    for (auto _ : state) {
        for (int y = 0; y <= bar->maximum(); y += 120) {
            bar->setValue(y);
            QApplication::processEvents();
        }
        bar->setValue(0);
    }
    state.counters["peakLiveItemViews"] = static_cast<double>(g_peakItemViews);
    state.counters["stepsPerPass"] = bar->maximum() / 120.0;
}
BENCHMARK(BM_ScrollThroughEverything)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    benchsupport::runBenchmarksOffscreen(argc, argv);
    return 0;
}
