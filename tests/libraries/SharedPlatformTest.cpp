// The platform layer's process-wide objects (notification centre, defaults,
// application information, installed prompter and sound sink, clock,
// string tables) must exist once per process. A copy of the layer inside a
// library that links it would give that library its own centre and defaults,
// silently or whenever symbol lookup picks the copy. Asked through each
// library that uses the layer, every accessor must resolve to the one in the
// platform library; and the programs must load only the libraries they use.
#include "support/CaseName.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

struct Accessor
{
    const char *readable;
    const char *symbol;
};

const Accessor ProcessWideAccessors[] = {
    {"platform::NotificationCenter::defaultCenter()", "_ZN8platform18NotificationCenter13defaultCenterEv"},
    {"platform::UserDefaults::standard()", "_ZN8platform12UserDefaults8standardEv"},
    {"platform::UserDefaults::suite(const QString &)", "_ZN8platform12UserDefaults5suiteERK7QString"},
    {"platform::Prompter::current()", "_ZN8platform8Prompter7currentEv"},
    {"platform::SoundSink::current()", "_ZN8platform9SoundSink7currentEv"},
    {"platform::AppInfo::bundleIdentifier()", "_ZN8platform7AppInfo16bundleIdentifierEv"},
    {"platform::Clock::now()", "_ZN8platform5Clock3nowEv"},
    {"platform::Localization::string(const QString &)", "_ZN8platform12Localization6stringERK7QString"},
};

QString libraryPath(const QString &fileName)
{
    return QFileInfo(testsupport::binaryDir() + QStringLiteral("/../lib/") + fileName).canonicalFilePath();
}

// The file that holds the definition a lookup through this library finds:
// the library itself when it carries its own copy, else a library it depends on.
QString definingFile(void *library, const char *symbol)
{
    void *address = dlsym(library, symbol);
    if (!address)
        return {};
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

// The shared libraries the dynamic linker loads for a program, as ldd lists them.
QString loadedLibraries(const QString &program)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {program});
    if (!ldd.waitForFinished(30000))
        return {};
    return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

class SharedPlatformTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(SharedPlatformTest, ProcessWideObjectsComeFromThePlatformLibraryOnly)
{
    const QString platformLibrary = libraryPath(QStringLiteral("libTandemoPlatform.so"));
    ASSERT_FALSE(platformLibrary.isEmpty());
    const QString userPath = libraryPath(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(userPath.isEmpty());
    void *user = dlopen(QFile::encodeName(userPath).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(user, nullptr) << dlerror();
    for (const Accessor &accessor : ProcessWideAccessors)
        EXPECT_EQ(definingFile(user, accessor.symbol), platformLibrary)
            << accessor.readable << " as seen from " << GetParam();
    dlclose(user);
}

INSTANTIATE_TEST_SUITE_P(LibrariesOverThePlatform, SharedPlatformTest,
                         ::testing::Values("libZorviaCore.so", "libTandemoComponent.so", "libZorviaNetwork.so"),
                         testsupport::CaseName());

TEST(LibraryLinksTest, AgentLoadsThePlatformLibraryAndNoWebEngineDatabaseOrMediaLibraries)
{
    const QString libraries = loadedLibraries(testsupport::binaryDir() + QStringLiteral("/TandemoAgent"));
    ASSERT_TRUE(libraries.contains(QStringLiteral("libTandemoPlatform.so"))) << libraries.toStdString();
    for (const char *unused : {"libQt6WebEngine", "libsqlite3", "libexiv2", "libTandemoComponent", "libQt6Widgets"})
        EXPECT_FALSE(libraries.contains(QLatin1String(unused))) << unused;
}

// Start-up loads what the window needs; face detection (OpenCV and what it
// pulls in), media playback (Qt Multimedia and the sound system) and the web
// engine are loaded by the work that uses them.
TEST(LibraryLinksTest, TheProgramStartsWithoutTheWebEngineOpenCVOrMultimedia)
{
    const QString libraries = loadedLibraries(testsupport::binaryDir() + QStringLiteral("/Tandemo"));
    ASSERT_TRUE(libraries.contains(QStringLiteral("libTandemoPlatform.so"))) << libraries.toStdString();
    for (const char *later :
         {"libQt6WebEngine", "libQt6Quick", "libopencv", "libprotobuf", "liblapack", "libQt6Multimedia", "libpulse"})
        EXPECT_FALSE(libraries.contains(QLatin1String(later))) << later;
}

TEST(LibraryLinksTest, TheControlsLibraryDoesNotBringInTheWebEngine)
{
    const QString libraries = loadedLibraries(libraryPath(QStringLiteral("libTandemoComponent.so")));
    ASSERT_TRUE(libraries.contains(QStringLiteral("libTandemoPlatform.so"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QStringLiteral("libQt6WebEngine"))) << libraries.toStdString();
}

} // namespace
