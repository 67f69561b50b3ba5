// The product's folders in a temporary home, the applications that open a
// file from a fake XDG application database, the app group's shared settings
// and their controller, and the toolkit version checks.
#include "Categories/NSApplication+Zorvia.h"
#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "Categories/NSUserDefaultsController+ShareOrvelloAppGroup.h"
#include "Utils/RQRunning.h"
#include "Utils/ZVLogger.h"
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Readable QString values in failure messages.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Read from the environment at the call, not kept, so expected paths follow the value in force
// when a test asks for them.
QString dataHome()
{
    return qEnvironmentVariable("XDG_DATA_HOME");
}

// Sends DEBUG and above to a file the test can read.
class LogFile
{
public:
    // A LogFile has to exist before the call whose messages are checked: text() finds what was
    // logged after the logger was pointed at test.log.
    LogFile()
    {
        ZVLogger::setMinimumLogLevel(QStringLiteral("DEBUG"));
        ZVLogger::setFilenameAtFolderPath(QStringLiteral("test.log"), m_dir.path());
    }
    // The body runs before m_dir is destroyed, so the logger lets go of the file while its folder
    // still exists.
    ~LogFile() { ZVLogger::setFilenameAtFolderPath(QString(), QString()); }
    QString text() const
    {
        // The file is read anew at this call, so a text taken earlier lacks the messages logged
        // since.
        return QString::fromUtf8(testsupport::readFile(m_dir.filePath(QStringLiteral("test.log"))));
    }

private:
    testsupport::TempDir m_dir;
};

using testsupport::EnvironmentOverride;

// stat follows links, so for a link this gives the mode of its target; tests that care check
// isSymLink as well. The mask drops the file type bits: a folder's 040700 becomes 0700.
mode_t modeOf(const QString &path)
{
    // The empty braces zero the structure. If stat fails, say on a missing path, the mode comes
    // out as 0 and a comparison with 0700 fails instead of reading an indeterminate value.
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

} // namespace

// This needs a process in which the support folder has not been asked for yet, because the older
// folders are removed on the first call and later calls answer from the cache.
TEST(ApplicationFoldersTest, SupportFolderIsMadeOnceAndRemovesTheOlderProductFolders)
{
    // The inner folders make both older product folders non-empty, so a plain rmdir would not be
    // enough to remove them.
    QDir().mkpath(dataHome() + QStringLiteral("/Zorvia/logs"));
    QDir().mkpath(dataHome() + QStringLiteral("/Zorvia for Android/cache"));
    QDir().mkpath(dataHome() + QStringLiteral("/Zorvia Extra")); // not an older product folder

    const QString folder = NSApplicationZorvia::applicationSupportFolder();
    EXPECT_EQ(folder, dataHome() + QStringLiteral("/Tandemo"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo::exists(dataHome() + QStringLiteral("/Zorvia")));
    EXPECT_FALSE(QFileInfo::exists(dataHome() + QStringLiteral("/Zorvia for Android")));
    // The name shares the "Zorvia" prefix, so a clean-up that matched by prefix would fail here.
    EXPECT_TRUE(QFileInfo::exists(dataHome() + QStringLiteral("/Zorvia Extra")));

    // Later calls answer the cached path and touch nothing.
    QDir(folder).removeRecursively();
    // Puts an older folder back, so that a second clean-up would show as its disappearance.
    QDir().mkpath(dataHome() + QStringLiteral("/Zorvia"));
    EXPECT_EQ(NSApplicationZorvia::applicationSupportFolder(), folder);
    // Code that removes the support folder does not get it back from this method within the same
    // process.
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(dataHome() + QStringLiteral("/Zorvia")));
}

// Like the support folder, the path is chosen at the first call in a process, so the checks on the
// new folder must come before the ones on the cache.
TEST(ApplicationFoldersTest, TemporaryFolderIsPrivateNamedAfterTheBundleAndCached)
{
    const QString folder = NSApplicationZorvia::applicationTemporaryFolder();
    EXPECT_EQ(folder, QDir::tempPath() + QStringLiteral("/com.orvello.tandemo"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The mode is compared as a whole: one group or other bit, as in 0750, fails the check.
    EXPECT_EQ(modeOf(folder), 0700u);

    // With the folder gone, the next call can only repeat the path. That it is still missing
    // afterwards shows that the cached answer makes nothing.
    QDir(folder).removeRecursively();
    EXPECT_EQ(NSApplicationZorvia::applicationTemporaryFolder(), folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(ApplicationFoldersTest, TemporaryFolderNeverFollowsALinkPlantedUnderItsName)
{
    // The target of the link. It has to stay empty, since following the link would put files here.
    testsupport::TempDir elsewhere;
    const QString planted = QDir::tempPath() + QStringLiteral("/com.orvello.tandemo");
    // An assertion, because without the link the plain name would be free and the fallback checked
    // below would not be needed.
    ASSERT_TRUE(QFile::link(elsewhere.path(), planted));
    LogFile log;

    const QString folder = NSApplicationZorvia::applicationTemporaryFolder();
    EXPECT_NE(folder, planted);
    // The fallback keeps the usual name and adds a dash and a further part. The test fixes the
    // prefix alone, not what follows the dash.
    EXPECT_TRUE(folder.startsWith(planted + QLatin1Char('-')));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    // modeOf looks through links, so this says something about the folder itself only together
    // with the isSymLink check before it.
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // The fallback is not silent: the log names the method that turned the usual folder down.
    EXPECT_TRUE(log.text().contains(QStringLiteral("+[NSApplication(Zorvia) applicationTemporaryFolder]")));
}

namespace {

// What may hold the temporary folder's name when the program starts, and
// whether the user's own folder there is taken as it is (closed to others).
struct TemporaryFolderAtStartCase
{
    const char *name;
    // false when the case cannot be set up here
    bool (*plant)(const QString &path, const QString &elsewhere);
    // True means that the answer is the planted name itself, with its mode closed to 0700. False
    // means that a new folder with a suffixed name is expected.
    bool taken;
};

class TemporaryFolderAtStartTest : public ::testing::TestWithParam<TemporaryFolderAtStartCase>
{
};

} // namespace

// Each case runs in a process of its own: the folder is chosen on first use.
TEST_P(TemporaryFolderAtStartTest, IsAlwaysAPrivateFolderOfTheUsersOwn)
{
    testsupport::TempDir elsewhere;
    ::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755);
    const QString name = QDir::tempPath() + QStringLiteral("/com.orvello.tandemo");
    // Planting must come before the first call, which settles the folder for the whole process. A
    // false result skips the case instead of failing it.
    if (!GetParam().plant(name, elsewhere.path()))
        GTEST_SKIP() << "needs to give a folder to another user";
    LogFile log;

    const QString folder = NSApplicationZorvia::applicationTemporaryFolder();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    // Mode and type alone would not tell a folder of someone else from the user's own, so the
    // owner is compared too.
    EXPECT_EQ(QFileInfo(folder).ownerId(), ::getuid());
    EXPECT_EQ(modeOf(folder), 0700u);
    // In the DanglingLink case, making a folder through the link would create "gone" in here, so
    // an empty folder shows that the link was not followed.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // A folder that is taken over keeps its name, so the suffix and log checks below do not apply
    // to it.
    if (GetParam().taken) {
        EXPECT_EQ(folder, name);
        return;
    }
    EXPECT_TRUE(folder.startsWith(name + QLatin1Char('-'))) << folder.toStdString();
    // In the DanglingLink case the name is still a link with nothing behind it, so the look inside
    // is meant for ForeignOwner, where a real folder stands.
    if (!QFileInfo(name).isSymLink()) {
        EXPECT_TRUE(QDir(name).isEmpty()) << "nothing is written into another user's folder";
    }
    EXPECT_TRUE(log.text().contains(QStringLiteral("+[NSApplication(Zorvia) applicationTemporaryFolder]")));
    // Later calls answer the same folder.
    EXPECT_EQ(NSApplicationZorvia::applicationTemporaryFolder(), folder);
}

// The name is held by a link to nothing, by a folder of another user, or by the user's own folder
// with mode 0777. Just the last is kept, and its mode has to go from 0777 to 0700.
INSTANTIATE_TEST_SUITE_P(
    Planted, TemporaryFolderAtStartTest,
    ::testing::Values(TemporaryFolderAtStartCase{"DanglingLink",
                                                 [](const QString &path, const QString &elsewhere) {
                                                     // "gone" is never made, so an existence check that
                                                     // follows links reports nothing at the path,
                                                     // although mkdir on that name would fail because the
                                                     // link occupies it.
                                                     return QFile::link(elsewhere + QStringLiteral("/gone"), path);
                                                 },
                                                 false},
                      TemporaryFolderAtStartCase{"ForeignOwner",
                                                 [](const QString &path, const QString &) {
                                                     // Only root can give a folder away.
                                                     const QByteArray native = QFile::encodeName(path);
                                                     // For an ordinary user mkdir and chmod succeed but
                                                     // chown fails, so the chain gives false and the test
                                                     // is skipped. Run as root, it leaves a folder that
                                                     // belongs to the next user id.
                                                     return QDir().mkdir(path) &&
                                                            ::chmod(native.constData(), 0777) == 0 &&
                                                            ::chown(native.constData(), ::getuid() + 1,
                                                                    ::getgid() + 1) == 0;
                                                 },
                                                 false},
                      TemporaryFolderAtStartCase{"OwnFolderOpenToEveryone",
                                                 [](const QString &path, const QString &) {
                                                     // The explicit chmod is needed because mkdir is
                                                     // subject to the umask: with 022 the folder would
                                                     // start as 0755, not 0777.
                                                     return QDir().mkdir(path) &&
                                                            ::chmod(QFile::encodeName(path).constData(), 0777) == 0;
                                                 },
                                                 true}),
    testsupport::CaseName());

namespace {

// Pairs a folder method with the environment variable its parent path comes from, and with the
// path and log text expected when the folder cannot be made.
struct UnmakeableFolderCase
{
    const char *label;
    const char *variable; // pointed at a plain file, so nothing can be made below it
    QString (*folder)();
    // The last part of the answered path, joined to the variable's value with a slash.
    const char *name;
    // The text expected between ">> - " and " Error Domain". For the shared folder it carries a
    // sentence in front of the method name.
    const char *operation;
};

class UnmakeableFolderTest : public ::testing::TestWithParam<UnmakeableFolderCase>
{
};

} // namespace

// Each case runs in a process of its own: the folders are cached on first use.
TEST_P(UnmakeableFolderTest, IsLoggedAsAnErrorAndItsPathStillAnswered)
{
    testsupport::TempDir dir;
    // Making a folder below a plain file fails with ENOTDIR, which is 20 on Linux. That is where
    // the Code=20 in the expected log line comes from.
    const QString blocker = dir.writeFile(QStringLiteral("not-a-folder"), "x");
    EnvironmentOverride environment;
    // The variable must be set before the folder method is called, since the support and temporary
    // paths stay as first computed.
    environment.set(GetParam().variable, blocker);
    LogFile log;

    // The failure does not change the answer. For the Support case it is the blocker's path
    // followed by "/Tandemo", so a caller cannot tell from the path that no folder exists.
    EXPECT_EQ(GetParam().folder(), blocker + QLatin1Char('/') + QString::fromUtf8(GetParam().name));
    // The line is checked in two pieces because what the logger writes between "<<" and ">>" is
    // not fixed by this test.
    EXPECT_TRUE(log.text().contains(QStringLiteral("      ERROR - <<")));
    EXPECT_TRUE(log.text().contains(QStringLiteral(">> - ") + QString::fromUtf8(GetParam().operation) +
                                    QStringLiteral(" Error Domain=NSPOSIXErrorDomain Code=20")))
        << log.text().toStdString();
}

// Support and Shared both lie below XDG_DATA_HOME, while the temporary folder follows
// QDir::tempPath, which reads TMPDIR on Unix.
INSTANTIATE_TEST_SUITE_P(
    Folders, UnmakeableFolderTest,
    ::testing::Values(UnmakeableFolderCase{"Support", "XDG_DATA_HOME", NSApplicationZorvia::applicationSupportFolder,
                                           "Tandemo", "+[NSApplication(Zorvia) applicationSupportFolder]"},
                      UnmakeableFolderCase{"Temporary", "TMPDIR", NSApplicationZorvia::applicationTemporaryFolder,
                                           "com.orvello.tandemo",
                                           "+[NSApplication(Zorvia) applicationTemporaryFolder]"},
                      UnmakeableFolderCase{"Shared", "XDG_DATA_HOME", NSApplicationZorvia::applicationSharedFolder,
                                           "TNDM8ORV42.com.orvello",
                                           "Create Shared Folder Failed:+[NSApplication(Zorvia) "
                                           "applicationSharedFolder]"}),
    testsupport::CaseName());

// The shared folder differs from the other two: its existence is looked up again at the call, so a
// folder removed in between is made anew.
TEST(ApplicationFoldersTest, SharedFolderIsMadeWhenMissingAndAskedAnewEachTime)
{
    LogFile log;
    const QString expected = dataHome() + QStringLiteral("/TNDM8ORV42.com.orvello");
    EXPECT_EQ(NSApplicationZorvia::applicationSharedFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(NSApplicationZorvia::applicationSharedFolder(), expected);
    QDir(expected).removeRecursively();
    EXPECT_EQ(NSApplicationZorvia::applicationSharedFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());

    const QString text = log.text();
    // The first call makes the folder, the second finds it, and the third makes it again after the
    // removal: two messages about creating and one about finding.
    EXPECT_EQ(text.count(QStringLiteral(" - Shared Folder is not Existed! To Create it!!!!!\n")), 2);
    EXPECT_EQ(text.count(QStringLiteral(" - Shared Folder Existed!\n")), 1);
}

namespace {

// A private application database: XDG_DATA_DIRS holds only these entries (and
// the system's MIME definitions), XDG_CONFIG_HOME the user's default choices.
class ApplicationDatabaseTest : public ::testing::Test
{
protected:
    // Sets up three handlers for the pixmap type, one of them its default, and one handler for an
    // unrelated type that should not turn up for a .ppm file.
    void SetUp() override
    {
        // Replacing XDG_DATA_DIRS would hide the system's MIME definitions, which tie an extension
        // such as .ppm to its type, so they are linked into the private folder.
        QFile::link(QStringLiteral("/usr/share/mime"), data.filePath(QStringLiteral("mime")));
        addApplication(QStringLiteral("viewer"), "image/x-portable-pixmap;");
        addApplication(QStringLiteral("editor"), "image/png;image/x-portable-pixmap;");
        addApplication(QStringLiteral("painter"), "image/x-portable-pixmap;");
        addApplication(QStringLiteral("player"), "audio/flac;");
        // The default is also one of the declared handlers, which lets a test see that it is left
        // out of the list.
        config.writeFile(QStringLiteral("mimeapps.list"),
                         "[Default Applications]\nimage/x-portable-pixmap=editor.desktop\n");
        environment.set("XDG_DATA_DIRS", data.path());
        environment.set("XDG_CONFIG_HOME", config.path());
        // Points the system-wide configuration at the same folder, so that default applications
        // set on the machine do not reach the tests.
        environment.set("XDG_CONFIG_DIRS", config.path());
    }

    // The file name becomes the entry's id, by which mimeapps.list refers to it: "editor" gives
    // "editor.desktop". Types are a list in which a semicolon ends an item.
    void addApplication(const QString &name, const QByteArray &types)
    {
        data.writeFile(QStringLiteral("applications/%1.desktop").arg(name),
                       "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                           "\nExec=true %f\nMimeType=" + types + "\n");
    }
    // The full path of an entry in the private data folder, which is the form the handlers are
    // answered in.
    QString entry(const QString &name) const
    {
        return data.filePath(QStringLiteral("applications/%1.desktop").arg(name));
    }

    testsupport::TempDir data;
    testsupport::TempDir config;
    // Declared last and so destroyed first, while the folders its variables point to still exist.
    EnvironmentOverride environment;
};

} // namespace

// Covers the call with and without the second argument; the upper-case "Other.PPM" shows that the
// case of the extension does not matter.
TEST_F(ApplicationDatabaseTest, HandlersExceptTheDefaultWhichGoesToTheOutPlace)
{
    QString defaultApp;
    QStringList handlers =
        NSApplicationZorvia::applicationsByFileNameDefaultAppPath(QStringLiteral("scan.ppm"), &defaultApp);
    // Sorted because the order of the answer is not part of what is tested.
    handlers.sort();
    // Of the three entries for the type, editor is the default and goes to the out place, which
    // leaves painter and viewer.
    EXPECT_EQ(handlers, (QStringList{entry(QStringLiteral("painter")), entry(QStringLiteral("viewer"))}));
    EXPECT_EQ(defaultApp, entry(QStringLiteral("editor")));

    // Without an out place the list is the same.
    EXPECT_EQ(NSApplicationZorvia::applicationsByFileNameDefaultAppPath(QStringLiteral("Other.PPM")).size(), 2);
}

TEST_F(ApplicationDatabaseTest, NamesWithoutAnyHandlerGiveAnEmptyListAndLeaveTheOutPlace)
{
    // The names range from an empty one to "notes.txt", whose type is known but declared by no
    // entry of this database.
    const char *names[] = {"", "README", "archive.zzqqx", "notes.txt", "blob.bin"};
    for (const char *name : names) {
        // A start value that is not empty tells an out place left alone from one that was cleared.
        QString defaultApp = QStringLiteral("untouched");
        EXPECT_TRUE(
            NSApplicationZorvia::applicationsByFileNameDefaultAppPath(QString::fromUtf8(name), &defaultApp).isEmpty())
            << name;
        EXPECT_EQ(defaultApp, QStringLiteral("untouched")) << name;
    }
}

TEST_F(ApplicationDatabaseTest, ATypeWithoutADefaultListsEveryHandler)
{
    QString defaultApp = QStringLiteral("untouched");
    // Being the sole handler does not make player the default: it stays in the list and the out
    // place is not written.
    EXPECT_EQ(NSApplicationZorvia::applicationsByFileNameDefaultAppPath(QStringLiteral("song.flac"), &defaultApp),
              QStringList{entry(QStringLiteral("player"))});
    EXPECT_EQ(defaultApp, QStringLiteral("untouched"));
}

TEST_F(ApplicationDatabaseTest, UserEntriesAndAssociationsOverrideTheSystemOnes)
{
    // The user's own "viewer" entry hides the system one; "painter" is taken
    // away from the type and "player" added to it; "retired" is hidden.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // It has the same id as the system's viewer, and the user's data folder takes precedence over
    // the ones in XDG_DATA_DIRS.
    const QString ownViewer = dataHome + QStringLiteral("/applications/viewer.desktop");
    QDir().mkpath(dataHome + QStringLiteral("/applications"));
    QFile file(ownViewer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Mine\nExec=true\nMimeType=image/x-portable-pixmap;\n");
    file.close();
    // It declares the type but has Hidden=true, which in a desktop entry means that it counts as
    // deleted.
    data.writeFile(QStringLiteral("applications/retired.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Old\nExec=true\nHidden=true\n"
                   "MimeType=image/x-portable-pixmap;\n");
    // The default is a list in order of preference. No entry is called gone.desktop, so the choice
    // passes on to editor.desktop.
    config.writeFile(QStringLiteral("mimeapps.list"),
                     "[Default Applications]\nimage/x-portable-pixmap=gone.desktop;"
                     "editor.desktop\n[Added Associations]\n"
                     "image/x-portable-pixmap=player.desktop;\n"
                     "[Removed Associations]\nimage/x-portable-pixmap=painter.desktop\n");

    QString defaultApp;
    QStringList handlers =
        NSApplicationZorvia::applicationsByFileNameDefaultAppPath(QStringLiteral("scan.ppm"), &defaultApp);
    handlers.sort();
    // Viewer remains through the user's copy and player comes in by association, while painter is
    // removed, retired is hidden and editor is the default.
    QStringList expected{entry(QStringLiteral("player")), ownViewer};
    // The two paths lie in different folders, so their order depends on where those are; both
    // sides are sorted the same way.
    expected.sort();
    EXPECT_EQ(handlers, expected);
    EXPECT_EQ(defaultApp, entry(QStringLiteral("editor")));
    // Left behind, the entry would go on hiding the system's viewer from a later test that uses
    // the same data home.
    QFile::remove(ownViewer);
}

TEST_F(ApplicationDatabaseTest, HandlersOfAParentTypeOpenItsSubtypes)
{
    // The type of main.cpp is a C++ source type that descends from text/plain in the MIME
    // definitions, so an entry that declares just the parent type has to be found.
    addApplication(QStringLiteral("texteditor"), "text/plain;");
    QString defaultApp = QStringLiteral("untouched");
    EXPECT_EQ(NSApplicationZorvia::applicationsByFileNameDefaultAppPath(QStringLiteral("main.cpp"), &defaultApp),
              QStringList{entry(QStringLiteral("texteditor"))});
    EXPECT_EQ(defaultApp, QStringLiteral("untouched"));
}

TEST(SharedSettingsTest, OneStoreForTheAppGroupKeptInItsSuiteFile)
{
    // The slots exist before the threads start and a thread writes to its own one, so no lock is
    // needed. The joins below make the writes visible to the comparison.
    std::vector<platform::UserDefaults *> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back(
            [&seen, i] { seen[i] = &NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults(); });
    for (std::thread &thread : threads)
        thread.join();
    for (platform::UserDefaults *store : seen)
        EXPECT_EQ(store, seen.front());

    platform::UserDefaults &shared = *seen.front();
    shared.setObjectForKey(QStringLiteral("42"), QStringLiteral("ZVCloudUserID"));
    EXPECT_EQ(QFileInfo(shared.filePath()).fileName(), QStringLiteral("TNDM8ORV42.com.orvello.plist"));
    // Another process (here: another store over the same file) reads it.
    platform::UserDefaults other(shared.filePath());
    // Nothing is saved explicitly in between, so the value has to be in the file by the time the
    // setter returns.
    EXPECT_EQ(other.stringForKey(QStringLiteral("ZVCloudUserID")), QStringLiteral("42"));
}

TEST(SharedSettingsTest, ControllerFallsBackToInitialValuesWritesThroughAndReverts)
{
    ZVUserDefaultsController *controller =
        NSUserDefaultsControllerShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaultsController();
    ASSERT_EQ(controller, NSUserDefaultsControllerShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaultsController());
    // Controller and store share one object, so a write through either is seen by the other.
    EXPECT_EQ(&controller->defaults(), &NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults());
    EXPECT_TRUE(controller->initialValues().isEmpty());

    const QString key = QStringLiteral("ZVCloudSyncQuipnotesState");
    // Registers a fallback and stores nothing, so the next two reads get their 0 from the initial
    // values.
    controller->setInitialValues({{key, 0}});
    EXPECT_EQ(controller->value(key), QVariant(0));
    EXPECT_EQ(controller->values().value(key), QVariant(0));

    // Attached after the initial values were set, so the list checked at the end starts with the
    // first setValue.
    QSignalSpy changed(controller, &ZVUserDefaultsController::valueChanged);
    controller->setValue(2, key);
    EXPECT_EQ(controller->defaults().integerForKey(key), 2);
    EXPECT_EQ(controller->value(key), QVariant(2));
    // A change made straight through the store is announced too.
    controller->defaults().setObjectForKey(QStringLiteral("7"), QStringLiteral("ZVCloudUserID"));
    EXPECT_EQ(controller->values().value(QStringLiteral("ZVCloudUserID")), QVariant(QStringLiteral("7")));

    controller->revertToInitialValues();
    EXPECT_EQ(controller->defaults().integerForKey(key), 0);
    // Reduces the recorded signals to their first argument, the key that changed, in the order
    // they came.
    const QStringList keys = [&] {
        QStringList k;
        for (const QList<QVariant> &args : changed)
            k.append(args.at(0).toString());
        return k;
    }();
    // setValue gives the first key, the direct write to the store the second and the revert the
    // third. The revert does not announce ZVCloudUserID, which has no initial value.
    EXPECT_EQ(keys, (QStringList{key, QStringLiteral("ZVCloudUserID"), key}));
}

TEST(ToolkitVersionTest, NamedReleasesCompareTheIntegerPart)
{
    const struct
    {
        bool (*check)();
        double threshold;
    } releases[] = {{RQRunningLion, 1138},      {RQRunningMavericks, 1265}, {RQRunningYosemite, 1343},
                    {RQRunningElCapitan, 1404}, {RQRunningSierra, 1504},    {RQRunningHighSierra, 1561}};
    for (const auto &release : releases) {
        RQSetRunningToolkitVersionOverride(release.threshold);
        EXPECT_TRUE(release.check()) << release.threshold;
        // The fraction is dropped before comparing: 1138.99 still counts as 1138.
        RQSetRunningToolkitVersionOverride(release.threshold + 0.99);
        EXPECT_TRUE(release.check()) << release.threshold;
        // 1137.9 becomes 1137 and fails, whereas rounding would give 1138 and pass.
        RQSetRunningToolkitVersionOverride(release.threshold - 0.1);
        EXPECT_FALSE(release.check()) << release.threshold;
    }
    // This build passes every check.
    RQSetRunningToolkitVersionOverride(std::nullopt);
    for (const auto &release : releases)
        EXPECT_TRUE(release.check()) << release.threshold;
}

TEST(ToolkitVersionTest, ComparisonsUseTheWholeNumberAndRejectNaN)
{
    RQSetRunningToolkitVersionOverride(1504.0);
    const double nan = std::nan("");
    // The running version, 1504.0, is compared with the argument. 1504.1 makes it earlier, where a
    // comparison of integer parts would call them equal. A comparison with NaN is false, so
    // "earlier" cannot be written as the negation of "later or equal".
    const struct
    {
        double argument;
        bool later, laterOrEqual, earlier, earlierOrEqual;
    } cases[] = {
        {1504.0, false, true, false, true},
        {1503.9, true, true, false, false},
        {1504.1, false, false, true, true},
        {nan, false, false, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RQRunningVersionLaterThan(c.argument), c.later) << c.argument;
        EXPECT_EQ(RQRunningVersionLaterThanAndEqualTo(c.argument), c.laterOrEqual) << c.argument;
        EXPECT_EQ(RQRunningVersionEarlierThan(c.argument), c.earlier) << c.argument;
        EXPECT_EQ(RQRunningVersionEarlierThanAndEqualTo(c.argument), c.earlierOrEqual) << c.argument;
    }
    // The override is shared by the whole process, so it is cleared for whatever runs next.
    RQSetRunningToolkitVersionOverride(std::nullopt);
}
