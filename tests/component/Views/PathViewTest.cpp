// The path bar: components built from a path under a base path, navigation
// queries, clicks, and spring loading while a drag from outside hovers.
#include "Views/ZVPathView.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Builds path bars and compares their components as joined strings, then drives a shown bar with
// clicks and drags. The shown bar is drawn first, because hit testing relies on frames that
// drawing assigns. While a drag hovers, the first update over a component only shades and
// remembers it; a second over the same one starts a timer, and when that fires the delegate is
// told to open the folder. Moving elsewhere, or the drag leaving, clears this state.
struct PathCase
{
    const char *basePath; // "" for none
    const char *path;
    const char *titles; // joined with "|"
    const char *paths;  // joined with "|"
};

// Joins all titles or all paths into one string, so a single comparison covers the number, order
// and content of the components.
QString joined(const ZVPathView &bar, bool titles)
{
    QStringList parts;
    for (ZVPathViewComponentCell *cell : bar.pathComponentCells())
        parts.append(titles ? cell->title() : cell->path());
    return parts.join(QLatin1Char('|'));
}

class PathComponentsTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(PathComponentsTest, ComponentsOfAPath)
{
    ZVPathView bar;
    const PathCase &c = GetParam();
    // An empty base in the table means the setters are not called at all, leaving the bar with its
    // plain "/" root.
    if (*c.basePath) {
        bar.setBasePath(QString::fromUtf8(c.basePath));
        bar.setBasePathName(QStringLiteral("Phone"));
    }
    bar.setPath(QString::fromUtf8(c.path));
    EXPECT_EQ(joined(bar, true), QString::fromUtf8(c.titles));
    EXPECT_EQ(joined(bar, false), QString::fromUtf8(c.paths));
}

// An empty path gives no components, a missing leading slash is supplied and trailing slashes are
// ignored. A path outside the base is placed under it, so "/storage/emulated/01/x" gives the root
// "Phone" followed by all four of its parts.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathComponentsTest,
    ::testing::Values(PathCase{"", "/DCIM/Camera", "/|DCIM|Camera", "/|/DCIM|/DCIM/Camera"},
                      PathCase{"", "/", "/", "/"}, PathCase{"", "Music", "/|Music", "/|/Music"},
                      PathCase{"", "", "", ""},
                      PathCase{"/storage/emulated/0", "/storage/emulated/0/DCIM", "Phone|DCIM",
                               "/storage/emulated/0|/storage/emulated/0/DCIM"},
                      PathCase{"/storage/emulated/0", "/storage/emulated/0", "Phone", "/storage/emulated/0"},
                      PathCase{"/storage/emulated/0", "/storage/emulated/0/", "Phone", "/storage/emulated/0"},
                      PathCase{"/storage/emulated/0/", "/storage/emulated/0/DCIM/", "Phone|DCIM",
                               "/storage/emulated/0|/storage/emulated/0/DCIM"},
                      // The base is stripped by whole components, never as a text prefix.
                      PathCase{"/storage/emulated/0", "/storage/emulated/01/x", "Phone|storage|emulated|01|x",
                               "/storage/emulated/0|/storage/emulated/0/storage|/storage/emulated/0/storage/emulated|"
                               "/storage/emulated/0/storage/emulated/01|/storage/emulated/0/storage/emulated/01/x"}),
    testsupport::CaseName());

TEST(PathViewTest, BaseIconGoesToTheRootAndTheGivenIconToTheLast)
{
    ZVPathView bar;
    QPixmap root(8, 8);
    root.fill(Qt::red);
    QPixmap folder(8, 8);
    folder.fill(Qt::blue);
    bar.setBasePath(QStringLiteral("/sdcard"));
    bar.setBasePathIcon(root);
    bar.setPathWithIcon(QStringLiteral("/sdcard/Music/Rock"), folder);
    const auto cells = bar.pathComponentCells();
    ASSERT_EQ(cells.size(), 3);
    // Equal cache keys show that the component holds the very pixmap it was given, not one that
    // merely looks alike.
    EXPECT_EQ(cells[0]->image().cacheKey(), root.cacheKey());
    EXPECT_TRUE(cells[1]->image().isNull());
    EXPECT_EQ(cells[2]->image().cacheKey(), folder.cacheKey());
    // Even when the root is the last component.
    bar.setPathWithIcon(QStringLiteral("/sdcard"), folder);
    // With a single component both icons apply, and the one passed with the path replaces the base
    // icon.
    EXPECT_EQ(bar.pathComponentCells().constFirst()->image().cacheKey(), folder.cacheKey());
}

TEST(PathViewTest, CurrentEnclosingAndFollowingFolders)
{
    ZVPathView bar;
    bar.setPath(QStringLiteral("/DCIM/Camera"));
    EXPECT_EQ(bar.currentDirectory(), QStringLiteral("/DCIM/Camera"));
    EXPECT_EQ(bar.enclosingDirectory(), QStringLiteral("/DCIM"));
    EXPECT_TRUE(bar.currentDirectoryComponentCell()->isHighlighted());
    EXPECT_FALSE(bar.pathComponentCells().constFirst()->isHighlighted());
    // The result is the path of the next component along the current path, and null when the cell
    // is already the last.
    EXPECT_EQ(bar.pathAfterCell(bar.pathComponentCells().constFirst()), QStringLiteral("/DCIM"));
    EXPECT_TRUE(bar.pathAfterCell(bar.currentDirectoryComponentCell()).isNull());

    // The temporary item is added at the end, yet the current and enclosing folders are still
    // taken from the real path.
    bar.addTemporaryItemWithTitleWithPath(QStringLiteral("Search"), QStringLiteral("/DCIM/Camera/search"));
    EXPECT_EQ(bar.currentDirectory(), QStringLiteral("/DCIM/Camera"));
    EXPECT_EQ(bar.enclosingDirectory(), QStringLiteral("/DCIM"));
    QList<int> offered;
    // Returning false each time makes the search run through every component it offers, so the
    // recorded indexes show the full range, and the result is null.
    EXPECT_EQ(bar.findCell([&](int index, const QString &) {
        offered.append(index);
        return false;
    }),
              nullptr);
    EXPECT_EQ(offered, QList<int>({0, 1, 2})); // the temporary one is never offered
    EXPECT_EQ(bar.findCell([](int, const QString &path) { return path == QLatin1String("/DCIM"); })->title(),
              QStringLiteral("DCIM"));
    bar.removeTemporaryItem();
    EXPECT_EQ(bar.pathComponentCells().size(), 3);

    bar.setPath(QStringLiteral("/"));
    EXPECT_EQ(bar.enclosingComponentCell(), nullptr);
    bar.setPath(QString());
    // Null and not just empty: with no components there is no current folder to report.
    EXPECT_TRUE(bar.currentDirectory().isNull());
}

TEST(PathViewTest, MissingPathIsAProgrammingError)
{
    ZVPathView bar;
    // A null path is refused with an exception, while the null title below is accepted and stored
    // as an empty one.
    EXPECT_THROW(bar.insertItemWithTitleAtIndexWithPathWithIcon(QStringLiteral("x"), 0, QString(), QPixmap()),
                 std::invalid_argument);
    bar.insertItemWithTitleAtIndexWithPathWithIcon(QString(), 0, QStringLiteral("/a"), QPixmap());
    EXPECT_EQ(bar.pathComponentCells().constFirst()->title(), QStringLiteral(""));
}

// Collects the paths the bar asks its delegate to open, in order.
struct Opener : public ZVPathViewDelegate
{
    QStringList opened;
    void pathbarClicked(ZVPathViewComponentCell *cell) override { opened.append(cell->path()); }
};

class PathViewShownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bar.setDelegate(&opener);
        bar.setBasePath(QStringLiteral("/storage/emulated/0"));
        bar.setBasePathName(QStringLiteral("Phone"));
        bar.setPath(QStringLiteral("/storage/emulated/0/DCIM/Camera/2024"));
        bar.resize(700, 28);
        bar.show();
        bar.grab(); // draws, so the components know their frames
    }
    // The point is 4 in from the left edge, not the horizontal middle, because the right end of a
    // component answers for the next one. The frames must already have been assigned by drawing.
    QPointF centerOf(int index) const
    {
        const QRectF frame = bar.pathComponentCells().at(index)->frame();
        return QPointF(frame.x() + 4, frame.center().y());
    }

    // Declared before the bar so that it is destroyed after it, since the bar is given a pointer
    // to it.
    Opener opener;
    ZVPathView bar;
};

TEST_F(PathViewShownTest, ClickReportsTheComponent)
{
    QSignalSpy clicked(&bar, &ZVPathView::clicked);
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, centerOf(1).toPoint());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(bar.clickedPathComponentCell()->path(), QStringLiteral("/storage/emulated/0/DCIM"));
    bar.clickEnclosingDirectory();
    // Only Camera, the parent of 2024, is listed: the mouse click above emitted the signal and set
    // the clicked component but did not reach the delegate.
    EXPECT_EQ(opener.opened, QStringList({QStringLiteral("/storage/emulated/0/DCIM/Camera")}));
}

TEST_F(PathViewShownTest, RightEndOfAComponentBelongsToTheNextOne)
{
    const QRectF first = bar.pathComponentCells().at(0)->frame();
    // The hand-over lies between 14 and 5 from the right edge, although both points are inside the
    // first component's frame.
    EXPECT_EQ(bar.componentAtPoint(QPointF(first.right() - 14, 10)), bar.pathComponentCells().at(0));
    EXPECT_EQ(bar.componentAtPoint(QPointF(first.right() - 5, 10)), bar.pathComponentCells().at(1));
}

TEST_F(PathViewShownTest, HoveringDragOpensTheFolderOnceAfterTheDelay)
{
    bar.draggingUpdated(centerOf(1), false);
    EXPECT_TRUE(bar.pathComponentCells().at(1)->mouseDropOn());
    // The first update only marks the component; the second update over the same one starts the
    // 800 ms timer.
    EXPECT_EQ(bar.dropDelayTimer(), nullptr);
    bar.draggingUpdated(centerOf(1), false);
    ASSERT_NE(bar.dropDelayTimer(), nullptr);
    EXPECT_EQ(bar.dropDelayTimer()->interval(), 800);
    EXPECT_TRUE(testsupport::waitFor([&] { return !opener.opened.isEmpty(); }));
    EXPECT_EQ(opener.opened, QStringList({QStringLiteral("/storage/emulated/0/DCIM")}));
    // Staying over the same component does not open it again.
    bar.draggingUpdated(centerOf(1), false);
    EXPECT_EQ(bar.dropDelayTimer(), nullptr);
    // The flag stays set after the folder was opened, and no new timer starts while the drag
    // remains on that component.
    EXPECT_TRUE(bar.sendSwitchRequest());
}

TEST_F(PathViewShownTest, MovingAwayOrOntoTheLastComponentCancels)
{
    const int last = int(bar.pathComponentCells().size()) - 1;
    bar.draggingUpdated(centerOf(0), false);
    bar.draggingUpdated(centerOf(0), false);
    ASSERT_NE(bar.dropDelayTimer(), nullptr);
    // The last component is the current folder, so hovering over it opens nothing and drops the
    // timer, the remembered component and the shading.
    bar.draggingUpdated(centerOf(last), false);
    EXPECT_EQ(bar.dropDelayTimer(), nullptr);
    EXPECT_EQ(bar.lastDropOnCell(), nullptr);
    EXPECT_FALSE(bar.pathComponentCells().at(0)->mouseDropOn());

    bar.draggingUpdated(centerOf(2), false);
    // Changing component starts over: this is the first update for component 1, so no timer runs
    // yet.
    bar.draggingUpdated(centerOf(1), false); // another component: shaded only
    EXPECT_EQ(bar.dropDelayTimer(), nullptr);
    EXPECT_EQ(bar.lastDropOnCell(), bar.pathComponentCells().at(1));
    bar.draggingUpdated(QPointF(690, 10), false); // off the components
    EXPECT_EQ(bar.lastDropOnCell(), nullptr);
}

TEST_F(PathViewShownTest, DragFromInsideTheApplicationIsIgnored)
{
    bar.draggingUpdated(centerOf(1), true);
    // Two updates over one component would start the timer for an outside drag; here the second
    // argument marks the drag as internal.
    bar.draggingUpdated(centerOf(1), true);
    EXPECT_EQ(bar.lastDropOnCell(), nullptr);
    EXPECT_EQ(bar.dropDelayTimer(), nullptr);
}

TEST_F(PathViewShownTest, DragEventsFromOutsideReachSpringLoading)
{
    QMimeData data;
    data.setText(QStringLiteral("x"));
    QDragMoveEvent move(centerOf(2).toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Delivered straight to the bar: the application passes drag events on only during a real drag.
    static_cast<QObject *>(&bar)->event(&move);
    // The move is left unaccepted although it is used: the bar only opens folders on hover and
    // does not offer itself as a place to drop.
    EXPECT_FALSE(move.isAccepted());
    EXPECT_EQ(bar.lastDropOnCell(), bar.pathComponentCells().at(2));
    QDragLeaveEvent leave;
    // The cast is needed because event is protected in QWidget but public in QObject. Leaving must
    // forget the component, as moving off it does.
    static_cast<QObject *>(&bar)->event(&leave);
    EXPECT_EQ(bar.lastDropOnCell(), nullptr);
}

} // namespace
