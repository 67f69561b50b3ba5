// Moving through the photo page with the mouse and the keys: a double click
// on an album opens it, on a photo selects it for the preview; Ctrl+Down
// opens the selection, Ctrl+Up goes back to the album list; the album list
// comes back where the user left it; tiles get their thumbnails.

#include "PhotoGridTestSupport.h"

#include <gtest/gtest.h>

using namespace photogridtest;

namespace {

// Twelve albums, enough for the album list to scroll in a small page.
QList<AlbumSpec> manyAlbums()
{
    QList<AlbumSpec> albums{{QStringLiteral("DCIM/Camera"), 4}};
    for (int i = 0; i < 11; ++i)
        albums.append({QStringLiteral("Pictures/Album%1").arg(i, 2, 10, QLatin1Char('0')), 2 + i % 3});
    return albums;
}

class PhotoGridNavigationTest : public ::testing::Test
{
protected:
    // The pair at which the album list shows the album.
    IBSectionIndexSet placeOf(const ZVPhotoAlbumViewModelPtr &album) const
    {
        const std::optional<IBSectionIndexSet> pair = f.page->pmodelAlbums()->indexSetForItem(album);
        EXPECT_TRUE(pair.has_value());
        return pair.value_or(IBSectionIndexSet());
    }

    PhonePageFixture f{manyAlbums(), QSize(420, 420)};
    GridDriver mouse{f.grid()};
};

TEST_F(PhotoGridNavigationTest, DoubleClickingAnAlbumOpensItAndItsPhotosGetThumbnails)
{
    f.chooseTab(ZVPhotoViewController::FolderAlbum);
    ASSERT_TRUE(f.page->isShowingAlbumList());
    const ZVPhotoAlbumViewModelPtr album = f.album(QStringLiteral("Album04"));
    ASSERT_NE(album, nullptr);
    const IBSectionIndexSet place = placeOf(album);
    f.grid()->scrollToIndexSet(place);
    mouse.doubleClick(place);

    EXPECT_EQ(f.page->currentAlbumModel(), album);
    EXPECT_EQ(f.page->pmodelOpenedAlbum(), album);
    EXPECT_EQ(f.grid()->itemCountInSectionIndex(0), album->totalItemNumber());
    EXPECT_TRUE(f.page->backButton()->isEnabled());
    EXPECT_TRUE(testsupport::waitFor([&] { return f.thumbnailsShown(); }));
}

TEST_F(PhotoGridNavigationTest, DoubleClickingAPhotoSelectsItAndLeavesTheAlbumOpen)
{
    f.chooseTab(ZVPhotoViewController::FolderAlbum);
    const ZVPhotoAlbumViewModelPtr album = f.album(QStringLiteral("Album02"));
    ASSERT_NE(album, nullptr);
    mouse.doubleClick(placeOf(album));
    ASSERT_EQ(f.page->currentAlbumModel(), album);
    mouse.doubleClick(IBSectionIndexSet(0, 1));
    EXPECT_EQ(f.page->currentAlbumModel(), album);
    EXPECT_EQ(f.page->selectedViewModelItems(), ZVViewModelList{album->itemForSectionAndIndex(0, 1)});
}

TEST_F(PhotoGridNavigationTest, CtrlDownOpensTheSelectedAlbumAndCtrlUpReturnsToTheList)
{
    f.chooseTab(ZVPhotoViewController::FolderAlbum);
    const ZVPhotoAlbumViewModelPtr album = f.album(QStringLiteral("Album01"));
    ASSERT_NE(album, nullptr);
    mouse.click(placeOf(album));
    mouse.key(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier); // not Ctrl alone: nothing
    EXPECT_TRUE(f.page->isShowingAlbumList());
    mouse.key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(f.page->currentAlbumModel(), album);
    mouse.key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_TRUE(f.page->isShowingAlbumList());
    mouse.key(Qt::Key_Up, Qt::ControlModifier); // already on the list: stays
    EXPECT_TRUE(f.page->isShowingAlbumList());
}

TEST_F(PhotoGridNavigationTest, GoingBackShowsTheAlbumListWhereTheUserLeftIt)
{
    f.chooseTab(ZVPhotoViewController::FolderAlbum);
    QScrollBar *bar = f.grid()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 150) << "the album list must scroll in this page";
    const ZVPhotoAlbumViewModelPtr album = f.album(QStringLiteral("Album09"));
    ASSERT_NE(album, nullptr);
    const IBSectionIndexSet place = placeOf(album);
    f.grid()->scrollToIndexSet(place);
    QCoreApplication::processEvents();
    const int leftAt = bar->value();
    ASSERT_GT(leftAt, 0);

    mouse.doubleClick(place);
    ASSERT_EQ(f.page->currentAlbumModel(), album);
    f.page->backButtonAction(f.page->backButton());
    QCoreApplication::processEvents();

    EXPECT_TRUE(f.page->isShowingAlbumList());
    EXPECT_EQ(bar->value(), leftAt);
}

TEST_F(PhotoGridNavigationTest, AModelNeverShownBeforeStartsAtTheTop)
{
    f.chooseTab(ZVPhotoViewController::FolderAlbum);
    f.grid()->scrollToOffsetPoint(QPointF(0, 200));
    QCoreApplication::processEvents();
    f.page->restoreScrollViewOffset();
    EXPECT_EQ(f.grid()->scrollOffsetPoint(), QPointF(0, 0));
}

} // namespace
