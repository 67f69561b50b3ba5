// Lists, file handles and button values: reversing, identity and equality
// look-ups, shuffling, 64-bit integers in files and values kept on buttons.
#include "Categories/NSArray+VTExtension.h"
#include "Categories/NSButton+UserInfo.h"
#include "Categories/NSFileHandle+VTExtension.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPushButton>
#include <QSet>
#include <gtest/gtest.h>
#include <numeric>

using namespace NSArrayVTExtension;
using namespace NSMutableArrayVTExtension;

TEST(Lists, ReversingInPlaceAndAsACopy)
{
    // The lengths cover an empty list, a single element, an even and an odd count. In {1, 2, 3, 4,
    // 5} the middle 3 keeps its place, while in {1, 2} both elements move.
    const QList<QList<int>> cases = {{}, {1}, {1, 2}, {1, 2, 3, 4, 5}};
    for (const QList<int> &list : cases) {
        QList<int> expected(list.crbegin(), list.crend());
        EXPECT_EQ(reversedArray(list), expected);
        // reversArray changes the list it is given, so it gets a copy and the case stays intact.
        QList<int> inPlace = list;
        reversArray(inPlace);
        EXPECT_EQ(inPlace, expected);
    }
    // A list has no keys, so a look-up by key yields an invalid QVariant even when the list is not
    // empty.
    EXPECT_FALSE(objectForKey(QList<int>{1}, QStringLiteral("key")).isValid());
}

TEST(Lists, IdentityIsNotEquality)
{
    // equalToA holds the same text as a but lives at another address, so comparing pointers and
    // comparing values give different answers for it.
    QString a = QStringLiteral("a"), b = QStringLiteral("b"), equalToA = QStringLiteral("a");
    const QList<QString *> list = {&a, &b};
    EXPECT_TRUE(containsObjectIdenticalTo(list, &a));
    EXPECT_FALSE(containsObjectIdenticalTo(list, &equalToA));
    struct Case
    {
        // No list at all and an empty list are separate inputs; both must give false.
        std::optional<QList<QString *>> others;
        bool expected;
    } cases[] = {
        {QList<QString *>{&equalToA}, false},
        {QList<QString *>{&equalToA, &b}, true},
        {QList<QString *>{}, false},
        {std::nullopt, false},
    };
    // One shared pointer is enough: {&equalToA, &b} matches through &b, while {&equalToA} alone
    // has no address in common with the list.
    for (const Case &c : cases)
        EXPECT_EQ(containsAnyObjectsIdenticalTo(list, c.others), c.expected);
    // Equality looks through the pointers.
    EXPECT_EQ(indexesOfObjects(list, std::optional<QList<QString *>>(QList<QString *>{&equalToA})),
              QList<qsizetype>{0});
}

TEST(Lists, IndexesOfEqualObjects)
{
    // "x" stands at 0 and 2, so the first case can tell the first position from all positions.
    const QList<QString> list = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x"), QStringLiteral("z")};
    struct Case
    {
        std::optional<QList<QString>> objects;
        QList<qsizetype> expected;
    } cases[] = {
        {QList<QString>{QStringLiteral("x")}, {0}},                      // first position only
        {QList<QString>{QStringLiteral("z"), QStringLiteral("z")}, {3}}, // listed twice, one position
        {QList<QString>{QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("q")}, {1, 3}},
        {std::nullopt, {}},
    };
    // Positions come back in the order of the list, not of the objects looked for: asking for z, y
    // and q gives {1, 3}, and the absent q adds nothing.
    for (const Case &c : cases)
        EXPECT_EQ(indexesOfObjects(list, c.objects), c.expected);
}

TEST(Lists, ShuffleKeepsTheElementsAndHandlesAnyLength)
{
    for (qsizetype n : {0, 1, 2, 7, 70000}) {
        QList<int> list(n);
        // The values 0 to n-1 are all different, so sorting the shuffled list restores them
        // exactly only if no element was lost or doubled.
        std::iota(list.begin(), list.end(), 0);
        shuffle(list);
        QList<int> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        QList<int> expected(n);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(sorted, expected) << n;
        // Only the long list is checked for a changed order, because a short one often comes back
        // as it was: two elements do so about every other time.
        if (n == 70000) {
            EXPECT_NE(list, expected) << "past 65,535 elements the shuffle still runs and ends";
            // 69999 starts in the last place, and a uniform shuffle leaves it there about once in
            // 70000 runs, so this shows that the far end takes part.
            EXPECT_NE(list.last(), 69999);
        }
    }
    // Two elements swap about half the time.
    QRandomGenerator random(12345);
    int swapped = 0;
    for (int i = 0; i < 2000; ++i) {
        QList<int> pair = {0, 1};
        shuffle(pair, &random);
        // The comparison adds 1 when the pair came back as {1, 0}.
        swapped += pair.first() == 1;
    }
    // For 2000 even chances the standard deviation is about 22, so a margin of 120 is more than
    // five deviations wide. The fixed seed repeats the same sequence on every run.
    EXPECT_NEAR(swapped, 1000, 120);
}

TEST(FileIntegers, EightBytesInHostOrder)
{
    testsupport::TempDir dir;
    QFile file(dir.filePath(QStringLiteral("ints.bin")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    NSFileHandleVTExtension::writeUInteger(file, 1);
    NSFileHandleVTExtension::writeInteger(file, -1);
    // These two bytes follow two integers of eight bytes each, so the file is 18 bytes long and
    // the last integer read finds only a part.
    file.write("\x01\x02", 2);
    // The next check reads the file by name and not through this QFile, so buffered bytes must be
    // written out first.
    file.flush();
    // The 1 comes first because the host is expected to be little-endian. The explicit length 8 is
    // needed, since the literal contains zero bytes.
    EXPECT_EQ(testsupport::readFile(file.fileName()).left(8), QByteArray("\x01\0\0\0\0\0\0\0", 8));

    file.seek(0);
    EXPECT_EQ(NSFileHandleVTExtension::readUInteger(file), 1u);
    const qint64 afterFirst = file.pos();
    EXPECT_EQ(NSFileHandleVTExtension::readInteger(file), -1);
    file.seek(afterFirst);
    // The same eight 0xFF bytes that read as -1 give 2^64 - 1 when taken as unsigned.
    EXPECT_EQ(NSFileHandleVTExtension::readUInteger(file), 18446744073709551615ull);
    // The first byte is the lowest: 0x01 + 0x02 * 256 = 513, with the missing high bytes taken as
    // zero.
    EXPECT_EQ(NSFileHandleVTExtension::readUInteger(file), 513u) << "two bytes left: the low-order bytes";
    // A stored 0 and the end of the file give the same value, so the result alone does not tell
    // them apart.
    EXPECT_EQ(NSFileHandleVTExtension::readUInteger(file), 0u) << "at the end of the file";
}

TEST(ButtonValues, UserInfoAndSelectedFlag)
{
    QPushButton button;
    // A button on which nothing was stored reads as not selected and without user info, so callers
    // need not set defaults.
    EXPECT_FALSE(NSButtonUserInfo::tdIsSelected(&button));
    EXPECT_FALSE(NSButtonUserInfo::tdUserInfo(&button).isValid());
    NSButtonUserInfo::setTdUserInfo(&button, QVariantMap{{QStringLiteral("section"), 3}});
    NSButtonUserInfo::setTdIsSelected(&button, true);
    EXPECT_EQ(NSButtonUserInfo::tdUserInfo(&button).toMap().value(QStringLiteral("section")).toInt(), 3);
    EXPECT_TRUE(NSButtonUserInfo::tdIsSelected(&button));
    // Storing an invalid QVariant is how the user info is cleared again.
    NSButtonUserInfo::setTdUserInfo(&button, QVariant());
    NSButtonUserInfo::setTdIsSelected(&button, false);
    EXPECT_FALSE(NSButtonUserInfo::tdUserInfo(&button).isValid());
    EXPECT_FALSE(NSButtonUserInfo::tdIsSelected(&button));
}
