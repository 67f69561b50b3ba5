// The fake cloud as a program: listens on 127.0.0.1 with the demo account and
// prints one JSON line, {"hosts": {label: "127.0.0.1:port", …},
// "certificate": path}, once it is ready. It ends with its parent process.
//   tandemo-fake-cloud [--folder <certificate folder>]
#include "cloudserver/ZVFakeCloudDemoAccount.h"
#include "cloudserver/ZVFakeCloudServer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Never outlive the program that started it.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        return 1;

    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const qsizetype folderIndex = arguments.indexOf(QStringLiteral("--folder"));
    const QString folder = folderIndex > 0 ? arguments.value(folderIndex + 1) : QString();

    ZVFakeCloudServer server;
    QString error;
    if (!server.start(&error, ZVFakeCloudServer::standardHostLabels(), folder)) {
        std::fprintf(stderr, "tandemo-fake-cloud: %s\n", qPrintable(error));
        return 1;
    }
    ZVFakeCloudDemoAccount::installOn(server);

    QJsonObject hosts;
    const QMap<QString, QString> names = server.hostNames();
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        hosts.insert(it.key(), it.value());
    const QJsonObject ready{{QStringLiteral("hosts"), hosts},
                            {QStringLiteral("certificate"), server.certificatePath()}};
    std::fputs(QJsonDocument(ready).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
    return application.exec();
}
