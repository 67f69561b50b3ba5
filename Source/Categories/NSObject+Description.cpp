#include "Categories/NSObject+Description.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

namespace NSObjectDescription {

namespace {

QString indented(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    return QStringLiteral("    ") + result;
}

QString listDescription(const QVariantList &list)
{
    if (list.isEmpty())
        return QStringLiteral("(\n)");
    QStringList lines;
    lines.reserve(list.size());
    for (const QVariant &item : list)
        lines << indented(description(item));
    return QStringLiteral("(\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n)");
}

QString mapDescription(const QVariantMap &map)
{
    QString text = QStringLiteral("{\n");
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        text +=
            indented(it.key() + QStringLiteral(" = ") + description(it.value()) + QLatin1Char(';')) + QLatin1Char('\n');
    return text + QLatin1Char('}');
}

} // namespace

QString description(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("(null)");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return listDescription(value.toList());
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return mapDescription(value.toMap());
    case QMetaType::QDateTime:
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    case QMetaType::QByteArray:
        return QLatin1Char('<') + QString::fromLatin1(value.toByteArray().toHex()) + QLatin1Char('>');
    default:
        return value.toString();
    }
}

} // namespace NSObjectDescription
