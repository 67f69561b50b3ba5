/*
 * Checks how the plug-in host finds bundles in a folder, loads their libraries and sorts the
 * classes they bring into a sidebar list and a preference list. Most tests copy the built test
 * bundle into a temporary folder, make a fresh controller, load the folder and then read the
 * lists. The class registry and the notification centre are shared by the whole process, while the
 * lists belong to one controller, so a controller has to exist before the classes it should list
 * are announced. Bundles with another extension, or with a library outside the folder, must leave
 * the lists empty.
 */
#include "support/TestSupport.h"

#include "platform/NotificationCenter.h"
#include "pluginapi/TDMasterAppSidebarProtocol.h"
#include "pluginhost/TDClassRegistry.h"
#include "pluginhost/TDMasterPluginController.h"

#include <QDir>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The macro has to be a string literal, because the compiler joins it with the quoted parts on
// either side.
const QString BuiltPlugin = testsupport::buildDir() + QStringLiteral("/" TANDEMO_TEST_PLUGIN_DIR "/TestPages.plugin");

// Copies the built test plug-in into the folder under another folder name.
void copyPlugin(const QString &folder, const QString &name)
{
    // The layout the host reads: a Contents folder holding Info.json and the library side by side.
    // Only the outer folder's name varies between tests.
    const QString contents = folder + QLatin1Char('/') + name + QStringLiteral("/Contents");
    // The helper must return void for the fatal assertions to compile. A failing one ends this
    // helper only; the calling test records the failure and runs on.
    ASSERT_TRUE(QDir().mkpath(contents));
    // QFile::copy() does not overwrite, so copying twice to the same folder and name fails here.
    ASSERT_TRUE(
        QFile::copy(BuiltPlugin + QStringLiteral("/Contents/Info.json"), contents + QStringLiteral("/Info.json")));
    ASSERT_TRUE(QFile::copy(BuiltPlugin + QStringLiteral("/Contents/libTestPages.so"),
                            contents + QStringLiteral("/libTestPages.so")));
}

} // namespace

TEST(PluginHostTest, MissingOrEmptyFolderGivesEmptyListsAndNoSidebarUrl)
{
    testsupport::TempDir dir;
    TDMasterPluginController host;
    // One controller gets both folders in turn, so a missing folder must not stop it from taking a
    // later one.
    host.loadPluginsAtPath(dir.filePath(QStringLiteral("missing")));
    host.loadPluginsAtPath(dir.path());
    EXPECT_TRUE(host.appSidebarClasses().isEmpty());
    EXPECT_TRUE(host.appPreferenceClasses().isEmpty());
    EXPECT_FALSE(host.hasSidebarUrl(QStringLiteral("SidebarQuipnotes")));
}

// Both lists are compared whole, which catches a class listed twice, one out of order and one that
// should have been skipped.
TEST(PluginHostTest, RegistersEachAdoptingClassOnceInOrderAndSkipsTheOthers)
{
    testsupport::TempDir dir;
    copyPlugin(dir.path(), QStringLiteral("TestPages.plugin"));
    TDMasterPluginController host;
    host.loadPluginsAtPath(dir.path());
    // The principal class adopts both protocols and is offered twice (with
    // the library's classes and as principal class); it is listed once each.
    EXPECT_EQ(host.appSidebarClasses(), (QStringList{QStringLiteral("TPBothPages"), QStringLiteral("TPSidebarPage"),
                                                     QStringLiteral("TPThrowing")}));
    // TPBothPages is second here but first in the sidebar list, so the two lists do not share one
    // order.
    EXPECT_EQ(host.appPreferenceClasses(),
              (QStringList{QStringLiteral("TPPreferencePage"), QStringLiteral("TPBothPages")}));
}

TEST(PluginHostTest, OnlyFoldersWhoseExtensionIsExactlyPluginAreLoaded)
{
    struct Case
    {
        QString folderName;
        bool loads;
    };
    // What counts is the text after the last dot, with its case: "Pages.plugin.zip" ends in "zip",
    // "PLUGIN" is not "plugin", and "Pages" has no extension.
    const QList<Case> cases{{QStringLiteral("Pages.plugin.zip"), false},
                            {QStringLiteral("Pages.PLUGIN"), false},
                            {QStringLiteral("Pages"), false},
                            {QStringLiteral("Pages.plugin"), true}};
    for (const Case &c : cases) {
        // A folder and a controller of its own for each case, so classes loaded for one name
        // cannot fill the list of another.
        testsupport::TempDir dir;
        copyPlugin(dir.path(), c.folderName);
        TDMasterPluginController host;
        host.loadPluginsAtPath(dir.path());
        EXPECT_EQ(!host.appSidebarClasses().isEmpty(), c.loads) << c.folderName.toStdString();
    }
}

// The URL must be that of a class the host has listed, and the comparison respects case:
// "sidebartestpages" differs from a known URL only in that.
TEST(PluginHostTest, HasSidebarUrlMatchesOnlyARegisteredClassesExactUrl)
{
    testsupport::TempDir dir;
    copyPlugin(dir.path(), QStringLiteral("TestPages.plugin"));
    TDMasterPluginController host;
    host.loadPluginsAtPath(dir.path());
    EXPECT_TRUE(host.hasSidebarUrl(QStringLiteral("SidebarTestPages")));
    EXPECT_TRUE(host.hasSidebarUrl(QStringLiteral("SidebarTestBoth")));
    // A root class is never registered, so its URL does not count.
    EXPECT_FALSE(host.hasSidebarUrl(QStringLiteral("SidebarTestRoot")));
    EXPECT_FALSE(host.hasSidebarUrl(QStringLiteral("SidebarQuipnotes")));
    EXPECT_FALSE(host.hasSidebarUrl(QStringLiteral("sidebartestpages")));
}

TEST(PluginHostTest, ClassesAnnouncedByAnyLoadedBundleAreExamined)
{
    // The class is described straight to the registry, with no library behind it, and stays
    // registered after this test. The function is called where it is written, to fill one entry of
    // the list.
    TDClassRegistry::registerClasses({[] {
        TDPluginClass cls;
        cls.name = QStringLiteral("LateSidebarPage");
        // A superclass is named because root classes are not listed.
        cls.superclassName = QStringLiteral("NSViewController");
        cls.adoptsSidebarProtocol = true;
        cls.sidebarURL = [] { return QStringLiteral("SidebarLate"); };
        return cls;
    }()});
    // Made before the notification is posted, since that is the only way this controller hears of
    // the class; no folder is loaded.
    TDMasterPluginController host;
    // NoSuchClass was announced but never registered, so the host must pass over it and still take
    // the other name.
    platform::NotificationCenter::defaultCenter().post(
        NSBundleDidLoadNotification, nullptr,
        {{NSLoadedClasses, QStringList{QStringLiteral("LateSidebarPage"), QStringLiteral("NoSuchClass")}}});
    EXPECT_EQ(host.appSidebarClasses(), QStringList{QStringLiteral("LateSidebarPage")});
    EXPECT_TRUE(host.hasSidebarUrl(QStringLiteral("SidebarLate")));
}

TEST(PluginHostTest, LibrariesOutsideThePluginFolderAreRefused)
{
    // A second temporary folder, which is never handed to the host.
    testsupport::TempDir outside;
    copyPlugin(outside.path(), QStringLiteral("Elsewhere.plugin"));
    const QString outsideLibrary = outside.path() + QStringLiteral("/Elsewhere.plugin/Contents/libTestPages.so");

    testsupport::TempDir dir;
    // A library named with a path leading out of the bundle.
    const QString escaping = dir.path() + QStringLiteral("/Escaping.plugin/Contents");
    QDir().mkpath(escaping);
    QFile info(escaping + QStringLiteral("/Info.json"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(QStringLiteral("{\"Library\": \"../../../%1\"}")
                   .arg(QDir(dir.path()).relativeFilePath(outsideLibrary))
                   .toUtf8());
    // Closing flushes the buffered text, so the host reads a complete file.
    info.close();
    // A library that is a link to a file outside.
    const QString linked = dir.path() + QStringLiteral("/Linked.plugin/Contents");
    QDir().mkpath(linked);
    QFile::copy(BuiltPlugin + QStringLiteral("/Contents/Info.json"), linked + QStringLiteral("/Info.json"));
    // The link's own path lies inside the bundle; only following it shows that the library is
    // outside.
    ASSERT_TRUE(QFile::link(outsideLibrary, linked + QStringLiteral("/libTestPages.so")));

    TDMasterPluginController host;
    host.loadPluginsAtPath(dir.path());
    EXPECT_TRUE(host.appSidebarClasses().isEmpty());
    EXPECT_TRUE(host.appPreferenceClasses().isEmpty());
}

TEST(PluginHostTest, SidebarClassMakesItsPageWithTheDelegate)
{
    testsupport::TempDir dir;
    copyPlugin(dir.path(), QStringLiteral("TestPages.plugin"));
    TDMasterPluginController host;
    host.loadPluginsAtPath(dir.path());
    // The registry knows this class only once its library has been loaded, so the folder must be
    // loaded first.
    const std::optional<TDPluginClass> cls = TDClassRegistry::classNamed(QStringLiteral("TPSidebarPage"));
    // Two things can be absent: the description itself, and the function that makes the page.
    ASSERT_TRUE(cls && cls->initWithDelegate);
    QObject delegate;
    // The test owns the page. Being declared after the delegate, it is destroyed before it, so the
    // page never outlives the object it was given.
    std::unique_ptr<TDMasterAppSidebarProtocol> page(cls->initWithDelegate(&delegate));
    ASSERT_NE(page->view(), nullptr);
}

TEST(PluginHostTest, TheShippedVoiceNotePluginOffersItsSidebarAndPreferencePages)
{
    TDMasterPluginController host;
    // The path starts from the folder of the test program, so the plug-ins must already be built
    // into that layout. The checks use contains() because other plug-ins may be there too.
    host.loadPluginsAtPath(testsupport::binaryDir() + QStringLiteral("/../lib/tandemo/plugins"));
    EXPECT_TRUE(host.appSidebarClasses().contains(QStringLiteral("QNMainViewController")));
    EXPECT_TRUE(host.appPreferenceClasses().contains(QStringLiteral("QNPreferenceViewController")));
    EXPECT_TRUE(host.hasSidebarUrl(QStringLiteral("SidebarQuipnotes")));
}
