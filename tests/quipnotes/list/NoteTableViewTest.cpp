// The note table as a row host: views only for the rows in view, reused by
// identifier as rows scroll by, heights asked once and again only where
// told, and presses told apart (content clicks, edge presses, modifiers).
#include "support/TestSupport.h"
#include "views/QNRightCellView.h"
#include "views/QNRightRowView.h"
#include "views/QNTableView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stands in for the notes page as the table's delegate. Counters move only where something is
// newly made or asked for, so the tests can tell a reused view from a new one and a repeated
// height question from a first one.
class CountingDelegate : public QNTableViewDelegate
{
public:
    explicit CountingDelegate(int rows) : rows(rows) {}
    int numberOfRowsInTableView(QNTableView *) override { return rows; }
    // A row without an entry in heights is 58 high. The call is counted and its row recorded, so a
    // test can check how many questions came and which rows they named.
    double tableViewHeightOfRow(QNTableView *, int row) override
    {
        ++heightCalls;
        heightRows.append(row);
        return heights.value(row, 58);
    }
    // Asks the table's pool first. A null answer, or a view of another type, leads to a new view
    // tagged with the identifier the next request will look for; rowViewsMade therefore counts
    // views built, not requests served.
    QNTableRowView *tableViewRowViewForRow(QNTableView *table, int) override
    {
        auto *view = qobject_cast<QNTableRowView *>(table->makeViewWithIdentifier(QStringLiteral("row")));
        if (!view) {
            view = new QNRightRowView();
            QNTableView::setReuseIdentifier(view, QStringLiteral("row"));
            ++rowViewsMade;
        }
        return view;
    }
    // Uses the same pool-first scheme as the row views, under its own identifier, so a cell is not
    // handed out where a row view is wanted.
    QWidget *tableViewViewForTableColumnRow(QNTableView *table, int row) override
    {
        auto *cell = qobject_cast<QNRightCellView *>(table->makeViewWithIdentifier(QStringLiteral("cell")));
        if (!cell) {
            cell = new QNRightCellView();
            QNTableView::setReuseIdentifier(cell, QStringLiteral("cell"));
            ++cellsMade;
        }
        // Set outside the branch above because a reused cell may still carry the row and note it
        // showed before. Without this, the scrolling test would find a cell with an old row
        // number.
        cell->setRow(row);
        auto item = std::make_shared<QNRightTableViewCellItem>();
        item->quipnote()->setText(QStringLiteral("note %1").arg(row));
        cell->setContentWithItemEditable(item, true);
        ++cellRequests;
        return cell;
    }
    // Keeps the rows of one callback together as one entry, so clicks.size() is the number of
    // callbacks and not the number of rows.
    void tableViewDidClickCellView(QNTableView *, const QList<int> &rows) override { clicks.append(rows); }
    void tableViewDidClickCellViewEdge(QNTableView *, const QList<int> &rows) override { edges.append(rows); }

    // Open to change, since the insert and remove test sets the new count itself before it tells
    // the table about the change.
    int rows;
    QHash<int, double> heights;
    int heightCalls = 0;
    QList<int> heightRows;
    int rowViewsMade = 0;
    int cellsMade = 0;
    int cellRequests = 0;
    QList<QList<int>> clicks;
    QList<QList<int>> edges;
};

// Starts each test from a shown, loaded table of 10000 rows, few of which fit in its 580 points of
// height.
class NoteTableViewTest : public ::testing::Test
{
protected:
    NoteTableViewTest() : delegate(10000)
    {
        table.setDelegate(&delegate);
        table.resize(600, 580);
        table.show();
        // HeightsAreAskedOnceAndAgainOnlyForTheRowsNamed reads heightCalls without clearing it
        // first, so extra height questions raised anywhere in this setup would show up there.
        table.reloadData();
    }
    // Detaches the delegate before the members go, so the table's own teardown has no delegate to
    // call.
    ~NoteTableViewTest() override { table.setDelegate(nullptr); }

    // Declared before the table and so destroyed after it; the pointer given to setDelegate stays
    // good for the table's whole life.
    CountingDelegate delegate;
    QNTableView table;
};

TEST_F(NoteTableViewTest, OnlyRowsInViewHoldViewsAndScrollingReusesThem)
{
    EXPECT_EQ(table.numberOfRows(), 10000);
    EXPECT_EQ(table.documentHeight(), 10000 * 58);
    // Whole rows that fit plus one cut row. A viewport 580 high gives 580 / 58 + 1 = 11, and the
    // checks below then take 10 or 11 rows.
    const int perScreen = table.viewport()->height() / 58 + 1;
    const int shown = int(table.rowsInView().size());
    EXPECT_GE(shown, perScreen - 1);
    EXPECT_LE(shown, perScreen);
    // The baseline for the reuse checks after scrolling.
    const int madeAtStart = delegate.cellsMade;
    EXPECT_LE(madeAtStart, shown);
    // A step of 203 is three and a half rows, so odd steps stop in the middle of a row. Rows can
    // then be cut at both the top and the bottom, which is why one more than perScreen is allowed
    // here.
    for (int step = 1; step <= 200; ++step) {
        table.verticalScrollBar()->setValue(step * 203);
        EXPECT_LE(table.rowsInView().size(), perScreen + 1);
    }
    // The loop passes 200 * 203 / 58 = 700 rows, yet at most two cells beyond the first screen may
    // be built.
    EXPECT_LE(delegate.cellsMade, madeAtStart + 2) << "cells leaving the view are reused for rows entering it";
    EXPECT_LE(delegate.rowViewsMade, madeAtStart + 2);
    const int first = table.rowsInView().first();
    // The last scroll value is 40600, so the first row in view is 40600 / 58 = 700.
    EXPECT_EQ(first, table.verticalScrollBar()->value() / 58);
    auto *cell = qobject_cast<QNRightCellView *>(table.viewAtRow(first));
    ASSERT_TRUE(cell);
    // The cell's own number comes from the delegate and rowForView from the table; both must agree
    // after reuse.
    EXPECT_EQ(cell->row(), first);
    EXPECT_EQ(table.rowForView(cell), first);
    EXPECT_FALSE(table.viewAtRow(0)) << "a row out of view has no view";
}

TEST_F(NoteTableViewTest, HeightsAreAskedOnceAndAgainOnlyForTheRowsNamed)
{
    EXPECT_EQ(delegate.heightCalls, 10000);
    // Drops the rows recorded by the first load, so what is left afterwards was asked because of
    // the change alone.
    delegate.heightRows.clear();
    delegate.heights.insert(3, 200);
    table.noteHeightOfRowsWithIndexesChanged({3});
    EXPECT_EQ(delegate.heightRows, QList<int>{3});
    // The row's top stays at 174, since the heights above it are unchanged; its growth goes
    // downwards and puts row 4 at 374.
    EXPECT_EQ(table.rectOfRow(3).top(), 3 * 58);
    EXPECT_EQ(table.rectOfRow(3).height(), 200);
    EXPECT_EQ(table.rectOfRow(4).top(), 3 * 58 + 200) << "rows below move down";
    // The point at y 324 lies between 174 and 374. With the old heights it would have been in row
    // 5, so this shows that hit testing uses the new ones.
    EXPECT_EQ(table.rowAtPoint(QPointF(10, 3 * 58 + 150)), 3);
    const auto [location, length] = table.rowsInRect(QRectF(0, 0, 600, 300));
    EXPECT_EQ(location, 0);
    // A band 300 high ends inside the grown row 3, so it covers rows 0 to 3. At 58 a row it would
    // have reached row 5.
    EXPECT_EQ(length, 4);
}

TEST_F(NoteTableViewTest, AnAnimatedHeightChangeGrowsTheRowToItsNewHeight)
{
    delegate.heights.insert(2, 300);
    table.noteHeightOfRowsWithIndexesChanged({2}, QNTableView::AnimatedHeightMs);
    EXPECT_TRUE(table.isAnimatingHeights());
    // Read straight after the call, before the event loop has run, while the row is still on its
    // way from 58 to 300.
    EXPECT_LT(table.rectOfRow(2).height(), 300) << "the row has not jumped to its end height";
    // The end heights below can be read only when the animation is over, so a wait that fails ends
    // the test here.
    ASSERT_TRUE(testsupport::waitFor([&] { return !table.isAnimatingHeights(); }));
    EXPECT_EQ(table.rectOfRow(2).height(), 300);
    EXPECT_EQ(table.rectOfRow(3).top(), 2 * 58 + 300) << "rows below follow";
}

TEST_F(NoteTableViewTest, ARowRemovedDuringAHeightChangeLeavesEveryRowAtItsEndHeight)
{
    delegate.heights.insert(2, 300);
    table.noteHeightOfRowsWithIndexesChanged({2}, QNTableView::AnimatedHeightMs);
    // Removing a row above the growing one shifts its index from 2 to 1 while its height is still
    // changing.
    table.removeRowsAtIndexes({0});
    // Checked without any wait: the removal itself has to finish the animation.
    EXPECT_FALSE(table.isAnimatingHeights());
    EXPECT_EQ(table.rectOfRow(1).height(), 300) << "the grown row, now one up";
    EXPECT_EQ(table.rectOfRow(2).top(), 58 + 300);
    // The 9999 rows left are 9998 of 58 and one of 300, which makes 580184.
    EXPECT_EQ(table.documentHeight(), 9998 * 58 + 300);
}

TEST_F(NoteTableViewTest, InsertingAndRemovingRowsKeepsSelectionOnTheSameRows)
{
    // Two selected rows, so that one can be removed later while the other has to follow its new
    // index.
    table.selectRowIndexes({2, 5}, false);
    delegate.rows = 10001;
    table.insertRowsAtIndexes({0});
    // A row inserted at 0 pushes both selected rows down by one.
    EXPECT_EQ(table.selectedRowIndexes(), (QList<int>{3, 6}));
    delegate.rows = 10000;
    table.removeRowsAtIndexes({3});
    // Row 3 was selected and leaves the selection with its removal; the row at 6 moves up to 5 and
    // stays selected.
    EXPECT_EQ(table.selectedRowIndexes(), QList<int>{5});
    EXPECT_EQ(table.numberOfRows(), 10000);
}

TEST_F(NoteTableViewTest, ContentClicksEdgePressesAndModifiersAreToldApart)
{
    auto *cell = qobject_cast<QNRightCellView *>(table.viewAtRow(1));
    ASSERT_TRUE(cell);
    // The middle of the second row's bubble is content.
    const QPoint onBubble = cell->mapTo(table.viewport(), QPoint(300, 29));
    // Press and release are sent by separate calls in viewport coordinates, which lets the test
    // look at the delegate between the two.
    table.mouseDownAt(onBubble, Qt::NoModifier);
    table.mouseUpAt(onBubble);
    EXPECT_EQ(delegate.clicks, QList<QList<int>>{{1}});
    EXPECT_EQ(table.selectedRowIndexes(), QList<int>{1});
    EXPECT_TRUE(delegate.edges.isEmpty());

    // The two modified clicks land on the same spot as the plain one, so the modifier is the one
    // thing that can keep them from the delegate.
    table.mouseDownAt(onBubble, Qt::ControlModifier);
    table.mouseUpAt(onBubble);
    table.mouseDownAt(onBubble, Qt::ShiftModifier);
    table.mouseUpAt(onBubble);
    EXPECT_EQ(delegate.clicks.size(), 1) << "Control and Shift clicks only change the selection";

    // The side margin of a row is not on the bubble.
    const QPoint inMargin = cell->mapTo(table.viewport(), QPoint(3, 29));
    // Three points in from the cell's left side, at half the row's height, so this differs from
    // the click on the bubble in x alone.
    table.mouseDownAt(inMargin, Qt::NoModifier);
    EXPECT_TRUE(delegate.edges.isEmpty()) << "an edge press is told at release";
    table.mouseUpAt(inMargin);
    EXPECT_EQ(delegate.edges, QList<QList<int>>{{1}});
    EXPECT_EQ(delegate.clicks.size(), 1);

    // Sets the flag by hand, as though a drag had just taken place, without moving the mouse.
    table.setDidBeginDrag(true);
    table.mouseDownAt(onBubble, Qt::NoModifier);
    // No release follows this press, so the count also shows that a content click is told at the
    // press, while an edge press waits for the release.
    EXPECT_EQ(delegate.clicks.size(), 2) << "a new press clears the last drag";
}

} // namespace
