#pragma once
// Between Qt values and SQLite values, for the mapper's own sources only.

#include <QVariant>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

namespace ZVDBSQLiteValues {

// A column value: qint64, double, QString, QByteArray (an empty BLOB stays a
// non-null empty QByteArray), or an invalid QVariant for NULL.
QVariant columnValue(const SQLite::Column &column);

// Binds a value as SQLite stores it: text as text, data as a BLOB, dates as
// seconds since 1970 (floating point), booleans as 1 and 0, integers as 64-bit
// integers (unsigned 64-bit values by their bit pattern), floating values as
// doubles, absent values and the null marker as NULL.
void bindValue(SQLite::Statement &statement, int index, const QVariant &value);

// Binds the text form of a number (C locale, shortest form that reads back to
// the same number); used for number objects, whose column is TEXT.
void bindNumberText(SQLite::Statement &statement, int index, const QVariant &number);

} // namespace ZVDBSQLiteValues
