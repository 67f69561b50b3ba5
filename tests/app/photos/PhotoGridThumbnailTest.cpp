// Thumbnails reach the tiles that wait for them, and only those: each tile
// on screen asks once; a tile scrolled away cancels its request and its item
// is asked again when it comes back; an answer that arrives after its tile
// was reused for another photo leaves that tile alone. The phone page runs
// over a provider that holds each thumbnail answer until the test lets it go,
// as a slow phone would.

#include "PhotoGridTestSupport.h"

#include "photos/data/ZVPhotoPhoneConfig.h"
#include "photos/data/ZVPhotoPhoneDataProvider.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace photogridtest;

namespace {

class HeldThumbnailProvider : public ZVPhotoPhoneDataProvider
{
public:
    struct Request
    {
        ZVViewModelPtr item;
        ThumbnailCompletion completion;
    };

    void loadThumbnailWithItemProcessCompletion(const std::shared_ptr<ZVViewModel> &item, ThumbnailProcessCallback,
                                                ThumbnailCompletion completion) override
    {
        requests.append({item, std::move(completion)});
    }
    int requestsFor(const ZVViewModelPtr &item) const
    {
        return int(std::count_if(requests.begin(), requests.end(), [&](const Request &r) { return r.item == item; }));
    }
    // Answers the item's oldest request with a picture of the colour.
    void answer(const ZVViewModelPtr &item, const QColor &colour)
    {
        for (qsizetype i = 0; i < requests.size(); ++i) {
            if (requests.at(i).item != item)
                continue;
            const Request request = requests.takeAt(i);
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(colour);
            request.completion(image, QString());
            return;
        }
        ADD_FAILURE() << "no request held for " << qPrintable(item->zvfile()->name());
    }

    QList<Request> requests;
};

class PhotoGridThumbnailTest : public ::testing::Test
{
protected:
    PhotoGridThumbnailTest()
    {
        writeAlbums(phone, {{QStringLiteral("DCIM/Camera"), 2}, {QStringLiteral("Pictures/Long"), 60}});
        provider = new HeldThumbnailProvider;
        page = std::make_unique<ZVPhotoViewController>(provider, std::make_shared<ZVPhotoPhoneConfig>());
        page->view()->resize(800, 400);
        page->view()->show();
        bool loaded = false;
        QObject::connect(page.get(), &ZVPhotoViewController::libraryLoaded, page.get(), [&] { loaded = true; });
        page->setClient(phone.client());
        page->setDeviceDone();
        EXPECT_TRUE(testsupport::waitFor([&] { return loaded; }, 20000));
        for (const ZVPhotoAlbumViewModelPtr &candidate : page->pmodelAlbums()->itemlist())
            if (candidate && candidate->displayname() == QStringLiteral("Long"))
                album = candidate;
        EXPECT_NE(album, nullptr);
        if (album)
            page->doubleClickItem(album);
        QCoreApplication::processEvents();
    }

    ZVPhotoItemView *tileAt(qint64 index) const
    {
        return qobject_cast<ZVPhotoItemView *>(page->gridView()->itemViewWithIndexSet(IBSectionIndexSet(0, index)));
    }
    ZVViewModelPtr itemAt(qint64 index) const { return album->itemForSectionAndIndex(0, index); }
    // Scrolls until the first row is well off screen.
    void scrollFirstRowAway()
    {
        const QRectF first = page->gridView()->itemRectWithIndexSet(IBSectionIndexSet(0, 0));
        page->gridView()->scrollToOffsetPoint(QPointF(0, first.bottom() + 200));
        QCoreApplication::processEvents();
    }

    testsupport::SimulatedPhone phone;
    HeldThumbnailProvider *provider = nullptr;
    std::unique_ptr<ZVPhotoViewController> page;
    ZVPhotoAlbumViewModelPtr album;
};

TEST_F(PhotoGridThumbnailTest, EachTileOnScreenAsksOnceAndItsAnswerIsDrawn)
{
    ASSERT_EQ(page->currentAlbumModel(), album);
    const QList<IBCollectionItemView *> tiles = page->gridView()->visibleItemViews();
    ASSERT_FALSE(tiles.isEmpty());
    for (IBCollectionItemView *view : tiles) {
        const auto *tile = qobject_cast<ZVPhotoItemView *>(view);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(provider->requestsFor(tile->representedObject()), 1);
        EXPECT_TRUE(tile->representedObject()->observerThumbnailLoading);
    }
    // Redrawing the grid while the answers are out asks nothing again, and
    // the answers find the new tiles.
    const qsizetype asked = provider->requests.size();
    page->gridView()->reloadData();
    EXPECT_EQ(provider->requests.size(), asked);

    provider->answer(itemAt(0), Qt::red);
    ASSERT_NE(tileAt(0), nullptr);
    EXPECT_EQ(tileAt(0)->image().pixelColor(4, 4), QColor(Qt::red));
    EXPECT_TRUE(tileAt(1)->image().isNull());
}

TEST_F(PhotoGridThumbnailTest, AnAnswerAfterItsPlaceWasTakenByAnotherPhotoGoesOnlyToItsPhotosNewTile)
{
    const ZVViewModelPtr gone = itemAt(0);
    const ZVViewModelPtr moved = itemAt(1);
    const ZVViewModelPtr next = itemAt(2);
    ASSERT_EQ(provider->requestsFor(moved), 1);
    // The first photo leaves the album while the answers are out: every
    // photo moves up one place and the tiles are handed out again.
    album->deleteItems({gone});
    page->reloadGrid();
    QCoreApplication::processEvents();
    ASSERT_EQ(tileAt(0)->representedObject(), moved);
    ASSERT_EQ(tileAt(1)->representedObject(), next);

    provider->answer(moved, Qt::red);
    EXPECT_EQ(tileAt(0)->image().pixelColor(4, 4), QColor(Qt::red));
    EXPECT_TRUE(tileAt(1)->image().isNull()) << "the tile at the photo's old place shows another photo";
    provider->answer(gone, Qt::blue);
    for (IBCollectionItemView *view : page->gridView()->visibleItemViews())
        EXPECT_NE(qobject_cast<ZVPhotoItemView *>(view)->image().pixelColor(4, 4), QColor(Qt::blue));
}

TEST_F(PhotoGridThumbnailTest, ATileScrolledAwayDropsItsRequestAndScrollingBackAsksAgain)
{
    const ZVViewModelPtr first = itemAt(0);
    scrollFirstRowAway();
    ASSERT_EQ(tileAt(0), nullptr);
    EXPECT_FALSE(first->observerThumbnailLoading);
    provider->answer(first, Qt::blue); // too late: nothing on screen shows the photo
    for (IBCollectionItemView *view : page->gridView()->visibleItemViews())
        EXPECT_NE(qobject_cast<ZVPhotoItemView *>(view)->image().pixelColor(4, 4), QColor(Qt::blue));

    page->gridView()->scrollToTop();
    QCoreApplication::processEvents();
    ASSERT_NE(tileAt(0), nullptr);
    EXPECT_EQ(provider->requestsFor(first), 1);
    EXPECT_TRUE(first->observerThumbnailLoading);
    provider->answer(first, Qt::green);
    EXPECT_EQ(tileAt(0)->representedObject(), first);
    EXPECT_EQ(tileAt(0)->image().pixelColor(4, 4), QColor(Qt::green));
    EXPECT_FALSE(first->observerThumbnailLoading);
}

TEST_F(PhotoGridThumbnailTest, AnAnswerAfterThePageIsGoneDoesNothing)
{
    ASSERT_FALSE(provider->requests.isEmpty());
    const HeldThumbnailProvider::Request held = provider->requests.first();
    page.reset(); // the provider goes with its page
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    held.completion(image, QString());
    QCoreApplication::processEvents();
    EXPECT_TRUE(held.item->observerThumbnailLoading) << "no page was there to take the answer";
}

} // namespace
