// Thumbnails and album covers of the computer-side library on real JPEGs: a
// photo's thumbnail rendered once, turned by its recorded rotation, cached
// on disk under the device that holds it and found there after a restart;
// a file that is no image failing once and then at once; an expired disk
// thumbnail purged; covers from the first photo or the placeholder.

#include "Categories/NSImage+Drawing.h"
#include "LocalPhotoLibraryTestSupport.h"
#include "content/ZVViewModel.h"
#include "photos/data/ZVPhotoAlbumViewModel.h"
#include "photos/data/ZVPhotoAlbumsViewModel.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/UserDefaults.h"
#include "sync/ZVSyncMacDevice.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace localphototest;

namespace {

// A square picture, red on the left half and blue on the right.
QByteArray halvesJpeg(int side = 200)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is saved below. With side 200 the red covers x 0 to 99 and the blue stays on x 100 to
    // 199.
    QPainter(&image).fillRect(0, 0, side / 2, side, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// JPEG coding and scaling shift colours slightly, so a wide band is accepted. Pure red (255, 0, 0)
// passes, while an even mix such as (128, 0, 128) fails both this check and isBluish.
bool isReddish(QRgb pixel)
{
    return qRed(pixel) > 180 && qBlue(pixel) < 80;
}

bool isBluish(QRgb pixel)
{
    return qBlue(pixel) > 180 && qRed(pixel) < 80;
}

// What one thumbnail request called, in order.
struct Request
{
    // A null placeholder adds 100 instead of 1, so a count of exactly 1 proves both that one
    // placeholder came and that it held a picture.
    int processCalls = 0;
    bool completed = false;
    // Tells an answer given inside the load call from one that arrived later through the event
    // loop.
    bool completedDuringCall = false;
    bool onMainThread = false;
    QImage image;
    QString error;
};

class LocalPhotoThumbnailTest : public ::testing::Test
{
protected:
    // The switch lives in the process-wide defaults, so it is set back here for tests that do not
    // want it. Waiting for the queue keeps thumbnail work from outlasting the provider, which is
    // destroyed with the fixture.
    void TearDown() override
    {
        platform::UserDefaults::standard().setBoolForKey(false, ZVThumbnailCacheCenter::DisableMemThumbnailCacheKey);
        provider.waitForThumbnailQueue();
    }

    // Sends one request through the fixture's provider and records what it calls back. The
    // callbacks share ownership of the result, but calling lives in this stack frame, so wait is
    // false only for requests that are answered during the call or not at all.
    std::shared_ptr<Request> request(const ZVViewModelPtr &item, bool wait = true)
    {
        auto result = std::make_shared<Request>();
        bool calling = true;
        provider.loadThumbnailWithItemProcessCompletion(
            item, [result](const QImage &placeholder) { result->processCalls += placeholder.isNull() ? 100 : 1; },
            [result, &calling](const QImage &image, const QString &error) {
                result->completedDuringCall = calling;
                result->onMainThread = QThread::currentThread() == qApp->thread();
                result->image = image;
                result->error = error;
                result->completed = true;
            });
        // From here on a completion counts as late: one that runs inside waitFor records
        // completedDuringCall as false.
        calling = false;
        if (wait) {
            EXPECT_TRUE(testsupport::waitFor([&] { return result->completed; }));
        }
        return result;
    }

    ZVViewModelPtr itemFor(const ZVFilePtr &photo) { return ZVViewModel::initWithZVFileWithClient(photo, nullptr); }

    ZVPhotoLocalDataProvider provider;
    // One shared instance serves every provider, so a second provider looks in the same disk cache
    // as the first.
    ZVThumbnailCacheCenter &cache = ZVThumbnailCacheCenter::sharedInstance();
};

TEST_F(LocalPhotoThumbnailTest, APhotoThumbnailIsRenderedOnceAndFoundOnDiskAfterARestart)
{
    const QString path = putLibraryFile(QStringLiteral("ROOT__DIR/Trip/a.jpg"), jpeg(300, 200));
    // value(0) gives a null pointer when the list is empty, so a failed fetch stops at the
    // assertion below instead of crashing on an index.
    const auto photo = fetchLibrary(provider).photos().value(0);
    ASSERT_TRUE(photo);

    const auto first = request(itemFor(photo));
    EXPECT_EQ(first->processCalls, 1) << "the placeholder is shown while the thumbnail renders";
    EXPECT_TRUE(first->onMainThread) << "rendered on a worker, answered where the page lives";
    EXPECT_TRUE(first->error.isEmpty());
    ASSERT_FALSE(first->image.isNull());
    // The photo is 300 by 200, yet its thumbnail comes out square.
    EXPECT_EQ(first->image.width(), first->image.height());
    // The finished thumbnail is also kept on the photo object, and that is what lets the next
    // request complete during the call.
    EXPECT_EQ(photo->thumbnailImage(), first->image);
    const QString onDisk = cache.thumbnailFilePath(QStringLiteral("Mac"), photo->uniPath(), photo->modifiedDate());
    EXPECT_TRUE(QFileInfo::exists(onDisk));

    // Known on the photo: answered at once.
    const auto second = request(itemFor(photo), false);
    EXPECT_TRUE(second->completedDuringCall);
    EXPECT_EQ(second->processCalls, 0);

    // A restart: no memory layer, a new photo object, and the file itself
    // gone, so only the disk cache can answer.
    platform::UserDefaults::standard().setBoolForKey(true, ZVThumbnailCacheCenter::DisableMemThumbnailCacheKey);
    ASSERT_TRUE(QFile::remove(path));
    const ZVFilePtr again = photo->copy();
    // Clears any thumbnail the copy carries, so the photo object itself cannot answer.
    again->setThumbnailImage(QImage());
    ZVPhotoLocalDataProvider restarted;
    std::shared_ptr<Request> found = std::make_shared<Request>();
    // Calls the new provider directly, because request() always goes through the fixture's own.
    restarted.loadThumbnailWithItemProcessCompletion(
        itemFor(again), [](const QImage &) {},
        [found](const QImage &image, const QString &error) {
            found->image = image;
            found->error = error;
            found->completed = true;
        });
    ASSERT_TRUE(testsupport::waitFor([&] { return found->completed; }));
    EXPECT_FALSE(found->image.isNull());
    EXPECT_EQ(found->image.size(), first->image.size());
    // The missing source file does not count as a failure when the disk cache supplies the
    // thumbnail.
    EXPECT_EQ(again->getThumbnailError(), 0);
}

TEST_F(LocalPhotoThumbnailTest, BinPhotosAreCachedUnderTheBinAndLibraryPhotosUnderTheLibrary)
{
    // Both files have the same relative path and so the same uniPath; only the folder they lie in,
    // and with it the serial number, tells their cache entries apart.
    putLibraryFile(QStringLiteral("ROOT__DIR/Trip/a.jpg"), jpeg(30, 20));
    putBinFile(QStringLiteral("ROOT__DIR/Trip/a.jpg"), jpeg(30, 20, Qt::green));
    const auto inLibrary = fetchLibrary(provider).photos().value(0);
    const auto inBin = fetchBin(provider).photos().value(0);
    ASSERT_TRUE(inLibrary && inBin);
    EXPECT_EQ(ZVPhotoLocalDataProvider::thumbnailSerialNumberForLocalAbsPath(inBin->localAbsPath()),
              QStringLiteral("Garbage"));
    EXPECT_EQ(ZVPhotoLocalDataProvider::thumbnailSerialNumberForLocalAbsPath(inLibrary->localAbsPath()),
              QStringLiteral("Mac"));

    const auto binThumbnail = request(itemFor(inBin));
    const auto libraryThumbnail = request(itemFor(inLibrary));
    ASSERT_FALSE(binThumbnail->image.isNull());
    ASSERT_FALSE(libraryThumbnail->image.isNull());
    // Same uniPath, two pictures: each kept apart under its own device.
    EXPECT_TRUE(
        QFileInfo::exists(cache.thumbnailFilePath(QStringLiteral("Garbage"), inBin->uniPath(), inBin->modifiedDate())));
    EXPECT_TRUE(QFileInfo::exists(
        cache.thumbnailFilePath(QStringLiteral("Mac"), inLibrary->uniPath(), inLibrary->modifiedDate())));
    // Both photos are 30 by 20, so the point measured on one thumbnail serves for the other too.
    const QPoint middle(binThumbnail->image.width() / 2, binThumbnail->image.height() / 2);
    // Qt::green has a green value of 255 and the default colour of jpeg() has 120, so 150
    // separates them and shows that neither thumbnail was answered with the other's picture.
    EXPECT_GT(qGreen(binThumbnail->image.pixel(middle)), 150);
    EXPECT_LT(qGreen(libraryThumbnail->image.pixel(middle)), 150);
}

TEST_F(LocalPhotoThumbnailTest, ARecordedRotationTurnsTheThumbnailUpright)
{
    // The two files have identical content and only turned.jpg gets a record, so any difference
    // between the thumbnails comes from the recorded rotation.
    putLibraryFile(QStringLiteral("ROOT__DIR/Trip/turned.jpg"), halvesJpeg());
    putLibraryFile(QStringLiteral("ROOT__DIR/Trip/straight.jpg"), halvesJpeg());
    ASSERT_TRUE(
        writeMetaData(ZVSyncMacDevice::sharedInstance(), {record(QStringLiteral("/ROOT__DIR/Trip/turned.jpg"), 0, 90)})
            .isNull());
    const Fetched fetched = fetchLibrary(provider);

    // Recorded 90 degrees: the picture turns by 270, its left half goes down.
    const QImage turned =
        request(itemFor(photoWithUniPath(fetched.photos(), QStringLiteral("/ROOT__DIR/Trip/turned.jpg"))))->image;
    ASSERT_FALSE(turned.isNull());
    const int side = turned.width();
    // Samples lie an eighth in from the edges, well away from the colour boundary in the middle.
    // For a side of 200 they are at y 175 for red and y 25 for blue, with y counted downwards.
    EXPECT_TRUE(isReddish(turned.pixel(side / 2, side * 7 / 8)));
    EXPECT_TRUE(isBluish(turned.pixel(side / 2, side / 8)));

    const QImage straight =
        request(itemFor(photoWithUniPath(fetched.photos(), QStringLiteral("/ROOT__DIR/Trip/straight.jpg"))))->image;
    ASSERT_FALSE(straight.isNull());
    EXPECT_TRUE(isReddish(straight.pixel(side / 8, side / 2)));
    EXPECT_TRUE(isBluish(straight.pixel(side * 7 / 8, side / 2)));
}

TEST_F(LocalPhotoThumbnailTest, AFileThatIsNoImageFailsOnceAndThenAtOnce)
{
    putLibraryFile(QStringLiteral("ROOT__DIR/Trip/broken.jpg"), QByteArray("this is no picture"));
    const auto photo = fetchLibrary(provider).photos().value(0);
    ASSERT_TRUE(photo);

    const auto first = request(itemFor(photo));
    // The first failure shows as a null image with an empty error text; only the error count on
    // the photo records it. The next request finds that count and is refused during the call with
    // ThumbnailFailedError, without showing a placeholder.
    EXPECT_TRUE(first->image.isNull());
    EXPECT_TRUE(first->error.isEmpty());
    EXPECT_EQ(photo->getThumbnailError(), 1);

    const auto second = request(itemFor(photo), false);
    EXPECT_TRUE(second->completedDuringCall);
    EXPECT_EQ(second->processCalls, 0);
    EXPECT_EQ(second->error, ZVPhotoLocalDataProvider::ThumbnailFailedError);
}

TEST_F(LocalPhotoThumbnailTest, AnExpiredDiskThumbnailIsPurged)
{
    const QString path = putLibraryFile(QStringLiteral("ROOT__DIR/Trip/a.jpg"), jpeg(30, 20));
    const auto photo = fetchLibrary(provider).photos().value(0);
    ASSERT_TRUE(photo);
    ASSERT_FALSE(request(itemFor(photo))->image.isNull());
    const QString onDisk = cache.thumbnailFilePath(QStringLiteral("Mac"), photo->uniPath(), photo->modifiedDate());
    ASSERT_TRUE(QFileInfo::exists(onDisk));

    // Fifteen days on, with the photo gone: the cached file has expired and
    // nothing can replace it.
    platform::UserDefaults::standard().setBoolForKey(true, ZVThumbnailCacheCenter::DisableMemThumbnailCacheKey);
    ASSERT_TRUE(QFile::remove(path));
    // Fifteen days in milliseconds, 1,296,000,000. The shift is a local that lasts to the end of
    // the test, so the request below runs under the later time.
    const testsupport::ClockShift later(15LL * 24 * 3600 * 1000);
    const ZVFilePtr again = photo->copy();
    again->setThumbnailImage(QImage());
    const auto answer = request(itemFor(again));
    EXPECT_TRUE(answer->image.isNull());
    // The expired file is deleted from disk, not merely passed over.
    EXPECT_FALSE(QFileInfo::exists(onDisk));
}

TEST_F(LocalPhotoThumbnailTest, AlbumCoversComeFromTheFirstPhotoOrThePlaceholder)
{
    putLibraryFile(QStringLiteral("ROOT__DIR/Trip/a.jpg"), jpeg(40, 30, Qt::red));
    putLibraryFile(QStringLiteral("ROOT__DIR/Trip/b.jpg"), jpeg(40, 30, Qt::blue));
    putLibraryFile(QStringLiteral("ROOT__DIR/Empty/.album"), QByteArray());
    const ZVPhotoAlbumsViewModelPtr albums = ZVPhotoAlbumsViewModel::initWithProvider(&provider);
    // The albums model has to take in the fetched library before an album can be looked up. Album
    // paths end in a slash, unlike those of photos.
    albums->parserPhotoLibraryData(fetchLibrary(provider).library);
    const ZVPhotoAlbumViewModelPtr trip = albums->itemForAlbumUniPath(QStringLiteral("/ROOT__DIR/Trip/"));
    ASSERT_TRUE(trip);
    ASSERT_EQ(trip->totalItemNumber(), 2);

    const auto cover = request(trip);
    // Unlike a photo, an album cover is delivered without a placeholder first.
    EXPECT_EQ(cover->processCalls, 0);
    ASSERT_FALSE(cover->image.isNull());
    // Nothing here asked for this photo's own thumbnail, so finding one shows that the cover
    // request rendered it and left it on the file.
    const QImage firstThumbnail = trip->itemlist().first()->zvfile()->thumbnailImage();
    ASSERT_FALSE(firstThumbnail.isNull());
    EXPECT_EQ(cover->image, ZVViewModel::albumCoverWithImageWithNumber(firstThumbnail, 2));

    // The folder that holds only its mark file is an album without photos.
    const ZVPhotoAlbumViewModelPtr empty = albums->itemForAlbumUniPath(QStringLiteral("/ROOT__DIR/Empty/"));
    ASSERT_TRUE(empty);
    const auto placeholderCover = request(empty, false);
    EXPECT_TRUE(placeholderCover->completedDuringCall);
    const QImage square =
        ZVViewModel::squareImageWithImageFaceDetection(ZVPhotoLocalDataProvider::placeholderImage(), false);
    // The expected cover is built with the number 1 although the album holds no photos, whereas
    // the Trip cover above uses its real count of 2.
    EXPECT_EQ(placeholderCover->image, ZVViewModel::albumCoverWithImageWithNumber(square, 1));
    EXPECT_FALSE(placeholderCover->image.isNull());
}

TEST_F(LocalPhotoThumbnailTest, ItemsOfOtherKindsAreNotAnswered)
{
    // A photo item's subclass is another kind of item.
    class OtherItem : public ZVViewModel
    {
    };
    const auto photo = std::make_shared<ZVImageFile>();
    const std::shared_ptr<OtherItem> other = ZVViewModel::create<OtherItem>();
    other->setZvfile(photo);
    const auto answer = request(other, false);
    const auto none = request(nullptr, false);
    // Runs whatever is still queued, so the checks below also rule out a late answer and not just
    // one during the call.
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_FALSE(answer->completed);
    EXPECT_EQ(answer->processCalls, 0);
    EXPECT_FALSE(none->completed);

    // A photo item whose file is no photo fails at once.
    const auto folder = request(itemFor(std::make_shared<ZVFile>(QStringLiteral("/x"))), false);
    EXPECT_TRUE(folder->completedDuringCall);
    // An item of the wrong kind gets silence, but a proper item with an unsuitable file gets this
    // error, the same one a known broken photo gets.
    EXPECT_EQ(folder->error, ZVPhotoLocalDataProvider::ThumbnailFailedError);
}

} // namespace
