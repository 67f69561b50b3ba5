// Scrolling moves what is already painted and paints only what comes into
// view. What is on screen (the window's backing store, as the platform shows
// it) must then be exactly what painting the grid afresh at that offset
// draws: every tile at its place, the sticky header over the tiles, nothing
// left behind by the move. And a step must not repaint the tiles that were on
// screen before and after it.
#include "component/Views/IBCollectionView/GridFixture.h"

#include "Views/IBCollectionView/IBCollectionContentView.h"

#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

using namespace gridtest;

namespace {

// A tile that paints its place in the model: a colour of its own, a darker
// band whose height encodes the item, and a mark in its top-left corner.
class PaintedItemView : public IBCollectionItemView
{
    Q_OBJECT
public:
    using IBCollectionItemView::IBCollectionItemView;
    int paintCount = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paintCount;
        QPainter painter(this);
        const qint64 item = indexSet().itemIndex();
        const qint64 section = indexSet().sectionIndex();
        painter.fillRect(rect(), QColor::fromHsv(int((item * 37 + section * 101) % 360), 160, 230));
        painter.fillRect(QRect(0, height() - 1 - int(item % 40) * 2, width(), 3), QColor(20, 20, 20));
        painter.fillRect(QRect(2, 2, 6, 6), section % 2 ? Qt::white : Qt::black);
    }
};

// A header strip that lets the tiles show through, as the photo page's does.
class SeeThroughHeader : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 255, 255, 200));
        painter.fillRect(QRect(10, 5, 40, height() - 10), QColor(0, 0, 200));
    }
};

class PaintingPage : public GridPage
{
    Q_OBJECT
public:
    using GridPage::GridPage;
    IBCollectionItemView *collectionViewItemViewWithIndexSet(IBCollectionView *view, const IBSectionIndexSet &) override
    {
        auto *item = qobject_cast<PaintedItemView *>(view->dequeueReusableViewWithIdentifier(kItemIdentifier));
        if (!item) {
            item = new PaintedItemView;
            item->setReuseIdentifier(kItemIdentifier);
            ++createdItemViews;
        }
        return item;
    }
    IBCollectionSectionView *collectionViewSectionViewWithIndex(IBCollectionView *view, qint64) override
    {
        auto *section =
            qobject_cast<IBCollectionSectionView *>(view->dequeueReusableViewWithIdentifier(kSectionIdentifier));
        if (!section) {
            section = new IBCollectionSectionView;
            section->setReuseIdentifier(kSectionIdentifier);
            section->setHeaderView(new SeeThroughHeader(section));
        }
        return section;
    }
};

// Receives the marker posted behind the grid's repaint request.
class Marker : public QObject
{
public:
    bool arrived = false;
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        arrived = true;
        return true;
    }
};

struct PaintingGrid
{
    GridHarness h;
    PaintingPage *page = new PaintingPage;

    PaintingGrid(bool sections, std::vector<quint64> counts)
    {
        h.page.reset(page);
        h.grid->setDataSource(page);
        h.grid->setDelegate(page);
        page->hasSections = sections;
        page->counts = std::move(counts);
        h.reload();
        flush();
    }

    // Lets the window paint what the last change asked for: the repaint
    // request is posted with low priority, and so is the marker behind it.
    void flush()
    {
        Marker marker;
        QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), Qt::LowEventPriority);
        ASSERT_TRUE(testsupport::waitFor([&] { return marker.arrived; }));
        QCoreApplication::sendPostedEvents();
    }

    // The grid as the window shows it now, and as painting it afresh draws it.
    QImage onScreen() const
    {
        QWindow *window = h.grid->window()->windowHandle();
        const QPixmap shown = window->screen()->grabWindow(window->winId(), 0, 0, h.grid->width(), h.grid->height());
        return shown.toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage freshlyPainted() const { return h.grid->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::vector<PaintedItemView *> tiles() const
    {
        std::vector<PaintedItemView *> found;
        for (IBCollectionItemView *view : h.grid->visibleItemViews())
            if (auto *tile = qobject_cast<PaintedItemView *>(view))
                found.push_back(tile);
        return found;
    }
};

// The rows of the first differing pixel and the count, for a readable failure.
QString difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    int count = 0;
    int firstY = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                if (firstY < 0)
                    firstY = y;
            }
    return count == 0 ? QString() : QStringLiteral("%1 pixels differ, first in row %2").arg(count).arg(firstY);
}

} // namespace

struct ScrollCase
{
    const char *name;
    bool sections;
    // Offsets scrolled to one after the other.
    std::vector<int> offsets;
};

class GridScrollPaintTest : public ::testing::TestWithParam<ScrollCase>
{
};

TEST_P(GridScrollPaintTest, EveryStepLeavesOnScreenWhatAFreshPaintingDraws)
{
    const ScrollCase c = GetParam();
    PaintingGrid g(c.sections, c.sections ? std::vector<quint64>(30, 23) : std::vector<quint64>{2000});
    ASSERT_EQ(difference(g.onScreen(), g.freshlyPainted()), QString());
    for (int offset : c.offsets) {
        g.h.grid->scrollToOffsetPoint(QPointF(0, offset));
        g.flush();
        EXPECT_EQ(difference(g.onScreen(), g.freshlyPainted()), QString())
            << "at offset " << g.h.grid->verticalScrollBar()->value();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GridScrollPaintTest,
                         ::testing::Values(ScrollCase{"listWheelStepsDown", false, {40, 80, 120, 160, 200, 240}},
                                           ScrollCase{"listRowStepsDownAndUp", false, {110, 220, 330, 220, 110, 0}},
                                           ScrollCase{"listOddStepsBothWays", false, {7, 300, 293, 1000, 999, 1450}},
                                           ScrollCase{"listLongJumpsAndTheEnd", false, {20000, 40, 1000000, 5}},
                                           ScrollCase{"sectionsAcrossHeaders", true, {40, 200, 260, 300, 340, 600}},
                                           ScrollCase{"sectionsBackUpUnderTheHeader", true, {700, 650, 610, 580, 30}}),
                         testsupport::CaseName());

TEST(GridScrollPaintStepTest, AStepRepaintsOnlyTilesThatComeIntoViewOrSitUnderTheScroller)
{
    PaintingGrid g(false, {2000});
    g.h.grid->scrollToOffsetPoint(QPointF(0, 400));
    g.flush();
    const QRectF before = g.h.grid->visibleDocumentRect();
    for (PaintedItemView *tile : g.tiles())
        tile->paintCount = 0;
    g.h.grid->scrollToOffsetPoint(QPointF(0, 440));
    g.flush();
    const QRectF after = g.h.grid->visibleDocumentRect();

    // The overlay scroller repaints where it is, and what lies under it.
    const int scrollerLeft = g.h.grid->viewport()->width() - 20;
    int untouched = 0;
    for (PaintedItemView *tile : g.tiles()) {
        const QRectF frame = g.h.grid->itemRectWithIndexSet(tile->indexSet());
        const bool shownThroughout = before.contains(frame) && after.contains(frame);
        if (!shownThroughout || frame.right() >= scrollerLeft)
            continue;
        ++untouched;
        EXPECT_EQ(tile->paintCount, 0) << "item " << tile->indexSet().itemIndex();
    }
    EXPECT_GE(untouched, 20);
    EXPECT_EQ(difference(g.onScreen(), g.freshlyPainted()), QString());
}

TEST(GridScrollPaintStepTest, OtherViewsOnTheViewportStayWhereTheyAreWhileTheContentScrolls)
{
    PaintingGrid g(false, {2000});
    auto *badge = new QWidget(g.h.grid->viewport());
    badge->setGeometry(300, 200, 50, 20);
    badge->show();
    g.h.grid->scrollToOffsetPoint(QPointF(0, 170));
    g.flush();
    EXPECT_EQ(badge->geometry(), QRect(300, 200, 50, 20));
    EXPECT_EQ(g.h.grid->collectionContentView()->y(), -170);
    EXPECT_EQ(difference(g.onScreen(), g.freshlyPainted()), QString());
}

TEST(GridScrollPaintStepTest, AnOpaqueStripOverTheBottomEdgeLeavesTheTilesAboveItUnpainted)
{
    PaintingGrid g(false, {2000});
    // The page's bottom strip lies over the grid's last 3 points, as the
    // photo page's status strip does.
    QWidget page;
    page.resize(800, 620);
    g.h.grid->setParent(&page);
    g.h.grid->setGeometry(0, 0, 800, 600);
    QWidget strip(&page);
    strip.setGeometry(0, 597, 800, 23);
    strip.setAutoFillBackground(true);
    QPalette palette = strip.palette();
    palette.setColor(QPalette::Window, QColor(90, 90, 90));
    strip.setPalette(palette);
    g.h.grid->show();
    strip.show();
    page.show();
    g.h.grid->setBottomCoveredHeight(3);
    g.h.grid->scrollToOffsetPoint(QPointF(0, 400));
    g.flush();
    EXPECT_EQ(g.h.grid->viewport()->height(), 597);

    for (PaintedItemView *tile : g.tiles())
        tile->paintCount = 0;
    g.h.grid->scrollToOffsetPoint(QPointF(0, 440));
    g.flush();
    int untouched = 0;
    for (PaintedItemView *tile : g.tiles()) {
        const QRectF frame = g.h.grid->itemRectWithIndexSet(tile->indexSet());
        if (frame.top() < 400 || frame.bottom() > 400 + 597 - 40 || frame.right() >= 780)
            continue;
        ++untouched;
        EXPECT_EQ(tile->paintCount, 0) << "item " << tile->indexSet().itemIndex();
    }
    EXPECT_GE(untouched, 20);

    QWindow *window = page.windowHandle();
    const QImage shown = window->screen()->grabWindow(window->winId(), 0, 0, 800, 620).toImage();
    EXPECT_EQ(difference(shown.convertToFormat(QImage::Format_RGB32),
                         page.grab().toImage().convertToFormat(QImage::Format_RGB32)),
              QString());
    g.h.grid->setParent(nullptr);
}

#include "GridScrollPaintTest.moc"
