// File bytes kept with an image (the JPEG a thumbnail was decoded from) stay
// beside the image: encoding the image or scaling it never carries them,
// while the image and its copies still hand them back.
#include "Categories/NSImage+Drawing.h"
#include "Categories/NSImage+Resize.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace NSImageDrawing;

namespace {

// A small JPEG and the image decoded from it carrying those bytes.
struct Decoded
{
    QByteArray bytes;
    QImage image;
};

Decoded decodedJpeg()
{
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(QColor(200, 60, 40));
    Decoded d;
    d.bytes = jpegData(picture);
    d.image.loadFromData(d.bytes);
    setOriginalData(d.image, d.bytes);
    return d;
}

QByteArray pngTextOf(const QByteArray &png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QByteArray text;
    for (const QString &key : reader.textKeys())
        text += key.toLatin1() + reader.text(key).toLatin1();
    return text;
}

TEST(KeptImageBytes, AreHandedBackByTheImageAndItsCopies)
{
    Decoded d = decodedJpeg();
    ASSERT_FALSE(d.image.isNull());
    EXPECT_EQ(originalData(d.image), d.bytes);
    QImage copy = d.image;
    d.image = QImage();
    EXPECT_EQ(originalData(copy), d.bytes) << "a copy outlives the value it was made from";

    // Setting bytes on one value leaves its copies as they were.
    QImage other = copy;
    setOriginalData(other, QByteArray("other"));
    EXPECT_EQ(originalData(other), QByteArray("other"));
    EXPECT_EQ(originalData(copy), d.bytes);
    setOriginalData(other, QByteArray("again"));
    EXPECT_EQ(originalData(other), QByteArray("again"));
    EXPECT_EQ(other.pixel(3, 3), copy.pixel(3, 3)) << "the pixels are those of the image";
}

TEST(KeptImageBytes, WritingTheImageAgainDoesNotEmbedThem)
{
    const Decoded d = decodedJpeg();
    QImage plain;
    ASSERT_TRUE(plain.loadFromData(d.bytes));
    // The same pixels encode to the same file with or without kept bytes.
    EXPECT_EQ(jpegData(d.image), jpegData(plain));
    EXPECT_LT(jpegData(d.image).size(), d.bytes.size() * 2);
    EXPECT_EQ(pngData(d.image), pngData(plain));
    EXPECT_FALSE(pngTextOf(pngData(d.image)).contains(d.bytes.left(16)));
}

TEST(KeptImageBytes, ScaledCopiesCarryNone)
{
    const Decoded d = decodedJpeg();
    const QImage scaledCopies[] = {
        d.image.scaled(12, 12),
        scaledImageToFitSize(d.image, QSizeF(12, 12)),
        imageByScalingProportionallyWithMaxSideLength(d.image, 8),
        NSImageResize::squareImage(d.image),
    };
    for (const QImage &scaled : scaledCopies) {
        ASSERT_FALSE(scaled.isNull());
        EXPECT_FALSE(originalData(scaled).has_value());
        EXPECT_TRUE(scaled.textKeys().isEmpty());
        EXPECT_FALSE(pngTextOf(pngData(scaled)).contains(d.bytes.left(16)));
    }
}

} // namespace
