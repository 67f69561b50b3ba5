// The popup button: items and selection, the list it opens with real clicks,
// what a pick reports, closing without a pick, and the list's geometry.
#include "Views/Buttons/ZVPopupButton/ZVPopupButton.h"
#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "support/TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The tests drive the popup button partly through direct setters and partly through synthetic
// mouse clicks in a shown window. Fixture supplies that window with three items and a callback
// that stores each reported index, along with the title and list state seen at that moment. Tests
// that pick a row call open() first, because the rows are reached through the content view of the
// open list. The item, selection and size tests need no window and build a bare button, or the
// list view straight from records.
QImage icon(QColor color)
{
    QImage image(14, 14, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The window owns the button as its child, so the raw pointer needs no delete. The callback
// captures this, so a Fixture must stay where it was built and not be copied.
struct Fixture
{
    Fixture()
    {
        window.resize(400, 300);
        button = new ZVPopupButton(&window);
        button->setGeometry(200, 120, 120, 28);
        button->addItemWithTitleIconImage(QStringLiteral("Sort by date"), icon(Qt::red));
        button->addItemWithTitleIconImage(QStringLiteral("Sort by duration"));
        button->addItemWithTitleIconImage(QStringLiteral("Sort by name"), icon(Qt::blue));
        // Title and popover are sampled inside the callback because the order matters: a check
        // made after the click could not tell whether the list closed before or after the report.
        button->setDidSelectedIndexBlock([this](qint64 index) {
            picks.append(index);
            titleAtPick = button->title();
            listOpenAtPick = button->popover() != nullptr;
        });
        window.show();
        // Clicks are sent to a window that is really on screen. EXPECT is used because a fatal
        // ASSERT cannot return from a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void open()
    {
        QTest::mouseClick(button, Qt::LeftButton);
        // The list has to exist as soon as the click returns; nothing here waits for it.
        ASSERT_NE(button->contentView(), nullptr);
    }
    void pickRow(int row)
    {
        // The row must be within the open list's items, since at() does not accept an index out of
        // range.
        ZVPopupButtonItem *item = button->contentView()->items().at(row);
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(5, 5));
    }
    QWidget window;
    ZVPopupButton *button = nullptr;
    QList<qint64> picks;
    QString titleAtPick;
    // Starts as true, so a false seen by a test proves that the callback ran while popover() was
    // null.
    bool listOpenAtPick = true;
};

} // namespace

TEST(PopupButton, FirstItemBecomesTheTitleAndLaterOnesDoNot)
{
    ZVPopupButton button;
    button.addItemWithTitleIconImage(QStringLiteral("First"), icon(Qt::red));
    button.addItemWithTitleIconImage(QStringLiteral("Second"), icon(Qt::green));
    EXPECT_EQ(button.title(), QStringLiteral("First"));
    EXPECT_EQ(button.image(), icon(Qt::red));
    EXPECT_EQ(button.selectedIndex(), 0);
    EXPECT_FALSE(button.buttons().at(0).value(QStringLiteral("image")).isNull());
    // An item added without an icon has no "image" key at all, rather than a key holding a null
    // image.
    button.addItemWithTitleIconImage(QStringLiteral("No icon"));
    EXPECT_FALSE(button.buttons().at(2).contains(QStringLiteral("image")));
}

TEST(PopupButton, SetSelectedIndexIgnoresOutOfRangeAndCurrent)
{
    ZVPopupButton button;
    button.addItemWithTitleIconImage(QStringLiteral("A"), icon(Qt::red));
    button.addItemWithTitleIconImage(QStringLiteral("B"));
    // With two items, -1 lies below the range, 2 is one past the end and 0 is already selected.
    // Each must leave both index and title as they were.
    for (qint64 index : {qint64(-1), qint64(2), qint64(0)}) {
        button.setSelectedIndex(index);
        EXPECT_EQ(button.selectedIndex(), 0) << index;
        EXPECT_EQ(button.title(), QStringLiteral("A"));
    }
    button.setSelectedIndex(1);
    EXPECT_EQ(button.title(), QStringLiteral("B"));
    // Moving from A, which has an icon, to B, which has none, must clear the image instead of
    // leaving A's behind.
    EXPECT_TRUE(button.image().isNull());
}

TEST(PopupButton, ClickOpensTheListWithTheSelectedRowChecked)
{
    Fixture f;
    f.button->setSelectedIndex(2);
    f.open();
    const auto items = f.button->contentView()->items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_FALSE(items[0]->selected());
    EXPECT_TRUE(items[2]->selected());
    EXPECT_TRUE(f.button->popover()->isVisible());
}

TEST(PopupButton, PickingARowClosesTheListThenReportsTheIndex)
{
    Fixture f;
    f.open();
    f.pickRow(1);
    EXPECT_EQ(f.picks, QList<qint64>{1});
    EXPECT_EQ(f.titleAtPick, QStringLiteral("Sort by duration"));
    EXPECT_FALSE(f.listOpenAtPick);
    EXPECT_EQ(f.button->selectedIndex(), 1);
    EXPECT_EQ(f.button->toolTip(), QStringLiteral("Sort by duration"));
    EXPECT_TRUE(f.button->image().isNull()) << "the picked item has no icon";

    // Index 1 is already selected, so the second pick changes no state but still reaches the
    // callback: picks grows from {1} to {1, 1}. It also shows that the list can be opened again
    // after a pick.
    f.open();
    f.pickRow(1);
    EXPECT_EQ(f.picks, (QList<qint64>{1, 1})) << "the selected item reports again";
}

TEST(PopupButton, ASecondPressOnlyClosesTheList)
{
    Fixture f;
    f.open();
    // The button drops its own pointer on closing, so the test keeps one. QPointer turns null if
    // the popover is deleted, which makes the later check valid in either case.
    QPointer<ZVArrowPopover> popover = f.button->popover();
    QTest::mouseClick(f.button, Qt::LeftButton);
    EXPECT_EQ(f.button->popover(), nullptr);
    EXPECT_TRUE(f.picks.isEmpty());
    // The button forgets the popover at once, but the widget itself may take longer to go, so
    // either deletion or hiding is accepted.
    EXPECT_TRUE(testsupport::waitFor([&] { return popover.isNull() || !popover->isVisible(); }));
}

TEST(PopupButton, NothingOpensWithoutItems)
{
    Fixture f;
    f.button->removeAllItems();
    EXPECT_EQ(f.button->title(), QString());
    QTest::mouseClick(f.button, Qt::LeftButton);
    EXPECT_EQ(f.button->popover(), nullptr);
}

TEST(PopupButton, ListRowsAre41HighAndAsWideAsTheWidest)
{
    // These records have the shape that buttons() returns: a title, and an image only where there
    // is one.
    const QList<QVariantMap> records{
        {{QStringLiteral("title"), QStringLiteral("A")}},
        {{QStringLiteral("title"), QStringLiteral("A much longer title")}, {QStringLiteral("image"), icon(Qt::red)}}};
    ZVPopupButtonContentView list(records);
    ASSERT_EQ(list.items().size(), 2);
    // Item widths can be fractional. The larger is rounded up and given to both rows, and two rows
    // of 41 make the height of 82.
    const int widest = int(std::ceil(std::max(list.items()[0]->itemWidth(), list.items()[1]->itemWidth())));
    EXPECT_EQ(list.size(), QSize(widest, 82));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(list.items()[i]->geometry(), QRect(0, i * 41, widest, 41));
    // Index 5 does not exist in a list of two, so no row may end up checked.
    list.selectItemByIndex(5);
    EXPECT_FALSE(list.items()[0]->selected());
    EXPECT_FALSE(list.items()[1]->selected());
}

TEST(PopupButton, ListHangsBelowOnlyWhenThatIsTheBestFitElseAbove)
{
    struct Case
    {
        quint64 best, used;
    };
    // Only 10 is passed through. Its neighbours 9 and 11, as well as 0, all fall back to 8, so the
    // rule is an exact match and not a threshold.
    const Case cases[] = {{10, 10}, {8, 8}, {9, 8}, {11, 8}, {0, 8}};
    for (const Case &c : cases)
        EXPECT_EQ(ZVPopupButton::positionForBest(c.best), c.used) << c.best;
}

TEST(PopupButton, AnchorIsTheBottomRightCornerInWindowSpace)
{
    Fixture f;
    // The window is 300 high; the button's bottom edge is at 148 from the top.
    EXPECT_EQ(f.button->anchorPoint(), QPointF(320, 152));
}

TEST(PopupButton, SizeToFitLeavesRoomForTheTriangle)
{
    ZVPopupButton button;
    button.resize(10, 28);
    button.addItemWithTitleIconImage(QStringLiteral("Date"));
    button.sizeToFit();
    const int withTriangle = button.width();
    button.setDrawDropdownArrowIcon(false);
    button.sizeToFit();
    // Both widths contain the same title, so the font's measurements cancel out and the difference
    // is just the triangle's 21 pixels. The height of 28 is left alone.
    EXPECT_EQ(withTriangle - button.width(), 21);
    EXPECT_EQ(button.height(), 28);
}
