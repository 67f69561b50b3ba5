// Column widths of a list table or outline that has no stored layout: the
// visible columns fall to their minimum and then share the view's spare width
// once the view is on screen, whether the layout is applied before or after
// showing, and keep within the view's width as it changes; a stored layout
// keeps its widths.
#include "Views/ZVTableHeaderView.h"
#include "component/Views/ListFixture.h"
#include "support/TestSupport.h"

#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace listtest;

namespace {

template <class Harness>
class FirstRunColumnWidthsTest : public ::testing::Test
{
protected:
    static QList<ZVTableColumn *> visibleColumns(typename Harness::ViewType *view)
    {
        QList<ZVTableColumn *> visible;
        for (ZVTableColumn *column : view->tableColumns())
            if (!column->isHidden())
                visible.append(column);
        return visible;
    }
    // The visible columns together fill the view, each with an equal share,
    // and never need sideways scrolling.
    static void expectFilled(typename Harness::ViewType *view)
    {
        const QList<ZVTableColumn *> visible = visibleColumns(view);
        ASSERT_EQ(visible.size(), 3);
        const int width = view->viewport()->width();
        for (ZVTableColumn *column : visible) {
            EXPECT_NEAR(column->width(), width / 3.0, 1.0) << column->identifier().toStdString();
            // The header shows what the column holds.
            EXPECT_EQ(view->columnLayout()->header()->sectionSize(view->columnLayout()->logicalIndexOf(column)),
                      qRound(column->width()));
        }
        const int drawn = view->columnLayout()->header()->length();
        EXPECT_LE(drawn, width);
        EXPECT_GT(drawn, width - int(visible.size()));
    }
};

using ListViews = ::testing::Types<TableHarness, OutlineHarness>;
TYPED_TEST_SUITE(FirstRunColumnWidthsTest, ListViews);

TYPED_TEST(FirstRunColumnWidthsTest, LayoutAppliedBeforeShowingFillsTheViewWhenShown)
{
    TypeParam h;
    h.view->setupTableHeaderMenu();
    for (ZVTableColumn *column : this->visibleColumns(h.view.get()))
        EXPECT_EQ(column->width(), 50); // not on screen yet: nothing to share
    h.showActive(QSize(600, 400));
    this->expectFilled(h.view.get());
}

TYPED_TEST(FirstRunColumnWidthsTest, LayoutAppliedWhileShownFillsTheView)
{
    TypeParam h;
    h.showActive(QSize(600, 400));
    h.view->setupTableHeaderMenu();
    this->expectFilled(h.view.get());
}

TYPED_TEST(FirstRunColumnWidthsTest, ResizingTheViewKeepsTheColumnsWithinIt)
{
    TypeParam h;
    h.view->setupTableHeaderMenu();
    h.showActive(QSize(600, 400));
    for (int width : {586, 571, 640, 599}) {
        SCOPED_TRACE(width);
        h.view->resize(width, 400);
        ASSERT_TRUE(testsupport::waitFor([&] { return h.view->width() == width; }));
        ASSERT_TRUE(testsupport::runQueuedEvents());
        const int drawn = h.view->columnLayout()->header()->length();
        EXPECT_LE(drawn, h.view->viewport()->width());
        EXPECT_GT(drawn, h.view->viewport()->width() - 3);
    }
}

TYPED_TEST(FirstRunColumnWidthsTest, FilledWidthsAreStoredAndReadBackByTheNextTable)
{
    QList<qreal> first;
    {
        TypeParam h(QStringLiteral("widthstable"));
        h.view->setupTableHeaderMenu();
        h.showActive(QSize(600, 400));
        for (ZVTableColumn *column : this->visibleColumns(h.view.get()))
            first.append(column->width());
    }
    // A second run reads what the first stored and shares nothing more.
    auto second = std::make_unique<typename TypeParam::ViewType>();
    second->setIdentifier(QStringLiteral("widthstable"));
    second->addColumnWithTitle(QStringLiteral("name"), QStringLiteral("Name"));
    second->addColumnWithTitle(QStringLiteral("artist"), QStringLiteral("Artist"));
    second->addColumnWithTitleWithAlignmentDefaultHide(QStringLiteral("album"), QStringLiteral("Album"), Qt::AlignLeft,
                                                       true);
    second->addColumnWithTitleWithAlignment(QStringLiteral("duration"), QStringLiteral("Time"), Qt::AlignRight);
    second->setupTableHeaderMenu();
    second->resize(900, 400);
    second->show();
    QList<qreal> read;
    for (ZVTableColumn *column : this->visibleColumns(second.get()))
        read.append(column->width());
    ASSERT_EQ(read.size(), first.size());
    for (int i = 0; i < read.size(); ++i)
        EXPECT_NEAR(read.at(i), first.at(i), 0.5);
}

// As a page's list that is hidden while another tab shows: the window grows
// meanwhile, and the list hears only of its new width when shown again.
TYPED_TEST(FirstRunColumnWidthsTest, AListResizedWhileHiddenReachesTheRightEdgeWhenShownAgain)
{
    QWidget window; // outlives the harness, which deletes its view first
    TypeParam h;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    h.view->setParent(&window);
    layout->addWidget(h.view.get());
    h.view->setupTableHeaderMenu();
    window.resize(800, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    this->expectFilled(h.view.get());

    h.view->hide();
    window.resize(1440, 400);
    QCoreApplication::processEvents();
    h.view->show();
    QCoreApplication::processEvents();
    const int width = h.view->viewport()->width();
    ASSERT_GT(width, 1300);
    QHeaderView *header = h.view->columnLayout()->header();
    int lastVisual = header->count() - 1;
    while (lastVisual > 0 && header->isSectionHidden(header->logicalIndex(lastVisual)))
        --lastVisual;
    const int rightEdge = header->sectionViewportPosition(header->logicalIndex(lastVisual)) +
                          header->sectionSize(header->logicalIndex(lastVisual));
    EXPECT_LE(rightEdge, width);
    EXPECT_GT(rightEdge, width - 3);
}

TYPED_TEST(FirstRunColumnWidthsTest, NarrowViewKeepsTheMinimumWidths)
{
    TypeParam h;
    h.view->setupTableHeaderMenu();
    h.showActive(QSize(120, 300));
    for (ZVTableColumn *column : this->visibleColumns(h.view.get()))
        EXPECT_EQ(column->width(), 50);
}

} // namespace
