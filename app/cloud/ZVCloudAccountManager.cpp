#include "cloud/ZVCloudAccountManager.h"

#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "Utils/ZVLogger.h"
#include "platform/NotificationCenter.h"

ZVCloudAccountManager *ZVCloudAccountManager::shareInstance()
{
    static ZVCloudAccountManager *instance = new ZVCloudAccountManager();
    return instance;
}

ZVCloudAccountManager::ZVCloudAccountManager()
{
    platform::NotificationCenter::defaultCenter().addObserver(this, ZVCloudLogout, nullptr, [](const auto &) {
        ZVLogger::information(QStringLiteral("Cloud logout requested"));
    });
}

bool ZVCloudAccountManager::hasLogin()
{
    const QVariant userId = NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults().objectForKey(
        QStringLiteral("ZVCloudUserID"));
    return userId.typeId() == QMetaType::QString && !userId.toString().isEmpty();
}

void ZVCloudAccountManager::excuteCompatibilityLogic()
{
    // The token move from the keychain belongs to the cloud request framework's
    // token store; nothing to move until a user has logged in.
    ZVLogger::debug(QStringLiteral("Cloud account compatibility step, logged in = %1").arg(hasLogin()));
}
