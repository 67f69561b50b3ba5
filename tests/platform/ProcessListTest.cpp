/*
 * Checks how a process snapshot answers which of the current user's processes have a given
 * executable name or run a given file. Two tests build snapshots from hand-written entries, so
 * their answers do not depend on what is running. The last takes a real listing and uses the
 * listing counter to show that questions to a snapshot cost no further listing, while a free
 * function makes a new one.
 */
#include "platform/ProcessList.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using platform::ProcessList::Process;
using platform::ProcessList::Snapshot;

TEST(ProcessListSnapshotTest, AnswersByExecutableNameForTheUsersOwnProcessesOnly)
{
    const uint me = getuid();
    const Snapshot snapshot({
        {101, me, QStringLiteral("adb"), QStringLiteral("/usr/bin/adb")},
        {102, me + 1, QStringLiteral("adb"), QStringLiteral("/usr/bin/adb")}, // another user's
        {103, me, QStringLiteral("ADB"), QStringLiteral("/opt/tools/ADB")},   // name compared without case
        {104, me, QStringLiteral("adb"), QString()},                          // executable unreadable
        {105, me, QStringLiteral("adbd"), QStringLiteral("/usr/bin/adbd")},   // a longer name
    });
    // 102 falls out by its user, 104 because it has no path although its name matches, and 105
    // because the whole name is compared. 103 stays, as case is ignored unless asked for.
    EXPECT_EQ(snapshot.userProcessesNamed(QStringLiteral("adb")), (QList<qint64>{101, 103}));
    EXPECT_EQ(snapshot.userProcessesNamed(QStringLiteral("adb"), Qt::CaseSensitive), (QList<qint64>{101}));
    // An empty name must match nothing, not even 104 with its empty path.
    EXPECT_TRUE(snapshot.userProcessesNamed(QString()).isEmpty());
}

TEST(ProcessListSnapshotTest, AnswersByExecutableFileThroughLinks)
{
    testsupport::TempDir dir;
    const QString program = dir.writeFile(QStringLiteral("agent"), "#!/bin/sh\n");
    const QString link = dir.filePath(QStringLiteral("agent-link"));
    ASSERT_TRUE(QFile::link(program, link));
    const Snapshot snapshot({{201, getuid(), QStringLiteral("agent"), program},
                             {202, getuid(), QStringLiteral("other"), dir.filePath(QStringLiteral("other"))}});
    // The snapshot holds the program's own path and the question names the link, so the two match
    // only once the link is followed.
    EXPECT_EQ(snapshot.userProcessesRunning(link), (QList<qint64>{201}));
    // Neither this file nor the one entry 202 names exists, and two missing files must not be
    // taken for the same one.
    EXPECT_TRUE(snapshot.userProcessesRunning(dir.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(ProcessListSnapshotTest, OneListingAnswersEveryQuestionAskedOfIt)
{
    // The counter covers the whole process, so only its growth from here on is compared.
    const int before = platform::ProcessList::listingCount();
    const Snapshot snapshot = Snapshot::take();
    // Other copies of this test program may be running beside it.
    EXPECT_TRUE(snapshot.userProcessesRunning(QCoreApplication::applicationFilePath()).contains(qint64(getpid())));
    snapshot.userProcessesNamed(QStringLiteral("adb"));
    snapshot.userProcessesNamed(QStringLiteral("TandemoAgent"));
    EXPECT_EQ(platform::ProcessList::listingCount(), before + 1);

    // The free functions list anew on each call.
    platform::ProcessList::userProcessesNamed(QStringLiteral("adb"));
    EXPECT_EQ(platform::ProcessList::listingCount(), before + 2);
}

} // namespace
