#include "TDAgent.h"

#include <QCoreApplication>
#include <QTimer>

int runTandemoAgent(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TandemoAgent"));
    if (qEnvironmentVariableIsSet("TANDEMO_QUIT_AFTER_START"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
