/*
 * Sorts Qt metatypes into the ZVPropertyType kinds, and derives from the kind a type code text and
 * the SQLite column type. The tests for storable and numerical types rest on the same groupings,
 * so a kind needs its place in one group to be handled alike everywhere. ZVNumberObject converts
 * between optional numbers and plain variants; an empty optional and an invalid variant stand for
 * each other, which keeps a missing number apart from 0.
 */
#include "ZVBaseModel/ZVPropertyTypeConst.h"

#include <QDateTime>
#include <QVariant>
#include <cmath>
#include <functional>

namespace {

// Matches the exact type: an optional<int> is not an optional<qint64>, even where a conversion
// would exist.
template <typename T>
bool isType(QMetaType type)
{
    return type == QMetaType::fromType<T>();
}

// These four are the number objects that unwrap and wrap can handle. An optional of another type,
// such as float, falls through to OtherObject and gets no column. A type added here needs a branch
// in both functions as well.
bool isNumberObjectType(QMetaType type)
{
    return isType<std::optional<int>>(type) || isType<std::optional<qint64>>(type) ||
           isType<std::optional<double>>(type) || isType<std::optional<bool>>(type);
}

// Gives an enumeration the plain integer kind of the same size and signedness, so it is stored and
// converted like that integer. A four-byte unsigned enumeration becomes UInt.
ZVPropertyType enumerationType(QMetaType type)
{
    const bool isUnsigned = type.flags().testFlag(QMetaType::IsUnsignedEnumeration);
    switch (type.sizeOf()) {
    case 1:
        return isUnsigned ? ZVPropertyType::UChar : ZVPropertyType::Char;
    case 2:
        return isUnsigned ? ZVPropertyType::UShort : ZVPropertyType::Short;
    case 4:
        return isUnsigned ? ZVPropertyType::UInt : ZVPropertyType::Int;
    case 8:
        return isUnsigned ? ZVPropertyType::ULongLong : ZVPropertyType::LongLong;
    default:
        return ZVPropertyType::Other;
    }
}

} // namespace

// Types with fixed Qt ids are settled in the switch; the tests after it handle types whose ids are
// given at run time. Their order matters, because the general pointer test would otherwise take
// char and meta-object pointers, and the last line takes whatever is left.
ZVPropertyType ZVPropertyTypeOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
        return ZVPropertyType::CStyleBool;
    case QMetaType::Char:
    case QMetaType::SChar:
        return ZVPropertyType::Char;
    case QMetaType::UChar:
        return ZVPropertyType::UChar;
    case QMetaType::Short:
        return ZVPropertyType::Short;
    case QMetaType::UShort:
        return ZVPropertyType::UShort;
    case QMetaType::Int:
        return ZVPropertyType::Int;
    case QMetaType::UInt:
        return ZVPropertyType::UInt;
    case QMetaType::Long:
        return ZVPropertyType::Long;
    case QMetaType::ULong:
        return ZVPropertyType::ULong;
    case QMetaType::LongLong:
        return ZVPropertyType::LongLong;
    case QMetaType::ULongLong:
        return ZVPropertyType::ULongLong;
    case QMetaType::Float:
        return ZVPropertyType::Float;
    case QMetaType::Double:
        return ZVPropertyType::Double;
    case QMetaType::Void:
        return ZVPropertyType::Void;
    case QMetaType::QString:
        return ZVPropertyType::TextObject;
    case QMetaType::QByteArray:
        return ZVPropertyType::DataObject;
    case QMetaType::QDateTime:
        return ZVPropertyType::DateObject;
    case QMetaType::QVariant:
        return ZVPropertyType::Id;
    // Listed by hand because the tests below would call value types such as QRect an OtherObject.
    case QMetaType::UnknownType:
    case QMetaType::VoidStar:
    case QMetaType::Nullptr:
    case QMetaType::QChar:
    case QMetaType::QRect:
    case QMetaType::QRectF:
    case QMetaType::QSize:
    case QMetaType::QSizeF:
    case QMetaType::QPoint:
    case QMetaType::QPointF:
    case QMetaType::QLine:
    case QMetaType::QLineF:
        return ZVPropertyType::Other;
    default:
        break;
    }
    if (isNumberObjectType(type))
        return ZVPropertyType::NumberObject;
    if (isType<char *>(type) || isType<const char *>(type))
        return ZVPropertyType::CStyleStringPtr;
    if (isType<const QMetaObject *>(type))
        return ZVPropertyType::Class;
    if (type.flags().testFlag(QMetaType::IsEnumeration))
        return enumerationType(type);
    // std::function has no end of possible signatures, so it is recognised by the start of its
    // type name and not by a comparison of types.
    const QByteArrayView name(type.name());
    if (name.startsWith("std::function"))
        return ZVPropertyType::Block;
    // Pointers to QObject classes pass this test and count as objects; other pointers do not.
    if (type.flags().testFlag(QMetaType::IsPointer) && !type.flags().testFlag(QMetaType::PointerToQObject))
        return ZVPropertyType::Other;
    return ZVPropertyType::OtherObject;
}

// Plain kinds give a fixed constant. Object kinds and the rest carry the type's name, in two
// different wrappers.
QString ZVPropertyTypeCodeText(QMetaType type)
{
    switch (ZVPropertyTypeOf(type)) {
    case ZVPropertyType::Char:
        return ZV_PropertyTypeChar;
    case ZVPropertyType::UChar:
        return ZV_PropertyTypeUChar;
    case ZVPropertyType::Short:
        return ZV_PropertyTypeShort;
    case ZVPropertyType::UShort:
        return ZV_PropertyTypeUShort;
    case ZVPropertyType::Int:
        return ZV_PropertyTypeInt;
    case ZVPropertyType::UInt:
        return ZV_PropertyTypeUInt;
    case ZVPropertyType::Long:
        return ZV_PropertyTypeLong;
    case ZVPropertyType::ULong:
        return ZV_PropertyTypeULong;
    case ZVPropertyType::LongLong:
        return ZV_PropertyTypeLongLong;
    case ZVPropertyType::ULongLong:
        return ZV_PropertyTypeULongLong;
    case ZVPropertyType::Float:
        return ZV_PropertyTypeFloat;
    case ZVPropertyType::Double:
        return ZV_PropertyTypeDouble;
    case ZVPropertyType::CStyleBool:
        return ZV_PropertyTypeCStyleBool;
    case ZVPropertyType::Void:
        return ZV_PropertyTypeVoid;
    case ZVPropertyType::CStyleStringPtr:
        return ZV_PropertyTypeCStyleStringPtr;
    case ZVPropertyType::Ivar:
        return ZV_PropertyTypeIvar;
    case ZVPropertyType::Method:
        return ZV_PropertyTypeMethod;
    case ZVPropertyType::Block:
        return ZV_PropertyTypeBlock;
    case ZVPropertyType::Class:
        return ZV_PropertyTypeClass;
    case ZVPropertyType::SEL:
        return ZV_PropertyTypeSEL;
    case ZVPropertyType::Id:
        return ZV_PropertyTypeId;
    case ZVPropertyType::TextObject:
    case ZVPropertyType::NumberObject:
    case ZVPropertyType::DataObject:
    case ZVPropertyType::DateObject:
    case ZVPropertyType::OtherObject:
        // A QString property gives @"QString", and a class held by pointer keeps the star in its
        // name.
        return QStringLiteral("@\"%1\"").arg(QString::fromLatin1(type.name()));
    case ZVPropertyType::Other:
        break;
    }
    // Reached for kinds without a code of their own; a QRect gives {QRect}.
    return QStringLiteral("{%1}").arg(QString::fromLatin1(type.name()));
}

namespace {

// bool belongs to this group, so it gets an INTEGER column and counts as numerical. Enumerations
// of the four usual sizes are included through the kind they were given.
bool isPlainInteger(ZVPropertyType type)
{
    switch (type) {
    case ZVPropertyType::Char:
    case ZVPropertyType::UChar:
    case ZVPropertyType::Short:
    case ZVPropertyType::UShort:
    case ZVPropertyType::Int:
    case ZVPropertyType::UInt:
    case ZVPropertyType::Long:
    case ZVPropertyType::ULong:
    case ZVPropertyType::LongLong:
    case ZVPropertyType::ULongLong:
    case ZVPropertyType::CStyleBool:
        return true;
    default:
        return false;
    }
}

bool isPlainReal(ZVPropertyType type)
{
    return type == ZVPropertyType::Float || type == ZVPropertyType::Double;
}

} // namespace

// The one place where column types are chosen. Number objects share a single kind whether they
// hold an int, a double or a bool, so the kind alone cannot pick INTEGER or REAL, and they get
// TEXT. A null QString means that the kind has no column.
QString ZVPropertyTypeConvertToSqliteDataType(ZVPropertyType type)
{
    if (type == ZVPropertyType::TextObject || type == ZVPropertyType::NumberObject)
        return QStringLiteral("TEXT");
    if (type == ZVPropertyType::DataObject)
        return QStringLiteral("BLOB");
    if (type == ZVPropertyType::DateObject || isPlainInteger(type))
        return QStringLiteral("INTEGER");
    if (isPlainReal(type))
        return QStringLiteral("REAL");
    return {};
}

// Asks the mapping itself, so a kind that gains a column type there counts as supported without a
// change here.
bool ZVPropertyTypeIsSupportedBySqlite(ZVPropertyType type)
{
    return !ZVPropertyTypeConvertToSqliteDataType(type).isNull();
}

bool ZVPropertyTypeIsNSDate(ZVPropertyType type)
{
    return type == ZVPropertyType::DateObject;
}

bool ZVPropertyTypeIsNSNumber(ZVPropertyType type)
{
    return type == ZVPropertyType::NumberObject;
}

bool ZVPropertyTypeIsNSData(ZVPropertyType type)
{
    return type == ZVPropertyType::DataObject;
}

// Covers plain numbers only. Number objects are left out because they can be empty, and
// writeProperty handles them in a separate case.
bool ZVPropertyTypeIsNumerical(ZVPropertyType type)
{
    return isPlainInteger(type) || isPlainReal(type);
}

namespace ZVNumberObject {

namespace {

// The variant must hold exactly optional<T>, which unwrap checks before it calls this. The
// condition asks whether a value is present, not whether it is nonzero, so an optional holding 0
// or false gives that value.
template <typename T>
QVariant unwrapAs(const QVariant &v)
{
    const auto &number = *static_cast<const std::optional<T> *>(v.constData());
    return number ? QVariant::fromValue(*number) : QVariant();
}

// A number from a plain value or from text in the C locale (never the user's
// locale: stored text always uses a full stop as decimal separator).
std::optional<double> asDouble(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    double d = 0;
    // Text is handled apart from other values so that it can be trimmed and the words true and
    // false accepted: " TRUE " gives 1.0. Empty text fails to parse and gives no number.
    if (value.metaType().id() == QMetaType::QString || value.metaType().id() == QMetaType::QByteArray) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return 1.0;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0.0;
        d = text.toDouble(&ok);
    } else if (value.canConvert<double>()) {
        d = value.toDouble(&ok);
    }
    if (!ok)
        return std::nullopt;
    return d;
}

// Signed integers and whole-number text are read directly, because a detour through double would
// turn 9007199254740993 into 9007199254740992. Other values go through asDouble: "12.9" gives 12
// and "true" gives 1.
std::optional<qint64> asInteger(const QVariant &value)
{
    const int id = value.metaType().id();
    if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::Bool || id == QMetaType::Short ||
        id == QMetaType::Long || id == QMetaType::Char || id == QMetaType::SChar)
        return value.toLongLong();
    if (id == QMetaType::QString) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    const std::optional<double> d = asDouble(value);
    // NaN and infinities have no integer form, so they count as no number.
    if (!d || !std::isfinite(*d))
        return std::nullopt;
    return static_cast<qint64>(std::trunc(*d));
}

} // namespace

// An empty number object and a value that is no number object give the same invalid variant; a
// caller that must tell them apart has to look at the type.
QVariant unwrap(const QVariant &numberObject)
{
    const QMetaType type = numberObject.metaType();
    if (isType<std::optional<int>>(type))
        return unwrapAs<int>(numberObject);
    if (isType<std::optional<qint64>>(type))
        return unwrapAs<qint64>(numberObject);
    if (isType<std::optional<double>>(type))
        return unwrapAs<double>(numberObject);
    if (isType<std::optional<bool>>(type))
        return unwrapAs<bool>(numberObject);
    return {};
}

// Gives a variant of the requested optional type. Where no number can be read the variant is still
// valid and holds an empty optional, so writeProperty accepts it and the property becomes absent.
QVariant wrap(QMetaType type, const QVariant &value)
{
    // Reduces a number object to its plain value first, so an optional<int> of 5 can fill an
    // optional<double> as 5.0. The second call cannot recurse again, since unwrap does not return
    // an optional.
    if (isNumberObjectType(value.metaType()))
        return wrap(type, unwrap(value));
    if (isType<std::optional<double>>(type))
        return QVariant::fromValue(asDouble(value));
    if (isType<std::optional<bool>>(type)) {
        // Compares the double with zero, so 0.5 is true, and a missing number stays empty and does
        // not turn into false.
        const std::optional<double> d = asDouble(value);
        return QVariant::fromValue(d ? std::optional<bool>(*d != 0) : std::nullopt);
    }
    const std::optional<qint64> n = asInteger(value);
    if (isType<std::optional<qint64>>(type))
        return QVariant::fromValue(n);
    if (isType<std::optional<int>>(type))
        return QVariant::fromValue(n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt);
    // A type outside the four has no wrapped form, and the invalid variant tells the caller so.
    return {};
}

} // namespace ZVNumberObject
