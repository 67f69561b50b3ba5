// Photos the phone keeps as WebP, TIFF or HEIC are listed with their size
// and orientation and get thumbnails, like JPEG photos: a photo stored 80 × 40
// (red left, blue right) and tagged to be shown a quarter turn clockwise
// reads, once its reported orientation is applied to its reported size and
// thumbnail, as 40 × 80 with red on top.
#include "PhoneTestSupport.h"
#include "support/CaseName.h"
#include "zorviacore/NSImage+ZVRotation.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVMediaProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <gtest/gtest.h>

using namespace zvtest;
using platform::Error;
using testsupport::waitFor;

namespace {

// One parameter row: writerFormat picks the encoder handed to QImageWriter, while suffix only ends
// the file name, so the two may differ, as with "jpeg" and "jpg".
struct PhoneFormat
{
    const char *name;
    const char *writerFormat;
    const char *suffix;
};

// Lossy encoding and scaling shift colours, so each channel may be off by up to 49. Red and Blue
// lie 190 apart in two channels, so no pixel can be near both.
bool near(QRgb pixel, const QColor &colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 50 && std::abs(qGreen(pixel) - colour.green()) < 50 &&
           std::abs(qBlue(pixel) - colour.blue()) < 50;
}

const QColor Red(220, 30, 30);
const QColor Blue(30, 30, 220);

class PhotoFormatOnPhoneTest : public ::testing::TestWithParam<PhoneFormat>
{
protected:
    // The photo at DCIM/Camera/IMG_1.<suffix>, with orientation 6 kept where
    // its format keeps it.
    QString writePhoto()
    {
        const PhoneFormat &format = GetParam();
        const QString relative = QStringLiteral("DCIM/Camera/IMG_1.") + QLatin1String(format.suffix);
        local = phone.local(relative);
        QDir().mkpath(QFileInfo(local).absolutePath());
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(Blue);
        // The temporary painter is destroyed at the end of this statement, so painting has ended
        // before the image is written.
        QPainter(&image).fillRect(0, 0, 40, 40, Red);
        QImageWriter writer(local, format.writerFormat);
        writer.setQuality(95);
        const bool heif = qstrcmp(format.writerFormat, "heic") == 0;
        if (heif)
            writer.setTransformation(QImageIOHandler::TransformationRotate90);
        // An empty path tells the caller that the photo could not be made, for instance when Qt
        // has no writer for the format; the case then fails rather than being skipped.
        if (!writer.write(image))
            return QString();
        // The tag is added to the finished file, so this has to follow the write.
        if (!heif && !ZVMediaProbe::writeExif(local, {{QStringLiteral("Exif.Image.Orientation"), QStringLiteral("6")}}))
            return QString();
        return TestPhone::phonePath(relative);
    }

    TestPhone phone;
    QString local;
};

TEST_P(PhotoFormatOnPhoneTest, IsListedWithItsUprightSizeAndOrientation)
{
    const QString path = writePhoto();
    ASSERT_FALSE(path.isEmpty());
    bool arrived = false;
    ZVFileList files;
    phone.client().filesInDirectoryCallback(ZVDirectoryFile::directoryWithPath(QFileInfo(path).path()),
                                            [&](const ZVFileList &list, const Error &) {
                                                // The list is stored before the flag, since the wait
                                                // ends once the flag is set.
                                                files = list;
                                                arrived = true;
                                            });
    ASSERT_TRUE(waitFor([&] { return arrived; }));
    ZVImageFilePtr photo;
    for (const ZVFilePtr &file : files) {
        // The cast gives null for a file listed as another kind, so the assertion below catches
        // that as well as a missing photo.
        if (file->path() == path)
            photo = std::dynamic_pointer_cast<ZVImageFile>(file);
    }
    ASSERT_TRUE(photo) << "listed as a photo";
    // A photo reported as 80 × 40 at 90 has its sides swapped to 40 × 80; one reported as 40 × 80
    // at 0, its turn already applied, is taken as it is.
    const bool turned = photo->orientation() % 180 != 0;
    const QSize upright =
        turned ? QSize(int(photo->height()), int(photo->width())) : QSize(int(photo->width()), int(photo->height()));
    EXPECT_EQ(upright, QSize(40, 80)) << photo->width() << "x" << photo->height() << " at " << photo->orientation();
    EXPECT_EQ(ZVMediaProbe::exif(local).value(QStringLiteral("Orientation")).toString().toInt(), 6) << "EXIF read";

    bool thumbed = false;
    phone.client().thumbnailsForImagesWithCallback({photo}, [&](const Error &) { thumbed = true; });
    ASSERT_TRUE(waitFor([&] { return thumbed; }));
    ASSERT_FALSE(photo->thumbnailImage().isNull()) << "no thumbnail";
    const QImage shown = NSImageZVRotation::imageRotatedByDegrees(photo->thumbnailImage(), qreal(photo->orientation()));
    ASSERT_EQ(shown.width() * 2, shown.height());
    // The size alone cannot tell a turn of 90 from one of 270; the colours can. Sampling at 1/8
    // and 7/8 of the height stays clear of the middle, where scaling blends red into blue.
    EXPECT_TRUE(near(shown.pixel(shown.width() / 2, shown.height() / 8), Red)) << "red on top";
    EXPECT_TRUE(near(shown.pixel(shown.width() / 2, shown.height() * 7 / 8), Blue)) << "blue below";
}

INSTANTIATE_TEST_SUITE_P(Formats, PhotoFormatOnPhoneTest,
                         ::testing::Values(PhoneFormat{"jpeg", "jpeg", "jpg"}, PhoneFormat{"webp", "webp", "webp"},
                                           PhoneFormat{"tiff", "tiff", "tiff"}, PhoneFormat{"heic", "heic", "heic"}),
                         testsupport::CaseName());

} // namespace
