// Opening files with the application of a desktop entry: the Exec line
// becomes a program and an argument list, never a shell command.

#include "app/transfers/TransferTestSupport.h"

#include "content/ZVDesktopEntryLauncher.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <vector>

using namespace transfertest;

namespace {

// The tests write a desktop entry into a temporary folder with writeEntry and give its path to the
// launcher in place of an application identifier. The parameterised test compares only the
// argument lists built from the Exec line and starts nothing, so its two paths need not exist. The
// last two tests go through openUrlsWithIdentifier: one runs a real script that records its
// arguments, the other names an application that resolves to no entry.
QString writeEntry(const testsupport::TempDir &dir, const QString &exec)
{
    // The action group has an Exec line of its own. A reader that ignored the groups and took the
    // last Exec would build the program "wrong" and fail every comparison.
    return dir.writeFile(QStringLiteral("applications/viewer.desktop"),
                         QStringLiteral("[Desktop Entry]\nType=Application\nName=Viewer\nExec=%1\n"
                                        "[Desktop Action New]\nExec=wrong %f\n")
                             .arg(exec)
                             .toUtf8());
}

struct ExecCase
{
    const char *name;
    // Goes into the entry unchanged, so it carries the file format's own escapes.
    QString exec;
    // With {A} and {B} for the two files, {UA} and {UB} for their URLs.
    std::vector<std::vector<const char *>> commands;
};

class DesktopEntryCommands : public ::testing::TestWithParam<ExecCase>
{
};

} // namespace

TEST_P(DesktopEntryCommands, FieldCodesBecomeWholeArguments)
{
    const ExecCase c = GetParam();
    testsupport::TempDir dir;
    const QString entry = writeEntry(dir, c.exec);
    const QString a = QStringLiteral("/tmp/my file.txt");
    // Space, quote and $( ) would split or run if the name ever passed through a shell.
    const QString b = QStringLiteral("/tmp/it's $(touch x).txt");
    QList<QStringList> expected;
    // One inner list stands for one program start: with two files, %F gives a single list and %f
    // gives two.
    for (const auto &words : c.commands) {
        QStringList command;
        for (const char *word : words)
            command << QString::fromUtf8(word)
                           .replace(QStringLiteral("{A}"), a)
                           .replace(QStringLiteral("{B}"), b)
                           .replace(QStringLiteral("{UA}"), QUrl::fromLocalFile(a).toString(QUrl::FullyEncoded))
                           .replace(QStringLiteral("{UB}"), QUrl::fromLocalFile(b).toString(QUrl::FullyEncoded));
        expected << command;
    }
    EXPECT_EQ(ZVDesktopEntryLauncher::commandsForEntryFiles(entry, {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}),
              expected);
}

// In EscapedSpace the file holds viewer\s2, and \s turns into a space before the line is split, so
// "viewer" and "2" are separate words. %i adds no argument, as the entry has no Icon key.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopEntryCommands,
    ::testing::Values(ExecCase{"ListOfFiles", QStringLiteral("viewer --new %F"), {{"viewer", "--new", "{A}", "{B}"}}},
                      ExecCase{"OneFileEach", QStringLiteral("viewer %f"), {{"viewer", "{A}"}, {"viewer", "{B}"}}},
                      ExecCase{"OneUrlEach",
                               QStringLiteral("viewer --url=%u %i"),
                               {{"viewer", "--url={UA}"}, {"viewer", "--url={UB}"}}},
                      ExecCase{"NoFieldCode", QStringLiteral("viewer"), {{"viewer", "{A}", "{B}"}}},
                      ExecCase{"QuotedProgram",
                               QStringLiteral("\"/opt/My Viewer/bin\" \"a \\\"b\\\"\" 100%% %F"),
                               {{"/opt/My Viewer/bin", "a \"b\"", "100%", "{A}", "{B}"}}},
                      ExecCase{"EscapedSpace", QStringLiteral("viewer\\s2 %F"), {{"viewer", "2", "{A}", "{B}"}}}),
    [](const ::testing::TestParamInfo<ExecCase> &info) { return std::string(info.param.name); });

TEST(DesktopEntryLauncher, OpensAFileWhoseNameLooksLikeShellCodeAsItIs)
{
    testsupport::TempDir dir;
    const QString out = dir.filePath(QStringLiteral("arguments.txt"));
    // The script writes one line per argument, so a name split into words would show as several
    // lines. The space in its folder's name makes the quotes in Exec necessary.
    const QString script = dir.writeFile(
        QStringLiteral("bin dir/record.sh"),
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n").arg(out).toUtf8());
    // Without the execute bit the script could not be started as a program.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString entry = writeEntry(dir, QStringLiteral("\"%1\" %F").arg(script));
    const QString tricky = dir.writeFile(QStringLiteral("it's $(touch pwned) `touch pwned2`.txt"), "x");

    platform::Error error;
    ASSERT_TRUE(ZVDesktopEntryLauncher::openUrlsWithIdentifier({QUrl::fromLocalFile(tricky)}, entry, &error))
        << error.description().toStdString();
    // The script runs in a process of its own. The newline is printed after the name, so its
    // arrival means the line is complete.
    ASSERT_TRUE(testsupport::waitFor([&] { return testsupport::readFile(out).endsWith('\n'); }));
    EXPECT_EQ(QString::fromUtf8(testsupport::readFile(out)), tricky + QLatin1Char('\n'));
    // A shell would create the file in its working folder, so both the test's own folder and the
    // temporary one are checked.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("pwned"))));
}

TEST(DesktopEntryLauncher, AnUnknownApplicationStartsNothing)
{
    EXPECT_TRUE(ZVDesktopEntryLauncher::desktopEntryPathForIdentifier(QStringLiteral("no.such.app")).isEmpty());
    // The error argument is left out here, so the return value alone reports the refusal.
    EXPECT_FALSE(ZVDesktopEntryLauncher::openUrlsWithIdentifier({QUrl::fromLocalFile(QStringLiteral("/tmp/x"))},
                                                                QStringLiteral("no.such.app")));
}
