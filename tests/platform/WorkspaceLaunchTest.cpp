// A program launched on its own does not inherit this process's standard
// streams: a test runner (or a terminal) reading them would otherwise wait
// until the launched program ends.

#include "platform/Workspace.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(WorkspaceLaunchTest, ALaunchedProgramsStandardStreamsLeadNowhere)
{
    testsupport::TempDir dir;
    const QString out = dir.filePath(QStringLiteral("streams"));
    // The shell reads where its own streams lead before it writes the file.
    const QString script = QStringLiteral("s=\"$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) "
                                          "$(readlink /proc/$$/fd/2)\"; echo \"$s\" > '%1.part' && mv '%1.part' '%1'")
                               .arg(out);
    platform::Error error;
    ASSERT_TRUE(platform::Workspace::launchApplication(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script},
                                                       nullptr, &error))
        << error.localizedDescription().toStdString();
    ASSERT_TRUE(testsupport::waitFor([&] { return QFile::exists(out); }, 10000));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("/dev/null /dev/null /dev/null\n"));
}

} // namespace
