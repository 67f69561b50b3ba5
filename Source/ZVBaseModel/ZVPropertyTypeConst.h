#pragma once
// Classification of a record property's declared type for storage. A record
// (ZVBaseModel) declares its properties with Q_PROPERTY; these functions turn
// the property's QMetaType into our own type code and answer what the SQLite
// mapper needs to know: whether the type can be stored at all, which column
// type its table gets, and whether it is a date, number or data object or a
// numeric plain value. They keep no state and may be called from any thread.
//
// Object kinds and the C++ types that stand for them:
//   text object    QString            (a null QString is an absent value)
//   number object  std::optional<int>, std::optional<qint64>,
//                  std::optional<double>, std::optional<bool>
//                                     (std::nullopt is an absent value)
//   data object    QByteArray         (a null QByteArray is an absent value)
//   date object    QDateTime          (an invalid QDateTime is an absent value)
// Plain values are bool, the signed and unsigned integers, float and double.

#include <QMetaProperty>
#include <QMetaType>
#include <QString>
#include <optional>

// The type codes, one per kind of declared type.
enum class ZVPropertyType : quint8 {
    Char,            // signed 8-bit integer
    UChar,           // unsigned 8-bit integer
    Short,           // signed 16-bit integer
    UShort,          // unsigned 16-bit integer
    Int,             // signed 32-bit integer
    UInt,            // unsigned 32-bit integer
    Long,            // long
    ULong,           // unsigned long
    LongLong,        // signed 64-bit integer
    ULongLong,       // unsigned 64-bit integer
    Float,           // 32-bit floating point
    Double,          // 64-bit floating point
    CStyleBool,      // bool
    Void,            // no value
    CStyleStringPtr, // pointer to characters
    Ivar,            // handle of a data member (no C++ property has it)
    Method,          // handle of a member function (QMetaMethod)
    Block,           // callback (std::function)
    Class,           // class object (const QMetaObject *)
    SEL,             // selector (no C++ property has it)
    Id,              // object of no declared class (QVariant)
    TextObject,      // QString
    NumberObject,    // std::optional of a number
    DataObject,      // QByteArray
    DateObject,      // QDateTime
    OtherObject,     // object of any other class (lists, maps, QObject pointers, ...)
    Other,           // pointers, structures and everything else
};

// The text form of each plain type code.
inline const QString ZV_PropertyTypeChar = QStringLiteral("c");
inline const QString ZV_PropertyTypeUChar = QStringLiteral("C");
inline const QString ZV_PropertyTypeShort = QStringLiteral("s");
inline const QString ZV_PropertyTypeUShort = QStringLiteral("S");
inline const QString ZV_PropertyTypeInt = QStringLiteral("i");
inline const QString ZV_PropertyTypeUInt = QStringLiteral("I");
inline const QString ZV_PropertyTypeLong = QStringLiteral("l");
inline const QString ZV_PropertyTypeULong = QStringLiteral("L");
inline const QString ZV_PropertyTypeLongLong = QStringLiteral("q");
inline const QString ZV_PropertyTypeULongLong = QStringLiteral("Q");
inline const QString ZV_PropertyTypeFloat = QStringLiteral("f");
inline const QString ZV_PropertyTypeDouble = QStringLiteral("d");
inline const QString ZV_PropertyTypeCStyleBool = QStringLiteral("B");
inline const QString ZV_PropertyTypeVoid = QStringLiteral("v");
inline const QString ZV_PropertyTypeCStyleStringPtr = QStringLiteral("*");
inline const QString ZV_PropertyTypeIvar = QStringLiteral("^{objc_ivar=}");
inline const QString ZV_PropertyTypeMethod = QStringLiteral("^{objc_method=}");
inline const QString ZV_PropertyTypeBlock = QStringLiteral("@?");
inline const QString ZV_PropertyTypeClass = QStringLiteral("#");
inline const QString ZV_PropertyTypeSEL = QStringLiteral(":");
inline const QString ZV_PropertyTypeId = QStringLiteral("@");

// The type code of a declared type.
ZVPropertyType ZVPropertyTypeOf(QMetaType type);
inline ZVPropertyType ZVPropertyTypeOf(const QMetaProperty &property)
{
    return ZVPropertyTypeOf(property.metaType());
}

// The text form of a declared type's code: the constants above for plain
// codes, "@\"<class>\"" for objects of a declared class, "{<name>}" for
// structures.
QString ZVPropertyTypeCodeText(QMetaType type);

bool ZVPropertyTypeIsSupportedBySqlite(ZVPropertyType type);
// "TEXT", "BLOB", "INTEGER" or "REAL"; a null QString when the type gets no column.
QString ZVPropertyTypeConvertToSqliteDataType(ZVPropertyType type);
bool ZVPropertyTypeIsNSDate(ZVPropertyType type);
bool ZVPropertyTypeIsNSNumber(ZVPropertyType type);
bool ZVPropertyTypeIsNSData(ZVPropertyType type);
// True for the plain numeric values only (number objects answer false).
bool ZVPropertyTypeIsNumerical(ZVPropertyType type);

inline bool ZVPropertyTypeIsSupportedBySqlite(const QMetaProperty &p)
{
    return ZVPropertyTypeIsSupportedBySqlite(ZVPropertyTypeOf(p));
}
inline QString ZVPropertyTypeConvertToSqliteDataType(const QMetaProperty &p)
{
    return ZVPropertyTypeConvertToSqliteDataType(ZVPropertyTypeOf(p));
}
inline bool ZVPropertyTypeIsNSDate(const QMetaProperty &p)
{
    return ZVPropertyTypeIsNSDate(ZVPropertyTypeOf(p));
}
inline bool ZVPropertyTypeIsNSNumber(const QMetaProperty &p)
{
    return ZVPropertyTypeIsNSNumber(ZVPropertyTypeOf(p));
}
inline bool ZVPropertyTypeIsNSData(const QMetaProperty &p)
{
    return ZVPropertyTypeIsNSData(ZVPropertyTypeOf(p));
}
inline bool ZVPropertyTypeIsNumerical(const QMetaProperty &p)
{
    return ZVPropertyTypeIsNumerical(ZVPropertyTypeOf(p));
}

// Number objects: between the std::optional forms and plain numbers.
namespace ZVNumberObject {
// The number held by a number object, or an invalid QVariant when it holds none
// or the value is no number object.
QVariant unwrap(const QVariant &numberObject);
// A number object of the given type holding the value, converted (text parsed in
// the C locale); an empty number object when the value is absent or not a number.
QVariant wrap(QMetaType numberObjectType, const QVariant &value);
} // namespace ZVNumberObject
