/*
 * Converts single values between QVariant and SQLite's storage classes. Reading switches on the
 * type SQLite reports for the value, binding on the variant's metatype, and text on its way in
 * passes through bindUtf8. Nothing is kept between calls: the caller owns the statement and picks
 * the parameter index. The two directions are not symmetric, since a date goes in as a double and
 * a boolean as an integer, and they are read back as double and qint64.
 */
#include "ZVDBModelConvertor/ZVDBSQLiteValues.h"

#include <QDateTime>
#include <QLocale>
#include <charconv>
#include <sqlite3.h>
#include <string>

namespace {

// Binds text as UTF-8 straight from its NUL-terminated bytes; SQLite keeps its
// own copy. Text holding a NUL character keeps its full length.
void bindUtf8(SQLite::Statement &statement, int index, const char *data, qsizetype size)
{
    // qstrlen stops at the first NUL, so equal lengths prove there is none inside. "a\0b" has size
    // 3 but qstrlen 1, and goes through std::string, which carries its length.
    if (qsizetype(qstrlen(data)) == size)
        statement.bind(index, data);
    else
        statement.bind(index, std::string(data, size_t(size)));
}

void bindText(SQLite::Statement &statement, int index, const QString &text)
{
    // A null QString gives zero bytes here and is stored as empty text, not as NULL.
    const QByteArray utf8 = text.toUtf8();
    bindUtf8(statement, index, utf8.constData(), utf8.size());
}

} // namespace

namespace ZVDBSQLiteValues {

QVariant columnValue(const SQLite::Column &column)
{
    switch (column.getType()) {
    case SQLITE_INTEGER:
        return QVariant(qint64(column.getInt64()));
    case SQLITE_FLOAT:
        return QVariant(column.getDouble());
    case SQLITE_TEXT:
        return QString::fromUtf8(column.getText(), column.getBytes());
    case SQLITE_BLOB: {
        const int size = column.getBytes();
        // SQLite hands back a null pointer for a zero-length BLOB, and a QByteArray built from
        // that would be null, like an absent value.
        if (size == 0)
            return QByteArray(""); // empty, but present
        return QByteArray(static_cast<const char *>(column.getBlob()), size);
    }
    default:
        return {};
    }
}

void bindValue(SQLite::Statement &statement, int index, const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        statement.bind(index);
        return;
    case QMetaType::QString:
        bindText(statement, index, *static_cast<const QString *>(value.constData()));
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // The empty literal makes a null byte array a zero-length BLOB; SQLite would bind a null
        // pointer as NULL.
        statement.bind(index, bytes.isNull() ? "" : bytes.constData(), int(bytes.size()));
        return;
    }
    case QMetaType::QDateTime:
        // Dividing by 1000.0 keeps the milliseconds as a fraction: 1500 ms is stored as 1.5.
        statement.bind(index, double(value.toDateTime().toMSecsSinceEpoch()) / 1000.0);
        return;
    case QMetaType::Bool:
        statement.bind(index, int64_t(value.toBool() ? 1 : 0));
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        statement.bind(index, value.toDouble());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Values above the signed range wrap: 18446744073709551615 is stored as -1.
        statement.bind(index, int64_t(value.toULongLong()));
        return;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        statement.bind(index, int64_t(value.toLongLong()));
        return;
    default:
        break;
    }
    // Remaining types are stored as text if Qt can convert them, and otherwise become NULL without
    // an error.
    if (value.canConvert<QString>())
        bindText(statement, index, value.toString());
    else
        statement.bind(index);
}

void bindNumberText(SQLite::Statement &statement, int index, const QVariant &number)
{
    switch (number.metaType().id()) {
    case QMetaType::Bool:
        bindUtf8(statement, index, number.toBool() ? "1" : "0", 1);
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        bindText(statement, index, QString::number(number.toDouble(), 'g', QLocale::FloatingPointShortest));
        return;
    case QMetaType::UnknownType:
        statement.bind(index);
        return;
    default: {
        // Decimal digits of the integer, as QString::number writes them.
        char digits[24] = {};
        // to_chars writes no terminator; the zeroed last byte, kept out of its range, supplies it.
        // The longest result, "-9223372036854775808", takes 20 of the 23 usable characters.
        const auto end = std::to_chars(digits, digits + sizeof digits - 1, number.toLongLong()).ptr;
        bindUtf8(statement, index, digits, end - digits);
        return;
    }
    }
}

} // namespace ZVDBSQLiteValues
