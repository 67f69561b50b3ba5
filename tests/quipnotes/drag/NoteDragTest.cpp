// Dragging notes in the notes page's pane, in a real window (offscreen) with
// the real note helper: the data a drag carries, drags refused when they come
// from elsewhere or name rows the list does not have, reordering and what the
// store keeps of it, and notes dropped on each row of the left list. The
// drags run through the handlers the table and the left rows call.
#include "../QuipnotesTestSupport.h"
#include "../page/PageTestSupport.h"
#include "QNMainViewController.h"
#include "support/CaseName.h"
#include "views/QNCellDragging.h"
#include "views/QNLeftView.h"
#include "views/QNLeftViewCells.h"
#include "views/QNRightCellBgView.h"
#include "views/QNRightCellCollapseView.h"
#include "views/QNRightCellView.h"
#include "views/QNRightView.h"
#include "views/QNTableView.h"

#include <QDragEnterEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using qntest::HelperWaitMs;

// Builds an expected list in the order given, so comparing it with texts() checks row order as
// well as content.
QStringList textList(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// Each test gets its own page, with pane pointing at the notes pane inside it. The helpers fall
// into three groups: store() and selectList() set up what is shown, beginDrag(), dropOnLeftRow()
// and endDrag() play a drag, and texts(), rowOfText() and storedWithText() read the outcome from
// the pane or from the store.
class NoteDragTest : public ::testing::Test
{
protected:
    NoteDragTest() : reaper(QNHelperChannel::socketPath()) {}
    ~NoteDragTest() override
    {
        // pane is null when SetUp stopped before the pane was opened. Otherwise its attachment
        // loads are cancelled while the page that holds it still exists, and the pointer is
        // cleared before the page goes.
        if (pane)
            pane->cancelAttachmentLoads();
        pane = nullptr;
        page.reset();
    }

    void SetUp() override
    {
        // The page is opened here and not in the constructor because ASSERT_TRUE returns from the
        // enclosing function, which a constructor does not allow.
        page = std::make_unique<QNMainViewController>();
        pane = qntest::openNotesPage(*page);
        ASSERT_TRUE(pane);
    }

    void selectList(qint64 identifier) { qntest::selectNotesList(*page, identifier); }
    // Writes through the page's own client, so the pane and the store see the same note. Lists
    // show the latest stored note first: storing a, b, c, d gives d, c, b, a.
    QuipnoteModelPtr store(const QString &text, qint64 color, qint64 state = 1)
    {
        auto note = std::make_shared<QuipnoteModel>();
        note->setText(text);
        note->setColor_tag(color);
        page->client()->insertQuipnote(note);
        // A note for the trash takes two writes: it is inserted first and then updated with state
        // 2 and a deletion time.
        if (state != 1) {
            note->setState(state);
            note->setDeleted_time(double(QDateTime::currentSecsSinceEpoch()));
            page->client()->updateQuipnote(note);
        }
        return note;
    }
    // The notes' texts in row order (headers left out).
    QStringList texts() const { return qntest::noteTexts(*pane); }
    // Gives a table row, with headers counted, so the result can go straight into beginDrag(). The
    // first match wins, which is why the tests give their notes different texts. -1 means the pane
    // does not list the note.
    int rowOfText(const QString &text) const
    {
        const auto items = pane->items();
        for (int row = 0; row < items.size(); ++row) {
            if (auto item = QNRightView::itemOf(items.at(row)); item && item->quipnote()->text() == text)
                return row;
        }
        return -1;
    }
    // Looks in list 1 and then in list 9, the trash, so a note is found whether its state is 1 or
    // 2. Null means it is in neither.
    QuipnoteModelPtr storedWithText(const QString &text)
    {
        // The store's own record, read back after the pane's writes reached it.
        for (qint64 list : {1, 9}) {
            // A query that fails counts as an empty list, so the search goes on to the next one.
            const auto notes = page->client()
                                   ->quipnotesByCondition(QNNoteStoreClient::conditionModelForIdentifier(list))
                                   .value_or(QList<QuipnoteModelPtr>{});
            for (const auto &note : notes) {
                if (note->text() == text)
                    return note;
            }
        }
        return nullptr;
    }
    // Encodes the rows as given, without the pane's own filtering, so a test can name rows the
    // list does not have.
    static std::unique_ptr<QMimeData> dragData(const QList<int> &rows)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(kDropToSortTypeKey, QNLTableMainCell::dragDataForRowIndexes(rows));
        return data;
    }
    // A drag of the rows begins, as the table starts it.
    void beginDrag(const QList<int> &rows)
    {
        // The pane selects these rows and counts as dragging until endDrag(). Drops are refused
        // outside that span.
        pane->tableViewDraggingSessionWillBeginAtPointForRowIndexes(pane->tableView(), QPoint(), rows);
    }
    // Ends the drag the same way whether or not a drop was accepted before it.
    void endDrag() { pane->tableViewDraggingSessionEndedAtPointOperation(pane->tableView(), QPoint(), 0); }
    // The left list's cell of a list.
    QNLTableMainCell *leftCell(qint64 identifier) const
    {
        // Searches the left view at any depth. Cells without an item are passed over.
        const auto cells = page->leftView()->findChildren<QNLTableMainCell *>();
        for (auto *cell : cells) {
            if (cell->item() && cell->item()->identifier() == identifier)
                return cell;
        }
        return nullptr;
    }
    // The rows dragged onto a left row: the drag enters the row, then ends on it.
    bool dropOnLeftRow(const QList<int> &rows, qint64 identifier, bool fromNoteTable = true)
    {
        // Returns false when the list has no cell, which looks the same to the caller as a refused
        // drop.
        QNLTableMainCell *cell = leftCell(identifier);
        if (!cell)
            return false;
        auto data = dragData(rows);
        // The event keeps a bare pointer to the data, so data has to live until both the enter and
        // the drop are done.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        // sendEvent runs the cell's handler before it returns, so the cell has seen the drag enter
        // by the time the drop reaches it.
        QApplication::sendEvent(cell, &enter);
        return cell->dropMimeData(data.get(), fromNoteTable);
    }

    pagetest::BundleTexts bundleTexts;
    // Declared before page, so it is destroyed after it: the helper is still there while the page
    // shuts down.
    qntest::HelperReaper reaper;
    std::unique_ptr<QNMainViewController> page;
    // Owned by the page, and not to be used once page is reset.
    QNRightView *pane = nullptr;
};

// The trash puts a date header at row 0, so the two notes sit at rows 1 and 2.
TEST_F(NoteDragTest, DragDataCarriesTheNoteRowsAndTheirTextsLeavingHeadersOut)
{
    store(QStringLiteral("first"), 4, 2);
    store(QStringLiteral("second"), 1, 2);
    selectList(9);
    ASSERT_EQ(texts().size(), 2);
    ASSERT_TRUE(QNRightView::isHeader(pane->items().at(0))) << "the trash groups its notes under a date";

    // Row 0 is a header, and 40 and -1 lie outside the list. All three are dropped without
    // spoiling the drag, which leaves {1, 2} both as row data and as text. The caller owns the
    // returned data.
    std::unique_ptr<QMimeData> data(
        pane->tableViewWriteRowsWithIndexesToPasteboard(pane->tableView(), {0, 1, 2, 40, -1}));
    ASSERT_TRUE(data);
    EXPECT_EQ(QNLTableMainCell::rowIndexesFromMimeData(data.get()), (QList<int>{1, 2}));
    EXPECT_EQ(data->text(), pane->combinedTextForQuipnotes({1, 2}));

    // With the header filtered out no row is left, and the answer is null, not empty data.
    std::unique_ptr<QMimeData> headerOnly(pane->tableViewWriteRowsWithIndexesToPasteboard(pane->tableView(), {0}));
    EXPECT_FALSE(headerOnly) << "a header alone is not dragged";
}

TEST_F(NoteDragTest, StartingADragSelectsTheDraggedRowsAndEndsThePressWithoutAClick)
{
    for (const char *text : {"a", "b", "c"})
        store(QString::fromLatin1(text), 4);
    selectList(1);
    QNTableView *table = pane->tableView();
    // Row 0 is selected first and is not among the dragged rows, so the check shows that the drag
    // replaces the selection and does not add to it.
    table->selectRowIndexes({0}, false);
    beginDrag({1, 2});
    EXPECT_EQ(table->selectedRowIndexes(), (QList<int>{1, 2}));
    EXPECT_TRUE(table->didBeginDrag());
    EXPECT_TRUE(pane->hasFocus() || QApplication::focusWidget() == pane);
    EXPECT_TRUE(pane->isDraggingNotes());
    endDrag();
    EXPECT_FALSE(pane->isDraggingNotes());
    // Ending the drag without a drop leaves the dragged rows selected.
    EXPECT_EQ(table->selectedRowIndexes(), (QList<int>{1, 2}));
}

TEST_F(NoteDragTest, ReorderingIsRefusedForForeignDragsBadRowsAndListsThatSortThemselves)
{
    for (const char *text : {"a", "b", "c", "d"})
        store(QString::fromLatin1(text), 4);
    selectList(1);
    QNTableView *table = pane->tableView();
    // The same data is refused before beginDrag() and accepted after it, so the drag under way
    // makes the difference and not the data.
    auto good = dragData({2});
    EXPECT_EQ(pane->tableViewValidateDropProposedRow(table, good.get(), table, 0), 0)
        << "no drag of this table is under way";
    beginDrag({2});
    EXPECT_EQ(pane->tableViewValidateDropProposedRow(table, good.get(), table, 0), int(Qt::MoveAction));

    QNTableView otherTable;
    EXPECT_EQ(pane->tableViewValidateDropProposedRow(table, good.get(), &otherTable, 0), 0) << "another table";
    EXPECT_EQ(pane->tableViewValidateDropProposedRow(table, good.get(), nullptr, 0), 0) << "another program";
    // There are four notes, so row 2 exists and row 9 does not. One bad row refuses the whole
    // drag, and the drop itself checks this again without relying on the validation.
    auto outOfRange = dragData({2, 9});
    EXPECT_EQ(pane->tableViewValidateDropProposedRow(table, outOfRange.get(), table, 0), 0);
    EXPECT_FALSE(pane->tableViewAcceptDropRow(table, outOfRange.get(), table, 0));
    QMimeData textOnly;
    textOnly.setText(QStringLiteral("from an editor"));
    EXPECT_EQ(pane->tableViewValidateDropProposedRow(table, &textOnly, table, 0), 0);
    QMimeData malformed;
    // A valid JSON array, but with a string among the numbers. It is refused as a whole and not
    // read as row 1 alone.
    malformed.setData(kDropToSortTypeKey, QByteArrayLiteral("[1, \"2\"]"));
    EXPECT_EQ(pane->tableViewValidateDropProposedRow(table, &malformed, table, 0), 0);
    EXPECT_EQ(texts(), textList({"d", "c", "b", "a"})) << "nothing moved";

    // The data still names just row 2. What changed since the accepted call is the selection,
    // which now covers all four rows and leaves no other row to move against.
    table->selectRowIndexes({0, 1, 2, 3}, false);
    EXPECT_EQ(pane->tableViewValidateDropProposedRow(table, good.get(), table, 0), 0) << "every row is dragged";
    endDrag();

    for (qint64 list : {7, 8, 9}) {
        selectList(list);
        beginDrag({1});
        EXPECT_EQ(pane->tableViewValidateDropProposedRow(table, dragData({1}).get(), table, 0), 0) << list;
        endDrag();
    }
}

// The row given to a drop is a gap counted before anything is taken out: gap 1 lies between rows 0
// and 1.
TEST_F(NoteDragTest, AMovedNoteLandsInTheGapAndKeepsItsPlaceAfterAReload)
{
    // Stored backwards, because the latest note is listed first.
    for (const char *text : {"e", "d", "c", "b", "a"})
        store(QString::fromLatin1(text), 4);
    selectList(1);
    ASSERT_EQ(texts(), textList({"a", "b", "c", "d", "e"}));
    QNTableView *table = pane->tableView();

    beginDrag({3});
    auto data = dragData({3});
    // Row 3 is "d". Put into gap 1 it lands between "a" and "b", giving a, d, b, c, e.
    ASSERT_TRUE(pane->tableViewAcceptDropRow(table, data.get(), table, 1));
    endDrag();
    EXPECT_EQ(texts(), textList({"a", "d", "b", "c", "e"}));
    EXPECT_EQ(table->selectedRowIndexes(), (QList<int>{1, 3})) << "the old place stays selected with the new";

    // Two notes to the top: they keep their order.
    beginDrag({2, 4});
    // Rows 2 and 4 are now "b" and "e". They go to the top together, in the order they had, and
    // the others close up behind them as a, d, c.
    ASSERT_TRUE(pane->tableViewAcceptDropRow(table, dragData({2, 4}).get(), table, 0));
    endDrag();
    EXPECT_EQ(texts(), textList({"b", "e", "a", "d", "c"}));

    // Dropped just below itself: nothing moves, and the store keeps the order too.
    beginDrag({1});
    // "e" is at row 1, and gap 2 is the one right under it. The drop is accepted although the
    // order stays the same.
    ASSERT_TRUE(pane->tableViewAcceptDropRow(table, dragData({1}).get(), table, 2));
    endDrag();
    EXPECT_EQ(texts(), textList({"b", "e", "a", "d", "c"}));

    // Going to another list and back makes the pane load list 1 again, so the order compared next
    // comes from the store and not from the rows moved in the view.
    selectList(2);
    selectList(1);
    EXPECT_EQ(texts(), textList({"b", "e", "a", "d", "c"}));
}

// No drag is begun here, and the post still goes out. The left row judges by where the drag came
// from, while the pane checks that a drag is under way, as the next test shows.
TEST_F(NoteDragTest, ALeftRowPostsADropOnlyForADragOutOfTheNoteTable)
{
    store(QStringLiteral("only"), 1);
    selectList(1);
    pagetest::PostCounter posts(kRightItemDidDropToLeftNoti);
    EXPECT_FALSE(dropOnLeftRow({0}, 9, false)) << "a drag from another view or program";
    EXPECT_EQ(posts.count, 0);
    EXPECT_TRUE(dropOnLeftRow({0}, 9, true));
    EXPECT_EQ(posts.count, 1);
}

TEST_F(NoteDragTest, DropsOnTheLeftListApplyOnlyToRowsOfADragUnderWay)
{
    store(QStringLiteral("kept"), 1);
    // List 3 holds the red notes, colour 1, so the note shows there.
    selectList(3);
    ASSERT_EQ(texts(), textList({"kept"}));
    // No drag: a post from elsewhere changes nothing.
    dropOnLeftRow({0}, 9);
    // A drag naming a row the list does not have changes nothing either.
    beginDrag({0});
    // Row 0 is real and row 5 is not. The note at row 0 must stay out of the trash too.
    dropOnLeftRow({0, 5}, 9);
    endDrag();
    EXPECT_EQ(texts(), textList({"kept"}));
    // Asserted first because the next line follows the pointer.
    ASSERT_TRUE(storedWithText(QStringLiteral("kept")));
    EXPECT_EQ(storedWithText(QStringLiteral("kept"))->state(), 1);
}

// List identifiers and colour tags are different numbers. As the cases use them, list 3 holds
// colour 1 (red), list 5 colour 3 (green), list 6 colour 5 (purple) and list 2 colour 4 (blue).
// State 1 is an ordinary note and 2 a note in the trash.
struct LeftDropCase
{
    const char *name;
    qint64 shown;     // the list shown while dragging
    qint64 target;    // the left row dropped on
    bool search;      // a search is shown instead of the list
    qint64 state;     // the stored note's state afterwards
    qint64 color;     // and its colour
    bool completed;   // and whether it is finished
    bool stillListed; // the note is still in the pane
};

// NoteDragTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class NoteDropOnLeftRowTest : public NoteDragTest, public ::testing::WithParamInterface<LeftDropCase>
{
};

TEST_P(NoteDropOnLeftRowTest, TheNoteChangesByTheListItWasDroppedOn)
{
    const LeftDropCase &c = GetParam();
    // A red note, in the trash when the drag starts there.
    store(QStringLiteral("dragged"), 1, c.shown == 9 ? 2 : 1);
    // Starts out like the dragged note but is not dragged, so it shows whether a drop reaches
    // further than its own rows.
    store(QStringLiteral("other"), 1, c.shown == 9 ? 2 : 1);
    selectList(c.shown);
    // The list is selected first and the search started over it. The reply alone is not enough to
    // go on: the pane must also be in search mode and have come down to the one note that matches.
    if (c.search) {
        bool found = false;
        page->client()->globalSearchWithReply(QStringLiteral("dragged"), [&](bool) { found = true; });
        ASSERT_TRUE(
            testsupport::waitFor([&] { return found && pane->searching() && texts().size() == 1; }, HelperWaitMs));
    }
    // Looked up and not assumed, since the trash has a date header above its notes.
    const int row = rowOfText(QStringLiteral("dragged"));
    ASSERT_GE(row, 0);
    beginDrag({row});
    ASSERT_TRUE(dropOnLeftRow({row}, c.target));
    endDrag();

    // Polls the store until state, colour and completion all fit. In the cases where nothing
    // changes they fit at the first look.
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const auto note = storedWithText(QStringLiteral("dragged"));
            return note && note->state() == c.state && note->color_tag() == c.color &&
                   note->is_completed() == c.completed;
        },
        HelperWaitMs))
        << "stored: state " << storedWithText(QStringLiteral("dragged"))->state() << ", colour "
        << storedWithText(QStringLiteral("dragged"))->color_tag();
    EXPECT_EQ(rowOfText(QStringLiteral("dragged")) >= 0, c.stillListed);
    // A search for "dragged" does not list the other note, so -1 is allowed there. In a plain list
    // it must still have a row.
    EXPECT_GE(rowOfText(QStringLiteral("other")), c.search ? -1 : 0) << "the other note is not touched";
}

// Whether the note stays listed depends on the list shown, not just on the change. Recolouring to
// purple keeps it in list 1, which is not tied to a colour, while recolouring to green takes it
// out of list 3. From the trash onto blue changes two things at once: state 2 becomes 1 and colour
// 1 becomes 4.
INSTANTIATE_TEST_SUITE_P(
    Lists, NoteDropOnLeftRowTest,
    ::testing::Values(LeftDropCase{"red onto green leaves the red list", 3, 5, false, 1, 3, false, false},
                      LeftDropCase{"red onto green in a search stays", 3, 5, true, 1, 3, false, true},
                      LeftDropCase{"all onto purple is recoloured in place", 1, 6, false, 1, 5, false, true},
                      LeftDropCase{"all onto trash", 1, 9, false, 2, 1, false, false},
                      LeftDropCase{"red onto trash", 3, 9, false, 2, 1, false, false},
                      LeftDropCase{"all onto completed", 1, 8, false, 1, 1, true, true},
                      LeftDropCase{"all onto scheduled changes nothing", 1, 7, false, 1, 1, false, true},
                      LeftDropCase{"trash onto all restores", 9, 1, false, 1, 1, false, false},
                      LeftDropCase{"trash onto blue restores blue", 9, 2, false, 1, 4, false, false},
                      LeftDropCase{"red onto red changes nothing", 3, 3, false, 1, 1, false, true},
                      LeftDropCase{"red onto all changes nothing", 3, 1, false, 1, 1, false, true}),
    testsupport::CaseName());

// ---- drag images ----

struct StackCase
{
    const char *name;
    qint64 color;
    qint64 count;
    // The count held to at most 3: five notes still give three cards.
    int cards;
    // The colour's part of the image name. A tag outside the known colours takes the blue one.
    const char *colourName;
};

// The drawing functions are static and take plain images, so no page, store or helper is needed.
class NoteDragImageTest : public ::testing::TestWithParam<StackCase>
{
protected:
    pagetest::BundleTexts bundleTexts;
};

TEST_P(NoteDragImageTest, TheBubbleSitsOnAStackOfItsColourForTheCount)
{
    const StackCase &c = GetParam();
    // The first arg() fills in the cards and the second the colour. Five blue notes give
    // "Tandemo_mac_3个蓝色Quip拖拽背景".
    EXPECT_EQ(QNCellDragging::whiteBorderImageNameWithColorTagCount(c.color, c.count),
              QStringLiteral("Tandemo_mac_%1个%2Quip拖拽背景").arg(c.cards).arg(QString::fromUtf8(c.colourName)));
    EXPECT_FALSE(QNCellDragging::whiteBorderImageWithColorTagCount(c.color, c.count).isNull());

    QImage bubble(300, 40, QImage::Format_ARGB32_Premultiplied);
    bubble.fill(Qt::red);
    const QImage image = QNCellDragging::draggingImageWithColorTagCount(bubble, c.color, c.count);
    // The width gains 20 whatever the count. The height gains 16 and 4 more for each card, so the
    // 40 high bubble gives 60 with one card and 68 with three.
    EXPECT_EQ(image.size(), QSize(300 + 20, 40 + 4 * c.cards + 16));
    // The bubble itself, untouched, at (10, 4).
    EXPECT_EQ(image.pixelColor(10 + 150, 4 + 20), QColor(Qt::red));
    // The stack shows below it, and nothing lies in the shadow's margin at the top corner.
    EXPECT_GT(image.pixelColor(10 + 150, 4 + 40 + 2).alpha(), 0);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, NoteDragImageTest,
    ::testing::Values(StackCase{"one red", 1, 1, 1, "红色"}, StackCase{"two yellow", 2, 2, 2, "橙色"},
                      StackCase{"three green", 3, 3, 3, "绿色"}, StackCase{"five blue take three", 4, 5, 3, "蓝色"},
                      StackCase{"purple", 5, 2, 2, "紫色"}, StackCase{"an unknown colour is blue", 9, 1, 1, "蓝色"}),
    testsupport::CaseName());

TEST(NoteDragShadowImageTest, NoCountGivesNoImageAndAnExpandedCellGetsAShadowBelow)
{
    QImage cell(200, 120, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::white);
    // A count of 0 means there is nothing to drag, and the result is a null image.
    EXPECT_TRUE(QNCellDragging::draggingImageWithColorTagCount(cell, 1, 0).isNull());
    const QImage shadowed = QNCellDragging::shadowDraggingImage(cell);
    // The shadow adds 12 to both width and height, with the cell starting 6 from the left.
    EXPECT_EQ(shadowed.size(), QSize(212, 132));
    EXPECT_EQ(shadowed.pixelColor(6 + 100, 60), QColor(Qt::white));
    EXPECT_GT(shadowed.pixelColor(6 + 100, 120 + 4).alpha(), 0) << "the shadow falls below the cell";
}

TEST_F(NoteDragTest, ThePaneDrawsCollapsedNotesOnAStackAndOneExpandedNoteWhole)
{
    for (const char *text : {"a", "b", "c"})
        store(QString::fromLatin1(text), 3);
    selectList(1);
    QNTableView *table = pane->tableView();
    const QRectF first = table->rectOfRow(0);
    // The middle of row 0 in viewport coordinates, the point where the drag is taken hold of.
    const QPoint grab(table->viewport()->width() / 2, int(first.center().y()));
    QPoint hotSpot;
    const QImage one = table->dragImageForRowsWithIndexes({0}, grab, &hotSpot);
    // Overwrites hotSpot, so the checks below are about the picture of two notes.
    const QImage two = table->dragImageForRowsWithIndexes({0, 1}, grab, &hotSpot);
    ASSERT_FALSE(one.isNull());
    EXPECT_EQ(two.width(), one.width());
    EXPECT_EQ(two.height() - one.height(), 4) << "a second card shows 4 points lower";
    EXPECT_TRUE(QRect(QPoint(), two.size()).contains(hotSpot));
    // The bubble as the row shows it, with the stack around it.
    QNRightCellBgView *bubble = pane->cellAtRow(0)->collapseContainer()->bgView();
    // The same margins as in the stack test: 20 across, and 4 for one card plus 16 down. The
    // bubble's rectangle is in fractions, so rounding may cost a point.
    EXPECT_NEAR(one.width(), bubble->bgRect().width() + 20, 1);
    EXPECT_NEAR(one.height(), bubble->bgRect().height() + 4 + 16, 1);
    // The grabbed point of the bubble lies under the pointer.
    const QPoint bubbleLeft = bubble->mapTo(table->viewport(), bubble->bgRect().topLeft().toPoint());
    // The pointer's distance from the bubble's left edge is kept and moved by the bubble's place
    // in the picture. With the edge at 20 and the grab at 200, the hot spot is kStackBubbleX +
    // 180.
    EXPECT_NEAR(hotSpot.x(), QNCellDragging::kStackBubbleX + grab.x() - bubbleLeft.x(), 1);

    pane->toggleRowEditing(0, true);
    // The row grows in steps, so its height is read only after the animation has ended.
    ASSERT_TRUE(testsupport::waitFor([&] { return !table->isAnimatingHeights(); }));
    const double height = table->rectOfRow(0).height();
    const QImage expanded = table->dragImageForRowsWithIndexes({0}, grab, &hotSpot);
    // An expanded note gets no stack. The picture is the whole row with the 12 that
    // shadowDraggingImage() adds each way.
    EXPECT_EQ(expanded.width(), table->viewport()->width() + 12);
    EXPECT_NEAR(expanded.height(), height + 12, 2);
}

} // namespace
