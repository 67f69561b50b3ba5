// Writing records into their tables and reading them back, on real files.

#include "ZVDBModelConvertor/ZVDBModelConvertor.h"
#include "component/ZVDBModelConvertor/StorageTestRecords.h"
#include "support/CaseName.h"
#include "support/ChildTest.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace {

// The fixture opens a mapper on a database in a temporary directory and creates the table of
// StorageAllTypesRecord; its tests then insert, update, delete and select through that mapper and
// check the outcome as records or with SQL of their own. An insert leaves a local_uuid in the
// record, and later calls use it to find the row again. A class needs its table before its records
// can be stored, so other record classes get theirs inside the test that uses them. The child
// process, reopen and thread tests do without the fixture because they need a second process, a
// second mapper or a file of their own. AllTypes is passed where a call takes the class at run
// time; the template calls name the class instead.
const QMetaObject *const AllTypes = &StorageAllTypesRecord::staticMetaObject;

// GoogleTest builds a new fixture object for each test, so every test starts with an empty table
// and no rows left by another.
class ConvertorRecordTest : public ::testing::Test
{
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so the tests can use convertor
    // without checking it for null.
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("records.db"));
        convertor = ZVDBModelConvertor::initWithDB(path);
        ASSERT_NE(convertor, nullptr);
        ASSERT_TRUE(convertor->zvdb_createTableWithModelClass(AllTypes));
    }

    // One value of the stored row, read with SQL of its own: typeof and text.
    QPair<QString, QVariant> rawColumn(const QString &localUuid, const QString &column)
    {
        QPair<QString, QVariant> result;
        // A column name cannot be bound as a parameter, so it is put into the text, and arg
        // replaces both places marked %1. The identity is a value and is bound to the question
        // mark.
        convertor->executeSQLActionTypeWithBlock(
            QStringLiteral("select typeof(%1), %1 from StorageAllTypesRecord where local_uuid = ?").arg(column), 0,
            [&](bool ok, ZVDBResultSet *rows, const QString &) {
                // If the statement fails or finds no row, result keeps an empty string and an
                // invalid QVariant, so a comparison with a type name such as "text" fails instead
                // of passing by accident.
                if (ok && rows->next())
                    result = {rows->value(0).toString(), rows->value(1)};
            },
            {localUuid});
        return result;
    }

    // Sets nothing but the title, so the record has no identity until an insert gives it one. It
    // is a shared pointer because the batch calls take lists of them.
    std::shared_ptr<StorageAllTypesRecord> titled(const QString &title)
    {
        auto record = std::make_shared<StorageAllTypesRecord>();
        record->title = title;
        return record;
    }

    // Members are destroyed in reverse order, so the mapper goes before the directory that holds
    // its file. Keep dir declared first.
    testsupport::TempDir dir;
    QString path;
    std::unique_ptr<ZVDBModelConvertor> convertor;
};

// ---- round trips of every property type ----

struct RoundTrip
{
    const char *label;
    // Serves both as the property key on the record and as the column name in rawColumn.
    const char *property;
    QVariant value;
    const char *storedAs; // SQLite's typeof of the stored value
};

void PrintTo(const RoundTrip &c, std::ostream *os)
{
    *os << c.label;
}

// The fixture derives from plain Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ConvertorRoundTripTest : public ConvertorRecordTest, public ::testing::WithParamInterface<RoundTrip>
{
};

TEST_P(ConvertorRoundTripTest, ValueReadsBackUnchanged)
{
    const RoundTrip &c = GetParam();
    const QString property = QLatin1String(c.property);
    StorageAllTypesRecord record;
    record.setValueForKey(c.value, property);
    // The expected value is what the record reports after the assignment, not c.value, since the
    // two may differ in type: the row for shortValue supplies an int.
    const QVariant written = record.valueForKey(property);
    ASSERT_TRUE(written.isValid());
    ASSERT_TRUE(convertor->zvdb_insertModel(&record));

    // The round trip alone would not show a value kept in the wrong storage class, so SQLite is
    // asked for it directly.
    EXPECT_EQ(rawColumn(record.local_uuid(), property).first, QLatin1String(c.storedAs));
    const auto back = convertor->selectModelWithLocalUUID<StorageAllTypesRecord>(record.local_uuid());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->valueForKey(property), written) << back->valueForKey(property).toString().toStdString();
    // QVariant can treat numbers of different types as equal, for instance an int 7 and a qint64
    // 7, so the type is compared separately.
    EXPECT_EQ(back->valueForKey(property).metaType(), written.metaType());
    // Compares the whole record, so a column that disturbs its neighbours is noticed too.
    EXPECT_EQ(back->toDictionary(), record.toDictionary());
}

// The sum is 0.30000000000000004 as a double; written with 15 digits it would come back as 0.3, a
// different value.
const double kSum = 0.1 + 0.2; // needs 17 digits to read back

// The optional properties end up as text even when they hold numbers. A date is stored in seconds:
// 1700000000000 ms is a whole number and becomes an integer, 1700000000123 ms has a fraction and
// becomes a real, and -86400500 ms becomes -86400.5. The payload is given its length of 4 because
// the constructor would otherwise stop at the first zero byte and yield an empty array. The uint64
// value lies above the largest signed 64-bit integer, the widest integer SQLite stores, and still
// has to come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    EveryPropertyType, ConvertorRoundTripTest,
    ::testing::Values(
        RoundTrip{"text", "title", QStringLiteral("Grüße 'quoted' \"double\" ; -- 写"), "text"},
        RoundTrip{"empty_text", "title", QString(QLatin1String("")), "text"},
        RoundTrip{"number_integer", "count", qint64(12), "text"},
        RoundTrip{"number_negative_large", "count", std::numeric_limits<qint64>::min(), "text"},
        RoundTrip{"number_double", "ratio", kSum, "text"}, RoundTrip{"number_whole_double", "ratio", 12.0, "text"},
        RoundTrip{"number_int", "smallCount", -7, "text"}, RoundTrip{"number_bool", "flag", true, "text"},
        RoundTrip{"data_with_zero_bytes", "payload", QByteArray("\x00\xff\x00z", 4), "blob"},
        RoundTrip{"empty_data", "payload", QByteArray(""), "blob"},
        RoundTrip{"date_whole_seconds", "modified", QDateTime::fromMSecsSinceEpoch(1700000000000), "integer"},
        RoundTrip{"date_milliseconds", "modified", QDateTime::fromMSecsSinceEpoch(1700000000123), "real"},
        RoundTrip{"date_before_1970", "modified", QDateTime::fromMSecsSinceEpoch(-86400500), "real"},
        RoundTrip{"bool", "starred", true, "integer"}, RoundTrip{"char", "grade", -100, "integer"},
        RoundTrip{"short", "shortValue", -32768, "integer"}, RoundTrip{"ushort", "ushortValue", 65535, "integer"},
        RoundTrip{"int", "intValue", std::numeric_limits<int>::min(), "integer"},
        RoundTrip{"uint", "uintValue", 4000000000u, "integer"}, RoundTrip{"long", "longValue", -5, "integer"},
        RoundTrip{"int64", "int64Value", std::numeric_limits<qint64>::max(), "integer"},
        RoundTrip{"uint64_above_int64", "uint64Value", std::numeric_limits<quint64>::max() - 1, "integer"},
        RoundTrip{"float", "floatValue", 0.1f, "real"}, RoundTrip{"double", "doubleValue", kSum, "real"}),
    testsupport::CaseName());

// Texts are stored as the UTF-8 bytes QString::toUtf8 gives, whatever was
// written before them in the same batch: a long text, then shorter ones,
// broken surrogate pairs included.
TEST_F(ConvertorRecordTest, TextsAreStoredAsTheirUtf8BytesOneAfterAnother)
{
    const QList<QString> texts = {
        QString(5000, QLatin1Char('x')) + QStringLiteral("写"),
        QStringLiteral("ab"),
        QString(),
        QStringLiteral("Grüße 写 😀"),
        QStringLiteral("end with a lone high surrogate ") + QChar(0xD83D),
        QChar(0xDE00) + QStringLiteral(" a lone low surrogate first"),
        QStringLiteral("z"),
    };
    // The null text is swapped for an empty, non-null one so that its row holds an empty text
    // instead of NULL. It follows "ab", so bytes left over from an earlier text would show up in
    // it.
    QList<std::shared_ptr<StorageAllTypesRecord>> batch;
    for (const QString &text : texts)
        batch << titled(text.isNull() ? QString(QLatin1String("")) : text);
    ASSERT_TRUE(convertor->zvdb_batchInsertModels(batch));
    for (const auto &record : batch) {
        QByteArray stored;
        // hex() gives the stored bytes themselves. Reading the title as a QString would decode
        // them first and could hide a difference, above all for the broken surrogates.
        convertor->executeSQLActionTypeWithBlock(
            QStringLiteral("select hex(title) from StorageAllTypesRecord where local_uuid = ?"), 0,
            [&](bool ok, ZVDBResultSet *rows, const QString &) {
                if (ok && rows->next())
                    stored = rows->value(0).toString().toLatin1();
            },
            {record->local_uuid()});
        // SQLite's hex() writes capital letters and toHex small ones, hence toUpper. left(40)
        // keeps the 5000-character text out of the failure message.
        EXPECT_EQ(stored, record->title.toUtf8().toHex().toUpper()) << record->title.left(40).toStdString();
    }
}

TEST_F(ConvertorRecordTest, DatesAreStoredAsSecondsSince1970AndDataAsBytes)
{
    StorageAllTypesRecord record;
    record.modified = QDateTime::fromMSecsSinceEpoch(1500);
    record.payload = QByteArray("\x01\x02", 2);
    ASSERT_TRUE(convertor->zvdb_insertModel(&record));
    // 1500 ms is 1.5 seconds, which a double holds exactly, so a plain equality check is enough.
    EXPECT_EQ(rawColumn(record.local_uuid(), QStringLiteral("modified")).second, QVariant(1.5));
    EXPECT_EQ(rawColumn(record.local_uuid(), QStringLiteral("payload")).second, QVariant(QByteArray("\x01\x02", 2)));
}

TEST_F(ConvertorRecordTest, AbsentValuesStayAbsentAndPlainValuesZero)
{
    StorageAllTypesRecord record;
    ASSERT_TRUE(convertor->zvdb_insertModel(&record));
    // A null QString is stored as NULL, whereas the empty_text case above is stored as text. The
    // two must stay apart, which is why the checks below use isNull and not isEmpty.
    EXPECT_EQ(rawColumn(record.local_uuid(), QStringLiteral("title")).first, QStringLiteral("null"));
    const auto back = convertor->selectModelWithLocalUUID<StorageAllTypesRecord>(record.local_uuid());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->title.isNull());
    EXPECT_FALSE(back->count.has_value());
    EXPECT_TRUE(back->payload.isNull());
    EXPECT_FALSE(back->modified.isValid());
    // A plain int has no absent state, so it reads as 0 where the optional count reads as having
    // no value.
    EXPECT_EQ(back->intValue, 0);
}

TEST_F(ConvertorRecordTest, NumbersInTextColumnsAreReadInTheCLocale)
{
    const QLocale previous;
    // German writes a decimal comma, so a conversion that followed the locale would store "1,5" or
    // fail to read "2.25" as intended.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // where installed; the default locale above always is
    StorageAllTypesRecord record;
    record.ratio = 1.5;
    ASSERT_TRUE(convertor->zvdb_insertModel(&record));
    EXPECT_EQ(rawColumn(record.local_uuid(), QStringLiteral("ratio")).second, QVariant(QStringLiteral("1.5")));
    // Text written by other code in the same form reads the same way.
    ASSERT_TRUE(convertor->executeSQLs(QStringLiteral(
        "insert into StorageAllTypesRecord (local_uuid, ratio, count) values ('OTHER', '2.25', ' 1000 ')")));
    const auto back = convertor->selectModelWithLocalUUID<StorageAllTypesRecord>(record.local_uuid());
    const auto other = convertor->selectModelWithLocalUUID<StorageAllTypesRecord>(QStringLiteral("OTHER"));
    // Both locales are reset before the null checks, because a failing ASSERT_NE returns at once
    // and would leave German settings to the tests that follow.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(previous);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(back->ratio, std::optional<double>(1.5));
    EXPECT_EQ(other->ratio, std::optional<double>(2.25));
    // The stored text is ' 1000 ' with a blank on each side, and the blanks do not keep it from
    // being read as a number.
    EXPECT_EQ(other->count, std::optional<qint64>(1000));
}

TEST_F(ConvertorRecordTest, TextThatIsNoNumberReadsAsNoNumber)
{
    ASSERT_TRUE(convertor->executeSQLs(
        QStringLiteral("insert into StorageAllTypesRecord (local_uuid, count) values ('X', 'twelve')")));
    const auto back = convertor->selectModelWithLocalUUID<StorageAllTypesRecord>(QStringLiteral("X"));
    ASSERT_NE(back, nullptr);
    // The optional stays empty, so unreadable text cannot be mistaken for a stored 0.
    EXPECT_FALSE(back->count.has_value());
}

// ---- insert ----

TEST_F(ConvertorRecordTest, InsertGivesIdentityAndRowId)
{
    StorageAllTypesRecord record;
    ASSERT_TRUE(convertor->zvdb_insertModel(&record));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(record.local_uuid())
                    .hasMatch())
        << record.local_uuid().toStdString();
    // Row ids start at 1, so 0 can stand for a record that has not been stored.
    const qint64 firstId = record.autoincrement_id();
    EXPECT_GT(firstId, 0);
    // Inserting again keeps the identity and adds a second row.
    const QString identity = record.local_uuid();
    // local_uuid is not unique in the table: a repeated insert adds a row and does not replace the
    // first. Changing a stored record takes an update.
    ASSERT_TRUE(convertor->zvdb_insertModel(&record));
    EXPECT_EQ(record.local_uuid(), identity);
    EXPECT_GT(record.autoincrement_id(), firstId);
    EXPECT_EQ(convertor->rowCountOfTableWithCondition(AllTypes, {QStringLiteral("local_uuid = ?"), {identity}}), 2);
}

// A single insert creates an identity only for a record that has none. The batch insert differs
// and replaces the caller's identity, as its own test shows.
TEST_F(ConvertorRecordTest, InsertKeepsACallerIdentity)
{
    StorageAllTypesRecord record;
    record.setLocal_uuid(QStringLiteral("mine"));
    ASSERT_TRUE(convertor->zvdb_insertModel(&record));
    EXPECT_EQ(record.local_uuid(), QStringLiteral("mine"));
}

TEST_F(ConvertorRecordTest, FailingInsertLeavesTheRowIdAlone)
{
    StorageListRecord listRecord; // its list has a value but no column
    // Creating the table succeeds although one property has no column, so the failure below comes
    // from the value in the list and not from a missing table.
    ASSERT_TRUE(convertor->zvdb_createTableWithModelClass(&StorageListRecord::staticMetaObject));
    listRecord.items = {1, 2};
    EXPECT_FALSE(convertor->zvdb_insertModel(&listRecord));
    EXPECT_EQ(listRecord.autoincrement_id(), 0);
    EXPECT_FALSE(convertor->zvdb_insertModel(nullptr));
    // The table of this class is not created in this test, so the insert has nowhere to go.
    StorageEmptyRecord noTable;
    EXPECT_FALSE(convertor->zvdb_insertModel(&noTable));
}

// ---- batch insert ----

TEST_F(ConvertorRecordTest, BatchInsertStoresAllUnderNewIdentities)
{
    QList<std::shared_ptr<StorageAllTypesRecord>> records{titled(QStringLiteral("a")), titled(QStringLiteral("b")),
                                                          titled(QStringLiteral("c"))};
    // Set so that the replacement can be seen: after the batch the identity is a generated one of
    // 36 characters, 32 hex digits and 4 hyphens.
    records[0]->setLocal_uuid(QStringLiteral("callers"));
    ASSERT_TRUE(convertor->zvdb_batchInsertModels(records));
    EXPECT_NE(records[0]->local_uuid(), QStringLiteral("callers"));
    EXPECT_EQ(records[0]->local_uuid().size(), 36);
    // Row ids rise in list order, so sorting by autoincrement_id gives back the order of the
    // batch.
    EXPECT_LT(records[0]->autoincrement_id(), records[1]->autoincrement_id());
    EXPECT_LT(records[1]->autoincrement_id(), records[2]->autoincrement_id());
    EXPECT_EQ(convertor->rowCountOfTableWithCondition(AllTypes), 3);
    // An empty list is answered with false, so a caller must not take false to mean that a row was
    // refused.
    EXPECT_FALSE(convertor->zvdb_batchInsertModels(ZVDBModelConvertor::ModelList{}));
}

TEST_F(ConvertorRecordTest, BatchWithAFailingRowStoresNothing)
{
    // The database itself refuses the second record.
    ASSERT_TRUE(convertor->executeSQLs(
        QStringLiteral("create trigger refuse before insert on StorageAllTypesRecord when new.title = 'bad' "
                       "begin select raise(abort, 'refused'); end")));
    // The order covers three situations: the first record is already inserted when the second
    // fails, and the third is not reached. The row of the first therefore has to be undone.
    QList<std::shared_ptr<StorageAllTypesRecord>> records{titled(QStringLiteral("good")), titled(QStringLiteral("bad")),
                                                          titled(QStringLiteral("never"))};
    // A batch hands out new identities, so a known one is set here to check below that a failed
    // batch gives it back.
    records[0]->setLocal_uuid(QStringLiteral("first-before"));
    EXPECT_FALSE(convertor->zvdb_batchInsertModels(records));
    EXPECT_EQ(convertor->rowCountOfTableWithCondition(AllTypes), 0);
    // No record claims a row that does not exist.
    for (const auto &record : records)
        EXPECT_EQ(record->autoincrement_id(), 0);
    EXPECT_EQ(records[0]->local_uuid(), QStringLiteral("first-before"));
    EXPECT_TRUE(records[2]->local_uuid().isNull()); // never handled
    // The mapper stays usable.
    EXPECT_TRUE(convertor->zvdb_batchInsertModels(QList{titled(QStringLiteral("later"))}));
    // Counts only the later record, so nothing of the failed batch was committed along with it.
    EXPECT_EQ(convertor->rowCountOfTableWithCondition(AllTypes), 1);
}

TEST_F(ConvertorRecordTest, BatchMayMixRecordClasses)
{
    ASSERT_TRUE(convertor->zvdb_createTableWithModelClass(&StorageEmptyRecord::staticMetaObject));
    // ModelList holds different record classes side by side, and each record goes to the table of
    // its own class.
    ZVDBModelConvertor::ModelList mixed{titled(QStringLiteral("x")), std::make_shared<StorageEmptyRecord>()};
    ASSERT_TRUE(convertor->zvdb_batchInsertModels(mixed));
    EXPECT_EQ(convertor->rowCountOfTableWithCondition(&StorageEmptyRecord::staticMetaObject), 1);
    // A record whose table is missing undoes the whole batch.
    ZVDBModelConvertor::ModelList broken{titled(QStringLiteral("y")), std::make_shared<StorageListRecord>()};
    // The table for StorageListRecord does not exist in this test, so the second record fails
    // after "y" went in. The count of 1 below is "x" from the first batch, which stays.
    EXPECT_FALSE(convertor->zvdb_batchInsertModels(broken));
    EXPECT_EQ(convertor->rowCountOfTableWithCondition(AllTypes), 1);
}

// ---- update ----

TEST_F(ConvertorRecordTest, UpdateSkipsAbsentValues)
{
    StorageAllTypesRecord stored;
    stored.title = QStringLiteral("original");
    stored.count = 3;
    stored.payload = QByteArray("keep");
    ASSERT_TRUE(convertor->zvdb_insertModel(&stored));

    StorageAllTypesRecord change; // only what it holds is written
    // The identity is what ties change to the stored row; without it the update would have no row
    // to address.
    change.setLocal_uuid(stored.local_uuid());
    change.count = 7;
    ASSERT_TRUE(convertor->zvdb_updateModel(&change));
    const auto back = convertor->selectModelWithLocalUUID<StorageAllTypesRecord>(stored.local_uuid());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->title, QStringLiteral("original"));
    EXPECT_EQ(back->payload, QByteArray("keep"));
    EXPECT_EQ(back->count, std::optional<qint64>(7));
    // change itself carries row id 0, and the stored row keeps its number all the same.
    EXPECT_EQ(back->autoincrement_id(), stored.autoincrement_id());
}

TEST_F(ConvertorRecordTest, UpdateWithKeysWritesOnlyThose)
{
    StorageAllTypesRecord stored;
    stored.title = QStringLiteral("a");
    stored.intValue = 1;
    ASSERT_TRUE(convertor->zvdb_insertModel(&stored));
    // Both properties change in memory but just intValue is named, so the title in the table has
    // to remain "a".
    stored.title = QStringLiteral("b");
    stored.intValue = 2;
    ASSERT_TRUE(convertor->zvdb_updateModelWithKeys(&stored, {QStringLiteral("intValue")}));
    const auto back = convertor->selectModelWithLocalUUID<StorageAllTypesRecord>(stored.local_uuid());
    EXPECT_EQ(back->title, QStringLiteral("a"));
    EXPECT_EQ(back->intValue, 2);
    // Nothing to set, no identity: nothing is written.
    EXPECT_FALSE(convertor->zvdb_updateModelWithKeys(&stored, {QStringLiteral("local_uuid")}));
    StorageAllTypesRecord anonymous;
    anonymous.title = QStringLiteral("z");
    EXPECT_FALSE(convertor->zvdb_updateModel(&anonymous));
}

TEST_F(ConvertorRecordTest, BatchUpdateIsAllOrNothing)
{
    QList<std::shared_ptr<StorageAllTypesRecord>> records{titled(QStringLiteral("a")), titled(QStringLiteral("b"))};
    ASSERT_TRUE(convertor->zvdb_batchInsertModels(records));
    records[0]->title = QStringLiteral("A");
    records[1]->title = QStringLiteral("B");
    // Stands in the middle so that records[0] comes before the failure. Its title "A" must then be
    // undone, which the check for "a" confirms.
    auto stranger = titled(QStringLiteral("no identity"));
    EXPECT_FALSE(convertor->zvdb_batchUpdateModels({records[0], stranger, records[1]}));
    EXPECT_EQ(convertor->selectModelWithLocalUUID<StorageAllTypesRecord>(records[0]->local_uuid())->title,
              QStringLiteral("a"));
    EXPECT_TRUE(convertor->zvdb_batchUpdateModels({records[0], records[1]}));
    EXPECT_EQ(convertor->selectModelWithLocalUUID<StorageAllTypesRecord>(records[1]->local_uuid())->title,
              QStringLiteral("B"));
}

TEST_F(ConvertorRecordTest, UpdateByAnotherColumnOnlyForVKModel)
{
    ASSERT_TRUE(convertor->zvdb_createTableWithModelClass(&VKModel::staticMetaObject));
    VKModel vk;
    vk.vkey = QStringLiteral("k1");
    vk.text = QStringLiteral("old");
    ASSERT_TRUE(convertor->zvdb_insertModel(&vk));
    // Has no local_uuid of its own; the row is found through vkey = 'k1' instead.
    VKModel change;
    change.text = QStringLiteral("new");
    EXPECT_TRUE(
        convertor->zvdb_updateModelWithColumnNameColumnValue(&change, QStringLiteral("vkey"), QStringLiteral("k1")));
    // Looked up with the identity from the insert, which shows that the update did not overwrite
    // it with the empty one in change.
    EXPECT_EQ(convertor->selectModelWithLocalUUID<VKModel>(vk.local_uuid())->text, QStringLiteral("new"));
    // The column name becomes part of the statement and cannot be bound. This text would turn the
    // condition into one that holds for each row with a key, so a name of this form is refused.
    EXPECT_FALSE(convertor->zvdb_updateModelWithColumnNameColumnValue(&change, QStringLiteral("vkey = vkey; --"),
                                                                      QStringLiteral("k1")));
    // The title column exists and the value would match, so it is the class alone that makes the
    // call fail.
    StorageAllTypesRecord other;
    other.title = QStringLiteral("t");
    EXPECT_FALSE(
        convertor->zvdb_updateModelWithColumnNameColumnValue(&other, QStringLiteral("title"), QStringLiteral("t")));
}

// ---- delete ----

TEST_F(ConvertorRecordTest, DeletesByIdentityAndCondition)
{
    // Four rows for four ways to delete: "a" goes by record, "b" by list, "c" by condition, and
    // "d" is left for the call without a condition.
    QList<std::shared_ptr<StorageAllTypesRecord>> records{titled(QStringLiteral("a")), titled(QStringLiteral("b")),
                                                          titled(QStringLiteral("c")), titled(QStringLiteral("d"))};
    ASSERT_TRUE(convertor->zvdb_batchInsertModels(records));
    EXPECT_TRUE(convertor->zvdb_deleteModel(records[0].get()));
    EXPECT_EQ(convertor->selectModelWithLocalUUID<StorageAllTypesRecord>(records[0]->local_uuid()), nullptr);
    EXPECT_TRUE(convertor->zvdb_deleteModel(records[0].get())); // no row left: still a successful statement
    StorageAllTypesRecord anonymous;
    // Without an identity the call is refused, unlike the repeated delete above, whose statement
    // runs and merely finds nothing.
    EXPECT_FALSE(convertor->zvdb_deleteModel(&anonymous));

    EXPECT_TRUE(convertor->zvdb_deleteModels({records[1]}));
    EXPECT_TRUE(convertor->zvdb_deleteFromTableWhere(AllTypes, {QStringLiteral("title = ?"), {QStringLiteral("c")}}));
    EXPECT_EQ(convertor->rowCountOfTableWithCondition(AllTypes), 1);
    // Leaving out the condition empties the whole table, so a caller must not pass an empty
    // condition expecting nothing to happen.
    EXPECT_TRUE(convertor->zvdb_deleteFromTableWhere(AllTypes));
    EXPECT_EQ(convertor->rowCountOfTableWithCondition(AllTypes), 0);
}

// ---- select ----

TEST_F(ConvertorRecordTest, SelectByIdentityIgnoresLetterCaseButNotWildcards)
{
    StorageAllTypesRecord record;
    record.title = QStringLiteral("found");
    ASSERT_TRUE(convertor->zvdb_insertModel(&record));
    ASSERT_TRUE(convertor->zvdb_insertModel(titled(QStringLiteral("other")).get()));
    // Generated identities are in capitals, so the lower-case form tests the comparison itself.
    const auto lower = convertor->selectModelWithLocalUUID<StorageAllTypesRecord>(record.local_uuid().toLower());
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->title, QStringLiteral("found"));
    EXPECT_EQ(lower->autoincrement_id(), record.autoincrement_id());
    EXPECT_EQ(convertor->zvdb_selectFromTableWithLocalUUID(AllTypes, QStringLiteral("%")), nullptr);
    // With LIKE, eight underscores, a hyphen and a percent sign would match every generated
    // identity. A null result shows that these signs count as ordinary characters.
    EXPECT_EQ(convertor->zvdb_selectFromTableWithLocalUUID(AllTypes, QStringLiteral("________-%")), nullptr);
    EXPECT_EQ(convertor->zvdb_selectFromTableWithLocalUUID(AllTypes, QString()), nullptr);
    EXPECT_EQ(convertor->zvdb_selectFromTableWithLocalUUID(&StorageNotARecord::staticMetaObject, QStringLiteral("x")),
              nullptr);
}

TEST_F(ConvertorRecordTest, SelectByIdentities)
{
    // Every second of the 1200 records is asked for, which makes 600 identities plus one that
    // belongs to no row.
    QList<std::shared_ptr<StorageAllTypesRecord>> records;
    for (int i = 0; i < 1200; ++i)
        records.append(titled(QString::number(i)));
    ASSERT_TRUE(convertor->zvdb_batchInsertModels(records));
    QStringList wanted;
    for (int i = 0; i < 1200; i += 2)
        wanted.append(records[i]->local_uuid());
    // Pasted between double quotes this would make the condition true for all 1200 rows. The
    // result of 600 shows that it is compared as a plain value.
    wanted.append(QStringLiteral("\" or 1=1 or \""));
    const auto found = convertor->zvdb_selectFromTableWithLocalUUIDArr(AllTypes, wanted);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), 600);
    // An empty list of identities gives no result at all, which is not the same as a result
    // without rows.
    EXPECT_FALSE(convertor->zvdb_selectFromTableWithLocalUUIDArr(AllTypes, {}).has_value());
}

struct Page
{
    // Counts from 0; -1 turns paging off and returns all rows.
    int pageIndex;
    int expectedCount;
    int firstTitle; // -1 when empty
};

class ConvertorPagingTest : public ConvertorRecordTest, public ::testing::WithParamInterface<Page>
{
};

TEST_P(ConvertorPagingTest, PagesHoldThirtyRows)
{
    QList<std::shared_ptr<StorageAllTypesRecord>> records;
    for (int i = 0; i < 45; ++i) {
        records.append(titled(QString::number(i)));
        // Sorting needs the number: as text, "10" would come before "2". Without an order the
        // split into pages would not be defined.
        records.last()->intValue = i;
    }
    ASSERT_TRUE(convertor->zvdb_batchInsertModels(records));
    const auto page =
        convertor->selectModels<StorageAllTypesRecord>({}, QStringLiteral("intValue"), GetParam().pageIndex);
    // A page past the end is still a successful select, so it yields an empty list and not a
    // missing one.
    ASSERT_TRUE(page.has_value());
    ASSERT_EQ(page->size(), GetParam().expectedCount);
    if (GetParam().firstTitle >= 0) {
        EXPECT_EQ(page->first()->intValue, GetParam().firstTitle);
        // Steps of exactly one prove that no row is skipped or repeated within the page.
        for (qsizetype i = 1; i < page->size(); ++i)
            EXPECT_EQ(page->at(i)->intValue, page->at(i - 1)->intValue + 1);
    }
}

// With 30 rows to a page, page 0 holds 0 to 29, page 1 the remaining 15 from 30 to 44, and page 2
// nothing.
INSTANTIATE_TEST_SUITE_P(FortyFiveRows, ConvertorPagingTest,
                         ::testing::Values(Page{0, 30, 0}, Page{1, 15, 30}, Page{2, 0, -1}, Page{-1, 45, 0}),
                         testsupport::CaseName());

TEST_F(ConvertorRecordTest, ConditionsOrdersAndCounts)
{
    QList<std::shared_ptr<StorageAllTypesRecord>> records;
    for (int i = 0; i < 10; ++i) {
        records.append(titled(i % 2 ? QStringLiteral("odd") : QStringLiteral("even")));
        records.last()->intValue = i;
    }
    ASSERT_TRUE(convertor->zvdb_batchInsertModels(records));
    // Values fill the question marks in order. The odd rows are 1, 3, 5, 7 and 9; "greater than 2"
    // drops the 1 and leaves four.
    const ZVDBCondition odd(QStringLiteral("title = ? and intValue > ?"), {QStringLiteral("odd"), 2});
    // The order is SQL text, so it can carry a direction as well as a column name.
    const auto found = convertor->selectModels<StorageAllTypesRecord>(odd, QStringLiteral("intValue desc"));
    ASSERT_TRUE(found.has_value());
    QList<int> values;
    for (const auto &r : *found)
        values.append(r->intValue);
    EXPECT_EQ(values, (QList<int>{9, 7, 5, 3}));
    EXPECT_EQ(convertor->rowCountOfTableWithCondition(AllTypes, odd), 4);
    EXPECT_EQ(convertor->rowCountOfTableWithCondition(AllTypes), 10);
    // A statement that fails answers none, not an empty list.
    EXPECT_FALSE(
        convertor->zvdb_selectFromTableWhereOrderbyPageIndex(AllTypes, {QStringLiteral("nosuch = ?"), {1}}, {}, -1)
            .has_value());
    // A failing count answers 0, which cannot be told from an empty result; the select above does
    // make that difference.
    EXPECT_EQ(convertor->rowCountOfTableWithCondition(AllTypes, {QStringLiteral("nosuch = 1")}), 0);
}

TEST_F(ConvertorRecordTest, InjectionInAConditionValueStaysAValue)
{
    ASSERT_TRUE(convertor->zvdb_insertModel(titled(QStringLiteral("alpha")).get()));
    ASSERT_TRUE(convertor->zvdb_insertModel(titled(QStringLiteral("beta")).get()));
    // Each text would change the statement if it were pasted between quotes: the first would match
    // all rows, the third would drop the table, and the last would match "alpha". Bound as a
    // value, each is just a title that no row has.
    const QStringList attacks{QStringLiteral("x' OR '1'='1"), QStringLiteral("x\" OR \"1\"=\"1"),
                              QStringLiteral("'; DROP TABLE StorageAllTypesRecord; --"), QStringLiteral("alpha' --")};
    for (const QString &attack : attacks) {
        const ZVDBCondition where(QStringLiteral("title = ?"), {attack});
        const auto found = convertor->selectModels<StorageAllTypesRecord>(where);
        ASSERT_TRUE(found.has_value()) << attack.toStdString();
        EXPECT_TRUE(found->isEmpty()) << attack.toStdString();
        EXPECT_EQ(convertor->rowCountOfTableWithCondition(AllTypes, where), 0);
        // The delete succeeds because its statement runs, even though it matches nothing; the
        // count after the loop proves that both rows are still there.
        EXPECT_TRUE(convertor->zvdb_deleteFromTableWhere(AllTypes, where));
    }
    EXPECT_EQ(convertor->rowCountOfTableWithCondition(AllTypes), 2);
    // The text itself is stored and found as it is.
    ASSERT_TRUE(convertor->zvdb_insertModel(titled(attacks[2]).get()));
    const auto exact = convertor->selectModels<StorageAllTypesRecord>({QStringLiteral("title = ?"), {attacks[2]}});
    ASSERT_TRUE(exact.has_value());
    ASSERT_EQ(exact->size(), 1);
    EXPECT_EQ(exact->first()->title, attacks[2]);
}

TEST_F(ConvertorRecordTest, RowsWithColumnsTheClassLacksStillConvert)
{
    // Adds a column that StorageAllTypesRecord has no property for, as a table may have when its
    // class no longer declares one.
    ASSERT_TRUE(convertor->executeSQLs(
        QStringLiteral("alter table StorageAllTypesRecord add column retired TEXT; "
                       "insert into StorageAllTypesRecord (local_uuid, title, retired) values ('R', 'r', 'gone')")));
    const auto back = convertor->selectModelWithLocalUUID<StorageAllTypesRecord>(QStringLiteral("R"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->title, QStringLiteral("r"));

    // The dictionary holds values as a row would: 2.5 seconds becomes 2500 ms, the text "8"
    // becomes the number 8, the unknown key is passed over, and the invalid QVariant leaves
    // intValue at 0.
    const auto fromDict =
        ZVDBModelConvertor::modelFromResultDictWithModelClass({{QStringLiteral("title"), QStringLiteral("d")},
                                                               {QStringLiteral("modified"), 2.5},
                                                               {QStringLiteral("count"), QStringLiteral("8")},
                                                               {QStringLiteral("retired"), 1},
                                                               {QStringLiteral("intValue"), QVariant()}},
                                                              AllTypes);
    // The result comes back as a general record, so the cast checks its real class. fromDict still
    // owns the object, and record is valid only as long as it is.
    const auto *record = qobject_cast<StorageAllTypesRecord *>(fromDict.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->title, QStringLiteral("d"));
    EXPECT_EQ(record->modified, QDateTime::fromMSecsSinceEpoch(2500));
    EXPECT_EQ(record->count, std::optional<qint64>(8));
    EXPECT_EQ(record->intValue, 0);
}

// ---- the file outlives the process ----

// Run by ReopenAfterTheWriterEnded in a child process; skipped otherwise.
TEST(ConvertorChildProcess, WritesRecordsAndEnds)
{
    // The parent passes the file through this variable. In an ordinary run it is not set, and the
    // test skips itself.
    const QString file = qEnvironmentVariable("TANDEMO_STORAGE_CHILD_DB");
    if (file.isEmpty())
        GTEST_SKIP() << "runs as the child of ConvertorReopenTest";
    auto convertor = ZVDBModelConvertor::initWithDB(file);
    ASSERT_NE(convertor, nullptr);
    ASSERT_TRUE(convertor->zvdb_createTableWithModelClass(AllTypes));
    QList<std::shared_ptr<StorageAllTypesRecord>> records;
    for (int i = 0; i < 5; ++i) {
        auto record = std::make_shared<StorageAllTypesRecord>();
        record->title = QStringLiteral("child %1").arg(i);
        // The extra millisecond gives each date a fraction, so the reopened file also proves that
        // fractions survive.
        record->modified = QDateTime::fromMSecsSinceEpoch(1000LL * i + 1);
        record->payload = QByteArray(i + 1, 'p');
        // Quarters are exact in binary, so the parent can compare them with plain equality.
        record->ratio = i / 4.0;
        records.append(record);
    }
    ASSERT_TRUE(convertor->zvdb_batchInsertModels(records));
    // _Exit does not flush stdio buffers, so without this the child's output could be lost to the
    // parent, which prints it on failure.
    std::fflush(stdout);
    // No destructor runs, so the rows must already be in the file once the batch has returned. An
    // ASSERT that fails earlier returns before this line and does not reach the exit code 0.
    std::_Exit(0); // ends without closing anything, as a crash or kill would
}

TEST(ConvertorReopenTest, ReopenAfterTheWriterEnded)
{
    testsupport::TempDir dir;
    const QString file = dir.filePath(QStringLiteral("child.db"));
    // The filter has to match the suite and test name of the child above, and the variable name
    // has to match the one it reads; change them together.
    const auto child = testsupport::runChildTest(QStringLiteral("ConvertorChildProcess.WritesRecordsAndEnds"),
                                                 "TANDEMO_STORAGE_CHILD_DB", file);
    ASSERT_TRUE(child.ended);
    ASSERT_EQ(child.exitCode, 0) << child.output.toStdString();

    auto convertor = ZVDBModelConvertor::initWithDB(file);
    ASSERT_NE(convertor, nullptr);
    EXPECT_TRUE(convertor->checkDBIntegrity());
    // Sorted by row id, which follows the order of the batch, so index i here is record i of the
    // child.
    const auto records = convertor->selectModels<StorageAllTypesRecord>({}, QStringLiteral("autoincrement_id"));
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 5);
    for (int i = 0; i < 5; ++i) {
        const auto &r = records->at(i);
        EXPECT_EQ(r->title, QStringLiteral("child %1").arg(i));
        EXPECT_EQ(r->modified, QDateTime::fromMSecsSinceEpoch(1000LL * i + 1));
        EXPECT_EQ(r->payload, QByteArray(i + 1, 'p'));
        EXPECT_EQ(r->ratio, std::optional<double>(i / 4.0));
        EXPECT_EQ(r->local_uuid().size(), 36);
    }
    // And it takes more rows, numbered after the child's.
    StorageAllTypesRecord more;
    ASSERT_TRUE(convertor->zvdb_insertModel(&more));
    // The child stored five rows, so the next one is number 6.
    EXPECT_EQ(more.autoincrement_id(), 6);
}

TEST(ConvertorReopenTest, SecondInstanceSeesTheFirstOnesRows)
{
    testsupport::TempDir dir;
    const QString file = dir.filePath(QStringLiteral("shared.db"));
    ZVDBModelConvertor writer(file);
    ASSERT_TRUE(writer.zvdb_createTableWithModelClass(AllTypes));
    StorageAllTypesRecord record;
    record.title = QStringLiteral("shared");
    ASSERT_TRUE(writer.zvdb_insertModel(&record));
    // Opened only after the insert and while writer is still open, so the row has to come from the
    // file and not from anything writer keeps in memory.
    ZVDBModelConvertor reader(file); // a second connection to the same file
    const auto back = reader.selectModelWithLocalUUID<StorageAllTypesRecord>(record.local_uuid());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->title, QStringLiteral("shared"));
}

} // namespace

// ---- threads ----

namespace {

// Runs the work on several threads at once and waits for all of them.
void onThreads(int count, const std::function<void(int)> &work)
{
    // All threads are joined before the function returns, so work may refer to the caller's local
    // variables. A std::thread destroyed while still joinable would end the program.
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t)
        threads.emplace_back(work, t);
    for (std::thread &thread : threads)
        thread.join();
}

TEST(ConvertorThreadsTest, OneMapperServesManyThreads)
{
    testsupport::TempDir dir;
    ZVDBModelConvertor convertor(dir.filePath(QStringLiteral("threads.db")));
    ASSERT_TRUE(convertor.zvdb_createTableWithModelClass(AllTypes));
    // Counted atomically because several threads add to it; the checks themselves wait until the
    // threads have ended.
    std::atomic<int> failures = 0;
    onThreads(4, [&](int t) {
        for (int i = 0; i < 25; ++i) {
            StorageAllTypesRecord record;
            record.intValue = t;
            // Each thread looks up its own row right after inserting it, so inserts and selects of
            // different threads interleave on one mapper.
            if (!convertor.zvdb_insertModel(&record) ||
                !convertor.zvdb_selectFromTableWithLocalUUID(AllTypes, record.local_uuid()))
                ++failures;
        }
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(convertor.rowCountOfTableWithCondition(AllTypes), 100);
    // Each of the 4 threads writes its number into 25 rows, so thread 2 must account for exactly
    // 25 of the 100.
    EXPECT_EQ(convertor.rowCountOfTableWithCondition(AllTypes, {QStringLiteral("intValue = ?"), {2}}), 25);
}

TEST(ConvertorThreadsTest, TwoMappersOnOneFileWaitForEachOther)
{
    testsupport::TempDir dir;
    const QString file = dir.filePath(QStringLiteral("shared.db"));
    ZVDBModelConvertor first(file);
    ZVDBModelConvertor second(file);
    ASSERT_TRUE(first.zvdb_createTableWithModelClass(AllTypes));
    std::atomic<int> failures = 0;
    onThreads(2, [&](int t) {
        // Each thread keeps to one mapper, so they compete for the file and not for a shared
        // mapper object.
        ZVDBModelConvertor &convertor = t == 0 ? first : second;
        for (int batch = 0; batch < 30; ++batch) {
            QList<std::shared_ptr<StorageAllTypesRecord>> records;
            for (int i = 0; i < 20; ++i)
                records.append(std::make_shared<StorageAllTypesRecord>());
            if (!convertor.zvdb_batchInsertModels(records))
                ++failures;
        }
    });
    EXPECT_EQ(failures, 0); // a locked file is retried, not failed
    // 2 threads with 30 batches of 20 records make 1200 rows. They are counted through second, so
    // it must also see what first wrote.
    EXPECT_EQ(second.rowCountOfTableWithCondition(AllTypes), 1200);
}

} // namespace
