// The written map in docs/ stays true to the code: the project's own docs are
// checked here on every test run, and small fixture trees show that each check
// catches the drift it is meant to catch.
#include "DocsMap.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages: the names themselves, not their bytes.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the global
// namespace, where DocsMap is declared.
void PrintTo(const DocsMap::CodeName &code, std::ostream *os)
{
    *os << code.name.toStdString();
    // Prints a name much as the docs spell it, for example "ZVShelf::weight(...)". The dots stand
    // for arguments that CodeName does not keep.
    if (!code.member.isEmpty())
        *os << "::" << code.member.toStdString();
    if (code.called)
        *os << "(...)";
}

namespace {

// A tiny source tree with docs, laid out as the project's is.
class DocsFixture : public ::testing::Test
{
protected:
    void write(const QString &path, const char *text) { tree.writeFile(path, QByteArray(text)); }
    // Each call reads the tree afresh, and a DocsMap does not notice later changes to the texts it
    // has loaded. Write all the files of a fixture before calling this.
    DocsMap map() const { return DocsMap(tree.path()); }

    // GoogleTest builds a new fixture object for each test, so no test sees the files of another.
    testsupport::TempDir tree;
};

} // namespace

// --- The project's own docs -------------------------------------------------

class ProjectDocsTest : public ::testing::Test
{
protected:
    // Built anew for each test from the real source tree, so every test in this group reads all
    // the docs and sources once.
    DocsMap map{testsupport::sourceDir()};
};

// Guards the checks below: a wrong source folder would make them pass on nothing.
TEST_F(ProjectDocsTest, AreFoundInTheSourceTree)
{
    EXPECT_TRUE(map.docFiles().contains(QStringLiteral("docs/ARCHITECTURE.md")));
    EXPECT_TRUE(map.docFiles().contains(QStringLiteral("docs/CONVENTIONS.md")));
}

// A formatter run over the Markdown files (as happened to the architecture
// map once) makes them unreadable as Markdown while every name stays true.
TEST_F(ProjectDocsTest, ReadAsMarkdownNotAsAFormattersOutput)
{
    // Comparing with an empty list, rather than asking isEmpty(), makes a failure print the faults
    // themselves with their file and line.
    EXPECT_EQ(map.markdownFaults(), QStringList());
}

TEST_F(ProjectDocsTest, NameEveryPlatformHeader)
{
    // A new header directly in platform/ fails here until a file in docs/ spells its full name,
    // suffix included. A mention in README.md does not help.
    EXPECT_EQ(map.unnamedPlatformHeaders(), QStringList());
}

TEST_F(ProjectDocsTest, NameEveryBenchmark)
{
    // The name wanted is the source file's name without ".cpp", as a whole word.
    EXPECT_EQ(map.unnamedBenchmarks(), QStringList());
}

TEST_F(ProjectDocsTest, ListEveryEnvironmentVariableTheCodeReadsOrSets)
{
    // The other test folders are scanned too, so a variable that only a test sets must be listed
    // as well. The files in tests/docs/ are left out, which is why the made-up variables in the
    // fixtures below do not turn up here.
    EXPECT_EQ(map.unlistedEnvironmentVariables(), QStringList());
}

TEST_F(ProjectDocsTest, NameOnlyClassesAndMembersThatExist)
{
    // Renaming or removing a class, or a member the docs mention, fails here until the docs
    // follow.
    EXPECT_EQ(map.unknownCodeNames(), QStringList());
}

// --- Which backticked spans are code names -----------------------------------

struct SpanCase
{
    const char *span;
    // No value means that the span is not taken for a code name and so is never looked up.
    std::optional<DocsMap::CodeName> expected;
    // Keeps failure output to the span itself, since the expected value is printed by the
    // comparison anyway.
    friend void PrintTo(const SpanCase &c, std::ostream *os) { *os << c.span; }
};

class BacktickedSpanTest : public ::testing::TestWithParam<SpanCase>
{
};

// codeNameIn is static and looks only at the spelling, so these cases need no source tree.
TEST_P(BacktickedSpanTest, IsReadAsTheCodeNameItSpells)
{
    EXPECT_EQ(DocsMap::codeNameIn(QString::fromUtf8(GetParam().span)), GetParam().expected);
}

using CN = DocsMap::CodeName;
// The accepted cases cover a class prefix or one of the known namespaces, each with and without a
// member or parentheses. The rejected ones fail in two ways: "NSAlert", "Zoom" and "ZV" have the
// form of a name but no prefix followed by a capital, while the dot, "*", "+" and "<" in others
// break the form itself.
INSTANTIATE_TEST_SUITE_P(
    Spans, BacktickedSpanTest,
    ::testing::Values(
        SpanCase{"ZVLogger", CN{QStringLiteral("ZVLogger"), {}, false}},
        SpanCase{"IBCollectionView", CN{QStringLiteral("IBCollectionView"), {}, false}},
        SpanCase{"platform::Error", CN{QStringLiteral("Error"), {}, false}},
        SpanCase{"tdagent::USBBus", CN{QStringLiteral("USBBus"), {}, false}},
        SpanCase{"ZVSearchFieldEditor::sharedEditor()",
                 CN{QStringLiteral("ZVSearchFieldEditor"), QStringLiteral("sharedEditor"), true}},
        SpanCase{"platform::Geometry::flipped", CN{QStringLiteral("Geometry"), QStringLiteral("flipped"), false}},
        SpanCase{"RQRunningToolkitVersion()", CN{QStringLiteral("RQRunningToolkitVersion"), {}, true}},
        SpanCase{"platform::L(key)", CN{QStringLiteral("L"), {}, true}},
        SpanCase{"testsupport::waitFor", CN{QStringLiteral("waitFor"), {}, false}},
        // Other platforms' names, Qt's classes, files, globs, keys and variables are not checked.
        SpanCase{"NSAlert", std::nullopt}, SpanCase{"QTimer", std::nullopt},
        SpanCase{"QNetworkInformation", std::nullopt}, SpanCase{"ZVRightViewControllerMenu.cpp", std::nullopt},
        SpanCase{"ZVMasterSidebar*", std::nullopt}, SpanCase{"ZVGenericDevice+TDMasterDevice", std::nullopt},
        SpanCase{"TANDEMO_AGENT_PATH", std::nullopt}, SpanCase{"ZV", std::nullopt}, SpanCase{"Zoom", std::nullopt},
        SpanCase{"dev_<serial>_<key>", std::nullopt}),
    testsupport::CaseName());

// --- Each check catches the drift it is for ----------------------------------

TEST_F(DocsFixture, ANamedClassThatDoesNotExistIsReported)
{
    // ZVBook is only declared: a ";" follows its name, which the definition pattern does not
    // accept. ZVShelf and ZVShelfHelpers are defined, and ZVShelfVersion can be found only as a
    // function in a header.
    write(QStringLiteral("app/home/ZVShelf.h"),
          "#pragma once\n"
          "class ZVBook;\n"
          "class ZVShelf : public QObject\n{\npublic:\n    int count() const;\n};\n"
          "namespace ZVShelfHelpers {\nint tally();\n}\n"
          "double ZVShelfVersion();\n");
    write(QStringLiteral("docs/ARCHITECTURE.md"),
          "`ZVShelf` keeps `ZVBook`s; `ZVShelf::count()` and `ZVShelfHelpers::tally` exist,\n"
          "`ZVShelf::weight()` and `ZVShelfHelpers::gone` do not; `ZVShelfVersion()` is a function,\n"
          "`ZVCupboard` was removed, `NSShelf` is another platform's.\n");

    // Both unknown members belong to names that exist, so they fail on the member alone. ":" sorts
    // before "H", which puts "ZVShelf::weight()" ahead of "ZVShelfHelpers::gone".
    EXPECT_EQ(map().unknownCodeNames(),
              QStringList({QStringLiteral("ZVBook"), QStringLiteral("ZVCupboard"), QStringLiteral("ZVShelf::weight()"),
                           QStringLiteral("ZVShelfHelpers::gone")}));
}

TEST_F(DocsFixture, AClassNamedInAnyDocFileIsChecked)
{
    write(QStringLiteral("Source/Utils/ZVRuler.h"), "struct ZVRuler {};\n");
    write(QStringLiteral("docs/ARCHITECTURE.md"), "`ZVRuler`\n");
    write(QStringLiteral("docs/CONVENTIONS.md"), "Pages derive from `ZVRulerPage`.\n");

    // Definitions are looked up by the full name, so the existing ZVRuler does not vouch for the
    // longer ZVRulerPage. The span comes from the second doc file, which shows that not only the
    // first is read.
    EXPECT_EQ(map().unknownCodeNames(), QStringList({QStringLiteral("ZVRulerPage")}));
}

TEST_F(DocsFixture, APlatformHeaderTheDocsDoNotNameIsReported)
{
    write(QStringLiteral("platform/Clock.h"), "#pragma once\n");
    // A .cpp file in the folder must not be asked for: the docs below never name it, and the
    // result must not list it.
    write(QStringLiteral("platform/Clock.cpp"), "\n");
    write(QStringLiteral("platform/Battery.h"), "#pragma once\n");
    write(QStringLiteral("platform/Workspace.h"), "#pragma once\n");
    write(QStringLiteral("docs/ARCHITECTURE.md"),
          "| `Clock.h` | now |\n"
          "`platform/Workspace.h` starts programs; `MyBattery.h` is not ours.\n");

    // "MyBattery.h" contains "Battery.h" but has a letter before it, so Battery.h stays unnamed.
    // The slash in "platform/Workspace.h" is no word character, so that path does name its header.
    EXPECT_EQ(map().unnamedPlatformHeaders(), QStringList({QStringLiteral("Battery.h")}));
}

TEST_F(DocsFixture, ABenchmarkTheDocsDoNotNameIsReported)
{
    write(QStringLiteral("bench/LoggerBench.cpp"), "\n");
    write(QStringLiteral("bench/ThumbnailBench.cpp"), "\n");
    write(QStringLiteral("docs/ARCHITECTURE.md"),
          "`LoggerBench` measures a line; `ThumbnailBenchmarks` are elsewhere.\n");

    // "ThumbnailBenchmarks" goes on with a letter after "ThumbnailBench", so it does not count as
    // naming the program.
    EXPECT_EQ(map().unnamedBenchmarks(), QStringList({QStringLiteral("ThumbnailBench")}));
}

TEST_F(DocsFixture, AnEnvironmentVariableTheDocsDoNotListIsReported)
{
    write(QStringLiteral("app/shell/Start.cpp"), "qEnvironmentVariable(\"TANDEMO_LISTED\");\n"
                                                 "qEnvironmentVariableIsSet(\"TANDEMO_UNLISTED\");\n");
    // Lies in tests/ but outside tests/docs/, so it is scanned like the program's own code.
    write(QStringLiteral("tests/app/StartTest.cpp"), "env.insert(QStringLiteral(\"ZORVIA_SET_BY_A_TEST\"), dir);\n");
    write(QStringLiteral("docs/ARCHITECTURE.md"), "| `TANDEMO_LISTED` | read at start |\n"
                                                  "TANDEMO_UNLISTED outside backticks is not a listing.\n");

    // TANDEMO_UNLISTED is reported although the docs mention it, because only a backticked span
    // lists a variable.
    EXPECT_EQ(map().unlistedEnvironmentVariables(),
              QStringList({QStringLiteral("TANDEMO_UNLISTED"), QStringLiteral("ZORVIA_SET_BY_A_TEST")}));
}

// The counterpart of the tests above: spellings of definitions and docs that are easy to miss must
// not raise false reports.
TEST_F(DocsFixture, TrueDocsReportNothing)
{
    write(QStringLiteral("platform/Clock.h"), "#pragma once\nnamespace platform {\nclass Clock\n{\n};\n}\n");
    // The brace stands on the line after the name; the pattern allows any white space there, line
    // breaks included.
    write(QStringLiteral("platform/Geometry.h"), "namespace platform::Geometry {\ninline int flipped();\n}\n");
    // The first declaration of Callback ends in ";" and does not count. The specialisation does,
    // because "<" follows the name.
    write(QStringLiteral("platform/Callback.h"),
          "namespace platform {\ntemplate <typename>\nclass Callback;\n"
          "template <typename... Args>\nclass Callback<void(Args...)>\n{\n};\n}\n");
    // The docs name waitFor without parentheses. Its lower-case first letter is what makes the
    // check look for a function in the headers.
    write(QStringLiteral("tests/support/TestSupport.h"), "namespace testsupport {\nbool waitFor(int ms);\n}\n");
    write(QStringLiteral("bench/LoggerBench.cpp"), "qgetenv(\"ZORVIA_BENCH_FILES\");\n");
    // `Clock.h` names the header but is no code name because of its dot, so it is not looked up as
    // a class.
    write(QStringLiteral("docs/ARCHITECTURE.md"), "`Clock.h`: `platform::Clock`. `LoggerBench`; `ZORVIA_BENCH_FILES`.\n"
                                                  "Tests wait with `testsupport::waitFor`.\n"
                                                  "`Geometry.h`: `platform::Geometry::flipped`.\n"
                                                  "`Callback.h`: `platform::Callback`.\n");

    // One map serves all four checks, as nothing is written between them.
    const DocsMap docs = map();
    EXPECT_EQ(docs.unnamedPlatformHeaders(), QStringList());
    EXPECT_EQ(docs.unnamedBenchmarks(), QStringList());
    EXPECT_EQ(docs.unlistedEnvironmentVariables(), QStringList());
    EXPECT_EQ(docs.unknownCodeNames(), QStringList());
}

// --- Markdown that a code formatter has rewritten ------------------------------

namespace {

struct MarkdownCase
{
    const char *name;
    const char *text;
    // Empty for text that must pass without a report.
    QStringList faults;
};

// Prints the short name instead of the whole Markdown text. It shares the unnamed namespace with
// MarkdownCase, where argument-dependent lookup finds it.
void PrintTo(const MarkdownCase &c, std::ostream *os)
{
    *os << c.name;
}

class MarkdownDamageTest : public ::testing::TestWithParam<MarkdownCase>
{
};

// The map as it was written, and as a code formatter left it.
const char *const kWrittenMap = "# Architecture\n"
                                "\n"
                                "Tandemo is C++20; how code is written is in [CONVENTIONS.md](CONVENTIONS.md).\n"
                                "\n"
                                "## Folders\n"
                                "\n"
                                "| folder | job | tests |\n"
                                "|---|:--|--:|\n"
                                "| `platform/` | services Qt lacks | `tests/platform/` (`PlatformTests`) |\n"
                                "| `agent/` | the agent, `on\\|off` | `tests/agent/` |\n"
                                "\n"
                                "Run it:\n"
                                "\n"
                                "    bash scripts/run.sh / the demo\n"
                                "    #not a heading\n"
                                "\n"
                                "```\n"
                                "#include <QString>\n"
                                "| not | a table\n"
                                "```\n";

} // namespace

// The whole list is compared, so a case also fails on an extra fault or a wrong line number.
TEST_P(MarkdownDamageTest, IsReportedByLine)
{
    EXPECT_EQ(DocsMap::markdownFaultsIn(QString::fromUtf8(GetParam().text)), GetParam().faults);
}

INSTANTIATE_TEST_SUITE_P(
    Docs, MarkdownDamageTest,
    ::testing::Values(
        MarkdownCase{"WrittenMarkdown", kWrittenMap, {}},
        MarkdownCase{"HeadingsGluedToTheirHashes",
                     "#Architecture\n\ntext\n\n##Folders, jobs\n### Fine\n#### \n",
                     {QStringLiteral("1: heading without a space after \"#\""),
                      QStringLiteral("5: heading without a space after \"#\"")}},
        MarkdownCase{"PathsWithSpacesAroundTheSlash",
                     "The test program `DocsTests` (`tests / docs /`) keeps `a/b` and `x /y` true.\n",
                     {QStringLiteral("1: spaces around \"/\" in `tests / docs /`"),
                      QStringLiteral("1: spaces around \"/\" in `x /y`")}},
        MarkdownCase{"LinkTargetsWithSpaces",
                     "is in[PLATFORM - COUNTERPARTS.md](PLATFORM - COUNTERPARTS.md)\n",
                     {QStringLiteral("1: space in the link target \"PLATFORM - COUNTERPARTS.md\"")}},
        MarkdownCase{"ATableRowSpreadOverLines",
                     "| folder | job |\n|---|---|\n| `Source/Utils/` | the logger,\n    keychain helpers |\n",
                     {QStringLiteral("3: table row spread over lines")}},
        MarkdownCase{"TableRowsMergedIntoOneLine",
                     "| folder | job | | -- - | -- - | | `platform/` | services |\n| `agent/` | the agent |\n",
                     {QStringLiteral("1: table header without its delimiter row")}},
        MarkdownCase{"ARowWithACellTooMany",
                     "| a | b |\n|---|---|\n| 1 | 2 | 3 |\n| `x|y` | 2 |\n",
                     {QStringLiteral("3: table row of 3 cells under a header of 2"),
                      QStringLiteral("4: table row of 3 cells under a header of 2")}},
        MarkdownCase{"AHeaderWithoutADelimiterRowAtTheEnd",
                     "text\n\n| a | b |\n",
                     {QStringLiteral("3: table header without its delimiter row")}}),
    testsupport::CaseName());

TEST_F(DocsFixture, TheReadmeAndEveryDocFileAreChecked)
{
    write(QStringLiteral("README.md"), "#Tandemo\n");
    write(QStringLiteral("docs/ARCHITECTURE.md"), "# Architecture\n\n`tests / docs /`\n");
    write(QStringLiteral("docs/CONVENTIONS.md"), "# Conventions\n");

    // Each fault gets its file's path in front, README.md first and then docs/ by name.
    // CONVENTIONS.md is undamaged and adds nothing.
    EXPECT_EQ(map().markdownFaults(), QStringList({QStringLiteral("README.md:1: heading without a space after \"#\""),
                                                   QStringLiteral("docs/ARCHITECTURE.md:3: spaces around \"/\" in "
                                                                  "`tests / docs /`")}));
}
