// metadata.json, a phone's star and rotation per photo, is read as a stream:
// it answers exactly what a parse of the whole document answers, for files
// of any size and for broken ones. Changes go to its journal first: every
// reader sees them, a killed write loses nothing that was answered, and an
// edit from outside stands as written and is announced.

#include "PhoneTestSupport.h"
#include "support/CaseName.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVVisualFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// ---- the journal of changes ----

using Records = QMap<QString, QVariantMap>;

QString metaDataFile(const QString &folder)
{
    return folder + QLatin1Char('/') + ZVPhoneFolder::MetaDataFileName;
}

QString journalFile(const QString &folder)
{
    return folder + QLatin1Char('/') + ZVPhoneFolder::MetaDataJournalFileName;
}

// What metadata.json alone holds, without its journal.
Records fileAlone(const QString &folder)
{
    QFile file(metaDataFile(folder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ZVPhoneFolder::metaDataIn(&file);
}

QVariantMap star(bool starred, qint64 orientation)
{
    return {{QStringLiteral("star"), starred}, {QStringLiteral("orientation"), orientation}};
}

void appendBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(PhoneMetaDataJournalTest, ChangesMergeIntoTheRecordsEveryReaderSees)
{
    testsupport::TempDir folder;
    folder.writeFile(ZVPhoneFolder::MetaDataFileName,
                     R"({"a.jpg": {"star": true, "orientation": 90}, "b.jpg": {"star": false}})");
    ZVPhoneMetaData writer(folder.path());
    ASSERT_TRUE(writer.update(
        {{QStringLiteral("a.jpg"), {{QStringLiteral("orientation"), 180}}}, {QStringLiteral("c.jpg"), star(true, 270)}},
        {QStringLiteral("b.jpg")}));

    const Records expected{{QStringLiteral("a.jpg"), star(true, 180)}, {QStringLiteral("c.jpg"), star(true, 270)}};
    EXPECT_EQ(writer.read(), expected);
    EXPECT_EQ(ZVPhoneFolder(folder.path()).metaData(), expected) << "a reader that comes later";
}

// Past its size the journal is folded into metadata.json, which then holds
// every record by itself; later changes go to a new journal.
TEST(PhoneMetaDataJournalTest, AFoldedJournalLeavesEveryRecordInTheFile)
{
    testsupport::TempDir folder;
    ZVPhoneMetaData writer(folder.path());
    Records expected;
    const QString note(2000, QLatin1Char('n'));
    int batch = 0;
    for (; !QFileInfo::exists(metaDataFile(folder.path())) && batch < 1000; ++batch) {
        Records changes;
        for (int i = 0; i < 20; ++i) {
            QVariantMap entry = star(i % 2 == 0, (i % 4) * 90);
            entry.insert(QStringLiteral("note"), note);
            changes.insert(photoName(batch * 20 + i), entry);
        }
        ASSERT_TRUE(writer.update(changes, {}));
        expected.insert(changes);
    }
    ASSERT_TRUE(QFileInfo::exists(metaDataFile(folder.path()))) << "never folded";
    EXPECT_EQ(fileAlone(folder.path()), expected);
    EXPECT_FALSE(QFileInfo::exists(journalFile(folder.path())));

    ASSERT_TRUE(writer.update({{photoName(0), {{QStringLiteral("star"), false}}}}, {}));
    expected[photoName(0)].insert(QStringLiteral("star"), false);
    EXPECT_EQ(ZVPhoneFolder(folder.path()).metaData(), expected);
    EXPECT_EQ(writer.read(), expected);
}

// Two readers of one folder (two phone objects of one phone) writing in
// turn: each write lands, also right after the other folded the journal
// into metadata.json, and both see every record.
TEST(PhoneMetaDataJournalTest, TwoWritersOfOneFolderTakingTurnsLoseNothing)
{
    testsupport::TempDir folder;
    ZVPhoneMetaData first(folder.path());
    ZVPhoneMetaData second(folder.path());
    const QString note(20000, QLatin1Char('n'));
    Records expected;
    for (int i = 0; i < 60; ++i) {
        QVariantMap entry = star(i % 2 == 0, (i % 4) * 90);
        entry.insert(QStringLiteral("note"), note);
        ZVPhoneMetaData &writer = i % 2 == 0 ? first : second;
        ASSERT_TRUE(writer.update({{photoName(i), entry}}, {})) << i;
        expected.insert(photoName(i), entry);
    }
    ASSERT_TRUE(QFileInfo::exists(metaDataFile(folder.path()))) << "never folded";
    EXPECT_EQ(ZVPhoneFolder(folder.path()).metaData(), expected);
    EXPECT_EQ(first.read(), expected);
    EXPECT_EQ(second.read(), expected);
}

// A line a killed write cut short is never read, and the next write, even by
// a new reader of the folder, cuts it off instead of running on from it.
TEST(PhoneMetaDataJournalTest, ALineCutShortIsNeverReadAndTheNextWriteCutsItOff)
{
    testsupport::TempDir folder;
    ASSERT_TRUE(ZVPhoneMetaData(folder.path()).update({{QStringLiteral("a.jpg"), star(true, 90)}}, {}));
    appendBytes(journalFile(folder.path()), R"({"b.jpg":{"star":tr)");

    const Records before{{QStringLiteral("a.jpg"), star(true, 90)}};
    EXPECT_EQ(ZVPhoneFolder(folder.path()).metaData(), before);

    ASSERT_TRUE(ZVPhoneMetaData(folder.path()).update({{QStringLiteral("c.jpg"), star(false, 180)}}, {}));
    const Records after{{QStringLiteral("a.jpg"), star(true, 90)}, {QStringLiteral("c.jpg"), star(false, 180)}};
    EXPECT_EQ(ZVPhoneFolder(folder.path()).metaData(), after);
}

struct OutsideEditCase
{
    const char *name;
    bool inPlace; // rewritten where it stands, else replaced by a new file
};

class PhoneMetaDataOutsideEditTest : public ::testing::TestWithParam<OutsideEditCase>
{
};

// metadata.json written by anyone else (the user, a tool) holds what it
// says: the journal written before it is not laid over it, also not in the
// reader that wrote that journal, and later changes go on from it.
TEST_P(PhoneMetaDataOutsideEditTest, TheEditedFileStandsAsWritten)
{
    testsupport::TempDir folder;
    folder.writeFile(ZVPhoneFolder::MetaDataFileName, R"({"z.jpg": {"star": false, "orientation": 0}})");
    ZVPhoneMetaData writer(folder.path());
    ASSERT_TRUE(writer.update({{QStringLiteral("a.jpg"), star(true, 90)}}, {}));
    ASSERT_EQ(writer.read().size(), 2);

    const QByteArray edited = R"({"b.jpg": {"star": true, "orientation": 270}})";
    if (GetParam().inPlace) {
        QFile file(metaDataFile(folder.path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(edited), edited.size());
    } else {
        ASSERT_TRUE(ZVPhoneFolder::writeJson(metaDataFile(folder.path()), QJsonDocument::fromJson(edited).toVariant()));
    }
    const Records asWritten{{QStringLiteral("b.jpg"), star(true, 270)}};
    EXPECT_EQ(ZVPhoneFolder(folder.path()).metaData(), asWritten);
    EXPECT_EQ(writer.read(), asWritten);

    ASSERT_TRUE(writer.update({{QStringLiteral("c.jpg"), star(false, 0)}}, {}));
    Records later = asWritten;
    later.insert(QStringLiteral("c.jpg"), star(false, 0));
    EXPECT_EQ(ZVPhoneFolder(folder.path()).metaData(), later);
}

INSTANTIATE_TEST_SUITE_P(Edits, PhoneMetaDataOutsideEditTest,
                         ::testing::Values(OutsideEditCase{"InPlace", true}, OutsideEditCase{"Replaced", false}),
                         testsupport::CaseName());

// A writer killed at any moment, mid-line or mid-fold, loses no change it
// answered, and leaves nothing that is read as something else.
TEST(PhoneMetaDataJournalTest, AKilledWriterLosesNoAnsweredChange)
{
    testsupport::TempDir folder;
    int answers[2];
    ASSERT_EQ(::pipe(answers), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(answers[0]);
        ZVPhoneMetaData writer(folder.path());
        const QString note(3000, QLatin1Char('n'));
        for (qint32 i = 0;; ++i) {
            QVariantMap entry = star(i % 2 == 0, (i % 4) * 90);
            entry.insert(QStringLiteral("note"), note);
            if (!writer.update({{photoName(i), entry}}, {}) || ::write(answers[1], &i, sizeof i) != ssize_t(sizeof i))
                ::_exit(1);
        }
    }
    ::close(answers[1]);
    // Past the first fold (256 KiB of lines), then killed wherever it is.
    qint32 answered = -1;
    while (answered < 150 && ::read(answers[0], &answered, sizeof answered) == ssize_t(sizeof answered)) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(answers[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
    ASSERT_GE(answered, 150);

    const Records read = ZVPhoneFolder(folder.path()).metaData();
    ASSERT_GE(read.size(), answered + 1);
    for (const auto &[key, entry] : read.asKeyValueRange()) {
        const int i = key.mid(key.indexOf(QLatin1Char('_')) + 1, 6).toInt();
        EXPECT_EQ(key, photoName(i));
        EXPECT_EQ(entry.value(QStringLiteral("star")).toBool(), i % 2 == 0) << i;
        EXPECT_EQ(entry.value(QStringLiteral("orientation")).toInt(), (i % 4) * 90) << i;
        EXPECT_EQ(entry.value(QStringLiteral("note")).toString().size(), 3000) << i;
    }
    for (int i = 0; i <= answered; ++i)
        EXPECT_TRUE(read.contains(photoName(i))) << i;

    ZVPhoneMetaData next(folder.path());
    ASSERT_TRUE(next.update({{QStringLiteral("after.jpg"), star(true, 90)}}, {}));
    EXPECT_EQ(ZVPhoneFolder(folder.path()).metaData().value(QStringLiteral("after.jpg")), star(true, 90));
}

// ---- what the phone announces ----

// Collects the metadata changes a phone announces, from any thread.
class Announced
{
public:
    explicit Announced(ZVSimulatedPhone &phone) : m_phone(phone)
    {
        m_token = phone.addChangeListener([this](const ZVTransportChanges &changes) {
            QMutexLocker lock(&m_mutex);
            for (const ZVTransportChange &change : changes)
                if (change.kind == ZVTransportChange::MetaDataModified)
                    m_paths.append(change.path);
        });
    }
    ~Announced() { m_phone.removeChangeListener(m_token); }
    int count(const QString &path) const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_paths.count(path));
    }

private:
    ZVSimulatedPhone &m_phone;
    int m_token = 0;
    mutable QMutex m_mutex;
    QStringList m_paths;
};

// Each photo whose record the phone wrote is announced once, also across
// the journal's fold into metadata.json.
TEST(PhoneMetaDataAnnounceTest, EveryWrittenRecordIsAnnouncedOnce)
{
    TestPhone phone;
    Announced announced(*phone.transport());
    constexpr int kWrites = 60; // past one fold: 60 × 8 KB
    const QString note(8000, QLatin1Char('n'));
    for (int i = 0; i < kWrites; ++i) {
        platform::Error error;
        QVariantMap entry = star(true, 90);
        entry.insert(QStringLiteral("note"), note);
        ASSERT_TRUE(phone.transport()->updateMetaData({{TestPhone::phonePath(photoName(i)), entry}}, &error))
            << error.description().toStdString();
    }
    ASSERT_TRUE(QFileInfo::exists(metaDataFile(phone.path()))) << "never folded";
    const QString last = TestPhone::phonePath(photoName(kWrites - 1));
    ASSERT_TRUE(waitFor([&] { return announced.count(last) > 0; }));
    for (int i = 0; i < kWrites; ++i)
        EXPECT_EQ(announced.count(TestPhone::phonePath(photoName(i))), 1) << i;
}

// An edit of metadata.json from outside announces the records it changed,
// and only those.
TEST(PhoneMetaDataAnnounceTest, AnEditFromOutsideAnnouncesWhatItChanged)
{
    TestPhone phone;
    Announced announced(*phone.transport());
    const QString a = TestPhone::phonePath(QStringLiteral("DCIM/Camera/a.jpg"));
    const QString b = TestPhone::phonePath(QStringLiteral("DCIM/Camera/b.jpg"));
    platform::Error error;
    ASSERT_TRUE(phone.transport()->updateMetaData({{a, star(true, 90)}}, &error));
    ASSERT_TRUE(waitFor([&] { return announced.count(a) == 1; }));

    ASSERT_TRUE(ZVPhoneFolder::writeJson(metaDataFile(phone.path()),
                                         QVariantMap{{QStringLiteral("DCIM/Camera/a.jpg"), star(true, 90)},
                                                     {QStringLiteral("DCIM/Camera/b.jpg"), star(false, 180)}}));
    ASSERT_TRUE(waitFor([&] { return announced.count(b) == 1; }));
    EXPECT_EQ(announced.count(a), 1) << "unchanged, not announced again";
}

} // namespace
