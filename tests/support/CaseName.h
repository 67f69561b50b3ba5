#pragma once
// Names the cases of a parameterised table, for every INSTANTIATE_TEST_SUITE_P:
//   INSTANTIATE_TEST_SUITE_P(Sizes, SizeTextTest, ::testing::Values(...), testsupport::CaseName());
// A case is named by its `name`, `label` or `description` field when it has
// one. Otherwise it is named by its PrintTo (or operator<<) when it has one,
// else by its first field (a case struct of plain fields), else by what
// GoogleTest prints for a plain value. A name that an earlier case of the same
// table already has is followed by the case's place in the table, since
// GoogleTest refuses two cases of one name. The name keeps
// letters and digits, runs of anything else become one underscore, so that
// test names and ctest names are readable and stable. Something GoogleTest
// cannot print comes out as raw bytes; the name then says "byte_object",
// which the test-name check rejects.

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <type_traits>

namespace testsupport {

namespace casename {

// Converts to any field type; only used to count the fields of a case struct.
struct AnyField
{
    template <class T>
    operator T() const; // NOLINT: implicit on purpose
};

template <class Case, class... Fields>
constexpr std::size_t fieldCount()
{
    if constexpr (requires { Case{Fields{}..., AnyField{}}; })
        return fieldCount<Case, Fields..., AnyField>();
    else
        return sizeof...(Fields);
}

template <class Case>
concept Printable = requires(const Case &c, std::ostream *os)
{
    PrintTo(c, os);
}
|| requires(const Case &c, std::ostream &os)
{
    os << c;
};

template <class Case>
concept PlainStruct = std::is_class_v<Case> && std::is_aggregate_v<Case> && !Printable<Case> &&
                      fieldCount<Case>() >= 1 && fieldCount<Case>() <= 8;

template <PlainStruct Case>
const auto &firstField(const Case &c)
{
    constexpr std::size_t n = fieldCount<Case>();
    if constexpr (n == 1) {
        const auto &[a] = c;
        return a;
    } else if constexpr (n == 2) {
        [[maybe_unused]] const auto &[a, b] = c;
        return a;
    } else if constexpr (n == 3) {
        [[maybe_unused]] const auto &[a, b, d] = c;
        return a;
    } else if constexpr (n == 4) {
        [[maybe_unused]] const auto &[a, b, d, e] = c;
        return a;
    } else if constexpr (n == 5) {
        [[maybe_unused]] const auto &[a, b, d, e, f] = c;
        return a;
    } else if constexpr (n == 6) {
        [[maybe_unused]] const auto &[a, b, d, e, f, g] = c;
        return a;
    } else if constexpr (n == 7) {
        [[maybe_unused]] const auto &[a, b, d, e, f, g, h] = c;
        return a;
    } else {
        [[maybe_unused]] const auto &[a, b, d, e, f, g, h, i] = c;
        return a;
    }
}

} // namespace casename

class CaseName
{
public:
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const
    {
        const Case &c = info.param;
        if constexpr (requires { c.name; })
            return unique(sanitised(text(c.name)), info.index);
        else if constexpr (requires { c.label; })
            return unique(sanitised(text(c.label)), info.index);
        else if constexpr (requires { c.description; })
            return unique(sanitised(text(c.description)), info.index);
        else if constexpr (casename::PlainStruct<Case>)
            return unique(sanitised(text(casename::firstField(c))), info.index);
        else
            return unique(sanitised(text(c)), info.index);
    }

    // Letters and digits kept, anything else one underscore; never empty.
    static std::string sanitised(const std::string &text);
    // The name, or when an earlier case of the table has it, the name and the
    // case's place. GoogleTest names the cases of a table in order, from 0.
    static std::string unique(const std::string &name, std::size_t index);

private:
    static std::string text(const char *value) { return value ? value : ""; }
    static std::string text(const std::string &value) { return value; }
    static std::string text(const QString &value) { return value.toStdString(); }
    static std::string text(const QByteArray &value) { return value.isEmpty() ? "empty" : value.toStdString(); }
    static std::string text(const QVariant &value);
    static std::string text(const QRectF &value);
    template <class T>
    static std::string text(const T &value)
    {
        return ::testing::PrintToString(value);
    }
};

} // namespace testsupport
