// Thumbnails, album covers and the square crop: real JPEGs on a simulated
// phone, the cache levels in front of the phone, and faces given by an
// installed detector (or found by the real classifier in a real photo).

#include "Categories/NSImage+Drawing.h"
#include "Categories/NSImage+FinderImage.h"
#include "Categories/NSImage+Resize.h"
#include "app/content/ContentTestSupport.h"
#include "app/support/LoadedLibraries.h"
#include "content/ZVFaceDetector.h"
#include "content/ZVViewModel.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "zorviacore/ZVDemoPhone.h"
#include "zorviacore/ZVImageAlbum.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVideoAlbum.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

using contenttest::halves;
using contenttest::near;
using contenttest::Phone;

namespace {

const QColor Red(220, 30, 30);
const QColor Blue(30, 30, 220);

// Answers the faces it was given, for every picture, and counts the calls.
class FixedFaces : public ZVFaceDetector
{
public:
    explicit FixedFaces(QList<QRectF> faces) : m_faces(std::move(faces)) {}
    QList<QRectF> featuresInImage(const QImage &image) override
    {
        ++calls;
        lastSize = image.size();
        return m_faces;
    }
    // Atomic because detection may run on another thread. lastSize is plain: the test that reads
    // it makes the detecting call itself and reads after it returns.
    std::atomic<int> calls{0};
    QSize lastSize;

private:
    QList<QRectF> m_faces;
};

// One answer to a thumbnail request, with where and when it came. The callback fills it as an
// aggregate, so the order of the fields matters.
struct Delivery
{
    QImage image;
    QString error;
    bool onMain = false;
    // True when the callback ran before the request call returned, as a memory hit does; false
    // when the answer came later.
    bool duringCall = false;
};

class ThumbnailTest : public ::testing::Test
{
protected:
    // A detector that finds nothing keeps crops centred unless a test installs its own faces.
    void SetUp() override { ZVFaceDetector::setShared(std::make_shared<FixedFaces>(QList<QRectF>{})); }
    void TearDown() override
    {
        // Detector and settings are shared by the process. Clearing them here, not at the end of a
        // test, also covers a test that a failed ASSERT left early.
        ZVFaceDetector::setShared(nullptr);
        platform::UserDefaults::standard().removeObjectForKey(ZVThumbnailCacheCenter::DisableMemThumbnailCacheKey);
        platform::UserDefaults::standard().removeObjectForKey(ZVViewModel::UseFaceDetectionKey);
    }

    // Asks for the thumbnail and waits for the first answer; every answer is
    // collected, so a test can check that no second one follows.
    std::optional<Delivery> load(const ZVViewModelPtr &model, QList<Delivery> *all = nullptr)
    {
        auto deliveries = std::make_shared<QList<Delivery>>();
        bool returned = false;
        model->loadThumbnailWithCallBack([deliveries, &returned](const QImage &image, const QString &error) {
            deliveries->append({image, error, platform::Dispatch::isMainThread(), !returned});
        });
        // Set straight after the call, so a callback that ran inside it still saw false and marked
        // its delivery as duringCall.
        returned = true;
        testsupport::waitFor([&] { return !deliveries->isEmpty(); }, 10000);
        // Let anything still queued for this request run before counting.
        ZVThumbnailCacheCenter::sharedInstance().waitForDiskQueue();
        // Events are handled after the disk queue is empty, because work on that queue may have
        // posted its answer to the main thread.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (all)
            *all = *deliveries;
        // No answer within ten seconds gives nullopt; callers assert on it before they look at a
        // picture.
        if (deliveries->isEmpty())
            return std::nullopt;
        return deliveries->first();
    }
};

// ------------------------------------------------------------ square crop and faces

TEST_F(ThumbnailTest, SquareThumbnailsAre150PointsCutFromTheCentre)
{
    const QImage wide = halves(QSize(600, 300), Red, Blue);
    const QImage square = ZVViewModel::squareImageWithImageFaceDetection(wide, false);
    ASSERT_EQ(square.size(), QSize(150, 150));
    // 300 × 150 after scaling; the middle 150 columns hold both halves.
    EXPECT_TRUE(near(square.pixel(10, 75), Red));
    // The square starts at column (300 − 150) / 2 = 75, so its column 10 is column 85 of the
    // scaled picture and its column 140 is column 215, on either side of the colour change at 150.
    EXPECT_TRUE(near(square.pixel(140, 75), Blue));

    // A square picture and one smaller than 150 points both come out at the full size; a null
    // picture stays null, even with detection on.
    EXPECT_EQ(ZVViewModel::squareImageWithImageFaceDetection(halves(QSize(600, 600), Red, Blue), true).size(),
              QSize(150, 150));
    EXPECT_EQ(ZVViewModel::squareImageWithImageFaceDetection(halves(QSize(90, 40), Red, Blue), false).size(),
              QSize(150, 150));
    EXPECT_TRUE(ZVViewModel::squareImageWithImageFaceDetection(QImage(), true).isNull());
}

// The face's centre is at x = 260, so a square centred on it would start at 185, beyond 300 − 150
// = 150, the last start that fits. A start of 150 or more puts blue at column 10, while the
// centred crop starts at 75 and shows red there.
TEST_F(ThumbnailTest, TheCropCentresOnTheLargestFaceWhenDetectionIsOn)
{
    // A face near the right edge of the 300 × 150 scaled picture.
    auto detector = std::make_shared<FixedFaces>(QList<QRectF>{QRectF(240, 50, 40, 40)});
    ZVFaceDetector::setShared(detector);
    const QImage wide = halves(QSize(600, 300), Red, Blue);

    const QImage aroundFace = ZVViewModel::squareImageWithImageFaceDetection(wide, true);
    ASSERT_EQ(aroundFace.size(), QSize(150, 150));
    EXPECT_TRUE(near(aroundFace.pixel(10, 75), Blue)) << "the crop moved right, onto the face";
    // The face rectangles are therefore in the coordinates of the 300 × 150 picture, not of the
    // 600 × 300 original.
    EXPECT_EQ(detector->lastSize, QSize(300, 150)) << "faces are looked for after scaling";

    // Off by argument, off by setting, and never for a square picture.
    const int before = detector->calls.load();
    EXPECT_TRUE(near(ZVViewModel::squareImageWithImageFaceDetection(wide, false).pixel(10, 75), Red));
    // Only a stored false turns detection off: the crop above followed the face with no value
    // stored.
    platform::UserDefaults::standard().setBoolForKey(false, ZVViewModel::UseFaceDetectionKey);
    EXPECT_TRUE(near(ZVViewModel::squareImageWithImageFaceDetection(wide, true).pixel(10, 75), Red));
    // The setting goes back to its default first, so that the square picture below is skipped for
    // its shape and not because of the setting.
    platform::UserDefaults::standard().removeObjectForKey(ZVViewModel::UseFaceDetectionKey);
    ZVViewModel::squareImageWithImageFaceDetection(halves(QSize(600, 600), Red, Blue), true);
    // An unchanged count shows that the detector was not asked at all, rather than asked and its
    // answer dropped.
    EXPECT_EQ(detector->calls.load(), before);
}

// A later face replaces the one held only if it is larger in both directions. In "tall then wide"
// the second is wider (50 against 40) but shorter (50 against 60), so the first stays, although
// its area is the smaller one: 2400 against 2500. Equal sizes do not replace either, and an empty
// list gives an empty rectangle.
TEST_F(ThumbnailTest, TheLargestFaceMustBeWiderAndTaller)
{
    struct Case
    {
        const char *what;
        QList<QRectF> faces;
        QRectF chosen;
    };
    const QList<Case> cases{
        {"none", {}, QRectF()},
        {"tall then wide", {QRectF(0, 0, 40, 60), QRectF(10, 10, 50, 50)}, QRectF(0, 0, 40, 60)},
        {"small then large", {QRectF(0, 0, 20, 20), QRectF(5, 5, 50, 60)}, QRectF(5, 5, 50, 60)},
        {"equal sizes keep the first", {QRectF(0, 0, 30, 30), QRectF(9, 9, 30, 30)}, QRectF(0, 0, 30, 30)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVFaceDetector::largestFace(c.faces), c.chosen);
    }
}

TEST_F(ThumbnailTest, TheRealClassifierFindsTheFaceInAPhotoAndTheCropKeepsIt)
{
    const QString photo = QStringLiteral("/usr/share/doc/opencv-doc/examples/data/messi5.jpg");
    // The photo and the cascade files come from system packages, so the test is skipped where they
    // are not installed.
    if (!QFileInfo::exists(photo))
        GTEST_SKIP() << "no face photo: install Debian's opencv-doc, which ships " << photo.toStdString();
    if (!QFileInfo::exists(QStringLiteral("/usr/share/opencv4/haarcascades")))
        GTEST_SKIP() << "no cascade file: install opencv-data";
    ZVFaceDetector::setShared(nullptr); // the real classifier, from its module
    ZVFaceDetector &classifier = *ZVFaceDetector::shared();
    QImage image(photo);
    ASSERT_FALSE(image.isNull());
    // The test scales the picture itself, with the side length of the thumbnail, so that the
    // finished square can be found again in it, pixel for pixel, and the face compared in the same
    // coordinates.
    const QImage scaled = NSImageDrawing::imageByScalingProportionallyWithMaxSideLength(image, 150);
    const QList<QRectF> faces = classifier.featuresInImage(scaled);
    ASSERT_FALSE(faces.isEmpty()) << "the footballer's face";
    const QRectF face = ZVFaceDetector::largestFace(faces);

    const QImage square = ZVViewModel::squareImageWithImageFaceDetection(image, true);
    ASSERT_EQ(square.size(), QSize(150, 150));
    // Find where the square was cut from the scaled picture and check the
    // face lies inside it.
    int offset = -1;
    // Tries start columns from the left until one matches; offset then leaves −1 and ends the
    // loop. Both sides are converted to one format because QImage compares formats as well as
    // pixels. An offset still at −1 means the square was not cut from this picture at full height.
    for (int x = 0; x + 150 <= scaled.width() && offset < 0; ++x) {
        if (scaled.copy(x, 0, 150, 150).convertToFormat(QImage::Format_RGB32) ==
            square.convertToFormat(QImage::Format_RGB32))
            offset = x;
    }
    ASSERT_GE(offset, 0);
    EXPECT_GE(face.center().x(), offset);
    EXPECT_LE(face.center().x(), offset + 150);
    // One classifier per thread: detection from a worker thread works too.
    std::atomic<int> found{-1};
    // found starts at −1, so an answer of zero faces also ends the wait and then fails on the
    // count, not on the timeout.
    platform::Dispatch::global([&] { found = int(classifier.featuresInImage(scaled).size()); });
    ASSERT_TRUE(testsupport::waitFor([&] { return found >= 0; }));
    EXPECT_EQ(found.load(), int(faces.size()));
}

// ------------------------------------------------------------ covers

TEST_F(ThumbnailTest, CoversUseTheFrameForTheirCount)
{
    const QImage one = NSImageFinderImage::imageNamed(QStringLiteral("albumFrame1"));
    const QImage two = NSImageFinderImage::imageNamed(QStringLiteral("albumFrame2"));
    const QImage three = NSImageFinderImage::imageNamed(QStringLiteral("albumFrame3"));
    // Without the first frame, the cases for 0 and 1 could pass by comparing two null images.
    ASSERT_FALSE(one.isNull());
    struct Case
    {
        qint64 count;
        QImage frame;
    };
    // Counts 0 and 1 share the first frame, 2 has its own, and from 3 on the third is used; 40
    // stands for the larger counts.
    for (const Case &c : QList<Case>{{0, one}, {1, one}, {2, two}, {3, three}, {40, three}}) {
        SCOPED_TRACE(c.count);
        // A null picture leaves the bare frame, which makes the comparison with the frame image
        // exact.
        const QImage bare = ZVViewModel::albumCoverWithImageWithNumber(QImage(), c.count);
        EXPECT_EQ(bare.convertToFormat(QImage::Format_ARGB32), c.frame.convertToFormat(QImage::Format_ARGB32));
    }
    // The picture fills the 130-point window at (18, 19) from the bottom left.
    const QImage cover = ZVViewModel::albumCoverWithImageWithNumber(halves(QSize(300, 300), Red, Red), 2);
    ASSERT_EQ(cover.size(), two.size());
    // The window is given from the bottom edge but QImage counts rows from the top, so the
    // window's top row is the height less 19 below it and less its own 130.
    const int top = cover.height() - 19 - 130;
    EXPECT_TRUE(near(cover.pixel(18 + 65, top + 65), Red));
    EXPECT_TRUE(near(cover.pixel(18 + 2, top + 2), Red));
    // Four rows above the window the frame must still show.
    EXPECT_FALSE(near(cover.pixel(18 + 65, top - 4), Red)) << "nothing drawn outside the window";
}

// Here the face is given in the coordinates of the full 600 × 300 picture, unlike for thumbnails.
// Its centre at x = 530 draws the 300-wide square into the blue half. Without a face the square
// starts at column 150, and 5 points into the window lie near column 150 + 5 × 300 / 130 ≈ 161,
// still red.
TEST_F(ThumbnailTest, CoverCropsAroundTheLargestFaceOfTheFullPicture)
{
    ZVFaceDetector::setShared(std::make_shared<FixedFaces>(QList<QRectF>{QRectF(500, 100, 60, 60)}));
    const QImage cover = ZVViewModel::albumCoverWithImageWithNumber(halves(QSize(600, 300), Red, Blue), 1);
    const int top = cover.height() - 19 - 130;
    EXPECT_TRUE(near(cover.pixel(18 + 5, top + 65), Blue));
    ZVFaceDetector::setShared(std::make_shared<FixedFaces>(QList<QRectF>{}));
    const QImage centred = ZVViewModel::albumCoverWithImageWithNumber(halves(QSize(600, 300), Red, Blue), 1);
    EXPECT_TRUE(near(centred.pixel(18 + 5, top + 65), Red));
}

// ------------------------------------------------------------ files on the phone

struct OrientationCase
{
    int exif;
    // Where the picture's left (red) half must show once upright.
    enum Side { Left, Top, Right, Bottom } redSide;
};

// WithParamInterface is added beside the fixture because TestWithParam would bring in a second
// Test base. This way the parametrised test can use load() and the clean-up above.
class ExifOrientationTest : public ThumbnailTest, public ::testing::WithParamInterface<OrientationCase>
{
};

TEST_P(ExifOrientationTest, ThumbnailsOfRotatedPhotosStandUpright)
{
    const OrientationCase &c = GetParam();
    Phone phone;
    const ZVFilePtr file = phone.writeJpeg(QStringLiteral("DCIM/Camera/IMG_exif%1.jpg").arg(c.exif),
                                           halves(QSize(600, 300), Red, Blue), c.exif);
    ASSERT_TRUE(file);
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(file, phone.client());
    const std::optional<Delivery> got = load(model);
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->image.size(), QSize(150, 150)) << got->error.toStdString();
    EXPECT_TRUE(got->onMain);
    const QImage &t = got->image;
    // The probe sits 10 points inside the edge where red is expected, halfway along it.
    const QPoint probe = c.redSide == OrientationCase::Left    ? QPoint(10, 75)
                         : c.redSide == OrientationCase::Right ? QPoint(140, 75)
                         : c.redSide == OrientationCase::Top   ? QPoint(75, 10)
                                                               : QPoint(75, 140);
    // Mirrors the probe through the centre (75, 75): (10, 75) becomes (140, 75), and (75, 10)
    // becomes (75, 140).
    const QPoint opposite(150 - probe.x(), 150 - probe.y());
    EXPECT_TRUE(near(t.pixel(probe), Red)) << "red expected at " << probe.x() << "," << probe.y();
    EXPECT_TRUE(near(t.pixel(opposite), Blue));
    // The delivered picture carries the JPEG that went into the cache.
    EXPECT_TRUE(NSImageDrawing::originalData(t).has_value());
    // The disk file is looked up by phone, path and modification date. load() has already waited
    // for the disk queue, so it must exist by now.
    EXPECT_TRUE(QFileInfo::exists(ZVThumbnailCacheCenter::sharedInstance().thumbnailFilePath(
        phone.serialNumber(), model->path(), model->modifiedDate())));
}

// Orientation 6 asks for a quarter turn clockwise, which brings the left side to the top; 3 is a
// half turn and brings it to the right; 8 is a quarter turn the other way and brings it to the
// bottom; 1 leaves it where it is.
INSTANTIATE_TEST_SUITE_P(Orientations, ExifOrientationTest,
                         ::testing::Values(OrientationCase{1, OrientationCase::Left},
                                           OrientationCase{6, OrientationCase::Top},
                                           OrientationCase{3, OrientationCase::Right},
                                           OrientationCase{8, OrientationCase::Bottom}),
                         testsupport::CaseName());

// The first load fills the cache. Then the phone is made to fail and the levels are taken away one
// after another, memory first and then disk, so each later answer can come only from the level
// that is left.
TEST_F(ThumbnailTest, CacheHitsReadNoDevice)
{
    Phone phone;
    const ZVFilePtr file = phone.writeJpeg(QStringLiteral("DCIM/Camera/IMG_2.jpg"), halves(QSize(400, 300), Red, Blue));
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(file, phone.client());
    ASSERT_EQ(load(model)->image.size(), QSize(150, 150));

    // The phone stops answering: everything below comes from the cache.
    phone.setFault(QStringLiteral("heartbeatLost"), true);
    const std::optional<Delivery> memory = load(model);
    ASSERT_TRUE(memory.has_value());
    EXPECT_EQ(memory->image.size(), QSize(150, 150));
    EXPECT_TRUE(memory->duringCall) << "a memory hit is answered before the call returns";

    // With the memory level off, the next request has to go to the disk.
    platform::UserDefaults::standard().setBoolForKey(true, ZVThumbnailCacheCenter::DisableMemThumbnailCacheKey);
    // A new model holds nothing that the first one kept from its own loads.
    const ZVViewModelPtr again = ZVViewModel::initWithZVFileWithClient(file->copy(), phone.client());
    const std::optional<Delivery> disk = load(again);
    ASSERT_TRUE(disk.has_value());
    EXPECT_EQ(disk->image.size(), QSize(150, 150));
    // Unlike a memory hit, the disk answer arrives after the call has returned, but still on the
    // main thread.
    EXPECT_FALSE(disk->duringCall);
    EXPECT_TRUE(disk->onMain);
    EXPECT_TRUE(disk->error.isNull());

    // Without the cache the dead phone answers with its error.
    model->cleanupThumbnail(phone.client());
    // The memory level is still off and the cached thumbnail is gone, so this request has to go to
    // the phone.
    const std::optional<Delivery> failed = load(model);
    ASSERT_TRUE(failed.has_value());
    EXPECT_TRUE(failed->image.isNull());
    EXPECT_FALSE(failed->error.isEmpty());
    // The error is kept on the model as well as delivered, and the operation is cleared, so a
    // failed request does not look like one still running.
    EXPECT_EQ(model->thumbnailError(), failed->error);
    EXPECT_EQ(model->loadThumbnailOperation(), nullptr);
}

TEST_F(ThumbnailTest, FilesWithoutAPictureSayWhy)
{
    Phone phone;
    // Gone from the phone between listing and asking: the phone has no thumbnail.
    const ZVFilePtr photo = phone.writeJpeg(QStringLiteral("DCIM/Camera/IMG_3.jpg"), halves(QSize(40, 30), Red, Blue));
    // Removed after the file object was made, so the model still asks for a photo that is no
    // longer there.
    ASSERT_TRUE(QFile::remove(phone.local(QStringLiteral("DCIM/Camera/IMG_3.jpg"))));
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(photo, phone.client());
    const std::optional<Delivery> got = load(model);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->image.isNull());
    // The phone answers here but has no picture, which gives this fixed error; a photo can thus be
    // told from a document, whose error stays null.
    EXPECT_EQ(got->error, ZVViewModel::GetThumbnailNullError);

    // A document has no thumbnail and no error.
    const ZVFilePtr text = phone.write(QStringLiteral("Download/a.txt"), "text");
    QList<Delivery> all;
    const std::optional<Delivery> none = load(ZVViewModel::initWithZVFileWithClient(text, phone.client()), &all);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->image.isNull());
    EXPECT_TRUE(none->error.isNull());
    // One answer, even though there was nothing to fetch: the caller is still told that the
    // request is over.
    EXPECT_EQ(all.size(), 1);
}

TEST_F(ThumbnailTest, CancellingOnlyTouchesARunningFileRequest)
{
    Phone phone;
    const ZVViewModelPtr album = ZVViewModel::initWithZVFileWithClient(
        std::make_shared<ZVImageAlbum>(Phone::phonePath(QStringLiteral("DCIM"))), phone.client());
    // The operation is not started; just its cancelled flag and its place on the model are looked
    // at.
    auto operation = std::make_shared<ZVOperation>();
    album->setLoadThumbnailOperation(operation);
    album->cancelLoadThumbnail();
    EXPECT_FALSE(operation->isCancelled()) << "image albums cannot be cancelled";

    const ZVViewModelPtr file = ZVViewModel::initWithZVFileWithClient(
        std::make_shared<ZVImageFile>(Phone::phonePath(QStringLiteral("a.jpg"))), phone.client());
    // Cancelling with no operation set is allowed and changes nothing.
    file->cancelLoadThumbnail();
    EXPECT_EQ(file->loadThumbnailOperation(), nullptr);
    // The same operation can serve again because the album left it uncancelled.
    file->setLoadThumbnailOperation(operation);
    file->cancelLoadThumbnail();
    EXPECT_TRUE(operation->isCancelled());
    // Cancelling also takes the operation off the model.
    EXPECT_EQ(file->loadThumbnailOperation(), nullptr);
}

// ------------------------------------------------------------ albums

ZVViewModelPtr photoAlbum(const Phone &phone, int photos, const QString &folder = QStringLiteral("DCIM/Camera"))
{
    // Writes the photos P0.jpg, P1.jpg and so on into the folder and hands them to the model as
    // its children. They are red all over, so a cover shows red wherever its crop falls. With no
    // photos the list is empty, which is the empty album.
    auto album = std::make_shared<ZVImageAlbum>(Phone::phonePath(folder));
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(album, phone.client());
    ZVFileList files;
    for (int i = 0; i < photos; ++i)
        files << phone.writeJpeg(QStringLiteral("%1/P%2.jpg").arg(folder).arg(i), halves(QSize(300, 200), Red, Red));
    model->setZVFileChildren(files);
    return model;
}

TEST_F(ThumbnailTest, AlbumCoversComeFromTheFirstPhotoAndThenFromMemory)
{
    Phone phone;
    const ZVViewModelPtr album = photoAlbum(phone, 3);
    const QImage frame3 = NSImageFinderImage::imageNamed(QStringLiteral("albumFrame3"));

    QList<Delivery> all;
    const std::optional<Delivery> first = load(album, &all);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(all.size(), 1);
    // Nothing is cached for this album yet, so the first answer has to come after the call.
    EXPECT_FALSE(first->duringCall);
    ASSERT_EQ(first->image.size(), frame3.size());
    const int top = frame3.height() - 19 - 130;
    EXPECT_TRUE(near(first->image.pixel(18 + 65, top + 65), Red));
    // The album notes which photo its cover was made from.
    EXPECT_EQ(album->thumbnailPath(), album->childrenViewModels().first()->path());

    const std::optional<Delivery> second = load(album);
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->duringCall) << "the second request finds the memory cache";
    EXPECT_EQ(second->image.size(), frame3.size());

    // The cache holds the square photo, never the composed cover.
    const ZVFilePtr firstFile = album->childrenViewModels().first()->zvfile();
    // The entry is kept under the prefix and the album's path, not the photo's path, together with
    // the first photo's date. Because it holds the bare square, the frame is put around it for
    // each answer.
    const QImage cached = ZVThumbnailCacheCenter::sharedInstance().memCachedThumbnailWithPathWithFiledate(
        phone.serialNumber(), QStringLiteral("ZVImageFile_") + album->path(), firstFile->modifiedDate());
    EXPECT_EQ(cached.size(), QSize(150, 150));

    // An empty album shows the first frame alone, at once.
    const std::optional<Delivery> empty = load(photoAlbum(phone, 0, QStringLiteral("Pictures/Empty")));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->duringCall);
    EXPECT_EQ(empty->image.convertToFormat(QImage::Format_ARGB32),
              NSImageFinderImage::imageNamed(QStringLiteral("albumFrame1")).convertToFormat(QImage::Format_ARGB32));
}

TEST_F(ThumbnailTest, AnAlbumsCompletionIsCalledOnceEvenWhenAnErrorComesWithAPicture)
{
    Phone phone;
    const ZVViewModelPtr album = photoAlbum(phone, 2, QStringLiteral("Pictures/Failing"));
    // The phone fails the request, yet the first photo already holds a picture.
    album->childrenViewModels().first()->zvfile()->setThumbnailImage(halves(QSize(200, 100), Blue, Blue));
    // Set after the photos were written, so the album and its first picture are complete and just
    // the request to the phone fails.
    phone.setFault(QStringLiteral("heartbeatLost"), true);

    QList<Delivery> all;
    const std::optional<Delivery> got = load(album, &all);
    ASSERT_TRUE(got.has_value());
    // The picture and the failure are two results of one request, but the caller must get a single
    // answer, and the picture wins.
    EXPECT_EQ(all.size(), 1);
    // The second frame, because the album has two photos.
    EXPECT_EQ(got->image.size(), NSImageFinderImage::imageNamed(QStringLiteral("albumFrame2")).size());
    EXPECT_FALSE(album->thumbnailError().isEmpty()) << "the failure is still noted";

    // Without a picture the album hears of the failure, once.
    const ZVViewModelPtr other = photoAlbum(phone, 1, QStringLiteral("Pictures/Other"));
    QList<Delivery> failures;
    const std::optional<Delivery> failed = load(other, &failures);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failures.size(), 1);
    EXPECT_TRUE(failed->image.isNull());
    EXPECT_FALSE(failed->error.isEmpty());
}

// A real video file is written so that a poster frame can be taken from it. Its children are set
// on the album object itself, not through the model as for photos. One video gives the first
// frame; an empty album is answered at once, like an empty photo album.
TEST_F(ThumbnailTest, VideoAlbumsUseThePosterOfTheirFirstVideo)
{
    Phone phone;
    const QString local = phone.local(QStringLiteral("Movies/clip.mp4"));
    ASSERT_TRUE(ZVDemoPhone::writeVideo(local, Blue));
    auto album = std::make_shared<ZVVideoAlbum>(Phone::phonePath(QStringLiteral("Movies")));
    album->setChildren({phone.fileAt(QStringLiteral("Movies/clip.mp4"))});
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(album, phone.client());
    const std::optional<Delivery> got = load(model);
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->image.size(), NSImageFinderImage::imageNamed(QStringLiteral("albumFrame1")).size())
        << got->error.toStdString();

    auto empty = std::make_shared<ZVVideoAlbum>(Phone::phonePath(QStringLiteral("Empty")));
    const std::optional<Delivery> none = load(ZVViewModel::initWithZVFileWithClient(empty, phone.client()));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->duringCall);
}

} // namespace

// OpenCV and the libraries under it are many and large; a program that never
// looks for faces never loads them.
TEST(FaceDetectionModuleTest, OpenCVIsLoadedOnlyWhenAPictureIsFirstLookedAtForFaces)
{
    // The check looks at the whole process, so it holds only as long as nothing run earlier in the
    // same process has looked for faces.
    EXPECT_FALSE(apptest::processHasLoaded(QStringLiteral("libopencv_core")));
    // Taking out any installed detector makes shared() hand over the real one.
    ZVFaceDetector::setShared(nullptr);
    const std::shared_ptr<ZVFaceDetector> detector = ZVFaceDetector::shared();
    // A blank picture is enough: there is no face to find, but looking for one already loads the
    // module and OpenCV.
    QImage blank(320, 320, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(detector->featuresInImage(blank).isEmpty());
    EXPECT_TRUE(apptest::processHasLoaded(QStringLiteral("libopencv_core")));
    EXPECT_TRUE(apptest::processHasLoaded(QStringLiteral("TandemoFaceDetection.so")));
}
