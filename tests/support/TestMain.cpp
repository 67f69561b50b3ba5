// Test entry point: a private temporary home for the process, then a
// QApplication on the offscreen platform, then GoogleTest.
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
// Puts the shared state back before each test: run together in one process,
// tests see what each would see in a process of its own.
class SharedStateReset : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { testsupport::resetSharedStateForNextTest(); }
};
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tandemo-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray h = home.path().toUtf8();
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    qputenv("XDG_STATE_HOME", h + "/.local/state");
    QDir().mkpath(home.path() + QStringLiteral("/tmp"));
    qputenv("TMPDIR", h + "/tmp");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TANDEMO_TESTING", "1");
    // Stoppers by name (adb, old agents) reach only programs inside this
    // process's own home: tests run side by side, and a developer's phone
    // tools are not the tests' to end.
    qputenv("TANDEMO_STOP_BY_NAME_UNDER", h);

    ::testing::InitGoogleMock(&argc, argv);
    // As the program does: the web engine may be loaded later from a module.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SharedStateReset);
    return RUN_ALL_TESTS();
}
