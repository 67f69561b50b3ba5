// A later launch of the program and the running copy: the line between them
// (only the user's own, bounded messages), the running copy bringing its
// window back and taking the start row; and the launches that only print a
// text or open on a small screen.
#include "app/support/TandemoProgram.h"
#include "app/window/WindowTestSupport.h"

#include "platform/AppInfo.h"
#include "shell/TDInstanceChannel.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <future>
#include <gtest/gtest.h>

using namespace windowtest;

namespace {

// Sends from another thread, as a second process would, while this thread
// serves the listening side; answers whether the sender was answered.
bool sendFromElsewhere(const QString &path, const QStringList &arguments)
{
    std::future<bool> sent =
        std::async(std::launch::async, [path, arguments] { return TDInstanceChannel::sendArguments(path, arguments); });
    testsupport::waitFor([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    return sent.get();
}

QString privateFolder(const testsupport::TempDir &dir)
{
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir.path();
}

} // namespace

TEST(InstanceChannelTest, ArgumentsReachTheListeningCopyWhichAnswers)
{
    testsupport::TempDir dir;
    const QString path = privateFolder(dir) + QStringLiteral("/t.socket");
    // A file left where the socket goes (a crashed copy's) is replaced.
    dir.writeFile(QStringLiteral("t.socket"), "left behind");
    TDInstanceChannel channel;
    ASSERT_TRUE(channel.listen(path));
    QList<QStringList> received;
    QObject::connect(&channel, &TDInstanceChannel::argumentsReceived,
                     [&](const QStringList &arguments) { received << arguments; });

    const QStringList arguments{QStringLiteral("/usr/bin/tandemo"), QStringLiteral("-switch2sidebar=SidebarFile"),
                                QStringLiteral("é ü \"quoted\"")};
    EXPECT_TRUE(sendFromElsewhere(path, arguments));
    ASSERT_TRUE(testsupport::waitFor([&] { return received.size() == 1; }));
    EXPECT_EQ(received.first(), arguments);
    // The socket file is the user's only.
    EXPECT_EQ(QFileInfo(path).permissions() &
                  (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFileDevice::Permissions());
}

TEST(InstanceChannelTest, NobodyListeningAndBadMessagesGetNoAnswer)
{
    testsupport::TempDir dir;
    const QString path = privateFolder(dir) + QStringLiteral("/t.socket");
    // Nobody listens: the sender is not answered and gives up.
    EXPECT_FALSE(TDInstanceChannel::sendArguments(path, {QStringLiteral("x")}, 500));
    EXPECT_FALSE(TDInstanceChannel::sendArguments(QString(), {QStringLiteral("x")}, 500));

    TDInstanceChannel channel;
    ASSERT_TRUE(channel.listen(path));
    int received = 0;
    QObject::connect(&channel, &TDInstanceChannel::argumentsReceived, [&] { ++received; });
    struct Case
    {
        const char *name;
        QByteArray message;
    };
    const auto framed = [](quint32 length, const QByteArray &body) {
        QByteArray message;
        QDataStream stream(&message, QIODevice::WriteOnly);
        stream.setByteOrder(QDataStream::BigEndian);
        stream << length;
        message.append(body);
        return message;
    };
    const QList<Case> cases{{"too long", framed(TDInstanceChannel::MaximumMessageBytes + 1, "[]")},
                            {"not a list", framed(2, "{}")},
                            {"not strings", framed(3, "[1]")}};
    for (const Case &c : cases) {
        QLocalSocket socket;
        socket.connectToServer(path);
        ASSERT_TRUE(socket.waitForConnected(2000)) << c.name;
        socket.write(c.message);
        socket.flush();
        // The listening side cuts the line without an answer.
        EXPECT_TRUE(testsupport::waitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000))
            << c.name;
        EXPECT_FALSE(socket.readAll().contains("OK")) << c.name;
    }
    // The channel still serves a good message after them.
    EXPECT_TRUE(sendFromElsewhere(path, {QStringLiteral("fine")}));
    EXPECT_TRUE(testsupport::waitFor([&] { return received == 1; }));
}

TEST(InstanceChannelTest, OnlyAFolderOfThisUserAloneHoldsTheSocket)
{
    testsupport::TempDir dir;
    struct Case
    {
        QFileDevice::Permissions permissions;
        bool isPrivate;
    };
    const QList<Case> cases{{QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, true},
                            {QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther,
                             false},
                            {QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther, false}};
    for (const Case &c : cases) {
        QFile::setPermissions(dir.path(), c.permissions);
        EXPECT_EQ(TDInstanceChannel::isPrivateFolder(dir.path()), c.isPrivate) << c.permissions.toInt();
    }
    EXPECT_FALSE(TDInstanceChannel::isPrivateFolder(dir.filePath(QStringLiteral("missing"))));
    // Copies of other settings folders have sockets of their own.
    EXPECT_NE(TDInstanceChannel::socketPathFor(QStringLiteral("/a/Tandemo")),
              TDInstanceChannel::socketPathFor(QStringLiteral("/b/Tandemo")));
}

TEST(LaterLaunchTest, TheClosedWindowComesBackAndTheStartRowIsSelected)
{
    WindowFixture f;
    testsupport::TempDir dir;
    const QString path = privateFolder(dir) + QStringLiteral("/t.socket");
    TDInstanceChannel channel;
    ASSERT_TRUE(channel.listen(path));
    QObject::connect(&channel, &TDInstanceChannel::argumentsReceived, f.delegate.get(), &AppDelegate::laterLaunch);
    f.window->window()->close();
    ASSERT_FALSE(f.window->window()->isVisible());
    f.selections.urls.clear();

    EXPECT_TRUE(
        sendFromElsewhere(path, {QStringLiteral("tandemo"), QStringLiteral("-switch2sidebar=SidebarLocalPicture"),
                                 QStringLiteral("-s"), QStringLiteral("SERX:4660:5:6353:30465")}));
    ASSERT_TRUE(testsupport::waitFor([&] { return f.window->window()->isVisible(); }));
    EXPECT_TRUE(
        testsupport::waitFor([&] { return f.selections.urls.contains(QStringLiteral("SidebarLocalPicture")); }));
    EXPECT_EQ(f.delegate->launchSerialNum(), QStringLiteral("SERX"));
}

namespace {

// The program run once, with the environment given, until it ends.
struct ProgramRun
{
    int exitCode = -1;
    QString output;
};

ProgramRun runProgram(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.start(testsupport::binaryDir() + QStringLiteral("/Tandemo"), arguments);
    ProgramRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

} // namespace

TEST(LaunchTextTest, HelpAndVersionPrintAndEndWithoutStartingAnything)
{
    // No display at all: nothing of the window may be needed.
    testsupport::TempDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    struct Case
    {
        QStringList arguments;
        QStringList expected;
    };
    const QList<Case> cases{{{QStringLiteral("--version")},
                             {QStringLiteral("Tandemo ") + platform::AppInfo::version() + QStringLiteral("\n")}},
                            {{QStringLiteral("-ll=debug"), QStringLiteral("--help")},
                             {QStringLiteral("Usage: Tandemo [options]"), QStringLiteral("-switch2sidebar=<row>"),
                              QStringLiteral("-s <serial>"), QStringLiteral("-ll=<level>"), QStringLiteral("--help"),
                              QStringLiteral("--version")}}};
    for (const Case &c : cases) {
        const ProgramRun run = runProgram(c.arguments, environment);
        EXPECT_EQ(run.exitCode, 0) << c.arguments.join(QLatin1Char(' ')).toStdString();
        for (const QString &text : c.expected)
            EXPECT_TRUE(run.output.contains(text)) << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(QStringLiteral("Start-up"))) << run.output.toStdString();
    }
    // Not a file or folder was made: no settings, no logs, no lock.
    EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}
