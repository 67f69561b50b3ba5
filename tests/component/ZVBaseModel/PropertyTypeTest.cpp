// What the mapper learns from a property's declared type: whether it can be
// stored, its column type, and whether it is a date, number or data object or
// a plain number.

#include "ZVBaseModel/ZVPropertyTypeConst.h"
#include "component/ZVDBModelConvertor/StorageTestRecords.h"
#include "support/CaseName.h"

#include <QColor>
#include <QRectF>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each TypeCase pairs a meta type with the answers expected for it. The parameterized test turns
// that meta type into a ZVPropertyType once and puts the same value to the column, support and
// kind functions, while the code text is asked for straight from the meta type. Kind is a bit
// mask, so one integer carries the expected result of four yes/no functions: Number alone demands
// true for the number object and false for the other three. The last test asks the same questions
// of properties taken from a real record class.
enum Kind { None = 0, Date = 1, Number = 2, Data = 4, Numerical = 8 };

struct TypeCase
{
    const char *label;
    QMetaType type;
    const char *column; // nullptr: no column
    // Kind bits that must be true; a bit left out is checked as false, so None demands that all
    // four kind functions say no.
    int kinds;
    // Expected code text: a short code such as "i" for a plain value, or @ followed by the quoted
    // type name for most object types.
    const char *code;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TypeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TypeCase &c, std::ostream *os)
{
    *os << c.label;
}

class PropertyTypeTest : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(PropertyTypeTest, ClassifiesTheDeclaredType)
{
    const TypeCase &c = GetParam();
    const ZVPropertyType type = ZVPropertyTypeOf(c.type);
    const QString column = ZVPropertyTypeConvertToSqliteDataType(type);
    if (c.column) {
        EXPECT_EQ(column, QLatin1String(c.column));
        EXPECT_TRUE(ZVPropertyTypeIsSupportedBySqlite(type));
    } else {
        // isNull is stricter than isEmpty: an empty but non-null column name would fail here.
        EXPECT_TRUE(column.isNull()) << column.toStdString();
        EXPECT_FALSE(ZVPropertyTypeIsSupportedBySqlite(type));
    }
    // The cast matters because the mask yields the bit's value, not 1. For Data, 4 & 4 is 4, which
    // would not equal true.
    EXPECT_EQ(ZVPropertyTypeIsNSDate(type), bool(c.kinds & Date));
    EXPECT_EQ(ZVPropertyTypeIsNSNumber(type), bool(c.kinds & Number));
    EXPECT_EQ(ZVPropertyTypeIsNSData(type), bool(c.kinds & Data));
    EXPECT_EQ(ZVPropertyTypeIsNumerical(type), bool(c.kinds & Numerical));
    EXPECT_EQ(ZVPropertyTypeCodeText(c.type), QString::fromUtf8(c.code));
}

// A scoped enum without a stated underlying type uses int, hence the code "i" in the table below.
enum class Colour { Red, Green };
// The underlying type decides the code, here "Q" for quint64. The value 2^40 would not fit in 32
// bits.
enum class Wide : quint64 { Big = 1ull << 40 };

// Some neighbouring rows differ on purpose. An optional number goes to a TEXT column and counts as
// Number, while the bare number goes to INTEGER or REAL and counts as Numerical. long and qint64
// keep separate codes, "l" and "q", because they are distinct C++ types even where both have 64
// bits. A QVariant is a bare "@" because it names no particular type.
INSTANTIATE_TEST_SUITE_P(
    DeclaredTypes, PropertyTypeTest,
    ::testing::Values(
        TypeCase{"text", QMetaType::fromType<QString>(), "TEXT", None, "@\"QString\""},
        TypeCase{"number int64", QMetaType::fromType<std::optional<qint64>>(), "TEXT", Number,
                 "@\"std::optional<qlonglong>\""},
        TypeCase{"number double", QMetaType::fromType<std::optional<double>>(), "TEXT", Number,
                 "@\"std::optional<double>\""},
        TypeCase{"number int", QMetaType::fromType<std::optional<int>>(), "TEXT", Number, "@\"std::optional<int>\""},
        TypeCase{"number bool", QMetaType::fromType<std::optional<bool>>(), "TEXT", Number, "@\"std::optional<bool>\""},
        TypeCase{"data", QMetaType::fromType<QByteArray>(), "BLOB", Data, "@\"QByteArray\""},
        TypeCase{"date", QMetaType::fromType<QDateTime>(), "INTEGER", Date, "@\"QDateTime\""},
        TypeCase{"bool", QMetaType::fromType<bool>(), "INTEGER", Numerical, "B"},
        TypeCase{"char", QMetaType::fromType<char>(), "INTEGER", Numerical, "c"},
        TypeCase{"signed char", QMetaType::fromType<signed char>(), "INTEGER", Numerical, "c"},
        TypeCase{"unsigned char", QMetaType::fromType<unsigned char>(), "INTEGER", Numerical, "C"},
        TypeCase{"short", QMetaType::fromType<short>(), "INTEGER", Numerical, "s"},
        TypeCase{"ushort", QMetaType::fromType<ushort>(), "INTEGER", Numerical, "S"},
        TypeCase{"int", QMetaType::fromType<int>(), "INTEGER", Numerical, "i"},
        TypeCase{"uint", QMetaType::fromType<uint>(), "INTEGER", Numerical, "I"},
        TypeCase{"long", QMetaType::fromType<long>(), "INTEGER", Numerical, "l"},
        TypeCase{"ulong", QMetaType::fromType<ulong>(), "INTEGER", Numerical, "L"},
        TypeCase{"int64", QMetaType::fromType<qint64>(), "INTEGER", Numerical, "q"},
        TypeCase{"uint64", QMetaType::fromType<quint64>(), "INTEGER", Numerical, "Q"},
        TypeCase{"float", QMetaType::fromType<float>(), "REAL", Numerical, "f"},
        TypeCase{"double", QMetaType::fromType<double>(), "REAL", Numerical, "d"},
        TypeCase{"enumeration", QMetaType::fromType<Colour>(), "INTEGER", Numerical, "i"},
        TypeCase{"wide enumeration", QMetaType::fromType<Wide>(), "INTEGER", Numerical, "Q"},
        TypeCase{"untyped object", QMetaType::fromType<QVariant>(), nullptr, None, "@"},
        TypeCase{"list", QMetaType::fromType<QVariantList>(), nullptr, None, "@\"QVariantList\""},
        TypeCase{"string list", QMetaType::fromType<QStringList>(), nullptr, None, "@\"QStringList\""},
        TypeCase{"dictionary", QMetaType::fromType<QVariantMap>(), nullptr, None, "@\"QVariantMap\""},
        TypeCase{"url", QMetaType::fromType<QUrl>(), nullptr, None, "@\"QUrl\""},
        TypeCase{"colour", QMetaType::fromType<QColor>(), nullptr, None, "@\"QColor\""},
        TypeCase{"record pointer", QMetaType::fromType<ZVBaseModel *>(), nullptr, None, "@\"ZVBaseModel*\""},
        TypeCase{"callback", QMetaType::fromType<std::function<void()>>(), nullptr, None, "@?"},
        TypeCase{"class", QMetaType::fromType<const QMetaObject *>(), nullptr, None, "#"},
        TypeCase{"characters", QMetaType::fromType<char *>(), nullptr, None, "*"},
        TypeCase{"rectangle", QMetaType::fromType<QRectF>(), nullptr, None, "{QRectF}"},
        TypeCase{"void", QMetaType::fromType<void>(), nullptr, None, "v"}),
    testsupport::CaseName());

TEST(PropertyTypeOfRecordTest, ReadsTheTypeFromTheDeclaredProperty)
{
    // indexOfProperty returns -1 for an unknown name, and property() then gives an invalid
    // QMetaProperty, so renaming a property in the record class shows up as failed expectations
    // below.
    const QMetaObject &mo = StorageAllTypesRecord::staticMetaObject;
    const QMetaProperty title = mo.property(mo.indexOfProperty("title"));
    const QMetaProperty count = mo.property(mo.indexOfProperty("count"));
    const QMetaProperty uuid = mo.property(mo.indexOfProperty("local_uuid"));
    EXPECT_EQ(ZVPropertyTypeConvertToSqliteDataType(title), QStringLiteral("TEXT"));
    EXPECT_EQ(ZVPropertyTypeConvertToSqliteDataType(uuid), QStringLiteral("TEXT"));
    // A number object is a number, but not a plain numeric value.
    EXPECT_TRUE(ZVPropertyTypeIsNSNumber(count));
    EXPECT_FALSE(ZVPropertyTypeIsNumerical(count));
}

} // namespace
