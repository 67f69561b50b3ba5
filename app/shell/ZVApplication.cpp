#include "shell/ZVApplication.h"

#include "Utils/ZVLogger.h"

#include <QApplication>
#include <QTimer>

int runTandemoApplication(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tandemo"));
    QApplication::setOrganizationName(QStringLiteral("Orvello"));
    ZVLogger::information(QStringLiteral("Tandemo started"));
    if (qEnvironmentVariableIsSet("TANDEMO_QUIT_AFTER_START"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
