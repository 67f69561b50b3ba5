// Quick Look on the video page over a simulated phone with real clips: Space
// opens the selected video in the panel; while the panel is up, the arrow
// keys pressed in it move the grid's selection and the panel follows; Space
// in the panel closes it; over the album list the panel keeps its keys.

#include "app/video/VideoPageTestSupport.h"

#include "Views/ZVQuickLookPanel/QuickLookDownloadItemView.h"
#include "content/ZVQuickLookPanel.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using videotest::Clip;
using videotest::VideoPageFixture;

namespace {

class VideoQuickLookTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (ZVQuickLookPanel::sharedPreviewPanelExists())
            ZVQuickLookPanel::sharedPreviewPanel()->orderOut();
    }

    // Three clips in one folder, newest first in the All tab.
    static QList<Clip> clips()
    {
        return {{QStringLiteral("Movies/First.mp4"), 2, 1},
                {QStringLiteral("Movies/Second.mp4"), 2, 2},
                {QStringLiteral("Movies/Third.mp4"), 2, 3}};
    }
    static QString nameOf(const ZVViewModelPtr &item) { return item ? item->rawfilename() : QString(); }
    static QString selectedName(const VideoPageFixture &f)
    {
        const ZVViewModelList selection = f.page->selectedViewModelItems();
        return selection.isEmpty() ? QString() : nameOf(selection.first());
    }
    // Space on the first video of the All tab, until the panel shows it.
    static ZVQuickLookPanel *openOnFirst(VideoPageFixture &f)
    {
        f.selectTag(ZVVideoViewController::FolderAll);
        EXPECT_EQ(f.shownNames().value(0), QStringLiteral("First.mp4"));
        f.grid()->selectItemWithIndexSet(IBSectionIndexSet(0, 0));
        f.grid()->setFocus();
        QTest::keyClick(f.grid(), Qt::Key_Space);
        ZVQuickLookPanel *panel = ZVQuickLookPanel::sharedPreviewPanel();
        if (!testsupport::waitFor([&] { return panel->isVisible(); }, 20000))
            return nullptr;
        EXPECT_EQ(nameOf(panel->currentPreviewItem()), QStringLiteral("First.mp4"));
        return panel;
    }
};

TEST_F(VideoQuickLookTest, ArrowsInThePanelMoveTheSelectionAndThePanelFollows)
{
    VideoPageFixture f(clips(), false);
    ZVQuickLookPanel *panel = openOnFirst(f);
    ASSERT_NE(panel, nullptr);

    QTest::keyClick(panel, Qt::Key_Right);
    EXPECT_EQ(selectedName(f), QStringLiteral("Second.mp4"));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return nameOf(panel->currentPreviewItem()) == QStringLiteral("Second.mp4"); }, 20000));

    QTest::keyClick(panel, Qt::Key_Right);
    QTest::keyClick(panel, Qt::Key_Left);
    EXPECT_EQ(selectedName(f), QStringLiteral("Second.mp4"));
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(VideoQuickLookTest, SpaceInThePanelClosesItAndLeavesTheSelection)
{
    VideoPageFixture f(clips(), false);
    ZVQuickLookPanel *panel = openOnFirst(f);
    ASSERT_NE(panel, nullptr);

    QTest::keyClick(panel, Qt::Key_Space);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(selectedName(f), QStringLiteral("First.mp4"));
}

TEST_F(VideoQuickLookTest, APreviewOpenedAgainAfterTheGridWasRebuiltForgetsTheGoneTile)
{
    VideoPageFixture f(clips(), false);
    ZVQuickLookPanel *panel = openOnFirst(f);
    ASSERT_NE(panel, nullptr);
    QPointer<QWidget> tile = dynamic_cast<QWidget *>(f.page->quickLookDownloadItemView());
    ASSERT_FALSE(tile.isNull()) << "the preview follows its tile";
    QTest::keyClick(panel, Qt::Key_Space);
    ASSERT_FALSE(panel->isVisible());

    // Another tab and back: the grid makes its tiles anew.
    f.selectTag(ZVVideoViewController::FolderOther);
    f.selectTag(ZVVideoViewController::FolderAll);
    ASSERT_TRUE(testsupport::runQueuedEvents());
    ASSERT_TRUE(tile.isNull()) << "the old tile went with the old grid";
    EXPECT_EQ(f.page->quickLookDownloadItemView(), nullptr);

    // Space again: the panel shows the video; the gone tile is not touched.
    ASSERT_NE(openOnFirst(f), nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_NE(f.page->quickLookDownloadItemView(), nullptr);
}

TEST_F(VideoQuickLookTest, OverTheAlbumListThePanelKeepsItsKeys)
{
    VideoPageFixture f(clips(), false);
    f.selectTag(ZVVideoViewController::FolderOther);
    ASSERT_TRUE(f.page->isShowingAlbumList());
    f.grid()->selectItemWithIndexSet(IBSectionIndexSet(0, 0));
    const QList<IBSectionIndexSet> before = f.grid()->selectedItemIndexSets();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    EXPECT_FALSE(f.page->previewPanelHandleEvent(nullptr, &right));
    EXPECT_EQ(f.grid()->selectedItemIndexSets(), before);
    QEvent press(QEvent::MouseButtonPress);
    f.selectTag(ZVVideoViewController::FolderAll);
    EXPECT_FALSE(f.page->previewPanelHandleEvent(nullptr, &press));
}

} // namespace
