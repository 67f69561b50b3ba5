/*
 * Keeps records in one SQLite file and reads them back as objects, over a single connection
 * guarded by one recursive mutex. Writing starts in writeSet(), which picks the values a record
 * has; the statement text gets one placeholder per value, and bindWriteSet() fills them in the
 * same order. Reading goes the other way: readModels() matches result columns to properties by
 * name and makes one record per row. Prepared statements are kept in two maps for reuse and must
 * be gone before the connection closes. SQLite exceptions are caught in the public methods and
 * become return values, and a convertor without an open database refuses its database calls.
 */
#include "ZVDBModelConvertor/ZVDBModelConvertor.h"

#include "Utils/ZVLogger.h"
#include "ZVDBModelConvertor/ZVDBSQLiteValues.h"
#include "platform/AppInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QVarLengthArray>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <cstring>
#include <mutex>
#include <source_location>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace {

// The limit applies to each of the two statement maps on its own. A full map is emptied as a
// whole, so the entry that would be the 65th ends up as the only one.
constexpr qsizetype MaxCachedStatements = 64;
// Identities per "in (...)" statement, well below SQLite's parameter limit.
constexpr qsizetype IdentitiesPerStatement = 500;

// The default argument is evaluated where the function is called, so the location is that of the
// method writing the log line and not of this helper. Passing a location on through another helper
// would lose that.
QString operationName(const std::source_location &location = std::source_location::current())
{
    return ZVLogger::callerText(location);
}

// Identities: random (version 4) UUIDs as upper-case text. A batch draws the
// random bytes of many identities from the system's source at once, as one
// call per identity costs more than writing its row.
class LocalUuids
{
public:
    // Hands out one identity and refills the buffer once all of it is used. Since m_used starts at
    // Count, the first call fills the buffer before anything is read from it.
    QString next()
    {
        if (m_used == Count) {
            QRandomGenerator::system()->fillRange(m_random, Count * 4);
            m_used = 0;
        }
        // An identity takes four 32-bit numbers, so number 3 starts at m_random + 12. The
        // increment keeps those numbers from being handed out a second time.
        return format(m_random + 4 * m_used++);
    }

    // For a single record: draws just the 16 bytes needed, without filling a batch buffer.
    static QString one()
    {
        quint32 random[4];
        QRandomGenerator::system()->fillRange(random);
        return format(random);
    }

private:
    static constexpr int Count = 256;

    // Turns 16 random bytes into the usual 8-4-4-4-12 text. The byte order of the machine does not
    // matter, as the input is random anyway.
    static QString format(const quint32 *random)
    {
        quint8 bytes[16];
        std::memcpy(bytes, random, sizeof bytes);
        // Fixes the upper half of the byte and keeps the lower: 0xA7 becomes 0x47. The next line
        // fixes the top two bits in the same way, so 0xF3 becomes 0xB3. That leaves 122 random
        // bits.
        bytes[6] = quint8((bytes[6] & 0x0F) | 0x40); // version 4: random
        bytes[8] = quint8((bytes[8] & 0x3F) | 0x80); // the DCE variant
        static constexpr char Digits[] = "0123456789ABCDEF";
        // 32 digits and 4 hyphens make exactly 36 characters. The text starts uninitialized, so
        // the loop has to write every position.
        QString text(36, Qt::Uninitialized);
        QChar *out = text.data();
        for (int i = 0; i < 16; ++i) {
            // Hyphens go before bytes 4, 6, 8 and 10, that is after 8, 12, 16 and 20 digits.
            if (i == 4 || i == 6 || i == 8 || i == 10)
                *out++ = QLatin1Char('-');
            *out++ = QLatin1Char(Digits[bytes[i] >> 4]);
            *out++ = QLatin1Char(Digits[bytes[i] & 0xF]);
        }
        return text;
    }

    // 1024 numbers of 4 bytes, 4 KiB in all, which is why the batch methods make this object on
    // the heap.
    quint32 m_random[Count * 4];
    int m_used = Count;
};

QString errorText(const SQLite::Exception &e)
{
    return QString::fromUtf8(e.what());
}

// The values one record writes. `shape` has one byte per enumerated property
// of the class ('1' when it is written), so a class and a shape name one
// statement text; the statement is prepared once and found by that key.
struct WriteSet
{
    // For a class with four properties of which the second and third are written, the shape is
    // "0110". The position in the class's property list counts, so two different selections never
    // share a shape.
    std::string shape;
    // Pointers into the list that model.properties() refers to, so a set must not outlive that
    // list. Entry i here belongs to entry i of values.
    QVarLengthArray<const ZVBaseModel::Property *, 16> properties;
    QVarLengthArray<QVariant, 16> values;

    bool isEmpty() const { return properties.isEmpty(); }
};

// The present values of a record, own class's properties first. With
// keepListed the names list says which properties to take, otherwise which to
// leave out.
WriteSet writeSet(const ZVBaseModel &model, const QStringList &names, bool keepListed, bool skipLocalUuid)
{
    const QList<ZVBaseModel::Property> &all = model.properties();
    WriteSet set;
    // Starts with nothing written; the loop flips a position to '1' in the same step that adds the
    // value, which keeps the shape and the two arrays in agreement.
    set.shape.assign(size_t(all.size()), '0');
    for (qsizetype i = 0; i < all.size(); ++i) {
        const ZVBaseModel::Property &p = all.at(i);
        // One test serves both meanings of the list. With keepListed true a name that is not
        // listed is skipped; with keepListed false a listed name is skipped.
        if (names.contains(p.name) != keepListed)
            continue;
        // SQLite assigns autoincrement_id, so it is never written. Updates also leave out
        // local_uuid, which finds the row; inserts must write it, because its column is NOT NULL.
        if (p.name == QLatin1String("autoincrement_id") || (skipLocalUuid && p.name == QLatin1String("local_uuid")))
            continue;
        QVariant value = model.readProperty(p);
        // An absent value is left out of the statement altogether. On insert the column gets its
        // default; on update the stored value stays as it was, so clearing a property does not
        // clear its column.
        if (!value.isValid())
            continue;
        set.shape[size_t(i)] = '1';
        set.properties.append(&p);
        set.values.append(std::move(value));
    }
    return set;
}

// SQLite numbers parameters from 1, so value i goes to parameter i + 1. This relies on
// insertStatement() and updateStatement() writing their marks in the order of set.properties.
void bindWriteSet(SQLite::Statement &statement, const WriteSet &set)
{
    for (qsizetype i = 0; i < set.values.size(); ++i) {
        if (set.properties.at(i)->type == ZVPropertyType::NumberObject)
            ZVDBSQLiteValues::bindNumberText(statement, int(i) + 1, set.values.at(i));
        else
            ZVDBSQLiteValues::bindValue(statement, int(i) + 1, set.values.at(i));
    }
}

// Binds the values in list order from firstIndex on. A placeholder that gets no value counts as
// NULL in SQLite and raises no error.
void bindArguments(SQLite::Statement &statement, const QVariantList &arguments, int firstIndex = 1)
{
    int index = firstIndex;
    for (const QVariant &value : arguments)
        ZVDBSQLiteValues::bindValue(statement, index++, value);
}

// For the properties local_uuid and name of table T this gives "INSERT INTO T (local_uuid,name)
// VALUES(?,?)". The names are placed unquoted, so they must be plain SQL identifiers.
QString insertStatement(const QString &table, const WriteSet &set)
{
    QString names;
    QString marks;
    for (const ZVBaseModel::Property *p : set.properties) {
        if (!names.isEmpty()) {
            names += QLatin1Char(',');
            marks += QLatin1Char(',');
        }
        names += p->name;
        marks += QLatin1Char('?');
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES(%3)").arg(table, names, marks);
}

// For the properties name and size with the key local_uuid this gives "update T set name = ?, size
// = ? where local_uuid = ?". The key's mark comes last, which is where runWrite() binds the key.
QString updateStatement(const QString &table, const WriteSet &set, const QString &keyColumn)
{
    QString sql = QStringLiteral("update %1 set").arg(table);
    for (const ZVBaseModel::Property *p : set.properties)
        sql += QLatin1Char(' ') + p->name + QLatin1String(" = ?,");
    // Removes the comma after the last assignment. With an empty set there is no comma and the cut
    // would hit the word "set"; callers turn such sets away, as an update without assignments is
    // not valid SQL.
    if (!set.isEmpty())
        sql.chop(1);
    return sql + QLatin1String(" where ") + keyColumn + QLatin1String(" = ?");
}

} // namespace

// The state behind the convertor. Its methods do no locking of their own: the caller holds the
// mutex for as long as it uses a statement obtained from here.
struct ZVDBModelConvertor::Private
{
    QString path;
    // Recursive because blocks handed in by callers run while it is held and may call the
    // convertor again on the same thread; a plain mutex would deadlock there. The path is set once
    // in the constructor and read without the lock.
    std::recursive_mutex mutex;
    // Null while no database is open. It is declared before the two statement maps because members
    // are destroyed in reverse order, and the statements have to be finalized before their
    // connection closes.
    std::unique_ptr<SQLite::Database> db;
    // Prepared statements by text; a statement is taken out while in use.
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> cache;
    // Record writes by kind, class and shape (WriteSet): their text is made
    // only when the statement is prepared. A write runs to its end without
    // calling out, so its statement stays in place while in use.
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> writes;

    // The value is the first byte of the lookup key and keeps an insert and an update of the same
    // class and shape apart.
    enum class WriteKind : char { Insert = 'I', UpdateByIdentity = 'U' };

    // Forgets every prepared statement; for text that may change the schema.
    void forgetStatements()
    {
        cache.clear();
        writes.clear();
    }

    // The key of the last lookup, kept so that its buffer is reused.
    std::string writeKey;

    // Finds or prepares the statement for a kind, class and shape. The reference holds until the
    // next call that prepares a statement or until forgetStatements(), since either may empty the
    // map. Throws SQLite::Exception when the text cannot be prepared, for instance because the
    // table does not exist.
    SQLite::Statement &writeStatement(WriteKind kind, const QMetaObject *cls, const WriteSet &set)
    {
        std::string &key = writeKey;
        key.clear();
        key += char(kind);
        // The address of the class's meta object stands for the class, so the table name is not
        // worked out on a hit. With 8-byte pointers and the shape "0110" the key has 1 + 8 + 4 =
        // 13 bytes, some of which may be zero; std::string allows that.
        key.append(reinterpret_cast<const char *>(&cls), sizeof cls);
        key += set.shape;
        const auto found = writes.find(key);
        if (found != writes.end())
            return *found->second;
        const QString table = ZVDBModelConvertor::tableName(cls);
        const QString sql = kind == WriteKind::Insert ? insertStatement(table, set)
                                                      : updateStatement(table, set, QStringLiteral("local_uuid"));
        // Prepared before the map is touched, so a failure here leaves the statements already kept
        // in place.
        auto statement = std::make_unique<SQLite::Statement>(*db, sql.toStdString());
        if (qsizetype(writes.size()) >= MaxCachedStatements)
            writes.clear();
        return *writes.emplace(key, std::move(statement)).first->second;
    }

    // The statement leaves the map while it is in use. A nested call with the same text therefore
    // prepares its own instead of resetting the one being stepped, and emptying the map cannot
    // destroy a statement in use.
    std::unique_ptr<SQLite::Statement> take(const std::string &sql)
    {
        const auto found = cache.find(sql);
        if (found != cache.end()) {
            auto statement = std::move(found->second);
            cache.erase(found);
            return statement;
        }
        return std::make_unique<SQLite::Statement>(*db, sql);
    }

    void giveBack(const std::string &sql, std::unique_ptr<SQLite::Statement> statement)
    {
        // A statement left mid-way would keep its read lock on the file.
        statement->tryReset();
        // Without clearing, a later user that binds fewer values would run with the old ones. If
        // clearing fails the statement is dropped instead of kept; the exception must not go
        // further, because this runs in BorrowedStatement's destructor, where it would end the
        // program.
        try {
            statement->clearBindings();
        } catch (const SQLite::Exception &) {
            return;
        }
        if (qsizetype(cache.size()) >= MaxCachedStatements)
            cache.clear();
        // If a nested use has already returned a statement with this text, emplace keeps that one
        // and this one is finalized.
        cache.emplace(sql, std::move(statement));
    }

    // The rows of a prepared query as records of the class.
    std::optional<ModelList> readModels(SQLite::Statement &statement, const QMetaObject *cls, bool firstOnly = false);
};

namespace {

// A prepared statement borrowed from the cache for the length of a scope.
class BorrowedStatement
{
public:
    // Must be made after the mutex is locked and in a scope that ends before the unlock, because
    // both the borrowing and the return change the shared map. Throws SQLite::Exception when the
    // text cannot be prepared.
    BorrowedStatement(ZVDBModelConvertor::Private &d, const QString &sql)
        : m_d(d), m_sql(sql.toStdString()), m_statement(d.take(m_sql))
    {}
    // Also runs when binding or stepping throws, so the statement is reset on failure as well.
    ~BorrowedStatement()
    {
        if (m_statement)
            m_d.giveBack(m_sql, std::move(m_statement));
    }
    BorrowedStatement(const BorrowedStatement &) = delete;
    BorrowedStatement &operator=(const BorrowedStatement &) = delete;

    SQLite::Statement &operator*() { return *m_statement; }
    SQLite::Statement *operator->() { return m_statement.get(); }

private:
    ZVDBModelConvertor::Private &m_d;
    // Declared before m_statement: members are initialized in declaration order, and take() needs
    // this text.
    std::string m_sql;
    std::unique_ptr<SQLite::Statement> m_statement;
};

// Binds the record's values and, when given, the value of its where clause
// after them, and runs the statement. Throws SQLite::Exception on failure.
void runWrite(SQLite::Statement &statement, const WriteSet &set, const QVariant &key = {})
{
    // A statement left mid-way would keep its lock on the file; a finished
    // one must be reset before it runs again.
    struct ResetAfterUse
    {
        SQLite::Statement &statement;
        // tryReset() reports a failure by its return value and does not throw, which matters here
        // because the destructor may run while an exception from exec() is passing through.
        ~ResetAfterUse() { statement.tryReset(); }
    } reset{statement};
    bindWriteSet(statement, set);
    // The key takes the parameter after the last value: with two values it is number 3. An invalid
    // key means that the statement has no where clause, as for an insert.
    if (key.isValid())
        ZVDBSQLiteValues::bindValue(statement, int(set.values.size()) + 1, key);
    statement.exec();
}

void runWrite(ZVDBModelConvertor::Private &d, ZVDBModelConvertor::Private::WriteKind kind, const QMetaObject *cls,
              const WriteSet &set, const QVariant &key = {})
{
    runWrite(d.writeStatement(kind, cls, set), set, key);
}

// The present values an update writes: the listed properties, or every
// property the class does not ignore; never the identity columns.
WriteSet updateSet(const ZVBaseModel &model, const QStringList &keys)
{
    // A given list takes the place of the class's ignored names: a listed property is taken even
    // if the class ignores it, though createTableStatement() makes no column for such a property.
    // Names that match no property have no effect.
    return keys.isEmpty() ? writeSet(model, model.dbtable_ignoredPropertyNames(), false, true)
                          : writeSet(model, keys, true, true);
}

} // namespace

// Steps a bound statement and makes one record per row. No rows give an empty list; std::nullopt
// means that a row came but no record of the class could be made. SQLite exceptions pass through
// to the caller, which also resets the statement afterwards.
std::optional<ZVDBModelConvertor::ModelList>
ZVDBModelConvertor::Private::readModels(SQLite::Statement &statement, const QMetaObject *cls, bool firstOnly)
{
    const int count = statement.getColumnCount();
    // Columns are matched to properties once, before the rows, so a large result does not repeat
    // the lookup by name. A null entry marks a column that the class has no property for.
    std::vector<const ZVBaseModel::Property *> properties(size_t(count), nullptr);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names.append(QString::fromUtf8(statement.getColumnName(i)));
        properties[size_t(i)] = ZVBaseModel::propertyNamed(cls, names.last());
    }
    ModelList models;
    while (statement.executeStep()) {
        ModelPtr model = ZVBaseModel::newModel(cls);
        if (!model)
            return std::nullopt;
        for (int i = 0; i < count; ++i) {
            const QVariant value = ZVDBSQLiteValues::columnValue(statement.getColumn(i));
            if (!value.isValid())
                continue; // NULL leaves the property at its default
            // A column without a property, such as a computed one or one left from an earlier
            // table layout, is handed to the record under its name instead of being dropped here.
            if (const ZVBaseModel::Property *p = properties[size_t(i)])
                model->writeProperty(*p, value);
            else
                model->setValueForUndefinedKey(value, names.at(i));
        }
        models.append(std::move(model));
        // Leaves the statement mid-way, so it still has to be reset; the BorrowedStatement of the
        // caller does that.
        if (firstOnly)
            break;
    }
    return models;
}

// Opens the file and creates it if it is missing. A failure does not throw: it is logged and
// leaves the database null, which isOpen() reports and initWithDB() turns into a null result.
ZVDBModelConvertor::ZVDBModelConvertor(const QString &path) : d(std::make_unique<Private>())
{
    d->path = path;
    try {
        d->db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                   BusyTimeoutMilliseconds);
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("%1 %2: %3").arg(operationName(), path, errorText(e)));
        d->db.reset();
    }
}

ZVDBModelConvertor::~ZVDBModelConvertor()
{
    closeDB();
}

std::unique_ptr<ZVDBModelConvertor> ZVDBModelConvertor::initWithDB(const QString &path)
{
    auto convertor = std::make_unique<ZVDBModelConvertor>(path);
    if (!convertor->isOpen())
        return nullptr;
    return convertor;
}

bool ZVDBModelConvertor::isOpen() const
{
    std::lock_guard lock(d->mutex);
    return d->db != nullptr;
}

QString ZVDBModelConvertor::databasePath() const
{
    return d->path;
}

// Finalizes the kept statements before the connection goes, as SQLite refuses to close a
// connection that still has some. A second call changes nothing, so closing by hand before the
// destructor runs is fine.
void ZVDBModelConvertor::closeDB()
{
    std::lock_guard lock(d->mutex);
    d->forgetStatements();
    d->db.reset();
}

bool ZVDBModelConvertor::createScalarFunction(const char *name, int argumentCount, ScalarFunction function)
{
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return false;
    // The flags put demands on the function: it must return the same result for the same
    // arguments, since SQLite may then call it once and reuse the answer, and it must have no side
    // effects. The registration belongs to this connection and ends with it.
    const int rc = sqlite3_create_function_v2(d->db->getHandle(), name, argumentCount,
                                              SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, function,
                                              nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        ZVLogger::error(
            QStringLiteral("%1 %2: %3").arg(operationName()).arg(rc).arg(QString::fromUtf8(sqlite3_errstr(rc))));
    return rc == SQLITE_OK;
}

// Gives <data location>/<bundle identifier>/<user> and creates the directory with any missing
// parents. The result is null when there is no data location or the directory cannot be made, so
// callers must check it before adding a file name.
QString ZVDBModelConvertor::dbDirectoryPath() const
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    const QString user = cloudUser();
    const QString path = base + QLatin1Char('/') + platform::AppInfo::bundleIdentifier() + QLatin1Char('/') +
                         (user.isNull() ? QStringLiteral("orvelloduser-guest") : user);
    if (!QFileInfo::exists(path) && !QDir().mkpath(path))
        return {};
    return path;
}

QString ZVDBModelConvertor::cloudUser() const
{
    // A null QString makes dbDirectoryPath() choose the guest directory; an empty but non-null one
    // would not.
    return {};
}

// False covers a closed database and a check that could not run as well as real findings. The
// mutex is held for the whole check, which reads through the file, so calls from other threads
// wait.
bool ZVDBModelConvertor::checkDBIntegrity()
{
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return false;
    try {
        SQLite::Statement statement(*d->db, "PRAGMA integrity_check");
        if (!statement.executeStep())
            return false;
        // SQLite answers with the single row "ok" when it finds nothing and with one row per
        // finding otherwise, so the first row decides.
        return statement.getColumn(0).getString() == "ok";
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("%1 %2").arg(operationName(), errorText(e)));
        return false;
    }
}

// Returns the findings as text. Empty text means that no damage was found, which includes a closed
// database and a check that failed for another reason, such as a lock. It uses quick_check, which
// leaves out the comparison of indexes with their tables and so takes less time than
// integrity_check.
QString ZVDBModelConvertor::damage()
{
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return {};
    try {
        SQLite::Statement statement(*d->db, "PRAGMA quick_check");
        QStringList found;
        while (statement.executeStep()) {
            const std::string line = statement.getColumn(0).getString();
            // The first few findings tell enough; a badly damaged file has
            // a hundred.
            if (line != "ok" && found.size() < 3)
                found.append(QString::fromStdString(line));
        }
        return found.join(QStringLiteral("; "));
    } catch (const SQLite::Exception &e) {
        // The low byte of an extended result code is its primary code: 267 & 0xFF is 11,
        // SQLITE_CORRUPT. A file too damaged to be checked raises one of the two codes below, and
        // then the error itself is the finding.
        const int code = e.getErrorCode() & 0xFF;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
            return errorText(e);
        ZVLogger::error(QStringLiteral("%1 %2").arg(operationName(), errorText(e)));
        return {};
    }
}

// ---- schema ----

QString ZVDBModelConvertor::tableName(const QMetaObject *cls)
{
    if (!cls)
        return {};
    // A class that stands in for a record under another name keeps that
    // record's table.
    const int named = cls->indexOfClassInfo("dbtable_name");
    // indexOfClassInfo() also searches the base classes, so a subclass without an entry of its own
    // uses the table named by its base. The name goes into statements unquoted and must be a plain
    // SQL identifier.
    return QString::fromLatin1(named >= 0 ? cls->classInfo(named).value() : cls->className());
}

// For a class with name (TEXT) and size (INTEGER) the text is the two identity columns followed by
// " name TEXT , size INTEGER )". Because of "if not exists", running it on an existing table
// succeeds and changes nothing, even if the class has gained properties since.
QString ZVDBModelConvertor::createTableStatement(const QMetaObject *cls, const QString &table)
{
    const QStringList ignored = ZVBaseModel::dbtable_ignoredPropertyNames(cls);
    QString sql = QStringLiteral("create table if not exists %1 (").arg(table);
    // An integer primary key is SQLite's row id, which is why the inserts can read
    // autoincrement_id back as the last inserted row id. With autoincrement, the ids of deleted
    // rows are not given out again.
    sql += QStringLiteral("%1 integer PRIMARY KEY autoincrement, ").arg(QStringLiteral("autoincrement_id"));
    sql += QStringLiteral("%1 TEXT NOT NULL, ").arg(QStringLiteral("local_uuid"));
    bool anyColumn = false;
    for (const ZVBaseModel::Property &p : ZVBaseModel::enumerateProperties(cls)) {
        // The identity columns are already in the text; naming one twice would make the statement
        // fail.
        if (p.name == QLatin1String("autoincrement_id") || p.name == QLatin1String("local_uuid") ||
            ignored.contains(p.name))
            continue;
        const QString columnType = ZVPropertyTypeConvertToSqliteDataType(p.type);
        if (columnType.isNull()) {
            ZVLogger::debug(QStringLiteral("%1 %2 的 %3 属性已在建表时自动忽略 ")
                                .arg(operationName(), QLatin1String(cls->className()), p.name));
            continue;
        }
        sql += QStringLiteral(" %1 %2 ,").arg(p.name, columnType);
        anyColumn = true;
    }
    // A property column ends in " ," and loses one character. Without any, the text still ends in
    // the ", " after local_uuid and loses two.
    sql.chop(anyColumn ? 1 : 2);
    return sql + QLatin1Char(')');
}

bool ZVDBModelConvertor::zvdb_createTableWithModelClass(const QMetaObject *cls)
{
    if (!ZVBaseModel::isModelClass(cls))
        return false;
    return createTableNamed(cls, tableName(cls));
}

bool ZVDBModelConvertor::createTableNamed(const QMetaObject *cls, const QString &table)
{
    const QString sql = createTableStatement(cls, table);
    ZVLogger::debug(QStringLiteral("%1 %2").arg(operationName(), sql));
    const bool ok = executeSQLs(sql);
    if (ok)
        ZVLogger::debug(QStringLiteral("== %1 表创建成功 ==").arg(table));
    else
        ZVLogger::error(QStringLiteral("== %1 表创建失败 ==").arg(table));
    return ok;
}

bool ZVDBModelConvertor::zvdb_dropTableWithModelClass(const QMetaObject *cls)
{
    if (!ZVBaseModel::isModelClass(cls))
        return false;
    // There is no "if exists", so dropping a table that is not there fails and returns false.
    const bool ok = executeSQLs(QStringLiteral("drop table ") + tableName(cls) + QLatin1Char(' '));
    if (ok)
        ZVLogger::debug(QStringLiteral("%1 表在升级时成功删除").arg(tableName(cls)));
    else
        ZVLogger::error(QStringLiteral("%1 表在升级时删除失败").arg(tableName(cls)));
    return ok;
}

bool ZVDBModelConvertor::zvdb_updateTableWithModelClass(const QMetaObject *cls)
{
    if (!ZVBaseModel::isModelClass(cls))
        return false;
    // Creates a table with the class's present columns beside the one in use, for example Temp_T
    // for T. No rows are moved here.
    return createTableNamed(cls, QStringLiteral("Temp_") + tableName(cls));
}

// ---- statements given as text ----

bool ZVDBModelConvertor::executeSQLs(const QString &sqls)
{
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return false;
    try {
        d->forgetStatements(); // the text may change the schema
        // The text may hold several statements separated by semicolons. They are not wrapped in a
        // transaction, so when one fails, those before it keep their effect.
        d->db->exec(sqls.toStdString());
        return true;
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("%1 %2: %3").arg(operationName()).arg(e.getErrorCode()).arg(errorText(e)));
        return false;
    }
}

bool ZVDBModelConvertor::executeSqlsInTransaction(const QStringList &sqls)
{
    if (sqls.isEmpty()) {
        ZVLogger::error(QStringLiteral("%1 参数错误，sqls is empty!").arg(operationName()));
        return false;
    }
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return false;
    try {
        // IMMEDIATE takes the write lock at the start. Waiting for another writer then happens
        // here, within the busy timeout, and not halfway through the list.
        SQLite::Transaction transaction(*d->db, SQLite::TransactionBehavior::IMMEDIATE);
        for (const QString &sql : sqls) {
            // Each list entry must be a single statement, as SQLite compiles only the first one in
            // a text. exec() throws when a row comes back, so a select in the list fails the whole
            // batch.
            SQLite::Statement statement(*d->db, sql.toStdString());
            statement.exec();
        }
        transaction.commit();
        return true;
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("%1 executeSQLList Err %2: %3")
                            .arg(operationName())
                            .arg(e.getErrorCode())
                            .arg(errorText(e)));
        return false; // the transaction rolls back as it goes out of scope
    }
}

void ZVDBModelConvertor::executeSQLActionTypeWithBlock(const QString &sql, int actionType, const ExecuteBlock &block,
                                                       const QVariantList &arguments)
{
    // Held while the block runs, so other threads wait for it. A block that was given is called
    // exactly once, whichever way the method ends.
    std::lock_guard lock(d->mutex);
    if (!d->db) {
        if (block)
            block(false, nullptr, QStringLiteral("database is closed"));
        return;
    }
    // Prepared for this call and kept out of the maps, so nothing the block or forgetStatements()
    // does to them can take the statement away while it runs.
    std::unique_ptr<SQLite::Statement> statement;
    try {
        statement = std::make_unique<SQLite::Statement>(*d->db, sql.toStdString());
        bindArguments(*statement, arguments);
    } catch (const SQLite::Exception &e) {
        if (block)
            block(false, nullptr, errorText(e));
        ZVLogger::error(QStringLiteral("%1 executeSQL error%2 %3:  %4!")
                            .arg(operationName())
                            .arg(actionType == 0 ? 1 : 2)
                            .arg(e.getErrorCode())
                            .arg(errorText(e)));
        return;
    }
    // 0 means a query whose rows the block reads; any other value runs the text as an update.
    if (actionType == 0) {
        // Lives on this stack frame and reads from the local statement, so the block must not keep
        // the pointer after it returns.
        ZVDBResultSet resultSet(*statement);
        // Success here means that the statement was prepared and bound; no row has been read yet.
        // Errors while stepping show up in the result set, which is why it is looked at again
        // after the block.
        if (block)
            block(true, &resultSet, {});
        if (!resultSet.lastErrorMessage().isEmpty())
            ZVLogger::error(QStringLiteral("%1 executeSQL error1 %2:  %3!")
                                .arg(operationName())
                                .arg(resultSet.lastErrorCode())
                                .arg(resultSet.lastErrorMessage()));
        return;
    }
    try {
        d->forgetStatements(); // an update given as text may change the schema
        statement->exec();
    } catch (const SQLite::Exception &e) {
        if (block)
            block(false, nullptr, errorText(e));
        ZVLogger::error(QStringLiteral("%1 executeSQL error2 %2:  %3!")
                            .arg(operationName())
                            .arg(e.getErrorCode())
                            .arg(errorText(e)));
        return;
    }
    if (block)
        block(true, nullptr, {});
}

void ZVDBModelConvertor::executeTransactionSqlsWithBlock(const QStringList &sqls, const TransactionBlock &block)
{
    // An empty list is only logged; the block is not called.
    if (sqls.isEmpty()) {
        ZVLogger::error(QStringLiteral("%1 参数错误，sqls is empty!").arg(operationName()));
        return;
    }
    std::lock_guard lock(d->mutex);
    // The block gets a pointer to this flag and can set it to true to have the whole list undone
    // even though each statement worked.
    bool rollback = false;
    if (!d->db) {
        if (block)
            block(false, QStringLiteral("database is closed"), &rollback);
        return;
    }
    // Optional so that beginning can fail inside the try while the transaction lives on to the end
    // of the method. It is declared after the lock, so an undo on leaving still runs with the
    // mutex held.
    std::optional<SQLite::Transaction> transaction;
    try {
        transaction.emplace(*d->db, SQLite::TransactionBehavior::IMMEDIATE);
    } catch (const SQLite::Exception &e) {
        if (block)
            block(false, errorText(e), &rollback);
        ZVLogger::error(QStringLiteral("%1 executeSQLList Err %2: %3")
                            .arg(operationName())
                            .arg(e.getErrorCode())
                            .arg(errorText(e)));
        return;
    }
    d->forgetStatements();
    bool lastResult = false;
    // Kept apart from the rollback flag, which the block can write to: once a statement has
    // failed, a block that sets the flag back to false still gets no commit.
    bool failed = false;
    for (const QString &sql : sqls) {
        try {
            SQLite::Statement statement(*d->db, sql.toStdString());
            statement.exec();
            lastResult = true;
        } catch (const SQLite::Exception &e) {
            lastResult = false;
            failed = true;
            rollback = true;
            if (block)
                block(false, errorText(e), &rollback);
            ZVLogger::error(QStringLiteral("%1 executeSQLList Err %2: %3")
                                .arg(operationName())
                                .arg(e.getErrorCode())
                                .arg(errorText(e)));
            break;
        }
    }
    // This last call also follows a failed statement, so the block then runs twice: first with the
    // error text, then with false and no text. It comes before the commit because the block can
    // still ask for a rollback here.
    if (block)
        block(lastResult, {}, &rollback);
    if (failed || rollback)
        return; // rolled back as the transaction goes out of scope
    try {
        transaction->commit();
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("%1 commit %2").arg(operationName(), errorText(e)));
    }
}

// ---- writing records ----

bool ZVDBModelConvertor::zvdb_insertModel(ZVBaseModel *model)
{
    if (!model)
        return false;
    // An identity the record already has is kept, and only a null one is filled in. It must be set
    // before the write set is taken, or the NOT NULL column would get no value. A failed insert
    // leaves the new identity on the record.
    if (model->local_uuid().isNull())
        model->setLocal_uuid(LocalUuids::one());
    const WriteSet set = writeSet(*model, model->dbtable_ignoredPropertyNames(), false, false);
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return false;
    try {
        SQLite::Statement &statement = d->writeStatement(Private::WriteKind::Insert, model->metaObject(), set);
        ZVLogger::debug(QStringLiteral("insert sql = %1").arg(QString::fromStdString(statement.getQuery())));
        runWrite(statement, set);
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("error = %1").arg(errorText(e)));
        return false;
    }
    // Read under the same lock as the insert, so no other insert through this convertor can come
    // between and change the last row id.
    model->setAutoincrement_id(d->db->getLastInsertRowid());
    ZVLogger::debug(QStringLiteral("insert sql aid = %1").arg(model->autoincrement_id()));
    return true;
}

bool ZVDBModelConvertor::zvdb_batchInsertModels(const ModelList &models)
{
    if (models.isEmpty()) {
        ZVLogger::error(QStringLiteral("%1 批量插入空数据").arg(operationName()));
        return false;
    }
    // What a record carried before the batch changed it, so that a failed batch can put the
    // earlier values back on the objects.
    struct Previous
    {
        ZVBaseModel *model;
        QString localUuid;
        qint64 autoincrementId;
    };
    std::vector<Previous> handled;
    handled.reserve(size_t(models.size()));
    const auto restore = [&handled] {
        for (const Previous &p : handled) {
            p.model->setLocal_uuid(p.localUuid);
            p.model->setAutoincrement_id(p.autoincrementId);
        }
    };

    const auto identities = std::make_unique<LocalUuids>();
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return false;
    try {
        SQLite::Transaction transaction(*d->db, SQLite::TransactionBehavior::IMMEDIATE);
        for (const ModelPtr &model : models) {
            // Thrown and not returned, so that a null entry takes the same way out as an SQLite
            // error: rollback, log line, restore.
            if (!model)
                throw SQLite::Exception("a batch holds no record", SQLITE_MISUSE);
            // Noted before the record is changed, so the record whose insert fails is among those
            // put back.
            handled.push_back(Previous{model.get(), model->local_uuid(), model->autoincrement_id()});
            // Unlike zvdb_insertModel(), a batch gives each record a new identity even if it has
            // one already.
            model->setLocal_uuid(identities->next());
            const WriteSet set = writeSet(*model, model->dbtable_ignoredPropertyNames(), false, false);
            runWrite(*d, Private::WriteKind::Insert, model->metaObject(), set);
            model->setAutoincrement_id(d->db->getLastInsertRowid());
        }
        transaction.commit();
        return true;
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("%1 批量插入数据出错中断 %2").arg(operationName(), errorText(e)));
        // The transaction went out of scope with the try block, so its rows are already undone
        // when the objects get their old values back.
        restore();
        return false;
    }
}

bool ZVDBModelConvertor::zvdb_updateModelWithKeys(ZVBaseModel *model, const QStringList &keys)
{
    // Without an identity there is nothing to find the row by.
    if (!model || model->local_uuid().isNull())
        return false;
    const WriteSet set = updateSet(*model, keys);
    if (set.isEmpty()) {
        ZVLogger::error(QStringLiteral("%1 no column to update").arg(operationName()));
        return false;
    }
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return false;
    try {
        // True means that the statement ran. The number of changed rows is not looked at, so an
        // identity without a row also answers true.
        runWrite(*d, Private::WriteKind::UpdateByIdentity, model->metaObject(), set, model->local_uuid());
        return true;
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("%1 %2").arg(operationName(), errorText(e)));
        return false;
    }
}

bool ZVDBModelConvertor::zvdb_updateModelWithColumnNameColumnValue(ZVBaseModel *model, const QString &columnName,
                                                                   const QVariant &columnValue)
{
    if (!model || qstrcmp(model->metaObject()->className(), "VKModel") != 0)
        return false;
    // The column name becomes part of the statement: it must name a property.
    if (!ZVBaseModel::propertyNamed(model->metaObject(), columnName))
        return false;
    // The column searched by is left out of the assignments, so the update does not rewrite the
    // value it looks for.
    QStringList leftOut = model->dbtable_ignoredPropertyNames();
    leftOut.append(columnName);
    const WriteSet set = writeSet(*model, leftOut, false, true);
    if (set.isEmpty())
        return false;
    const QString sql = updateStatement(tableName(model->metaObject()), set, columnName);
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return false;
    try {
        // Kept by its full text and not by shape, since the key column varies here and is not part
        // of the shape key.
        BorrowedStatement statement(*d, sql);
        // runWrite() takes an invalid QVariant as "no key", so an absent value is passed on as a
        // null pointer variant instead.
        runWrite(*statement, set, columnValue.isValid() ? columnValue : QVariant::fromValue(nullptr));
        return true;
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("%1 %2").arg(operationName(), errorText(e)));
        return false;
    }
}

bool ZVDBModelConvertor::zvdb_batchUpdateModelsWithKeys(const ModelList &models, const QStringList &keys)
{
    if (models.isEmpty()) {
        ZVLogger::error(QStringLiteral("%1 批量插入空数据").arg(operationName()));
        return false;
    }
    const auto identities = std::make_unique<LocalUuids>();
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return false;
    try {
        SQLite::Transaction transaction(*d->db, SQLite::TransactionBehavior::IMMEDIATE);
        for (const ModelPtr &model : models) {
            // One record without an identity, or with nothing to write, ends the whole batch: the
            // throw leaves the transaction uncommitted and undoes the updates before it.
            if (!model || model->local_uuid().isNull())
                throw SQLite::Exception("a record of the batch has no local_uuid", SQLITE_MISUSE);
            const WriteSet set = updateSet(*model, keys);
            if (set.isEmpty())
                throw SQLite::Exception("a record of the batch has no column to update", SQLITE_MISUSE);
            runWrite(*d, Private::WriteKind::UpdateByIdentity, model->metaObject(), set, model->local_uuid());
        }
        transaction.commit();
        return true;
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("%1 批量更新数据出错回滚 %2").arg(operationName(), errorText(e)));
        return false;
    }
}

bool ZVDBModelConvertor::zvdb_deleteModel(ZVBaseModel *model)
{
    if (!model || model->local_uuid().isNull()) {
        ZVLogger::error(QStringLiteral("%1 缺少关键删除条件I").arg(operationName()));
        return false;
    }
    // The object itself is not changed and keeps its identity. As only the statement's success
    // counts, deleting a record that has no row also answers true.
    return zvdb_deleteFromTableWhere(model->metaObject(),
                                     ZVDBCondition(QStringLiteral("local_uuid = ?"), {model->local_uuid()}));
}

bool ZVDBModelConvertor::zvdb_deleteModels(const ModelList &models)
{
    if (models.isEmpty()) {
        ZVLogger::error(QStringLiteral("%1 批量删除空数据").arg(operationName()));
        return false;
    }
    bool all = true;
    // The delete stands before && so that it runs even after an earlier failure; the other way
    // round, the first failure would skip the rest. There is no transaction around the loop, so
    // records deleted before a failure stay deleted. A null entry counts as a failure.
    for (const ModelPtr &model : models)
        all = zvdb_deleteModel(model.get()) && all;
    return all;
}

bool ZVDBModelConvertor::zvdb_deleteFromTableWhere(const QMetaObject *cls, const ZVDBCondition &where)
{
    if (!cls)
        return false;
    QString sql = QStringLiteral("delete from %1").arg(tableName(cls));
    // A condition of "none" deletes every row of the table. An empty but non-null text is
    // different: it leaves a bare "where", which cannot be prepared, and the method returns false.
    if (!where.isNull())
        sql += QStringLiteral(" where ") + where.sql();
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return false;
    try {
        BorrowedStatement statement(*d, sql);
        bindArguments(*statement, where.arguments());
        statement->exec();
        return true;
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("%1 %2").arg(operationName(), errorText(e)));
        return false;
    }
}

// ---- reading records ----

ZVDBModelConvertor::ModelPtr ZVDBModelConvertor::zvdb_selectFromTableWithLocalUUID(const QMetaObject *cls,
                                                                                   const QString &localUuid)
{
    if (!ZVBaseModel::isModelClass(cls) || localUuid.isNull())
        return nullptr;
    // NOCASE ignores the case of ASCII letters, so a lower-case identity finds the upper-case text
    // that LocalUuids writes.
    const QString sql = QStringLiteral("select * from %1 where local_uuid = ? COLLATE NOCASE").arg(tableName(cls));
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return nullptr;
    try {
        BorrowedStatement statement(*d, sql);
        ZVDBSQLiteValues::bindValue(*statement, 1, localUuid);
        const auto models = d->readModels(*statement, cls, true);
        // Null stands for "no such row" and for a failed query alike; only the failure is logged.
        return models && !models->isEmpty() ? models->first() : nullptr;
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("%1 数据查询出错 %2").arg(operationName(), errorText(e)));
        return nullptr;
    }
}

std::optional<ZVDBModelConvertor::ModelList>
ZVDBModelConvertor::zvdb_selectFromTableWithLocalUUIDArr(const QMetaObject *cls, const QStringList &localUuids)
{
    // std::nullopt means that no query was made: wrong class, empty list or closed database. A
    // query that fails gives an empty list instead, without the records of the parts already read.
    if (!ZVBaseModel::isModelClass(cls) || localUuids.isEmpty())
        return std::nullopt;
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return std::nullopt;
    ModelList all;
    try {
        // 1200 identities are read in parts of 500, 500 and 200. Records come part by part, in the
        // order SQLite finds them and not in the order of the list, and identities without a row
        // are simply missing.
        for (qsizetype start = 0; start < localUuids.size(); start += IdentitiesPerStatement) {
            const QStringList part = localUuids.mid(start, IdentitiesPerStatement);
            // For a part of three this gives "?,?,?," and, after the cut, "?,?,?". Full parts
            // share one text, so the prepared statement is reused from part to part.
            QString marks = QStringLiteral("?,").repeated(part.size());
            marks.chop(1);
            BorrowedStatement statement(
                *d, QStringLiteral("select * from %1 where local_uuid in (%2)").arg(tableName(cls), marks));
            bindArguments(*statement, QVariantList(part.cbegin(), part.cend()));
            const auto models = d->readModels(*statement, cls);
            if (!models)
                return ModelList();
            all.append(*models);
        }
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("%1 数据查询出错 %2").arg(operationName(), errorText(e)));
        return ModelList();
    }
    return all;
}

std::optional<ZVDBModelConvertor::ModelList>
ZVDBModelConvertor::zvdb_selectFromTableWhereOrderbyPageIndex(const QMetaObject *cls, const ZVDBCondition &where,
                                                              const QString &orderby, int pageIndex)
{
    if (!ZVBaseModel::isModelClass(cls))
        return std::nullopt;
    QString sql = QStringLiteral("select * from %1").arg(tableName(cls));
    if (!where.isNull())
        sql += QStringLiteral(" where ") + where.sql();
    // orderby becomes statement text and has no bound values, so it has to be written by the
    // calling code like the sql of a condition.
    if (!orderby.isNull())
        sql += QStringLiteral(" order by ") + orderby;
    // Pages count from 0: page 3 starts at offset 3 * PageSize. A negative index reads all rows.
    // The product is taken in 64 bits so that a large index does not overflow int.
    if (pageIndex >= 0)
        sql += QStringLiteral(" limit %1 offset %2").arg(PageSize).arg(qint64(PageSize) * pageIndex);
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return std::nullopt;
    try {
        BorrowedStatement statement(*d, sql);
        bindArguments(*statement, where.arguments());
        // An empty list means that no row matched; failures give std::nullopt, so the caller can
        // tell the two apart.
        return d->readModels(*statement, cls);
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("%1 数据查询出错 %2").arg(operationName(), errorText(e)));
        return std::nullopt;
    }
}

qint64 ZVDBModelConvertor::rowCountOfTableWithCondition(const QMetaObject *cls, const ZVDBCondition &condition)
{
    if (!cls)
        return 0;
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(tableName(cls));
    // Here an empty text counts as no condition, whether null or not, unlike in the delete and
    // select methods. The result 0 also stands for a closed database or a failed query.
    if (!condition.sql().isEmpty())
        sql += QStringLiteral(" where ") + condition.sql();
    std::lock_guard lock(d->mutex);
    if (!d->db)
        return 0;
    try {
        BorrowedStatement statement(*d, sql);
        bindArguments(*statement, condition.arguments());
        if (!statement->executeStep())
            return 0;
        return statement->getColumn(0).getInt64();
    } catch (const SQLite::Exception &e) {
        ZVLogger::error(QStringLiteral("%1 %2").arg(operationName(), errorText(e)));
        return 0;
    }
}

ZVDBModelConvertor::ModelPtr ZVDBModelConvertor::modelFromResultDictWithModelClass(const QVariantMap &row,
                                                                                   const QMetaObject *cls)
{
    ModelPtr model = ZVBaseModel::newModel(cls);
    if (!model)
        return nullptr;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        // An SQL NULL may come as an invalid or a null pointer variant. Both are skipped so that
        // the property keeps its default, as in readModels().
        if (!it.value().isValid() || it.value().metaType().id() == QMetaType::Nullptr)
            continue;
        // The map is sorted by key, so values are set in the order of the names and not in that of
        // the columns.
        model->setValueForKey(it.value(), it.key());
    }
    return model;
}
