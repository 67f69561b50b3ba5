// The mapper prepares each record write once and reuses it for every record of
// the same class and the same present values. These tests store records whose
// statements differ only in what a careless reuse would mix up (the set of
// present values, the class with the same column names, a table changed
// underneath, the update's keys) and read every row back with SQL of their own.

#include "ZVDBModelConvertor/ZVDBModelConvertor.h"
#include "component/ZVDBModelConvertor/StorageTestRecords.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Writes records through one mapper that stays open for the whole test, so that later writes can
// meet statements prepared by earlier ones. The record() helper builds records that differ in
// which values are present, and row() turns a stored row into a short text such as "title=a
// count=1 intValue=10" for comparison. Rows are found by the record's local_uuid, which the tests
// read after the insert. Between writes the tests vary one thing at a time: the present values,
// the class, the table's layout or the keys of an update.
const QMetaObject *const AllTypes = &StorageAllTypesRecord::staticMetaObject;
const QMetaObject *const Derived = &StorageDerivedRecord::staticMetaObject;

// Holds the mapper under test and the tables of a class and its subclass. The subclass table
// repeats every column of its parent's, which is what lets statements for the two be confused.
class ConvertorStatementReuseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("records.db"));
        convertor = ZVDBModelConvertor::initWithDB(path);
        ASSERT_NE(convertor, nullptr);
        ASSERT_TRUE(convertor->zvdb_createTableWithModelClass(AllTypes));
        ASSERT_TRUE(convertor->zvdb_createTableWithModelClass(Derived));
    }

    // "column=value" for each listed column of the row, NULL written as "-",
    // read with SQL of the test's own through a second connection.
    QString row(const QString &table, const QString &localUuid, const QStringList &columns)
    {
        // A fresh mapper on the same file shares no prepared statement with the one under test, so
        // a mix-up there cannot repeat itself in the reading and hide.
        ZVDBModelConvertor reader(path);
        QString text;
        reader.executeSQLActionTypeWithBlock(
            QStringLiteral("select %1 from %2 where local_uuid = ?").arg(columns.join(QLatin1Char(',')), table), 0,
            [&](bool ok, ZVDBResultSet *rows, const QString &) {
                // Leaving early keeps the text empty, so a failed query or a missing row does not
                // match an expected "column=value" text.
                if (!ok || !rows->next())
                    return;
                QStringList parts;
                for (int i = 0; i < columns.size(); ++i) {
                    // Values are read by position, which matches the columns because the select
                    // lists them in the same order. An empty but non-null text would give "title="
                    // and so stays distinct from "-".
                    const QVariant value = rows->value(i);
                    parts << columns.at(i) + QLatin1Char('=') +
                                 (value.isValid() && !value.isNull() ? value.toString() : QStringLiteral("-"));
                }
                text = parts.join(QLatin1Char(' '));
            },
            {localUuid});
        return text;
    }

    testsupport::TempDir dir;
    QString path;
    std::unique_ptr<ZVDBModelConvertor> convertor;
};

// A null title or an empty count makes that value absent from the write and leaves the column NULL
// on insert. intValue is a plain int and is always present, even when 0.
std::shared_ptr<StorageAllTypesRecord> record(const QString &title, std::optional<qint64> count, int intValue)
{
    auto r = std::make_shared<StorageAllTypesRecord>();
    r->title = title;
    r->count = count;
    r->intValue = intValue;
    return r;
}

const QStringList Columns{QStringLiteral("title"), QStringLiteral("count"), QStringLiteral("intValue")};

} // namespace

// The batch goes through all four combinations of title and count: both, count alone, title alone,
// both again, neither. The fourth record returns to the first one's set after others came between,
// and the two single inserts carry the reuse on across separate calls.
TEST_F(ConvertorStatementReuseTest, RecordsWithDifferentPresentValuesEachKeepTheirOwnColumns)
{
    // Absent values alternate, in one batch and in single inserts after it.
    QList<std::shared_ptr<StorageAllTypesRecord>> batch{
        record(QStringLiteral("a"), 1, 10), record(QString(), 2, 20), record(QStringLiteral("c"), std::nullopt, 30),
        record(QStringLiteral("d"), 4, 40), record(QString(), std::nullopt, 50)};
    ASSERT_TRUE(convertor->zvdb_batchInsertModels(batch));
    const auto single1 = record(QString(), 6, 60);
    const auto single2 = record(QStringLiteral("g"), 7, 70);
    ASSERT_TRUE(convertor->zvdb_insertModel(single1.get()));
    ASSERT_TRUE(convertor->zvdb_insertModel(single2.get()));

    EXPECT_EQ(row(QStringLiteral("StorageAllTypesRecord"), batch[0]->local_uuid(), Columns),
              QStringLiteral("title=a count=1 intValue=10"));
    EXPECT_EQ(row(QStringLiteral("StorageAllTypesRecord"), batch[1]->local_uuid(), Columns),
              QStringLiteral("title=- count=2 intValue=20"));
    // A value left over from the record before would appear here as count=2 instead of "-".
    EXPECT_EQ(row(QStringLiteral("StorageAllTypesRecord"), batch[2]->local_uuid(), Columns),
              QStringLiteral("title=c count=- intValue=30"));
    EXPECT_EQ(row(QStringLiteral("StorageAllTypesRecord"), batch[3]->local_uuid(), Columns),
              QStringLiteral("title=d count=4 intValue=40"));
    EXPECT_EQ(row(QStringLiteral("StorageAllTypesRecord"), batch[4]->local_uuid(), Columns),
              QStringLiteral("title=- count=- intValue=50"));
    EXPECT_EQ(row(QStringLiteral("StorageAllTypesRecord"), single1->local_uuid(), Columns),
              QStringLiteral("title=- count=6 intValue=60"));
    EXPECT_EQ(row(QStringLiteral("StorageAllTypesRecord"), single2->local_uuid(), Columns),
              QStringLiteral("title=g count=7 intValue=70"));
}

TEST_F(ConvertorStatementReuseTest, ClassesWithTheSameColumnNamesWriteTheirOwnTables)
{
    auto parent = record(QStringLiteral("parent"), 1, 1);
    // The note stays null and is therefore absent, so the child writes the same column names as
    // its parent class. Only the table tells the two statements apart.
    auto child = std::make_shared<StorageDerivedRecord>();
    child->title = QStringLiteral("child");
    child->count = 2;
    child->intValue = 2;
    auto parentAgain = record(QStringLiteral("parent again"), 3, 3);
    // The child stands between two parents, so the batch has to change tables and change back.
    ASSERT_TRUE(convertor->zvdb_batchInsertModels(ZVDBModelConvertor::ModelList{parent, child, parentAgain}));

    // Choosing a statement by column names alone would send the child to the parent's table and
    // give 3 and 0 here.
    EXPECT_EQ(convertor->rowCountOfTableWithCondition(AllTypes), 2);
    EXPECT_EQ(convertor->rowCountOfTableWithCondition(Derived), 1);
    EXPECT_EQ(
        row(QStringLiteral("StorageDerivedRecord"), child->local_uuid(), Columns + QStringList{QStringLiteral("note")}),
        QStringLiteral("title=child count=2 intValue=2 note=-"));
    EXPECT_EQ(row(QStringLiteral("StorageAllTypesRecord"), parentAgain->local_uuid(), Columns),
              QStringLiteral("title=parent again count=3 intValue=3"));
}

TEST_F(ConvertorStatementReuseTest, TableRebuiltUnderneathWithOtherColumnOrderStillGetsTheRightValues)
{
    // This insert comes before the rebuild so that the mapper has already written to the old
    // layout. Its row goes away with the dropped table, so it is not read back.
    auto first = record(QStringLiteral("before"), 1, 1);
    ASSERT_TRUE(convertor->zvdb_insertModel(first.get()));
    // Another connection rebuilds the table with its columns in another order
    // and one more column; the mapper's prepared insert must follow.
    {
        const QString create =
            ZVDBModelConvertor::createTableStatement(AllTypes, QStringLiteral("StorageAllTypesRecord"));
        // The slice takes what lies between the first bracket and the closing one. For "t(a,b)"
        // the size is 6 and open is 1, so 6 - 1 - 2 = 3 characters from position 2 give "a,b".
        // Splitting at commas works because no column definition contains one.
        const qsizetype open = create.indexOf(QLatin1Char('('));
        QStringList columns = create.mid(open + 1, create.size() - open - 2).split(QLatin1Char(','));
        std::reverse(columns.begin(), columns.end());
        // The extra column goes in second place, so the new layout is not merely the old one
        // reversed and positions shift as well.
        columns.insert(1, QStringLiteral("extra TEXT"));
        ZVDBModelConvertor other(path);
        ASSERT_TRUE(other.executeSQLs(QStringLiteral("drop table StorageAllTypesRecord; ") + create.left(open + 1) +
                                      columns.join(QLatin1Char(',')) + QLatin1Char(')')));
    }
    auto second = record(QStringLiteral("after"), 2, 2);
    // The values have to follow the column names; going by old positions would put them into the
    // wrong columns. "extra" stays NULL because the class has no such property.
    ASSERT_TRUE(convertor->zvdb_insertModel(second.get()));
    EXPECT_EQ(row(QStringLiteral("StorageAllTypesRecord"), second->local_uuid(),
                  Columns + QStringList{QStringLiteral("extra")}),
              QStringLiteral("title=after count=2 intValue=2 extra=-"));
    // A column the record writes is gone: the insert fails, and succeeds again
    // once the column is back.
    ASSERT_TRUE(convertor->executeSQLs(QStringLiteral("alter table StorageAllTypesRecord drop column count")));
    // The count is present in this record, so its insert names the dropped column. The temporary
    // record lives until the end of the full expression, which keeps the raw pointer valid during
    // the call.
    EXPECT_FALSE(convertor->zvdb_insertModel(record(QStringLiteral("no count"), 3, 3).get()));
    // The column comes back at the end of the table, so its place differs once more from the one
    // before.
    ASSERT_TRUE(convertor->executeSQLs(QStringLiteral("alter table StorageAllTypesRecord add column count TEXT")));
    auto third = record(QStringLiteral("count back"), 4, 4);
    EXPECT_TRUE(convertor->zvdb_insertModel(third.get()));
    EXPECT_EQ(row(QStringLiteral("StorageAllTypesRecord"), third->local_uuid(), Columns),
              QStringLiteral("title=count back count=4 intValue=4"));
}

TEST_F(ConvertorStatementReuseTest, UpdatesWithDifferentKeysWriteOnlyTheirKeys)
{
    // The row starts with zeros while the object moves ahead of it, so a column written without
    // being asked for shows up at once.
    auto stored = record(QStringLiteral("t0"), 0, 0);
    ASSERT_TRUE(convertor->zvdb_insertModel(stored.get()));
    const QString id = stored->local_uuid();

    stored->title = QStringLiteral("t1");
    stored->count = 1;
    stored->intValue = 1;
    // The object now holds 1 for count and intValue too, but the row keeps 0 for both since title
    // is the only key given.
    ASSERT_TRUE(convertor->zvdb_updateModelWithKeys(stored.get(), {QStringLiteral("title")}));
    EXPECT_EQ(row(QStringLiteral("StorageAllTypesRecord"), id, Columns), QStringLiteral("title=t1 count=0 intValue=0"));

    stored->title = QStringLiteral("t2");
    // The same object with another key: intValue is written, and the new title "t2" must stay out
    // of the row.
    ASSERT_TRUE(convertor->zvdb_updateModelWithKeys(stored.get(), {QStringLiteral("intValue")}));
    EXPECT_EQ(row(QStringLiteral("StorageAllTypesRecord"), id, Columns), QStringLiteral("title=t1 count=0 intValue=1"));

    stored->count = std::nullopt; // absent: the whole-record update leaves the column alone
    // Updating without keys writes the title held back above, giving t2, while count keeps the
    // stored 0 instead of turning NULL.
    ASSERT_TRUE(convertor->zvdb_batchUpdateModels({stored}));
    EXPECT_EQ(row(QStringLiteral("StorageAllTypesRecord"), id, Columns), QStringLiteral("title=t2 count=0 intValue=1"));
}

TEST_F(ConvertorStatementReuseTest, NewIdentitiesAreDistinctUpperCaseRandomUuids)
{
    QList<std::shared_ptr<StorageAllTypesRecord>> batch;
    for (int i = 0; i < 500; ++i)
        batch << record(QString::number(i), i, i);
    ASSERT_TRUE(convertor->zvdb_batchInsertModels(batch));
    // The fixed 4 and the [89AB] are the version and variant digits of a random UUID; the pattern
    // accepts no lower-case letters.
    const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    QSet<QString> seen;
    for (const auto &r : batch) {
        EXPECT_TRUE(form.match(r->local_uuid()).hasMatch()) << r->local_uuid().toStdString();
        seen.insert(r->local_uuid());
        // Looking up each identity shows that the one in the object is also the one in the table,
        // and that it belongs to a single row.
        EXPECT_EQ(
            convertor->rowCountOfTableWithCondition(AllTypes, {QStringLiteral("local_uuid = ?"), {r->local_uuid()}}),
            1);
    }
    // A set drops duplicates, so equal sizes mean that the 500 identities are distinct.
    EXPECT_EQ(seen.size(), batch.size());
}

TEST_F(ConvertorStatementReuseTest, TextKeepsEveryCharacterAndNumberObjectsTheirDigits)
{
    // The count lies one past 2^53 = 9007199254740992 in size, where a double can no longer hold
    // every integer; a detour through one would change the last digit.
    auto r = record(QStringLiteral("nul\u0000inside ü"), -9007199254740993LL, 0);
    r->smallCount = -7;
    // False is a present value and has to be stored as 0, unlike an unset flag, which would read
    // "-".
    r->flag = false;
    r->ratio = 0.5;
    ASSERT_TRUE(convertor->zvdb_insertModel(r.get()));
    const auto back = convertor->selectModelWithLocalUUID<StorageAllTypesRecord>(r->local_uuid());
    ASSERT_NE(back, nullptr);
    // Checks the test's own input: 3 + 1 + 6 + 1 + 1 = 12 characters, so the literal was not cut
    // at its NUL character.
    EXPECT_EQ(r->title.size(), 12);
    EXPECT_EQ(back->title, r->title);
    EXPECT_EQ(
        row(QStringLiteral("StorageAllTypesRecord"), r->local_uuid(),
            {QStringLiteral("count"), QStringLiteral("smallCount"), QStringLiteral("flag"), QStringLiteral("ratio")}),
        QStringLiteral("count=-9007199254740993 smallCount=-7 flag=0 ratio=0.5"));
}
