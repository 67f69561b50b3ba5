// Selecting photos in the real main window: a simulated phone is plugged in,
// the user clicks the phone's photo row in the sidebar, opens an album with a
// double click and selects with the mouse and the keys. A screenshot of the
// selection is written under the build folder for review.

#include "PhotoGridTestSupport.h"
#include "app/window/WindowTestSupport.h"

#include "window/TDViewControllerRegistry.h"
#include "zorviacore/ZVPhoneFolder.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace photogridtest;

// The steps share one window and one selection, so an expectation holds only after the clicks and
// keys before it; a step moved or removed changes the results of those that follow.
TEST(PhotoGridWindowTest, PhotosOfAPhoneAlbumAreSelectedByMouseAndKeysInTheMainWindow)
{
    windowtest::WindowFixture f;
    // The window fixture gives the photo rows page doubles; this is the real phone page.
    TDViewControllerRegistry::registerClass(QStringLiteral("ZVPhotoPhoneViewController"),
                                            [] { return new ZVPhotoPhoneViewController(); });
    f.startWatching();
    f.makePhone(QStringLiteral("Pixel"), QStringLiteral("GRID-1"), ZVPhoneFolder::TransportUSB);
    ASSERT_TRUE(f.waitOpened(QStringLiteral("GRID-1")));
    const QString storage = f.phoneStorage(QStringLiteral("Pixel"));
    const QDateTime today = QDateTime::currentDateTime();
    // Photo 0 is today's and the others go back one day at a time. The hue steps by 37 and wraps
    // at 360, so photo 9 has hue 333 and photo 10 has hue 10, which keeps neighbours apart in the
    // screenshot.
    for (int i = 0; i < 18; ++i)
        ZVDemoPhone::writePhoto(storage + QStringLiteral("/Pictures/Trip/IMG_%1.jpg").arg(i), QSize(64, 48),
                                today.addDays(-i), QColor::fromHsv((i * 37) % 360, 160, 220));

    ASSERT_TRUE(windowtest::clickSidebarRow(f.window, QStringLiteral("SidebarPhonePicture")));
    auto *page = qobject_cast<ZVPhotoViewController *>(f.window->currentViewController());
    ASSERT_NE(page, nullptr);
    // Looks the album up afresh at each call and gives null until all 18 photos are counted, so
    // the wait below cannot end on a half-read album.
    const auto trip = [page]() -> ZVPhotoAlbumViewModelPtr {
        if (page->pmodelAlbums())
            for (const ZVPhotoAlbumViewModelPtr &album : page->pmodelAlbums()->itemlist())
                if (album && album->displayname() == QStringLiteral("Trip") && album->totalItemNumber() == 18)
                    return album;
        return {};
    };
    ASSERT_TRUE(testsupport::waitFor([&] { return trip() != nullptr; }, 20000));
    page->clickAlbumsItem(nullptr);
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->isShowingAlbumList());

    GridDriver mouse(page->gridView());
    mouse.doubleClick(page->pmodelAlbums()->indexSetForItem(trip()).value_or(IBSectionIndexSet()));
    const ZVPhotoAlbumViewModelPtr album = page->currentAlbumModel();
    ASSERT_EQ(album, trip());
    const qint64 columns = qint64(page->sectionLayoutManager()->countOfColumn());
    // The expectations below are built from the column count, since the layout decides it. The
    // highest index they use, 4 + columns, has to stay below 18.
    ASSERT_GE(columns, 3);
    const auto selected = [page]() {
        QList<qint64> indexes;
        for (const IBSectionIndexSet &pair : page->gridView()->selectedItemIndexSets())
            indexes << pair.itemIndex();
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    };

    mouse.click(IBSectionIndexSet(0, 1));
    mouse.click(IBSectionIndexSet(0, 3), Qt::ShiftModifier);
    EXPECT_EQ(selected(), (QList<qint64>{1, 2, 3}));
    // Control takes photo 2 out of the range and leaves 1 and 3 as they were.
    mouse.click(IBSectionIndexSet(0, 2), Qt::ControlModifier);
    EXPECT_EQ(selected(), (QList<qint64>{1, 3}));
    // Down starts from photo 3, though 2 was clicked last: with 4 columns the selection becomes
    // photo 7 alone.
    mouse.key(Qt::Key_Down);
    EXPECT_EQ(selected(), (QList<qint64>{3 + columns}));
    mouse.key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (QList<qint64>{3 + columns, 4 + columns}));
    const QRectF first = page->gridView()->itemRectWithIndexSet(IBSectionIndexSet(0, 0));
    // The band starts 8 points left of the first photo, outside its rectangle, and ends on the
    // second photo of the second row. It covers a two by two block and replaces the earlier
    // selection.
    mouse.band(QPointF(first.left() - 8, first.top() + 2), mouse.centre(IBSectionIndexSet(0, columns + 1)));
    EXPECT_EQ(selected(), (QList<qint64>{0, 1, columns, columns + 1}));
    mouse.key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(page->selectedViewModelItems().size(), 18);

    mouse.click(IBSectionIndexSet(0, 0));
    mouse.click(IBSectionIndexSet(0, 2), Qt::ControlModifier);
    // Thumbnails arrive later than their tiles, so the grab waits until the visible ones have
    // their images.
    ASSERT_TRUE(testsupport::waitFor([&] {
        const QList<IBCollectionItemView *> tiles = page->gridView()->visibleItemViews();
        return std::all_of(tiles.begin(), tiles.end(), [](IBCollectionItemView *view) {
            const auto *tile = qobject_cast<ZVPhotoItemView *>(view);
            return tile && !tile->image().isNull();
        });
    }));
    QCoreApplication::processEvents();
    const QString folder = testsupport::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(f.window->window()->grab().save(folder + QStringLiteral("/photo-grid-selection.png")));
}
