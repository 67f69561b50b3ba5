/*
 * Renders a QVariant as text. kindOf reduces the many Qt types to a few kinds, description
 * switches on the kind, and the list and dictionary helpers call description again for each
 * element, so nested containers recurse. Each level indents the finished text of its children,
 * which is how depth shows without a depth counter.
 */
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
    // Inner line breaks get the same four spaces, so a nested list moves right as a block and an
    // element two levels deep ends up eight spaces in. Line breaks inside a plain text are
    // indented too.
    result.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    return QStringLiteral("    ") + result;
}

QString listDescription(const QVariantList &list)
{
    // Joining no lines would leave a blank line between the brackets, so the empty list has its
    // own form.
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
    // QVariantMap iterates in ascending key order, so equal contents give equal text whatever the
    // insertion order. The last entry also ends with a semicolon.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        text +=
            indented(it.key() + QStringLiteral(" = ") + description(it.value()) + QLatin1Char(';')) + QLatin1Char('\n');
    return text + QLatin1Char('}');
}

} // namespace

ValueKind kindOf(const QVariant &value)
{
    // Checked before the type, because a variant can name a type such as Int yet hold no value,
    // and would otherwise print as 0.
    if (!value.isValid() || value.isNull())
        return ValueKind::Null;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return ValueKind::Boolean;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        return ValueKind::Integer;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return ValueKind::UnsignedInteger;
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueKind::Real;
    case QMetaType::QString:
        return ValueKind::Text;
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return ValueKind::List;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return ValueKind::Dictionary;
    case QMetaType::QDateTime:
        return ValueKind::Date;
    case QMetaType::QByteArray:
        return ValueKind::Bytes;
    default:
        return ValueKind::Other;
    }
}

QString description(const QVariant &value)
{
    switch (kindOf(value)) {
    case ValueKind::Null:
        return QStringLiteral("(null)");
    case ValueKind::Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ValueKind::Integer:
        return QString::number(value.toLongLong());
    case ValueKind::UnsignedInteger:
        // Kept apart from signed integers, whose conversion would turn 18446744073709551615 into
        // -1.
        return QString::number(value.toULongLong());
    case ValueKind::Real:
        // A Float is widened to double first, so 0.1f prints as 0.10000000149011612.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case ValueKind::Text:
        return value.toString();
    case ValueKind::List:
        return listDescription(value.toList());
    case ValueKind::Dictionary:
        return mapDescription(value.toMap());
    case ValueKind::Date:
        // The offset in the format is fixed text, so the time must be converted to UTC first.
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    case ValueKind::Bytes:
        return QLatin1Char('<') + QString::fromLatin1(value.toByteArray().toHex()) + QLatin1Char('>');
    case ValueKind::Other:
        break;
    }
    // A type that has no conversion to text gives an empty string here.
    return value.toString();
}

} // namespace NSObjectDescription
