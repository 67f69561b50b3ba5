// The fake cloud itself: it listens on 127.0.0.1 only, and its program
// announces its hosts and certificate on one line and answers over TLS.
#include "cloudserver/ZVFakeCloudServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <gtest/gtest.h>

namespace {

TEST(FakeCloudServerTest, EveryHostListensOnLoopbackOnly)
{
    ZVFakeCloudServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << qPrintable(error);
    ASSERT_EQ(server.listeners().size(), ZVFakeCloudServer::standardHostLabels().size());
    for (QSslServer *listener : server.listeners())
        EXPECT_EQ(listener->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    for (const QString &label : ZVFakeCloudServer::standardHostLabels())
        EXPECT_TRUE(server.hostName(label).startsWith(QStringLiteral("127.0.0.1:"))) << qPrintable(label);
}

TEST(FakeCloudProgramTest, ProgramAnnouncesItsHostsAndAnswersOverTLS)
{
    QProcess program;
    testsupport::TempDir folder;
    program.start(QDir(testsupport::binaryDir()).filePath(QStringLiteral("tandemo-fake-cloud")),
                  {QStringLiteral("--folder"), folder.path()});
    // Also stops waiting when the program exits, so a program that cannot start does not cost the
    // full 30 seconds. Without a line the JSON below is empty, and the check of the api host ends
    // the test.
    ASSERT_TRUE(
        testsupport::waitFor([&] { return program.canReadLine() || program.state() == QProcess::NotRunning; }, 30000));
    const QJsonObject ready = QJsonDocument::fromJson(program.readLine()).object();
    const QString certificate = ready.value(QStringLiteral("certificate")).toString();
    EXPECT_TRUE(certificate.startsWith(folder.path()));
    const QString api = ready.value(QStringLiteral("hosts")).toObject().value(QStringLiteral("api")).toString();
    ASSERT_TRUE(api.startsWith(QStringLiteral("127.0.0.1:"))) << qPrintable(api);

    QSslSocket socket;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Adds the announced certificate file to the default authorities; without it the handshake
    // would fail on an unknown issuer.
    configuration.addCaCertificates(certificate);
    socket.setSslConfiguration(configuration);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), api.section(QLatin1Char(':'), 1).toUShort());
    ASSERT_TRUE(testsupport::waitFor([&] { return socket.isEncrypted(); }, 10000)) << qPrintable(socket.errorString());
    socket.write("GET /oauth/users/info HTTP/1.1\r\nHost: " + api.toUtf8() + "\r\n\r\n");
    QByteArray answer;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            // The reply can arrive in pieces, so they are collected until the blank line after the
            // headers is followed by the opening brace of a JSON body.
            answer += socket.readAll();
            return answer.contains("\r\n\r\n{");
        },
        10000));
    // The request carries no access token, hence the 401.
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 401")) << answer.constData();
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(5000));
}

} // namespace
