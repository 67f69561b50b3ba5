// How an application's desktop entry becomes the command lines that open
// files: words split as the entry format quotes them, and the files put in
// as whole arguments.

#include "app/content/ContentTestSupport.h"

#include "content/ZVDesktopEntry.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Writes small desktop entries into a temporary folder, reads them back through ZVDesktopEntry and
// compares the command lines built for a list of files. Each table row supplies the Exec value,
// the files and the expected commands, with a command being a list of finished arguments and not
// one string. A separate test covers an entry of another type, which must refuse to launch.
struct CommandCase
{
    const char *description;
    QByteArray exec;
    QStringList files;
    QList<QStringList> commands;
};

// Found by GoogleTest through the argument's type; failures then show the description and not a
// dump of the struct's bytes.
void PrintTo(const CommandCase &c, std::ostream *os)
{
    *os << c.description;
}

QStringList words(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

class DesktopEntryCommand : public ::testing::TestWithParam<CommandCase>
{
protected:
    testsupport::TempDir dir;
};

TEST_P(DesktopEntryCommand, PutsTheFilesInAsWholeArguments)
{
    // The Exec under test sits among lines that must not disturb it: a comment before the group
    // and a second group with an Exec of its own, which must not replace the first.
    const QString path = dir.writeFile(QStringLiteral("viewer.desktop"),
                                       "# an entry\n[Desktop Entry]\nType=Application\nName=Viewer\nIcon=viewer\n"
                                       "Exec=" +
                                           GetParam().exec + "\n[Desktop Action New]\nExec=other\n");
    const ZVDesktopEntry entry(path);
    ASSERT_TRUE(entry.isValid());
    EXPECT_EQ(entry.name(), QStringLiteral("Viewer"));
    EXPECT_EQ(entry.commandLinesForFiles(GetParam().files), GetParam().commands);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DesktopEntryCommand,
    ::testing::Values(
        CommandCase{"one file per command",
                    "viewer %f",
                    words({"/a b.txt", "/c.txt"}),
                    {words({"viewer", "/a b.txt"}), words({"viewer", "/c.txt"})}},
        CommandCase{"all files in one command",
                    "viewer --new %F",
                    words({"/a.txt", "/c.txt"}),
                    {words({"viewer", "--new", "/a.txt", "/c.txt"})}},
        CommandCase{"files as addresses", "viewer %U", words({"/a b.txt"}), {words({"viewer", "file:///a%20b.txt"})}},
        CommandCase{"quoted program with escapes",
                    R"("/opt/My Viewer/bin/view\\"er" %f)",
                    words({"/x.txt"}),
                    {words({"/opt/My Viewer/bin/view\"er", "/x.txt"})}},
        CommandCase{"icon, name and percent codes",
                    "viewer %i --title=%c --rate=50%% %F",
                    words({"/x"}),
                    {words({"viewer", "--icon", "viewer", "--title=Viewer", "--rate=50%", "/x"})}},
        CommandCase{"obsolete codes dropped", "viewer %d %m %F", words({"/x"}), {words({"viewer", "/x"})}},
        CommandCase{
            "no file code: files at the end", "viewer --open", words({"/x"}), {words({"viewer", "--open", "/x"})}},
        CommandCase{"shell text stays text",
                    "viewer %f",
                    words({"/tmp/a; rm -rf ~ $(id)"}),
                    {words({"viewer", "/tmp/a; rm -rf ~ $(id)"})}},
        CommandCase{"escaped space in the value", R"(my\sviewer %f)", words({"/x"}), {words({"my", "viewer", "/x"})}},
        CommandCase{"an open quote is no command", R"("viewer %f)", words({"/x"}), {}}),
    testsupport::CaseName());

TEST(DesktopEntry, AnEntryThatIsNoApplicationCannotOpenFiles)
{
    testsupport::TempDir dir;
    // The Exec line is usable in itself, so only Type=Link can make the entry invalid.
    const ZVDesktopEntry link(
        dir.writeFile(QStringLiteral("site.desktop"), "[Desktop Entry]\nType=Link\nName=Site\nExec=viewer %f\n"));
    EXPECT_FALSE(link.isValid());
    platform::Error error;
    // Launching has to fail by itself and fill in the error, even if the caller did not ask
    // isValid first.
    EXPECT_FALSE(link.launchWithFiles({QStringLiteral("/x")}, &error));
    EXPECT_FALSE(error.isNull());
}

} // namespace
