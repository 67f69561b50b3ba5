// The attachment strip's preview in the process's one preview window: an
// attachment's file is shown by what it holds, one still downloading by its
// title until it arrives, and a page taking the window over ends the preview.
#include "Views/ZVQuickLookPanel/ZVQuickLookPreviewPanel.h"
#include "attach/QNQuickLookPanelPreview.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Another user of the window, as a page of the application is.
class OtherController : public ZVQuickLookPreviewPanelController
{
public:
    // Takes control whenever asked but offers no items, so the window changes hands without
    // anything to show.
    bool acceptsPreviewPanelControl(ZVQuickLookPreviewPanel *) override { return true; }
    void beginPreviewPanelControl(ZVQuickLookPreviewPanel *) override {}
    void endPreviewPanelControl(ZVQuickLookPreviewPanel *) override {}
    qint64 numberOfPreviewItemsInPreviewPanel(ZVQuickLookPreviewPanel *) override { return 0; }
    ZVQuickLookPreviewItemPtr previewPanelPreviewItemAtIndex(ZVQuickLookPreviewPanel *, qint64) override
    {
        return nullptr;
    }
};

class QuickLookPanelPreviewTest : public ::testing::Test
{
protected:
    // The window is shared by the whole process and would stay open into the next test. This body
    // runs before the members are destroyed, so preview and item still exist while the window
    // closes.
    ~QuickLookPanelPreviewTest() override
    {
        if (ZVQuickLookPreviewPanel::sharedPreviewPanelExists())
            ZVQuickLookPreviewPanel::sharedPreviewPanel()->orderOut();
    }
    testsupport::TempDir dir;
    QNQuickLookPanelPreview preview;
    QNAttachmentQuickLookPreviewItem item;
};

TEST_F(QuickLookPanelPreviewTest, AnAttachmentsPictureIsShownInTheSharedWindow)
{
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(path));
    // Different from the file's name, so the window title can be told to come from the item and
    // not from its path.
    item.setTitle(QStringLiteral("Holiday.png"));
    item.setPath(path);

    preview.makeKeyAndOrderFront(&item);
    ZVQuickLookPreviewPanel *panel = ZVQuickLookPreviewPanel::sharedPreviewPanel();
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(panel->previewKind(), ZVQuickLookPreviewPanel::PreviewKind::Image);
    EXPECT_EQ(panel->previewedFilePath(), path);
    EXPECT_EQ(panel->previewImage().size(), QSize(64, 48));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Holiday.png"));

    preview.orderOut();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(preview.isVisible());
}

TEST_F(QuickLookPanelPreviewTest, ADownloadingAttachmentShowsItsTitleUntilItsFileArrives)
{
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    item.setTitle(QStringLiteral("notes.txt"));
    // The item has a title but no path yet, and that is what makes it a placeholder.
    preview.makeKeyAndOrderFront(&item);
    ZVQuickLookPreviewPanel *panel = ZVQuickLookPreviewPanel::sharedPreviewPanel();
    EXPECT_EQ(panel->previewKind(), ZVQuickLookPreviewPanel::PreviewKind::Placeholder);
    EXPECT_TRUE(panel->detailsText().startsWith(QStringLiteral("notes.txt")));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Buy milk\n");
    // Closing writes out what is buffered, so the text is in the file before the panel reads it.
    file.close();
    item.setPath(path);
    // The new path shows after the reload: the item is the same object, and the panel is asked to
    // look at it again.
    preview.reloadData();
    EXPECT_EQ(panel->previewKind(), ZVQuickLookPreviewPanel::PreviewKind::Text);
    EXPECT_EQ(panel->previewText(), QStringLiteral("Buy milk\n"));
}

TEST_F(QuickLookPanelPreviewTest, APageTakingTheWindowEndsThePreview)
{
    item.setTitle(QStringLiteral("a.txt"));
    preview.makeKeyAndOrderFront(&item);
    ZVQuickLookPreviewPanel *panel = ZVQuickLookPreviewPanel::sharedPreviewPanel();
    OtherController page;
    panel->setPreviewController(&page);
    EXPECT_FALSE(preview.isVisible()) << "the window shows the page's item now";
    // The preview has lost the window by now, so this call must leave it open.
    preview.orderOut();
    EXPECT_TRUE(panel->isVisible()) << "the preview no longer closes the page's window";
    // page is a local and is gone before the fixture closes the window, so the panel has to let go
    // of it here.
    panel->setPreviewController(nullptr);
}

} // namespace
