// What the list views draw: the selection fill in its active and inactive
// looks, the name of the row under edit left to the editor, and the calendar's
// picked and unavailable days.
#include "Categories/NSColor+TandemoTheme.h"
#include "Views/ZVCalendar/ZVCalendarBaseView.h"
#include "Views/ZVPathView.h"
#include "Views/ZVTableColumn.h"
#include "Views/ZVTableView.h"
#include "platform/Clock.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Renders widgets into images and compares single pixels with the theme's colours, so each sample
// point has to miss text and edges. The table test takes its rows from a data source whose cells
// are all empty strings, which keeps glyphs out of the samples. The calendar test pins the clock
// first, because which days count as unavailable depends on today.
struct Rows : public ZVTableViewDataSource
{
    int numberOfRowsInTableView(ZVTableView *) override { return 6; }
    QVariant tableViewObjectValueForTableColumnRow(ZVTableView *, ZVTableColumn *, int) override { return QString(); }
};

// Grabs the widget afresh on every call, so a sample shows the state at that moment, such as
// before and after a focus change.
QColor pixel(QWidget *widget, const QPoint &point)
{
    return widget->grab().toImage().pixelColor(point);
}

TEST(ListDrawingTest, SelectedRowIsBlueWhileTheTableHasTheFocusAndGreyOtherwise)
{
    QWidget window;
    auto *table = new ZVTableView(&window);
    Rows rows;
    table->setDataSource(&rows);
    table->addColumnWithTitle(QStringLiteral("name"), QStringLiteral("Name"));
    table->setupTableHeaderMenu();
    table->setGeometry(0, 0, 300, 300);
    window.resize(300, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    table->selectRow(1);
    table->setFocus();
    // The fill colour depends on focus, which may arrive only after events are processed, so
    // sampling waits for it.
    ASSERT_TRUE(testsupport::waitFor([&] { return table->hasFocus(); }));
    // Rows are 40 high: row 1 spans y 40 to 79, and 60 is its middle.
    const QPoint inRow(table->viewport()->width() - 5, 40 + 20);
    EXPECT_EQ(pixel(table->viewport(), inRow), NSColorTandemoTheme::TDHighlightBlueBgColor());
    table->clearFocus();
    EXPECT_EQ(pixel(table->viewport(), inRow), NSColorTandemoTheme::TDNonKeyHighlightBlueBgColor());
    // Unselected rows alternate and end in a grid line.
    EXPECT_EQ(pixel(table->viewport(), QPoint(5, 20)),
              NSColorTandemoTheme::controlAlternatingRowBackgroundColors().at(0));
    EXPECT_EQ(pixel(table->viewport(), QPoint(5, 39)), NSColorTandemoTheme::TDTableGridColor());
}

TEST(ListDrawingTest, CalendarDrawsPickedAndUnavailableDays)
{
    platform::Clock::setOverride([] { return QDateTime(QDate(2026, 12, 17), QTime(9, 0)); });
    ZVCalendarBaseView panel(QRect(0, 0, 238, 357));
    panel.setYearSetMonthPickedDate(2026, 12, QDateTime(QDate(2026, 12, 21), QTime(0, 0, 1)));
    const auto inside = [&](const QDate &day) {
        const QRectF cell = panel.getGridRectFromIndex(panel.getIndexFromDate(day));
        // Cell rectangles count y from the bottom, while the image counts from the top. In a panel
        // 357 high, a cell at y 100 and 30 high starts at 357 - 100 - 30 = 227 and is sampled at
        // 229, just inside its corner.
        return QPoint(int(cell.x()) + 2, int(panel.height() - cell.y() - cell.height()) + 2);
    };
    EXPECT_EQ(pixel(&panel, inside(QDate(2026, 12, 21))), NSColorTandemoTheme::TDHighlightBlueBgColor());
    EXPECT_EQ(pixel(&panel, inside(QDate(2026, 12, 16))), ZVCalendarBaseView::inactiveBgColor());
    EXPECT_EQ(pixel(&panel, inside(QDate(2026, 12, 18))), QColor(Qt::white));
    // An empty function ends the pinned date, so it does not carry over into later tests.
    platform::Clock::setOverride({});
}

TEST(ListDrawingTest, PathBarDrawsItsBackgroundAndBottomLine)
{
    ZVPathView bar;
    bar.setPath(QStringLiteral("/DCIM"));
    bar.resize(400, 28);
    const QImage image = bar.grab().toImage();
    // x 390 of 400 lies far right of the short path's text; y 27 below is the last pixel row of a
    // bar 28 high.
    EXPECT_EQ(image.pixelColor(390, 5), NSColorTandemoTheme::TDMasterSidebarBgColor());
    EXPECT_EQ(image.pixelColor(390, 27), NSColorTandemoTheme::TDMasterBottombarLineColor());
    EXPECT_FALSE(bar.pathComponentCells().constFirst()->frame().isEmpty());
}

} // namespace
