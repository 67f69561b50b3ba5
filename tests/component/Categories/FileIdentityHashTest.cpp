// File identity hashes must equal the digests the phone computes over
// "lower-cased name + size + Base64 of the first 100 bytes", so every expected
// value here is computed independently with QCryptographicHash over that text.
#include "Categories/NSFileManager+MD5.h"
#include "Categories/NSString+MD5.h"
#include "component/Categories/QtPrinters.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace NSFileManagerMD5;

namespace {

// toHex() gives lower-case digits, while the hashes under test are in upper case.
QString md5Upper(const QByteArray &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}

// Gives the same bytes on every run: 11, 48, 85 and so on, modulo 256. As 37 is odd, the values
// repeat only after 256 bytes, so a head cut at the wrong length or offset gives different text.
QByteArray patternBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((i * 37 + 11) & 0xFF));
    return bytes;
}

} // namespace

TEST(MD5StringTest, KnownDigestsInUpperCase)
{
    // Even empty text has a digest, the MD5 of no bytes, and not an empty result.
    EXPECT_EQ(NSStringMD5::MD5String(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(NSStringMD5::MD5String(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(NSStringMD5::MD5String(QStringLiteral("The quick brown fox jumps over the lazy dog")),
              QStringLiteral("9E107D9D372BB6826BD81D3542A419D6"));
}

TEST(MD5StringTest, HashesUtf8BytesUpToTheFirstZero)
{
    // These characters take several bytes each in UTF-8, so hashing in any other encoding would
    // give another digest.
    const QString text = QStringLiteral("Fotó 照片");
    EXPECT_EQ(NSStringMD5::MD5String(text), md5Upper(text.toUtf8()));
    // Whatever follows a zero character does not count, so texts that differ only after it share a
    // digest.
    EXPECT_EQ(NSStringMD5::MD5String(QStringLiteral("abc") + QChar(0) + QStringLiteral("def")),
              NSStringMD5::MD5String(QStringLiteral("abc")));
}

struct HashCase
{
    const char *name;
    int size;
};

class FileIdentityHashTest : public ::testing::TestWithParam<HashCase>
{
protected:
    testsupport::TempDir dir;
};

TEST_P(FileIdentityHashTest, FullAndSimpleHashesCoverNameSizeAndFirstHundredBytes)
{
    const HashCase c = GetParam();
    const QByteArray content = patternBytes(c.size);
    const QString path = dir.writeFile(QString::fromUtf8(c.name), content);
    // left(100) returns the whole content when it is shorter, so the same formula serves every
    // size.
    const QByteArray base64 = content.left(100).toBase64();
    const QByteArray size = QByteArray::number(c.size);
    // Lower-casing happens on the decoded text and before the conversion to UTF-8, because Ä only
    // becomes ä as a character, not byte by byte.
    const QByteArray lowerName = QString::fromUtf8(c.name).toLower().toUtf8();

    // The parts are joined without separators, so IMG_0001.JPG with 2048 bytes hashes
    // "img_0001.jpg2048" followed by the Base64 text.
    EXPECT_EQ(getMD5WithFilePath(path), md5Upper(lowerName + size + base64));
    // Bytes not yet written anywhere hash as the file holding them would.
    EXPECT_EQ(getMD5WithFileNameData(QString::fromUtf8(c.name), content), md5Upper(lowerName + size + base64));
    // The simple hash leaves out the name, so it stays the same when a file is renamed.
    EXPECT_EQ(getSimpleMD5WithFilePath(path), md5Upper(size + base64));
    EXPECT_EQ(getFirst100BytesBase64EncodedStringWithFilePath(path), QString::fromLatin1(base64));
}

// The sizes lie around the limit of 100: at 100 the head is the whole file, and at 101 the last
// byte shows only in the size.
INSTANTIATE_TEST_SUITE_P(Sizes, FileIdentityHashTest,
                         ::testing::Values(HashCase{"IMG_0001.JPG", 2048}, HashCase{"A.JPG", 0},
                                           HashCase{"clip.mp4", 50}, HashCase{"Exact.PNG", 100},
                                           HashCase{"Große Ärger.HEIC", 101}),
                         testsupport::CaseName());

TEST(FileIdentityHashDocumentedTextTest, EmptyFileHashesNameAndZero)
{
    testsupport::TempDir dir;
    const QString path = dir.writeFile(QStringLiteral("A.JPG"), QByteArray());
    EXPECT_EQ(getMD5WithFilePath(path), md5Upper("a.jpg0"));
    EXPECT_EQ(getSimpleMD5WithFilePath(path), md5Upper("0"));
    // An empty file gives a present but empty text. That differs from the missing value returned
    // for a file that cannot be read.
    EXPECT_EQ(getFirst100BytesBase64EncodedStringWithFilePath(path), QString());
}

TEST(FileIdentityHashDocumentedTextTest, Base64LengthsOfShortAndLongFiles)
{
    testsupport::TempDir dir;
    const auto fifty =
        getFirst100BytesBase64EncodedStringWithFilePath(dir.writeFile(QStringLiteral("fifty"), patternBytes(50)));
    // The optional is dereferenced below, so the test must stop here if it is empty.
    ASSERT_TRUE(fifty);
    // 50 bytes are 16 groups of three and two bytes over, so 17 groups of four characters: 68,
    // ending in one '='.
    EXPECT_EQ(fifty->size(), 68);
    EXPECT_TRUE(fifty->endsWith(QLatin1Char('=')) && !fifty->endsWith(QLatin1String("==")));

    const auto large =
        getFirst100BytesBase64EncodedStringWithFilePath(dir.writeFile(QStringLiteral("large"), patternBytes(5000)));
    ASSERT_TRUE(large);
    // Only 100 bytes are encoded: 33 groups of three and one byte over give 34 * 4 = 136
    // characters, ending in two '='.
    EXPECT_EQ(large->size(), 136);
    EXPECT_TRUE(large->endsWith(QLatin1String("==")));
}

TEST(FileIdentityHashDocumentedTextTest, OnlyTheFirstHundredBytesCount)
{
    testsupport::TempDir dir;
    QByteArray a = patternBytes(300);
    QByteArray b = a;
    // XOR with a non-zero value is sure to change the byte. Index 250 lies behind the head, and
    // the size stays at 300.
    b[250] = static_cast<char>(b[250] ^ 0x55);
    const QString pathA = dir.writeFile(QStringLiteral("one/IMG.JPG"), a);
    const QString pathB = dir.writeFile(QStringLiteral("two/img.jpg"), b);
    // Same lower-cased name, size and head: the same picture as far as sync goes.
    EXPECT_EQ(getMD5WithFilePath(pathA), getMD5WithFilePath(pathB));

    // Index 99 is the last byte that counts, so this change must show in the hash.
    b[99] = static_cast<char>(b[99] ^ 0x55);
    QFile file(pathB);
    // WriteOnly empties the file before the 300 bytes are written back, so name and size stay the
    // same and only the head differs.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(b);
    // Closing writes out the buffer; the hash reads the file by path and would otherwise see old
    // or partial content.
    file.close();
    EXPECT_NE(getMD5WithFilePath(pathA), getMD5WithFilePath(pathB));
}

TEST(FileIdentityHashFailureTest, MissingPathAndFolderGiveNone)
{
    testsupport::TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("Album"));
    // The folder must really exist, or its case would only repeat the one of the missing file.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &path : {folder, dir.filePath(QStringLiteral("missing.jpg")), QString()}) {
        EXPECT_FALSE(getMD5WithFilePath(path)) << path.toStdString();
        EXPECT_FALSE(getSimpleMD5WithFilePath(path)) << path.toStdString();
    }
    EXPECT_FALSE(getFirst100BytesBase64EncodedStringWithFilePath(dir.filePath(QStringLiteral("missing.jpg"))));
}

TEST(FileIdentityHashFailureTest, UnreadableContentHashesAsNullText)
{
    // A socket has attributes but no content that can be opened for reading.
    testsupport::TempDir dir;
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(server.listen(dir.filePath(QStringLiteral("Socket.JPG"))));
    // The server must stay alive to the end of the test, because the socket file exists only while
    // it listens.
    const QString path = server.fullServerName();
    EXPECT_FALSE(getFirst100BytesBase64EncodedStringWithFilePath(path));
    // The missing Base64 text enters the hash as the literal "(null)" after the size 0. An
    // unreadable file thus never hashes like an empty one, whose text ends with the 0.
    EXPECT_EQ(getMD5WithFilePath(path), md5Upper("socket.jpg0(null)"));
    EXPECT_EQ(getSimpleMD5WithFilePath(path), md5Upper("0(null)"));
}

TEST(FileIdentityHashFailureTest, NamedPipeIsNotOpened)
{
    // Opening a pipe for reading would wait for a writer forever.
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("Pipe.JPG"));
    // encodeName turns the path into the bytes the file system uses, which the C call needs.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_FALSE(getFirst100BytesBase64EncodedStringWithFilePath(path));
    // As for the socket, name and size still come from the attributes, so there is a hash although
    // nothing was read.
    EXPECT_EQ(getMD5WithFilePath(path), md5Upper("pipe.jpg0(null)"));
}

TEST(HashMachineTest, KeysAreAppendedInOrderThroughTheTransform)
{
    testsupport::TempDir dir;
    const QString path = dir.writeFile(QStringLiteral("Song.MP3"), patternBytes(7));
    const QByteArray base64 = patternBytes(7).toBase64();
    platform::Error error;
    QStringList seenKeys;
    // Each key is looked up in the given order, its value passes through the block, and what the
    // block returns is appended to the hashed text.
    const auto hash = getMD5WithFilePathResourceKeysErrorAppendingBlock(
        path, {NSURLFirst100BytesBase64EncodedStringKey, NSURLNameKey, NSURLFileSizeKey, QStringLiteral("NoSuchKey")},
        &error, [&seenKeys](const QString &key, const QVariant &value) {
            seenKeys << key;
            // Doubling the size proves that the returned value is hashed and not the original: 7
            // becomes "14".
            return key == NSURLFileSizeKey ? QVariant(value.toLongLong() * 2) : value;
        });
    // The name keeps its capitals because the block returns it unchanged, and the unknown key adds
    // "(null)" instead of being left out.
    EXPECT_EQ(hash, md5Upper(base64 + "Song.MP3" + "14" + "(null)"));
    EXPECT_EQ(seenKeys, (QStringList{NSURLFirst100BytesBase64EncodedStringKey, NSURLNameKey, NSURLFileSizeKey,
                                     QStringLiteral("NoSuchKey")}));
    // An unknown key is not an error; it only lacks a value.
    EXPECT_TRUE(error.isNull());
}

TEST(HashMachineTest, FirstBytesKeyHasItsPublishedText)
{
    EXPECT_EQ(NSURLFirst100BytesBase64EncodedStringKey,
              QStringLiteral("NSFileManager+MD5_NSURLFirst100BytesBase64EncodedStringKey"));
}
