#include "app/support/TandemoProgram.h"

#include "platform/ProcessList.h"

#include <QDateTime>
#include <gtest/gtest.h>

using apptest::TandemoProgram;

namespace {

class WindowProgramTest : public apptest::TandemoProgramTest
{
};

// The position of the first occurrence of the text after the position given.
qsizetype after(const QString &output, const QString &text, qsizetype from)
{
    return from < 0 ? -1 : output.indexOf(text, from);
}

// The time stamp of the log line holding the text.
QDateTime stampOf(const QString &output, const QString &text)
{
    const qsizetype at = output.indexOf(text);
    if (at < 0)
        return {};
    const qsizetype lineStart = output.lastIndexOf(QLatin1Char('\n'), at) + 1;
    return QDateTime::fromString(output.mid(lineStart, 23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

TEST_F(WindowProgramTest, TheStartRowFollowsTheStartPageAndAPhoneMovesTheSelectionToItsPhotosAndBack)
{
    ASSERT_TRUE(
        apptest::zorviaPhone(phones.path(), {QStringLiteral("create"), QStringLiteral("P1"), QStringLiteral("--serial"),
                                             QStringLiteral("WIN-E2E"), QStringLiteral("--usb")}));
    TandemoProgram program(setup);
    program.start({QStringLiteral("-ll=debug"), QStringLiteral("-switch2sidebar=SidebarFile")});
    ASSERT_TRUE(program.waitForOutput(QStringLiteral("Sidebar selects SidebarPhonePicture"), 30000))
        << program.output().toStdString();
    ASSERT_TRUE(program.waitForOutput(QStringLiteral("device monitored"))) << program.output().toStdString();
    QString out = program.output();
    // The start page, then the window, then the start row; the phone opens
    // after the launch guard and its photos are selected.
    qsizetype at = out.indexOf(QStringLiteral("Sidebar selects SidebarTandemo"));
    at = after(out, QStringLiteral("Start-up: main window opened"), at);
    at = after(out, QStringLiteral("Sidebar selects SidebarFile"), at);
    EXPECT_GE(at, 0) << out.toStdString();
    // The start row waits a quarter of a second after the window opens.
    const QDateTime opened = stampOf(out, QStringLiteral("Start-up: main window opened"));
    const QDateTime startRow = stampOf(out, QStringLiteral("Sidebar selects SidebarFile"));
    ASSERT_TRUE(opened.isValid() && startRow.isValid()) << out.toStdString();
    EXPECT_GE(opened.msecsTo(startRow), 250);
    EXPECT_EQ(out.count(QStringLiteral("Device opened: WIN-E2E")), 1);

    ASSERT_TRUE(apptest::zorviaPhone(phones.path(), {QStringLiteral("unplug"), QStringLiteral("P1")}));
    ASSERT_TRUE(program.waitForOutput(QStringLiteral("Device closed: WIN-E2E"))) << program.output().toStdString();
    ASSERT_TRUE(testsupport::waitFor([&] {
        const QString now = program.output();
        return after(now, QStringLiteral("Sidebar selects SidebarTandemo"),
                     now.indexOf(QStringLiteral("Device closed: WIN-E2E"))) >= 0;
    }));
    program.terminate();
    ASSERT_TRUE(program.waitForFinished()) << program.output().toStdString();
}
