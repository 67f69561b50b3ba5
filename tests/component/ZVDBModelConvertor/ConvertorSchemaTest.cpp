// The mapper's database, tables and statements given as text, on real files.

#include "ZVDBModelConvertor/ZVDBModelConvertor.h"
#include "component/ZVDBModelConvertor/StorageTestRecords.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

namespace {

// Runs the mapper against a SQLite file in a temporary folder and compares schema, row counts and
// callback results with exact expected values. Most checks go round the mapper: the two read
// helpers open their own read-only connection, so they see what reached the file and not what the
// mapper reports. The schema tests start from an empty database. StatementsTest builds on the same
// fixture and adds two small tables, one with a unique column that serves to make a statement fail
// in mid-transaction. The tests for opening and for the folder path do without the fixture,
// because they need mappers of their own.
class ConvertorSchemaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("schema.db"));
        convertor = ZVDBModelConvertor::initWithDB(path);
        // A fatal failure here keeps the test body from running, so the tests can use the mapper
        // without checking it again.
        ASSERT_NE(convertor, nullptr);
    }

    // Reads the file through a connection of its own.
    QString storedSql(const QString &table) const
    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        // The table name is bound as a value here because it is compared with a column; bound
        // parameters count from 1.
        SQLite::Statement q(db, "select sql from sqlite_master where type = 'table' and name = ?");
        q.bind(1, table.toStdString());
        // A missing table gives a null string, which the tests check with isNull() to prove that a
        // table does not exist.
        return q.executeStep() ? QString::fromStdString(q.getColumn(0).getString()) : QString();
    }

    // The name is joined into the text because SQL cannot bind an identifier. A missing table
    // makes SQLiteCpp throw, so the tests ask for a count just where the table must exist.
    qint64 countRows(const QString &table) const
    {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        return db.execAndGet("select count(*) from " + table.toStdString()).getInt64();
    }

    // Members are destroyed in reverse order, so the mapper goes before the directory object whose
    // folder holds its file.
    testsupport::TempDir dir;
    QString path;
    std::unique_ptr<ZVDBModelConvertor> convertor;
};

TEST_F(ConvertorSchemaTest, CreateStatementTextIsExact)
{
    // The spacing is part of the comparison: two spaces follow the comma after local_uuid, and a
    // space stands before each later comma and the closing bracket. The list property "items"
    // yields no column although the class does not mark it as ignored.
    EXPECT_EQ(ZVDBModelConvertor::createTableStatement(&StorageListRecord::staticMetaObject,
                                                       QStringLiteral("StorageListRecord")),
              QStringLiteral("create table if not exists StorageListRecord (autoincrement_id integer PRIMARY KEY "
                             "autoincrement, local_uuid TEXT NOT NULL,  name TEXT , size INTEGER )"));
    // With no properties of its own the class must give just the two fixed columns, with no comma
    // left before the bracket.
    EXPECT_EQ(ZVDBModelConvertor::createTableStatement(&StorageEmptyRecord::staticMetaObject,
                                                       QStringLiteral("StorageEmptyRecord")),
              QStringLiteral("create table if not exists StorageEmptyRecord (autoincrement_id integer PRIMARY KEY "
                             "autoincrement, local_uuid TEXT NOT NULL)"));
}

TEST_F(ConvertorSchemaTest, CreatedTablesHaveTheClassColumnsInOrder)
{
    // In the derived table the optional properties (count, ratio, smallCount, flag) become TEXT
    // columns, whatever type they wrap, while the plain bool, char and integer ones become
    // INTEGER.
    ASSERT_TRUE(convertor->zvdb_createTableWithModelClass(&StorageDerivedRecord::staticMetaObject));
    ASSERT_TRUE(convertor->zvdb_createTableWithModelClass(&StorageListRecord::staticMetaObject));
    ASSERT_TRUE(convertor->zvdb_createTableWithModelClass(&StorageEmptyRecord::staticMetaObject));
    // SQLite keeps the statement text after "create table".
    EXPECT_EQ(storedSql(QStringLiteral("StorageListRecord")),
              QStringLiteral("CREATE TABLE StorageListRecord (autoincrement_id integer PRIMARY KEY autoincrement, "
                             "local_uuid TEXT NOT NULL,  name TEXT , size INTEGER )"));
    // The "if not exists" of the generated statement is absent from the stored text, so these
    // strings differ from those of the statement test.
    EXPECT_EQ(storedSql(QStringLiteral("StorageEmptyRecord")),
              QStringLiteral("CREATE TABLE StorageEmptyRecord (autoincrement_id integer PRIMARY KEY autoincrement, "
                             "local_uuid TEXT NOT NULL)"));
    // Own property first, then the parent's; the ignored list property is left out.
    EXPECT_EQ(storedSql(QStringLiteral("StorageDerivedRecord")),
              QStringLiteral("CREATE TABLE StorageDerivedRecord (autoincrement_id integer PRIMARY KEY autoincrement, "
                             "local_uuid TEXT NOT NULL,  note TEXT , title TEXT , count TEXT , ratio TEXT , "
                             "smallCount TEXT , flag TEXT , payload BLOB , modified INTEGER , starred INTEGER , "
                             "grade INTEGER , shortValue INTEGER , ushortValue INTEGER , intValue INTEGER , uintValue "
                             "INTEGER , longValue INTEGER , int64Value INTEGER , uint64Value INTEGER , floatValue "
                             "REAL , doubleValue REAL )"));
}

TEST_F(ConvertorSchemaTest, CreatingAgainLeavesTheExistingTableAlone)
{
    // The hand-made table lacks name and size and writes "primary key" in lower case, so replacing
    // or extending it would change the stored text. Creation still has to report success, both
    // times.
    ASSERT_TRUE(convertor->executeSQLs(
        QStringLiteral("create table StorageListRecord (autoincrement_id integer primary key, local_uuid TEXT)")));
    EXPECT_TRUE(convertor->zvdb_createTableWithModelClass(&StorageListRecord::staticMetaObject));
    EXPECT_TRUE(convertor->zvdb_createTableWithModelClass(&StorageListRecord::staticMetaObject));
    EXPECT_EQ(storedSql(QStringLiteral("StorageListRecord")),
              QStringLiteral("CREATE TABLE StorageListRecord (autoincrement_id integer primary key, local_uuid TEXT)"));
}

TEST_F(ConvertorSchemaTest, ClassesThatAreNoRecordsTouchNothing)
{
    // This class derives from QObject directly and not from ZVBaseModel. It does have a property,
    // so it is the missing base class, not a lack of columns, that sets it apart from the records.
    const QMetaObject *notRecord = &StorageNotARecord::staticMetaObject;
    EXPECT_FALSE(convertor->zvdb_createTableWithModelClass(notRecord));
    EXPECT_FALSE(convertor->zvdb_dropTableWithModelClass(notRecord));
    EXPECT_FALSE(convertor->zvdb_updateTableWithModelClass(notRecord));
    EXPECT_TRUE(storedSql(QStringLiteral("StorageNotARecord")).isNull());
}

TEST_F(ConvertorSchemaTest, DropRemovesTheTableAndFailsForAMissingOne)
{
    ASSERT_TRUE(convertor->zvdb_createTableWithModelClass(&StorageListRecord::staticMetaObject));
    EXPECT_TRUE(convertor->zvdb_dropTableWithModelClass(&StorageListRecord::staticMetaObject));
    EXPECT_TRUE(storedSql(QStringLiteral("StorageListRecord")).isNull());
    // The first drop removed the table, so the same call now has to report failure instead of
    // passing over the missing table.
    EXPECT_FALSE(convertor->zvdb_dropTableWithModelClass(&StorageListRecord::staticMetaObject));
}

TEST_F(ConvertorSchemaTest, UpgradeTableIsAnEmptyCopyOfTheColumns)
{
    ASSERT_TRUE(convertor->zvdb_createTableWithModelClass(&StorageListRecord::staticMetaObject));
    // local_uuid has to be given because it is NOT NULL; autoincrement_id is filled in by SQLite
    // and size stays NULL.
    ASSERT_TRUE(convertor->executeSQLs(
        QStringLiteral("insert into StorageListRecord (local_uuid, name) values ('U', 'kept')")));

    // The new table takes the class's columns under the prefix "Temp_". The row counts below show
    // that the step neither copies nor moves rows: 0 in the new table, 1 still in the old.
    EXPECT_TRUE(convertor->zvdb_updateTableWithModelClass(&StorageListRecord::staticMetaObject));
    EXPECT_EQ(storedSql(QStringLiteral("Temp_StorageListRecord")),
              QStringLiteral("CREATE TABLE Temp_StorageListRecord (autoincrement_id integer PRIMARY KEY "
                             "autoincrement, local_uuid TEXT NOT NULL,  name TEXT , size INTEGER )"));
    EXPECT_EQ(countRows(QStringLiteral("Temp_StorageListRecord")), 0);
    EXPECT_EQ(countRows(QStringLiteral("StorageListRecord")), 1);
}

TEST_F(ConvertorSchemaTest, IntegrityAndBusyTimeoutOfTheConnection)
{
    EXPECT_TRUE(convertor->checkDBIntegrity());
    // Starting at -1 makes a callback that does not run, fails or brings no row show up as a
    // mismatch.
    qint64 timeout = -1;
    convertor->executeSQLActionTypeWithBlock(QStringLiteral("PRAGMA busy_timeout"), 0,
                                             [&](bool ok, ZVDBResultSet *rows, const QString &) {
                                                 if (ok && rows && rows->next())
                                                     timeout = rows->value(0).toLongLong();
                                             });
    // SQLite gives this timeout in milliseconds, so a locked database is retried for about five
    // seconds before the statement fails.
    EXPECT_EQ(timeout, 5000);
}

TEST_F(ConvertorSchemaTest, DamagedFileFailsTheIntegrityCheck)
{
    ASSERT_TRUE(convertor->zvdb_createTableWithModelClass(&StorageAllTypesRecord::staticMetaObject));
    QList<std::shared_ptr<StorageAllTypesRecord>> records;
    // The titles alone take 400 * 200 = 80000 bytes, so the file spans many pages. The letters
    // repeat after 26 records: record 26 is filled with 'a' again.
    for (int i = 0; i < 400; ++i) {
        records.append(std::make_shared<StorageAllTypesRecord>());
        records.last()->title = QString(200, QLatin1Char('a' + i % 26));
    }
    ASSERT_TRUE(convertor->zvdb_batchInsertModels(records));
    // The mapper lets go of the file before its bytes are changed from outside.
    convertor->closeDB();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The middle lies at 40000 bytes or later, well past the database header at the start, and
        // the 8192 bytes written there end before the end of the file. The header stays intact,
        // which is why opening still works below. Leaving the block closes the QFile and flushes
        // the bytes before the file is opened again.
        file.seek(file.size() / 2);
        file.write(QByteArray(8192, '\x5a'));
    }
    ZVDBModelConvertor reopened(path);
    // Opening has to succeed first; otherwise the failed check below could come from a closed
    // mapper and say nothing about the damage.
    ASSERT_TRUE(reopened.isOpen());
    EXPECT_FALSE(reopened.checkDBIntegrity());
}

TEST(ConvertorOpenTest, UnopenableFileGivesNoMapper)
{
    testsupport::TempDir dir;
    // SQLite creates a missing file but not missing folders, so this path cannot be opened; the
    // next one names a folder instead of a file.
    EXPECT_EQ(ZVDBModelConvertor::initWithDB(dir.filePath(QStringLiteral("missing/folder/x.db"))), nullptr);
    EXPECT_EQ(ZVDBModelConvertor::initWithDB(dir.path()), nullptr);
    // Closing twice is harmless; a closed mapper answers failures.
    auto convertor = ZVDBModelConvertor::initWithDB(dir.filePath(QStringLiteral("x.db")));
    ASSERT_NE(convertor, nullptr);
    convertor->closeDB();
    convertor->closeDB();
    EXPECT_FALSE(convertor->zvdb_createTableWithModelClass(&StorageListRecord::staticMetaObject));
    EXPECT_FALSE(convertor->checkDBIntegrity());
}

TEST(ConvertorFolderTest, PerUserFolderIsTheGuestFolderUnderTheDataFolder)
{
    ZVDBModelConvertor convertor(testsupport::TempDir().filePath(QStringLiteral("x.db")));
    // The result depends on the user's data location and not on the database path given to the
    // constructor. The folder also has to exist once the call has returned.
    const QString folder = convertor.dbDirectoryPath();
    EXPECT_EQ(folder, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/com.orvello.tandemo/orvelloduser-guest"));
    EXPECT_TRUE(QDir(folder).exists());
}

class StatementsTest : public ConvertorSchemaTest
{
protected:
    void SetUp() override
    {
        // The base step comes first because it opens the mapper that creates the tables.
        ConvertorSchemaTest::SetUp();
        ASSERT_TRUE(convertor->executeSQLs(QStringLiteral("create table t (v integer unique); create table u (w)")));
    }
    // With secondFails the second statement repeats the value 1 and breaks the unique column. The
    // first has already taken effect by then and the third would succeed alone, so a missing
    // rollback shows up as 1 or 2 rows instead of 0.
    QStringList threeStatements(bool secondFails) const
    {
        return {QStringLiteral("insert into t values (1)"),
                secondFails ? QStringLiteral("insert into t values (1)") : QStringLiteral("insert into t values (2)"),
                QStringLiteral("insert into t values (3)")};
    }
};

TEST_F(StatementsTest, ExecuteSQLsRunsEveryStatementOfTheText)
{
    // The two inserts go to different tables, so stopping after the first statement would leave u
    // empty.
    EXPECT_TRUE(convertor->executeSQLs(QStringLiteral("insert into t values (1); insert into u values ('x');")));
    EXPECT_EQ(countRows(QStringLiteral("t")), 1);
    EXPECT_EQ(countRows(QStringLiteral("u")), 1);
    EXPECT_FALSE(convertor->executeSQLs(QStringLiteral("insert into nowhere values (1)")));
}

TEST_F(StatementsTest, TransactionWithAFailingStatementIsRolledBack)
{
    // An empty list counts as a failure, not as a trivially successful transaction.
    EXPECT_FALSE(convertor->executeSqlsInTransaction({}));
    EXPECT_FALSE(convertor->executeSqlsInTransaction(threeStatements(true)));
    EXPECT_EQ(countRows(QStringLiteral("t")), 0);
    // This run inserts 1 again, which the unique column permits only because the failed run left
    // nothing behind.
    EXPECT_TRUE(convertor->executeSqlsInTransaction(threeStatements(false)));
    EXPECT_EQ(countRows(QStringLiteral("t")), 3);
}

// One call of the transaction callback; rollbackSeen holds the flag as it stood on entry, before
// the callback overwrote it.
struct Call
{
    bool result;
    QString message;
    bool rollbackSeen;
};

TEST_F(StatementsTest, TransactionBlockReportsAFailureTwiceAndUndoesEverything)
{
    QList<Call> calls;
    convertor->executeTransactionSqlsWithBlock(threeStatements(true),
                                               [&](bool result, const QString &message, bool *rollback) {
                                                   calls.append({result, message, *rollback});
                                                   *rollback = false; // a failed run is rolled back all the same
                                               });
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_FALSE(calls[0].result);
    EXPECT_TRUE(calls[0].message.contains(QLatin1String("UNIQUE")));
    // At the failing statement the callback gets SQLite's message and finds the rollback flag
    // already set. The second, closing call repeats the failure with an empty message.
    EXPECT_TRUE(calls[0].rollbackSeen);
    EXPECT_FALSE(calls[1].result);
    EXPECT_TRUE(calls[1].message.isEmpty());
    EXPECT_EQ(countRows(QStringLiteral("t")), 0);
}

TEST_F(StatementsTest, TransactionBlockCommitsUnlessAskedToRollBack)
{
    int callsWhenKept = 0;
    convertor->executeTransactionSqlsWithBlock(threeStatements(false), [&](bool result, const QString &, bool *) {
        EXPECT_TRUE(result);
        ++callsWhenKept;
    });
    // A successful run calls back once for the whole list, not once for each of the three
    // statements. Leaving the flag untouched commits.
    EXPECT_EQ(callsWhenKept, 1);
    EXPECT_EQ(countRows(QStringLiteral("t")), 3);

    // The delete itself succeeds; setting the flag in the callback is what brings the three rows
    // back.
    convertor->executeTransactionSqlsWithBlock({QStringLiteral("delete from t")},
                                               [](bool, const QString &, bool *rollback) { *rollback = true; });
    EXPECT_EQ(countRows(QStringLiteral("t")), 3);

    bool called = false;
    // With nothing to run, the callback is not called at all, so a caller cannot count on it for
    // an answer.
    convertor->executeTransactionSqlsWithBlock({}, [&](bool, const QString &, bool *) { called = true; });
    EXPECT_FALSE(called);
}

TEST_F(StatementsTest, SingleStatementCallsBackWithRowsOrError)
{
    ASSERT_TRUE(convertor->executeSqlsInTransaction(threeStatements(false)));
    QList<qint64> values;
    // Action type 0 hands the callback a result set. The trailing list supplies the value for the
    // placeholder, so of 1, 2 and 3 the rows 2 and 3 remain, and "order by" fixes their order for
    // the comparison.
    convertor->executeSQLActionTypeWithBlock(QStringLiteral("select v from t where v >= ? order by v"), 0,
                                             [&](bool ok, ZVDBResultSet *rows, const QString &message) {
                                                 EXPECT_TRUE(ok);
                                                 EXPECT_TRUE(message.isEmpty());
                                                 while (rows && rows->next())
                                                     values.append(
                                                         rows->valueForColumn(QStringLiteral("v")).toLongLong());
                                             },
                                             {2});
    EXPECT_EQ(values, (QList<qint64>{2, 3}));

    bool updateOk = false;
    // Action type 1 is for statements without rows: success comes with a null result set, which
    // the callback checks together with ok.
    convertor->executeSQLActionTypeWithBlock(
        QStringLiteral("delete from t where v = ?"), 1,
        [&](bool ok, ZVDBResultSet *rows, const QString &) { updateOk = ok && !rows; }, {3});
    EXPECT_TRUE(updateOk);
    EXPECT_EQ(countRows(QStringLiteral("t")), 2);

    QString error;
    bool failed = false;
    convertor->executeSQLActionTypeWithBlock(QStringLiteral("select v from nowhere"), 0,
                                             [&](bool ok, ZVDBResultSet *, const QString &message) {
                                                 failed = !ok;
                                                 error = message;
                                             });
    // A statement that cannot be prepared still reaches the callback, with ok false and SQLite's
    // text naming the missing table.
    EXPECT_TRUE(failed);
    EXPECT_TRUE(error.contains(QLatin1String("nowhere")));
}

} // namespace
