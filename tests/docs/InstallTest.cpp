// The README's install command, run as written with a temporary prefix: it
// lays out the programs, libraries, plug-in, resources and the desktop's
// files, and the installed programs run from there on their own, finding
// their libraries, resources, plug-in and agent below the prefix.

#include "platform/ProcessList.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// The command of the README's "Install" section.
QStringList readmeInstallCommand()
{
    const QString readme =
        QString::fromUtf8(testsupport::readFile(testsupport::sourceDir() + QStringLiteral("/README.md")));
    // The line breaks on both sides make this match the heading line only, not a mention of it or
    // a longer heading.
    const qsizetype section = readme.indexOf(QStringLiteral("\n## Install\n"));
    if (section < 0)
        return {};
    // The command must stand alone on a line indented by exactly four spaces. The search starts at
    // the section's heading and takes the first such line after it.
    const QRegularExpression command(QStringLiteral("\n    (cmake --install [^\n]*)\n"));
    const QRegularExpressionMatch match = command.match(readme, section);
    if (!match.hasMatch())
        return {};
    // A plain split at spaces, with no shell quoting. An empty list, as returned above, is caught
    // by the size check in SetUp.
    return match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

struct ProgramRun
{
    // Stays -1 when the program did not start, ran out of time or crashed, so a comparison with 0
    // fails in all these cases.
    int exitCode = -1;
    QString output;
};

ProgramRun run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
               int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    // Error output is merged into the normal output, so the failure messages of the tests show
    // both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProgramRun result;
    // Also false when the program could not be started; the result is then -1 with no output.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to end before the QProcess object is destroyed.
        process.waitForFinished(5000);
        return result;
    }
    result.output = QString::fromUtf8(process.readAll());
    // exitCode() means nothing after a crash, hence the test of the exit status first.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// The installed programs see nothing of the build tree or of the tests.
QProcessEnvironment installedProgramEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // keys() returns a list of its own, so removing entries does not disturb the loop.
    for (const QString &name : env.keys()) {
        // Without LD_LIBRARY_PATH the installed programs have to find their libraries by their own
        // search paths, not through the setting of the test run.
        if (name.startsWith(QStringLiteral("TANDEMO_")) || name.startsWith(QStringLiteral("ZORVIA_")) ||
            name == QStringLiteral("LD_LIBRARY_PATH"))
            env.remove(name);
    }
    env.insert(QStringLiteral("HOME"), home);
    // The XDG variables take precedence over the defaults below HOME. Were they not set here,
    // values from the caller's session would lead the programs to the user's real files.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    // Lets Qt programs with windows run on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

class InstallTest : public ::testing::Test
{
protected:
    // Installs afresh for each test. When an assertion here fails, GoogleTest skips the test's
    // body but still calls TearDown.
    void SetUp() override
    {
        QStringList command = readmeInstallCommand();
        // Guards the indexing below. The five words are cmake, --install, the build folder,
        // --prefix and the prefix; the third and fifth are replaced.
        ASSERT_EQ(command.size(), 5) << "README.md has no \"cmake --install build --prefix P\" under \"## Install\"";
        ASSERT_EQ(command.mid(0, 2), QStringList({QStringLiteral("cmake"), QStringLiteral("--install")}));
        ASSERT_EQ(command.at(3), QStringLiteral("--prefix"));
        // The same command on this build folder, into a temporary prefix.
        command[2] = testsupport::buildDir();
        command[4] = prefix.path();
        // takeFirst() also removes "cmake" from the list, which leaves just the arguments for run.
        const QString cmake = QStandardPaths::findExecutable(command.takeFirst());
        ASSERT_FALSE(cmake.isEmpty());
        const ProgramRun install = run(cmake, command, QProcessEnvironment::systemEnvironment());
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    }
    // Asks for the agent by its path in this test's own prefix. It runs before the fixture's
    // members are destroyed, so the agent is stopped while the prefix object still exists.
    void TearDown() override
    {
        // The agent the installed program started at login's request.
        for (qint64 pid : platform::ProcessList::userProcessesRunning(installed(QStringLiteral("bin/TandemoAgent"))))
            platform::ProcessList::sendSignal(pid, SIGKILL);
    }

    QString installed(const QString &relative) const { return prefix.filePath(relative); }
    // The programs the login items of the test's home start.
    QStringList autostartExecLines() const
    {
        // Lies below the XDG_CONFIG_HOME that installedProgramEnvironment sets. If the folder is
        // missing, the list of files, and so the result, is empty.
        const QDir autostart(home.filePath(QStringLiteral(".config/autostart")));
        QStringList execLines;
        for (const QString &name : autostart.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
            const QString text = QString::fromUtf8(testsupport::readFile(autostart.filePath(name)));
            // Collects the lines of all entries, so a second login item shows up as an extra
            // element when a test compares the list.
            for (const QString &line : text.split(QLatin1Char('\n')))
                if (line.startsWith(QStringLiteral("Exec=")))
                    execLines.append(line);
        }
        return execLines;
    }

    testsupport::TempDir prefix;
    // Stands in for the user's home, so login items written by a test do not reach the real
    // session.
    testsupport::TempDir home;
};

TEST_F(InstallTest, LaysOutTheProgramsLibrariesPluginResourcesAndDesktopFiles)
{
    const char *const files[] = {
        "bin/Tandemo",
        "bin/TandemoAgent",
        "bin/zorvia-phone",
        "lib/libTandemoPlatform.so",
        "lib/libZorviaCore.so",
        "lib/libTandemoComponent.so",
        "lib/libTandemoWebView.so",
        "lib/tandemo/plugins/Quipnotes.plugin/Contents/Info.json",
        "lib/tandemo/plugins/Quipnotes.plugin/Contents/libQuipnotes.so",
        "lib/tandemo/modules/TandemoFaceDetection.so",
        "lib/tandemo/modules/TandemoMediaPlayback.so",
        "lib/tandemo/modules/TandemoWebLogin.so",
        "share/tandemo/Info.plist",
        "share/tandemo/country.db",
        "share/tandemo/strings/en/Shell.json",
        "share/tandemo/strings/zh_CN/DeviceErrors.json",
        "share/tandemo/images/Common_phone.svg",
        "share/applications/com.orvello.tandemo.desktop",
        "share/metainfo/com.orvello.tandemo.metainfo.xml",
        "share/icons/hicolor/scalable/apps/com.orvello.tandemo.svg",
    };
    // EXPECT rather than ASSERT, so one run names every missing file. isFile() also accepts a link
    // to a file, as versioned libraries often are.
    for (const char *file : files)
        EXPECT_TRUE(QFileInfo(installed(QString::fromLatin1(file))).isFile()) << file;
    for (const char *program : {"bin/Tandemo", "bin/TandemoAgent", "bin/zorvia-phone"})
        EXPECT_TRUE(QFileInfo(installed(QString::fromLatin1(program))).isExecutable()) << program;
    // The modules loaded on first use find the installed libraries.
    for (const char *module :
         {"lib/tandemo/modules/TandemoFaceDetection.so", "lib/tandemo/modules/TandemoMediaPlayback.so",
          "lib/tandemo/modules/TandemoWebLogin.so"}) {
        const ProgramRun ldd = run(QStringLiteral("ldd"), {installed(QString::fromLatin1(module))},
                                   QProcessEnvironment::systemEnvironment());
        // ldd marks a library it cannot resolve with "not found" in its output, so the text is
        // examined.
        EXPECT_FALSE(ldd.output.contains(QStringLiteral("not found"))) << module << "\n" << ldd.output.toStdString();
    }
    // The desktop's files stay out of the programs' resources.
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("share/tandemo/desktop"))));
    // The build's own file must not be copied along with the resources around it.
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("share/tandemo/CMakeLists.txt"))));

    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/com.orvello.tandemo.png").arg(size)));
        // A missing or unreadable icon loads as a null image of size 0 x 0, so this also covers
        // its presence.
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
        EXPECT_TRUE(icon.hasAlphaChannel()) << size;
    }

    // The desktop entry starts the installed program and names the icon.
    const QString entry = QString::fromUtf8(
        testsupport::readFile(installed(QStringLiteral("share/applications/com.orvello.tandemo.desktop"))));
    // Whole lines are compared, so a longer value or a key that merely ends the same way does not
    // pass. Exec is a command line with its program in quotes, while TryExec is a bare path.
    const QStringList lines = entry.split(QLatin1Char('\n'));
    for (const QString &line : {QStringLiteral("Name=Tandemo"), QStringLiteral("Icon=com.orvello.tandemo"),
                                QStringLiteral("Exec=\"%1\"").arg(installed(QStringLiteral("bin/Tandemo"))),
                                QStringLiteral("TryExec=%1").arg(installed(QStringLiteral("bin/Tandemo")))})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << " is not in\n" << entry.toStdString();
    // Docks tie the window to its launcher by the window's class.
    EXPECT_TRUE(lines.contains(QStringLiteral("StartupWMClass=Tandemo"))) << entry.toStdString();
    // Only the presence of the keys is checked. The leading line break rules out a match in the
    // middle of a line.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nCategories=")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nComment=")));

    // The validators of the desktop's own tools, where the machine has them.
    const QString desktopValidator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The validator is optional: a machine without it skips these checks and does not fail the
    // test.
    if (!desktopValidator.isEmpty()) {
        const ProgramRun valid =
            run(desktopValidator, {installed(QStringLiteral("share/applications/com.orvello.tandemo.desktop"))},
                QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(valid.exitCode, 0) << valid.output.toStdString();
        // The output is searched as well, so a reported error fails the test even if the exit code
        // is 0.
        EXPECT_FALSE(valid.output.contains(QStringLiteral("error"))) << valid.output.toStdString();
    }
    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (!appstream.isEmpty()) {
        // "--no-net" keeps the validation off the network, so the result does not depend on a
        // connection.
        const ProgramRun valid = run(appstream,
                                     {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                      installed(QStringLiteral("share/metainfo/com.orvello.tandemo.metainfo.xml"))},
                                     QProcessEnvironment::systemEnvironment());
        EXPECT_EQ(valid.exitCode, 0) << valid.output.toStdString();
    }
}

TEST_F(InstallTest, TheInstalledProgramsRunFromThePrefixAlone)
{
    const QProcessEnvironment env = installedProgramEnvironment(home.path());

    const ProgramRun help = run(installed(QStringLiteral("bin/zorvia-phone")), {QStringLiteral("--help")}, env);
    EXPECT_EQ(help.exitCode, 0) << help.output.toStdString();
    // Shows that the program printed its list of commands and did not merely exit with 0.
    EXPECT_TRUE(help.output.contains(QStringLiteral("  create NAME"))) << help.output.toStdString();

    // The first start asks whether to start the phone watcher at login; "Yes"
    // puts the installed agent into the login items.
    QProcessEnvironment start = env;
    const QString answers = home.writeFile(QStringLiteral("answers.json"), "[0]");
    // Set on a copy after the cleaning, because installedProgramEnvironment removes every variable
    // that starts with TANDEMO_.
    start.insert(QStringLiteral("TANDEMO_PROMPTER_SCRIPT"), answers);
    start.insert(QStringLiteral("TANDEMO_QUIT_AFTER_START"), QStringLiteral("1"));
    start.insert(QStringLiteral("TANDEMO_NO_DEMO_PHONE"), QStringLiteral("1"));
    const ProgramRun tandemo = run(installed(QStringLiteral("bin/Tandemo")), {}, start);
    // ASSERT, because the output and the login items below mean little if the program did not end
    // normally.
    ASSERT_EQ(tandemo.exitCode, 0) << tandemo.output.toStdString();
    // It asked in the words of its installed string tables, and found and
    // loaded its plug-in in the installed plug-in folder.
    EXPECT_TRUE(
        tandemo.output.contains(QStringLiteral("Do you want Tandemo to start its phone watcher when you log in?")))
        << tandemo.output.toStdString();
    // This line in the output is the evidence for the plug-in, since the program has ended by the
    // time the test can look.
    EXPECT_TRUE(tandemo.output.contains(QStringLiteral("plug-ins loaded: sidebar (QNMainViewController)")))
        << tandemo.output.toStdString();

    // Compared as a whole list: there must be exactly one login item, and it must start the agent
    // below the prefix.
    EXPECT_EQ(autostartExecLines(),
              QStringList{QStringLiteral("Exec=\"%1\"").arg(installed(QStringLiteral("bin/TandemoAgent")))});
}

TEST_F(InstallTest, TheInstalledProgramTakesOverTheLoginItemABuildTreeRunLeft)
{
    // The home folder is new for this test, so the entry written below is the only login item
    // before the program starts.
    const QProcessEnvironment env = installedProgramEnvironment(home.path());
    // A run from the build tree turned launching at login on.
    const QString buildTreeAgent = testsupport::binaryDir() + QStringLiteral("/TandemoAgent");
    // The entry points at the agent in the build folder, with the path in quotes as in the line
    // expected at the end.
    home.writeFile(QStringLiteral(".config/autostart/TandemoAgent-build.desktop"),
                   QStringLiteral("[Desktop Entry]\nType=Application\nName=TandemoAgent\nExec=\"%1\"\n")
                       .arg(buildTreeAgent)
                       .toUtf8());

    QProcessEnvironment start = env;
    // The script is supplied here too, so that a question at start is answered without a person.
    start.insert(QStringLiteral("TANDEMO_PROMPTER_SCRIPT"), home.writeFile(QStringLiteral("answers.json"), "[0]"));
    start.insert(QStringLiteral("TANDEMO_QUIT_AFTER_START"), QStringLiteral("1"));
    start.insert(QStringLiteral("TANDEMO_NO_DEMO_PHONE"), QStringLiteral("1"));
    const ProgramRun tandemo = run(installed(QStringLiteral("bin/Tandemo")), {}, start);
    ASSERT_EQ(tandemo.exitCode, 0) << tandemo.output.toStdString();

    // One line with the installed path proves two things: the build tree's command is gone, and no
    // second entry was put beside it. The name of the entry's file is left open, as only the Exec
    // lines are compared.
    EXPECT_EQ(autostartExecLines(),
              QStringList{QStringLiteral("Exec=\"%1\"").arg(installed(QStringLiteral("bin/TandemoAgent")))});
}

} // namespace
