#pragma once
// Readable failure messages for Qt values in these tests.

#include <QByteArray>
#include <QString>
#include <optional>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << "bytes(" << bytes.size() << ") " << bytes.toHex().toStdString();
}
QT_END_NAMESPACE
