// Compact JSON of dictionaries and list-to-dictionary conversion.
#include "Categories/NSArray+TransferDict.h"
#include "Categories/NSDictionary+JSON.h"
#include "Utils/ZVLogger.h"
#include "component/Categories/QtPrinters.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QObject>
#include <QSize>
#include <gtest/gtest.h>
#include <limits>

using NSDictionaryJSON::jsonString;

namespace {

// Sends the log to a fresh file and answers that file's path.
QString logToFreshFile(const testsupport::TempDir &dir)
{
    // The path answered is right only while both lines give the same file name. The folder is the
    // caller's TempDir, so that object has to outlive the logging and the reading.
    ZVLogger::setFilenameAtFolderPath(QStringLiteral("json.log"), dir.path());
    return dir.filePath(QStringLiteral("json.log"));
}

// Counts how often the marker text occurs, not lines as such: a line naming it twice would count
// as two.
int countJsonErrorLines(const QString &logPath)
{
    const std::string output = testsupport::readFile(logPath).toStdString();
    int count = 0;
    // Searching again from at + 1 steps past the match just found; from at itself the loop would
    // find the same one forever.
    for (size_t at = output.find("-[NSDictionary(JSON) jsonString]"); at != std::string::npos;
         at = output.find("-[NSDictionary(JSON) jsonString]", at + 1))
        ++count;
    return count;
}

} // namespace

TEST(JsonStringTest, CompactTextThatParsesBack)
{
    // The values cover what can upset the text: characters outside ASCII, quotes that need
    // escaping, an invalid QVariant, which JSON writes as null, and a map inside the map.
    const QVariantMap dictionary{{QStringLiteral("name"), QStringLiteral("照片 \"1\"")},
                                 {QStringLiteral("count"), 3},
                                 {QStringLiteral("ok"), true},
                                 {QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariant()}},
                                 {QStringLiteral("nested"), QVariantMap{{QStringLiteral("a"), 1.5}}}};
    const QString text = jsonString(dictionary);
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    // This holds because no value in the dictionary contains a colon followed by a space; adding
    // one would fail the check even for compact text.
    EXPECT_FALSE(text.contains(QStringLiteral(": ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"count\":3")));
    // Parsed documents are compared, not texts, so the way a character is escaped does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(text.toUtf8()), QJsonDocument::fromVariant(dictionary));
}

TEST(JsonStringTest, EmptyDictionaryWithoutErrorLine)
{
    testsupport::TempDir dir;
    // The log has to be switched before the call under test, so that lines from earlier tests are
    // not counted.
    const QString log = logToFreshFile(dir);
    EXPECT_EQ(jsonString(QVariantMap()), QStringLiteral("{}"));
    EXPECT_EQ(countJsonErrorLines(log), 0);
}

class JsonUnrepresentableTest : public ::testing::TestWithParam<QVariant>
{
};

TEST_P(JsonUnrepresentableTest, GivesEmptyObjectAndOneErrorLine)
{
    // The bad value sits one level down beside a good entry: a single one anywhere costs the whole
    // dictionary, "fine" included, and is logged once.
    const QVariantMap dictionary{{QStringLiteral("fine"), 1},
                                 {QStringLiteral("inner"), QVariantMap{{QStringLiteral("bad"), GetParam()}}}};
    testsupport::TempDir dir;
    const QString log = logToFreshFile(dir);
    EXPECT_EQ(jsonString(dictionary), QStringLiteral("{}"));
    EXPECT_EQ(countJsonErrorLines(log), 1);
}

// Qt's own conversion would quietly turn the date into text and NaN or infinity into null, so
// these cases need a check made apart from it. The last one hides its QSize in a list, so lists
// have to be searched too.
INSTANTIATE_TEST_SUITE_P(Values, JsonUnrepresentableTest,
                         ::testing::Values(QVariant(QDateTime::fromSecsSinceEpoch(0)), QVariant(QByteArray("raw")),
                                           QVariant(std::numeric_limits<double>::quiet_NaN()),
                                           QVariant(std::numeric_limits<double>::infinity()),
                                           QVariant(QVariantList{QVariant(QSize(1, 2))})),
                         testsupport::CaseName());

TEST(TransferDictTest, KeyedByEntryLaterElementWins)
{
    const QVariantMap first{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("n"), 1}};
    const QVariantMap second{{QStringLiteral("id"), QStringLiteral("b")}, {QStringLiteral("n"), 2}};
    const QVariantMap third{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("n"), 3}};
    // first and third share the id "a". The list is taken in order, so third replaces first and
    // three elements leave two entries.
    const QVariantMap result = NSArrayTransferDict::transferDictWithKey({first, second, third}, QStringLiteral("id"));
    EXPECT_EQ(result.size(), 2);
    EXPECT_EQ(result.value(QStringLiteral("a")).toMap(), third);
    EXPECT_EQ(result.value(QStringLiteral("b")).toMap(), second);
    EXPECT_TRUE(NSArrayTransferDict::transferDictWithKey({}, QStringLiteral("id")).isEmpty());
}

TEST(TransferDictTest, KeyedByObjectProperty)
{
    // The result holds a pointer to this stack object, not a copy, so it must not be used after
    // song is gone.
    QObject song;
    song.setObjectName(QStringLiteral("Track 1"));
    const QVariantMap result =
        NSArrayTransferDict::transferDictWithKey({QVariant::fromValue(&song)}, QStringLiteral("objectName"));
    ASSERT_TRUE(result.contains(QStringLiteral("Track 1")));
    EXPECT_EQ(result.value(QStringLiteral("Track 1")).value<QObject *>(), &song);
}

TEST(TransferDictTest, NumbersServeAsKeys)
{
    const QVariantMap result = NSArrayTransferDict::transferDictWithKey(
        {QVariantMap{{QStringLiteral("id"), 42}}, QVariantMap{{QStringLiteral("id"), 7}}}, QStringLiteral("id"));
    // Numbers become text and the map sorts them as text: "42" comes before "7" because '4' sorts
    // before '7'.
    EXPECT_EQ(result.keys(), (QStringList{QStringLiteral("42"), QStringLiteral("7")}));
}

TEST(TransferDictTest, ElementsAsKeysShareTheValue)
{
    // The repeated "a" falls on the entry already there, so three elements give two keys.
    const QVariantMap result = NSArrayTransferDict::transferDictUsingElementAsKeyWithDefaultValue(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}, true);
    EXPECT_EQ(result, (QVariantMap{{QStringLiteral("a"), true}, {QStringLiteral("b"), true}}));
}

TEST(TransferDictTest, ElementWithoutUsableKeyRaises)
{
    // Another exception type is not caught here and fails the test by itself. A call that raises
    // nothing is recorded as a failure, and the remaining calls are still checked.
    const auto expectAssertion = [](const std::function<void()> &call) {
        try {
            call();
            ADD_FAILURE() << "no assertion raised";
        } catch (const std::invalid_argument &failure) {
            EXPECT_EQ(QString::fromStdString(failure.what()), NSArrayTransferDict::TransferDictAssertionDescription);
        }
    };
    expectAssertion([] {
        NSArrayTransferDict::transferDictWithKey({QVariantMap{{QStringLiteral("other"), 1}}}, QStringLiteral("id"));
    });
    // The entry exists here, but a list cannot serve as a key, so it counts the same as a missing
    // one.
    expectAssertion([] {
        NSArrayTransferDict::transferDictWithKey({QVariantMap{{QStringLiteral("id"), QVariantList{1}}}},
                                                 QStringLiteral("id"));
    });
    expectAssertion([] { NSArrayTransferDict::transferDictUsingElementAsKeyWithDefaultValue({QVariantMap()}, 1); });
    // The element is a good key this time; it is the invalid default value that raises.
    expectAssertion(
        [] { NSArrayTransferDict::transferDictUsingElementAsKeyWithDefaultValue({QStringLiteral("a")}, QVariant()); });
    // 0xFF0C is the full-width comma, so this also shows that the text kept its characters outside
    // ASCII.
    EXPECT_TRUE(NSArrayTransferDict::TransferDictAssertionDescription.contains(QChar(0xFF0C)));
}
