// The notes page's note list with 10,000 notes: the real pane (900×640
// offscreen) loads them into the all list (store order) and into the
// scheduled list (sorted by due date and cut into date groups), until the
// first screen is laid out and painted; then scroll steps of 40 points with
// painting through both lists. Goals: the first screen under 0.5 s, a scroll
// step under 16 ms.
#include "BenchProcess.h"
#include "views/QNLeftOutlineViewCellItem.h"
#include "views/QNRightView.h"
#include "views/QNTableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kNotes = 10000;
std::vector<double> g_firstScreenAll;
std::vector<double> g_firstScreenScheduled;
std::vector<double> g_scrollStep;

QList<QuipnoteModelPtr> notes()
{
    QRandomGenerator random(50);
    const double now = double(QDateTime::currentSecsSinceEpoch());
    QList<QuipnoteModelPtr> list;
    for (int i = 0; i < kNotes; ++i) {
        auto note = std::make_shared<QuipnoteModel>();
        note->setAutoincrement_id(i + 1);
        QString text = QStringLiteral("Note %1: call about the %2").arg(i).arg(random.bounded(1000));
        if (i % 7 == 0)
            text += QStringLiteral("\nsecond line");
        note->setText(text);
        note->setColor_tag(1 + i % 5);
        note->setIs_completed(i % 11 == 0);
        // Due dates from a month ago to a year ahead, some with a reminder.
        note->setDue_time(now + double(qint64(random.bounded(400)) - 30) * 86400 + random.bounded(86400));
        if (i % 3 == 0)
            note->setReminder_time(note->due_time());
        list.append(note);
    }
    return list;
}

double showList(QNRightView &pane, const QList<QuipnoteModelPtr> &list, qint64 identifier)
{
    QElapsedTimer timer;
    timer.start();
    pane.reloadWithModelsAndLeftSelectedItem(list, QNLeftOutlineViewCellItem::itemWithIdentifier(identifier));
    QApplication::processEvents();
    pane.repaint();
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_FirstScreen(benchmark::State &state)
{
    const qint64 identifier = state.range(0);
    QNRightView pane;
    pane.resize(900, 640);
    pane.show();
    QApplication::processEvents();
    const QList<QuipnoteModelPtr> list = notes();
    for (auto _ : state) {
        const double seconds = showList(pane, list, identifier);
        (identifier == 7 ? g_firstScreenScheduled : g_firstScreenAll).push_back(seconds);
    }
    state.counters["rows"] = pane.tableView()->numberOfRows();
    state.counters["rowsInView"] = double(pane.tableView()->rowsInView().size());
}
BENCHMARK(BM_FirstScreen)->Arg(1)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(7);

void BM_ScrollStep(benchmark::State &state)
{
    const qint64 identifier = state.range(0);
    QNRightView pane;
    pane.resize(900, 640);
    pane.show();
    QApplication::processEvents();
    showList(pane, notes(), identifier);
    QScrollBar *bar = pane.tableView()->verticalScrollBar();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() + 40 >= bar->maximum() ? 0 : bar->value() + 40);
        pane.repaint();
        g_scrollStep.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["liveRows"] = double(pane.tableView()->rowsInView().size());
}
BENCHMARK(BM_ScrollStep)->Arg(1)->Arg(7)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    benchsupport::runBenchmarksOffscreen(argc, argv);
    std::printf("first screen of %d notes: all list median %.3f s, scheduled list median %.3f s (goal < 0.5 s)\n",
                kNotes, benchsupport::median(g_firstScreenAll), benchsupport::median(g_firstScreenScheduled));
    std::printf("scroll step of 40 points with painting: median %.2f ms, slowest %.2f ms (goal < 16 ms)\n",
                benchsupport::median(g_scrollStep),
                g_scrollStep.empty() ? 0.0 : *std::max_element(g_scrollStep.begin(), g_scrollStep.end()));
    return 0;
}
