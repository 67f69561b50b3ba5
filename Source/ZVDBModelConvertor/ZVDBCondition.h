#pragma once
// A condition for the mapper's statements: SQL text written by the calling
// code, with a `?` placeholder for every value, and the values bound to those
// placeholders in order. The values never become part of the statement text,
// so outside text (a file name, an account name) stays a value whatever it
// holds:
//
//     convertor.zvdb_selectFromTableWhereOrderbyPageIndex(
//         &ZVSyncFileMetaData::staticMetaObject, {QStringLiteral("uniPath = ?"), {uniPath}}, {}, -1);
//
// A default-made condition is "none" (no where clause).

#include <QString>
#include <QVariantList>

class ZVDBCondition
{
public:
    ZVDBCondition() = default;
    ZVDBCondition(QString sql, QVariantList arguments = {}) : m_sql(std::move(sql)), m_arguments(std::move(arguments))
    {}

    bool isNull() const { return m_sql.isNull(); }
    const QString &sql() const { return m_sql; }
    const QVariantList &arguments() const { return m_arguments; }

private:
    QString m_sql;
    QVariantList m_arguments;
};
