// The view a page hands to a grid's expansion panel stays the page's: closing
// the panel, moving it to another row or destroying the grid hands it back
// hidden and alive, so that a page can reuse one detail view; and a page that
// deletes its view while the panel is open breaks nothing.
#include "component/Views/IBCollectionView/GridFixture.h"

#include "Views/IBCollectionView/IBCollectionExtensionView.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace gridtest;

namespace {

// A page that shows one detail view for every item, as the music page shows
// one album track list.
class DetailPage : public GridPage
{
public:
    QWidget pageWidget;
    QPointer<QWidget> detail = new QWidget(&pageWidget);

    QWidget *collectionViewExpensionViewWithIndexSet(IBCollectionView *, const IBSectionIndexSet &) override
    {
        return detail.data();
    }
};

// Items 0 … 29 in rows of 7 (width 800); every item opens a 150-point panel.
struct DetailHarness : GridHarness
{
    DetailPage *detailPage = new DetailPage;

    DetailHarness()
    {
        page.reset(detailPage);
        grid->setDataSource(page.get());
        grid->setDelegate(page.get());
        page->counts = {30};
        page->expansionHeight = [](const IBSectionIndexSet &) -> std::optional<double> { return 150.0; };
        grid->setDistinctSingleDoubleClick(false);
        reload();
    }
    bool waitForEvent(const QString &event)
    {
        return testsupport::waitFor([&] { return page->expansionEvents.contains(event); });
    }
    // Runs the deletions the grid has scheduled.
    static void runDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    IBCollectionExtensionView *panel() const { return grid->extensionContentView(); }
};

TEST(ExpansionPanelViewOwnershipTest, ClosingHandsTheViewBackAndReopeningShowsItAgain)
{
    DetailHarness h;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        h.page->expansionEvents.clear();
        h.click(h.centre(0, 3));
        ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 3")));
        ASSERT_FALSE(h.detailPage->detail.isNull());
        EXPECT_EQ(h.detailPage->detail->parentWidget(), h.panel());
        EXPECT_TRUE(h.detailPage->detail->isVisible());
        EXPECT_EQ(h.detailPage->detail->geometry(), h.panel()->rect());

        h.click(h.centre(0, 3));
        ASSERT_TRUE(h.waitForEvent(QStringLiteral("didCollapse 3")));
        h.runDeferredDeletes();
        ASSERT_FALSE(h.detailPage->detail.isNull());
        EXPECT_EQ(h.detailPage->detail->parentWidget(), &h.detailPage->pageWidget);
        EXPECT_FALSE(h.detailPage->detail->isVisibleTo(&h.detailPage->pageWidget));
    }
}

TEST(ExpansionPanelViewOwnershipTest, MovingToAnotherRowKeepsTheView)
{
    DetailHarness h;
    h.click(h.centre(0, 9)); // the second row
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 9")));
    h.click(h.centre(0, 3)); // the first row, above the panel: a new panel
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 3")));
    h.runDeferredDeletes();
    ASSERT_FALSE(h.detailPage->detail.isNull());
    EXPECT_EQ(h.detailPage->detail->parentWidget(), h.panel());
    EXPECT_EQ(h.panel()->indexSet(), IBSectionIndexSet(0, 3));
    EXPECT_TRUE(h.detailPage->detail->isVisible());
}

TEST(ExpansionPanelViewOwnershipTest, PageDeletingItsViewWhileOpenBreaksNothing)
{
    DetailHarness h;
    h.click(h.centre(0, 3));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 3")));
    delete h.detailPage->detail.data();
    // Changes that resize the panel's views, then closing and opening again.
    h.grid->updateExpandExtensionViewWithIndexSet(IBSectionIndexSet(0, 3));
    h.click(h.centre(0, 3));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didCollapse 3")));
    h.runDeferredDeletes();
    h.click(h.centre(0, 3));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 3")));
    ASSERT_NE(h.panel(), nullptr);
}

TEST(ExpansionPanelViewOwnershipTest, DestroyingTheGridWithThePanelOpenKeepsTheView)
{
    DetailHarness h;
    h.click(h.centre(0, 3));
    ASSERT_TRUE(h.waitForEvent(QStringLiteral("didExpand 3")));
    h.grid.reset();
    h.runDeferredDeletes();
    ASSERT_FALSE(h.detailPage->detail.isNull());
    EXPECT_EQ(h.detailPage->detail->parentWidget(), &h.detailPage->pageWidget);
}

} // namespace
