// Photos the phone keeps as WebP, TIFF or HEIC get the same square thumbnail
// as JPEG photos, upright: each photo is stored 600 × 300, red on its left
// and blue on its right, and tagged to be shown a quarter turn clockwise, so
// its thumbnail has red on top.
#include "app/content/ContentTestSupport.h"
#include "content/ZVFaceDetector.h"
#include "content/ZVViewModel.h"
#include "photos/data/ZVThumbnailCacheCenter.h"
#include "support/CaseName.h"
#include "zorviacore/ZVMediaProbe.h"

#include <QDir>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <optional>

using contenttest::halves;
using contenttest::near;
using contenttest::Phone;

namespace {

const QColor Red(220, 30, 30);
const QColor Blue(30, 30, 220);

// With no face reported, the square is cut from the centre, so both colours reach the thumbnail.
class NoFaces : public ZVFaceDetector
{
public:
    QList<QRectF> featuresInImage(const QImage &) override { return {}; }
};

// writerFormat goes to QImageWriter and decides how the turn is stored; suffix names both the
// temporary file and the file on the phone.
struct ThumbnailFormat
{
    const char *name;
    const char *writerFormat;
    const char *suffix;
};

// The encoded photo, turned by orientation 6 where its format keeps turns.
QByteArray encodedPhoto(const ThumbnailFormat &format)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.") + QLatin1String(format.suffix));
    QImageWriter writer(path, format.writerFormat);
    writer.setQuality(95);
    // HEIC takes its turn from the writer, so it must be set before write(). The others get an
    // Exif tag, which needs a finished file and so comes after.
    const bool heif = qstrcmp(format.writerFormat, "heic") == 0;
    if (heif)
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
    if (!writer.write(halves(QSize(600, 300), Red, Blue)))
        return QByteArray();
    // An empty array reports a failed write or tag, and the test stops on it before a phone is set
    // up.
    if (!heif && !ZVMediaProbe::writeExif(path, {{QStringLiteral("Exif.Image.Orientation"), QStringLiteral("6")}}))
        return QByteArray();
    return testsupport::readFile(path);
}

class ThumbnailFormatTest : public ::testing::TestWithParam<ThumbnailFormat>
{
protected:
    // The detector is shared by the process, so TearDown takes the fake out again for the tests
    // that follow.
    void SetUp() override { ZVFaceDetector::setShared(std::make_shared<NoFaces>()); }
    void TearDown() override { ZVFaceDetector::setShared(nullptr); }
};

TEST_P(ThumbnailFormatTest, ThumbnailIsTheUprightSquare)
{
    // Shown upright the photo is 300 × 600. Its centred square covers rows 150 to 449 with the
    // colour change at row 300, so in the 150-point thumbnail red ends and blue begins at row 75,
    // between the two probes.
    const QByteArray bytes = encodedPhoto(GetParam());
    ASSERT_FALSE(bytes.isEmpty());
    Phone phone;
    const ZVFilePtr file = phone.write(QStringLiteral("DCIM/Camera/IMG_1.") + QLatin1String(GetParam().suffix), bytes);
    ASSERT_TRUE(file);
    const ZVViewModelPtr model = ZVViewModel::initWithZVFileWithClient(file, phone.client());
    // The callback holds its own reference, so an answer that arrives after the wait gave up still
    // has somewhere to go.
    auto delivered = std::make_shared<std::optional<std::pair<QImage, QString>>>();
    model->loadThumbnailWithCallBack([delivered](const QImage &image, const QString &error) {
        if (!*delivered)
            *delivered = std::make_pair(image, error);
    });
    ASSERT_TRUE(testsupport::waitFor([&] { return delivered->has_value(); }, 10000));
    // Work still queued for the disk cache ends here, before the phone goes out of scope.
    ZVThumbnailCacheCenter::sharedInstance().waitForDiskQueue();
    const QImage &thumb = (*delivered)->first;
    ASSERT_EQ(thumb.size(), QSize(150, 150)) << (*delivered)->second.toStdString();
    EXPECT_TRUE(near(thumb.pixel(75, 10), Red)) << "red on top";
    EXPECT_TRUE(near(thumb.pixel(75, 140), Blue)) << "blue below";
}

INSTANTIATE_TEST_SUITE_P(Formats, ThumbnailFormatTest,
                         ::testing::Values(ThumbnailFormat{"webp", "webp", "webp"},
                                           ThumbnailFormat{"tiff", "tiff", "tif"},
                                           ThumbnailFormat{"heic", "heic", "heic"}),
                         testsupport::CaseName());

} // namespace
