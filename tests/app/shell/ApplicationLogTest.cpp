// The application's log with the real notes plug-in loaded: the notes page
// (the start page) sets up a logger of its own, "Quipnote" at the level of
// the arguments (ERROR without one), and the application's own lines keep
// going to its file "tandemo" at the level the user asked for.
#include "app/support/TandemoProgram.h"
#include "support/CaseName.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using apptest::TandemoProgram;

namespace {

struct LogCase
{
    const char *name;
    QStringList arguments;
    // Application lines that must reach "tandemo" after the page was made.
    QStringList applicationLines;
    // A line of the plug-in that must reach "Quipnote" and only there (or none).
    QString pluginLine;
};

void PrintTo(const LogCase &c, std::ostream *os)
{
    *os << c.name;
}

class ApplicationLogTest : public apptest::TandemoProgramTest, public ::testing::WithParamInterface<LogCase>
{
protected:
    static QString logsFolder() { return QFileInfo(apptest::logFilePath()).absolutePath(); }
    static QString read(const QString &name)
    {
        return QString::fromUtf8(testsupport::readFile(logsFolder() + QLatin1Char('/') + name));
    }
};

} // namespace

TEST_P(ApplicationLogTest, KeepsItsFileAndLevelWhileThePluginLogsToItsOwn)
{
    setup.pluginDir = testsupport::buildDir() + QStringLiteral("/lib/tandemo/plugins");
    TandemoProgram program(setup);
    program.start(GetParam().arguments);
    // The notes page is made (and its logger set up) before the window opens.
    ASSERT_TRUE(program.waitForOutput(QStringLiteral("plug-ins loaded: sidebar (QNMainViewController)")))
        << program.output().toStdString();
    ASSERT_TRUE(program.waitForOutput(QStringLiteral("loglevel: "))) << program.output().toStdString();
    ASSERT_TRUE(program.waitForOutput(QStringLiteral("Start-up: main window opened")))
        << program.output().toStdString();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished()) << program.output().toStdString();

    const QString application = read(QStringLiteral("tandemo"));
    const QString plugin = read(QStringLiteral("Quipnote"));
    for (const QString &line : GetParam().applicationLines) {
        EXPECT_TRUE(application.contains(line)) << line.toStdString() << " is not in the application's log:\n"
                                                << application.toStdString();
        EXPECT_FALSE(plugin.contains(line)) << line.toStdString() << " is in the plug-in's log";
    }
    if (!GetParam().pluginLine.isEmpty()) {
        EXPECT_TRUE(plugin.contains(GetParam().pluginLine)) << plugin.toStdString();
        EXPECT_FALSE(application.contains(GetParam().pluginLine));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shell, ApplicationLogTest,
    ::testing::Values(
        // No level asked for: the application writes information lines, the
        // plug-in only errors.
        LogCase{"NoLevelArgument",
                {},
                {QStringLiteral("Start-up: main window opened"), QStringLiteral("Quit: adb stopped")},
                {}},
        // Debug asked for: both loggers write debug lines, each to its own file.
        LogCase{"DebugLevel",
                {QStringLiteral("-ll=debug")},
                {QStringLiteral("Start-up: main window opened"), QStringLiteral("Usage tag APP_EVENT/APP_QUIT"),
                 QStringLiteral("Quit: adb stopped")},
                QStringLiteral("QNMainViewController begin init")}),
    testsupport::CaseName());
