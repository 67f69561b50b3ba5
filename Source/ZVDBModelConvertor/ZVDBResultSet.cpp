/*
 * Walks a borrowed SQLite statement: next() makes a row current, and the value readers then take
 * from it by index or name. Lookups by name resolve to an index first, so all reads share the
 * checks in value().
 */
#include "ZVDBModelConvertor/ZVDBResultSet.h"

#include "ZVDBModelConvertor/ZVDBSQLiteValues.h"

#include <SQLiteCpp/Exception.h>

ZVDBResultSet::ZVDBResultSet(SQLite::Statement &statement) : m_statement(statement) {}

bool ZVDBResultSet::next()
{
    try {
        return m_statement.executeStep();
    } catch (const SQLite::Exception &e) {
        // False also means the rows ran out; only the stored error tells the two apart.
        m_lastErrorCode = e.getErrorCode();
        m_lastError = QString::fromUtf8(e.what());
        return false;
    }
}

int ZVDBResultSet::columnCount() const
{
    return m_statement.getColumnCount();
}

QString ZVDBResultSet::columnName(int index) const
{
    if (index < 0 || index >= columnCount())
        return {};
    return QString::fromUtf8(m_statement.getColumnName(index));
}

int ZVDBResultSet::columnIndexForName(const QString &name) const
{
    for (int i = 0; i < columnCount(); ++i)
        if (name.compare(columnName(i), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ZVDBResultSet::value(int index) const
{
    if (!m_statement.hasRow() || index < 0 || index >= columnCount())
        return {};
    return ZVDBSQLiteValues::columnValue(m_statement.getColumn(index));
}

QVariant ZVDBResultSet::valueForColumn(const QString &name) const
{
    // An unknown name gives index -1, which value() answers like NULL.
    return value(columnIndexForName(name));
}

QVariantMap ZVDBResultSet::resultDictionary() const
{
    QVariantMap row;
    for (int i = 0; i < columnCount(); ++i) {
        const QVariant v = value(i);
        // With two columns named `id`, the later non-NULL one wins here, while valueForColumn
        // reads the first.
        if (v.isValid())
            row.insert(columnName(i), v);
    }
    return row;
}
