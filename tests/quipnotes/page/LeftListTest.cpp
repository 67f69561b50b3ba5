// The notes page's left list: built at the first counts with the All list
// selected, counts refreshed in place, headers and other rows inert, the
// Trash row's secondary click, drops of note rows, and the cells' geometry.
#include "PageTestSupport.h"
#include "views/QNLeftView.h"
#include "views/QNRightView.h"

#include <QMimeData>
#include <QTest>

namespace {

// Builds a whole page in a temporary folder, because selecting a row has to show up in the page as
// well as in the list. No counts are loaded here, so each test decides when the rows come into
// being.
class LeftListTest : public ::testing::Test
{
protected:
    LeftListTest() : page(pagetest::pageWithoutHelper(dir))
    {
        list = page->leftView();
        page->view()->resize(900, 600);
        page->view()->show();
    }
    // Gives an empty rectangle for a list that has no cell. The click tests use the result as a
    // position in the outline's viewport.
    QRect rowRect(qint64 id) const
    {
        QNLTableMainCell *cell = list->cellForIdentifier(id);
        return cell ? cell->geometry() : QRect();
    }
    QPoint rowCentre(qint64 id) const { return rowRect(id).center(); }
    // Reads the nine counts in the order of their identifiers, across the groups. It does not
    // check for a missing cell, so counts must have been loaded first.
    QStringList countTexts() const
    {
        QStringList texts;
        for (qint64 id = 1; id <= 9; ++id)
            texts << list->cellForIdentifier(id)->countField()->text();
        return texts;
    }

    pagetest::BundleTexts texts;
    // Declared before the page, which is made from it, and therefore removed only after the page
    // is gone.
    testsupport::TempDir dir;
    std::unique_ptr<QNMainViewController> page;
    // Borrowed from the page and valid as long as the page lives.
    QNLeftView *list = nullptr;
};

} // namespace

TEST_F(LeftListTest, TheFirstCountsBuildThreeGroupsOfNineListsAndLoadAll)
{
    EXPECT_TRUE(list->lists().isEmpty());
    EXPECT_FALSE(list->selectedItem());
    // A null model must not count as the first counts: no rows may be built from it.
    list->reloadWithModel(nullptr);
    EXPECT_TRUE(list->lists().isEmpty());

    // Nine different numbers in the order of the identifiers, so a count shown in the wrong row
    // would be noticed.
    list->reloadWithModel(pagetest::counts(12, 1, 2, 3, 0, 4, 5, 6, 7));
    ASSERT_EQ(list->lists().size(), 3);
    QStringList headers;
    for (QNLTableHeaderCell *header : list->headerCells())
        headers << header->title();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("LISTS"), QStringLiteral("SCHEDULED"), QStringLiteral("DONE")}));
    EXPECT_EQ(list->lists().at(0)->children().size(), 6);
    // The groups hold six, one and two lists, which makes the second child of the last group
    // number 9.
    EXPECT_EQ(list->lists().at(2)->children().at(1)->identifier(), 9);
    EXPECT_EQ(countTexts(), (QStringList{QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("2"),
                                         QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("4"),
                                         QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}));
    EXPECT_EQ(list->cellForIdentifier(1)->titleField()->text(), QStringLiteral("All Quips"));
    EXPECT_EQ(list->cellForIdentifier(9)->titleField()->text(), QStringLiteral("Trash"));
    ASSERT_TRUE(list->selectedItem());
    EXPECT_EQ(list->selectedItem()->identifier(), 1);
    // The selection is kept both in the list and in the page; the two have to agree from the first
    // load on.
    ASSERT_TRUE(page->selectedLeftItem());
    EXPECT_EQ(page->selectedLeftItem()->identifier(), 1);
    EXPECT_TRUE(list->cellForIdentifier(1)->isSelected());
}

TEST_F(LeftListTest, LaterCountsChangeOnlyTheNumbersAndKeepTheSelectedList)
{
    list->reloadWithModel(pagetest::counts(3, 3));
    // A list other than the first, so that a reload falling back to All would be seen.
    ASSERT_TRUE(list->selectItemWithIdentifier(5));
    // Kept to compare the pointer after the reload: the same cell must still be there, with a new
    // number in it.
    QNLTableMainCell *green = list->cellForIdentifier(5);
    // The fifth number belongs to identifier 5. Those left out count as 0, as the check on list 9
    // shows.
    list->reloadWithModel(pagetest::counts(4, 3, 0, 0, 1));
    EXPECT_EQ(list->cellForIdentifier(5), green);
    EXPECT_EQ(green->countField()->text(), QStringLiteral("1"));
    EXPECT_EQ(list->cellForIdentifier(1)->countField()->text(), QStringLiteral("4"));
    EXPECT_EQ(list->cellForIdentifier(9)->countField()->text(), QStringLiteral("0"));
    EXPECT_EQ(list->selectedItem()->identifier(), 5);
    EXPECT_EQ(page->selectedLeftItem()->identifier(), 5);
}

TEST_F(LeftListTest, ClicksSelectListRowsButNeverAHeaderOrNothing)
{
    list->reloadWithModel(pagetest::counts(1));
    QWidget *viewport = list->outlineView()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(3));
    EXPECT_EQ(list->selectedItem()->identifier(), 3);
    EXPECT_EQ(page->selectedLeftItem()->identifier(), 3);
    // The first header, and the empty space under the last row.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(50, viewport->height() - 2));
    // Neither click may move the selection or clear it.
    EXPECT_EQ(list->selectedItem()->identifier(), 3);
    EXPECT_EQ(list->outlineView()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(list->outlineView()->contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(LeftListTest, ASecondaryClickSelectsTheTrashAndNoOtherRow)
{
    list->reloadWithModel(pagetest::counts(1));
    QWidget *viewport = list->outlineView()->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, rowCentre(4));
    // Control with the left button counts as a secondary click too, so it must not select row 2 as
    // a plain click would.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowCentre(2));
    // Still the All list, which the first counts selected.
    EXPECT_EQ(list->selectedItem()->identifier(), 1);
    QTest::mouseClick(viewport, Qt::RightButton, {}, rowCentre(9));
    EXPECT_EQ(list->selectedItem()->identifier(), 9);
    EXPECT_EQ(page->selectedLeftItem()->identifier(), 9);
}

TEST_F(LeftListTest, RowsAndHeadersHaveTheirHeights)
{
    list->reloadWithModel(pagetest::counts(1));
    QTreeView *outline = list->outlineView();
    // The headers are the top-level rows of the model and the lists are their children, which is
    // why the list row below is asked for with this index as its parent.
    const QModelIndex first = outline->model()->index(0, 0);
    EXPECT_EQ(outline->visualRect(first).height(), 47);
    EXPECT_EQ(outline->visualRect(outline->model()->index(1, 0)).height(), 60);
    EXPECT_EQ(outline->visualRect(outline->model()->index(0, 0, first)).height(), 36);
    EXPECT_EQ(rowRect(1).y(), 47);
    // The first header, six rows and the second header lie above it: 47 + 216 + 60 = 323.
    EXPECT_EQ(rowRect(7).y(), 47 + 6 * 36 + 60);
    EXPECT_EQ(list->rowForIdentifier(1), 1);
    // Row numbers include the headers. The three headers and eight other lists come before list 9,
    // so it is row 11 counted from 0.
    EXPECT_EQ(list->rowForIdentifier(9), 11);
}

TEST_F(LeftListTest, ARowCellLaysOutIconTitleAndCountFromItsEdges)
{
    list->reloadWithModel(pagetest::counts(128));
    QNLTableMainCell *cell = list->cellForIdentifier(1);
    // Fixes the size, so that the expected positions can be worked out from 208 by 36.
    cell->resize(208, 36);
    EXPECT_EQ(cell->iconView()->geometry(), QRect(15, 7, 22, 22));
    const QRect count = cell->countField()->geometry();
    const QSize countSize = cell->countField()->sizeHint();
    EXPECT_EQ(count.size(), countSize);
    // Measured from the right edge: a count 20 wide starts at 208 - 15 - 20 + 2 = 175.
    EXPECT_EQ(count.x(), int(208 - 15 - countSize.width() + 2));
    EXPECT_EQ(count.y(), int((36 - countSize.height()) / 2.0 - 1));
    const QRect title = cell->titleField()->geometry();
    // The icon's left margin, its width and the gap after it: 15 + 22 + 10 = 47.
    EXPECT_EQ(title.x(), 47);
    // The title gets what the icon and count leave over. With a count 20 wide that is 126, so it
    // ends at 173, two points before the count, and a wider number makes the title narrower.
    EXPECT_EQ(title.width(), 208 - 15 - 22 - 10 - countSize.width() - 15);
    EXPECT_EQ(title.y(), int((36 - title.height()) / 2.0));

    QNLTableHeaderCell *header = list->headerCells().at(1);
    header->resize(208, 60);
    const QRect titleRect = header->titleRect();
    EXPECT_EQ(titleRect.x(), 15);
    EXPECT_EQ(titleRect.width(), 100);
    // QRect::bottom() is the last row inside the rectangle, one less than y plus height, hence the
    // extra 1 in the distance to the lower edge.
    EXPECT_EQ(60 - titleRect.bottom() - 1, 15);
    EXPECT_TRUE(header->expandButton()->isHidden());
}

TEST_F(LeftListTest, NoteRowsDroppedOnARowPostTheirIndexesWithThatList)
{
    list->reloadWithModel(pagetest::counts(5, 0, 0, 0, 2));
    QNLTableMainCell *green = list->cellForIdentifier(5);
    pagetest::PostCounter drops(kRightItemDidDropToLeftNoti);

    QMimeData notes;
    // Deliberately unsorted; the indexes must arrive in the order in which they were put in.
    notes.setData(kDropToSortTypeKey, QNLTableMainCell::dragDataForRowIndexes({2, 0, 5}));
    // The events are made by hand and sent straight to the cell, so no real drag has to run.
    QDragEnterEvent enter(green->rect().center(), Qt::CopyAction | Qt::MoveAction, &notes, Qt::LeftButton, {});
    QCoreApplication::sendEvent(green, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(green->isDropHighlighted());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(green, &leave);
    EXPECT_FALSE(green->isDropHighlighted());

    // Enters again, because the leave event above has put the highlight out and the drop has to be
    // seen clearing it.
    QCoreApplication::sendEvent(green, &enter);
    EXPECT_TRUE(green->dropMimeData(&notes, true));
    EXPECT_FALSE(green->isDropHighlighted());
    ASSERT_EQ(drops.count, 1);
    const QVariantList object = drops.last.userInfo.value(QStringLiteral("object")).toList();
    // The post carries a pair: the dragged row indexes first, then the item of the list they were
    // dropped on.
    ASSERT_EQ(object.size(), 2);
    EXPECT_EQ(object.at(0).toList(), (QVariantList{2, 0, 5}));
    EXPECT_EQ(object.at(1).value<QNLeftOutlineViewCellItemPtr>()->identifier(), 5);
}

TEST_F(LeftListTest, TextOrMalformedDataDroppedOnARowLightsItButMovesNothing)
{
    list->reloadWithModel(pagetest::counts(5));
    QNLTableMainCell *red = list->cellForIdentifier(3);
    pagetest::PostCounter drops(kRightItemDidDropToLeftNoti);
    // Runs one enter and drop and returns whether the row was lit in between, before the drop puts
    // the highlight out.
    const auto dropOnce = [&](QMimeData &data, bool fromHere) {
        QDragEnterEvent enter(red->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(red, &enter);
        const bool lit = red->isDropHighlighted();
        red->dropMimeData(&data, fromHere);
        return lit;
    };
    QMimeData text;
    text.setText(QStringLiteral("a line from another program"));
    EXPECT_TRUE(dropOnce(text, false));
    QMimeData foreignNotes;
    // The data is well formed here; what stops it is that the drop is marked as not coming from
    // this program.
    foreignNotes.setData(kDropToSortTypeKey, QNLTableMainCell::dragDataForRowIndexes({1}));
    EXPECT_TRUE(dropOnce(foreignNotes, false));
    // Not JSON, an object in place of an array, a negative index, a fraction, a number as text and
    // an empty list. These are marked as coming from here, so the contents alone must stop them.
    for (const char *bad : {"not json", "{\"a\": 1}", "[-1]", "[1.5]", "[\"2\"]", "[]"}) {
        QMimeData malformed;
        malformed.setData(kDropToSortTypeKey, QByteArray(bad));
        dropOnce(malformed, true);
    }
    // One counter covers the whole test, so a post from any of the eight drops would show.
    EXPECT_EQ(drops.count, 0);
    EXPECT_FALSE(red->isDropHighlighted());
}
