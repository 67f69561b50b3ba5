/*
 * Turns test values into GoogleTest case names: text() renders a value, sanitised() reduces it to
 * ASCII letters, digits and underscores, and unique() marks repeats.
 */
#include "support/CaseName.h"

#include <cctype>
#include <set>

namespace testsupport {

std::string CaseName::sanitised(const std::string &text)
{
    std::string name;
    for (const char ch : text) {
        // Each byte of a UTF-8 letter fails this test, so "é" becomes one underscore, or nothing
        // at the start.
        if (std::isalnum(static_cast<unsigned char>(ch)) && static_cast<unsigned char>(ch) < 0x80)
            name += ch;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    // Long prints (a table row of many fields) are cut.
    if (name.size() > 60)
        name.resize(60);
    return name.empty() ? std::string("empty") : name;
}

std::string CaseName::unique(const std::string &name, std::size_t index)
{
    // Shared by all tables, so index 0 must come first to empty it. A second "a" at index 2
    // becomes "a_2".
    static std::set<std::string> taken;
    if (index == 0)
        taken.clear();
    std::string result = name;
    if (taken.count(result))
        result += '_' + std::to_string(index);
    taken.insert(result);
    return result;
}

std::string CaseName::text(const QVariant &value)
{
    // An invalid variant has no type name to build a string from.
    if (!value.isValid())
        return "invalid";
    return std::string(value.typeName()) + '_' + value.toString().toStdString();
}

std::string CaseName::text(const QRectF &value)
{
    return QStringLiteral("%1_%2_%3x%4")
        .arg(value.x())
        .arg(value.y())
        .arg(value.width())
        .arg(value.height())
        .toStdString();
}

} // namespace testsupport
