// Gzip compression and decompression, checked against the gzip tool and
// zlib-format streams, and against input that is cut short or not compressed.
#include "Categories/NSData+Gzip.h"
#include "component/Categories/QtPrinters.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace NSDataGzip;

namespace {

// Feeds input to an external program and hands back what it prints. An empty array stands for
// failure, whether the program did not start or exited with a nonzero code, so callers must use
// inputs whose right answer is not empty.
QByteArray runFilter(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Closing the channel is the end of input for the child. Without it gzip would keep waiting
    // for more bytes and waitForFinished would run into its timeout.
    process.closeWriteChannel();
    process.waitForFinished();
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

// The same seed yields the same bytes on each run, so a failing case can be repeated exactly.
QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = static_cast<char>(generator.bounded(256));
    return bytes;
}

// compress2 wraps its output in a zlib header and Adler-32 checksum, not in a gzip header, which
// is what the format detection tests need.
QByteArray zlibStream(const QByteArray &data)
{
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(length), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(data.constData()),
              static_cast<uLong>(data.size()), Z_BEST_COMPRESSION);
    // compressBound gave the worst-case size; compress2 has since replaced length with the number
    // of bytes really written, so the unused tail is cut off.
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

} // namespace

class GzipRoundTripTest : public ::testing::TestWithParam<QByteArray>
{
};

TEST_P(GzipRoundTripTest, DeflateThenInflateGivesTheInput)
{
    const auto compressed = gzipDeflate(GetParam());
    ASSERT_TRUE(compressed);
    // This has to stop the test, since the next two checks index bytes 0 and 1.
    ASSERT_GE(compressed->size(), 2);
    EXPECT_EQ(static_cast<unsigned char>(compressed->at(0)), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(compressed->at(1)), 0x8b);
    EXPECT_EQ(gzipInflate(*compressed), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Inputs, GzipRoundTripTest,
                         ::testing::Values(QByteArray("x"), QByteArray("com.orvello.tandemo,APP_EVENT,APP_QUIT\n"),
                                           // Incompressible input larger than one output step.
                                           noise(100000, 7),
                                           // Highly compressible: expands far beyond 1.5 times its gzip size.
                                           QByteArray(1 << 20, 'a')),
                         testsupport::CaseName());

TEST(GzipEmptyTest, EmptyInputComesBackUnchanged)
{
    // Empty input is not wrapped in a gzip header and trailer. The result still holds a value,
    // because none would not compare equal to an empty array.
    EXPECT_EQ(gzipDeflate(QByteArray()), QByteArray());
    EXPECT_EQ(gzipInflate(QByteArray()), QByteArray());
}

TEST(GzipToolTest, GzipToolReadsOurOutput)
{
    const QByteArray text = QByteArray("day archive line\n").repeated(5000);
    const auto compressed = gzipDeflate(text);
    ASSERT_TRUE(compressed);
    EXPECT_EQ(runFilter(QStringLiteral("gzip"), {QStringLiteral("-dc")}, *compressed), text);
}

TEST(GzipToolTest, WeReadTheGzipToolsOutput)
{
    const QByteArray text = noise(30000, 3) + QByteArray(50000, 'z');
    const QByteArray compressed = runFilter(QStringLiteral("gzip"), {QStringLiteral("-9c")}, text);
    // Tells a missing or failing gzip tool apart from a fault in gzipInflate.
    ASSERT_FALSE(compressed.isEmpty());
    EXPECT_EQ(gzipInflate(compressed), text);
}

TEST(GzipFormatDetectionTest, ZlibStreamIsAccepted)
{
    const QByteArray text = QByteArray("{\"events\":[]}").repeated(1000);
    EXPECT_EQ(gzipInflate(zlibStream(text)), text);
}

TEST(GzipFormatDetectionTest, BytesAfterTheFirstStreamAreIgnored)
{
    const auto compressed = gzipDeflate(QByteArray("first"));
    ASSERT_TRUE(compressed);
    EXPECT_EQ(gzipInflate(*compressed + QByteArray("trailing garbage")), QByteArray("first"));
}

TEST(GzipCorruptInputTest, GivesNoneNeverPartialOutput)
{
    const QByteArray text = noise(20000, 11);
    const auto compressed = gzipDeflate(text);
    ASSERT_TRUE(compressed);

    EXPECT_FALSE(gzipInflate(compressed->left(compressed->size() / 2)));
    // A gzip stream ends in eight bytes, the CRC-32 and then the length. Dropping four leaves all
    // the compressed data and the checksum, so just the missing length gives the cut away.
    EXPECT_FALSE(gzipInflate(compressed->left(compressed->size() - 4)));
    EXPECT_FALSE(gzipInflate(QByteArray("plain text, not compressed at all")));
    EXPECT_FALSE(gzipInflate(QByteArray(1, 'x')));
    EXPECT_FALSE(gzipInflate(zlibStream(text).left(100)));

    QByteArray flipped = *compressed;
    // The CRC fills the bytes from size - 8 to size - 5, so size - 6 is its third byte. XOR with
    // 0xFF changes it whatever its value.
    flipped[flipped.size() - 6] = static_cast<char>(flipped[flipped.size() - 6] ^ 0xFF); // CRC-32 of the trailer
    EXPECT_FALSE(gzipInflate(flipped));
}
