#include "TDAgent.h"

#include "AgentLocations.h"
#include "AppDelegate.h"

#include "platform/AppInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>

namespace {
constexpr qint64 UnreadableLockSeconds = 10;
}

int runTandemoAgent(int argc, char **argv)
{
    using namespace tdagent;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TandemoAgent"));
    platform::AppInfo::setBundleIdentifier(QStringLiteral("com.orvello.tandemo.agent"));

    // The agent holds the lock for as long as it runs, so it must never count
    // as stale by age; a lock left by a crashed agent is taken over.
    QLockFile lock(AgentLocations::instanceLockPath());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0) && lock.error() == QLockFile::LockFailedError) {
        // A lock that names no owner was left half-written; once it is older
        // than any start could take, nobody holds it.
        qint64 pid = 0;
        QString host, appName;
        const QDateTime modified = QFileInfo(AgentLocations::instanceLockPath()).lastModified();
        const bool abandoned = !lock.getLockInfo(&pid, &host, &appName) && modified.isValid() &&
                               modified.secsTo(QDateTime::currentDateTime()) > UnreadableLockSeconds;
        if (!abandoned || !lock.removeStaleLockFile() || !lock.tryLock(0))
            return AgentAlreadyRunning;
    }

    AppDelegate delegate;
    QTimer::singleShot(0, &app, [&delegate] { delegate.applicationDidFinishLaunching(); });
    if (qEnvironmentVariableIsSet("TANDEMO_QUIT_AFTER_START"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
