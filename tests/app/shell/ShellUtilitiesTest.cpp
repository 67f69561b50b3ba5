/*
 * Checks small parts of the shell: registered defaults, launch options, the events that end a
 * rename, the Help menu's tagged items and the desktop identity. Defaults and launch options run
 * from tables, one case struct per row, and the other tests call static functions directly on
 * objects they build. The defaults tests share the process-wide store, so each one registers the
 * defaults itself before reading and does not rely on the order of the tests.
 */
#include "shell/AppDelegate.h"
#include "shell/Prefs.h"
#include "shell/TDLaunchOptions.h"
#include "shell/ZVApplication.h"

#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "Utils/ZVUserDefaultsController.h"
#include "platform/UserDefaults.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

// Registered defaults.

struct DefaultCase
{
    const char *key;
    // Holds the expected type as well as the value, so the literal in the table matters: 2 is an
    // int, 76.0 a double and qint64(1) a long long.
    QVariant value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const DefaultCase &c, std::ostream *os)
{
    *os << c.key;
}

class RegisteredDefaultTest : public ::testing::TestWithParam<DefaultCase>
{
};

TEST_P(RegisteredDefaultTest, FreshAccountReadsTheRegisteredValueWithItsKind)
{
    Prefs::registerUserDefaults();
    const DefaultCase c = GetParam();
    const QVariant value = platform::UserDefaults::standard().objectForKey(QString::fromLatin1(c.key));
    EXPECT_EQ(value, c.value) << c.key;
    // QVariant compares numbers across types, so an int 76 would equal the expected 76.0 above;
    // only the type check tells them apart.
    EXPECT_EQ(value.typeId(), c.value.typeId()) << c.key;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RegisteredDefaultTest,
    ::testing::Values(DefaultCase{"DisableMemThumbnailCache", false}, DefaultCase{"UseWatchCommand", true},
                      DefaultCase{"InstallUncaughtSignalHandler", true}, DefaultCase{"ShowProgressFilePath", false},
                      DefaultCase{"launchAtLogin", false}, DefaultCase{"launchVKMiniAtLogin", true},
                      DefaultCase{"UseSoundEffect", true}, DefaultCase{"ShowProgressPanelDelay", 1.05},
                      DefaultCase{"AudioPlayerVolume", 76.0}, DefaultCase{"DefaultFileSortBy", 2},
                      DefaultCase{"AudioPlayerRepeat", qint64(1)}, DefaultCase{"AudioPlayerShuffle", false},
                      DefaultCase{"FRAutomaticallySendUsageDataToOrvello", false}, DefaultCase{"autokillAFT", false},
                      DefaultCase{"didaskkillAFT", false}, DefaultCase{"HeartbeatTimeout", 25}),
    testsupport::CaseName());

TEST(RegisteredDefaultsTest, TableHoldsTwentyFourKeysAndTheAppGroupOne)
{
    Prefs::registerUserDefaults();
    // The table above lists sixteen keys, so this count is what notices a key outside it being
    // dropped, or a new one being added.
    EXPECT_EQ(Prefs::standardDefaults().size(), 24);
    const QVariant state = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults().objectForKey(
        QStringLiteral("ZVCloudSyncQuipnotesState"));
    // An invalid QVariant does not equal QVariant(0), so this needs a real zero and not just a
    // missing value.
    EXPECT_EQ(state, QVariant(0));
}

TEST(RegisteredDefaultsTest, StoredValueWinsAndRemovingItBringsTheRegisteredOneBack)
{
    // Stored before the defaults are registered, and opposite to the registered false: the first
    // read can be true only if registering leaves a stored value alone.
    platform::UserDefaults::standard().setBoolForKey(true, QStringLiteral("launchAtLogin"));
    Prefs::registerUserDefaults();
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(QStringLiteral("launchAtLogin")));
    platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("launchAtLogin"));
    EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(QStringLiteral("launchAtLogin")));
}

TEST(RegisteredDefaultsTest, BoundControlsSeeTheRegisteredValueBeforeAnyChange)
{
    Prefs::registerUserDefaults();
    ZVUserDefaultsController *controller = ZVUserDefaultsController::sharedUserDefaultsController();
    EXPECT_EQ(controller->value(QStringLiteral("UseSoundEffect")), QVariant(true));
    EXPECT_EQ(controller->initialValues().value(QStringLiteral("ShowProgressPanelDelay")), QVariant(1.05));
}

// Launch options.

struct OptionCase
{
    // Without the program name, which the test puts in front because fromArguments takes the whole
    // argument list.
    QStringList arguments;
    QString level;
    // Empty when the arguments select no start row.
    QString startURL;
};

void PrintTo(const OptionCase &c, std::ostream *os)
{
    *os << "[" << c.arguments.join(QLatin1Char(' ')).toStdString() << "]";
}

class LaunchOptionTest : public ::testing::TestWithParam<OptionCase>
{
};

TEST_P(LaunchOptionTest, LevelAndStartRow)
{
    const OptionCase c = GetParam();
    const TDLaunchOptions options =
        TDLaunchOptions::fromArguments(QStringList{QStringLiteral("/bin/Tandemo")} + c.arguments);
    EXPECT_EQ(options.logLevel, c.level) << c.arguments.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(options.startURL, c.startURL);
}

// The rows fix the parsing rules. A level is matched in any case and reported in capitals, and an
// unknown one such as "verbose" falls back to INFORMATION. The two options may come in either
// order. When repeated, the first -ll wins (ERROR, then DEBUG gives ERROR) but the last
// -switch2sidebar wins (SidebarVideo). Option names are case-sensitive, so -Switch2sidebar is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, LaunchOptionTest,
    ::testing::Values(
        OptionCase{{}, QStringLiteral("INFORMATION"), {}},
        OptionCase{{QStringLiteral("-ll=debug")}, QStringLiteral("DEBUG"), {}},
        OptionCase{{QStringLiteral("-ll=verbose")}, QStringLiteral("INFORMATION"), {}},
        OptionCase{{QStringLiteral("-ll=ERROR"), QStringLiteral("-switch2sidebar=SidebarAudio")},
                   QStringLiteral("ERROR"),
                   QStringLiteral("SidebarAudio")},
        OptionCase{{QStringLiteral("-switch2sidebar=SidebarAudio"), QStringLiteral("-ll=ERROR")},
                   QStringLiteral("ERROR"),
                   QStringLiteral("SidebarAudio")},
        OptionCase{{QStringLiteral("-ll=ERROR"), QStringLiteral("-ll=DEBUG")}, QStringLiteral("ERROR"), {}},
        OptionCase{{QStringLiteral("-switch2sidebar=SidebarFile"), QStringLiteral("-switch2sidebar=SidebarVideo")},
                   QStringLiteral("INFORMATION"),
                   QStringLiteral("SidebarVideo")},
        OptionCase{{QStringLiteral("-Switch2sidebar=SidebarFile")}, QStringLiteral("INFORMATION"), {}}),
    testsupport::CaseName());

TEST(LaunchDeviceOptionTest, FiveFieldsGiveTheDeviceAnythingElseIsIgnored)
{
    const auto parse = [](const QStringList &args) {
        return TDLaunchOptions::fromArguments(QStringList{QStringLiteral("Tandemo")} + args).device;
    };
    // The fields are serial number, location, address, vendor and product, split at colons with
    // the numbers in decimal. All differ, so two swapped fields would fail a check below.
    const auto device = parse({QStringLiteral("-s"), QStringLiteral("SER1:4660:5:6353:30465")});
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->serialNumber, QStringLiteral("SER1"));
    EXPECT_EQ(device->locationId, 4660);
    EXPECT_EQ(device->addressId, 5);
    EXPECT_EQ(device->vendorId, 6353);
    EXPECT_EQ(device->productId, 30465);

    // No device results from -s without a value, from four or six fields instead of five, or from
    // a well-formed value that does not follow -s.
    EXPECT_FALSE(parse({QStringLiteral("-s")}).has_value());
    EXPECT_FALSE(parse({QStringLiteral("-s"), QStringLiteral("SER1:4660:5:6353")}).has_value());
    EXPECT_FALSE(parse({QStringLiteral("-s"), QStringLiteral("SER1:4660:5:6353:1:2")}).has_value());
    EXPECT_FALSE(parse({QStringLiteral("SER1:4660:5:6353:30465")}).has_value());
}

TEST(RenamingHookTest, LeftPressOutsideTheEditorOrLosingFocusEndsTheRename)
{
    QWidget page;
    QWidget editor;
    // Both widgets are plain QWidgets, and this object name is what marks one as the rename
    // editor. Renaming the real editor's object would make a click inside it end the rename.
    editor.setObjectName(QStringLiteral("ZVRenameEditorWindow"));
    const auto press = [](Qt::MouseButton button) {
        // Qt 6 events have no public copy constructor, so this must return the temporary directly
        // and let C++17 construct it in place.
        return QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), button, button, Qt::NoModifier);
    };
    QMouseEvent left = press(Qt::LeftButton);
    QMouseEvent right = press(Qt::RightButton);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QEvent keyRelease(QEvent::KeyRelease);
    EXPECT_TRUE(ZVApplication::eventEndsRenaming(&page, &left));
    EXPECT_FALSE(ZVApplication::eventEndsRenaming(&editor, &left));
    EXPECT_FALSE(ZVApplication::eventEndsRenaming(&page, &right));
    // Losing the application's focus ends the rename without any mouse press, even though the
    // event goes to the same widget as the presses.
    EXPECT_TRUE(ZVApplication::eventEndsRenaming(&page, &deactivate));
    EXPECT_FALSE(ZVApplication::eventEndsRenaming(&page, &keyRelease));
}

// The Help menu's hidden items.

TEST(HiddenHelpItemsTest, TaggedItemsShowOnlyWhileAltIsHeld)
{
    QMenu menu;
    QAction *plain = menu.addAction(QStringLiteral("Help"));
    QAction *log = menu.addAction(QStringLiteral("Show Log"));
    // The tag property, not the title, makes an item a hidden one; the untagged "Help" item must
    // stay visible throughout.
    log->setProperty("tag", 77);
    QAction *feedback = menu.addAction(QStringLiteral("Send Report"));
    feedback->setProperty("tag", 78);
    // Actions start out visible, so the first false proves that they get hidden, and the last one
    // that releasing Alt hides them again after they were shown.
    for (const bool held : {false, true, false}) {
        AppDelegate::showHiddenHelpItems(&menu, held);
        EXPECT_EQ(log->isVisible(), held);
        EXPECT_EQ(feedback->isVisible(), held);
        EXPECT_TRUE(plain->isVisible());
    }
}

// Docks and task bars tie a window to its launcher by the window's class (on
// X11 the application name) or its desktop file name (on Wayland).
TEST(DesktopIdentityTest, TheWindowsClassAndDesktopFileNameMatchTheDesktopEntry)
{
    // Sets the application name and desktop file name that are read back below, so it must run
    // before the path is built.
    ZVApplication::setIdentity();
    // The desktop file name is used without its .desktop suffix, and it must also be the base name
    // of the entry's template in the source tree.
    const QString entryPath = testsupport::sourceDir() + QStringLiteral("/resources/desktop/") +
                              QGuiApplication::desktopFileName() + QStringLiteral(".desktop.in");
    // Splitting into lines makes contains() compare whole lines, so a StartupWMClass that merely
    // begins with the application name does not pass.
    const QStringList lines = QString::fromUtf8(testsupport::readFile(entryPath)).split(QLatin1Char('\n'));
    ASSERT_TRUE(lines.contains(QStringLiteral("[Desktop Entry]"))) << entryPath.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("StartupWMClass=") + QGuiApplication::applicationName()));
}
