// metadata.json, a phone's star and rotation per photo, is read as a stream:
// it answers exactly what a parse of the whole document answers, for files
// of any size and for broken ones.

#include "PhoneTestSupport.h"
#include "support/CaseName.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVVisualFile.h"

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace zvtest;
using testsupport::waitFor;

namespace {

constexpr int kEntries = 100000;

QString photoName(int i)
{
    return QStringLiteral("DCIM/Camera/IMG_%1.jpg").arg(i, 6, 10, QLatin1Char('0'));
}

// What the whole-document parse answers for the same text.
QMap<QString, QVariantMap> parsedWhole(const QByteArray &text)
{
    const QVariantMap raw = QJsonDocument::fromJson(text).toVariant().toMap();
    QMap<QString, QVariantMap> result;
    for (auto it = raw.begin(); it != raw.end(); ++it)
        result.insert(it.key(), it.value().toMap());
    return result;
}

QMap<QString, QVariantMap> readThrough(const testsupport::TempDir &folder, const QByteArray &text)
{
    folder.writeFile(ZVPhoneFolder::MetaDataFileName, text);
    return ZVPhoneFolder(folder.path()).metaData();
}

struct MetaDataCase
{
    const char *name;
    QByteArray text;
};

class MetaDataTextTest : public ::testing::TestWithParam<MetaDataCase>
{
};

TEST_P(MetaDataTextTest, AnswersWhatTheWholeDocumentSays)
{
    testsupport::TempDir folder;
    EXPECT_EQ(readThrough(folder, GetParam().text), parsedWhole(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MetaDataTextTest,
    ::testing::Values(
        MetaDataCase{"Empty", ""}, MetaDataCase{"EmptyObject", " {\n} \n"},
        MetaDataCase{"Indented",
                     "{\n    \"DCIM/a.jpg\": {\n        \"orientation\": 90,\n        \"star\": true\n    },\n"
                     "    \"DCIM/b.jpg\": {\"star\": false, \"orientation\": 270, \"updateTime\": 1500000000}\n}\n"},
        MetaDataCase{"EscapedNames", "{\"Pictures/\\\"q\\\" \\u00e9\\\\x\\/y.jpg\": {\"star\": true},"
                                     "\"DCIM/\\ud83d\\ude00.jpg\": {\"orientation\": 180}}"},
        MetaDataCase{"Utf8Names", "{\"DCIM/\xc3\xa9t\xc3\xa9.jpg\": {\"star\": true}}"},
        MetaDataCase{"NestedValues",
                     "{\"a.jpg\": {\"note\": \"a } b , c ] \\\" {\", \"tags\": [\"x\", {\"y\": [1, 2]}],"
                     " \"deep\": {\"z\": null}}, \"b.jpg\": {\"star\": true}}"},
        MetaDataCase{"ValuesThatAreNoObjects", "{\"a.jpg\": 5, \"b.jpg\": \"text\", \"c.jpg\": [1], \"d.jpg\": null}"},
        MetaDataCase{"RepeatedName", "{\"a.jpg\": {\"star\": true}, \"a.jpg\": {\"star\": false}}"},
        MetaDataCase{"ArrayAtTheTop", "[{\"a.jpg\": {\"star\": true}}]"},
        MetaDataCase{"CutOff", "{\"a.jpg\": {\"star\": true}, \"b.jpg\": {\"sta"},
        MetaDataCase{"TrailingText", "{\"a.jpg\": {\"star\": true}} and more"},
        MetaDataCase{"MissingColon", "{\"a.jpg\" {\"star\": true}}"},
        MetaDataCase{"BadValue", "{\"a.jpg\": {\"star\": tru}}"}, MetaDataCase{"BadScalar", "{\"a.jpg\": tru}"},
        MetaDataCase{"TrailingComma", "{\"a.jpg\": {\"star\": true},}"},
        MetaDataCase{"ControlCharacterInName", "{\"a\x01.jpg\": {\"star\": true}}"}),
    testsupport::CaseName());

QByteArray largeMetaData()
{
    QByteArray text = "{\n";
    for (int i = 0; i < kEntries; ++i) {
        text += "    \"" + photoName(i).toUtf8() +
                "\": {\n        \"orientation\": " + QByteArray::number((i % 4) * 90) +
                ",\n        \"star\": " + (i % 7 == 0 ? "true" : "false") +
                ",\n        \"updateTime\": " + QByteArray::number(1500000000 + i % 3) + "\n    }" +
                (i + 1 < kEntries ? ",\n" : "\n");
    }
    return text + "}\n";
}

TEST(LargeMetaDataTest, AHundredThousandEntriesAreAllAnsweredRight)
{
    testsupport::TempDir folder;
    const QMap<QString, QVariantMap> read = readThrough(folder, largeMetaData());

    ASSERT_EQ(read.size(), kEntries);
    for (int i : {0, 1, 6, 7, 4243, 50000, 77777, kEntries - 1}) {
        const QVariantMap entry = read.value(photoName(i));
        EXPECT_EQ(entry.value(QStringLiteral("orientation")).toInt(), (i % 4) * 90) << i;
        EXPECT_EQ(entry.value(QStringLiteral("star")).toBool(), i % 7 == 0) << i;
        EXPECT_EQ(entry.value(QStringLiteral("updateTime")).toLongLong(), 1500000000 + i % 3) << i;
    }
}

TEST(LargeMetaDataTest, APhotoListingTakesItsStarAndAngleFromALargeFile)
{
    TestPhone phone;
    phone.writePhoto(photoName(49));
    QFile file(phone.path() + QLatin1Char('/') + ZVPhoneFolder::MetaDataFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(largeMetaData());
    file.close();

    ZVFileListMap library;
    bool arrived = false;
    phone.client().fetchPhotoLibraryWithCallback([&](const ZVFileListMap &result, const platform::Error &) {
        library = result;
        arrived = true;
    });
    ASSERT_TRUE(waitFor([&] { return arrived; }, 30000));

    const ZVFileList photos = library.value(QStringLiteral("photos"));
    ASSERT_EQ(photos.size(), 1);
    const auto photo = std::dynamic_pointer_cast<ZVVisualFile>(photos.first());
    ASSERT_TRUE(photo);
    EXPECT_TRUE(photo->starred()); // 49 is a multiple of 7
    EXPECT_EQ(photo->rotateAngle(), 90);
}

// The phone keeps what it parsed of metadata.json while the text stays the
// same: every rewrite is seen at the next listing, even one in place, of the
// same size, moments after the last (a file's status alone would not tell).
TEST(PhoneMetaDataCacheTest, EveryRewriteIsSeenAtTheNextListing)
{
    TestPhone phone;
    phone.writePhoto(photoName(3));
    const QString path = phone.path() + QLatin1Char('/') + ZVPhoneFolder::MetaDataFileName;
    const auto listedAngle = [&phone]() -> qint64 {
        ZVFileListMap library;
        bool arrived = false;
        phone.client().fetchPhotoLibraryWithCallback([&](const ZVFileListMap &result, const platform::Error &) {
            library = result;
            arrived = true;
        });
        if (!waitFor([&] { return arrived; }, 30000))
            return -1;
        const ZVFileList photos = library.value(QStringLiteral("photos"));
        const auto photo = photos.size() == 1 ? std::dynamic_pointer_cast<ZVVisualFile>(photos.first()) : nullptr;
        return photo ? photo->rotateAngle() : -2;
    };
    for (const int angle : {180, 270, 180, 270}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)); // in place: the same inode, the same size
        file.write("{\"" + photoName(3).toUtf8() + "\": {\"orientation\": " + QByteArray::number(angle) + "}}\n");
        file.close();
        EXPECT_EQ(listedAngle(), angle);
    }
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(listedAngle(), 0);
}

} // namespace
