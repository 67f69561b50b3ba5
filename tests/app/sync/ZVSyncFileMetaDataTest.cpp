// The photo metadata record: its defaults, the phone's JSON, the merge, the
// rotation step, equality, copies, and its stored form in a real SQLite file.

#include "sync/ZVSyncFileMetaData.h"
#include "sync/ZVSyncFileMetaDataRow.h"
#include "sync/ZVSyncFileNoneMetaData.h"

#include "ZVDBModelConvertor/ZVDBModelConvertor.h"
#include "platform/Clock.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Divides by 1000.0 so that the fraction stays: 1500 ms is 1.5 s. It matches a record's stamp
// exactly only while a FrozenClock is alive, as the clock could otherwise move on between the two
// readings.
double nowSeconds()
{
    return double(platform::Clock::currentMSecsSinceEpoch()) / 1000.0;
}

// Sets just the four values that equality compares. The related file fields, width, height and
// taken time keep their defaults unless a test sets them.
ZVSyncFileMetaDataPtr record(const QString &uniPath, qint64 starred, quint64 rotation, double updateTime)
{
    auto meta = std::make_shared<ZVSyncFileMetaData>();
    meta->setUniPath(uniPath);
    meta->setStarred(starred);
    meta->setRotation(rotation);
    meta->setUpdateTime(updateTime);
    return meta;
}

} // namespace

TEST(SyncMetaDataRecord, ANewRecordIsUnsetAndStampedNow)
{
    // Has to come before the record, because the constructor takes the time stamp.
    testsupport::FrozenClock clock;
    const ZVSyncFileMetaData meta;
    // -1 is a third state beside 0 and 1, "never set", and isStarred() must not take it for a star
    // merely because it is not zero.
    EXPECT_EQ(meta.starred(), -1);
    EXPECT_FALSE(meta.isStarred());
    EXPECT_EQ(meta.rotation(), ZVSyncFileMetaData::RotationUnset);
    EXPECT_DOUBLE_EQ(meta.updateTime(), nowSeconds());
    EXPECT_TRUE(meta.uniPath().isEmpty());
    EXPECT_EQ(meta.relatedFileSize(), 0);
    EXPECT_EQ(meta.takenTime(), 0);
    EXPECT_FALSE(meta.isNoneMetaData());
    EXPECT_TRUE(ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(QStringLiteral("/ROOT__DIR/a.jpg"))->isNoneMetaData());
}

// ---- The phone's JSON ----

struct ExtDataCase
{
    const char *name;
    const char *json;
    bool parsed;
    qint64 starred;
    quint64 rotation;
    std::optional<double> updateTime; // none: now, in whole seconds
};

class SyncMetaDataExtData : public ::testing::TestWithParam<ExtDataCase>
{
};

TEST_P(SyncMetaDataExtData, ReadsStarRotationAndSecondsAndIgnoresValuesOfTheWrongType)
{
    const ExtDataCase c = GetParam();
    testsupport::FrozenClock clock;
    const ZVSyncFileMetaDataPtr meta = ZVSyncFileMetaData::metaDataWithExtData(QString::fromUtf8(c.json));
    ASSERT_EQ(meta != nullptr, c.parsed);
    if (!meta)
        return;
    EXPECT_EQ(meta->starred(), c.starred);
    EXPECT_EQ(meta->rotation(), c.rotation);
    // The fallback time here is cut to whole seconds: a clock at 1700000000.75 gives 1700000000. A
    // newly made record keeps the fraction.
    EXPECT_DOUBLE_EQ(meta->updateTime(), c.updateTime.value_or(std::trunc(nowSeconds())));
    EXPECT_TRUE(meta->uniPath().isEmpty());
}

// Text that is no JSON object gives null, but an empty object is a valid record. Missing or
// unusable values become 0 for star and rotation, not the unset marks of a new record. Only true
// and 1 count as a star, so 2 and -1 give 0. An orientation of 90.5 is refused and not cut to 90,
// while an update time of 1700000000.75 is cut to 1700000000, and a negative one is replaced by
// the current time.
INSTANTIATE_TEST_SUITE_P(
    Table, SyncMetaDataExtData,
    ::testing::Values(
        ExtDataCase{"empty text", "", false, 0, 0, {}}, ExtDataCase{"not JSON", "star=1", false, 0, 0, {}},
        ExtDataCase{"a JSON array", "[1,2]", false, 0, 0, {}}, ExtDataCase{"an empty object", "{}", true, 0, 0, {}},
        ExtDataCase{"all three", R"({"star":true,"orientation":90,"updateTime":2500})", true, 1, 90, 2500.0},
        ExtDataCase{"star as a number", R"({"star":1,"orientation":270,"updateTime":1700000000})", true, 1, 270,
                    1700000000.0},
        ExtDataCase{"not starred", R"({"star":false})", true, 0, 0, {}},
        ExtDataCase{"unset star", R"({"star":-1})", true, 0, 0, {}},
        ExtDataCase{"star of another number", R"({"star":2})", true, 0, 0, {}},
        ExtDataCase{"wrong types", R"({"star":"yes","orientation":"90","updateTime":"soon"})", true, 0, 0, {}},
        ExtDataCase{"objects as values", R"({"star":{},"orientation":[90],"updateTime":null})", true, 0, 0, {}},
        ExtDataCase{"negative and fractional orientation", R"({"orientation":-90})", true, 0, 0, {}},
        ExtDataCase{"fractional orientation", R"({"orientation":90.5})", true, 0, 0, {}},
        ExtDataCase{"negative update time", R"({"updateTime":-5})", true, 0, 0, {}},
        ExtDataCase{"fractional update time", R"({"updateTime":1700000000.75})", true, 0, 0, 1700000000.0}),
    testsupport::CaseName());

// ---- Merge ----

struct MergeCase
{
    const char *name;
    qint64 starredA;
    quint64 rotationA;
    double timeA;
    qint64 starredB;
    quint64 rotationB;
    double timeB;
    qint64 starred;
    quint64 rotation;
    const char *winner; // "a", "b" or "" for a new record
};

class SyncMetaDataMerge : public ::testing::TestWithParam<MergeCase>
{
};

TEST_P(SyncMetaDataMerge, TheLaterChangeWinsAndEqualTimesCombine)
{
    const MergeCase c = GetParam();
    testsupport::FrozenClock clock;
    // The two paths differ only in the capital letter, and the sizes set below differ too, so the
    // merged record reveals which side it was taken from.
    const auto a = record(QStringLiteral("/ROOT__DIR/A.jpg"), c.starredA, c.rotationA, c.timeA);
    const auto b = record(QStringLiteral("/ROOT__DIR/B.jpg"), c.starredB, c.rotationB, c.timeB);
    a->setRelatedFileSize(11);
    b->setRelatedFileSize(22);
    const ZVSyncFileMetaDataPtr merged = ZVSyncFileMetaData::mergedMetaDataWithEitherOther(a, b);
    ASSERT_NE(merged, nullptr);
    // The result is a separate object in each case, so changing it later leaves both inputs as
    // they were.
    EXPECT_NE(merged, a);
    EXPECT_NE(merged, b);
    EXPECT_EQ(merged->starred(), c.starred);
    EXPECT_EQ(merged->rotation(), c.rotation);
    const std::string winner = c.winner;
    if (winner == "a") {
        EXPECT_TRUE(merged->isEqual(a.get()));
        // isEqual leaves the file size out, so it needs its own check to show that the winner's
        // related file fields are copied too.
        EXPECT_EQ(merged->relatedFileSize(), 11);
    } else if (winner == "b") {
        EXPECT_TRUE(merged->isEqual(b.get()));
        EXPECT_EQ(merged->relatedFileSize(), 22);
    } else {
        // A combined record takes its path from the first argument and the current time as its
        // stamp. It belongs to neither file, so the size stays at its default of 0.
        EXPECT_EQ(merged->uniPath(), a->uniPath());
        EXPECT_DOUBLE_EQ(merged->updateTime(), nowSeconds());
        EXPECT_EQ(merged->relatedFileSize(), 0);
    }
}

// The later record wins as a whole: in the first row a's missing star beats b's star because 200
// is later than 100. At equal times the star is 1 if either side has 1, otherwise 0, even when
// both are unset. Equal rotations are kept, so 9999 with 9999 stays unset, and different ones fall
// back to 0, as with 90 and 180.
INSTANTIATE_TEST_SUITE_P(Table, SyncMetaDataMerge,
                         ::testing::Values(MergeCase{"a later", 0, 90, 200, 1, 180, 100, 0, 90, "a"},
                                           MergeCase{"b later", 0, 90, 100, 1, 180, 200, 1, 180, "b"},
                                           MergeCase{"same time unset and star", -1, 90, 100, 1, 90, 100, 1, 90, ""},
                                           MergeCase{"same time rotations differ", 1, 90, 100, 0, 180, 100, 1, 0, ""},
                                           MergeCase{"same time both unset", -1, 9999, 100, -1, 9999, 100, 0, 9999, ""},
                                           MergeCase{"same time no star", 0, 0, 100, 0, 270, 100, 0, 0, ""}),
                         testsupport::CaseName());

TEST(SyncMetaDataRecord, MergingWithAMissingSideCopiesTheOther)
{
    const auto a = record(QStringLiteral("/ROOT__DIR/A.jpg"), 1, 90, 5);
    // The missing side is tried in both positions. A null argument is no error, and only two nulls
    // give null back.
    const ZVSyncFileMetaDataPtr fromA = ZVSyncFileMetaData::mergedMetaDataWithEitherOther(a, nullptr);
    const ZVSyncFileMetaDataPtr fromOther = ZVSyncFileMetaData::mergedMetaDataWithEitherOther(nullptr, a);
    ASSERT_NE(fromA, nullptr);
    ASSERT_NE(fromOther, nullptr);
    EXPECT_TRUE(fromA->isEqual(a.get()));
    EXPECT_TRUE(fromOther->isEqual(a.get()));
    EXPECT_EQ(ZVSyncFileMetaData::mergedMetaDataWithEitherOther(nullptr, nullptr), nullptr);
}

TEST(SyncMetaDataRecord, EachQuarterTurnLeadsToTheNextAndAnythingElseToUpright)
{
    // The step is a fixed table and not "add 90 modulo 360": 45 leads to 0 instead of 135, and 360
    // to 0 instead of 90. An unset rotation, 9999, also starts at 0.
    const std::pair<quint64, quint64> turns[] = {{0, 90},   {90, 180}, {180, 270}, {270, 0},
                                                 {9999, 0}, {45, 0},   {360, 0}};
    for (const auto &[from, to] : turns)
        EXPECT_EQ(ZVSyncFileMetaData::nextRotationForRotation(from), to) << from;
}

// ---- Equality and copies ----

TEST(SyncMetaDataRecord, EqualityComparesPathStarRotationAndWholeSecondsAndHashAgrees)
{
    // 100.2 and 100.9 fall into the same whole second, 100, so they count as equal. Equal records
    // must have equal hashes, or a hash container could hold both.
    const auto base = record(QStringLiteral("/ROOT__DIR/A.jpg"), 1, 90, 100.2);
    const auto sameSecond = record(QStringLiteral("/ROOT__DIR/A.jpg"), 1, 90, 100.9);
    EXPECT_TRUE(base->isEqual(base.get()));
    EXPECT_TRUE(base->isEqual(sameSecond.get()));
    EXPECT_EQ(base->hash(), sameSecond->hash());
    EXPECT_FALSE(base->isEqual(nullptr));
    // Paths are compared with case. Each of these lines changes one field and keeps the rest
    // equal, so a field dropped from the comparison makes its own line fail.
    EXPECT_FALSE(base->isEqual(record(QStringLiteral("/ROOT__DIR/a.jpg"), 1, 90, 100).get()));
    EXPECT_FALSE(base->isEqual(record(QStringLiteral("/ROOT__DIR/A.jpg"), 0, 90, 100).get()));
    EXPECT_FALSE(base->isEqual(record(QStringLiteral("/ROOT__DIR/A.jpg"), 1, 180, 100).get()));
    EXPECT_FALSE(base->isEqual(record(QStringLiteral("/ROOT__DIR/A.jpg"), 1, 90, 101).get()));
    // Times that are no number never make the hash undefined.
    const auto odd = record(QStringLiteral("/x"), -1, 9999, std::nan(""));
    EXPECT_EQ(odd->hash(), record(QStringLiteral("/x"), -1, 9999, std::nan(""))->hash());
}

TEST(SyncMetaDataRecord, ADeepCopyKeepsTheSyncedFieldsAndIsAlwaysAPlainRecord)
{
    // A marker is used as the source and every field gets a value other than its default, so a
    // field that is not copied can be told from one that is.
    auto marker = ZVSyncFileNoneMetaData::noneMetaDataWithUniPath(QStringLiteral("/SDCARD__DIR/DCIM/b.jpg"));
    marker->setStarred(1);
    marker->setRotation(180);
    marker->setUpdateTime(42.5);
    marker->setRelatedFileCreateTime(7);
    marker->setRelatedFileSize(99);
    marker->setRelatedFileChecksum(QStringLiteral("ABC"));
    marker->setRelatedFileDelTime(8);
    marker->setWidth(640);
    marker->setHeight(480);
    marker->setTakenTime(9);
    const ZVSyncFileMetaDataPtr copy = marker->deepCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isNoneMetaData());
    // The description names the class, which shows that the copy is a plain record and no longer
    // the marker type.
    EXPECT_TRUE(copy->description().startsWith(QStringLiteral("{class=ZVSyncFileMetaData,")));
    EXPECT_EQ(copy->uniPath(), marker->uniPath());
    EXPECT_EQ(copy->starred(), 1);
    EXPECT_EQ(copy->rotation(), 180u);
    EXPECT_DOUBLE_EQ(copy->updateTime(), 42.5);
    EXPECT_DOUBLE_EQ(copy->relatedFileCreateTime(), 7);
    EXPECT_EQ(copy->relatedFileSize(), 99);
    EXPECT_EQ(copy->relatedFileChecksum(), QStringLiteral("ABC"));
    // The deletion time, width, height and taken time are not carried over and hold their
    // defaults, although the marker had values for them.
    EXPECT_EQ(copy->relatedFileDelTime(), 0);
    EXPECT_EQ(copy->width(), 0);
    EXPECT_EQ(copy->height(), 0);
    EXPECT_EQ(copy->takenTime(), 0);
}

// ---- Stored form ----

TEST(SyncMetaDataRecord, StoresEveryFieldButTheThreeRelatedFileFieldsInATableNamedAfterIt)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("metaDatas.db"));
    {
        const std::unique_ptr<ZVDBModelConvertor> db = ZVDBModelConvertor::initWithDB(path);
        ASSERT_NE(db, nullptr);
        // The row class supplies the columns, yet the table is named ZVSyncFileMetaData, without
        // "Row", as the query at the end relies on.
        ASSERT_TRUE(db->zvdb_createTableWithModelClass(&ZVSyncFileMetaDataRow::staticMetaObject));
        // The apostrophe would break SQL text put together by hand, so it checks that the path is
        // passed as a bound value on both insert and select. The -1 and 9999 check that unset
        // marks survive storage.
        auto meta = record(QStringLiteral("/ROOT__DIR/DCIM/it's.jpg"), -1, 9999, 1700000000.25);
        meta->setRelatedFileDelTime(1700000100);
        meta->setWidth(4000);
        meta->setHeight(3000);
        meta->setTakenTime(-1);
        // These three are set so that their absence after reading back shows they were not stored,
        // rather than never having had a value.
        meta->setRelatedFileChecksum(QStringLiteral("NOT STORED"));
        meta->setRelatedFileSize(5);
        meta->setRelatedFileCreateTime(6);
        const ZVSyncFileMetaDataRowPtr inserted = ZVSyncFileMetaDataRow::rowWithRecord(*meta);
        ASSERT_TRUE(db->zvdb_insertModel(inserted.get()));
        // The insert fills in the identifier on the row object itself, which is then compared with
        // what the select returns.
        EXPECT_FALSE(inserted->local_uuid().isEmpty());

        const std::optional<ZVDBModelConvertor::ModelList> rows = db->zvdb_selectFromTableWhereOrderbyPageIndex(
            &ZVSyncFileMetaDataRow::staticMetaObject, {QStringLiteral("uniPath = ?"), {meta->uniPath()}}, {}, -1);
        ASSERT_TRUE(rows.has_value());
        ASSERT_EQ(rows->size(), 1);
        const auto row = std::dynamic_pointer_cast<ZVSyncFileMetaDataRow>(rows->first());
        ASSERT_NE(row, nullptr);
        const ZVSyncFileMetaDataPtr stored = row->record();
        EXPECT_EQ(stored->local_uuid(), inserted->local_uuid());
        EXPECT_EQ(stored->autoincrement_id(), inserted->autoincrement_id());
        EXPECT_TRUE(stored->isEqual(meta.get()));
        // isEqual looks at whole seconds only, so the stored fraction .25 needs this separate
        // check.
        EXPECT_DOUBLE_EQ(stored->updateTime(), 1700000000.25);
        EXPECT_EQ(stored->rotation(), ZVSyncFileMetaData::RotationUnset);
        EXPECT_EQ(stored->starred(), -1);
        EXPECT_DOUBLE_EQ(stored->relatedFileDelTime(), 1700000100);
        EXPECT_DOUBLE_EQ(stored->width(), 4000);
        EXPECT_DOUBLE_EQ(stored->height(), 3000);
        EXPECT_DOUBLE_EQ(stored->takenTime(), -1);
        EXPECT_TRUE(stored->relatedFileChecksum().isEmpty());
        EXPECT_EQ(stored->relatedFileSize(), 0);
        EXPECT_EQ(stored->relatedFileCreateTime(), 0);
    }
    // Opened only after the block above has ended and released the convertor, so the table is read
    // through a connection of its own, independent of the class under test.
    SQLite::Database sqlite(path.toStdString());
    SQLite::Statement columns(sqlite, "PRAGMA table_info(ZVSyncFileMetaData)");
    QStringList names;
    // In the result of table_info, column 0 is the position and column 1 the name.
    while (columns.executeStep())
        names << QString::fromStdString(columns.getColumn(1).getString());
    // Sorted because the order of the columns is not part of what is checked. The list holds the
    // eight stored fields and the two identifiers, and a new stored field has to be added to it.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("autoincrement_id"), QStringLiteral("height"),
                                  QStringLiteral("local_uuid"), QStringLiteral("relatedFileDelTime"),
                                  QStringLiteral("rotation"), QStringLiteral("starred"), QStringLiteral("takenTime"),
                                  QStringLiteral("uniPath"), QStringLiteral("updateTime"), QStringLiteral("width")}));
}
