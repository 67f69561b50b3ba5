// The note pane's rows without a note store: loading plain and grouped
// lists, hiding finished notes, search results and back, removals with the
// rows around them, the pane's layout and the row geometry.
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "views/QNInputView.h"
#include "views/QNRightCellCollapseView.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNRightCellView.h"
#include "views/QNRightNoneQuipsView.h"
#include "views/QNRightView.h"
#include "views/QNTableView.h"
#include "views/QNTextField.h"

#include <QLabel>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// Builds a time in the process's local zone, which SetUp has made UTC, so it must not be called
// before the zone is set. The hour defaults to noon.
QDateTime local(int y, int mo, int d, int h = 12, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

// Converts to the form the note's time setters take: seconds since the epoch as a double.
double secs(const QDateTime &date)
{
    return double(date.toSecsSinceEpoch());
}

// Makes a note in memory with no store behind it. State 1 is an ordinary listed note; the trash
// test changes it to 2. Tests give the notes of one list different ids.
QuipnoteModelPtr note(qint64 id, const QString &text, qint64 color = 4)
{
    auto n = std::make_shared<QuipnoteModel>();
    n->setAutoincrement_id(id);
    n->setText(text);
    n->setColor_tag(color);
    n->setState(1);
    return n;
}

// Pins the time zone and the clock, because headers such as Today and Tomorrow depend on both, and
// puts them back after each test.
class NoteListModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept apart from the value because qgetenv returns an empty array both for an unset
        // variable and for an empty one.
        m_hadTz = qEnvironmentVariableIsSet("TZ");
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "UTC");
        // Makes the C library reread TZ. It has to come before the first call to local().
        tzset();
        const QDateTime now = local(2026, 12, 16, 10, 0);
        // The lambda holds its own copy of the time, since it outlives this function.
        platform::Clock::setOverride([now] { return now; });
    }
    void TearDown() override
    {
        // The pane goes first, while the fixed clock and zone still hold for anything it does as
        // it is destroyed.
        pane.reset();
        platform::Clock::setOverride({});
        if (m_hadTz)
            qputenv("TZ", m_oldTz);
        else
            qunsetenv("TZ");
        // Needed after either branch, or the C library would keep using UTC.
        tzset();
    }
    // Builds the pane at the 800 by 600 size the layout test measures against. The fixture owns
    // it, and a second call would replace the first pane and leave earlier references dangling.
    QNRightView &makePane()
    {
        pane = std::make_unique<QNRightView>();
        pane->resize(800, 600);
        pane->show();
        return *pane;
    }
    // Header texts as they stand, notes by their text.
    QStringList rows() const
    {
        QStringList texts;
        for (const auto &element : pane->items()) {
            // The header test must come first: std::get throws if the element does not hold a
            // string.
            if (QNRightView::isHeader(element))
                texts << QStringLiteral("# ") + std::get<QString>(element);
            else
                texts << QNRightView::itemOf(element)->quipnote()->text();
        }
        return texts;
    }

    std::unique_ptr<QNRightView> pane;

private:
    bool m_hadTz = false;
    QByteArray m_oldTz;
};

// The notes are handed over latest first and come out in order of due time, so the result cannot
// come from input order. The overdue note, due on the 15th, joins the group for the 16th instead
// of getting a header of its own.
TEST_F(NoteListModelTest, TheScheduledListGroupsOverdueWithTodayThenTomorrowThenLaterDates)
{
    auto &p = makePane();
    auto later = note(1, QStringLiteral("later"));
    later->setDue_time(secs(local(2026, 12, 26, 9)));
    auto tomorrow = note(2, QStringLiteral("tomorrow"));
    tomorrow->setDue_time(secs(local(2026, 12, 17, 9)));
    auto today = note(3, QStringLiteral("today"));
    today->setDue_time(secs(local(2026, 12, 16, 15)));
    auto overdue = note(4, QStringLiteral("overdue"));
    overdue->setDue_time(secs(local(2026, 12, 15, 9)));
    p.reloadWithModelsAndLeftSelectedItem({later, tomorrow, today, overdue},
                                          QNLeftOutlineViewCellItem::itemWithIdentifier(7));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("# Today"), QStringLiteral("overdue"), QStringLiteral("today"),
                                   QStringLiteral("# Tomorrow"), QStringLiteral("tomorrow"), QStringLiteral("# 12-26"),
                                   QStringLiteral("later")}));
    // Four notes and three headers.
    EXPECT_EQ(p.tableView()->numberOfRows(), 7);
    EXPECT_EQ(p.tableView()->rectOfRow(0).height(), 36) << "a header row";
    EXPECT_FALSE(p.tableViewShouldSelectRow(p.tableView(), 0));
    // Row 3 is the Tomorrow header, after the Today header and its two notes.
    EXPECT_TRUE(p.tableViewIsGroupRow(p.tableView(), 3));
}

// Grouping here follows the deletion time. The input order matches neither the expected order nor
// its reverse, so both sorting and grouping are exercised.
TEST_F(NoteListModelTest, TheTrashGroupsNewestFirstAndKeepsEmptyGroupsOut)
{
    auto &p = makePane();
    auto old = note(1, QStringLiteral("old"));
    old->setState(2);
    // Twenty days before the fixed clock, which puts it under Earlier.
    old->setDeleted_time(secs(local(2026, 11, 26, 9)));
    auto yesterday = note(2, QStringLiteral("yesterday"));
    yesterday->setState(2);
    yesterday->setDeleted_time(secs(local(2026, 12, 15, 9)));
    auto today = note(3, QStringLiteral("today"));
    today->setState(2);
    today->setDeleted_time(secs(local(2026, 12, 16, 9)));
    p.reloadWithModelsAndLeftSelectedItem({old, today, yesterday}, QNLeftOutlineViewCellItem::itemWithIdentifier(9));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("# Today"), QStringLiteral("today"), QStringLiteral("# Yesterday"),
                                   QStringLiteral("yesterday"), QStringLiteral("# Earlier"), QStringLiteral("old")}));
    EXPECT_TRUE(p.showFinishedButtonHidden()) << "never offered in the trash";
    EXPECT_FALSE(p.trashBottomView()->isHidden());
    EXPECT_TRUE(p.inputView()->isHidden());

    // Element 3 is the note "yesterday", the sole row under its header at 2. Removing it takes
    // both away, from six rows to four.
    p.removeQuipItemsActionTypeNeedReload({QNRightView::itemOf(p.items().at(3))}, 0, true);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("# Today"), QStringLiteral("today"), QStringLiteral("# Earlier"),
                                   QStringLiteral("old")}))
        << "the header goes with its last row";
    EXPECT_EQ(p.tableView()->numberOfRows(), 4);
}

TEST_F(NoteListModelTest, HiddenFinishedNotesStayOutOfPlainAndScheduledListsOnly)
{
    // The value 2 turns the showing of finished notes off. It is stored before the pane is made,
    // and the pane then reports false.
    platform::UserDefaults::standard().setIntegerForKey(2, QStringLiteral("QNShowFinishedQuips"));
    auto &p = makePane();
    EXPECT_FALSE(p.isShowedAllFinished());
    auto open = note(1, QStringLiteral("open"));
    open->setDue_time(secs(local(2026, 12, 17, 9)));
    auto done = note(2, QStringLiteral("done"));
    done->setIs_completed(true);
    done->setCompleted_time(secs(local(2026, 12, 16, 8)));
    // Due tomorrow but completed today, so the header it later gets tells which of the two times
    // was used for grouping.
    done->setDue_time(secs(local(2026, 12, 17, 9)));
    p.reloadWithModelsAndLeftSelectedItem({open, done}, QNLeftOutlineViewCellItem::itemWithIdentifier(1));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("open")});
    EXPECT_EQ(p.allQuips().size(), 2) << "the hidden note is kept to show again";
    EXPECT_FALSE(p.showFinishedButtonHidden());
    p.reloadWithModelsAndLeftSelectedItem({open, done}, QNLeftOutlineViewCellItem::itemWithIdentifier(7));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("# Tomorrow"), QStringLiteral("open")}));
    // List 8 shows the finished note although finished notes are hidden, and files it under Today
    // by its completion time, not under Tomorrow by its due time.
    p.reloadWithModelsAndLeftSelectedItem({done}, QNLeftOutlineViewCellItem::itemWithIdentifier(8));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("# Today"), QStringLiteral("done")}));
    p.reloadWithModelsAndLeftSelectedItem({open}, QNLeftOutlineViewCellItem::itemWithIdentifier(1));
    EXPECT_TRUE(p.showFinishedButtonHidden()) << "no finished note in the list";

    // Both texts contain an "o". The results keep the order they were passed in, without headers.
    p.reloadWithModelsAndGlobalSearchStr({done, open}, QStringLiteral("o"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("done"), QStringLiteral("open")})) << "search shows every match";
    EXPECT_EQ(p.navTitle(), QStringLiteral("SearchResult"));
    EXPECT_TRUE(p.allQuips().isEmpty());
    // An empty search string ends the search. The list that returns is the last one loaded before
    // it, which held just the open note.
    p.reloadWithModelsAndGlobalSearchStr({}, QString());
    EXPECT_EQ(rows(), QStringList{QStringLiteral("open")}) << "clearing the search shows the last list again";
    EXPECT_FALSE(p.searching());
    // The default would otherwise outlive this test. The checks above are EXPECTs, which do not
    // leave the function, so this runs even after one fails.
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("QNShowFinishedQuips"));
}

// The first row is 65 high and the next 58, so a row that becomes first must grow by 7. Removing
// the top note checks that the height, the cell's row number and its item all move up together.
TEST_F(NoteListModelTest, RemovingRowsRefreshesOnlyTheNeighboursWhoseLookDependsOnThem)
{
    auto &p = makePane();
    p.reloadWithModelsAndLeftSelectedItem({note(1, QStringLiteral("a")), note(2, QStringLiteral("b")),
                                           note(3, QStringLiteral("c")), note(4, QStringLiteral("d"))},
                                          QNLeftOutlineViewCellItem::itemWithIdentifier(1));
    EXPECT_EQ(p.tableView()->rectOfRow(0).height(), 65);
    EXPECT_EQ(p.tableView()->rectOfRow(1).height(), 58);
    p.removeQuipItemsActionTypeNeedReload({QNRightView::itemOf(p.items().at(0))}, 0, true);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(p.tableView()->rectOfRow(0).height(), 65) << "the new first row takes the first row's margin";
    auto *first = p.cellAtRow(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->row(), 0);
    EXPECT_EQ(first->currentItem()->quipnote()->text(), QStringLiteral("b"));

    // The items are gathered into a list of their own first, since the removal changes what
    // items() returns.
    QList<QNRightTableViewCellItemPtr> all;
    for (const auto &element : p.items())
        all.append(QNRightView::itemOf(element));
    p.removeQuipItemsActionTypeNeedReload(all, 0, true);
    EXPECT_TRUE(p.items().isEmpty());
    EXPECT_EQ(p.tableView()->numberOfRows(), 0);
    EXPECT_FALSE(p.noQuipsView()->isHidden()) << "an emptied list shows its empty state";
    EXPECT_TRUE(p.tableView()->isHidden());
    EXPECT_FALSE(p.expandButtonEnabled());
}

// The input bar takes 61 points at the bottom, leaving 600 - 61 = 539 for the table. In list 8 the
// bar is hidden and the table gets the full height.
TEST_F(NoteListModelTest, ThePaneLaysOutTableInputBarAndFooterByList)
{
    auto &p = makePane();
    p.resize(800, 600);
    p.reloadWithModelsAndLeftSelectedItem({note(1, QStringLiteral("green"), 3)},
                                          QNLeftOutlineViewCellItem::itemWithIdentifier(5));
    EXPECT_EQ(p.inputView()->geometry(), QRect(0, 539, 800, 61));
    EXPECT_EQ(p.tableView()->geometry(), QRect(0, 0, 800, 539));
    EXPECT_TRUE(p.trashBottomView()->isHidden());
    p.reloadWithModelsAndLeftSelectedItem({note(1, QStringLiteral("green"), 3)},
                                          QNLeftOutlineViewCellItem::itemWithIdentifier(8));
    EXPECT_EQ(p.tableView()->geometry(), QRect(0, 0, 800, 600));
    EXPECT_TRUE(p.inputView()->isHidden());
    p.reloadWithModelsAndLeftSelectedItem({}, QNLeftOutlineViewCellItem::itemWithIdentifier(5));
    // Centred in the whole pane, not in the space above an input bar: (800 - 560) / 2 = 120 and
    // (600 - 400) / 2 = 100.
    EXPECT_EQ(p.noQuipsView()->geometry(), QRect(120, 100, 560, 400));
}

TEST_F(NoteListModelTest, CollapsedAndExpandedRowsHaveTheirHeightsAndFrames)
{
    auto &p = makePane();
    p.reloadWithModelsAndLeftSelectedItem(
        {note(1, QStringLiteral("one line")), note(2, QStringLiteral("two")), note(3, QStringLiteral("three"))},
        QNLeftOutlineViewCellItem::itemWithIdentifier(1));
    // A middle row, so the first row's larger margin does not come into the numbers.
    auto *collapsed = p.cellAtRow(1);
    ASSERT_TRUE(collapsed);
    const int w = collapsed->width();
    // QRect::right() is the last column inside the rectangle, so one is added to get the edge.
    EXPECT_EQ(collapsed->collapseContainer()->contentField()->geometry().right() + 1, w - 30 - 40)
        << "without icons the line ends 70 points before the right edge";
    EXPECT_EQ(collapsed->collapseContainer()->contentField()->x(), 49);

    p.toggleRowEditing(0, false);
    // 147 in all. The 28 is the height of one line of text, as the text rectangle below shows, and
    // 21 is the top margin of a first row.
    EXPECT_EQ(p.tableView()->rectOfRow(0).height(), 28 + 21 + 7 + 91) << "a one-line note alone at the top";
    // Rows 0 and 2 are opened before row 1, so that row 1 is measured with an expanded neighbour
    // on both sides. Its height is then 140: compared with row 0 above, 21 has become 11 and 7 has
    // become 10.
    p.toggleRowEditing(2, false);
    p.toggleRowEditing(1, false);
    EXPECT_EQ(p.tableView()->rectOfRow(1).height(), 28 + 11 + 10 + 91) << "between two expanded notes";
    auto *expanded = p.cellAtRow(1);
    ASSERT_TRUE(expanded && expanded->expandContainer());
    auto *editor = expanded->expandContainer();
    // The frames inside the row start from its top margin of 11. The text begins at x 53 and loses
    // 83 of the width, which leaves 30 free on the right.
    EXPECT_EQ(editor->contentTextViewRect(), QRect(53, 11 + 39, expanded->width() - 83, 28));
    EXPECT_EQ(editor->markButtonRect(), QRect(24, 11 + 46, 16, 16));
    EXPECT_EQ(editor->collapseButtonRect(), QRect(expanded->width() - 45, 11 + 10, 30, 26));
    // The rows were opened one by one, so the pane must work this state out from the rows
    // themselves.
    EXPECT_TRUE(p.isExpandedAll()) << "every row of a list without headers is open";
    p.toggleRowEditing(1, false);
    EXPECT_EQ(p.tableView()->rectOfRow(1).height(), 58);
    // Closing the middle row returns it to the plain 58 and leaves its two neighbours expanded.
    EXPECT_EQ(p.expandQuipsArray().size(), 2);
    p.toggleRowEditing(0, false);
    p.toggleRowEditing(2, false);
    EXPECT_FALSE(p.isExpandedAll()) << "collapsing the last open row turns expand-all off";
}

TEST_F(NoteListModelTest, AConflictedNoteShowsItsMarkAndMovesTheTime)
{
    auto &p = makePane();
    auto conflicted = note(1, QStringLiteral("both"));
    // A nonzero id is what marks the note as conflicted; setting it back to 0 below clears the
    // mark.
    conflicted->setConflict_syncid(9);
    conflicted->setModified_time(secs(local(2026, 12, 16, 9)));
    p.reloadWithModelsAndLeftSelectedItem({conflicted}, QNLeftOutlineViewCellItem::itemWithIdentifier(1));
    p.toggleRowEditing(0, false);
    auto *editor = p.cellAtRow(0)->expandContainer();
    ASSERT_TRUE(editor->conflictIcon());
    EXPECT_FALSE(editor->conflictIcon()->isHidden());
    // The icon's y counts from the first row's margin of 21, as this note is the sole row.
    EXPECT_EQ(editor->conflictIcon()->geometry(), QRect(53, 21 + 16, 12, 12));
    // The time starts at 72 beside the icon and at 54 without it, a shift of 18 that makes room
    // for the 12-point mark.
    EXPECT_EQ(editor->modifiedTimeLabelRect().x(), 40 + 32);
    EXPECT_EQ(editor->conflictIcon()->toolTip(), QStringLiteral("ConflictedQuip"));
    conflicted->setConflict_syncid(0);
    // The row's item refers to the same note object, so changing the note and reloading this one
    // cell is enough, with no new list loaded.
    p.reloadCellWithItemRelativeAnimation(QNRightView::itemOf(p.items().first()), false, false);
    // The cell is looked up again instead of using the earlier editor pointer, so the check holds
    // even if the reload replaced the cell.
    EXPECT_TRUE(p.cellAtRow(0)->expandContainer()->conflictIcon()->isHidden());
    EXPECT_EQ(p.cellAtRow(0)->expandContainer()->modifiedTimeLabelRect().x(), 40 + 14);
}

} // namespace
