// Selecting photos in an album of a simulated phone as the user does: with
// the mouse (click, Shift-click, Ctrl-click, a rubber band from empty space)
// and with the keys (arrows, Shift+arrows, Ctrl+A). What counts is what the
// page then reports as selected, the photos a menu or transfer would act on.

#include "PhotoGridTestSupport.h"

#include <gtest/gtest.h>

using namespace photogridtest;

namespace {

class PhotoGridSelectionTest : public ::testing::Test
{
protected:
    PhotoGridSelectionTest()
    {
        album = f.album(QStringLiteral("Trip"));
        EXPECT_NE(album, nullptr);
        if (album)
            f.page->doubleClickItem(album);
        QCoreApplication::processEvents();
    }

    // The names of the photos the page reports as selected, in grid order.
    QStringList selectedNames() const
    {
        QStringList names;
        for (const ZVViewModelPtr &item : f.page->sortedSelectedViewModelItems())
            names << item->zvfile()->name();
        return names;
    }
    // The names of the photos at these places of the open album.
    QStringList namesAt(std::initializer_list<qint64> indexes) const
    {
        QStringList names;
        for (qint64 index : indexes)
            names << album->itemForSectionAndIndex(0, index)->zvfile()->name();
        return names;
    }
    qint64 columns() const { return qint64(f.page->sectionLayoutManager()->countOfColumn()); }

    PhonePageFixture f{{{QStringLiteral("DCIM/Camera"), 3}, {QStringLiteral("Pictures/Trip"), 24}}};
    ZVPhotoAlbumViewModelPtr album;
    GridDriver mouse{f.grid()};
};

TEST_F(PhotoGridSelectionTest, AClickSelectsOnePhotoAndShiftClickExtendsToARange)
{
    ASSERT_EQ(f.page->currentAlbumModel(), album);
    mouse.click(IBSectionIndexSet(0, 2));
    EXPECT_EQ(selectedNames(), namesAt({2}));
    mouse.click(IBSectionIndexSet(0, 6), Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(), namesAt({2, 3, 4, 5, 6}));
    mouse.click(IBSectionIndexSet(0, 9));
    EXPECT_EQ(selectedNames(), namesAt({9}));
}

TEST_F(PhotoGridSelectionTest, CtrlClickAddsAndRemovesSinglePhotos)
{
    mouse.click(IBSectionIndexSet(0, 1));
    mouse.click(IBSectionIndexSet(0, 4), Qt::ControlModifier);
    mouse.click(IBSectionIndexSet(0, 7), Qt::ControlModifier);
    EXPECT_EQ(selectedNames(), namesAt({1, 4, 7}));
    mouse.click(IBSectionIndexSet(0, 4), Qt::ControlModifier);
    EXPECT_EQ(selectedNames(), namesAt({1, 7}));
}

TEST_F(PhotoGridSelectionTest, ABandFromEmptySpaceSelectsThePhotosItCrosses)
{
    ASSERT_GE(columns(), 3);
    // From the left margin above the first row to the middle of the second
    // row's second photo: the first two photos of both rows.
    const QRectF first = f.grid()->itemRectWithIndexSet(IBSectionIndexSet(0, 0));
    const QPointF end = mouse.centre(IBSectionIndexSet(0, columns() + 1));
    mouse.band(QPointF(first.left() - 8, first.top() + 2), end);
    EXPECT_EQ(selectedNames(), namesAt({0, 1, columns(), columns() + 1}));
}

TEST_F(PhotoGridSelectionTest, ArrowKeysMoveTheSelectionShiftArrowsExtendItAndCtrlASelectsAll)
{
    mouse.click(IBSectionIndexSet(0, 0));
    mouse.key(Qt::Key_Right);
    EXPECT_EQ(selectedNames(), namesAt({1}));
    mouse.key(Qt::Key_Down);
    EXPECT_EQ(selectedNames(), namesAt({columns() + 1}));
    mouse.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(selectedNames(), namesAt({columns() + 1, columns() + 2}));
    mouse.key(Qt::Key_Left);
    EXPECT_EQ(selectedNames(), namesAt({columns() + 1}));
    mouse.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.page->selectedViewModelItems().size(), 24);
}

TEST_F(PhotoGridSelectionTest, TheStatusTextCountsTheSelectionAfterEachChange)
{
    const QString selected = platform::L(QStringLiteral("Selected"));
    mouse.click(IBSectionIndexSet(0, 3));
    mouse.click(IBSectionIndexSet(0, 5), Qt::ShiftModifier);
    EXPECT_TRUE(f.page->bottomStatusText().contains(selected + QStringLiteral(" 3 ")))
        << qPrintable(f.page->bottomStatusText());
    mouse.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(f.page->bottomStatusText().contains(selected + QStringLiteral(" 24 ")))
        << qPrintable(f.page->bottomStatusText());
}

} // namespace
