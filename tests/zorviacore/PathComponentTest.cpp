// The last component of a path and the path without it, for the path forms
// the phones and the pages hand in: plain, with a leading, trailing or doubled
// slash, only slashes, empty.

#include "support/CaseName.h"
#include "zorviacore/NSString+ZVPath.h"

#include <gtest/gtest.h>

namespace {

struct ComponentCase
{
    const char *label;
    const char *path;
    const char *last;   // nullptr: a null text
    const char *parent; // nullptr: a null text
};

void PrintTo(const ComponentCase &c, std::ostream *os)
{
    *os << c.label;
}

QString text(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

class PathComponentTest : public ::testing::TestWithParam<ComponentCase>
{
};

} // namespace

TEST_P(PathComponentTest, LastComponentAndParentAreTheSplitForms)
{
    const ComponentCase &c = GetParam();
    const QString path = text(c.path);
    const QString last = NSStringZVPath::lastPathComponent(path);
    const QString parent = NSStringZVPath::stringByDeletingLastPathComponent(path);
    EXPECT_EQ(last, text(c.last));
    EXPECT_EQ(last.isNull(), c.last == nullptr);
    EXPECT_EQ(parent, text(c.parent));
    EXPECT_EQ(parent.isNull(), c.parent == nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathComponentTest,
    ::testing::Values(
        ComponentCase{"file_in_folders", "/storage/emulated/0/DCIM/a.jpg", "a.jpg", "/storage/emulated/0/DCIM"},
        ComponentCase{"relative", "DCIM/Camera/a.jpg", "a.jpg", "DCIM/Camera"},
        ComponentCase{"trailing_slashes", "/a/b/c//", "c", "/a/b"}, ComponentCase{"one_component", "/a", "a", "/"},
        ComponentCase{"one_relative_component", "a", "a", nullptr},
        ComponentCase{"leading_double_slash", "//a/b", "b", "/a"},
        ComponentCase{"doubled_slash_inside", "/a//b/c", "c", "/a/b"},
        ComponentCase{"doubled_slash_relative", "a//b///c", "c", "a/b"}, ComponentCase{"only_slashes", "///", "/", "/"},
        ComponentCase{"root", "/", "/", "/"}, ComponentCase{"empty", "", nullptr, nullptr},
        ComponentCase{"non_ascii", "/Bilder/Grüße/写.jpg", "写.jpg", "/Bilder/Grüße"}),
    testsupport::CaseName());
