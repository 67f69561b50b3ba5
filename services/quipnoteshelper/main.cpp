// The note helper program: one per user, started detached by the voice-note
// plug-in when its socket does not answer.
#include "Utils/ZVLogger.h"
#include "core/QNHelperChannel.h"
#include "platform/AppInfo.h"
#include "quipnoteshelper/QNHelperService.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    platform::AppInfo::setBundleIdentifier(QNHelperChannel::helperIdentifier());
    QNHelperService::Options options = QNHelperService::defaultOptions();
    options.idleExitMilliseconds = QNHelperService::LoginItemIdleExitMilliseconds;
    QNHelperService service(options);
    QString why;
    if (!service.start(&why)) {
        ZVLogger::information(QStringLiteral("QuipnotesHelper ends: %1").arg(why));
        return 0;
    }
    return app.exec();
}
