#pragma once
// Maps record classes (ZVBaseModel and its subclasses) onto the tables of one
// SQLite database file: one table per class, named like the class (or by its
// Q_CLASSINFO "dbtable_name"), with the columns `autoincrement_id` (integer primary key, never reused),
// `local_uuid` (TEXT NOT NULL) and one column per storable property.
//
// Threads and order: a mapper owns one connection and one mutex that stands
// for its serial database queue. Every operation takes the mutex, runs its
// statements and returns with the complete result, so operations may be
// called from any thread and one statement runs at a time per mapper.
// Callbacks run while the mutex is held; a callback should not call back into
// the same mapper (it would run inside the operation's transaction). Two
// mappers on one file are two connections: SQLite's file locks order them, and
// a statement that finds the file locked is retried for up to 5 seconds.
//
// Values are always bound as statement parameters. Conditions are SQL text of
// the calling code with `?` placeholders and their values (ZVDBCondition);
// order texts are SQL text of the calling code and take no outside input.
//
// Failures answer false, std::nullopt or 0 with an ERROR line through
// ZVLogger; nothing is thrown, and the mapper stays usable. A batch that fails
// part-way is rolled back as a whole and answers false.

#include "ZVBaseModel/ZVBaseModel.h"
#include "ZVDBModelConvertor/ZVDBCondition.h"
#include "ZVDBModelConvertor/ZVDBResultSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3_context;
struct sqlite3_value;

class ZVDBModelConvertor
{
public:
    using ModelPtr = std::shared_ptr<ZVBaseModel>;
    using ModelList = QList<ModelPtr>;
    // success, the rows of a query (null for an update or when the statement
    // could not be prepared), the database's error message (empty on success).
    using ExecuteBlock = std::function<void(bool success, ZVDBResultSet *resultSet, const QString &errorMessage)>;
    // result of the last statement run, the database's error message (empty
    // when none), the transaction's rollback flag.
    using TransactionBlock = std::function<void(bool result, const QString &errorMessage, bool *rollback)>;

    static constexpr int PageSize = 30;
    static constexpr int BusyTimeoutMilliseconds = 5000;

    // Opens (and creates when missing) the database file; isOpen() tells
    // whether that worked.
    explicit ZVDBModelConvertor(const QString &path);
    virtual ~ZVDBModelConvertor();
    ZVDBModelConvertor(const ZVDBModelConvertor &) = delete;
    ZVDBModelConvertor &operator=(const ZVDBModelConvertor &) = delete;

    // The mapper on the file, or null when the file cannot be opened.
    static std::unique_ptr<ZVDBModelConvertor> initWithDB(const QString &path);

    bool isOpen() const;
    QString databasePath() const;
    // Closes the connection; harmless when already closed. Operations after it
    // answer failure.
    void closeDB();

    // <data folder>/<bundle identifier>/<cloudUser or "orvelloduser-guest">,
    // created when missing; a null QString when it cannot be created.
    QString dbDirectoryPath() const;
    // The signed-in cloud user's folder name; none here.
    virtual QString cloudUser() const;

    // Adds a deterministic scalar SQL function of the given argument count
    // to this connection, for statements of the calling code (SQLite's
    // function interface); false when closed or refused.
    using ScalarFunction = void (*)(sqlite3_context *, int, sqlite3_value **);
    bool createScalarFunction(const char *name, int argumentCount, ScalarFunction function);

    // True when "PRAGMA integrity_check" answers exactly "ok".
    bool checkDBIntegrity();
    // Why the file is no sound database, in SQLite's words ("file is not a
    // database", what a quick check of its pages finds); empty when it is
    // sound, and also when that cannot be told now (the file is locked by
    // another connection, or cannot be read): only a file found damaged may
    // be given up. A quick check reads every page once, without the index
    // comparisons of the full integrity check.
    QString damage();

    // ---- schema ----
    bool zvdb_createTableWithModelClass(const QMetaObject *cls);
    bool zvdb_dropTableWithModelClass(const QMetaObject *cls);
    // Creates the empty table "Temp_<class>" with the class's columns; the
    // class's own table and rows are left alone.
    bool zvdb_updateTableWithModelClass(const QMetaObject *cls);
    // The creation statement of the class's columns under a table name.
    static QString createTableStatement(const QMetaObject *cls, const QString &tableName);
    static QString tableName(const QMetaObject *cls);

    // ---- statements given as text ----
    // Runs one or more statements separated by semicolons; true when all succeeded.
    bool executeSQLs(const QString &sqls);
    // Runs the statements in one transaction; on the first failure the
    // transaction is rolled back and the answer is false.
    bool executeSqlsInTransaction(const QStringList &sqls);
    // Runs one statement, a query for actionType 0 and an update otherwise,
    // with the arguments bound to its placeholders, and calls back once.
    void executeSQLActionTypeWithBlock(const QString &sql, int actionType, const ExecuteBlock &block,
                                       const QVariantList &arguments = {});
    // Runs the statements in order in one transaction. A failing statement
    // stops the run and calls back with its error, the rollback flag already
    // set; a last call back (without a message) follows in every case. The
    // transaction is committed only when no statement failed and the flag was
    // left clear.
    void executeTransactionSqlsWithBlock(const QStringList &sqls, const TransactionBlock &block);

    // ---- writing records ----
    // Inserts the record into its class's table. A record without local_uuid
    // gets a new one; on success its autoincrement_id becomes the row id.
    bool zvdb_insertModel(ZVBaseModel *model);
    // Inserts all records in one transaction, each under a new local_uuid.
    // When one fails nothing is stored, the records keep the identities they
    // had before the call, and the answer is false.
    bool zvdb_batchInsertModels(const ModelList &models);
    template <typename T>
    bool zvdb_batchInsertModels(const QList<std::shared_ptr<T>> &models)
    {
        return zvdb_batchInsertModels(ModelList(models.cbegin(), models.cend()));
    }

    // Sets the columns of the record's present values in the row with its
    // local_uuid; absent values never overwrite a column. With keys only
    // those properties are written.
    bool zvdb_updateModel(ZVBaseModel *model) { return zvdb_updateModelWithKeys(model, {}); }
    bool zvdb_updateModelWithKeys(ZVBaseModel *model, const QStringList &keys);
    // Updates the row whose column equals the value; only for records of the
    // class "VKModel", false for any other.
    bool zvdb_updateModelWithColumnNameColumnValue(ZVBaseModel *model, const QString &columnName,
                                                   const QVariant &columnValue);
    bool zvdb_batchUpdateModels(const ModelList &models) { return zvdb_batchUpdateModelsWithKeys(models, {}); }
    bool zvdb_batchUpdateModelsWithKeys(const ModelList &models, const QStringList &keys);

    // Deletes the row with the record's local_uuid (false when it has none).
    bool zvdb_deleteModel(ZVBaseModel *model);
    // Deletes each record on its own; true when every delete succeeded.
    bool zvdb_deleteModels(const ModelList &models);
    // Deletes the rows matching the condition, every row without one.
    bool zvdb_deleteFromTableWhere(const QMetaObject *cls, const ZVDBCondition &where = {});

    // ---- reading records ----
    // The record whose local_uuid equals the identity, letter case ignored.
    ModelPtr zvdb_selectFromTableWithLocalUUID(const QMetaObject *cls, const QString &localUuid);
    std::optional<ModelList> zvdb_selectFromTableWithLocalUUIDArr(const QMetaObject *cls,
                                                                  const QStringList &localUuids);
    // Rows matching the condition (all without one), in the given order; a
    // pageIndex of 0 or more reads that page of PageSize rows, a negative one
    // reads all rows. std::nullopt when the statement fails.
    std::optional<ModelList> zvdb_selectFromTableWhereOrderbyPageIndex(const QMetaObject *cls,
                                                                       const ZVDBCondition &where,
                                                                       const QString &orderby, int pageIndex);
    qint64 rowCountOfTableWithCondition(const QMetaObject *cls, const ZVDBCondition &condition = {});

    // A new record of the class from a result row: NULL entries are left out,
    // dates are read from seconds since 1970, number objects from their text
    // (C locale), columns that name no property go to setValueForUndefinedKey.
    static ModelPtr modelFromResultDictWithModelClass(const QVariantMap &row, const QMetaObject *cls);

    // Typed forms of the selects.
    template <typename T>
    std::shared_ptr<T> selectModelWithLocalUUID(const QString &localUuid)
    {
        return std::static_pointer_cast<T>(zvdb_selectFromTableWithLocalUUID(&T::staticMetaObject, localUuid));
    }
    template <typename T>
    std::optional<QList<std::shared_ptr<T>>> selectModels(const ZVDBCondition &where = {}, const QString &orderby = {},
                                                          int pageIndex = -1)
    {
        const auto rows = zvdb_selectFromTableWhereOrderbyPageIndex(&T::staticMetaObject, where, orderby, pageIndex);
        if (!rows)
            return std::nullopt;
        QList<std::shared_ptr<T>> result;
        result.reserve(rows->size());
        for (const ModelPtr &row : *rows)
            result.append(std::static_pointer_cast<T>(row));
        return result;
    }

    struct Private; // the connection and its statement cache

private:
    bool createTableNamed(const QMetaObject *cls, const QString &table);

    std::unique_ptr<Private> d;
};
