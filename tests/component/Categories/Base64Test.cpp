// Base64 of bytes and texts: the standard encoding and the tolerant decoder
// that skips padding, line breaks and other bytes outside the alphabet.
#include "Categories/NSData+base64.h"
#include "Categories/NSString+base64.h"
#include "component/Categories/QtPrinters.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

struct EncodeCase
{
    // A byte array carries its own length, so zero bytes count as data and do not end it.
    QByteArray data;
    const char *encoded;
};

class Base64EncodeTest : public ::testing::TestWithParam<EncodeCase>
{
};

TEST_P(Base64EncodeTest, StandardAlphabetWithPadding)
{
    const EncodeCase &c = GetParam();
    EXPECT_EQ(NSDatabase64::encodeBase64(c.data), QString::fromLatin1(c.encoded));
    // The same vector is run backwards, so padded output must decode to exactly the bytes it came
    // from.
    EXPECT_EQ(NSDatabase64::decodeBase64(QByteArray(c.encoded)), c.data);
}

// "f" is 01100110; it splits into 011001 and 10 filled up to 100000, values 25 and 32, hence "Zg"
// and two pads. The bytes FB FF BF give 62, 63, 62, 63 and so reach "+" and "/". Data with zero
// bytes needs the explicit length, or it would end at the first one.
INSTANTIATE_TEST_SUITE_P(Vectors, Base64EncodeTest,
                         ::testing::Values(EncodeCase{QByteArray(), ""}, EncodeCase{QByteArray("f"), "Zg=="},
                                           EncodeCase{QByteArray("fo"), "Zm8="}, EncodeCase{QByteArray("foo"), "Zm9v"},
                                           EncodeCase{QByteArray("foob"), "Zm9vYg=="},
                                           EncodeCase{QByteArray("fooba"), "Zm9vYmE="},
                                           EncodeCase{QByteArray("foobar"), "Zm9vYmFy"},
                                           EncodeCase{QByteArray("\xfb\xff\xbf", 3), "+/+/"},
                                           EncodeCase{QByteArray("\0\0\0\0", 4), "AAAAAA=="}),
                         testsupport::CaseName());

struct DecodeCase
{
    const char *input;
    QByteArray decoded;
};

class Base64TolerantDecodeTest : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(Base64TolerantDecodeTest, SkipsEverythingOutsideTheAlphabet)
{
    const DecodeCase &c = GetParam();
    EXPECT_EQ(NSDatabase64::decodeBase64(QByteArray(c.input)), c.decoded) << c.input;
    // The text entry point must agree with the byte one for these inputs, which are plain ASCII.
    EXPECT_EQ(NSStringbase64::decodeBase64ToData(QString::fromLatin1(c.input)), c.decoded) << c.input;
}

// A pad in the middle is skipped like other foreign bytes: "Zm=9vYg" reads as "Zm9vYg" and gives
// "foob". A single character left over holds six bits, too few for a byte, so "Zm9vY" gives "foo"
// and "Z" gives nothing.
INSTANTIATE_TEST_SUITE_P(Inputs, Base64TolerantDecodeTest,
                         ::testing::Values(DecodeCase{"Zm8", QByteArray("fo")}, DecodeCase{"Zm8=", QByteArray("fo")},
                                           DecodeCase{"Zg", QByteArray("f")},
                                           DecodeCase{"Zm9v\nYmFy", QByteArray("foobar")},
                                           DecodeCase{"Zm9v\r\n YmFy\t", QByteArray("foobar")},
                                           DecodeCase{"Zm=9vYg", QByteArray("foob")},
                                           DecodeCase{"Zm9vY", QByteArray("foo")}, DecodeCase{"Z", QByteArray()},
                                           DecodeCase{"====", QByteArray()}, DecodeCase{"*Zm9v!", QByteArray("foo")},
                                           DecodeCase{"", QByteArray()}),
                         testsupport::CaseName());

// The text decoder is stricter than the byte decoder here: one non-ASCII character empties the
// whole result, although "Zm9v" on its own would give "foo".
TEST(Base64TextTest, NonAsciiTextDecodesToEmptyBytes)
{
    EXPECT_EQ(NSStringbase64::decodeBase64ToData(QStringLiteral("Zm9vé")), QByteArray());
    EXPECT_EQ(NSStringbase64::decodeBase64ToString(QStringLiteral("Zm9vé")), QString());
}

TEST(Base64TextTest, TextsRoundTripThroughUtf8)
{
    // Lengths of one, two and three bytes cover two pads, one pad and none. The longer text has
    // characters of several UTF-8 bytes, so bytes and not characters are encoded.
    for (const QString &text : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"),
                                QStringLiteral("Token: 3f9a-照片-😀"), QStringLiteral("line\nbreak")}) {
        const QString encoded = NSStringbase64::encodeBase64(text);
        // Qt's own encoder serves as an independent reference, since a round trip alone would not
        // notice an error that both directions share.
        EXPECT_EQ(encoded, QString::fromLatin1(text.toUtf8().toBase64()));
        EXPECT_EQ(NSStringbase64::decodeBase64ToString(encoded), text);
    }
    EXPECT_EQ(NSStringbase64::encodeBase64(QStringLiteral("ab")), QStringLiteral("YWI="));
    EXPECT_EQ(NSStringbase64::encodeBase64(QStringLiteral("a")), QStringLiteral("YQ=="));
}

// Two outcomes are kept apart: empty input gives a result equal to an empty text, while bytes that
// are no valid UTF-8 give a result that tests false.
TEST(Base64TextTest, EmptyAndInvalidUtf8)
{
    EXPECT_EQ(NSStringbase64::decodeBase64ToString(QString()), QString());
    EXPECT_EQ(NSStringbase64::decodeBase64ToString(QStringLiteral("=")), QString());
    EXPECT_EQ(NSStringbase64::encodeBase64(QString()), QString());
    // 0xFF 0xFE is no UTF-8.
    EXPECT_FALSE(NSStringbase64::decodeBase64ToString(QStringLiteral("//4=")));
    // A sequence cut short at the end is no UTF-8 either.
    EXPECT_FALSE(NSStringbase64::decodeBase64ToString(QString::fromLatin1(QByteArray("a\xe7\x85").toBase64())));
}
