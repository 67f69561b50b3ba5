// Path texts, name checks, version ordering and the small helpers of the
// framework.

#include "support/CaseName.h"
#include "zorviacore/NSImage+ZVRotation.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/NSWorkspace+ZVProcess.h"
#include "zorviacore/ZVStandardVersionComparator.h"

#include <QCoreApplication>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace NSStringZVPath;

namespace {

// One row of the table below. The function text selects the helper in apply, input and argument
// are its operands, and expected is the text it must give. Helpers that take a single path ignore
// argument, so those rows leave it empty.
struct PathCase
{
    const char *function;
    const char *input;
    const char *argument;
    const char *expected;
};

// Turns a row into a call by comparing its function text with each known name. The literals are
// read as UTF-8, as expected is in the test.
QString apply(const PathCase &c)
{
    const QString in = QString::fromUtf8(c.input);
    const QString arg = QString::fromUtf8(c.argument);
    const QString f = QString::fromLatin1(c.function);
    if (f == QStringLiteral("relative"))
        return relativeStringWithBaseString(in, arg);
    if (f == QStringLiteral("first"))
        return firstPathComponent(in);
    if (f == QStringLiteral("dropFirst"))
        return stringByDeletingFirstPathComponent(in);
    // Joins the folders with the separator and leaves the file name out: DCIM/Camera/a.jpg with
    // ___ gives DCIM___Camera. The hierarchy form below keeps the last component, so /a/b/c with >
    // gives a>b>c.
    if (f == QStringLiteral("flat"))
        return flatPathByString(in, arg);
    if (f == QStringLiteral("hierarchy"))
        return hierarchyPathWithSeparator(in, arg);
    // The result ends in one slash whether or not the input had one: /Storage/DCIM and
    // /Storage/DCIM/ both give /storage/dcim/.
    if (f == QStringLiteral("lowerSlash"))
        return lowercaseStringWithSlash(in);
    if (f == QStringLiteral("lowerParent"))
        return lowercaseStringByDeletingLastPathComponentWithSlash(in);
    if (f == QStringLiteral("append"))
        return stringByAppendingPathComponent(in, arg);
    if (f == QStringLiteral("standardized"))
        return standardizedPath(in);
    // No row expects this text, so a row with a misspelled function name fails instead of passing
    // unnoticed.
    return QStringLiteral("?");
}

class PathTextTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(PathTextTest, GivesTheExpectedText)
{
    const PathCase &c = GetParam();
    EXPECT_EQ(apply(c), QString::fromUtf8(c.expected)) << c.function << " " << c.input;
}

// The standardized rows resolve a path by its text alone. In /a/./b/../c//d the single dot goes,
// the double dot takes b with it and the doubled slash closes up, which leaves /a/c/d. Climbing
// above the start, as /a/../../etc does, gives an empty text and not /etc. A name that merely
// begins with dots, such as ..b, is an ordinary name and stays.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathTextTest,
    ::testing::Values(
        PathCase{"relative", "/storage/emulated/0/DCIM/Camera", "/storage/emulated/0", "DCIM/Camera"},
        PathCase{"relative", "/storage/emulated/0/DCIM/Camera", "/storage/emulated/0/", "DCIM/Camera"},
        PathCase{"relative", "/storage/emulated/0", "/storage/emulated/0/", ""},
        // A sibling that only shares the prefix is not below the base.
        PathCase{"relative", "/storage/emulated/01/x", "/storage/emulated/0", "/storage/emulated/01/x"},
        PathCase{"first", "/ROOT__DIR/DCIM/a.jpg", "", "ROOT__DIR"},
        PathCase{"dropFirst", "/ROOT__DIR/DCIM/a.jpg", "", "DCIM/a.jpg"}, PathCase{"dropFirst", "/ROOT__DIR", "", ""},
        PathCase{"flat", "DCIM/Camera/a.jpg", "___", "DCIM___Camera"}, PathCase{"hierarchy", "/a/b/c", ">", "a>b>c"},
        PathCase{"lowerSlash", "/Storage/DCIM", "", "/storage/dcim/"},
        PathCase{"lowerSlash", "/Storage/DCIM/", "", "/storage/dcim/"},
        PathCase{"lowerParent", "/A/B/c.JPG", "", "/a/b/"},
        PathCase{"append", "/ROOT__DIR/", "/DCIM/Camera/", "/ROOT__DIR/DCIM/Camera"},
        PathCase{"standardized", "/a/./b/../c//d", "", "/a/c/d"}, PathCase{"standardized", "/a/../../etc", "", ""},
        // Paths in their standard form already, and the near misses of it.
        PathCase{"standardized", "/", "", "/"}, PathCase{"standardized", "/a/b.jpg", "", "/a/b.jpg"},
        PathCase{"standardized", "a/b", "", "a/b"}, PathCase{"standardized", "/a/..b/.c", "", "/a/..b/.c"},
        PathCase{"standardized", "/a/b/", "", "/a/b"}, PathCase{"standardized", "//a", "", "/a"},
        PathCase{"standardized", "./a", "", "a"}, PathCase{"standardized", "/a/.", "", "/a"},
        PathCase{"standardized", "/a/b/..", "", "/a"}, PathCase{"standardized", ".", "", ""},
        PathCase{"standardized", "..", "", ""}, PathCase{"relative", "/storage/emulated/0/", "/storage/emulated/0", ""},
        PathCase{"relative", "/storage/emulated/0//DCIM", "/storage/emulated/0", "DCIM"},
        PathCase{"relative", "//DCIM/a", "/", "DCIM/a"}),
    testsupport::CaseName());

// Only the exact names . and .. are refused for their dots; a hidden name or three dots is an
// ordinary file name. A slash anywhere, an empty name and an embedded null character are refused
// too. The null is added as a QChar because a plain C string would end there.
TEST(SafeNameTest, RefusesNamesThatCouldLeaveTheirFolder)
{
    const QList<QPair<QString, bool>> cases{
        {QStringLiteral("photo.jpg"), true},
        {QStringLiteral(".nomedia"), true},
        {QStringLiteral("..."), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("/"), false},
        {QString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isSafeFileName(c.first), c.second) << c.first.toStdString();
    // The limit counts encoded bytes, not characters: 255 one-byte letters still pass, while 86
    // characters of three bytes each are too long.
    EXPECT_FALSE(isFileNameTooLong(QString(255, QLatin1Char('a'))));
    EXPECT_TRUE(isFileNameTooLong(QString(86, QChar(0x7167)))); // 258 bytes in UTF-8
}

// The root counts as below itself, and a trailing slash on it makes no difference. The match must
// end at a component boundary, so /storage/emulated/00 is outside /storage/emulated/0 although the
// text begins the same.
TEST(PathCheckTest, TellsWhetherAPathLiesBelowARoot)
{
    EXPECT_TRUE(isPathUnderRoot(QStringLiteral("/storage/emulated/0"), QStringLiteral("/storage/emulated/0/")));
    EXPECT_TRUE(isPathUnderRoot(QStringLiteral("/storage/emulated/0/DCIM"), QStringLiteral("/storage/emulated/0")));
    EXPECT_FALSE(isPathUnderRoot(QStringLiteral("/storage/emulated/00"), QStringLiteral("/storage/emulated/0")));
    EXPECT_FALSE(isPathUnderRoot(QStringLiteral("/etc"), QStringLiteral("/storage/emulated/0")));
}

TEST(VersionComparatorTest, OrdersVersionsByTheirNumbers)
{
    using C = ZVStandardVersionComparator;
    // Components compare as numbers, so 3.10 comes after 3.9, which a text comparison would
    // reverse. Missing components count as zero, which makes 3.1 equal to 3.1.0 and an empty
    // version equal to 0. A suffix such as -beta sorts before the plain version.
    const struct
    {
        const char *a;
        const char *b;
        C::Ordering expected;
    } cases[] = {
        {"3.1", "3.1.0", C::OrderedSame},         {"3.0.9", "3.1", C::OrderedAscending},
        {"3.10", "3.9", C::OrderedDescending},    {"3.1.0", "3.1", C::OrderedSame},
        {"3.1-beta", "3.1", C::OrderedAscending}, {"", "0", C::OrderedSame},
        {"4", "3.99.99", C::OrderedDescending},
    };
    const C &comparator = C::defaultComparator();
    for (const auto &c : cases)
        EXPECT_EQ(comparator.compareVersionToVersion(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.expected)
            << c.a << " vs " << c.b;
}

TEST(ImageRotationTest, TurnsClockwiseKeepingEveryPixel)
{
    // The sides differ so that a turn shows in the size, and the single red corner on black shows
    // its direction; a square or evenly coloured image would hide a wrong turn.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    const QImage turned = NSImageZVRotation::imageRotatedByDegrees(image, 90);
    // Stops the test on a wrong size, because the pixel read below needs coordinates inside the
    // turned image.
    ASSERT_EQ(turned.size(), QSize(2, 4));
    // The top-left corner moves to the top-right corner.
    EXPECT_EQ(turned.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(NSImageZVRotation::imageRotatedByDegrees(image, 360).size(), image.size());
    // A negative angle turns the other way: the top-left corner lands at the bottom-left, which is
    // row 3 of the image now 4 pixels high.
    EXPECT_EQ(NSImageZVRotation::imageRotatedByDegrees(image, -90).pixel(0, 3), qRgb(255, 0, 0));
}

// The test's own process is the one entry certain to be running, so it is looked up by its id and
// its name must not be empty.
TEST(ProcessListTest, ListsThisProcessWithItsNameAndId)
{
    const QVariantList processes = NSWorkspaceZVProcess::getBSDProcessList();
    bool found = false;
    for (const QVariant &entry : processes) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("processID")).toLongLong() == qint64(::getpid())) {
            found = true;
            EXPECT_FALSE(map.value(QStringLiteral("processName")).toString().isEmpty());
        }
    }
    // Without this check a list lacking this process would pass, since the name is tested only on
    // a match.
    EXPECT_TRUE(found);
}

TEST(UUIDTest, MakesDistinctUpperCaseIdentifiers)
{
    const QString a = stringWithNewUUID();
    // 32 hexadecimal digits and 4 hyphens, so the text carries no braces around it.
    EXPECT_EQ(a.size(), 36);
    EXPECT_EQ(a, a.toUpper());
    EXPECT_NE(a, stringWithNewUUID());
}

} // namespace
