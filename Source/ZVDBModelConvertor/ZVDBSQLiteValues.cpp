#include "ZVDBModelConvertor/ZVDBSQLiteValues.h"

#include <QDateTime>
#include <QLocale>
#include <sqlite3.h>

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
        statement.bind(index, value.toString().toStdString());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        statement.bind(index, bytes.isNull() ? "" : bytes.constData(), int(bytes.size()));
        return;
    }
    case QMetaType::QDateTime:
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
    if (value.canConvert<QString>())
        statement.bind(index, value.toString().toStdString());
    else
        statement.bind(index);
}

void bindNumberText(SQLite::Statement &statement, int index, const QVariant &number)
{
    QString text;
    switch (number.metaType().id()) {
    case QMetaType::Bool:
        text = number.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        text = QString::number(number.toDouble(), 'g', QLocale::FloatingPointShortest);
        break;
    case QMetaType::UnknownType:
        statement.bind(index);
        return;
    default:
        text = QString::number(number.toLongLong());
        break;
    }
    statement.bind(index, text.toStdString());
}

} // namespace ZVDBSQLiteValues
