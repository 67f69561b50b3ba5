#pragma once
// The rows of one query, handed to the callback of
// ZVDBModelConvertor::executeSQLActionTypeWithBlock. It is valid only inside
// that callback, on the database's queue; the mapper closes it afterwards.

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace SQLite {
class Statement;
}

class ZVDBResultSet
{
public:
    explicit ZVDBResultSet(SQLite::Statement &statement);
    ZVDBResultSet(const ZVDBResultSet &) = delete;
    ZVDBResultSet &operator=(const ZVDBResultSet &) = delete;

    // Moves to the next row; false after the last row or on an error.
    bool next();
    int columnCount() const;
    QString columnName(int index) const;
    int columnIndexForName(const QString &name) const;

    // The value of a column of the current row: qint64, double, QString,
    // QByteArray, or an invalid QVariant for NULL.
    QVariant value(int index) const;
    QVariant valueForColumn(const QString &name) const;
    // column name → value of the current row, NULL columns left out.
    QVariantMap resultDictionary() const;

    // The error that ended next(), empty when the rows simply ran out.
    const QString &lastErrorMessage() const { return m_lastError; }
    int lastErrorCode() const { return m_lastErrorCode; }

private:
    SQLite::Statement &m_statement;
    QString m_lastError;
    int m_lastErrorCode = 0;
};
