// The preview's zoomable picture: fitting, zoom steps and zoom about a point,
// turning, panning, the press-and-hold file drag, and decoding a large photo
// first at the size shown and at full size only once the user zooms in.

#include "photos/preview/ZVPhotoImageView1.h"

#include "Categories/NSImage+MetaData.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

using testsupport::waitFor;

namespace {

// Tolerance for zoom factors, where a fit such as 1/6 has no exact binary value. Frames are
// compared more loosely, within 1e-3, because they run to hundreds or thousands of points.
constexpr double kEps = 1e-6;

// Each side is checked with its own non-fatal expectation, so a wrong frame reports every side
// that is off and the calling test still goes on.
void expectFrame(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-3);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-3);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-3);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-3);
}

QImage solid(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// A failed save marks the test as failed but still returns the path. JPEG is lossy, so the callers
// compare sizes and file bytes, not pixels.
QString writeJpeg(const testsupport::TempDir &dir, const QString &name, int w, int h)
{
    const QString path = dir.filePath(name);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    EXPECT_TRUE(image.save(path, "JPEG", 80));
    return path;
}

// Records the file drag instead of handing it to the desktop.
class RecordingImageView : public ZVPhotoImageView1
{
public:
    QStringList dragged;

protected:
    // Keeps the paths the view would have dragged. The list stays empty until a hold has run its
    // full delay, so it also shows whether a drag began.
    void startFileDrag(const QStringList &paths) override { dragged = paths; }
};

// One row of the fit table: the view's size, the photo's size in pixels, and the frame and zoom
// factor expected once the photo is set. The factor is checked as the current zoom and also as the
// minimum, since zooming out ends at the fit.
struct FitCase
{
    const char *name;
    QSizeF view;
    QSize photo;
    QRectF frame;
    double factor;
};

class PhotoPreviewViewImageFit : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(PhotoPreviewViewImageFit, APhotoIsFittedByTheRulesOfItsSize)
{
    const FitCase &c = GetParam();
    ZVPhotoImageView1 view;
    // The view gets its size before the picture, because the fit is worked out from both.
    view.resize(c.view.toSize());
    view.setImage(solid(c.photo.width(), c.photo.height()));
    expectFrame(view.imageViewFrame(), c.frame);
    EXPECT_NEAR(view.zoomFactor(), c.factor, kEps);
    EXPECT_NEAR(view.minZoomFactor(), c.factor, kEps);
    EXPECT_TRUE(view.isFit());
    EXPECT_FALSE(view.disableOperation());
}

// A photo smaller than the view stays one to one with its offsets truncated: (600 - 301) / 2 =
// 149.5 gives 149. Otherwise it is scaled and the offsets keep their fraction: a 1000 × 500 view
// shows 4000 × 3000 at 500 / 3000 = 1/6, so 666.67 wide and starting at 166.67. The last row has a
// photo exactly as wide as its view, which is scaled by 300 / 300 = 1 and centred only in height.
INSTANTIATE_TEST_SUITE_P(
    Sizes, PhotoPreviewViewImageFit,
    ::testing::Values(FitCase{"SmallCentredOneToOne", {800, 600}, {300, 200}, {250, 200, 300, 200}, 1.0},
                      FitCase{"OddOffsetsTruncated", {600, 400}, {301, 201}, {149, 99, 301, 201}, 1.0},
                      FitCase{
                          "WideViewFillsHeight", {1000, 500}, {4000, 3000}, {500.0 / 3, 0, 2000.0 / 3, 500}, 1.0 / 6},
                      FitCase{"SquareViewFillsWidth", {1000, 1000}, {4000, 3000}, {0, 125, 1000, 750}, 0.25},
                      FitCase{"EqualWidthIsNotSmaller", {300, 600}, {300, 200}, {0, 200, 300, 200}, 1.0}),
    testsupport::CaseName());

// Before any picture is set, the setter still stores its value and signals, but there is no frame
// to scale and the view goes on reporting a fit. The step methods do nothing at all in this state.
TEST(PhotoPreviewViewImage, ANewViewIsDisabledAndOnlyStoresAZoomFactor)
{
    ZVPhotoImageView1 view;
    view.resize(800, 600);
    EXPECT_TRUE(view.disableOperation());
    QSignalSpy spy(&view, &ZVPhotoImageView1::zoomFactorChanged);
    view.setZoomFactor(0.25);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(view.zoomFactor(), 0.25);
    EXPECT_TRUE(view.isFit());
    EXPECT_TRUE(view.imageViewFrame().isEmpty());
    view.zoomIn();
    EXPECT_DOUBLE_EQ(view.zoomFactor(), 0.25);
}

TEST(PhotoPreviewViewImage, ZoomStepsStopAtTwoAndFallBackToTheFit)
{
    ZVPhotoImageView1 view;
    view.resize(1000, 1000);
    view.setImage(solid(4000, 3000)); // fit 0.25
    // The two signals counted at the end come from setting 1.9 and 0.3. The three calls to zoomIn
    // and the one to zoomOut add none, so code that shows the zoom has to read it again after a
    // step.
    QSignalSpy spy(&view, &ZVPhotoImageView1::zoomFactorChanged);
    view.zoomIn();
    EXPECT_NEAR(view.zoomFactor(), 0.40, kEps);
    EXPECT_FALSE(view.isFit());
    // One step adds 0.15, and 0.25 + 0.15 = 0.40 makes the photo 1600 × 1200. It stays centred on
    // (500, 500), so the origin becomes negative.
    expectFrame(view.imageViewFrame(), QRectF(500 - 800, 500 - 600, 1600, 1200));

    view.setZoomFactor(1.9);
    // 1.9 + 0.15 would be 2.05, so the step is cut to the upper limit of 2.0, and the next one
    // changes nothing.
    view.zoomIn();
    EXPECT_NEAR(view.zoomFactor(), 2.0, kEps);
    view.zoomIn();
    EXPECT_NEAR(view.zoomFactor(), 2.0, kEps);

    view.setZoomFactor(0.3); // less than one step above the fit
    // 0.3 - 0.15 = 0.15 lies below the fit of 0.25, so the view goes back to the fitted frame
    // instead of shrinking further.
    view.zoomOut();
    EXPECT_TRUE(view.isFit());
    EXPECT_NEAR(view.zoomFactor(), 0.25, kEps);
    expectFrame(view.imageViewFrame(), QRectF(0, 125, 1000, 750));
    // Steps and fits store the factor quietly; only the setter is observed.
    EXPECT_EQ(spy.count(), 2);
}

TEST(PhotoPreviewViewImage, ZoomingKeepsThePhotoPointUnderTheCentreInPlace)
{
    ZVPhotoImageView1 view;
    view.resize(1000, 500);
    view.setImage(solid(4000, 3000));
    view.setZoomFactor(0.5);
    // Pan so the centre is no longer the photo's centre, then zoom again.
    view.mouseDownAt(QPointF(500, 250));
    // At 0.5 the photo is 2000 × 1500 and starts at x = -500. Dragging 120 to the right moves that
    // to -380, so the view's centre lies 880 points into the picture, which is photo pixel 880 /
    // 2000 × 4000 = 1760.
    view.mouseDraggedAt(QPointF(620, 190));
    view.mouseUpAt();
    const QPointF before = view.viewportCenter();
    const QRectF frameBefore = view.imageViewFrame();
    // The centre is measured within the picture's frame, so dividing by the frame's size and
    // multiplying by the photo's gives a pixel position that doesn't depend on the zoom. That
    // makes the values before and after comparable.
    const QPointF photoPoint(before.x() / frameBefore.width() * 4000, before.y() / frameBefore.height() * 3000);
    view.setZoomFactor(1.2);
    const QPointF after = view.viewportCenter();
    const QRectF frameAfter = view.imageViewFrame();
    EXPECT_NEAR(after.x() / frameAfter.width() * 4000, photoPoint.x(), 1e-3);
    EXPECT_NEAR(after.y() / frameAfter.height() * 3000, photoPoint.y(), 1e-3);
    EXPECT_NEAR(frameAfter.width(), 4800, 1e-3);
}

TEST(PhotoPreviewViewImage, APanMovesOnlyAZoomedPictureAndNeverResizesIt)
{
    ZVPhotoImageView1 view;
    view.resize(800, 600);
    view.setImage(solid(4000, 3000));
    const QRectF fitted = view.imageViewFrame();
    view.mouseDownAt(QPointF(400, 300));
    view.mouseDraggedAt(QPointF(450, 350));
    view.mouseUpAt();
    // A fitted picture ignores the drag, even though the pointer moved 50 points each way.
    EXPECT_EQ(view.imageViewFrame(), fitted);

    view.zoomIn();
    const QRectF zoomed = view.imageViewFrame();
    view.mouseDownAt(QPointF(400, 300));
    // The drag goes far past the 800 point width to show that a pan isn't held back at the edges.
    // Comparing the whole rectangle also proves that the size stayed the same.
    view.mouseDraggedAt(QPointF(4400, 310));
    EXPECT_EQ(view.imageViewFrame(), zoomed.translated(4000, 10));
}

TEST(PhotoPreviewViewImage, APanOnATurnedPictureFollowsThePointerOnScreen)
{
    QWidget container;
    container.resize(1000, 700);
    // The container owns the view and deletes it, so the test must not.
    auto *view = new ZVPhotoImageView1(&container);
    view->setImage(solid(4000, 3000));
    view->rotateImageByAngle(90);
    view->zoomIn();
    const QRectF zoomed = view->imageViewFrame();
    // Real mouse events are sent here instead of calling mouseDownAt and its companions, so the
    // path from a widget position to the turned picture is tested too.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(400, 300));
    // The move is built by hand so that it reports the left button as held down. Its own button is
    // NoButton because a move presses nothing.
    QMouseEvent move(QEvent::MouseMove, QPointF(450, 300), view->mapToGlobal(QPointF(450, 300)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(450, 300));
    // Turned a quarter clockwise, the screen's rightward is the picture's upward.
    expectFrame(view->imageViewFrame(), zoomed.translated(0, 50));
}

TEST(PhotoPreviewViewImage, AFullDecodeFinishingAfterTheViewWentAwayIsDropped)
{
    testsupport::TempDir dir;
    const QString big = writeJpeg(dir, QStringLiteral("big.jpg"), 4000, 3000);
    auto *view = new ZVPhotoImageView1;
    view->resize(1000, 500);
    view->setImageWithURL(QUrl::fromLocalFile(big));
    view->setZoomFactor(1.0);
    // Without a decode under way at this point, deleting the view would prove nothing.
    ASSERT_TRUE(view->isDecodingFullImage());
    delete view;
    // The worker has to finish first, since only then is its result queued for the main thread.
    // Running the queued events afterwards delivers that result with the view already gone.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(testsupport::runQueuedEvents());
}

// A turn and the geometry expected from it. The turned rectangle starts at the corner where the
// view's own origin lands, and its size is measured along the view's own axes, so width and height
// swap at 90 and 270.
struct TurnCase
{
    const char *name;
    qint64 angle;
    QRectF turned;
    QSizeF bounds;
};

class PhotoPreviewViewImageTurn : public ::testing::TestWithParam<TurnCase>
{
};

// The container of 1000 × 700 less 20 on each side leaves 960 × 660, which the widget covers at
// every angle in the table. Only the bounds the picture is fitted in change: after a quarter turn
// they are 660 × 960, and the 300 × 200 photo sits at (180, 380) instead of (330, 230).
TEST_P(PhotoPreviewViewImageTurn, TheTurnedViewCoversTheContainerInsetByTwenty)
{
    const TurnCase &c = GetParam();
    QWidget container;
    container.resize(1000, 700);
    auto *view = new ZVPhotoImageView1(&container);
    view->resize();
    view->setImage(solid(300, 200));
    view->rotateImageByAngle(c.angle);
    expectFrame(view->turnedFrame(), c.turned);
    EXPECT_EQ(view->boundsSize(), c.bounds);
    EXPECT_EQ(view->geometry(), QRect(20, 20, 960, 660));
    EXPECT_EQ(view->orientation(), c.angle);
    // Refitted in the turned bounds: still one to one, centred.
    expectFrame(view->imageViewFrame(),
                QRectF(std::trunc((c.bounds.width() - 300) / 2), std::trunc((c.bounds.height() - 200) / 2), 300, 200));
}

INSTANTIATE_TEST_SUITE_P(Angles, PhotoPreviewViewImageTurn,
                         ::testing::Values(TurnCase{"Upright", 0, {20, 20, 960, 660}, {960, 660}},
                                           TurnCase{"Quarter", 90, {20, 680, 660, 960}, {660, 960}},
                                           TurnCase{"Half", 180, {980, 680, 960, 660}, {960, 660}},
                                           TurnCase{"ThreeQuarters", 270, {980, 20, 660, 960}, {660, 960}}),
                         testsupport::CaseName());

TEST(PhotoPreviewViewImage, TheNoAngleValueChangesNothing)
{
    testsupport::TempDir dir;
    const QString path = writeJpeg(dir, QStringLiteral("a.jpg"), 64, 48);
    QWidget container;
    container.resize(1000, 700);
    auto *view = new ZVPhotoImageView1(&container);
    view->setImageWithURLAngle(QUrl::fromLocalFile(path), 90);
    const QRectF turned = view->turnedFrame();
    view->rotateImageByAngle(ZVPhotoImageView1::kNoAngle);
    // The path names a file that doesn't exist, so any attempt to replace the photo would show in
    // the sizes checked below. The earlier photo, its bytes and its turn all have to survive.
    view->setImageWithURLAngle(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.jpg"))),
                               ZVPhotoImageView1::kNoAngle);
    EXPECT_EQ(view->orientation(), 90);
    EXPECT_EQ(view->turnedFrame(), turned);
    EXPECT_EQ(view->rawImageSize(), QSizeF(64, 48));
    EXPECT_EQ(view->rawData().size(), QFileInfo(path).size());
}

TEST(PhotoPreviewViewImage, ALargePhotoIsDecodedAtTheShownSizeThenInFullWhenZoomed)
{
    testsupport::TempDir dir;
    const QString path = writeJpeg(dir, QStringLiteral("big.jpg"), 4000, 3000);
    ZVPhotoImageView1 view;
    view.resize(1000, 500);
    view.setImageWithURL(QUrl::fromLocalFile(path));
    // The raw size is that of the photo in the file, even while the decoded picture is much
    // smaller. Zoom factors are relative to it: 500 / 3000 = 1/6.
    EXPECT_EQ(view.rawImageSize(), QSizeF(4000, 3000));
    EXPECT_NEAR(view.zoomFactor(), 1.0 / 6, kEps);
    EXPECT_LE(view.decodedImageSize().width(), 1000);
    EXPECT_LE(view.decodedImageSize().height(), 500);
    // The fit is about 667 × 500, and one pixel is left for the decoder's rounding.
    EXPECT_GE(view.decodedImageSize().height(), 499);

    // Full size needs far more pixels than were decoded, so this starts the decode in the
    // background, and the picture is swapped once it arrives.
    view.setZoomFactor(1.0);
    ASSERT_TRUE(waitFor([&] { return view.decodedImageSize() == QSize(4000, 3000); }));
    EXPECT_FALSE(view.isDecodingFullImage());
    EXPECT_EQ(view.rawImageSize(), QSizeF(4000, 3000));
}

TEST(PhotoPreviewViewImage, AFullDecodeForAnEarlierPhotoIsDropped)
{
    testsupport::TempDir dir;
    const QString big = writeJpeg(dir, QStringLiteral("big.jpg"), 4000, 3000);
    const QString small = writeJpeg(dir, QStringLiteral("small.jpg"), 40, 30);
    ZVPhotoImageView1 view;
    view.resize(1000, 500);
    view.setImageWithURL(QUrl::fromLocalFile(big));
    view.setZoomFactor(1.0);
    ASSERT_TRUE(view.isDecodingFullImage());
    // No events are run between the zoom and this call, so the large photo's result can't have
    // been delivered yet and must arrive when the small one is already showing.
    view.setImageWithURL(QUrl::fromLocalFile(small));
    // Let the old decode finish and hand its result to the main queue.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(testsupport::runQueuedEvents());
    EXPECT_EQ(view.decodedImageSize(), QSize(40, 30));
    EXPECT_EQ(view.rawImageSize(), QSizeF(40, 30));
}

TEST(PhotoPreviewViewImage, TheBrokenImageDisablesEveryOperation)
{
    ZVPhotoImageView1 view;
    view.resize(800, 600);
    view.setImage(solid(300, 200));
    view.setImageBroken();
    EXPECT_TRUE(view.disableOperation());
    EXPECT_FALSE(view.rawImage().isNull()); // the placeholder shows
    const QRectF frame = view.imageViewFrame();
    const double factor = view.zoomFactor();
    view.zoomIn();
    // Only the frame is compared afterwards, not the factor, because a disabled view may still
    // store what the setter is given.
    view.setZoomFactor(factor + 0.5);
    view.mouseDownAt(QPointF(10, 10));
    EXPECT_FALSE(view.isDragPending());
    EXPECT_EQ(view.imageViewFrame(), frame);
    // The disabled state lasts only until the next real picture is set.
    view.setImage(solid(300, 200));
    EXPECT_FALSE(view.disableOperation());
}

TEST(PhotoPreviewViewImage, TurningCounterClockwiseRewritesOnlyTheOrientationTag)
{
    testsupport::TempDir dir;
    const QString path = writeJpeg(dir, QStringLiteral("a.jpg"), 64, 48);
    ZVPhotoImageView1 view;
    view.resize(800, 600);
    // With no photo loaded there are no bytes to rewrite, so the result is empty.
    EXPECT_TRUE(view.rotateImageCounterclockwise().isEmpty());
    view.setImageWithURL(QUrl::fromLocalFile(path));
    const QByteArray turned = view.rotateImageCounterclockwise();
    // In EXIF, orientation 8 means the stored pixels have to be turned a quarter counterclockwise
    // to be shown upright.
    EXPECT_EQ(NSImageMetaData::imagePropertiesWithSourceData(turned).value(NSImageMetaData::kOrientationKey).toInt(),
              8);
    EXPECT_EQ(view.rawData(), turned);
    // Shown turned: the picture is now taller than wide.
    EXPECT_EQ(view.rawImageSize(), QSizeF(48, 64));
}

TEST(PhotoPreviewViewImage, AfterATurnTheFullDecodeKeepsTheTurn)
{
    testsupport::TempDir dir;
    const QString path = writeJpeg(dir, QStringLiteral("big.jpg"), 4000, 3000);
    ZVPhotoImageView1 view;
    view.resize(1000, 500);
    view.setImageWithURL(QUrl::fromLocalFile(path));
    view.rotateImageCounterclockwise();
    EXPECT_EQ(view.rawImageSize(), QSizeF(3000, 4000));
    // The turned photo is 3000 × 4000, so its height now limits the fit: 500 / 4000 = 0.125, or
    // 375 × 500.
    EXPECT_LE(view.decodedImageSize().height(), 500);
    view.setZoomFactor(1.0);
    ASSERT_TRUE(waitFor([&] { return !view.isDecodingFullImage(); }));
    // A full decode that ignored the orientation tag would come back as 4000 × 3000.
    EXPECT_EQ(view.decodedImageSize(), QSize(3000, 4000));
}

TEST(PhotoPreviewViewImage, HoldingOnAFittedPictureStartsAFileDragAndAShortClickDoesNot)
{
    testsupport::TempDir dir;
    RecordingImageView view;
    view.resize(800, 600);
    view.setImage(solid(300, 200));
    QList<QUrl> destinations;
    // The block writes its files into the folder it is given and returns bare names. The view
    // joins them to that folder, which is why the dragged path can be checked for existence
    // further down.
    view.setPreviewImageDraggedExit([&](const QUrl &destination) {
        destinations.append(destination);
        QFile file(QDir(destination.toLocalFile()).filePath(QStringLiteral("photo.jpg")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
        return QStringList{QStringLiteral("photo.jpg")};
    });
    QSignalSpy started(&view, &ZVPhotoImageView1::dragStarted);

    view.mouseDownAt(QPointF(400, 300));
    EXPECT_TRUE(view.isDragPending());
    view.mouseUpAt();
    EXPECT_FALSE(view.isDragPending());
    // The whole hold delay has to pass before the count means anything; checked right after the
    // release, it would be zero even if the timer were still running.
    ASSERT_TRUE(testsupport::waitBehindTimers(ZVPhotoImageView1::kDragDelayMs));
    EXPECT_EQ(started.count(), 0);

    // No release is sent, so the hold lasts until the drag starts.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(400, 300));
    ASSERT_TRUE(waitFor([&] { return started.count() == 1; }));
    ASSERT_EQ(view.dragged.size(), 1);
    EXPECT_TRUE(QFile::exists(view.dragged.first()));
    EXPECT_EQ(QFileInfo(view.dragged.first()).fileName(), QStringLiteral("photo.jpg"));
    // The folder made for the dragged files must not be readable by other users.
    EXPECT_EQ(QFileInfo(destinations.first().toLocalFile()).permissions() & QFileDevice::ReadOther, 0);
}

TEST(PhotoPreviewViewImage, NoBlockPromisesNoFiles)
{
    ZVPhotoImageView1 view;
    EXPECT_TRUE(view.namesOfPromisedFilesDroppedAtDestination(QUrl::fromLocalFile(QDir::tempPath())).isEmpty());
}

TEST(PhotoPreviewViewImage, ControlPlusAndMinusStepTheZoom)
{
    ZVPhotoImageView1 view;
    view.resize(1000, 1000);
    view.setImage(solid(4000, 3000));
    view.show();
    // The equals key stands for plus, as the two share a key on common layouts and no Shift is
    // needed.
    QTest::keyClick(&view, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_NEAR(view.zoomFactor(), 0.40, kEps);
    QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
    // The first minus already returns from 0.40 to 0.25. The second shows that the zoom stays at
    // the fit.
    QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_TRUE(view.isFit());
    EXPECT_NEAR(view.zoomFactor(), 0.25, kEps);
}

} // namespace
