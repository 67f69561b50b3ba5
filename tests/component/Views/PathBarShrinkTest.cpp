// The path bar short of room: a deep path in a narrow bar keeps the current
// folder whole and inside the bar, while the folders before it narrow (their
// titles end in an ellipsis) but never below their minimum; a bar with room
// enough leaves every component at its own width.
#include "Views/ZVPathView.h"
#include "Views/ZVPathViewComponentCell.h"
#include "component/Views/ControlsTestSupport.h"
#include "support/CaseName.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

const char *const kDeepPath =
    "/storage/emulated/0/Pictures/Screenshots from the holidays/Camera roll of 2024/Summer beach trip photos";

struct ShrinkCase
{
    const char *name;
    int barWidth;
    const char *path;
    bool shrinks; // the folders before the current one must give up room
};

class PathBarShrinkTest : public ::testing::TestWithParam<ShrinkCase>
{
};

} // namespace

TEST_P(PathBarShrinkTest, CurrentFolderStaysWholeInsideTheBar)
{
    const ShrinkCase &c = GetParam();
    QWidget window;
    window.resize(c.barWidth + 20, 60);
    auto *bar = new ZVPathView(&window);
    bar->setGeometry(10, 10, c.barWidth, 27);
    bar->setPath(QString::fromUtf8(c.path));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage picture = controlstest::render(*bar); // draws, so the components know their frames

    const QList<ZVPathViewComponentCell *> cells = bar->pathComponentCells();
    ASSERT_GE(cells.size(), 2);
    ZVPathViewComponentCell *current = bar->currentDirectoryComponentCell();
    ASSERT_EQ(current, cells.last());
    const QRectF frame = current->frame();
    EXPECT_LE(frame.right(), c.barWidth) << "the current folder ends inside the bar";
    EXPECT_GE(frame.left(), 0);
    EXPECT_DOUBLE_EQ(frame.width(), current->preferredWidth()) << "its title is not cut";

    bool anyNarrowed = false;
    for (qsizetype i = 0; i + 1 < cells.size(); ++i) {
        const QRectF f = cells[i]->frame();
        EXPECT_GE(f.width(), cells[i]->minimumWidth()) << "component " << i;
        EXPECT_LE(f.width(), cells[i]->preferredWidth()) << "component " << i;
        anyNarrowed = anyNarrowed || f.width() < cells[i]->preferredWidth();
        // Each component starts where the one before it ends, less the overlap.
        EXPECT_DOUBLE_EQ(cells[i + 1]->frame().left(), f.right() - ZVPathViewComponentCell::overlapAmount());
    }
    EXPECT_EQ(anyNarrowed, c.shrinks);

    // The current folder's title is drawn (dark text) in its own frame.
    bool textSeen = false;
    for (int x = int(frame.left()) + 12; x < int(frame.right()) - 12 && !textSeen; ++x)
        for (int y = 4; y < 22 && !textSeen; ++y)
            textSeen = picture.pixelColor(x, y).lightness() < 120;
    EXPECT_TRUE(textSeen);
}

INSTANTIATE_TEST_SUITE_P(Bars, PathBarShrinkTest,
                         ::testing::Values(ShrinkCase{"deep_path_narrow_bar", 420, kDeepPath, true},
                                           ShrinkCase{"deep_path_wide_bar", 2000, kDeepPath, false},
                                           ShrinkCase{"short_path_narrow_bar", 420, "/DCIM/Camera", false}),
                         testsupport::CaseName());

TEST(PathBarShrink, LongerTitlesGiveUpRoomFirst)
{
    ZVPathView bar;
    bar.resize(330, 27);
    bar.setPath(QStringLiteral("/a/An exceedingly long folder name here/b/Current"));
    const QList<qreal> widths = bar.componentWidths(330);
    const QList<ZVPathViewComponentCell *> cells = bar.pathComponentCells();
    ASSERT_EQ(widths.size(), 5);
    // The short titles keep their widths; the long one alone is narrowed.
    EXPECT_DOUBLE_EQ(widths[1], cells[1]->preferredWidth());
    EXPECT_DOUBLE_EQ(widths[3], cells[3]->preferredWidth());
    EXPECT_LT(widths[2], cells[2]->preferredWidth());
    EXPECT_DOUBLE_EQ(widths[4], cells[4]->preferredWidth());
}

TEST(PathBarShrink, BarNarrowerThanTheCurrentFolderNarrowsItToo)
{
    ZVPathView bar;
    bar.setPath(QString::fromUtf8(kDeepPath));
    const QList<ZVPathViewComponentCell *> cells = bar.pathComponentCells();
    const qreal barWidth = cells.last()->preferredWidth() - 20;
    const QList<qreal> widths = bar.componentWidths(barWidth);
    for (qsizetype i = 0; i + 1 < widths.size(); ++i)
        EXPECT_DOUBLE_EQ(widths[i], cells[i]->minimumWidth()) << "component " << i;
    EXPECT_LT(widths.last(), cells.last()->preferredWidth());
}
