// The phone's photo scan lists each photo with its pixel size, turn and date
// taken, read from one reading of the photo's first bytes: a JPEG cut inside
// its header is listed without a picture and costs the reads of any other,
// and a photo whose facts lie beyond its first bytes still gets them all.
#include "PhoneTestSupport.h"
#include "support/CaseName.h"
#include "support/ExifJpeg.h"
#include "zorviacore/ZVImageFile.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace zvtest;

namespace {

const std::map<std::string, std::string> TurnedAndDated = {{"Exif.Image.Orientation", "6"},
                                                           {"Exif.Photo.DateTimeOriginal", "2016:01:02 03:04:05"}};

QByteArray jpegWithExif(const std::map<std::string, std::string> &entries)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return testsupport::withExifEntries(testsupport::jpegBytes(image), entries);
}

// The read calls and bytes read of this process (all its threads) while the
// action ran.
struct Reads
{
    qint64 calls = 0;
    qint64 bytes = 0;
};

Reads readsSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    Reads reads;
    if (!io.open(QIODevice::ReadOnly))
        return reads;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("syscr:"))
            reads.calls = line.mid(6).trimmed().toLongLong();
        else if (line.startsWith("rchar:"))
            reads.bytes = line.mid(6).trimmed().toLongLong();
    }
    return reads;
}

Reads readsDuring(const std::function<void()> &action)
{
    const Reads before = readsSoFar();
    action();
    const Reads after = readsSoFar();
    return {after.calls - before.calls, after.bytes - before.bytes};
}

struct ScannedPhoto
{
    const char *name;
    const char *suffix;
    std::function<QByteArray()> bytes;
    QSize size;           // empty: no picture can be read
    qint64 turn;          // clockwise degrees the viewer applies
    bool dated;           // taken 2016-01-02 03:04:05
    bool readFromItsHead; // every fact lies in the first bytes a reader takes in
};

class PhotoScanFactsTest : public ::testing::TestWithParam<ScannedPhoto>
{
};

TEST_P(PhotoScanFactsTest, ListsThePhotosFactsFromOneReading)
{
    const ScannedPhoto &kind = GetParam();
    const QByteArray bytes = kind.bytes();
    ASSERT_FALSE(bytes.isEmpty());
    TestPhone phone;
    constexpr int Copies = 20;
    for (int i = 0; i < Copies; ++i)
        phone.write(QStringLiteral("DCIM/Camera/IMG_%1.").arg(i) + QLatin1String(kind.suffix), bytes);

    ZVFileList files;
    platform::Error error;
    const Reads reads = readsDuring([&] { files = phone.transport()->scanMediaLibrary(ZVMediaKind::Image, &error); });
    ASSERT_FALSE(error) << error.description().toStdString();
    ASSERT_EQ(files.size(), Copies);
    for (const ZVFilePtr &file : std::as_const(files)) {
        const ZVImageFilePtr photo = std::dynamic_pointer_cast<ZVImageFile>(file);
        ASSERT_TRUE(photo) << "listed as a photo";
        EXPECT_EQ(QSize(int(photo->width()), int(photo->height())), kind.size.isEmpty() ? QSize(0, 0) : kind.size);
        EXPECT_EQ(photo->rotateAngle(), kind.turn);
        EXPECT_EQ(photo->dateTaken(),
                  kind.dated ? QDateTime(QDate(2016, 1, 2), QTime(3, 4, 5)).toMSecsSinceEpoch() : qint64(0));
        EXPECT_EQ(photo->size(), bytes.size());
    }
    if (kind.readFromItsHead) {
        // A few calls a photo, each byte read once at most: a reader that
        // ran off the end of a damaged photo would ask for two bytes a call.
        EXPECT_LE(reads.calls, 3 * Copies) << "read calls";
        EXPECT_LE(reads.bytes, qint64(Copies) * bytes.size() + 4096) << "bytes read";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PhotoScanFactsTest,
    ::testing::Values(
        ScannedPhoto{"jpeg turned and dated", "jpg", [] { return jpegWithExif(TurnedAndDated); }, QSize(24, 16), 90,
                     true, true},
        // Frames of other kinds: the size read off the frame header is the
        // one the decoder reads.
        ScannedPhoto{"progressive jpeg", "jpg",
                     [] {
                         QByteArray bytes;
                         QBuffer buffer(&bytes);
                         buffer.open(QIODevice::WriteOnly);
                         QImageWriter writer(&buffer, "jpeg");
                         writer.setProgressiveScanWrite(true);
                         return writer.write(testsupport::noise(70, 50)) ? bytes : QByteArray();
                     },
                     QSize(70, 50), 0, false, true},
        ScannedPhoto{"grey jpeg", "jpg",
                     [] {
                         return testsupport::jpegBytes(
                             testsupport::noise(33, 17).convertToFormat(QImage::Format_Grayscale8));
                     },
                     QSize(33, 17), 0, false, true},
        ScannedPhoto{"jpeg without exif", "jpg", [] { return jpegWithExif({}); }, QSize(24, 16), 0, false, true},
        // Its image data runs far beyond the first bytes read, and its header
        // (EXIF and long comments ahead of it) beyond them too.
        ScannedPhoto{"large jpeg with a long header", "jpg",
                     [] {
                         return testsupport::withCommentsAhead(
                             testsupport::withExifEntries(testsupport::encoded(testsupport::noise(600, 400), "jpeg"),
                                                          TurnedAndDated),
                             2 * 65000);
                     },
                     QSize(600, 400), 90, true, true},
        // A download that stopped inside the EXIF block, whose length says
        // 8 KB more than the file holds.
        ScannedPhoto{"jpeg cut inside its exif", "jpg",
                     [] {
                         QByteArray bytes("\xFF\xD8\xFF\xE1\x20\x00"
                                          "Exif\0\0"
                                          "II*\0\x08\0\0\0",
                                          20);
                         for (int i = bytes.size(); i < 3000; ++i)
                             bytes.append(char(i % 251));
                         return bytes;
                     },
                     QSize(), 0, false, true},
        ScannedPhoto{"jpeg whose exif says it runs past the end", "jpg",
                     [] {
                         QByteArray bytes = jpegWithExif(TurnedAndDated);
                         bytes[4] = char(0xFF);
                         bytes[5] = char(0xF0);
                         return bytes;
                     },
                     QSize(), 0, false, true},
        ScannedPhoto{"png", "png", [] { return testsupport::encoded(testsupport::noise(30, 20), "png"); },
                     QSize(30, 20), 0, false, true},
        // A large PNG may keep its EXIF after the image data: read from the
        // file as well.
        ScannedPhoto{"large png turned and dated", "png",
                     [] {
                         return testsupport::withExifEntries(testsupport::encoded(testsupport::noise(300, 200), "png"),
                                                             TurnedAndDated);
                     },
                     QSize(300, 200), 90, true, false},
        // HEIF keeps the turn in its container, which its reader applies:
        // the viewer turns nothing more.
        ScannedPhoto{"heic", "heic", [] { return testsupport::turnedHeic(testsupport::noise(80, 40)); }, QSize(40, 80),
                     0, false, true}),
    testsupport::CaseName());

} // namespace
