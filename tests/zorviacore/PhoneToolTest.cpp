// The zorvia-phone tool drives simulated phones from outside: it makes
// phones, plugs and unplugs them and injects faults, and a watching framework
// follows.

#include "PhoneTestSupport.h"
#include "zorviacore/ZVDeviceError.h"
#include "zorviacore/ZVPhoneFolder.h"
#include "zorviacore/ZVUSBDeviceManager.h"
#include "zorviacore/ZVWifiDeviceManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zvtest;
using testsupport::TempDir;
using testsupport::waitFor;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder of
// phones. Tests change a phone by running the tool as a separate process and then read the outcome
// through ZVPhoneFolder or the framework.
class PhoneToolTest : public ::testing::Test
{
protected:
    // Runs the tool on the test's phone folder; answers its exit code.
    int tool(const QStringList &arguments, QString *output = nullptr)
    {
        // The folder option goes ahead of the command, so the tests pass only the command and its
        // own arguments.
        return runTool(QStringList{QStringLiteral("--dir"), phones.path()} + arguments, output);
    }
    // Runs the tool as a user would, without options of the tests; the test
    // process's private home is the tool's home.
    static int runTool(const QStringList &arguments, QString *output = nullptr, QString *errors = nullptr)
    {
        QProcess process;
        process.setProgram(testsupport::binaryDir() + QStringLiteral("/zorvia-phone"));
        process.setArguments(arguments);
        process.start();
        // False when the tool could not be started as well as when it still runs after 30 seconds.
        // Both give -1, and the caller's output and errors strings are then left as they were.
        if (!process.waitForFinished(30000))
            return -1;
        if (output)
            *output = QString::fromUtf8(process.readAllStandardOutput());
        if (errors)
            *errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitCode();
    }
    // Built from the path alone, so the tests judge what the tool left on disk and not what it
    // printed.
    ZVPhoneFolder phone(const QString &name) const { return ZVPhoneFolder(phones.filePath(name)); }

    TempDir phones;
};

TEST_F(PhoneToolTest, CreatesAPhoneFromAFolderOfFiles)
{
    // The files start in a folder outside the phones' one; finding a.jpg under storagePath() later
    // shows that create brought it into the phone.
    TempDir source;
    source.writeFile(QStringLiteral("DCIM/Camera/a.jpg"), "jpeg");
    source.writeFile(QStringLiteral("Music/b.mp3"), "mp3");
    ASSERT_EQ(tool({QStringLiteral("create"), QStringLiteral("mine"), QStringLiteral("--from"), source.path(),
                    QStringLiteral("--serial"), QStringLiteral("TOOL1"), QStringLiteral("--model"),
                    QStringLiteral("Model X"), QStringLiteral("--sdcard")}),
              0);
    const ZVPhoneFolder created = phone(QStringLiteral("mine"));
    ASSERT_TRUE(created.isPhone());
    EXPECT_EQ(created.identity().value(QStringLiteral("serialNumber")).toString(), QStringLiteral("TOOL1"));
    EXPECT_EQ(created.identity().value(QStringLiteral("model")).toString(), QStringLiteral("Model X"));
    EXPECT_EQ(testsupport::readFile(created.storagePath() + QStringLiteral("/DCIM/Camera/a.jpg")), QByteArray("jpeg"));
    EXPECT_TRUE(created.hasSDCard());
    // No transport was named on the command line: a created phone is plugged in over USB unless
    // --unplugged is given.
    EXPECT_EQ(created.transport(), ZVPhoneFolder::TransportUSB);

    QString listing;
    ASSERT_EQ(tool({QStringLiteral("list")}, &listing), 0);
    // The fields of a list line are parted by tabs: the folder name, the serial number and the
    // transport.
    EXPECT_TRUE(listing.contains(QStringLiteral("mine\tTOOL1\tusb")));
}

TEST_F(PhoneToolTest, PlugsUnplugsSetsFiguresAndInjectsFaults)
{
    ASSERT_EQ(tool({QStringLiteral("create"), QStringLiteral("p"), QStringLiteral("--unplugged")}), 0);
    // Made once and used for every step below, so its getters have to answer what another process
    // wrote after it was constructed.
    const ZVPhoneFolder folder = phone(QStringLiteral("p"));
    EXPECT_EQ(folder.transport(), ZVPhoneFolder::TransportNone);

    // The order matters, since each step starts from the state the last one left. Plain plug has
    // to turn Wi-Fi back into USB, clear has three faults to remove, eject has a card to take out,
    // and unplug comes after a plug because the phone was created unplugged and the check would
    // otherwise hold without it.
    const struct
    {
        QStringList arguments;
        std::function<bool()> check;
    } steps[] = {
        {{QStringLiteral("plug"), QStringLiteral("p"), QStringLiteral("--wifi")},
         [&] { return folder.transport() == ZVPhoneFolder::TransportWifi; }},
        {{QStringLiteral("plug"), QStringLiteral("p")},
         [&] { return folder.transport() == ZVPhoneFolder::TransportUSB; }},
        {{QStringLiteral("fault"), QStringLiteral("p"), QStringLiteral("timeout")},
         [&] { return folder.faults().value(QStringLiteral("timeout")).toBool(); }},
        {{QStringLiteral("fault"), QStringLiteral("p"), QStringLiteral("slow"), QStringLiteral("1000")},
         [&] { return folder.faults().value(QStringLiteral("slowTransferBytesPerSecond")).toInt() == 1000; }},
        {{QStringLiteral("fault"), QStringLiteral("p"), QStringLiteral("storage")},
         [&] { return folder.faults().value(QStringLiteral("storageUnavailable")).toBool(); }},
        {{QStringLiteral("fault"), QStringLiteral("p"), QStringLiteral("clear")},
         [&] { return folder.faults().isEmpty(); }},
        {{QStringLiteral("set"), QStringLiteral("p"), QStringLiteral("batteryPercentage=12"),
          QStringLiteral("phoneName=Kitchen")},
         [&] {
             // One set command carries two pairs, and both have to land: a number read back as 12
             // and a text.
             return folder.identity().value(QStringLiteral("batteryPercentage")).toInt() == 12 &&
                    folder.identity().value(QStringLiteral("phoneName")).toString() == QStringLiteral("Kitchen");
         }},
        {{QStringLiteral("sdcard"), QStringLiteral("p"), QStringLiteral("insert")}, [&] { return folder.hasSDCard(); }},
        {{QStringLiteral("sdcard"), QStringLiteral("p"), QStringLiteral("eject")}, [&] { return !folder.hasSDCard(); }},
        {{QStringLiteral("unplug"), QStringLiteral("p")},
         [&] { return folder.transport() == ZVPhoneFolder::TransportNone; }},
    };
    for (const auto &step : steps) {
        // EXPECT lets the remaining steps run after a failure; the message names the command line
        // that failed.
        EXPECT_EQ(tool(step.arguments), 0) << step.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(step.check()) << step.arguments.join(QLatin1Char(' ')).toStdString();
    }
    // An unknown phone and an unknown fault have to be refused with a non-zero exit code.
    EXPECT_NE(tool({QStringLiteral("plug"), QStringLiteral("nobody")}), 0);
    EXPECT_NE(tool({QStringLiteral("fault"), QStringLiteral("p"), QStringLiteral("meteor")}), 0);
}

TEST_F(PhoneToolTest, AnEjectedCardKeepsItsFilesForTheNextInsert)
{
    ASSERT_EQ(tool({QStringLiteral("create"), QStringLiteral("c"), QStringLiteral("--sdcard")}), 0);
    const ZVPhoneFolder folder = phone(QStringLiteral("c"));
    // Written straight into the card's folder, as a phone would fill its card, without the tool.
    QFile file(folder.sdcardPath() + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("card");
    // QFile buffers what is written; closing puts the bytes on disk before another process ejects
    // the card.
    file.close();
    ASSERT_EQ(tool({QStringLiteral("sdcard"), QStringLiteral("c"), QStringLiteral("eject")}), 0);
    // The file has to be gone from the card's path in between. Without this check an eject that
    // did nothing would pass the test as well.
    EXPECT_FALSE(QFileInfo::exists(folder.sdcardPath() + QStringLiteral("/keep.txt")));
    ASSERT_EQ(tool({QStringLiteral("sdcard"), QStringLiteral("c"), QStringLiteral("insert")}), 0);
    EXPECT_EQ(testsupport::readFile(folder.sdcardPath() + QStringLiteral("/keep.txt")), QByteArray("card"));
}

TEST_F(PhoneToolTest, HelpListsEveryCommandOnALineOfItsOwn)
{
    QString help;
    // Run without --dir, since help needs no phone folder.
    ASSERT_EQ(runTool({QStringLiteral("--help")}, &help), 0);
    const QStringList lines = help.split(QLatin1Char('\n'));
    for (const char *command : {"create", "demo", "plug", "unplug", "fault", "set", "sdcard", "list"}) {
        // Two spaces, the command, then a space or the end of the line. The whole word has to
        // match: a line starting with "  settings" would not count for "set", and "  unplug" does
        // not count for "plug".
        const QString start = QStringLiteral("  ") + QString::fromLatin1(command);
        EXPECT_TRUE(std::any_of(
            lines.begin(), lines.end(),
            [&](const QString &line) { return line.startsWith(start + QLatin1Char(' ')) || line == start; }))
            << command << " is missing from:\n"
            << help.toStdString();
    }

    // A mistaken command is told the same list, on the error output.
    QString errors;
    // Exit code 2 exactly, not just any failure; the -1 of a tool that never ran would not pass
    // either.
    EXPECT_EQ(runTool({QStringLiteral("explode")}, nullptr, &errors), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("  sdcard NAME insert|eject"))) << errors.toStdString();
}

// Stands in for the application: it reports no device as open, agrees to each USB connection and
// turns arrivals and departures into named events. The Recorder locks itself, so a test can poll
// its counts while callbacks come in.
class CountingDelegate : public QObject, public ZVUSBDeviceManagerDelegate
{
public:
    Recorder recorder;
    bool isDeviceOpened(ZVGenericDevice *) override { return false; }
    bool isUSBDeviceOpened(const QString &) override { return false; }
    bool isAnyWifiDeviceOpened() override { return false; }
    bool isAnyDeviceOpened() override { return false; }
    bool askConnectUSBDevice(const QString &) override { return true; }
    void didUSDDeviceArrived(const ZVUSBDevicePtr &device) override
    {
        // The serial number is part of the event name, so a test counts the arrivals of its own
        // phone and no others.
        recorder.note(QStringLiteral("arrived ") + device->serialNumber());
        recorder.note(QStringLiteral("named ") + device->friendlyName());
    }
    void didUSDDeviceLeft(const ZVUSBDevicePtr &device) override
    {
        recorder.note(QStringLiteral("left ") + device->serialNumber());
    }
};

TEST_F(PhoneToolTest, AWatchingFrameworkFollowsTheToolFromOutside)
{
    // Set before the watch starts, and to the same folder tool() passes with --dir, so the
    // framework and the tool work on the same phones.
    qputenv("ZORVIA_PHONES_DIR", phones.path().toUtf8());
    CountingDelegate delegate;
    // The watch starts while the folder is still empty, so the arrival below comes from noticing a
    // phone made later, not from a first look.
    ZVUSBDeviceManager::sharedInstance().startWatchingWithDelegate(&delegate);
    ASSERT_EQ(
        tool({QStringLiteral("create"), QStringLiteral("ext"), QStringLiteral("--serial"), QStringLiteral("EXT1")}), 0);
    // Each change is awaited before the next command. A phone created and unplugged again in quick
    // succession might otherwise never be seen as plugged in.
    ASSERT_TRUE(waitFor([&] { return delegate.recorder.count(QStringLiteral("arrived EXT1")) == 1; }));
    ASSERT_EQ(tool({QStringLiteral("unplug"), QStringLiteral("ext")}), 0);
    ASSERT_TRUE(waitFor([&] { return delegate.recorder.count(QStringLiteral("left EXT1")) == 1; }));
    ASSERT_EQ(tool({QStringLiteral("plug"), QStringLiteral("ext")}), 0);
    // Counts add up over the whole test: one arrival from create and a second from plugging the
    // phone in again.
    ASSERT_TRUE(waitFor([&] { return delegate.recorder.count(QStringLiteral("arrived EXT1")) == 2; }));
    // The variable belongs to the whole process, and the default folder test below requires it to
    // be empty.
    qunsetenv("ZORVIA_PHONES_DIR");
}

TEST_F(PhoneToolTest, WithoutOptionsTheToolMakesPhonesWhereTheFrameworkLooks)
{
    // Neither side is told a folder: the tool and the framework of a program
    // of another name agree on the default one.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("ZORVIA_PHONES_DIR"));
    // Qt's usual data folders contain the application's name. With the names differing, a default
    // folder built from the running program's name would not be the same on both sides.
    ASSERT_NE(QCoreApplication::applicationName(), QStringLiteral("Tandemo"));
    QString created;
    ASSERT_EQ(runTool({QStringLiteral("create"), QStringLiteral("kitchen"), QStringLiteral("--name"),
                       QStringLiteral("Kitchen Phone"), QStringLiteral("--serial"), QStringLiteral("KIT1")},
                      &created),
              0);
    // The create command prints the new phone's path and a line end, which trimmed() removes; the
    // folder above that path has to be the framework's default.
    EXPECT_EQ(QFileInfo(created.trimmed()).absolutePath(),
              QFileInfo(ZVPhoneFolder::phonesDirectory()).absoluteFilePath());
    // The phone has to lie inside the tests' private data home. The added slash keeps a sibling
    // folder whose name merely begins the same from matching.
    EXPECT_TRUE(created.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + QLatin1Char('/'))) << created.toStdString();

    QString listing;
    ASSERT_EQ(runTool({QStringLiteral("list")}, &listing), 0);
    EXPECT_TRUE(listing.contains(QStringLiteral("kitchen\tKIT1\tusb"))) << listing.toStdString();

    // The phone arrives under the name the user gave it, the one the
    // application shows before any name of its own.
    CountingDelegate delegate;
    // Here the phone exists before the watch starts, so the framework has to report phones it
    // finds at the start as arrivals too.
    ZVUSBDeviceManager::sharedInstance().startWatchingWithDelegate(&delegate);
    ASSERT_TRUE(waitFor([&] { return delegate.recorder.count(QStringLiteral("arrived KIT1")) == 1; }));
    // The name given with --name has to come through as the device's friendlyName(), once for the
    // one arrival.
    EXPECT_EQ(delegate.recorder.count(QStringLiteral("named Kitchen Phone")), 1);
}

} // namespace
